// The private font collection that LoadFont fills from one font file.
#pragma once

#include "engine/engine.h"

namespace pixavon {

class CFontCollection {
 public:
  virtual ~CFontCollection() = default;
};

}  // namespace pixavon

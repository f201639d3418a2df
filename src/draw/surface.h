// The drawing surface over the working image's pixels. It is built when a
// drawing member first needs it and released by every image-presence check.
#pragma once

#include "engine/engine.h"

namespace pixavon {

class CDrawingSurface {
 public:
  virtual ~CDrawingSurface() = default;
};

}  // namespace pixavon

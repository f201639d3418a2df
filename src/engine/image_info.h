// The record of the last file examined with GetInfoFromFile or GetInfoFromURL.
#pragma once

#include "engine/engine.h"

namespace pixavon {

class CImageInfo {
 public:
  virtual ~CImageInfo() = default;
};

}  // namespace pixavon

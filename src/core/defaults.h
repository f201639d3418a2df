// The engine-default resolvers: an argument that asks for "the current
// setting" (a negative colour or opacity) resolves here, and explicit values
// are brought into range the same way by every member.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace pixavon {

// Engine defaults of the colour and opacity arguments: a negative colour is
// the engine's background colour and one above 0xFFFFFF is white; a negative
// opacity is the engine's background opacity and one above 100 is 100.
uint32_t BackgroundColorOr(const CImagingEngine& e, int32_t color);
int32_t BackgroundOpacityOr(const CImagingEngine& e, int32_t opacity);

}  // namespace pixavon

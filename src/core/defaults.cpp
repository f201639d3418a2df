/*
 * Resolves colour and opacity arguments: a negative value takes the engine's background setting,
 * then colour is capped at white and opacity at 100.
 */
#include "core/defaults.h"

namespace pixavon {

uint32_t BackgroundColorOr(const CImagingEngine& e, int32_t color) {
  uint32_t c = color < 0 ? e.m_nBackgroundColor : uint32_t(color);
  return c > 0xFFFFFF ? 0xFFFFFFu : c;
}

int32_t BackgroundOpacityOr(const CImagingEngine& e, int32_t opacity) {
  uint32_t o = opacity < 0 ? e.m_nBackgroundOpacity : uint32_t(opacity);
  return int32_t(o > 100 ? 100u : o);
}

}  // namespace pixavon

// Textures: a second image tiled over the image (or a region), centred, as a
// relief that darkens and lightens by the texture's brightness or as an
// overlay of its colours. The texture is loaded for the call only
// (second_image.h) and no engine field changes.
//
// Where this family differs from the common conventions: tile positions count
// from the top-left, and the tiling origin centres the tiles on the image.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <string_view>

#include "core/region.h"
#include "engine/engine.h"
#include "io/second_image.h"

namespace pixavon {

class CTextureFilter {
 public:
  // Strength: min(nOpacity, 100) * 255 / 100 (a negative opacity counts as
  // 100); scale: clamp(nScaling, 50, 200) / 100.
  CTextureFilter(FIBITMAP* image, FIBITMAP* texture, int32_t nOpacity, bool bOverlay, int32_t nScaling);
  bool Apply();

  // The tiling origin of a tile side over an image side.
  static uint32_t Origin(uint32_t imageSide, uint32_t tileSide);

 private:
  FIBITMAP* m_image;
  FIBITMAP* m_texture;
  uint32_t m_strength;
  bool m_overlay;
  double m_scale;
};

namespace ops {

// Loads the texture from the source after the image check, then applies it
// to the region. False when there is no image or the texture cannot be had.
bool FilterTexture(CImagingEngine& e, const SecondImageSource& texture, int32_t nOpacity, bool bOverlay,
                   int32_t nScaling, Region region);

}  // namespace ops
}  // namespace pixavon

// Fonts: the font settings of the engine record, the private font collection
// that LoadFont fills from one font file, and the font resolution every text
// member runs.
//
// Installed fonts are fontconfig's system fonts plus /usr/share/wine/fonts
// (which holds the "Tahoma" family the captcha asks for). A face is found when
// fontconfig's match carries that family name (letter case ignored); a face
// that fontconfig only substitutes is not found.
#pragma once

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "platform/text_engine.h"

namespace pixavon {

// A private fontconfig configuration holding the fonts of one file.
class CFontCollection {
 public:
  // Adds the file; null when it is not a font file fontconfig can read.
  static FontCollectionPtr FromFile(const std::string& path);
  ~CFontCollection();
  FcConfig* Config() const { return m_config; }
  // The first family of the file (UTF-8), empty when it has none.
  const std::string& FirstFamily() const { return m_firstFamily; }

 private:
  FcConfig* m_config = nullptr;
  std::string m_firstFamily;
};

// Whether `family` (UTF-8) is found in `config` (see above).
bool FontFamilyFound(FcConfig* config, const std::string& family);

// The optional font arguments of SetFont and LoadFont, converted.
struct FontSettingArgs {
  std::optional<std::u16string> face;  // a non-empty text replaces the face
  int32_t size = -1;                   // -1 keeps; else clamped to 1..1024
  int32_t color = -1;                  // negative keeps; else at most 0xFFFFFF
  int32_t opacity = -1;                // negative keeps; else at most 100
  int32_t bold = -1, italic = -1, underline = -1, strikeout = -1, antiAliasing = -1;  // tri-state
  int32_t alignment = 0;                                                              // 0 keeps
  int32_t rotation = -1;  // -1 keeps; else clamped to 0..360
};

// The optional font arguments of a text member, converted.
struct FontCallArgs {
  std::optional<std::u16string> face;  // a non-empty text overrides the face
  int32_t size = -1;                   // -1 takes the setting
  int32_t bold = -1, italic = -1, underline = -1, strikeout = -1, antiAliasing = -1;
};

// The font a text member draws with.
struct ResolvedFont {
  std::string family;  // UTF-8
  uint32_t size = 0;   // em size in pixels
  bool bold = false, italic = false, underline = false, strikeout = false, antiAliasing = false;
  FcConfig* config = nullptr;  // private collection or installed fonts
};

namespace ops {

bool SetFont(CImagingEngine& e, const FontSettingArgs& a);
bool LoadFont(CImagingEngine& e, std::u16string_view strPath, const FontSettingArgs& a);
bool ReleaseFont(CImagingEngine& e);
void ResetFont(CImagingEngine& e);

// Font resolution: false when there is no face, the size is 0 or the face is not found.
bool ResolveFont(const CImagingEngine& e, const FontCallArgs& a, ResolvedFont& out);

// Property accessors.
const char16_t* FontFace(CImagingEngine& e);
void SetFontFace(CImagingEngine& e, const char16_t* face, size_t length, bool isNull);
void SetFontSize(CImagingEngine& e, uint32_t size);
void SetFontColor(CImagingEngine& e, int32_t color);
void SetFontOpacity(CImagingEngine& e, uint32_t opacity);
void SetFontRotation(CImagingEngine& e, uint32_t rotation);

}  // namespace ops
}  // namespace pixavon

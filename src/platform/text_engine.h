// The text engine: Pango font maps over fontconfig configurations (shaping by
// HarfBuzz, glyphs by FreeType through Cairo). The process keeps fontconfig's
// one installed configuration; each engine record owns one CTextEngine with a
// font map over the installed fonts and one over its private collection, each
// made on first use and kept while its configuration is in use. A font map
// holds a reference to its configuration, so a configuration released by the
// font settings stays alive until its font map goes.
#pragma once

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

namespace pixavon {

// The configuration of the installed fonts (made once per process).
FcConfig* InstalledFontConfig();

class CTextEngine {
 public:
  CTextEngine() = default;
  CTextEngine(const CTextEngine&) = delete;
  CTextEngine& operator=(const CTextEngine&) = delete;
  ~CTextEngine();

  // The font map over `config` (the installed fonts or a private
  // collection); null when it cannot be made.
  PangoFontMap* FontMap(FcConfig* config);

 private:
  struct Entry {
    FcConfig* config = nullptr;  // referenced while the entry holds it
    PangoFontMap* map = nullptr;
    void Release();
  };
  Entry m_installed;
  Entry m_private;
};

}  // namespace pixavon

#include "platform/text_engine.h"

#include <pango/pangofc-fontmap.h>

#include <filesystem>
#include <system_error>

namespace pixavon {

FcConfig* InstalledFontConfig() {
  static FcConfig* config = [] {
    // FcInit loads the system's configuration and font caches once; we keep
    // a reference to that configuration (loading a second one cost as much
    // again on the first text of every process).
    FcConfig* c = FcInit() ? FcConfigReference(nullptr) : nullptr;
    const char* wine = "/usr/share/wine/fonts";
    std::error_code ec;
    if (c && std::filesystem::is_directory(wine, ec)) FcConfigAppFontAddDir(c, reinterpret_cast<const FcChar8*>(wine));
    return c;
  }();
  return config;
}

void CTextEngine::Entry::Release() {
  if (map) {
    // The font map keeps a reference to its configuration even when it is
    // finalised: detaching the configuration first releases that reference.
    pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), nullptr);
    g_object_unref(map);
  }
  if (config) FcConfigDestroy(config);  // drops our reference
  map = nullptr;
  config = nullptr;
}

CTextEngine::~CTextEngine() {
  m_installed.Release();
  m_private.Release();
}

PangoFontMap* CTextEngine::FontMap(FcConfig* config) {
  if (!config) return nullptr;
  Entry& entry = config == InstalledFontConfig() ? m_installed : m_private;
  // The entry holds a reference to its configuration, so a configuration at
  // the same address is the same one.
  if (entry.map && entry.config == config) return entry.map;
  entry.Release();
  PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (!map) return nullptr;
  FcConfigReference(config);
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
  entry.config = config;
  entry.map = map;
  return map;
}

}  // namespace pixavon

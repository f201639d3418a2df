/*
 * Holds the engine record's font settings, and turns them into the font a text call draws with.
 * SetFont, LoadFont, ReleaseFont and ResetFont change the settings kept on CImagingEngine.
 * LoadFont also builds a CFontCollection, which is a private fontconfig configuration holding the
 * fonts of one file. ResolveFont lays a call's own arguments over the settings and picks the
 * private configuration when one is loaded, else the installed fonts. FontFamilyFound then checks
 * that fontconfig's best match really carries the requested family.
 */
#include "text/font_collection.h"

#include <filesystem>
#include <mutex>

#include "platform/files.h"
#include "platform/text.h"

namespace pixavon {

// This drops the reference that FcConfigCreate gave. A font map made over the configuration keeps
// its own reference.
CFontCollection::~CFontCollection() {
  if (m_config) FcConfigDestroy(m_config);
}

FontCollectionPtr CFontCollection::FromFile(const std::string& path) {
  // fontconfig opens the path as it is: a pipe would block it for good.
  if (!IsRegularFile(path)) return nullptr;
  InstalledFontConfig();  // initialises fontconfig for the process
  FontCollectionPtr c = OwnAbove(new CFontCollection());
  // The new configuration starts without the system fonts, so the application set below holds only
  // the fonts of this file. Every failure from here on returns null.
  c->m_config = FcConfigCreate();
  if (!c->m_config) return nullptr;
  if (!FcConfigAppFontAddFile(c->m_config, reinterpret_cast<const FcChar8*>(path.c_str()))) return nullptr;
  FcFontSet* set = FcConfigGetFonts(c->m_config, FcSetApplication);
  if (!set || set->nfont < 1) return nullptr;
  FcChar8* family = nullptr;
  // Only the first family name of the first font listed is recorded. A file holding several faces
  // keeps just that one.
  if (FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &family) == FcResultMatch && family)
    c->m_firstFamily = reinterpret_cast<const char*>(family);
  return c;
}

bool FontFamilyFound(FcConfig* config, const std::string& family) {
  if (!config || family.empty()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Substitution runs as it would for a real lookup. FcFontMatch then returns the best font even
  // when the family is absent, so the family names of the match must be checked.
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  bool found = false;
  FcChar8* name = nullptr;
  // The match may list several family names at index 0, 1 and so on. Any of them equal to the
  // request, with ASCII case ignored, counts as found. A fallback face whose names all differ
  // counts as not found.
  for (int i = 0; !found && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
    found = EqualsNoCase(std::string_view(reinterpret_cast<const char*>(name)), family);
  FcPatternDestroy(match);
  return found;
}

namespace ops {

namespace {
// -1 keeps the setting, 1 sets it and any other value clears it. For example, 2 gives false.
void ApplyTri(bool& field, int32_t v) {
  if (v != -1) field = v == 1;
}
}  // namespace

// Every call drops the loaded collection, so faces resolve from the installed fonts until LoadFont
// runs again. The result is always true.
bool SetFont(CImagingEngine& e, const FontSettingArgs& a) {
  e.m_pFontCollection.reset();
  if (a.face && !a.face->empty()) e.m_strFontFace = *a.face;
  // For example, a size of -1 keeps the setting, 0 or -5 gives 1, and 5000 gives 1024.
  if (a.size != -1) e.m_nFontSize = uint32_t(a.size < 1 ? 1 : (a.size > 1024 ? 1024 : a.size));
  if (a.color >= 0) e.m_nFontColor = uint32_t(a.color) > 0xFFFFFF ? 0xFFFFFFu : uint32_t(a.color);
  if (a.opacity >= 0) e.m_nFontOpacity = a.opacity > 100 ? 100u : uint32_t(a.opacity);
  ApplyTri(e.m_bFontBold, a.bold);
  ApplyTri(e.m_bFontItalic, a.italic);
  ApplyTri(e.m_bFontUnderline, a.underline);
  ApplyTri(e.m_bFontStrikeout, a.strikeout);
  ApplyTri(e.m_bFontAntiAliasing, a.antiAliasing);
  // Any value other than 0 is stored without a range check. DrawText and CTextLayout treat unknown
  // values as left.
  if (a.alignment != 0) e.m_nFontAlignment = a.alignment;
  if (a.rotation != -1) e.m_nFontRotation = uint32_t(a.rotation < 0 ? 0 : (a.rotation > 360 ? 360 : a.rotation));
  return true;
}

bool LoadFont(CImagingEngine& e, std::u16string_view strPath, const FontSettingArgs& a) {
  // The arguments are applied before the file is tried, so they stay applied, and the old
  // collection stays gone, even when loading fails. An empty path returns true with no collection
  // loaded.
  SetFont(e, a);  // releases any collection first
  if (strPath.empty()) return true;
  auto collection = CFontCollection::FromFile(ToUtf8(strPath));
  if (!collection) return false;
  bool faceGiven = a.face && !a.face->empty();
  // With no face given, the first family of the file becomes the face, cut to 31 UTF-16 units. A
  // file with no family name fails and is not kept. A face that is given is kept even when the
  // file lacks it, and ResolveFont then reports that face as not found.
  if (!faceGiven) {
    if (collection->FirstFamily().empty()) return false;
    std::u16string family = ToUtf16(collection->FirstFamily());
    if (family.size() > 31) family.resize(31);  // a face-name buffer holds 31 characters
    e.m_strFontFace = family;
  }
  e.m_pFontCollection = std::move(collection);
  return true;
}

bool ReleaseFont(CImagingEngine& e) {
  // The result tells whether a collection was loaded. The face is cleared either way.
  bool had = e.m_pFontCollection != nullptr;
  e.m_pFontCollection.reset();
  e.m_strFontFace.reset();
  return had;
}

void ResetFont(CImagingEngine& e) {
  e.m_pFontCollection.reset();
  e.m_strFontFace.reset();
  // A size of 0 makes ResolveFont fail until a size is set again, either by the setting or by a
  // call's own size.
  e.m_nFontSize = 0;
  e.m_nFontColor = 0;
  e.m_nFontOpacity = 100;
  e.m_nFontRotation = 0;
  e.m_nFontAlignment = 0;
  e.m_bFontBold = e.m_bFontItalic = e.m_bFontUnderline = e.m_bFontStrikeout = e.m_bFontAntiAliasing = false;
}

bool ResolveFont(const CImagingEngine& e, const FontCallArgs& a, ResolvedFont& out) {
  std::u16string face;
  // A non-empty face in the call wins, then the stored face. An empty stored face fails just like
  // a missing one.
  if (a.face && !a.face->empty())
    face = *a.face;
  else if (e.m_strFontFace)
    face = *e.m_strFontFace;
  if (face.empty()) return false;
  uint32_t size = a.size != -1 ? uint32_t(a.size < 1 ? 1 : (a.size > 1024 ? 1024 : a.size)) : e.m_nFontSize;
  if (size == 0) return false;
  auto tri = [](int32_t v, bool setting) { return v != -1 ? v == 1 : setting; };
  out.family = ToUtf8(face);
  out.size = size;
  out.bold = tri(a.bold, e.m_bFontBold);
  out.italic = tri(a.italic, e.m_bFontItalic);
  out.underline = tri(a.underline, e.m_bFontUnderline);
  out.strikeout = tri(a.strikeout, e.m_bFontStrikeout);
  out.antiAliasing = tri(a.antiAliasing, e.m_bFontAntiAliasing);
  // The fields of out are filled even when the family is not found and the result is false.
  out.config = e.m_pFontCollection ? e.m_pFontCollection->Config() : InstalledFontConfig();
  return FontFamilyFound(out.config, out.family);
}

// The pointer stays valid only until the face is next set or reset.
const char16_t* FontFace(CImagingEngine& e) { return e.m_strFontFace ? e.m_strFontFace->c_str() : nullptr; }

// isNull tells no face apart from a face given as an empty string. Both make ResolveFont return
// false.
void SetFontFace(CImagingEngine& e, const char16_t* face, size_t length, bool isNull) {
  if (isNull)
    e.m_strFontFace.reset();
  else
    e.m_strFontFace = std::u16string(face, length);
}

// Unlike ResetFont, this setter never stores 0: 0 becomes 1.
void SetFontSize(CImagingEngine& e, uint32_t size) { e.m_nFontSize = size == 0 ? 1 : (size > 1024 ? 1024 : size); }
void SetFontColor(CImagingEngine& e, int32_t color) {
  // A negative colour cast to uint32_t exceeds 0xFFFFFF, so -1 becomes 0xFFFFFF.
  e.m_nFontColor = uint32_t(color) > 0xFFFFFF ? 0xFFFFFFu : uint32_t(color);
}
void SetFontOpacity(CImagingEngine& e, uint32_t opacity) { e.m_nFontOpacity = opacity > 100 ? 100 : opacity; }
void SetFontRotation(CImagingEngine& e, uint32_t rotation) { e.m_nFontRotation = rotation > 360 ? 360 : rotation; }

}  // namespace ops
}  // namespace pixavon

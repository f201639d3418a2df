// Members that bring an image in and write it out: loading from files,
// streams, Base64 texts and URLs, Create and SetTransparency, saving to files,
// streams and Base64 texts, and the serialized bitmap stream.
#include <optional>
#include <string>

#include "component/frame.h"
#include "component/member_args.h"
#include "io/load.h"
#include "io/save.h"
#include "io/serialized.h"

namespace pixavon {

namespace {}  // namespace

// --- Loading and creation ---

PX_ADAPTER(LoadFromFile) {
  // Page, web filter and transparency are passed through unchanged; the stream, Base64 and URL
  // loads below take the same three.
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::LoadFromFile(e, View(a.strFile), a.nPage, a.bWebFilter, a.bTransparency);
  });
}

PX_ADAPTER(LoadFromStream) {
  return DoStreamArg(o, a.pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    return ops::LoadFromStream(e, s.data, s.size, a.nPage, a.bWebFilter, a.bTransparency);
  });
}

PX_ADAPTER(LoadFromBase64) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::LoadFromBase64(e, View(a.strBase64), a.nPage, a.bWebFilter, a.bTransparency);
  });
}

PX_ADAPTER(LoadFromURL) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::LoadFromURL(e, View(a.strURL), a.nPage, a.bWebFilter, a.bTransparency);
  });
}

PX_ADAPTER(Create) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    return ops::Create(e, a.nWidth, a.nHeight, a.bTransparency, a.nBackgroundColor, a.nBackgroundOpacity, a.nFormat);
  });
}

PX_ADAPTER(SetTransparency) {
  // bTransparency is reduced to a bool, so any nonzero value counts as true.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::SetTransparency(e, a.bTransparency != 0, a.nMask); });
}

// --- Saving ---

PX_ADAPTER(SaveToFile) {
  return DoBool(o, pReturn, [&](CImagingEngine& e) {
    // When strFile is absent, path stays empty and ops::SaveToFile receives std::nullopt rather
    // than an empty view.
    std::optional<std::u16string_view> path;
    if (a.strFile) path = std::u16string_view(*a.strFile);
    return ops::SaveToFile(e, path, a.nFormat, a.nBPP, RegionOf(a));
  });
}

PX_ADAPTER(SaveToStream) {
  // A null pReturn is rejected with PX_E_POINTER before the image is encoded.
  if (!pReturn) return PX_E_POINTER;
  return DoStream(o, pReturn, [&](CImagingEngine& e, std::vector<uint8_t>& bytes) {
    return ops::SaveToStream(e, a.nFormat, a.nBPP, RegionOf(a), bytes);
  });
}

PX_ADAPTER(SaveToBase64) {
  if (!pReturn) return PX_E_POINTER;
  // The text lives here until the frame has copied it.
  std::optional<std::u16string> text;
  return DoText(o, pReturn, [&](CImagingEngine& e) -> const char16_t* {
    text = ops::SaveToBase64(e, a.nFormat, a.nBPP, RegionOf(a));
    // When SaveToBase64 returns no value, nullptr is returned; otherwise the pointer refers to the
    // buffer of text.
    return text ? text->c_str() : nullptr;
  });
}

PX_ADAPTER(GetBase64String) {
  // Unlike SaveToBase64, this takes only the region, with no format or bits per pixel.
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::GetBase64String(e, RegionOf(a)); });
}

// --- The serialized bitmap stream ---

PX_ADAPTER(Serialize) {
  if (!pReturn) return PX_E_POINTER;
  return DoStream(o, pReturn, [&](CImagingEngine& e, std::vector<uint8_t>& bytes) {
    return ops::Serialize(e, RegionOf(a), bytes);
  });
}

PX_ADAPTER(Deserialize) {
  // Deserialize and LoadFromSerializedStream both receive the stream's data and size but call
  // different ops.
  return DoStreamArg(o, a.pStream, pReturn,
                     [&](CImagingEngine& e, const StreamArg& s) { return ops::Deserialize(e, s.data, s.size); });
}

PX_ADAPTER(LoadFromSerializedStream) {
  return DoStreamArg(o, a.pStream, pReturn, [&](CImagingEngine& e, const StreamArg& s) {
    return ops::LoadFromSerializedStream(e, s.data, s.size);
  });
}

}  // namespace pixavon

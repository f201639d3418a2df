/*
 * Loads libheif at run time and wraps it to recognise, decode and encode HEIF pictures. Each
 * public call except HeifKindOf first goes through EnsureHeif. EnsureHeif loads the library once
 * per process and fills the shared pointer table g_heif. Small holders then release every context,
 * handle, image and encoder through that table on each return path. HeifDecode reads the primary
 * image's size, alpha flag, ICC profile and Exif block, and then, unless only the header is
 * wanted, copies its pixels into packed rows. HeifEncode copies packed rows into a libheif image,
 * encodes it and collects the written file through a writer callback.
 */
#include "platform/heif.h"

#include <dlfcn.h>
#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <type_traits>

namespace pixavon {

namespace {

// Each pointer is typed with decltype of libheif's own declaration, so it has exactly the header's
// signature. The header supplies only the types; every call goes through this table.
struct HeifApi {
  decltype(&::heif_init) init;
  decltype(&::heif_context_alloc) context_alloc;
  decltype(&::heif_context_free) context_free;
  decltype(&::heif_context_read_from_memory_without_copy) read_from_memory;
  decltype(&::heif_context_set_maximum_image_size_limit) set_max_size;
  decltype(&::heif_context_get_primary_image_handle) primary_handle;
  decltype(&::heif_image_handle_release) handle_release;
  decltype(&::heif_image_handle_get_width) handle_width;
  decltype(&::heif_image_handle_get_height) handle_height;
  decltype(&::heif_image_handle_has_alpha_channel) handle_has_alpha;
  decltype(&::heif_image_handle_get_raw_color_profile_size) icc_size;
  decltype(&::heif_image_handle_get_raw_color_profile) icc_get;
  decltype(&::heif_image_handle_get_list_of_metadata_block_IDs) metadata_ids;
  decltype(&::heif_image_handle_get_metadata_size) metadata_size;
  decltype(&::heif_image_handle_get_metadata) metadata_get;
  decltype(&::heif_decode_image) decode_image;
  decltype(&::heif_image_get_plane_readonly) plane_readonly;
  decltype(&::heif_image_get_plane) plane;
  decltype(&::heif_image_get_width) image_width;
  decltype(&::heif_image_get_height) image_height;
  decltype(&::heif_image_release) image_release;
  decltype(&::heif_image_create) image_create;
  decltype(&::heif_image_add_plane) add_plane;
  decltype(&::heif_image_set_raw_color_profile) set_icc;
  decltype(&::heif_context_get_encoder_for_format) encoder_for_format;
  decltype(&::heif_encoder_release) encoder_release;
  decltype(&::heif_encoder_set_lossy_quality) set_quality;
  decltype(&::heif_context_encode_image) encode_image;
  decltype(&::heif_context_add_exif_metadata) add_exif;
  decltype(&::heif_context_write) write;
  decltype(&::heif_have_encoder_for_format) have_encoder;
};

// Written only inside EnsureHeif's call_once, and every reader calls EnsureHeif first, so later
// reads need no lock.
HeifApi g_heif{};

bool OpenHeif(HeifApi& api) {
  // The handle is never closed, so the resolved pointers stay valid for the whole process.
  // RTLD_NOW makes a missing dependency fail here rather than in the middle of a decode.
  void* lib = dlopen("libheif.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return false;
  bool ok = true;
  // Resolving continues after a missing symbol, but ok stays false from then on, so a single
  // missing function makes OpenHeif fail.
  auto resolve = [&](auto& fn, const char* symbol) {
    fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
    ok = ok && fn != nullptr;
  };
  resolve(api.init, "heif_init");
  resolve(api.context_alloc, "heif_context_alloc");
  resolve(api.context_free, "heif_context_free");
  resolve(api.read_from_memory, "heif_context_read_from_memory_without_copy");
  resolve(api.set_max_size, "heif_context_set_maximum_image_size_limit");
  resolve(api.primary_handle, "heif_context_get_primary_image_handle");
  resolve(api.handle_release, "heif_image_handle_release");
  resolve(api.handle_width, "heif_image_handle_get_width");
  resolve(api.handle_height, "heif_image_handle_get_height");
  resolve(api.handle_has_alpha, "heif_image_handle_has_alpha_channel");
  resolve(api.icc_size, "heif_image_handle_get_raw_color_profile_size");
  resolve(api.icc_get, "heif_image_handle_get_raw_color_profile");
  resolve(api.metadata_ids, "heif_image_handle_get_list_of_metadata_block_IDs");
  resolve(api.metadata_size, "heif_image_handle_get_metadata_size");
  resolve(api.metadata_get, "heif_image_handle_get_metadata");
  resolve(api.decode_image, "heif_decode_image");
  resolve(api.plane_readonly, "heif_image_get_plane_readonly");
  resolve(api.plane, "heif_image_get_plane");
  resolve(api.image_width, "heif_image_get_width");
  resolve(api.image_height, "heif_image_get_height");
  resolve(api.image_release, "heif_image_release");
  resolve(api.image_create, "heif_image_create");
  resolve(api.add_plane, "heif_image_add_plane");
  resolve(api.set_icc, "heif_image_set_raw_color_profile");
  resolve(api.encoder_for_format, "heif_context_get_encoder_for_format");
  resolve(api.encoder_release, "heif_encoder_release");
  resolve(api.set_quality, "heif_encoder_set_lossy_quality");
  resolve(api.encode_image, "heif_context_encode_image");
  resolve(api.add_exif, "heif_context_add_exif_metadata");
  resolve(api.write, "heif_context_write");
  resolve(api.have_encoder, "heif_have_encoder_for_format");
  return ok;
}

// Opens libheif once per process and keeps it loaded.
bool EnsureHeif() {
  static std::once_flag once;
  static bool ready = false;
  // ready is true only when every symbol resolved and heif_init returned Ok. A failed load is not
  // retried, because the once_flag is already spent.
  std::call_once(once, [] { ready = OpenHeif(g_heif) && g_heif.init(nullptr).code == heif_error_Ok; });
  return ready;
}

// Owns one libheif context and frees it when it leaves scope; a null p means there is nothing to
// free. Handle, Image and Encoder below follow the same pattern.
struct Context {
  heif_context* p = nullptr;
  ~Context() {
    if (p) g_heif.context_free(p);
  }
};
struct Handle {
  heif_image_handle* p = nullptr;
  ~Handle() {
    if (p) g_heif.handle_release(p);
  }
};
struct Image {
  heif_image* p = nullptr;
  ~Image() {
    if (p) g_heif.image_release(p);
  }
};
struct Encoder {
  heif_encoder* p = nullptr;
  ~Encoder() {
    if (p) g_heif.encoder_release(p);
  }
};

bool Ok(const heif_error& e) { return e.code == heif_error_Ok; }

// Compares exactly four bytes, so name needs at least four characters.
bool BrandIs(const uint8_t* b, const char* name) { return std::memcmp(b, name, 4) == 0; }

heif_compression_format CompressionOf(HeifKind kind) {
  return kind == HeifKind::AVIF ? heif_compression_AV1 : heif_compression_HEVC;
}

}  // namespace

// An ftyp box is laid out as a 4-byte big-endian size, "ftyp", the major brand and a 4-byte minor
// version, followed by compatible brands from offset 16.
HeifKind HeifKindOf(const uint8_t* data, size_t size) {
  if (!data || size < 16 || !BrandIs(data + 4, "ftyp")) return HeifKind::None;
  // For example, leading bytes 00 00 00 1C give a box size of 28.
  uint64_t box = uint64_t(data[0]) << 24 | uint64_t(data[1]) << 16 | uint64_t(data[2]) << 8 | data[3];
  // A size below 16 cannot hold the fixed header. This also refuses the special sizes 0 and 1.
  if (box < 16) return HeifKind::None;
  // Clamping to the buffer keeps the brand scan inside the data even when the box claims to be
  // longer.
  box = std::min<uint64_t>(box, size);
  const uint8_t* major = data + 8;
  if (BrandIs(major, "avif") || BrandIs(major, "avis")) return HeifKind::AVIF;
  for (const char* b : {"heic", "heix", "heim", "heis", "hevc", "hevx"})
    if (BrandIs(major, b)) return HeifKind::HEIC;
  // A general brand (mif1, msf1): the compatible brands say which codec.
  bool heic = false;
  // With box = 28 the scan reads the brands at offsets 16, 20 and 24. An AVIF brand at any
  // position wins, even after a HEIC brand has been seen.
  for (uint64_t at = 16; at + 4 <= box; at += 4) {
    if (BrandIs(data + at, "avif") || BrandIs(data + at, "avis")) return HeifKind::AVIF;
    if (BrandIs(data + at, "heic") || BrandIs(data + at, "heix")) heic = true;
  }
  return heic ? HeifKind::HEIC : HeifKind::None;
}

bool HeifAvailable() { return EnsureHeif(); }

bool HeifCanEncode(HeifKind kind) {
  // A kind of None returns before the library is loaded.
  return kind != HeifKind::None && EnsureHeif() && g_heif.have_encoder(CompressionOf(kind));
}

bool HeifDecode(const uint8_t* data, size_t size, bool headerOnly, uint32_t maxSide, HeifPicture& out) {
  out = HeifPicture();
  if (!data || size == 0 || !EnsureHeif()) return false;
  Context ctx;
  ctx.p = g_heif.context_alloc();
  if (!ctx.p) return false;
  // The cast to int is clamped so that a huge maxSide cannot become negative when handed to
  // libheif as its limit.
  g_heif.set_max_size(ctx.p, int(std::min<uint32_t>(maxSide, 0x7FFFFFFF)));
  if (!Ok(g_heif.read_from_memory(ctx.p, data, size, nullptr))) return false;
  Handle handle;
  if (!Ok(g_heif.primary_handle(ctx.p, &handle.p))) return false;
  const int w = g_heif.handle_width(handle.p), h = g_heif.handle_height(handle.p);
  // The sides are checked here as well as by libheif's limit. Requiring them to be positive makes
  // the unsigned casts below meaningful.
  if (w <= 0 || h <= 0 || uint32_t(w) > maxSide || uint32_t(h) > maxSide) return false;
  out.width = uint32_t(w);
  out.height = uint32_t(h);
  out.alpha = g_heif.handle_has_alpha(handle.p) != 0;

  // Failing to read the profile is not fatal; the profile is simply dropped.
  if (const size_t n = g_heif.icc_size(handle.p); n > 0) {
    out.icc.resize(n);
    if (!Ok(g_heif.icc_get(handle.p, out.icc.data()))) out.icc.clear();
  }
  heif_item_id id = 0;
  // There is room for only one id, so only the first Exif block is taken.
  if (g_heif.metadata_ids(handle.p, "Exif", &id, 1) == 1) {
    // The item starts with the offset of the TIFF header behind its first four bytes.
    std::vector<uint8_t> block(g_heif.metadata_size(handle.p, id));
    if (block.size() > 4 && Ok(g_heif.metadata_get(handle.p, id, block.data()))) {
      // Example: a block starting 00 00 00 06 gives skip = 4 + 6 = 10, so the Exif copy starts at
      // block[10]. The sum is done in 64 bits so it cannot wrap, and an offset at or past the end
      // leaves exif empty.
      const uint64_t skip =
          4 + (uint64_t(block[0]) << 24 | uint64_t(block[1]) << 16 | uint64_t(block[2]) << 8 | block[3]);
      if (skip < block.size()) out.exif.assign(block.begin() + ptrdiff_t(skip), block.end());
    }
  }
  if (headerOnly) return true;

  Image image;
  // The chroma follows the alpha flag, so the plane holds exactly 3 or 4 bytes per pixel, which
  // matches rowBytes.
  const heif_chroma chroma = out.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
  if (!Ok(g_heif.decode_image(handle.p, &image.p, heif_colorspace_RGB, chroma, nullptr))) return false;
  int stride = 0;
  const uint8_t* plane = g_heif.plane_readonly(image.p, heif_channel_interleaved, &stride);
  const size_t rowBytes = size_t(out.width) * (out.alpha ? 4 : 3);
  // The stride may exceed rowBytes because libheif can pad its rows. Copying row by row drops that
  // padding.
  if (!plane || stride < 0 || size_t(stride) < rowBytes) return false;
  // The picture decoded may be smaller than the size its container declares
  // (fuzz_formats: a 489-byte AVIF whose rows were then read past the
  // plane's end): its own size must be the one the rows are copied by.
  if (g_heif.image_width(image.p, heif_channel_interleaved) != w ||
      g_heif.image_height(image.p, heif_channel_interleaved) != h)
    return false;
  out.pixels.resize(rowBytes * out.height);
  for (uint32_t y = 0; y < out.height; ++y)
    std::memcpy(out.pixels.data() + rowBytes * y, plane + size_t(stride) * y, rowBytes);
  return true;
}

bool HeifEncode(const HeifPicture& picture, HeifKind kind, int quality, std::vector<uint8_t>& out) {
  out.clear();
  // The pixel count must match exactly. For example, a 10×2 RGBA picture needs 10 × 4 × 2 = 80
  // bytes.
  const size_t rowBytes = size_t(picture.width) * (picture.alpha ? 4 : 3);
  if (kind == HeifKind::None || picture.width == 0 || picture.height == 0 ||
      picture.pixels.size() != rowBytes * picture.height || !EnsureHeif())
    return false;
  Context ctx;
  ctx.p = g_heif.context_alloc();
  if (!ctx.p) return false;
  Encoder encoder;
  if (!Ok(g_heif.encoder_for_format(ctx.p, CompressionOf(kind), &encoder.p))) return false;
  // Out-of-range qualities are clamped: 0 becomes 1 and 150 becomes 100.
  if (!Ok(g_heif.set_quality(encoder.p, std::clamp(quality, 1, 100)))) return false;

  Image image;
  const heif_chroma chroma = picture.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB;
  if (!Ok(g_heif.image_create(int(picture.width), int(picture.height), heif_colorspace_RGB, chroma, &image.p)))
    return false;
  // The plane has 8 bits per channel, matching the packed rows.
  if (!Ok(g_heif.add_plane(image.p, heif_channel_interleaved, int(picture.width), int(picture.height), 8)))
    return false;
  int stride = 0;
  uint8_t* plane = g_heif.plane(image.p, heif_channel_interleaved, &stride);
  // Rows are copied one at a time so that any stride wider than rowBytes is respected.
  if (!plane || stride < 0 || size_t(stride) < rowBytes) return false;
  for (uint32_t y = 0; y < picture.height; ++y)
    std::memcpy(plane + size_t(stride) * y, picture.pixels.data() + rowBytes * y, rowBytes);
  if (!picture.icc.empty() && !Ok(g_heif.set_icc(image.p, "prof", picture.icc.data(), picture.icc.size())))
    return false;

  Handle handle;
  if (!Ok(g_heif.encode_image(ctx.p, image.p, encoder.p, nullptr, &handle.p))) return false;
  // add_exif takes an int size, so a block of 0x7FFFFFFF bytes or more is left out rather than
  // truncated.
  if (!picture.exif.empty() && picture.exif.size() < 0x7FFFFFFF &&
      !Ok(g_heif.add_exif(ctx.p, handle.p, picture.exif.data(), int(picture.exif.size()))))
    return false;

  heif_writer writer{};
  writer.writer_api_version = 1;
  // A lambda without captures converts to the plain function pointer libheif expects, and the
  // output vector travels through user. An exception must not cross into libheif's C code, so an
  // allocation failure is returned as a heif_error.
  writer.write = [](heif_context*, const void* data, size_t size, void* user) {
    auto* sink = static_cast<std::vector<uint8_t>*>(user);
    const auto* bytes = static_cast<const uint8_t*>(data);
    try {
      sink->assign(bytes, bytes + size);
    } catch (...) {
      return heif_error{heif_error_Memory_allocation_error, heif_suberror_Unspecified, "out of memory"};
    }
    return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
  };
  // An error or an empty result clears out, so false never comes with partial bytes.
  if (!Ok(g_heif.write(ctx.p, &writer, &out)) || out.empty()) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace pixavon

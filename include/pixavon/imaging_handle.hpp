// pixavon::Imaging: the object as a C++ programmer holds it.
//
// An owning, move-only handle over one CPixavonImaging object (released when
// the handle goes), with the reason of the last failure (last_error()) and
// the common members in plain C++ types: texts as std::string_view (UTF-8)
// or std::u16string_view, numbers as numbers, and std::optional for what may
// be left out (std::nullopt: the member's default). The long text members
// take their optional arguments by name through TextOptions:
//
//   pixavon::Imaging img;
//   if (!img.LoadFromFile("in.jpg")) std::cerr << img.last_error().text << "\n";
//   img.Resize(800, 600, "Fit");
//   img.DrawTextNormal("Caption", 10, 10, {.face = "DejaVu Sans", .size = 24, .color = 0xFFFFFF});
//
// Every member of the object stays reachable through operator-> with its
// variant arguments. Needs C++20.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "pixavon/imaging.hpp"
#include "pixavon/pixavon.h"

namespace pixavon {

// Why the object's last member call failed: a PX_ERR_* code (0: it did not)
// and a text naming the member and the cause.
struct Error {
  int32_t code = 0;
  std::string text;
  explicit operator bool() const { return code != 0; }
};

// The last failure of `object` (pxLastError for C++ objects).
PX_API Error LastErrorOf(CPixavonImaging& object);

// The optional arguments of the text members (DrawTextNormal and the like),
// by name; what is left out takes the member's default (the current font).
struct TextOptions {
  std::optional<uint32_t> width{}, height{};  // the layout box (0: unbounded)
  std::optional<bool> noWrap{};
  std::optional<std::string_view> face{};
  std::optional<int32_t> size{};
  std::optional<uint32_t> color{};   // 0x00BBGGRR
  std::optional<int32_t> opacity{};  // percent
  std::optional<bool> bold{}, italic{}, underline{}, strikeout{}, antiAliasing{};
  std::optional<std::string_view> alignment{};  // "Left", "Center", "Right"
  std::optional<int32_t> rotation{};            // degrees
  std::optional<int32_t> shearX{}, shearY{};
};

class Imaging {
 public:
  // A new object; false (operator bool) when it could not be made.
  Imaging() { CreateInstance("Pixavon.Imaging", nullptr, &m_p); }
  // Takes over one reference to `object`.
  explicit Imaging(CPixavonImaging* object) noexcept : m_p(object) {}
  ~Imaging() { reset(); }
  Imaging(const Imaging&) = delete;
  Imaging& operator=(const Imaging&) = delete;
  Imaging(Imaging&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
  Imaging& operator=(Imaging&& other) noexcept {
    if (this != &other) {
      reset();
      m_p = std::exchange(other.m_p, nullptr);
    }
    return *this;
  }

  explicit operator bool() const noexcept { return m_p != nullptr; }
  CPixavonImaging* get() const noexcept { return m_p; }
  CPixavonImaging* operator->() const noexcept { return m_p; }
  // Gives up the reference without releasing it.
  CPixavonImaging* release() noexcept { return std::exchange(m_p, nullptr); }
  void reset() noexcept {
    if (m_p) m_p->Release();
    m_p = nullptr;
  }

  // Why the last member call failed (code 0 when it did not).
  Error last_error() const {
    if (!m_p) return {PX_ERR_OUT_OF_MEMORY, "the object could not be made"};
    return LastErrorOf(*m_p);
  }

  // Loading and saving.
  bool LoadFromFile(std::string_view path, std::optional<uint32_t> page = {}) {
    return Bool([&](VARIANT_BOOL* r) { return m_p->LoadFromFile(Bstr(Utf8(path).c_str()), Opt(page), M(), M(), r); });
  }
  bool LoadFromFile(std::u16string_view path, std::optional<uint32_t> page = {}) {
    return Bool([&](VARIANT_BOOL* r) { return m_p->LoadFromFile(Bstr(path), Opt(page), M(), M(), r); });
  }
  // format: a format word ("PNG", "JPEG", ...); by default the file name's.
  bool SaveToFile(std::string_view path, std::optional<std::string_view> format = {}) {
    return Bool([&](VARIANT_BOOL* r) {
      return m_p->SaveToFile(Variant(Utf8(path).c_str()), Opt(format), M(), M(), M(), M(), M(), r);
    });
  }
  bool SaveToFile(std::u16string_view path, std::optional<std::string_view> format = {}) {
    return Bool(
        [&](VARIANT_BOOL* r) { return m_p->SaveToFile(Variant(path), Opt(format), M(), M(), M(), M(), M(), r); });
  }

  // A few common members with plain arguments.
  bool AdjustBrightness(int percentage) {
    return Bool([&](VARIANT_BOOL* r) { return m_p->AdjustBrightness(percentage, M(), M(), M(), M(), M(), r); });
  }
  // mode: "Exact", "Fit" or "Zoom"; resample: "Bicubic", "Bilinear", ...
  bool Resize(uint32_t width, uint32_t height, std::optional<std::string_view> mode = {},
              std::optional<std::string_view> resample = {}) {
    return Bool([&](VARIANT_BOOL* r) { return m_p->Resize(width, height, Opt(mode), Opt(resample), r); });
  }
  bool SetFont(std::string_view face, std::optional<int32_t> size = {}, std::optional<uint32_t> color = {}) {
    return Bool([&](VARIANT_BOOL* r) {
      return m_p->SetFont(Variant(Utf8(face).c_str()), Opt(size), Opt(color), M(), M(), M(), M(), M(), M(), M(), M(),
                          r);
    });
  }
  bool DrawTextNormal(std::string_view text, int left, int top, const TextOptions& o = {}) {
    return Bool([&](VARIANT_BOOL* r) {
      return m_p->DrawTextNormal(Bstr(Utf8(text).c_str()), left, top, Opt(o.width), Opt(o.height), Opt(o.noWrap),
                                 Opt(o.face), Opt(o.size), Opt(o.color), Opt(o.opacity), Opt(o.bold), Opt(o.italic),
                                 Opt(o.underline), Opt(o.strikeout), Opt(o.antiAliasing), Opt(o.alignment),
                                 Opt(o.rotation), Opt(o.shearX), Opt(o.shearY), r);
    });
  }
  uint32_t Width() const { return Get(&CPixavonImaging::get_Width); }
  uint32_t Height() const { return Get(&CPixavonImaging::get_Height); }

 private:
  static Variant M() { return Missing(); }
  static std::string Utf8(std::string_view s) { return std::string(s); }
  template <typename T>
  static Variant Opt(const std::optional<T>& v) {
    if (!v) return Missing();
    if constexpr (std::is_same_v<T, std::string_view>)
      return Variant(std::string(*v).c_str());
    else if constexpr (std::is_same_v<T, bool>)
      return Variant(*v);
    else if constexpr (std::is_signed_v<T>)
      return Variant(int32_t(*v));
    else
      return Variant(uint32_t(*v));
  }
  template <typename F>
  bool Bool(F&& call) {
    if (!m_p) return false;
    VARIANT_BOOL r = PX_VARIANT_FALSE;
    return call(&r) == PX_S_OK && r == PX_VARIANT_TRUE;
  }
  uint32_t Get(HRESULT (CPixavonImaging::*getter)(unsigned int*)) const {
    unsigned int v = 0;
    if (m_p) (m_p->*getter)(&v);
    return v;
  }

  CPixavonImaging* m_p = nullptr;
};

}  // namespace pixavon

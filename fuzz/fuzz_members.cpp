// Member calls with hostile arguments: the bytes pick a starting image and a
// short sequence of member calls, each with arguments of any variant type
// (missing, extreme numbers, keywords, odd texts, byte arrays) through the C
// interface, as a host that passes its users' values straight through would.
// Members that reach the file system or the network are left out (paths and
// URLs have targets of their own); everything else is fair game. A policy
// keeps the images a member makes small, so a refused size is an answer and
// not an out-of-memory report.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <sanitizer/lsan_interface.h>

#include "pixavon/pixavon.h"
#include "platform/options.h"

namespace {

struct Row {
  std::string name;
  int32_t dispId = 0;
  int32_t kind = 0;
  std::vector<int32_t> types;
  std::vector<std::vector<const char*>> words;  // keyword table of each parameter
};

std::vector<Row> Rows() {
  std::vector<Row> rows;
  for (uint32_t i = 0; i < pxMemberCount(); ++i) {
    Row r;
    const char* name = nullptr;
    int32_t result = 0;
    uint32_t n = 0;
    if (pxMemberInfo(i, &r.dispId, &name, &r.kind, &result, nullptr, &n) != PX_S_OK || !name) continue;
    const std::string s = name;
    if (s.find("File") != std::string::npos || s.find("URL") != std::string::npos || s == "LoadFont") continue;
    r.name = s;
    for (uint32_t p = 0; p < n; ++p) {
      int32_t type = 0;
      pxMemberParam(i, p, nullptr, &type);
      r.types.push_back(type);
      std::vector<const char*> words(64);
      const int32_t count = pxMemberParamKeywords(i, p, words.data(), nullptr, uint32_t(words.size()));
      words.resize(count > 0 ? std::min<size_t>(size_t(count), words.size()) : 0);
      r.words.push_back(words);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

class Bytes {
 public:
  Bytes(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool empty() const { return at_ >= n_; }
  uint8_t u8() { return at_ < n_ ? d_[at_++] : 0; }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | u8();
    return v;
  }
  std::string text(size_t most) {
    const size_t n = std::min<size_t>(u8() % (most + 1), n_ - std::min(at_, n_));
    std::string s(reinterpret_cast<const char*>(d_ + at_), n);
    at_ += n;
    return s;
  }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t at_ = 0;
};

const int32_t kNumbers[] = {0,          1,
                            -1,         2,
                            3,          7,
                            8,          10,
                            16,         24,
                            32,         50,
                            99,         100,
                            101,        127,
                            128,        255,
                            256,        360,
                            1000,       4096,
                            32767,      32768,
                            65535,      65536,
                            65537,      -2,
                            -100,       -255,
                            -360,       -32768,
                            0x7FFFFFFF, int32_t(0x80000000),
                            0x00FFFFFF, 0x7F7F7F7F};
const double kReals[] = {0.0,
                         0.5,
                         -0.5,
                         1.0,
                         -1.0,
                         1e-9,
                         1e9,
                         -1e9,
                         1e308,
                         -1e308,
                         0.1,
                         359.999,
                         std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::denorm_min()};
const char* const kTexts[] = {
    "",         "0",        "-1",        "1e309", "#FF0000", "#GG",    "red", "nan", "inf", " ", "\xC3\xA9\xE2\x82\xAC",
    "\xFF\xFE", "10,20;30", "1,2,3,4,5", "Arial", "Fit",     "a\tb\nc"};

PxVariant Argument(Bytes& in, const std::vector<const char*>& words) {
  PxVariant v;
  PxVariantInit(&v);
  const uint8_t pick = in.u8();
  switch (pick % 11) {
    case 0:
      v.vt = PX_VT_ERROR;  // missing
      v.u.scode = PX_DISP_E_PARAMNOTFOUND;
      break;
    case 1:
    case 2:
      v.vt = PX_VT_I4;
      v.u.lVal = kNumbers[in.u8() % (sizeof kNumbers / sizeof *kNumbers)];
      break;
    case 3:
      v.vt = PX_VT_I4;
      v.u.lVal = int32_t(in.u32());
      break;
    case 4:
      v.vt = PX_VT_R8;
      v.u.dblVal = kReals[in.u8() % (sizeof kReals / sizeof *kReals)];
      break;
    case 5: {
      const std::string s = !words.empty() && (pick & 0x80) ? words[in.u8() % words.size()]
                                                            : kTexts[in.u8() % (sizeof kTexts / sizeof *kTexts)];
      v.vt = PX_VT_BSTR;
      v.u.bstrVal = PxSysAllocStringUtf8(s.data(), s.size());
      break;
    }
    case 6: {
      const std::string s = in.text(40);
      v.vt = PX_VT_BSTR;
      v.u.bstrVal = PxSysAllocStringUtf8(s.data(), s.size());
      break;
    }
    case 7:
      v.vt = PX_VT_BOOL;
      v.u.boolVal = (pick & 0x80) ? PX_VARIANT_TRUE : PX_VARIANT_FALSE;
      break;
    case 8: {
      const std::string s = in.text(255);
      v.vt = PX_VT_ARRAY | PX_VT_UI1;
      v.u.parray = PxSafeArrayCreateVector(PX_VT_UI1, 0, uint32_t(s.size()));
      void* data = nullptr;
      if (v.u.parray && PxSafeArrayAccessData(v.u.parray, &data) == PX_S_OK) {
        if (!s.empty()) std::memcpy(data, s.data(), s.size());
        PxSafeArrayUnaccessData(v.u.parray);
      }
      break;
    }
    case 9:
      v.vt = PX_VT_UI4;
      v.u.ulVal = in.u32();
      break;
    default: v.vt = (pick & 0x80) ? PX_VT_NULL : PX_VT_EMPTY; break;
  }
  return v;
}

void Call(PxObject* object, const Row& row, Bytes& in) {
  uint16_t flags = PX_DISPATCH_METHOD;
  size_t count = row.types.size();
  if (row.kind == PX_KIND_GET) {
    flags = PX_DISPATCH_PROPERTYGET;
    count = 0;
  } else if (row.kind == PX_KIND_GETPUT) {
    const bool put = in.u8() & 1;
    flags = put ? PX_DISPATCH_PROPERTYPUT : PX_DISPATCH_PROPERTYGET;
    count = put ? 1 : 0;
  }
  std::vector<PxVariant> args;
  for (size_t p = 0; p < count && p < row.types.size(); ++p) args.push_back(Argument(in, row.words[p]));
  // Arguments go in parameter order; now and then one too few or too many.
  const uint8_t shape = in.u8();
  if (shape == 0xFE && !args.empty()) {
    PxVariantClear(&args.back());
    args.pop_back();
  } else if (shape == 0xFF) {
    args.push_back(Argument(in, {}));
  }
  if (std::getenv("PIXAVON_FUZZ_TRACE")) {  // triage: what a reproducer calls
    std::fprintf(stderr, "%s%s(", row.name.c_str(), flags == PX_DISPATCH_PROPERTYPUT ? " =" : "");
    for (const PxVariant& a : args) {
      if (a.vt == PX_VT_I4 || a.vt == PX_VT_UI4)
        std::fprintf(stderr, " %d", a.u.lVal);
      else if (a.vt == PX_VT_R8)
        std::fprintf(stderr, " %g", a.u.dblVal);
      else if (a.vt == PX_VT_BSTR)
        std::fprintf(stderr, " text[%u]", PxSysStringLen(a.u.bstrVal));
      else
        std::fprintf(stderr, " vt%u", unsigned(a.vt));
    }
    std::fprintf(stderr, " )\n");
  }
  PxVariant result;
  PxVariantInit(&result);
  pxInvoke(object, row.dispId, flags, args.data(), uint32_t(args.size()), nullptr, 0, &result);
  const char* why = nullptr;
  pxLastError(object, &why);
  if (why) (void)std::strlen(why);
  PxVariantClear(&result);
  for (PxVariant& a : args) PxVariantClear(&a);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Small images and short calls, one thread: a finding is a fault, not a size.
  pixavon::SetOption("max_output_pixels", "1000000");
  pixavon::SetOption("max_call_seconds", "5");
  pixavon::SetOption("threads", "1");
  // The font configuration is loaded once a process and kept (fontconfig
  // loses a few blocks while it parses it): load it here, a text measured and
  // one drawn, with the leak check off, so no input is blamed for it.
  // No rescans of the font folders in the middle of a run either: a
  // configuration reloaded after its 30 s would be blamed on the input then.
  __lsan_disable();
  FcInit();
  FcConfigSetRescanInterval(nullptr, 0);
  PxObject* object = nullptr;
  if (pxCreateInstance("Pixavon.Imaging", nullptr, &object) == PX_S_OK) {
    for (const char* name : {"GetTextWidth", "CaptchaCreate"}) {
      int32_t id = 0;
      if (pxGetIDsOfNames(name, &id) != PX_S_OK) continue;
      PxVariant text, result;
      PxVariantInit(&text);
      PxVariantInit(&result);
      text.vt = PX_VT_BSTR;
      text.u.bstrVal = PxSysAllocStringUtf8("Ag", 2);
      pxInvoke(object, id, PX_DISPATCH_METHOD, &text, 1, nullptr, 0, &result);
      PxVariantClear(&text);
      PxVariantClear(&result);
    }
  }
  if (object) pxRelease(object);
  __lsan_enable();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<Row> rows = Rows();
  if (size < 4 || rows.empty()) return 0;
  Bytes in(data, size);
  PxObject* object = nullptr;
  if (pxCreateInstance("Pixavon.Imaging", nullptr, &object) != PX_S_OK) return 0;

  // A small starting image most of the time: most members refuse to work without one.
  const uint8_t start = in.u8();
  if (start % 4 != 0) {
    static const int32_t create = [] {
      int32_t id = 0;
      pxGetIDsOfNames("Create", &id);
      return id;
    }();
    PxVariant args[4];
    for (PxVariant& a : args) PxVariantInit(&a);
    args[0].vt = args[1].vt = args[3].vt = PX_VT_I4;
    args[0].u.lVal = 1 + in.u8() % 48;
    args[1].u.lVal = 1 + in.u8() % 48;
    args[2].vt = PX_VT_BOOL;
    args[2].u.boolVal = (start & 4) ? PX_VARIANT_TRUE : PX_VARIANT_FALSE;
    args[3].u.lVal = int32_t(in.u32() & 0x00FFFFFF);
    PxVariant result;
    PxVariantInit(&result);
    pxInvoke(object, create, PX_DISPATCH_METHOD, args, 4, nullptr, 0, &result);
    PxVariantClear(&result);
  }
  for (int calls = 0; calls < 8 && !in.empty(); ++calls) {
    const uint32_t pick = uint32_t(in.u8()) << 8 | in.u8();
    Call(object, rows[pick % rows.size()], in);
  }
  pxRelease(object);
  return 0;
}

// A small cache of per-colour results for the members whose result for a
// pixel depends on its blue, green and red bytes alone but costs colour-space
// conversions: neighbouring pixels of an image often repeat a colour, and a
// repeated colour then costs one look-up. A hit gives exactly the bytes the
// conversion gave, so the cache never changes a result.
#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <vector>

namespace pixavon {

class CColourCache {
 public:
  CColourCache() : m_entries(size_t(1) << kBits, Entry{0, {0, 0, 0}}) {}

  // Runs convert(pixel) unless the pixel's colour was converted recently, in
  // which case its stored result is written. Only the first three bytes of
  // the pixel are read and written.
  template <typename F>
  void Apply(BYTE* p, F&& convert) {
    const uint32_t key = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | 0x1000000u;  // never 0
    Entry& e = m_entries[(key * 2654435761u) >> (32 - kBits)];
    if (e.key == key) {
      p[0] = e.out[0], p[1] = e.out[1], p[2] = e.out[2];
      return;
    }
    convert(p);
    e.key = key;
    e.out[0] = p[0], e.out[1] = p[1], e.out[2] = p[2];
  }

 private:
  static constexpr unsigned kBits = 14;
  struct Entry {
    uint32_t key;
    uint8_t out[3];
  };
  std::vector<Entry> m_entries;
};

}  // namespace pixavon

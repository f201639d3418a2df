#include "inputs.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace pxbench {
namespace {

// Fixed seeds: the inputs are the same bytes on every run.
constexpr uint32_t kSeedClouds = 0x5EED0001u;
constexpr uint32_t kSeedHills = 0x5EED0002u;
constexpr uint32_t kSeedGround = 0x5EED0003u;
constexpr uint32_t kSeedDetail = 0x5EED0004u;
constexpr uint32_t kSeedBricks = 0x5EED0005u;
constexpr uint32_t kSeedWood = 0x5EED0006u;
constexpr uint32_t kSeedGrain = 0x5EED0007u;

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// A hash as a number in [0, 1).
float Unit(uint32_t h) { return static_cast<float>(h >> 8) * (1.0f / 16777216.0f); }

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }

// Sine of an angle given in turns, by Bhaskara's rational approximation
// (within 0.2 % of the true sine; basic arithmetic only).
float SinTurns(float t) {
  float u = t - std::floor(t);
  float sign = 1.0f;
  if (u >= 0.5f) {
    u -= 0.5f;
    sign = -1.0f;
  }
  const float a = u * (0.5f - u);
  return sign * 64.0f * a / (5.0f - 16.0f * a);
}

// Value noise in [0, 1): random values on the integer lattice, interpolated
// with a smooth step.
float ValueNoise(float x, float y, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const uint32_t ix = static_cast<uint32_t>(static_cast<int32_t>(fx));
  const uint32_t iy = static_cast<uint32_t>(static_cast<int32_t>(fy));
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  const float a = Unit(Hash(ix, iy, seed)), b = Unit(Hash(ix + 1, iy, seed));
  const float c = Unit(Hash(ix, iy + 1, seed)), d = Unit(Hash(ix + 1, iy + 1, seed));
  return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
}

// Fractal noise in about [-1, 1]: octaves of value noise from `freq` cycles
// per scene unit upwards, each twice the frequency and half the amplitude of
// the one before (times `gain`: above one half the fine scales stand out),
// up to `maxOctaves` and no finer than `maxFreq`.
float Fbm(float x, float y, float freq, float maxFreq, int maxOctaves, uint32_t seed, float gain = 0.5f) {
  float sum = 0.0f, amp = 1.0f, total = 0.0f;
  for (int i = 0; i < maxOctaves && freq <= maxFreq; ++i) {
    sum += amp * (ValueNoise(x * freq, y * freq, seed + static_cast<uint32_t>(i)) - 0.5f);
    total += amp;
    amp *= gain;
    freq *= 2.0f;
  }
  return total > 0.0f ? 2.0f * sum / total : 0.0f;
}

struct Rgb {
  float r, g, b;
};
Rgb Blend(const Rgb& a, const Rgb& b, float t) { return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)}; }
Rgb Scale(const Rgb& a, float k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb Add(const Rgb& a, float k) { return {a.r + k, a.g + k, a.b + k}; }

// The scene, in scene units: y runs 0 to 1 from the top, x runs 0 to the
// aspect ratio; one pixel is 1 / height units.
class CScene {
 public:
  CScene(unsigned width, unsigned height)
      : m_nWidth(width),
        m_fAspect(static_cast<float>(width) / static_cast<float>(height)),
        m_fPx(1.0f / static_cast<float>(height)),
        m_fMaxFreq(static_cast<float>(height) * 0.5f) {
    // The hill line is a function of x only: one value per column.
    m_hillLine.resize(width);
    for (unsigned x = 0; x < width; ++x) {
      const float sx = (static_cast<float>(x) + 0.5f) * m_fPx;
      m_hillLine[x] = 0.43f + 0.05f * Fbm(sx, 0.37f, 2.5f, m_fMaxFreq, 7, kSeedHills);
    }
  }

  Rgb Pixel(unsigned x, float sx, float sy) const {
    Rgb c = Background(x, sx, sy);
    c = House(c, sx, sy);
    c = Fence(c, sx, sy);
    c = Ball(c, sx, sy);
    // Vignetting: the corners lose up to 30 % of their light.
    const float dx = sx - m_fAspect * 0.5f, dy = sy - 0.5f;
    const float r2 = (dx * dx + dy * dy) / (m_fAspect * m_fAspect * 0.25f + 0.25f);
    return Scale(c, 1.0f - 0.30f * r2);
  }

 private:
  static constexpr float kFieldLine = 0.56f;

  // Coverage of a pixel by a shape from the signed distance to its edge
  // (positive inside), in scene units: a one-pixel soft edge as a lens gives.
  float Cover(float inside) const { return Clamp01(inside / m_fPx + 0.5f); }

  Rgb Background(unsigned x, float sx, float sy) const {
    const float hill = m_hillLine[x];
    if (sy < hill) return Sky(sx, sy, hill);
    if (sy < kFieldLine) {
      // Wooded hills, hazier towards the top, with tree texture down to the pixel.
      const float trees = Fbm(sx, sy, 24.0f, m_fMaxFreq, 9, kSeedHills + 100, 0.68f);
      const float haze = Clamp01((kFieldLine - sy) / (kFieldLine - hill + 1e-4f)) * 0.35f;
      Rgb c = Blend({62.0f, 92.0f, 70.0f}, {150.0f, 170.0f, 185.0f}, haze);
      c = Add(c, 34.0f * trees);
      // The sky shows through at the ridge for a pixel.
      return Blend(Sky(sx, sy, hill), c, Cover(sy - hill));
    }
    return Field(sx, sy);
  }

  Rgb Sky(float sx, float sy, float hill) const {
    const float t = Clamp01(sy / hill);
    Rgb c = Blend({44.0f, 94.0f, 176.0f}, {192.0f, 210.0f, 226.0f}, t * t);
    // Clouds: soft fractal shapes, thinner towards the horizon, darker underneath.
    const float n = Fbm(sx * 1.0f, sy * 2.2f, 2.0f, m_fMaxFreq, 8, kSeedClouds, 0.55f);
    const float density = Clamp01((n + 0.05f) * 2.4f) * (1.0f - 0.5f * t);
    const float shade = Clamp01(0.5f + 2.0f * Fbm(sx, sy * 2.2f + 0.02f, 4.0f, m_fMaxFreq, 4, kSeedClouds + 50));
    c = Blend(c, Blend({168.0f, 170.0f, 182.0f}, {246.0f, 246.0f, 250.0f}, shade), density);
    // The sun and its glow.
    const float dx = sx - 0.82f * m_fAspect, dy = sy - 0.15f;
    const float d2 = dx * dx + dy * dy;
    const float glow = 0.0020f / (d2 + 0.0020f);
    c = {c.r + 70.0f * glow, c.g + 62.0f * glow, c.b + 40.0f * glow};
    const float disc = Cover(0.032f - std::sqrt(d2));
    return Blend(c, {255.0f, 251.0f, 236.0f}, disc);
  }

  Rgb Field(float sx, float sy) const {
    // Ploughed furrows in perspective, converging on a vanishing point at
    // the field line; they fade where they would be finer than four pixels.
    const float depth = std::max(sy - kFieldLine, 0.02f);
    const float gx = (sx - 0.5f * m_fAspect) / depth;
    const float gz = 1.0f / depth;
    const float furrowFreq = 1.6f;  // cycles per unit of gx
    const float pixelsPerCycle = depth / (furrowFreq * m_fPx);
    const float fade = Clamp01((pixelsPerCycle - 4.0f) / 8.0f);
    const float furrow = SinTurns(gx * furrowFreq) * fade;
    // Patches of grass and bare soil laid on the ground plane.
    const float patch = Clamp01(0.5f + 1.6f * Fbm(gx * 0.35f, gz * 0.35f, 1.0f, 8.0f, 3, kSeedGround));
    Rgb c = Blend({128.0f, 96.0f, 64.0f}, {74.0f, 112.0f, 46.0f}, patch);
    // Clods and straw: fine texture down to the pixel, and blades of grass
    // (noise stretched upright), both stronger nearby.
    const float detail = Fbm(sx, sy, 16.0f, m_fMaxFreq, 9, kSeedDetail, 0.7f);
    const float blades = Fbm(sx * 4.0f, sy * 0.5f, 60.0f, m_fMaxFreq, 7, kSeedDetail + 20, 0.85f);
    const float near = Clamp01((sy - kFieldLine) / (1.0f - kFieldLine));
    // Crumbs of soil: ridged noise (its folds give crisp small edges).
    const float crumbs = 1.0f - 2.0f * std::fabs(Fbm(sx, sy, 220.0f, m_fMaxFreq, 3, kSeedDetail + 40));
    c = Add(c, (22.0f + 18.0f * near) * detail + (16.0f + 44.0f * near) * patch * blades +
                   (8.0f + 22.0f * near) * (1.0f - patch) * crumbs + 22.0f * furrow);
    // Darker in front, lighter and hazier in the distance.
    c = Scale(c, 0.78f + 0.22f * (1.0f - near));
    return Blend(c, {170.0f, 180.0f, 190.0f}, 0.25f * (1.0f - near) * (1.0f - near));
  }

  Rgb House(Rgb c, float sx, float sy) const {
    const float left = 0.24f, right = 0.56f, top = 0.38f, bottom = 0.60f;
    // Roof: a triangle with rows of shingles.
    const float apexX = 0.5f * (left + right), apexY = 0.27f, eave = 0.025f;
    if (sy > apexY - m_fPx && sy < top + m_fPx) {
      const float halfWidth = (sy - apexY) / (top - apexY) * (0.5f * (right - left) + eave);
      const float inside = std::min({halfWidth - std::fabs(sx - apexX), top - sy, sy - apexY});
      const float shingle = SinTurns(sy * 140.0f);
      const float grit = Fbm(sx, sy, 60.0f, m_fMaxFreq, 6, kSeedWood + 7);
      Rgb roof = Add({96.0f, 44.0f, 36.0f}, 14.0f * shingle + 12.0f * grit);
      c = Blend(c, roof, Cover(inside));
    }
    if (sx < left - m_fPx || sx > right + m_fPx || sy < top - m_fPx || sy > bottom + m_fPx) return c;

    // Brick wall: staggered rows, mortar joints, a colour per brick.
    const float brickH = 0.012f, brickW = 0.030f, mortar = 0.0016f;
    const float row = std::floor((sy - top) / brickH);
    const float offset = (static_cast<int>(row) & 1) ? 0.5f * brickW : 0.0f;
    const float col = std::floor((sx - left + offset) / brickW);
    const float inRowY = (sy - top) - row * brickH, inRowX = (sx - left + offset) - col * brickW;
    const float toJoint = std::min({inRowY, brickH - inRowY, inRowX, brickW - inRowX}) - 0.5f * mortar;
    const uint32_t brickHash = Hash(static_cast<uint32_t>(static_cast<int32_t>(col)),
                                    static_cast<uint32_t>(static_cast<int32_t>(row)), kSeedBricks);
    const float tint = Unit(brickHash) - 0.5f;
    const float rough = Fbm(sx, sy, 150.0f, m_fMaxFreq, 4, kSeedBricks + 1);
    Rgb brick = {150.0f + 40.0f * tint + 14.0f * rough, 72.0f + 18.0f * tint + 10.0f * rough,
                 52.0f + 10.0f * tint + 8.0f * rough};
    Rgb wall = Blend({188.0f, 182.0f, 170.0f}, brick, Cover(toJoint));
    // The roof's shadow falls on the top of the wall.
    wall = Scale(wall, 0.70f + 0.30f * Clamp01((sy - top) / 0.05f));

    // Window: a white frame with a cross, dark glass reflecting the sky.
    const float wl = 0.29f, wr = 0.38f, wt = 0.43f, wb = 0.52f, frame = 0.006f;
    const float inWindow = std::min({sx - wl, wr - sx, sy - wt, wb - sy});
    if (inWindow > -m_fPx) {
      const float inGlass = std::min({inWindow - frame, std::fabs(sx - 0.5f * (wl + wr)) - 0.5f * frame,
                                      std::fabs(sy - 0.5f * (wt + wb)) - 0.5f * frame});
      const float reflection = Clamp01(1.0f - 6.0f * std::fabs((sx - wl) - (sy - wt) - 0.02f));
      Rgb glass = Blend({28.0f, 42.0f, 66.0f}, {120.0f, 150.0f, 185.0f}, 0.6f * reflection);
      Rgb window = Blend({236.0f, 234.0f, 226.0f}, glass, Cover(inGlass));
      wall = Blend(wall, window, Cover(inWindow));
    }
    // Door: wood with a vertical grain and a brass knob.
    const float dl = 0.44f, dr = 0.50f, dt = 0.465f;
    const float inDoor = std::min({sx - dl, dr - sx, sy - dt, bottom - sy});
    if (inDoor > -m_fPx) {
      const float grain = Fbm(sx * 12.0f, sy * 0.6f, 30.0f, m_fMaxFreq, 6, kSeedWood);
      Rgb door = Add({104.0f, 66.0f, 40.0f}, 26.0f * grain);
      const float kx = sx - 0.49f, ky = sy - 0.535f;
      door = Blend(door, {200.0f, 160.0f, 60.0f}, Cover(0.004f - std::sqrt(kx * kx + ky * ky)));
      wall = Blend(wall, door, Cover(inDoor));
    }
    const float inHouse = std::min({sx - left, right - sx, sy - top, bottom - sy});
    return Blend(c, wall, Cover(inHouse));
  }

  Rgb Fence(Rgb c, float sx, float sy) const {
    const float top = 0.615f, bottom = 0.69f, period = 0.024f, picket = 0.013f;
    if (sy < top - 0.02f || sy > bottom + m_fPx) return c;
    // Rails behind the pickets.
    const float rail = std::max(0.004f - std::fabs(sy - 0.64f), 0.004f - std::fabs(sy - 0.675f));
    c = Blend(c, {150.0f, 140.0f, 126.0f}, Cover(std::min(rail, bottom - sy)));
    // Pickets with pointed tops.
    const float phase = sx / period - std::floor(sx / period);
    const float across = (phase - 0.5f) * period;  // distance from the picket's middle
    const float half = 0.5f * picket;
    const float pointTop = top - 0.012f + 1.4f * std::fabs(across);
    const float inside = std::min({half - std::fabs(across), sy - pointTop, bottom - sy});
    const float weather = Fbm(sx * 4.0f, sy * 0.5f, 80.0f, m_fMaxFreq, 5, kSeedWood + 3);
    // Lit from the right: the left side of each picket is darker.
    Rgb paint = Scale(Add({218.0f, 213.0f, 202.0f}, 16.0f * weather), 0.82f + 0.18f * Clamp01(across / half + 0.5f));
    return Blend(c, paint, Cover(inside));
  }

  Rgb Ball(Rgb c, float sx, float sy) const {
    const float cx = 0.95f, cy = 0.80f, radius = 0.09f;
    // Its shadow on the ground: a soft ellipse.
    const float ex = (sx - (cx + 0.05f)) / 0.12f, ey = (sy - (cy + 0.085f)) / 0.026f;
    const float e2 = ex * ex + ey * ey;
    if (e2 < 1.0f) c = Scale(c, 1.0f - 0.5f * Smooth(1.0f - e2));

    const float dx = sx - cx, dy = sy - cy;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float cover = Cover(radius - d);
    if (cover <= 0.0f) return c;
    // Surface normal of the sphere, lit from the upper right (the sun).
    const float nx = std::min(dx / radius, 1.0f), ny = std::min(dy / radius, 1.0f);
    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
    const float lx = 0.50f, ly = -0.60f, lz = 0.6245f;  // unit length
    const float diffuse = std::max(0.0f, nx * lx + ny * ly + nz * lz);
    // Specular term (n.h)^32 by repeated squaring, h halfway to the viewer.
    const float hx = 0.2773f, hy = -0.3328f, hz = 0.9013f;
    float highlight = std::max(0.0f, nx * hx + ny * hy + nz * hz);
    for (int i = 0; i < 5; ++i) highlight *= highlight;
    // An orange ball with a white band.
    const float band = Cover((0.14f - std::fabs(0.8f * ny + 0.3f * nx - 0.1f)) * radius);
    const Rgb paint = Blend({224.0f, 112.0f, 28.0f}, {240.0f, 238.0f, 230.0f}, band);
    Rgb lit = Scale(paint, 0.22f + 0.78f * diffuse);
    lit = Add(lit, 150.0f * highlight);
    return Blend(c, lit, cover);
  }

  unsigned m_nWidth;
  float m_fAspect;
  float m_fPx;
  float m_fMaxFreq;
  std::vector<float> m_hillLine;
};

uint8_t ToByte(float v) {
  if (v <= 0.0f) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v + 0.5f);
}

}  // namespace

FIBITMAP* RenderPhoto(unsigned width, unsigned height) {
  if (width == 0 || height == 0) return nullptr;
  FIBITMAP* dib = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 24);
  if (!dib) return nullptr;
  const CScene scene(width, height);
  const float px = 1.0f / static_cast<float>(height);
  for (unsigned y = 0; y < height; ++y) {
    // FreeImage keeps scan line 0 at the bottom.
    BYTE* line = FreeImage_GetScanLine(dib, static_cast<int>(height - 1 - y));
    const float sy = (static_cast<float>(y) + 0.5f) * px;
    for (unsigned x = 0; x < width; ++x) {
      const float sx = (static_cast<float>(x) + 0.5f) * px;
      const Rgb c = scene.Pixel(x, sx, sy);
      // Film grain: luminance noise of about 4 levels (a sum of four uniform
      // numbers, close to a normal distribution) and a little colour noise.
      const uint32_t h1 = Hash(x, y, kSeedGrain), h2 = Hash(x, y, kSeedGrain + 1);
      const float luma =
          static_cast<float>((h1 & 0xFFFF) + (h1 >> 16) + (h2 & 0xFFFF) + (h2 >> 16)) * (1.0f / 65536.0f) - 2.0f;
      const uint32_t h3 = Hash(x, y, kSeedGrain + 2);
      const float cr = static_cast<float>(h3 & 0x3FF) * (1.0f / 1024.0f) - 0.5f;
      const float cb = static_cast<float>((h3 >> 10) & 0x3FF) * (1.0f / 1024.0f) - 0.5f;
      BYTE* p = line + 3 * x;
      p[FI_RGBA_RED] = ToByte(c.r + 7.0f * luma + 4.0f * cr);
      p[FI_RGBA_GREEN] = ToByte(c.g + 7.0f * luma);
      p[FI_RGBA_BLUE] = ToByte(c.b + 7.0f * luma + 4.0f * cb);
    }
  }
  return dib;
}

std::string InputPath(const std::string& folder, const BenchInput& input) {
  return (std::filesystem::path(folder) / input.name).string();
}

bool MakeInputs(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "make_bench_inputs: cannot create %s: %s\n", folder.c_str(), ec.message().c_str());
    return false;
  }
  bool ok = true;
  for (const BenchInput& input : kAllInputs) {
    const std::string path = InputPath(folder, input);
    if (std::filesystem::exists(path, ec)) continue;
    std::fprintf(stderr, "make_bench_inputs: writing %s (%u x %u)\n", path.c_str(), input.width, input.height);
    FIBITMAP* dib = RenderPhoto(input.width, input.height);
    if (!dib) {
      std::fprintf(stderr, "make_bench_inputs: cannot allocate %u x %u\n", input.width, input.height);
      ok = false;
      continue;
    }
    const std::string temp = path + ".tmp" + std::to_string(static_cast<long>(getpid()));
    const bool saved = FreeImage_Save(FIF_JPEG, dib, temp.c_str(), kInputJpegFlags) != FALSE;
    FreeImage_Unload(dib);
    if (!saved) {
      std::fprintf(stderr, "make_bench_inputs: cannot write %s\n", temp.c_str());
      std::filesystem::remove(temp, ec);
      ok = false;
      continue;
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
      std::fprintf(stderr, "make_bench_inputs: cannot rename %s: %s\n", temp.c_str(), ec.message().c_str());
      std::filesystem::remove(temp, ec);
      ok = false;
    }
  }
  return ok;
}

}  // namespace pxbench

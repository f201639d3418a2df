#include "compose/captcha.h"

#include <algorithm>
#include <string>

#include "adjust/histogram.h"
#include "core/pen.h"
#include "core/region.h"
#include "draw/shapes.h"
#include "filters/distortion.h"
#include "filters/neighbourhood.h"
#include "filters/pixel_filters.h"
#include "geometry/insert.h"
#include "io/load.h"
#include "platform/random.h"
#include "text/font_collection.h"
#include "text/text_render.h"

namespace pixavon {

namespace {

constexpr uint32_t kMaxPhraseLength = 100;
constexpr const char16_t* kCaptchaFace = u"Tahoma";
constexpr int32_t kCaptchaFontSize = 26;

bool IsPhraseCharacter(int c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Characters whose descender or open shape an underline would spoil.
bool KeepsWithoutUnderline(char16_t c) { return c == u'7' || c == u'g' || c == u'p' || c == u'j' || c == u'F'; }

// One draw of the generator, taken modulo `modulus`, is odd.
bool OddDraw(int modulus) { return (RandomNext() % modulus) % 2 == 1; }

}  // namespace

namespace ops {

const char16_t* CaptchaPhrase(CImagingEngine& e, uint32_t nLength) {
  const uint32_t n = nLength <= 1 ? 2 : std::min(nLength, kMaxPhraseLength);
  e.m_strCaptchaPhrase.reset();
  RandomSeed(RandomSecureSeed());
  std::u16string phrase;
  phrase.reserve(n);
  for (uint32_t i = 0; i < n; ++i) {
    int c;
    do {
      c = RandomNext() % 75 + '0';  // '0' to 'z'
    } while (!IsPhraseCharacter(c));
    if (c == 'l')
      c = 'L';
    else if (c == 'I')
      c = 'i';
    else if (c == 'O')
      c = 'o';
    phrase.push_back(char16_t(c));
  }
  return SetResult(e.m_strCaptchaPhrase, std::move(phrase));
}

bool CaptchaCreate(CImagingEngine& e, std::u16string_view strCaptcha) {
  const std::u16string_view phrase = TextUpToNull(strCaptcha);
  // A phrase too long for the widest image asks Create for one pixel too many,
  // so Create refuses it (no 32-bit wrap-around to a small width).
  const uint64_t width64 = CaptchaWidth(phrase.size());
  const uint32_t W = width64 > kMaxImageSide ? kMaxImageSide + 1 : uint32_t(width64);
  const uint32_t H = kCaptchaHeight;

  // The working image: clears the engine, so pen, font and background
  // settings are back to their defaults afterwards.
  if (!Create(e, W, H, true, 0xFFFFFF, 0, 0)) return false;

  // The character layer lives on a temporary engine for this call.
  CImagingEngine layer;
  if (!Create(layer, W, H, true, 0xFFFFFF, 0, 0)) return false;

  FontSettingArgs font;
  font.face = std::u16string(kCaptchaFace);
  font.size = kCaptchaFontSize;
  font.color = 0;
  font.opacity = 100;
  font.bold = font.italic = font.underline = font.strikeout = 0;
  font.antiAliasing = 1;
  font.alignment = 0;
  font.rotation = -1;
  SetFont(layer, font);

  TextRequest request;
  request.nWidth = request.nHeight = 0;
  request.nNoWrap = 0;
  request.font.face = std::u16string(kCaptchaFace);
  request.font.size = kCaptchaFontSize;
  request.font.bold = 1;
  request.font.italic = 0;
  request.font.strikeout = 0;
  request.font.antiAliasing = 1;
  request.nOpacity = -1;  // the font opacity setting (100)
  request.nAlignment = 0;
  request.nShearX = request.nShearY = 0;
  request.shadow = TextShadow{0, 50, 5};

  RandomSeed(RandomSecureSeed());
  for (size_t i = 0; i < phrase.size(); ++i) {
    const char16_t ch = phrase[i];
    // The draws come in this fixed order for every character.
    const bool underline = OddDraw(10) && !KeepsWithoutUnderline(ch);
    const int32_t baseAngle = OddDraw(45) ? 340 : 1;
    const int32_t signY = OddDraw(10) ? 1 : -1;
    const int32_t signX = OddDraw(10) ? 1 : -1;
    const int32_t rotation = RandomNext() % 45 + baseAngle;  // above 360 the renderer clamps to 360
    const uint32_t blue = uint32_t(RandomNext() % 200);
    const uint32_t green = uint32_t(RandomNext() % 200);
    const uint32_t red = uint32_t(RandomNext() % 200);
    const int32_t dy = (RandomNext() % 10) * signY / 2;  // truncated toward zero: -4..4
    const int32_t dx = (RandomNext() % 10) * signX / 4;  // -2..2

    request.text = phrase.substr(i, 1);
    request.nX = int32_t(24 * i + 13) + dx;
    request.nY = 3 + dy;
    request.font.underline = underline ? 1 : 0;
    request.nColor = int32_t(red | green << 8 | blue << 16);
    request.nRotation = rotation;
    DrawText(layer, request);  // a character that cannot be drawn is left out
  }

  InsertArgs faint;
  faint.nOpacity = 20;
  if (!InsertFromEngine(e, layer, faint)) return false;

  // From here on the steps only dress the picture; their results do not
  // change the outcome.
  const Region whole{};
  FilterNoise(layer, 8, false, whole);
  FilterBlurRadial(layer, 2, whole);
  FilterOilPaint(layer, 1, whole);

  HistogramChart chart;
  chart.nWidth = uint32_t(double(W) * 1.5);
  chart.nHeight = H;
  chart.nBackgroundColor = 0;
  chart.nBackgroundOpacity = 0;
  chart.nGraphColor = 0;
  chart.nGraphOpacity = 50;
  chart.nChannel = kRGB;
  InsertHistogram(e, 0, 0, chart);
  FilterIllusion(e, 10, whole);
  FilterNoise(e, 10, false, whole);

  InsertArgs full;
  full.nOpacity = 100;
  InsertFromEngine(e, layer, full);

  GradientArgs shade;
  shade.nColorA = 0;
  shade.nOpacityA = 20;
  shade.nColorB = 0;
  shade.nOpacityB = 10;
  shade.nGradient = kGradientDiagonalForward;
  DrawRectangle(e, 0, 0, W, H, ShapePaint::Gradient(shade, false));

  // The closing thumbnail step asks for a box of the picture's own size
  // (W x H) with the Skew3D dressing; the captcha keeps its W x H size, and a
  // thumbnail of an image that already fits its box leaves it as it is, so
  // the step changes nothing and is not run.
  return true;
}

}  // namespace ops
}  // namespace pixavon

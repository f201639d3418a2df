// Captcha members: a random phrase, and the picture of a phrase
// (compose/captcha.h).
#include "component/frame.h"
#include "component/invoker.h"
#include "compose/captcha.h"

namespace pixavon {

HRESULT CPixavonImaging::CaptchaCreate(BSTR strCaptcha, VARIANT_BOOL* pReturn) {
  // A null phrase reads as an empty one.
  return DoBool(*this, pReturn, [&](CImagingEngine& e) { return ops::CaptchaCreate(e, View(strCaptcha)); });
}

HRESULT CPixavonImaging::CaptchaPhrase(const VARIANT& nLength, BSTR* pReturn) {
  // Read as unsigned, so a negative length is a very large one.
  const uint32_t length = conv::UInt(nLength, 5);
  return DoText(*this, pReturn, [&](CImagingEngine& e) { return ops::CaptchaPhrase(e, length); });
}

static const BindingRegistrar kRegistrar{
    PX_BIND(CaptchaCreate),
    PX_BIND(CaptchaPhrase),
};

}  // namespace pixavon

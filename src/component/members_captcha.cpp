// Captcha members: a random phrase, and the picture of a phrase
// (compose/captcha.h).
#include "component/frame.h"
#include "component/member_args.h"
#include "compose/captcha.h"

namespace pixavon {

PX_ADAPTER(CaptchaCreate) {
  // A null phrase reads as an empty one.
  return DoBool(o, pReturn, [&](CImagingEngine& e) { return ops::CaptchaCreate(e, View(a.strCaptcha)); });
}

PX_ADAPTER(CaptchaPhrase) {
  // Read as unsigned, so a negative length is a very large one.
  return DoText(o, pReturn, [&](CImagingEngine& e) { return ops::CaptchaPhrase(e, a.nLength); });
}

}  // namespace pixavon

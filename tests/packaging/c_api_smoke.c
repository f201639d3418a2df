/* The C interface used from plain C99: make an object, create an image, read
 * a property, read the failure reason of a refused call, release. Built with
 * -std=c99 -pedantic -Werror; also the consumer program of the install test. */
#include <stdio.h>
#include <string.h>

#include "pixavon/log.h"
#include "pixavon/pixavon.h"

static int Call(PxObject* img, const char* name, uint16_t flags, const PxVariant* args, uint32_t n, PxVariant* out) {
  int32_t id = -1;
  if (pxGetIDsOfNames(name, &id) != PX_S_OK) return 0;
  return pxInvoke(img, id, flags, args, n, NULL, 0, out) == PX_S_OK;
}

int main(void) {
  pxSetLogHandler(NULL, NULL); /* the libraries' messages: dropped */
  PxObject* img = NULL;
  PxVariant args[2], result;
  const char* text = NULL;
  int32_t code;
  int failures = 0;

  if (strcmp(pxVersion(), PIXAVON_VERSION_STRING) != 0) {
    fprintf(stderr, "version %s, headers %s\n", pxVersion(), PIXAVON_VERSION_STRING);
    return 1;
  }
  if (pxCreateInstance("Pixavon.Imaging", NULL, &img) != PX_S_OK || !img) return 1;

  PxVariantInit(&args[0]);
  PxVariantInit(&args[1]);
  PxVariantInit(&result);
  args[0].vt = PX_VT_I4;
  args[0].u.lVal = 40;
  args[1].vt = PX_VT_I4;
  args[1].u.lVal = 30;
  if (!Call(img, "Create", PX_DISPATCH_METHOD, args, 2, &result) || result.vt != PX_VT_BOOL ||
      result.u.boolVal != PX_VARIANT_TRUE) {
    fprintf(stderr, "Create failed\n");
    ++failures;
  }
  PxVariantClear(&result);
  if (!Call(img, "Width", PX_DISPATCH_PROPERTYGET, NULL, 0, &result) || result.u.ulVal != 40) {
    fprintf(stderr, "Width is not 40\n");
    ++failures;
  }
  PxVariantClear(&result);
  code = pxLastError(img, &text);
  if (code != PX_ERR_NONE || !text || text[0]) {
    fprintf(stderr, "after success: %d '%s'\n", (int)code, text ? text : "(null)");
    ++failures;
  }

  /* A refused call answers False; its reason (if any) is readable text. */
  args[0].u.lVal = 0;
  args[1].u.lVal = 0;
  if (!Call(img, "Create", PX_DISPATCH_METHOD, args, 2, &result) || result.u.boolVal != PX_VARIANT_FALSE) {
    fprintf(stderr, "Create 0 x 0 was not refused\n");
    ++failures;
  }
  PxVariantClear(&result);
  code = pxLastError(img, &text);
  if (!text || code < PX_ERR_NONE) {
    fprintf(stderr, "pxLastError gave no text\n");
    ++failures;
  }
  printf("pixavon %s: width 40; after a refusal: %d '%s'\n", pxVersion(), (int)code, text ? text : "");

  /* A copy is an object of its own: it outlives the original and changes alone. */
  {
    PxObject* copy = NULL;
    args[0].u.lVal = 40;
    args[1].u.lVal = 30;
    if (!Call(img, "Create", PX_DISPATCH_METHOD, args, 2, &result)) ++failures;
    PxVariantClear(&result);
    if (pxClone(img, &copy) != PX_S_OK || !copy || copy == img) {
      fprintf(stderr, "pxClone failed\n");
      ++failures;
    } else {
      args[0].u.lVal = 8;
      args[1].u.lVal = 6;
      if (!Call(copy, "Resize", PX_DISPATCH_METHOD, args, 2, &result) || result.u.boolVal != PX_VARIANT_TRUE) {
        fprintf(stderr, "Resize of the copy failed\n");
        ++failures;
      }
      PxVariantClear(&result);
      if (!Call(img, "Width", PX_DISPATCH_PROPERTYGET, NULL, 0, &result) || result.u.ulVal != 40) {
        fprintf(stderr, "resizing the copy changed the original\n");
        ++failures;
      }
      PxVariantClear(&result);
      if (pxRelease(copy) != 0) ++failures;
    }
    if (pxClone(img, NULL) != PX_E_POINTER || pxClone(NULL, &copy) != PX_E_POINTER || copy) ++failures;
  }

  if (pxRelease(img) != 0) ++failures;
  return failures ? 1 : 0;
}

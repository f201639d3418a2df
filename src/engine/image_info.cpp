/*
 * ImageInfoDeleter deletes a CImageInfo record through its virtual destructor.
 */
#include "engine/image_info.h"

namespace pixavon {

void ImageInfoDeleter::operator()(CImageInfo* p) const { delete p; }

}  // namespace pixavon

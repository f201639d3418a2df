/*
 * Deletes a drawing surface through its virtual destructor on behalf of the owning pointer.
 */
#include "draw/surface.h"

namespace pixavon {

void SurfaceDeleter::operator()(CDrawingSurface* p) const { delete p; }

}  // namespace pixavon

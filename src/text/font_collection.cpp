#include "text/font_collection.h"

namespace pixavon {

void FontCollectionDeleter::operator()(CFontCollection* p) const { delete p; }

}  // namespace pixavon

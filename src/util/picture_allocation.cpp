#include "util/picture_allocation.h"

#include <QImageReader>

namespace util {

void setPictureAllocationLimit() { QImageReader::setAllocationLimit(kPictureAllocationLimitMb); }

}  // namespace util

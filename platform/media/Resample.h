// Scaling a bitmap to a size: area averaging on an axis that shrinks (every
// source pixel counts, so photos stay smooth), bilinear on one that grows.
#pragma once

#include "foundation/Error.h"
#include "media/Bitmap.h"

namespace kv {

// Stretched to exactly width x height; the aspect ratio is the caller's affair.
// An empty source or a size outside the bitmap limits is an error.
Result<Bitmap> scaled(const Bitmap& bitmap, int width, int height);

}  // namespace kv

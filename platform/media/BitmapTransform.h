// Geometry without resampling: crop, turning a picture upright from its
// orientation tag, and quarter-turn rotation.
#pragma once

#include "media/Bitmap.h"
#include "media/ImageOrientation.h"

namespace kv {

// The part of the bitmap inside the rectangle (clamped to the bitmap); empty
// when they do not overlap.
Bitmap cropped(const Bitmap& bitmap, PixelRect rect);

// The upright picture of a bitmap stored with this orientation tag: width and
// height swap for the Left and Right forms.
Bitmap oriented(const Bitmap& bitmap, ImageOrientation orientation);

// Turned clockwise by quarterTurns × 90° (negative turns counter-clockwise).
Bitmap rotatedClockwise(const Bitmap& bitmap, int quarterTurns);

}  // namespace kv

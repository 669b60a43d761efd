// Blur building blocks: the box convolution of the platform's image library,
// and the saturation and tint steps of its image-effects blur, plus that blur.
#pragma once

#include <optional>

#include "foundation/Error.h"
#include "media/Bitmap.h"

namespace kv {

// Each channel becomes the rounded mean of the kernelWidth x kernelHeight box
// centred on the pixel; pixels beyond the edge repeat the edge pixel. Kernel
// sides must be odd and positive, else an error.
Result<Bitmap> boxConvolve(const Bitmap& bitmap, int kernelWidth, int kernelHeight);

// Scales colour saturation about Rec. 709 luminance: 1 leaves the picture as
// it is, 0 makes it grey, above 1 makes it more vivid. Alpha is kept.
void adjustSaturation(Bitmap& bitmap, double factor);

// Lays a colour over the whole bitmap (source-over): a translucent tint.
void applyTint(Bitmap& bitmap, Rgba8 tint);

// The image-effects blur: three box passes approximating a Gaussian of the
// radius (in pixels; 0 or less blurs nothing), then saturation, then the tint.
Result<Bitmap> blurred(const Bitmap& bitmap, double radius, double saturation = 1.0,
                       std::optional<Rgba8> tint = std::nullopt);

}  // namespace kv

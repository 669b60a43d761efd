// Image additions of the photo handling and the app's look: turning a camera
// photo upright, stretching to a fixed size, one-point colour images and a
// box-blurred copy. They return new images and never change the one given.
#pragma once

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

namespace kv {

// The picture turned upright (tag Up), at the same scale; an upright image
// comes back as it is. nullptr for nullptr.
ImagePtr fixOrientation(const ImagePtr& image);

// Stretched to exactly `size` points at scale 1 and turned upright; the
// aspect ratio is not kept. nullptr for nullptr or an empty size.
ImagePtr scaleToSize(const ImagePtr& image, Size size);

// One point filled with the colour: at the screen's scale (2), and at scale 1
// for the navigation bar. Both serve as stretchable backgrounds.
ImagePtr imageWithColor(const Color& color);
ImagePtr imageWithNavColor(const Color& color);

// A box-blurred, opaque copy: three passes of a square kernel of
// amount × 40 pixels made odd (21 when the amount is outside 0...1; 1, no
// blur, for 0). The exclusion path is accepted and, as on the platform, changes nothing.
ImagePtr boxblurImageWithBlur(const ImagePtr& image, double amount, const Path* exclusionPath = nullptr);
// The kernel side used for an amount.
int boxBlurKernelSize(double amount);

// The upright pixels as JPEG (quality 0..1) without keeping an upright copy
// on the image: a turned photo is turned for the encoding and let go.
Result<Bytes> uprightJPEGData(const Image& image, double quality);

}  // namespace kv

/*
 * Makes colours from integer channels, an image or another colour, holding given alphas to 0..1.
 */
#include "ui/Color.h"

#include <algorithm>

namespace kv {

Color Color::rgb(int red, int green, int blue, double alpha) {
    // Out-of-range channels are pulled in first: 300 gives 1.0 and -5 gives 0.
    auto c = [](int v) { return std::clamp(v, 0, 255) / 255.0; };
    return Color(c(red), c(green), c(blue), std::clamp(alpha, 0.0, 1.0));
}

Color Color::pattern(std::shared_ptr<const Image> image) {
    Color c;
    if (!image) return c;
    c.a = 1;
    c.pattern_ = std::move(image);
    return c;
}

Color Color::withAlpha(double alpha) const {
    Color c = *this;
    c.a = std::clamp(alpha, 0.0, 1.0);
    return c;
}

}  // namespace kv

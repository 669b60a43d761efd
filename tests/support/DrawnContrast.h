// How well a text reads as drawn: the contrast ratio (1 to 21) between the
// text and what it is drawn on, over a rectangle of the window as the driver
// snapshots it. The background is the rectangle's most common colour, the text
// the pixel that stands out most from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

#include "media/Bitmap.h"
#include "ui/Driver.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

namespace kv::test {

inline double drawnContrast(const Driver& driver, const Rect& windowRect) {
    const auto shot = driver.snapshot();
    if (!shot) return 0;
    const Bitmap& bitmap = shot->uprightBitmap();
    const double scale = shot->scale();
    const Rect& r = windowRect;
    auto luminance = [](Rgba8 c) {
        auto channel = [](double v) {
            v /= 255;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
    };
    std::map<std::uint32_t, int> counts;
    std::vector<Rgba8> pixels;
    for (int y = static_cast<int>(r.origin.y * scale); y < static_cast<int>((r.origin.y + r.size.height) * scale); ++y)
        for (int x = static_cast<int>(r.origin.x * scale); x < static_cast<int>((r.origin.x + r.size.width) * scale); ++x) {
            const Rgba8 c = bitmap.colorAt(x, y);
            pixels.push_back(c);
            ++counts[static_cast<std::uint32_t>(c.r) << 16 | c.g << 8 | c.b];
        }
    if (counts.empty()) return 0;
    const auto background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    const double lb = luminance(Rgba8{static_cast<std::uint8_t>(background >> 16), static_cast<std::uint8_t>(background >> 8),
                                      static_cast<std::uint8_t>(background), 255});
    double best = 1;
    for (const auto& c : pixels) {
        const double l = luminance(c);
        best = std::max(best, (std::max(l, lb) + 0.05) / (std::min(l, lb) + 0.05));
    }
    return best;
}

}  // namespace kv::test

// A camera-like picture for the image benchmarks: smooth gradients with sensor
// noise, so a JPEG of it carries a realistic amount of detail.
#pragma once

#include <cstdint>
#include <random>

#include "media/Bitmap.h"

namespace kv::bench {

inline Bitmap photoLike(int w, int h) {
    Bitmap b(w, h);
    std::mt19937 random(42);
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = b.row(y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t noise = random() % 24;
            const std::uint32_t r = (x * 200 / w + noise) & 0xFF, g = (y * 180 / h + noise) & 0xFF,
                                bl = ((x + y) * 120 / (w + h) + 60 + noise) & 0xFF;
            row[x] = 0xFF000000u | r << 16 | g << 8 | bl;
        }
    }
    return b;
}

}  // namespace kv::bench

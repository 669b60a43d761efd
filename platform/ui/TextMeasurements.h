// The texts the layout measured and the fonts it made: remembered per thread,
// since a list measures the same rows again and again.
#pragma once

#include <cstddef>

namespace kv {

// The fonts of different sizes and weights the calling thread keeps made; a
// font's description stays valid until the thread asked for this many others.
inline constexpr std::size_t kFontCacheLimit = 128;
std::size_t fontsKept();

// Forgets the calling thread's measured texts. A process that must end each
// piece of work holding no more than it began with (a fuzz target) calls it
// between pieces.
void forgetTextMeasurements();

}  // namespace kv

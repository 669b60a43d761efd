// Private to the codecs: the per-format entry points behind ImageCodec.h and
// the pixel conversions they share.
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "media/ImageCodec.h"

namespace kv::codec {

// The native 0xAARRGGBB word is these bytes in memory.
inline constexpr bool kLittleEndian = std::endian::native == std::endian::little;

Result<DecodedImage> decodeJPEG(std::span<const std::uint8_t> data, const DecodeOptions& options);
Result<DecodedImage> decodePNG(std::span<const std::uint8_t> data);

// In place, over `count` words.
void premultiply(std::uint32_t* pixels, std::size_t count);
// From premultiplied `in` to straight-alpha `out` (may be the same buffer).
void unpremultiply(const std::uint32_t* in, std::uint32_t* out, std::size_t count);

}  // namespace kv::codec

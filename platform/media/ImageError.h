// Errors of the media layer: one domain, a code per kind of failure.
#pragma once

#include <string>

#include "foundation/Error.h"

namespace kv {

inline constexpr const char* kImageErrorDomain = "KVImageErrorDomain";

enum class ImageErrorCode : long {
    UnsupportedFormat = 1,  // neither JPEG nor PNG
    CorruptData = 2,        // truncated or malformed data
    TooLarge = 3,           // beyond kBitmapMaxSide / kBitmapMaxPixels
    InvalidArgument = 4,    // an empty bitmap, a bad size or kernel
    EncodeFailed = 5,
};

inline Error imageError(ImageErrorCode code, std::string message) {
    return Error(kImageErrorDomain, static_cast<long>(code), std::move(message));
}

}  // namespace kv

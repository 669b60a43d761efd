// A photo's own name in a strip, given when it is added and never given
// again: the window tells one photo under a finger from the next by it, so
// two photos of the same picture are two photos.
#pragma once

#include <cstdint>
#include <string>

namespace kv {

inline std::string newPhotoId() {
    static std::uint64_t next = 0;
    return "photo:" + std::to_string(++next);
}

}  // namespace kv

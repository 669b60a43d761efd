// The orientation tag of a picture: how its stored pixels must be turned to
// stand upright. Numbered as the platform numbers them; the EXIF numbers differ.
#pragma once

#include <cstdint>
#include <span>

namespace kv {

enum class ImageOrientation : std::uint8_t {
    Up = 0,          // EXIF 1: as stored
    Down = 1,        // EXIF 3: turned 180°
    Left = 2,        // EXIF 8: stored turned 90° clockwise; shown turned back counter-clockwise
    Right = 3,       // EXIF 6: stored turned 90° counter-clockwise (portrait photos); shown turned clockwise
    UpMirrored = 4,  // EXIF 2: flipped left to right
    DownMirrored = 5,   // EXIF 4: flipped top to bottom
    LeftMirrored = 6,   // EXIF 5: mirrored across the main diagonal (transposed)
    RightMirrored = 7,  // EXIF 7: mirrored across the other diagonal
};

// The orientation of an EXIF value 1..8; anything else is Up.
ImageOrientation orientationFromExif(int exifValue);
int exifValue(ImageOrientation orientation);

// True for the four orientations whose upright picture has width and height swapped.
inline bool swapsDimensions(ImageOrientation o) {
    return o == ImageOrientation::Left || o == ImageOrientation::Right ||
           o == ImageOrientation::LeftMirrored || o == ImageOrientation::RightMirrored;
}

// The orientation tag of a JPEG stream, from the first EXIF block (APP1) before
// the image data. Up when there is none or it cannot be read; never reads out
// of bounds, whatever the bytes.
ImageOrientation readJPEGOrientation(std::span<const std::uint8_t> jpeg);

}  // namespace kv

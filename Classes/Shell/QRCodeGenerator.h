// Turns a text into a square picture of its QR code (libqrencode: smallest
// fitting version, level L, 8-bit mode), for showing or sharing a link or a code.
#pragma once

#include <qrencode.h>

#include <string>

#include "ui/Image.h"

typedef struct _cairo cairo_t;

namespace kv {

class QRCodeGenerator {
  public:
    // Quiet zone around the symbol, in modules, on each side.
    static constexpr int kQuietZoneModules = 3;

    // An image of size x size pixels (scale 1): the dark modules black, the
    // rest transparent. Nothing for an empty text, a text the encoder cannot
    // take, or a size that is not a positive drawable number of pixels.
    // Any thread.
    static ImagePtr qrImageForString(const std::string& string, float size);

    // Fills the dark modules (lowest bit of each module byte) of the symbol in
    // black, each an edge of size / (width + 6), leaving the quiet zone and the
    // light modules untouched. User space: origin top-left, y downwards.
    static void drawQRCode(const QRcode& code, cairo_t* context, float size);
};

}  // namespace kv

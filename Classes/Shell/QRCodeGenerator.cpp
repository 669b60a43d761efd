#include "Shell/QRCodeGenerator.h"

#include <cairo.h>

#include <cmath>
#include <memory>

#include "media/Bitmap.h"
#include "ui/Renderer.h"

namespace kv {

namespace {

struct QRcodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

}  // namespace

ImagePtr QRCodeGenerator::qrImageForString(const std::string& string, float size) {
    if (string.empty()) return nullptr;
    // A NaN or huge size would make no bitmap anyway; refuse it before any
    // conversion to whole pixels.
    if (!std::isfinite(size) || size < 1 || size > static_cast<float>(kBitmapMaxSide)) return nullptr;

    // Version 0 lets the encoder pick the smallest symbol that holds the text.
    std::unique_ptr<QRcode, QRcodeFree> code(
        QRcode_encodeString(string.c_str(), 0, QR_ECLEVEL_L, QR_MODE_8, 1));
    if (!code || code->width <= 0 || !code->data) return nullptr;

    return renderImage(Size{size, size}, 1, false, [&](cairo_t* cr) { drawQRCode(*code, cr, size); });
}

void QRCodeGenerator::drawQRCode(const QRcode& code, cairo_t* context, float size) {
    if (!context || code.width <= 0 || !code.data) return;
    const int width = code.width;
    // Single precision, as the module grid is laid out with it.
    const float module = size / static_cast<float>(width + 2 * kQuietZoneModules);

    cairo_save(context);
    cairo_new_path(context);
    const unsigned char* data = code.data;
    for (int i = 0; i < width; ++i) {
        for (int j = 0; j < width; ++j) {
            if (!(data[static_cast<std::size_t>(i) * width + j] & 1)) continue;
            cairo_rectangle(context, module * static_cast<float>(j + kQuietZoneModules),
                            module * static_cast<float>(i + kQuietZoneModules), module, module);
        }
    }
    // One fill for all squares, so touching modules show no seams between them.
    cairo_set_source_rgba(context, 0, 0, 0, 1);
    cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
    cairo_fill(context);
    cairo_restore(context);
}

}  // namespace kv

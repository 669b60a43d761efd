/*
 * Hands out layers that share ownership of a capture session and paint with cairo, asking the
 * session at each draw whether it films; no session counts as not filming.
 */
#include "ui/CapturePreviewLayer.h"

#include <cairo.h>

namespace kv {

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::layerWithSession(
    std::shared_ptr<CaptureSession> session) {
    auto layer = std::make_shared<CaptureVideoPreviewLayer>();
    layer->session_ = std::move(session);
    return layer;
}

void CaptureVideoPreviewLayer::drawInContext(cairo_t* cr) const {
    const Rect& b = bounds();
    if (b.size.width <= 0 || b.size.height <= 0) return;
    const bool filming = session_ && session_->isFilming();
    cairo_save(cr);
    cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    if (filming)
        cairo_set_source_rgb(cr, 0.10, 0.11, 0.12);
    else
        cairo_set_source_rgb(cr, 0.03, 0.03, 0.03);
    cairo_fill(cr);
    // A faint rim, as the sensor's edge shows on a dark picture.
    cairo_rectangle(cr, b.origin.x + 0.5, b.origin.y + 0.5, b.size.width - 1, b.size.height - 1);
    cairo_set_source_rgba(cr, 1, 1, 1, filming ? 0.25 : 0.12);
    // With the path inset by half a unit, a stroke 1 wide stays inside the bounds: at width 100 it
    // covers 0 to 1 and 99 to 100.
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace kv

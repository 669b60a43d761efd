/*
 * Paints a tree of layers, with the views attached to them, through cairo, and wraps that into
 * bitmaps, images and PNG files. drawLayerTree moves into a layer's coordinates and skips what
 * cannot be seen; drawContent then paints the layer from back to front and comes back to
 * drawLayerTree for its sublayers. What is read through shownValues follows a running animation.
 * Blurred shadows come from a cache shared by all drawing and guarded by a mutex.
 */
#include "ui/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "foundation/FileManager.h"
#include "media/BoxBlur.h"
#include "media/ImageCodec.h"
#include "ui/Layer.h"
#include "ui/View.h"

namespace kv {

namespace {

void applyTransform(cairo_t* cr, const AffineTransform& t) {
    if (t.isIdentity()) return;
    cairo_matrix_t m;
    // Cairo takes the fields in this same order. cairo_transform puts the new matrix before the
    // present one, which is how nested layers add up.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr, &m);
}

// Pixels per user-space unit of the current transform.
double deviceScale(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The root of the area factor: a scale of 2 gives 2, a rotation leaves 1, and unequal scales
    // of 2 and 8 give 4.
    return std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
}

// The box around the present clip in user space, so it can be compared directly with a layer's
// bounds.
Rect clipExtents(cairo_t* cr) {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    return Rect(x1, y1, x2 - x1, y2 - y1);
}

void setSource(cairo_t* cr, const Color& c, double alpha = 1) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

// The values a layer is drawn with: its presentation while it animates, else the model.
struct Shown {
    Rect bounds;
    AffineTransform toSuperlayer;
    double opacity;
    Color background;
};

// Without a presentation the model's values serve as they are; with one, each property that is not
// animating falls back to the model.
Shown shownValues(const Layer& layer) {
    std::optional<LayerPresentation> p = Layer::presentationOf(layer);
    if (!p)
        return Shown{layer.bounds(), layer.transformToSuperlayer(), layer.opacity(), layer.backgroundColor()};
    Shown s{p->bounds.value_or(layer.bounds()),
            {},
            std::clamp(p->opacity.value_or(layer.opacity()), 0.0, 1.0),
            p->backgroundColor.value_or(layer.backgroundColor())};
    // Built anew, since an animated size, position or transform changes the result and the model's
    // ready matrix would lag behind it.
    s.toSuperlayer =
        Layer::transformFor(s.bounds, layer.anchorPoint(), p->transform.value_or(layer.affineTransform()),
                            p->position.value_or(layer.position()));
    return s;
}

// --- Shadows ---------------------------------------------------------------------------
// A blurred mask of the shadow shape, cached by shape (relative to its box),
// radius and resolution: list cells repeat the same shadow row after row.

struct ShadowMask {
    Bitmap bitmap;
    Rect area;  // user space covered, relative to the shape's box origin
};

// Masks are shared pointers, so emptying the map does not take one away from a drawing that still
// uses it.
struct ShadowCache {
    std::mutex mutex;
    std::map<std::vector<double>, std::shared_ptr<ShadowMask>> masks;
};

ShadowCache& shadowCache() {
    static ShadowCache cache;
    return cache;
}

// Returns the blurred shape at k pixels per unit, from the cache if it is there, or null when a
// bitmap cannot be made. The key holds the outline relative to its box: equal cells at y 44 and y
// 88 share one mask.
std::shared_ptr<ShadowMask> makeShadowMask(const Path& shape, const Rect& box, double radius, double k) {
    std::vector<double> key{radius, k, box.size.width, box.size.height};
    for (const Path::Element& e : shape.elements()) {
        key.push_back(static_cast<double>(e.op));
        for (const Point& p : e.p) {
            key.push_back(p.x - box.origin.x);
            key.push_back(p.y - box.origin.y);
        }
    }
    ShadowCache& cache = shadowCache();
    {
        // Held for the look-up only, so a slow blur does not block other threads. Two threads may
        // then blur the same shape; the map keeps the first mask and both results are usable.
        std::lock_guard lock(cache.mutex);
        if (auto it = cache.masks.find(key); it != cache.masks.end()) return it->second;
    }

    // Room for the blur to run out: radius 4 gives 9 on each side, so a 100 by 40 shape needs 118
    // by 58 units, or 236 by 116 pixels at k = 2.
    const double margin = radius * 2 + 1;
    Rect area(-margin, -margin, box.size.width + 2 * margin, box.size.height + 2 * margin);
    int w = static_cast<int>(std::ceil(area.size.width * k));
    int h = static_cast<int>(std::ceil(area.size.height * k));
    Result<Bitmap> canvas = Bitmap::make(w, h);
    if (!canvas) return nullptr;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(canvas->data(), CAIRO_FORMAT_ARGB32, w, h, canvas->stride());
    cairo_t* m = cairo_create(surface);
    cairo_scale(m, k, k);
    // Brings the corner of the shape's box to (margin, margin), wherever the shape lies in its
    // layer.
    cairo_translate(m, -area.origin.x - box.origin.x, -area.origin.y - box.origin.y);
    addPath(m, shape);
    cairo_set_source_rgba(m, 0, 0, 0, 1);
    cairo_fill(m);
    cairo_destroy(m);
    // The surface borrows the canvas's pixels, so it is finished and released before the blur
    // reads them.
    cairo_surface_destroy(surface);
    Result<Bitmap> soft = blurred(*canvas, radius * k);
    if (!soft) return nullptr;
    auto mask = std::make_shared<ShadowMask>(ShadowMask{std::move(*soft), area});
    std::lock_guard lock(cache.mutex);
    // A plain limit on memory: at 64 masks the whole cache is dropped and fills again as shapes
    // are drawn.
    if (cache.masks.size() >= 64) cache.masks.clear();
    cache.masks.emplace(std::move(key), mask);
    return mask;
}

void drawShadow(cairo_t* cr, const Layer& layer, const Rect& bounds) {
    const Color& color = layer.shadowColor();
    const double alpha = std::clamp(layer.shadowOpacity(), 0.0, 1.0) * color.a;
    if (alpha <= 0) return;
    Path shape = layer.shadowPath() ? *layer.shadowPath() : Path::roundedRect(bounds, layer.cornerRadius());
    Rect box = shape.bounds();
    if (box.isNull()) return;
    const Size off = layer.shadowOffset();
    const double radius = std::max(0.0, layer.shadowRadius());
    cairo_save(cr);
    cairo_translate(cr, off.width, off.height);
    // With next to no blur the shape is filled directly, without a mask.
    if (radius < 0.01) {
        addPath(cr, shape);
        cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
        cairo_fill(cr);
    } else {
        // Follows the resolution being drawn at, within limits that keep a mask from growing
        // without end or getting too coarse.
        const double k = std::clamp(deviceScale(cr), 0.25, 4.0);
        if (auto mask = makeShadowMask(shape, box, radius, k)) {
            cairo_surface_t* s = cairo_image_surface_create_for_data(
                mask->bitmap.data(), CAIRO_FORMAT_ARGB32, mask->bitmap.width(), mask->bitmap.height(),
                mask->bitmap.stride());
            // The move is in user units and must come before the scale, after which one mask pixel
            // covers 1 / k units. The mask gives coverage only; colour and opacity come from the
            // source, so changing them needs no new mask.
            cairo_translate(cr, box.origin.x + mask->area.origin.x, box.origin.y + mask->area.origin.y);
            cairo_scale(cr, 1 / k, 1 / k);
            cairo_set_source_rgba(cr, color.r, color.g, color.b, alpha);
            cairo_mask_surface(cr, s, 0, 0);
            cairo_surface_destroy(s);
        }
    }
    cairo_restore(cr);
}

// --- One layer --------------------------------------------------------------------------

void drawBorder(cairo_t* cr, const Layer& layer, const Rect& bounds) {
    const double w = layer.borderWidth();
    const Color& color = layer.borderColor();
    if (w <= 0 || color.a <= 0) return;
    // A stroke lies half on each side of its path, so the path moves in by half the width: width 2
    // and corner radius 10 give an inset of 1 and a radius of 9, with the outer edge on the
    // bounds.
    Rect inner = bounds.insetBy(w / 2, w / 2);
    if (inner.isNull()) inner = Rect(bounds.center(), Size{});
    addPath(cr, Path::roundedRect(inner, std::max(0.0, layer.cornerRadius() - w / 2)));
    cairo_set_line_width(cr, w);
    const std::vector<double>& dash = layer.borderDashPattern();
    cairo_set_dash(cr, dash.data(), static_cast<int>(dash.size()), 0);
    setSource(cr, color);
    cairo_stroke(cr);
    // Back to a solid line, or a later stroke on this context would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
}

// How far a leaf layer's drawing can reach beyond its bounds.
double overdraw(const Layer& layer) {
    double reach = 0;
    if (layer.shadowOpacity() > 0) {
        // The same 2 * radius + 1 as the mask's margin, plus the larger offset: radius 3 and
        // offset (0, 2) give 9. A result of -1 means the reach is unknown.
        reach = layer.shadowRadius() * 2 + 1 +
                std::max(std::fabs(layer.shadowOffset().width), std::fabs(layer.shadowOffset().height));
        if (layer.shadowPath()) return -1;  // a path may lie anywhere
    }
    return reach;
}

void drawChildren(cairo_t* cr, const Layer& layer) {
    const std::size_t n = layer.sublayerCount();
    bool layered = false;
    // Looks for a z position other than 0; without one the sublayers are drawn in their own order
    // and the list is neither copied nor sorted.
    for (std::size_t i = 0; i < n && !layered; ++i) layered = layer.sublayerAt(i)->zPosition() != 0;
    if (!layered) {
        for (std::size_t i = 0; i < n; ++i) drawLayerTree(cr, *layer.sublayerAt(i));
        return;
    }
    std::vector<Layer*> order = layer.sublayers();
    // Must be stable, so that equal z positions keep their order: z values 0, 1, 0 draw the first,
    // the third, then the second.
    std::stable_sort(order.begin(), order.end(),
                     [](const Layer* a, const Layer* b) { return a->zPosition() < b->zPosition(); });
    for (Layer* l : order) drawLayerTree(cr, *l);
}

// The layer in its own coordinates; opacity is applied by the caller.
void drawContent(cairo_t* cr, const Layer& layer, const Shown& shown) {
    const Rect& b = shown.bounds;
    // Drawn before the clips below, which would cut off the part outside the layer. Those clips
    // last until the caller restores the context or pops its group.
    drawShadow(cr, layer, b);
    if (layer.maskPath()) {
        addPath(cr, *layer.maskPath());
        cairo_clip(cr);
    }
    if (!shown.background.isClear()) {
        addPath(cr, Path::roundedRect(b, layer.cornerRadius()));
        fillCurrentPath(cr, shown.background);
    }
    // From here on the image, the view's drawing, the sublayers and the border are all held inside
    // the rounded bounds.
    if (layer.masksToBounds()) {
        addPath(cr, Path::roundedRect(b, layer.cornerRadius()));
        cairo_clip(cr);
    }
    if (const ImagePtr& image = layer.contents()) {
        image->drawInRect(cr, rectForContentMode(layer.contentsGravity(), image->size(), b));
    }
    layer.drawInContext(cr);
    if (View* view = layer.view()) {
        // The view's own drawing is cut to the bounds even when the layer does not clip; the
        // restore lifts this again for the sublayers.
        cairo_save(cr);
        cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
        cairo_clip(cr);
        view->draw(cr, b);
        cairo_restore(cr);
        view->clearNeedsDisplay();
    }
    drawChildren(cr, layer);
    // Last, so that the border lies over the sublayers.
    drawBorder(cr, layer, b);
}

void drawWithOpacity(cairo_t* cr, const Layer& layer, const Shown& shown) {
    if (shown.opacity >= 1) {
        drawContent(cr, layer, shown);
        return;
    }
    // The layer and its sublayers are painted together off screen and blended once. Fading each
    // part by itself would let the background show through a child that covers it.
    cairo_push_group(cr);
    drawContent(cr, layer, shown);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, shown.opacity);
}

}  // namespace

void drawLayerTree(cairo_t* cr, const Layer& layer) {
    if (layer.isHidden()) return;
    const Shown shown = shownValues(layer);
    if (shown.opacity <= 0) return;
    cairo_save(cr);
    applyTransform(cr, shown.toSuperlayer);
    // Skip what cannot reach the visible area: clipped layers, and leaves.
    bool cullable = layer.masksToBounds() || layer.sublayerCount() == 0;
    double reach = overdraw(layer);
    // A layer that has sublayers and does not clip is always drawn, as they may lie outside it.
    // The clip is read after the transform, so both rectangles are in the layer's coordinates; the
    // early way out must undo the save as well.
    if (cullable && reach >= 0) {
        Rect reachable = shown.bounds.insetBy(-reach, -reach);
        if (!reachable.isNull() && !clipExtents(cr).intersects(reachable)) {
            cairo_restore(cr);
            return;
        }
    }
    drawWithOpacity(cr, layer, shown);
    cairo_restore(cr);
}

// Leaves out the root's transform to its superlayer, so the view is drawn in its own coordinates
// wherever it stands on screen. It is not tested against the clip.
void drawViewTree(cairo_t* cr, View& view) {
    const Layer& layer = *view.layer();
    if (layer.isHidden()) return;
    const Shown shown = shownValues(layer);
    if (shown.opacity <= 0) return;
    cairo_save(cr);
    drawWithOpacity(cr, layer, shown);
    cairo_restore(cr);
}

Bitmap renderView(View& view, double scale) {
    // Pending layout is settled before the bounds are read; renderViewArea draws the view as it
    // finds it.
    view.layoutIfNeeded();
    return renderViewArea(view, view.bounds().standardized(), scale);
}

Bitmap renderViewArea(View& view, const Rect& area, double scale) {
    if (scale <= 0) scale = kDefaultRenderScale;
    // A part of a pixel rounds up to a whole one. The small subtraction absorbs floating-point
    // noise: 100 * 1.1 comes out just above 110 and would otherwise give 111.
    int w = static_cast<int>(std::ceil(area.size.width * scale - 1e-9));
    int h = static_cast<int>(std::ceil(area.size.height * scale - 1e-9));
    Result<Bitmap> bitmap = Bitmap::make(w, h);
    if (!bitmap) return Bitmap();
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(bitmap->data(), CAIRO_FORMAT_ARGB32, w, h, bitmap->stride());
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    // Puts the area's origin at the first pixel; what lies outside the bitmap is cut off.
    cairo_translate(cr, -area.origin.x, -area.origin.y);
    drawViewTree(cr, view);
    cairo_destroy(cr);
    // Ends cairo's use of the borrowed pixels before the bitmap is moved out.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return std::move(*bitmap);
}

ImagePtr snapshot(View& view, double scale) {
    // Settled here as well, because the image must record the scale that its pixels were really
    // drawn at.
    if (scale <= 0) scale = kDefaultRenderScale;
    return Image::fromBitmap(renderView(view, scale), scale);
}

Status renderToPNG(View& view, const std::string& path, double scale) {
    Bitmap bitmap = renderView(view, scale);
    if (bitmap.empty()) return Error(kFoundationErrorDomain, 0, "The view has no area to draw: " + path);
    // Screenshots: written by the hundred in tests and tours, read rarely.
    Result<Bytes> png = encodePNG(bitmap, PngCompression::Fast);
    if (!png) return png.error();
    std::size_t slash = path.find_last_of('/');
    // A bare file name, or a file right under the root, has no directory to make; "out/a/b.png"
    // asks for "out/a".
    if (slash != std::string::npos && slash > 0) {
        Status made = FileManager::createDirectory(path.substr(0, slash), true);
        if (!made) return made;
    }
    return FileManager::writeAtomically(path, *png);
}

// Runs the caller's drawing on a new bitmap, in units and not pixels. An opaque image starts white
// and another one clear; without a draw function that blank is the result. A scale of 0 or less
// counts as 1 here, not as the default render scale.
ImagePtr renderImage(Size size, double scale, bool opaque, const std::function<void(cairo_t*)>& draw) {
    if (scale <= 0) scale = 1;
    int w = static_cast<int>(std::ceil(size.width * scale - 1e-9));
    int h = static_cast<int>(std::ceil(size.height * scale - 1e-9));
    Result<Bitmap> bitmap = Bitmap::make(w, h, opaque ? Rgba8{255, 255, 255, 255} : Rgba8{});
    if (!bitmap) return nullptr;
    if (draw) {
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(bitmap->data(), CAIRO_FORMAT_ARGB32, w, h, bitmap->stride());
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, scale, scale);
        draw(cr);
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        cairo_surface_destroy(surface);
    }
    return Image::fromBitmap(std::move(*bitmap), scale);
}

void addPath(cairo_t* cr, const Path& path) {
    // Replaces the current path rather than adding to it, so callers need not clear what an
    // earlier step left.
    cairo_new_path(cr);
    for (const Path::Element& e : path.elements()) {
        switch (e.op) {
            case Path::Op::Move:
                cairo_move_to(cr, e.p[0].x, e.p[0].y);
                break;
            case Path::Op::Line:
                cairo_line_to(cr, e.p[0].x, e.p[0].y);
                break;
            case Path::Op::Curve:
                cairo_curve_to(cr, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
                break;
            case Path::Op::Close:
                cairo_close_path(cr);
                break;
        }
    }
}

void fillCurrentPath(cairo_t* cr, const Color& color) {
    // A pattern colour has no single value to fill with: the path becomes a clip and the image is
    // tiled over its extent. Either way the path is used up on return.
    if (const ImagePtr& image = color.patternImage()) {
        cairo_save(cr);
        cairo_clip(cr);
        image->drawTiled(cr, clipExtents(cr), Point{}, color.a);
        cairo_restore(cr);
        return;
    }
    setSource(cr, color);
    cairo_fill(cr);
}

void fillRect(cairo_t* cr, const Rect& rect, const Color& color) {
    cairo_new_path(cr);
    cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    fillCurrentPath(cr, color);
}

}  // namespace kv

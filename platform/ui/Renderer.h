// Draws view trees with cairo and pango into bitmaps, images and PNG files, at
// 2 pixels per point unless told otherwise. Pending layout runs first; drawing
// itself never lays out. Per view, in order: shadow, background (rounded),
// contents image, the layer's own drawing, draw(), sublayers and subviews
// (by zPosition, then order), border; opacity groups the whole subtree.
#pragma once

#include <functional>
#include <string>

#include "foundation/Error.h"
#include "media/Bitmap.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

typedef struct _cairo cairo_t;

namespace kv {

class View;
class Layer;

inline constexpr double kDefaultRenderScale = 2;

// The view's bounds, `scale` pixels per point, on a transparent canvas.
Bitmap renderView(View& view, double scale = kDefaultRenderScale);
// The pixels of `area` (in the view's own coordinates) as the view draws them
// now, without laying it out first.
Bitmap renderViewArea(View& view, const Rect& area, double scale = kDefaultRenderScale);
ImagePtr snapshot(View& view, double scale = kDefaultRenderScale);
Status renderToPNG(View& view, const std::string& path, double scale = kDefaultRenderScale);

// Draws the tree of `view` into a context whose user space is the view's own
// coordinate space (the window host and blurred covers use this).
void drawViewTree(cairo_t* cr, View& view);
// Draws an extra layer (and its sublayers) in its superlayer's coordinates.
void drawLayerTree(cairo_t* cr, const Layer& layer);

// A new image of `size` points drawn by `draw` (user space in points, origin
// top-left); the canvas starts transparent, or white when opaque.
ImagePtr renderImage(Size size, double scale, bool opaque, const std::function<void(cairo_t*)>& draw);

// Helpers for draw() overrides.
void addPath(cairo_t* cr, const Path& path);
// Fills the current path with a colour; pattern colours tile from the user-space origin.
void fillCurrentPath(cairo_t* cr, const Color& color);
void fillRect(cairo_t* cr, const Rect& rect, const Color& color);

}  // namespace kv

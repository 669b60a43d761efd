#include "ui/DrawnLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "ui/Backdrop.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TextInputPlacement.h"
#include "ui/TextPlacement.h"
#include "ui/TextView.h"

namespace kv {

namespace {

// Less than a point past an edge is rounding, not a cut a member sees.
constexpr double kSlack = 0.5;
// A picture's pixel at or below this alpha (of 255) leaves the text readable.
constexpr unsigned kClearAlpha = 24;
// A background at or above this alpha hides what lies beneath it.
constexpr double kHidingAlpha = 0.5;

using Kind = DrawnLayoutFinding::Kind;

std::string where(const Rect& r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.0f,%.0f %.0fx%.0f)", r.minX(), r.minY(), r.width(), r.height());
    return buffer;
}

bool within(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() - kSlack && inner.maxX() <= outer.maxX() + kSlack &&
           inner.minY() >= outer.minY() - kSlack && inner.maxY() <= outer.maxY() + kSlack;
}

bool meets(const Rect& a, const Rect& b) {
    const Rect both = a.intersection(b);
    return !both.isNull() && both.width() > kSlack && both.height() > kSlack;
}

bool related(const View& a, const View& b) {
    return a.isDescendantOf(&b) || b.isDescendantOf(&a);
}

// How a layer maps its own coordinates into its superlayer's as it is drawn
// now: while it moves, where its animation shows it, not where it is headed.
AffineTransform drawnToSuperlayer(const Layer& layer) {
    const std::optional<LayerPresentation> shown = Layer::presentationOf(layer);
    if (!shown) return layer.transformToSuperlayer();
    return Layer::transformFor(shown->bounds.value_or(layer.bounds()), layer.anchorPoint(),
                               shown->transform.value_or(layer.affineTransform()),
                               shown->position.value_or(layer.position()));
}

AffineTransform drawnToRoot(const View& view, const View& root) {
    AffineTransform t;
    for (const View* v = &view; v && v != &root; v = v->superview()) t = t.concat(drawnToSuperlayer(*v->layer()));
    return t;
}

// A rect of the view's own coordinates where the root draws it.
Rect drawnIn(const View& view, const Rect& r, const View& root) {
    return drawnToRoot(view, root).apply(r);
}

// A rect of the root's coordinates in the view's own, as drawn.
Rect drawnFrom(const View& view, const Rect& r, const View& root) {
    return drawnToRoot(view, root).inverted().apply(r);
}

struct Painted {
    View* view;
    Rect clip;  // what the ancestors let through, in the root's coordinates
};

// Paint order, back to front, of the shown views under `root`, each with its
// ancestors' clip.
void collect(View& view, View& root, const Rect& clip, std::vector<Painted>& out) {
    // The root is looked at as shown, whether or not its window is up yet.
    if (&view != &root && (view.isHidden() || view.alpha() <= 0.01)) return;
    out.push_back({&view, clip});
    Rect inner = clip;
    if (view.clipsToBounds()) inner = inner.intersection(drawnIn(view, view.bounds(), root));
    if (inner.isNull()) return;
    for (const auto& s : view.subviews()) collect(*s, root, inner, out);
}

// A picture a view draws over what lies beneath it: where, in the view's own
// coordinates, and the image.
struct Picture {
    ImagePtr image;
    Rect rect;
};

std::optional<Picture> pictureOf(const View& view) {
    if (auto* imageView = dynamic_cast<const ImageView*>(&view)) {
        ImagePtr image = imageView->displayedImage();
        if (!image) return std::nullopt;
        return Picture{image, rectForContentMode(view.contentMode(), image->size(), view.bounds())};
    }
    if (auto* button = dynamic_cast<const Button*>(&view)) {
        ImagePtr image = button->currentBackgroundImage();
        if (!image) return std::nullopt;
        return Picture{image, button->backgroundRectForBounds(view.bounds())};
    }
    return std::nullopt;
}

// Whether the picture has a pixel that is not clear inside `area` (the view's
// coordinates), the picture stretched over its rect.
bool paintsIn(const Picture& picture, const Rect& area) {
    const Bitmap& bitmap = picture.image->uprightBitmap();
    if (bitmap.empty() || picture.rect.isEmpty()) return true;
    const double sx = bitmap.width() / picture.rect.width();
    const double sy = bitmap.height() / picture.rect.height();
    const int x0 = std::max(0, static_cast<int>(std::floor((area.minX() - picture.rect.minX()) * sx)));
    const int x1 = std::min(bitmap.width(), static_cast<int>(std::ceil((area.maxX() - picture.rect.minX()) * sx)));
    const int y0 = std::max(0, static_cast<int>(std::floor((area.minY() - picture.rect.minY()) * sy)));
    const int y1 = std::min(bitmap.height(), static_cast<int>(std::ceil((area.maxY() - picture.rect.minY()) * sy)));
    for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row = bitmap.row(y);
        for (int x = x0; x < x1; ++x)
            if ((row[x] >> 24) > kClearAlpha) return true;
    }
    return false;
}

bool hides(const View& view) {
    const Color& c = view.backgroundColor();
    return c.isPattern() || c.a >= kHidingAlpha;
}

// The pixels of `area` (the root's coordinates) as the root draws them now.
Bitmap drawnArea(View& root, const Rect& area) {
    return renderViewArea(root, area);
}

bool sameBitmaps(const Bitmap& a, const Bitmap& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.pixels(), a.pixels() + static_cast<std::size_t>(a.width()) * a.height(), b.pixels());
}

// Whether the text would show in `area` but for `cover`: with the cover
// left out, leaving the text out too changes what is drawn there. A text
// beneath a keyboard, a sheet or a card, which paint their own ground, does
// not.
bool showsButFor(View& root, View& text, View& cover, const Rect& area) {
    const bool rootHidden = root.isHidden();
    root.setHidden(false);
    cover.setHidden(true);
    const Bitmap with = drawnArea(root, area);
    text.setHidden(true);
    const Bitmap without = drawnArea(root, area);
    text.setHidden(false);
    cover.setHidden(false);
    root.setHidden(rootHidden);
    return !sameBitmaps(with, without);
}

// Whether a finger can scroll the text out from under the cover (a list under
// a fixed bar): at one end of some scroll view's range that the cover is not
// part of, the text lies in that view's visible part, clear of the cover.
bool scrollsOutFrom(const View& text, const Rect& shown, const View& cover, const Rect& covered, View& root) {
    for (const View* v = text.superview(); v && v != &root; v = v->superview()) {
        auto* scroll = dynamic_cast<const ScrollView*>(v);
        if (!scroll || cover.isDescendantOf(v)) continue;
        const Rect visible = drawnIn(*v, v->bounds(), root).intersection(drawnIn(root, root.bounds(), root));
        const EdgeInsets& inset = scroll->contentInset();
        const Rect b = v->bounds();
        const double ends[2][2] = {
            {-inset.left, std::max(-inset.left, scroll->contentSize().width + inset.right - b.width())},
            {-inset.top, std::max(-inset.top, scroll->contentSize().height + inset.bottom - b.height())}};
        for (int axis = 0; axis < 2; ++axis) {
            // Only a bar along the view's edge: a cover standing inside the
            // view's visible part means the view is placed under it.
            const Rect bar = covered.intersection(visible);
            if (bar.isNull()) continue;
            const bool atEdge = axis == 0 ? bar.minX() <= visible.minX() + kSlack || bar.maxX() >= visible.maxX() - kSlack
                                          : bar.minY() <= visible.minY() + kSlack || bar.maxY() >= visible.maxY() - kSlack;
            if (!atEdge) continue;
            // The content moves opposite to the offset: the text's edge can
            // stand anywhere from `low` to `high`; try those and the places
            // just clear of the cover and just inside the view.
            const double now = axis == 0 ? b.minX() : b.minY();
            const double at = axis == 0 ? shown.minX() : shown.minY();
            const double size = axis == 0 ? shown.width() : shown.height();
            const double low = at + now - ends[axis][1], high = at + now - ends[axis][0];
            const double places[] = {low,
                                     high,
                                     (axis == 0 ? covered.minX() : covered.minY()) - size,
                                     axis == 0 ? covered.maxX() : covered.maxY(),
                                     axis == 0 ? visible.minX() : visible.minY(),
                                     (axis == 0 ? visible.maxX() : visible.maxY()) - size};
            for (double place : places) {
                double by = std::clamp(place, low, high) - at;
                // A paging view rests only on whole pages.
                const double page = axis == 0 ? b.width() : b.height();
                if (scroll->isPagingEnabled() && page > 0) by = std::round(by / page) * page;
                const Rect moved = axis == 0 ? shown.offsetBy(by, 0) : shown.offsetBy(0, by);
                if (within(moved, visible) && !meets(moved, covered)) return true;
            }
        }
    }
    return false;
}

struct Text {
    std::size_t index;  // in paint order
    View* view;         // the label, or the text field or text view drawing it
    std::string text;
    Rect shown;  // the glyphs a member sees, in the root's coordinates
    std::vector<Rect> lines;  // the same, line by line
};

std::string nameOf(const View& view, const View& root) {
    if (&view == &root && view.isWindow()) return "the window";
    return view.className();
}

// Whether a view paints a ground of its own that its texts are read on (a
// card, a box, a row): a background or a border, over some room. A picture
// is not one: an icon's caption stands beside or below it.
bool paintsGround(const View& view) {
    if (view.bounds().isEmpty() || pictureOf(view).has_value()) return false;
    return hides(view) || view.layer()->borderWidth() > 0;
}

// A text view a finger scrolls brings its lines out from under its edges;
// one that does not (scrolling off, taking no touches, or no more content
// than it shows) cuts its text where its box ends, as a label would.
bool scrollsItsText(const TextView& textView) {
    if (!textView.isScrollEnabled() || !textView.isUserInteractionEnabled()) return false;
    const EdgeInsets& inset = textView.contentInset();
    return textView.contentSize().height + inset.top + inset.bottom > textView.bounds().height() + kSlack;
}

// How a text is drawn by its view: its glyphs as laid out, in the view's
// coordinates, and the box they are cut at there.
struct Drawn {
    std::string text;
    DrawnTextPlacement placement;
    Rect box;
    bool ownBoxCuts = false;  // glyphs past the box are a fault: a label's, a text view's that cannot scroll
};

std::optional<Drawn> drawnTextOf(View& view) {
    if (auto* label = dynamic_cast<Label*>(&view)) {
        if (label->text().empty()) return std::nullopt;
        // As Label::draw lays its text out: centred in its bounds, in the style of now.
        return Drawn{label->text(),
                     placeDrawnText(label->attributedText(), label->effectiveStyle(label->bounds().width()),
                                    label->bounds(), TextVerticalAlignment::Center),
                     label->bounds(), true};
    }
    if (auto* field = dynamic_cast<TextField*>(&view)) {
        const TextFieldLine line = shownLineOf(*field);
        if (line.text.text.empty() || line.clip.isEmpty()) return std::nullopt;
        return Drawn{line.text.text, placeDrawnText(line.text, line.style, line.rect), line.clip, false};
    }
    if (auto* textView = dynamic_cast<TextView*>(&view)) {
        if (!textView->hasText()) return std::nullopt;
        const TextViewText shown = shownTextOf(*textView);
        return Drawn{shown.text.text, placeDrawnText(shown.text, shown.style, shown.rect), textView->bounds(),
                     !scrollsItsText(*textView)};
    }
    return std::nullopt;
}

// The cut of a text's glyphs by its own box, by the ground it is drawn on and
// by its clipping ancestors; the glyphs left to see (null when none), and
// each line's share of them.
Rect cuts(View& view, const Drawn& drawn, View& root, std::vector<DrawnLayoutFinding>& out, std::vector<Rect>& lines) {
    const DrawnTextPlacement& placement = drawn.placement;
    if (placement.ink.isEmpty()) return Rect::null();
    const Rect ink = drawnIn(view, placement.ink, root);
    // A turned text (a corner ribbon) has no upright box to measure against.
    const AffineTransform turn = view.transformToRootSpace();
    if (std::fabs(turn.b) > 1e-6 || std::fabs(turn.c) > 1e-6) return Rect::null();
    const Rect box = drawnIn(view, drawn.box, root);
    std::vector<DrawnLayoutFinding> found;
    if (drawn.ownBoxCuts) {
        if (placement.leftOut && !placement.ellipsized)
            found.push_back({Kind::CutWithoutEllipsis, drawn.text, ink, "its line limit", box});
        if (!within(ink, box)) found.push_back({Kind::CutByItsBox, drawn.text, ink, "its box", box});
    }
    Rect shown = ink.intersection(box);
    bool pastAnEdge = false;
    for (View* v = view.superview(); v && !shown.isNull(); v = v->superview()) {
        const bool last = v == &root;
        if (!v->clipsToBounds() && !last) continue;
        const Rect edge = drawnIn(*v, v->bounds(), root);
        const bool acrossX = shown.minX() < edge.minX() - kSlack || shown.maxX() > edge.maxX() + kSlack;
        const bool acrossY = shown.minY() < edge.minY() - kSlack || shown.maxY() > edge.maxY() + kSlack;
        bool movesX = false, movesY = false;
        if (auto* scroll = dynamic_cast<const ScrollView*>(v)) {
            const EdgeInsets& inset = scroll->contentInset();
            movesX = scroll->contentSize().width + inset.left + inset.right > v->bounds().width() + kSlack;
            movesY = scroll->contentSize().height + inset.top + inset.bottom > v->bounds().height() + kSlack;
        }
        if ((acrossX && !movesX) || (acrossY && !movesY)) {
            found.push_back({Kind::PastTheEdge, drawn.text, ink, nameOf(*v, root), edge});
            shown = shown.intersection(edge);
            pastAnEdge = true;
            break;
        }
        shown = shown.intersection(edge);
        if (last) break;
    }
    // A text is read on the nearest ground under it (its card, box or row):
    // glyphs beyond that ground stand outside the view they belong to. A
    // list's content moves under its edges, so the search ends there.
    if (!pastAnEdge && !shown.isNull() && !shown.isEmpty()) {
        for (View* v = view.superview(); v && v != &root; v = v->superview()) {
            if (dynamic_cast<const ScrollView*>(v)) break;
            if (!paintsGround(*v)) continue;
            const Rect ground = drawnIn(*v, v->bounds(), root);
            if (!within(shown, ground)) found.push_back({Kind::OutsideItsView, drawn.text, ink, v->className(), ground});
            break;
        }
    }
    // A text nobody can see spoils nothing.
    if (shown.isNull() || shown.isEmpty()) return Rect::null();
    out.insert(out.end(), found.begin(), found.end());
    for (const Rect& line : placement.lines) {
        const Rect seen = drawnIn(view, line, root).intersection(shown);
        if (!seen.isNull() && !seen.isEmpty()) lines.push_back(seen);
    }
    return shown;
}

// The line the caret stands on in the input being typed, in the input's
// coordinates; null for a view that is not being typed into.
Rect caretLineOf(View& view) {
    if (auto* field = dynamic_cast<TextField*>(&view)) {
        if (!field->isEditing() || !field->isFirstResponder()) return Rect::null();
        const TextFieldLine line = shownLineOf(*field);
        if (line.clip.isEmpty()) return Rect::null();
        return Rect(line.clip.minX(), line.rect.minY(), line.clip.width(), line.rect.height()).intersection(line.clip);
    }
    if (auto* textView = dynamic_cast<TextView*>(&view)) {
        if (!textView->isEditing() || !textView->isFirstResponder()) return Rect::null();
        // The member reads the line's glyphs and the caret: a counter beside
        // the end of a short last line hides nothing typed.
        const Rect caret = textView->caretRect();
        const Rect area = shownTextOf(*textView).rect;
        double end = caret.maxX();
        if (std::optional<Drawn> drawn = drawnTextOf(*textView)) {
            for (const Rect& ink : drawn->placement.lines)
                if (ink.minY() < caret.maxY() && ink.maxY() > caret.minY()) end = std::max(end, ink.maxX());
        }
        return Rect(area.minX(), caret.minY(), std::max(0.0, end - area.minX()), caret.height());
    }
    return Rect::null();
}

// The caret's line must stand whole where the member sees it: inside the
// window and every clipping ancestor (a list's edge too: it is the line
// being typed now), and under no view drawn above it.
void checkCaretLine(View& input, std::size_t index, const std::vector<Painted>& painted, View& root,
                    std::vector<DrawnLayoutFinding>& out) {
    const Rect own = caretLineOf(input);
    if (own.isNull() || own.isEmpty()) return;
    const Rect line = drawnIn(input, own, root);
    std::string text;
    if (auto* field = dynamic_cast<TextField*>(&input)) text = field->text();
    if (auto* textView = dynamic_cast<TextView*>(&input)) text = textView->text();
    for (View* v = &input; v; v = v->superview()) {
        const bool last = v == &root;
        if (!v->clipsToBounds() && !last) continue;
        const Rect edge = drawnIn(*v, v->bounds(), root);
        if (!within(line, edge)) {
            out.push_back({Kind::CaretLineHidden, text, line, "the edge of " + nameOf(*v, root), edge});
            return;
        }
        if (last) break;
    }
    const Rect inputFrame = drawnIn(input, input.bounds(), root).insetBy(-kSlack, -kSlack);
    for (std::size_t k = index + 1; k < painted.size(); ++k) {
        View& cover = *painted[k].view;
        if (related(input, cover)) continue;
        // Under an alert's or a sheet's layer the member reads the card, not
        // the field; the field takes no key until the layer goes.
        if (dynamic_cast<const Backdrop*>(&cover)) return;
        // The hint an empty input lays over itself stands where the caret
        // blinks, as it does on a phone.
        if (text.empty() && dynamic_cast<const Label*>(&cover) &&
            within(drawnIn(cover, cover.bounds(), root), inputFrame))
            continue;
        const Rect drawn = drawnIn(cover, cover.bounds(), root).intersection(painted[k].clip);
        if (drawn.isNull() || !meets(drawn, line)) continue;
        const Rect overlap = drawn.intersection(line);
        // Whatever the cover paints there hides part of the line.
        const bool rootHidden = root.isHidden();
        root.setHidden(false);
        const Bitmap with = drawnArea(root, overlap);
        cover.setHidden(true);
        const Bitmap without = drawnArea(root, overlap);
        cover.setHidden(false);
        root.setHidden(rootHidden);
        if (!sameBitmaps(with, without)) {
            out.push_back({Kind::CaretLineHidden, text, line, cover.className(), overlap});
            return;
        }
    }
}

}  // namespace

std::string DrawnLayoutFinding::describe() const {
    const std::string head = "\"" + text + "\" " + where(ink);
    switch (kind) {
        case Kind::CutByItsBox:
            return head + " is cut by its box " + where(otherRect);
        case Kind::CutWithoutEllipsis:
            return head + " is cut short with no ellipsis";
        case Kind::PastTheEdge:
            return head + " runs past " + (other == "the window" ? other : "the edge of " + other) + " " +
                   where(otherRect);
        case Kind::UnderText:
            return head + " lies under the text \"" + other + "\" at " + where(otherRect);
        case Kind::UnderPicture:
            return head + " lies under a picture of " + other + " at " + where(otherRect);
        case Kind::OutsideItsView:
            return head + " is drawn outside its " + other + " " + where(otherRect);
        case Kind::CaretLineHidden:
            return "the caret's line in \"" + text + "\" " + where(ink) +
                   (other.rfind("the edge of ", 0) == 0 ? " runs past " : " lies under ") + other + " at " +
                   where(otherRect);
    }
    return head;
}

std::vector<DrawnLayoutFinding> checkDrawnLayout(View& root) {
    root.layoutIfNeeded();
    std::vector<Painted> painted;
    collect(root, root, drawnIn(root, root.bounds(), root), painted);

    std::vector<DrawnLayoutFinding> out;
    std::vector<Text> texts;
    for (std::size_t i = 0; i < painted.size(); ++i) {
        View& view = *painted[i].view;
        const std::optional<Drawn> drawn = drawnTextOf(view);
        if (!drawn) continue;
        std::vector<Rect> lines;
        const Rect shown = cuts(view, *drawn, root, out, lines);
        if (!shown.isNull()) texts.push_back({i, &view, drawn->text, shown, std::move(lines)});
    }
    for (std::size_t i = 0; i < painted.size(); ++i) checkCaretLine(*painted[i].view, i, painted, root, out);

    // What may lie over a text: the texts themselves and the pictures, where
    // a member sees them.
    struct Cover {
        std::size_t index;
        Rect rect;
        std::optional<Picture> picture;
        std::string name;
        std::vector<Rect> lines;  // a text's lines; a picture is its rect
    };
    std::vector<Cover> covers;
    std::size_t nextText = 0;
    for (std::size_t j = 0; j < painted.size(); ++j) {
        if (nextText < texts.size() && texts[nextText].index == j) {
            covers.push_back({j, texts[nextText].shown, std::nullopt, texts[nextText].text, texts[nextText].lines});
            ++nextText;
        } else if (std::optional<Picture> picture = pictureOf(*painted[j].view)) {
            const View& view = *painted[j].view;
            const Rect drawn = drawnIn(view, picture->rect.intersection(view.bounds()), root);
            const Rect rect = drawn.intersection(painted[j].clip);
            if (!rect.isNull()) covers.push_back({j, rect, std::move(picture), view.className(), {rect}});
        }
    }

    for (const Text& below : texts) {
        for (const Cover& cover : covers) {
            if (cover.index <= below.index || !meets(below.shown, cover.rect)) continue;
            View& above = *painted[cover.index].view;
            if (related(*below.view, above) || scrollsOutFrom(*below.view, below.shown, above, cover.rect, root))
                continue;
            // Line by line: the room beside a short line is no clash.
            Rect overlap = Rect::null();
            for (const Rect& line : below.lines)
                for (const Rect& other : cover.lines)
                    if (meets(line, other)) {
                        const Rect both = line.intersection(other);
                        overlap = overlap.isNull() ? both : overlap.unionWith(both);
                    }
            if (overlap.isNull()) continue;
            if (cover.picture && !paintsIn(*cover.picture, drawnFrom(above, overlap, root))) continue;
            // Wholly beneath a picture (a bar's ground), nothing of the text shows.
            if (cover.picture && cover.rect.contains(below.shown)) continue;
            // Hidden beneath a view drawn in between (an alert's card, a cell
            // over a cell), the lower text shows nowhere to clash with. A
            // picture's own background counts as the picture.
            const std::size_t through = cover.picture ? cover.index - 1 : cover.index;
            bool hidden = false;
            for (std::size_t k = below.index + 1; k <= through && !hidden; ++k) {
                const View& v = *painted[k].view;
                if (related(*below.view, v) || !hides(v)) continue;
                hidden = drawnIn(v, v.bounds(), root).intersection(painted[k].clip).contains(overlap);
            }
            if (hidden || !showsButFor(root, *below.view, above, overlap)) continue;
            out.push_back({cover.picture ? Kind::UnderPicture : Kind::UnderText, below.text, below.shown,
                           cover.name, overlap});
        }
    }
    return out;
}

}  // namespace kv

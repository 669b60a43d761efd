/*
 * Lays out text with one pango layout per thread, which measuring, drawing and the placement check
 * share. They all take the same path: sanitize the text, set up the layout with configure, and let
 * keptLines pick the lines that fit, which are then summed up, painted or reported. The lines
 * point into the shared layout, so they must be used before the next configure on that thread.
 * Results for texts without runs are kept in a per-thread cache, while texts with runs are laid
 * out anew on each call.
 */
#include "ui/TextLayout.h"
#include "ui/TextMeasurements.h"
#include "ui/TextPlacement.h"
#include "ui/TextAttributes.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

namespace kv {

AttributedText& AttributedText::addColor(Range range, Color color) {
    runs.push_back(TextRun{range, color, std::nullopt, std::nullopt});
    return *this;
}

AttributedText& AttributedText::addFont(Range range, Font font) {
    runs.push_back(TextRun{range, std::nullopt, std::move(font), std::nullopt});
    return *this;
}

// A false `on` is stored too: configure turns it into an explicit "no underline", which can switch
// off one set by an earlier run over the same characters.
AttributedText& AttributedText::addUnderline(Range range, bool on) {
    runs.push_back(TextRun{range, std::nullopt, std::nullopt, on});
    return *this;
}

namespace {

// Pango counts in whole units, PANGO_SCALE (1024) to a point: a width of 100.5 goes in as 102912.
constexpr double kScale = PANGO_SCALE;

bool bounded(double v) {
    return v > 0 && v < kTextUnbounded;
}

// Pango refuses invalid UTF-8; each bad byte becomes U+FFFD, which keeps the
// UTF-16 offsets of the runs where they were (both count one unit).
std::string sanitized(std::string_view s) {
    if (isValidUtf8(s)) return std::string(s);
    std::string out;
    // A replaced byte grows from one byte to three, so the slack covers four replacements before
    // the string has to grow.
    out.reserve(s.size() + 8);
    for (std::size_t i = 0; i < s.size();) {
        CodePoint cp = decodeUtf8(s, i);
        // A zero length would leave `i` in place and loop forever.
        if (cp.length == 0) break;
        appendUtf8(out, cp.valid ? cp.codePoint : U'\uFFFD');
        i += cp.length;
    }
    return out;
}

struct LayoutHolder {
    PangoLayout* layout = nullptr;
    ~LayoutHolder() {
        if (layout) g_object_unref(layout);
    }
};

// The layout still carries the previous caller's text and settings, so each user runs configure
// before reading from it.
PangoLayout* sharedLayout() {
    thread_local LayoutHolder holder;
    if (!holder.layout) holder.layout = pango_layout_new(detail::textContext());
    return holder.layout;
}

// Clamping first keeps the result within 16 bits; 0.5 becomes 32768.
guint16 channel16(double v) {
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// `s` must be the sanitized form of the text, since pango's indices are byte offsets into it.
// Whatever is set here must be set on every call, or a value from the previous text would linger.
// With `forShadow` the run colours are left out so the shadow has one colour, while fonts and
// underlines stay so that it matches the text's shape.
void configure(PangoLayout* layout, const std::string& s, const AttributedText& text, const TextStyle& style,
               Size constraint, bool forShadow) {
    pango_layout_set_text(layout, s.data(), static_cast<int>(s.size()));
    pango_layout_set_font_description(layout, style.font.pangoDescription());

    {
        PangoAttrList* list = detail::newTextAttributes();
        for (const TextRun& run : text.runs) {
            // Runs count UTF-16 units and pango counts bytes: in "né!" the range at 1 of length 1
            // becomes bytes 1 to 3. Ranges that map to nothing are skipped.
            Range bytes = byteRangeFromUtf16(s, run.range);
            if (!bytes.found() || bytes.length == 0) continue;
            auto place = [&](PangoAttribute* a) {
                a->start_index = static_cast<guint>(bytes.location);
                a->end_index = static_cast<guint>(bytes.end());
                // The list takes ownership of the attribute, so it is not freed here.
                pango_attr_list_insert(list, a);
            };
            if (run.color && !forShadow) {
                place(pango_attr_foreground_new(channel16(run.color->r), channel16(run.color->g),
                                                channel16(run.color->b)));
                // Pango reads an alpha of 0 as unset, which would paint a fully clear run opaque;
                // 1 is the nearest value that still counts.
                place(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel16(run.color->a))));
            }
            if (run.font) place(pango_attr_font_desc_new(run.font->pangoDescription()));
            if (run.underline)
                place(
                    pango_attr_underline_new(*run.underline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE));
        }
        // Set even without runs, to replace the previous text's attributes. The layout takes its
        // own reference, so the local one is dropped.
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
    }

    const bool hasWidth = bounded(constraint.width);
    pango_layout_set_width(layout, hasWidth ? static_cast<int>(std::lround(constraint.width * kScale)) : -1);
    pango_layout_set_wrap(
        layout, style.lineBreak == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);

    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    switch (style.lineBreak) {
        case LineBreakMode::TruncateHead:
            ellipsize = PANGO_ELLIPSIZE_START;
            break;
        case LineBreakMode::TruncateTail:
            ellipsize = PANGO_ELLIPSIZE_END;
            break;
        case LineBreakMode::TruncateMiddle:
            ellipsize = PANGO_ELLIPSIZE_MIDDLE;
            break;
        // Clip gets no ellipsis either; keptLines drops the lines past the limits.
        default:
            break;
    }
    // Truncation needs a width and a limit to act on; without one, all lines show.
    if (!hasWidth || (style.numberOfLines <= 0 && !bounded(constraint.height)))
        ellipsize = PANGO_ELLIPSIZE_NONE;
    pango_layout_set_ellipsize(layout, ellipsize);
    if (ellipsize != PANGO_ELLIPSIZE_NONE) {
        // Pango takes a negative height as a line count and a positive one as units: two lines
        // give -2, 30 points give 30720. The count applies to each paragraph, so keptLines still
        // enforces it over the whole text.
        int height = style.numberOfLines > 0 ? -style.numberOfLines
                                             : static_cast<int>(std::lround(constraint.height * kScale));
        pango_layout_set_height(layout, height);
    } else {
        pango_layout_set_height(layout, -1);
    }

    PangoAlignment align = PANGO_ALIGN_LEFT;
    if (style.alignment == TextAlignment::Center) align = PANGO_ALIGN_CENTER;
    if (style.alignment == TextAlignment::Right) align = PANGO_ALIGN_RIGHT;
    pango_layout_set_alignment(layout, align);
    pango_layout_set_justify(layout, style.alignment == TextAlignment::Justified);
}

// `line` is borrowed from the layout; the numbers are copies. `y` and `baseline` are both measured
// from the layout's top.
struct LineBox {
    PangoLayoutLine* line;
    double x, y, width, height, baseline;  // points, layout coordinates; x where the line's origin goes
};

// Lines that fit the limits, at least one.
std::vector<LineBox> keptLines(PangoLayout* layout, const TextStyle& style, Size constraint, bool* cut) {
    std::vector<LineBox> out;
    const double maxHeight = bounded(constraint.height) ? constraint.height : kTextUnbounded;
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    *cut = false;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle own;
        pango_layout_line_get_extents(line, nullptr, &own);
        // The iterator's box is in layout coordinates, the line's own box is relative to its
        // origin; the difference is the origin. With 20480 and 1024 units, x is 19 points.
        LineBox box{line,
                    (logical.x - own.x) / kScale,
                    logical.y / kScale,
                    logical.width / kScale,
                    logical.height / kScale,
                    pango_layout_iter_get_baseline(it) / kScale};
        // The lines kept so far are the index of this one: with a limit of 2, the third line finds
        // 2 and is dropped.
        bool overLimit = style.numberOfLines > 0 && static_cast<int>(out.size()) >= style.numberOfLines;
        // The small tolerance keeps a line that fits exactly from being lost to rounding.
        bool overHeight = box.y + box.height > maxHeight + 1e-6;
        // The first line stays even when it is taller than the limit, so callers can rely on
        // `lines.back()`.
        if (!out.empty() && (overLimit || overHeight)) {
            *cut = true;
            break;
        }
        out.push_back(box);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    // An ellipsis leaves characters out even when no line was dropped.
    if (pango_layout_is_ellipsized(layout)) *cut = true;
    return out;
}

// Needs at least one line, which keptLines provides.
TextFrame frameOf(const std::vector<LineBox>& lines, bool cut) {
    TextFrame f;
    double width = 0;
    for (const LineBox& l : lines) width = std::max(width, l.width);
    const LineBox& last = lines.back();
    // The height is the last line's bottom, not a sum. Taking off 1e-9 keeps rounding noise from
    // adding a point: 42.0000000001 gives 42, not 43.
    f.size = Size{std::ceil(width - 1e-9), std::ceil(last.y + last.height - 1e-9)};
    f.lineCount = static_cast<int>(lines.size());
    f.truncated = cut;
    PangoRectangle own;
    pango_layout_line_get_extents(last.line, nullptr, &own);
    // Adding the line's own offset back turns the origin into the box's left edge, so that its
    // right edge is where the text ends; TextView::caretRect puts the caret there.
    f.lastLine = Rect(last.x + own.x / kScale, last.y, last.width, last.height);
    return f;
}

struct MeasureKey {
    std::string text;
    bool bold;
    double size, width, height;
    int mode, lines;
};

// A key looked up by a view of the text: a hit copies nothing (the message
// layout measures every character of a text this way).
struct MeasureProbe {
    std::string_view text;
    bool bold;
    double size, width, height;
    int mode, lines;

    MeasureProbe(std::string_view t, bool b, double s, double w, double h, int m, int l)
        : text(t), bold(b), size(s), width(w), height(h), mode(m), lines(l) {}
    // The implicit conversion lets the hash and the equality treat a stored key as a probe,
    // viewing the key's text without a copy.
    MeasureProbe(const MeasureKey& k)  // NOLINT(google-explicit-constructor)
        : MeasureProbe(k.text, k.bold, k.size, k.width, k.height, k.mode, k.lines) {}
    bool operator==(const MeasureProbe&) const = default;
};

// `is_transparent` here and in MeasureKeyEqual lets `find` take a probe directly. Key and probe
// must hash alike, so the key's overload goes through the probe's.
struct MeasureKeyHash {
    using is_transparent = void;
    std::size_t operator()(const MeasureProbe& k) const {
        std::size_t h = std::hash<std::string_view>()(k.text);
        auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<double>()(k.size));
        mix(std::hash<double>()(k.width));
        mix(std::hash<double>()(k.height));
        // Different settings may collide (mode 2, no limit, bold and mode 0, nine lines, regular
        // both give 63); the equality check tells them apart.
        mix(static_cast<std::size_t>(k.mode) * 31 + static_cast<std::size_t>(k.lines) * 7 + (k.bold ? 1 : 0));
        return h;
    }
    std::size_t operator()(const MeasureKey& k) const { return (*this)(MeasureProbe(k)); }
};

struct MeasureKeyEqual {
    using is_transparent = void;
    bool operator()(const MeasureProbe& a, const MeasureProbe& b) const { return a == b; }
};

constexpr std::size_t kMeasureCacheLimit = 4096;

using MeasureCache = std::unordered_map<MeasureKey, TextFrame, MeasureKeyHash, MeasureKeyEqual>;

MeasureCache& measureCache() {
    thread_local MeasureCache cache;
    return cache;
}

// Lays out a text without attributed ranges, remembering the result.
TextFrame layoutPlainText(std::string_view text, const TextStyle& style, Size constraint) {
    // configure reads only the runs from this argument, as the characters come in through `s`, so
    // one empty text serves all plain calls.
    static const AttributedText kNoRuns;
    auto& cache = measureCache();
    // Equivalent limits are folded together to share an entry: widths of -1 and 1e7 both become 0,
    // as do negative line counts.
    const MeasureProbe probe(text, style.font.isBold(), style.font.pointSize(),
                             bounded(constraint.width) ? constraint.width : 0,
                             bounded(constraint.height) ? constraint.height : 0,
                             static_cast<int>(style.lineBreak), std::max(0, style.numberOfLines));
    if (auto it = cache.find(probe); it != cache.end()) return it->second;

    PangoLayout* layout = sharedLayout();
    const std::string s = sanitized(text);
    configure(layout, s, kNoRuns, style, constraint, false);
    bool cut = false;
    const std::vector<LineBox> lines = keptLines(layout, style, constraint, &cut);
    const TextFrame frame = frameOf(lines, cut);

    // A full cache is emptied whole before the insert, so it never holds more than the limit and
    // needs no record of use.
    if (cache.size() >= kMeasureCacheLimit) cache.clear();
    // The key holds the text as given, not the sanitized copy, because lookups probe with the
    // given text.
    cache.emplace(MeasureKey{std::string(text), probe.bold, probe.size, probe.width, probe.height, probe.mode,
                             probe.lines},
                  frame);
    return frame;
}

}  // namespace

void forgetTextMeasurements() {
    measureCache().clear();
}

TextFrame layoutText(const AttributedText& text, const TextStyle& style, Size constraint) {
    if (text.text.empty()) return TextFrame{};
    // The cache key has no place for runs, so only texts without them may take this path.
    if (text.runs.empty()) return layoutPlainText(text.text, style, constraint);

    PangoLayout* layout = sharedLayout();
    std::string s = sanitized(text.text);
    configure(layout, s, text, style, constraint, false);
    bool cut = false;
    std::vector<LineBox> lines = keptLines(layout, style, constraint, &cut);
    return frameOf(lines, cut);
}

Size measureText(std::string_view text, const Font& font, Size constraint, LineBreakMode mode,
                 int numberOfLines) {
    if (text.empty()) return Size{};
    TextStyle style;
    style.font = font;
    style.lineBreak = mode;
    style.numberOfLines = numberOfLines;
    return layoutPlainText(text, style, constraint).size;
}

namespace {

Size drawingConstraint(const Rect& rect) {
    return Size{rect.size.width > 0 ? rect.size.width : kTextUnbounded,
                rect.size.height > 0 ? rect.size.height : kTextUnbounded};
}

// The y of the first line's top as drawText places the kept lines in `rect`.
double linesTop(const std::vector<LineBox>& lines, const Rect& rect, TextVerticalAlignment vertical) {
    if (vertical != TextVerticalAlignment::Center) return rect.origin.y;
    const LineBox& last = lines.back();
    // Centres the kept lines only: with the middle at 30 and the last line's bottom at 28, the top
    // is 16. Lines taller than `rect` start above it.
    return rect.midY() - (last.y + last.height) / 2;
}

}  // namespace

void drawText(cairo_t* cr, const AttributedText& text, const TextStyle& style, const Rect& rect,
              TextVerticalAlignment vertical) {
    if (text.text.empty() || !cr) return;
    PangoLayout* layout = sharedLayout();
    std::string s = sanitized(text.text);
    const Size constraint = drawingConstraint(rect);

    // Each pass lays the text out again, since the shadow needs other attributes and configuring
    // for one pass invalidates the other's lines.
    auto paint = [&](bool shadow, Color color, double dx, double dy) {
        configure(layout, s, text, style, constraint, shadow);
        bool cut = false;
        std::vector<LineBox> lines = keptLines(layout, style, constraint, &cut);
        const double top = linesTop(lines, rect, vertical);
        cairo_save(cr);
        cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
        for (const LineBox& l : lines) {
            // Pango draws a line from its baseline, so the baseline is added here rather than the
            // line's top.
            cairo_move_to(cr, rect.origin.x + l.x + dx, top + l.baseline + dy);
            pango_cairo_show_layout_line(cr, l.line);
        }
        cairo_restore(cr);
    };

    if (style.shadowColor.a > 0) {
        paint(true, style.shadowColor, style.shadowOffset.width, style.shadowOffset.height);
    }
    paint(false, style.color, 0, 0);
}

// Must follow the same steps as drawText, or the check would describe something other than what is
// drawn. The shadow is not part of the reported ink.
DrawnTextPlacement placeDrawnText(const AttributedText& text, const TextStyle& style, const Rect& rect,
                                  TextVerticalAlignment vertical) {
    DrawnTextPlacement placement;
    if (text.text.empty()) return placement;
    PangoLayout* layout = sharedLayout();
    const std::string s = sanitized(text.text);
    const Size constraint = drawingConstraint(rect);
    configure(layout, s, text, style, constraint, false);
    bool cut = false;
    const std::vector<LineBox> lines = keptLines(layout, style, constraint, &cut);
    placement.ellipsized = pango_layout_is_ellipsized(layout);
    // Set without `ellipsized` when whole lines were dropped and no ellipsis marks it.
    placement.leftOut = cut;
    const double top = linesTop(lines, rect, vertical);
    for (const LineBox& l : lines) {
        const auto start = static_cast<std::size_t>(std::clamp(l.line->start_index, 0, static_cast<int>(s.size())));
        // Taken before the ink test, so a blank line has an entry in `lineTexts` but none in
        // `lines`; the two cannot be matched by index.
        placement.lineTexts.push_back(s.substr(start, static_cast<std::size_t>(std::max(0, l.line->length))));
        PangoRectangle ink;
        pango_layout_line_get_extents(l.line, &ink, nullptr);
        if (ink.width <= 0 || ink.height <= 0) continue;
        // Ink is measured from the baseline, with negative y above it: top 10, baseline 12 and ink
        // at -9 points give 13.
        const Rect box(rect.origin.x + l.x + ink.x / kScale, top + l.baseline + ink.y / kScale, ink.width / kScale,
                       ink.height / kScale);
        // The first box replaces the empty rect, as a union with it could stretch the ink to the
        // origin.
        placement.ink = placement.ink.isEmpty() ? box : placement.ink.unionWith(box);
        placement.lines.push_back(box);
    }
    return placement;
}

}  // namespace kv

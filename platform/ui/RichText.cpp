/*
 * Lays out styled text with Pango to measure it, draw it with its inline pictures, or find the
 * link under a point. An alignment applies to a whole Pango layout, so build() cuts the text into
 * blocks of equally aligned lines, configure() gives each block its layout and lineBoxes() stacks
 * the lines in one coordinate space. The public functions redo this on each call, so hits match
 * the drawing only for the same text, style and width. Runs, pictures and paragraphs are placed in
 * UTF-16 units of the whole text, while Pango wants UTF-8 bytes of one block.
 */
#include "ui/RichText.h"
#include "ui/TextAttributes.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// A double, so that dividing Pango's integer units by it keeps the fractions.
constexpr double kScale = PANGO_SCALE;

// Clamps first, because a value outside 0 to 1 would wrap in 16 bits; 0.5 gives 32768.
guint16 channel16(double v) {
    return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// Pango refuses invalid UTF-8: each bad byte becomes U+FFFD, one UTF-16 unit
// like the byte itself, so ranges keep their places.
std::string validText(std::string_view s) {
    if (isValidUtf8(s)) return std::string(s);
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        CodePoint cp = decodeUtf8(s, i);
        // A zero length would leave i where it is and the loop would never end.
        if (cp.length == 0) break;
        appendUtf8(out, cp.valid ? cp.codePoint : U'\uFFFD');
        i += cp.length;
    }
    return out;
}

// One run of lines sharing an alignment, laid out by one pango layout.
struct Block {
    std::size_t start = 0;  // UTF-16 offset of the block in the whole text
    std::string text;
    TextAlignment alignment = TextAlignment::Left;
    PangoLayout* layout = nullptr;
};

// Owns the pango layouts of its blocks, which hold plain pointers. Pass it by reference: a copy
// would release the same layouts twice.
struct Layout {
    std::vector<Block> blocks;
    ~Layout() {
        for (Block& b : blocks) {
            if (b.layout) g_object_unref(b.layout);
        }
    }
};

// The alignment of the line [start, end) (its line break right after it):
// that of the first paragraph touching it.
TextAlignment alignmentOfLine(const RichText& text, std::size_t start, std::size_t end, TextAlignment base) {
    for (const RichParagraph& p : text.paragraphs) {
        // The line break at `end` counts as part of the line. For "abc" at 0 to 3, a paragraph {3,
        // 1} covering only the break touches this line but not the next, which starts at 4. An
        // empty paragraph touches the line its location falls in, both ends included.
        const bool touches = p.range.length == 0 ? p.range.location >= start && p.range.location <= end
                                                 : p.range.location <= end && p.range.end() > start;
        if (touches) return p.alignment;
    }
    return base;
}

// Justified maps to left here; configure() switches justification on separately.
PangoAlignment pangoAlignment(TextAlignment a) {
    if (a == TextAlignment::Center) return PANGO_ALIGN_CENTER;
    if (a == TextAlignment::Right) return PANGO_ALIGN_RIGHT;
    return PANGO_ALIGN_LEFT;
}

void configure(Block& block, const RichText& text, const RichTextStyle& style, double width) {
    block.layout = pango_layout_new(detail::textContext());
    PangoLayout* layout = block.layout;
    pango_layout_set_text(layout, block.text.data(), static_cast<int>(block.text.size()));
    pango_layout_set_font_description(layout, style.base.font.pangoDescription());
    // This spaces lines inside one layout only; lineBoxes() adds the same gap between blocks.
    pango_layout_set_spacing(layout, static_cast<int>(std::lround(style.lineSpacing * kScale)));
    if (width > 0 && width < kTextUnbounded) {
        pango_layout_set_width(layout, static_cast<int>(std::lround(width * kScale)));
    } else {
        // -1 turns wrapping off; centred and right-aligned lines are then placed against the
        // widest line of their own block.
        pango_layout_set_width(layout, -1);
    }
    pango_layout_set_wrap(
        layout, style.base.lineBreak == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, pangoAlignment(block.alignment));
    pango_layout_set_justify(layout, block.alignment == TextAlignment::Justified);

    const std::size_t blockLength = utf16Length(block.text);
    // Clips a range of the whole text to this block and converts it to bytes, or gives nothing if
    // they don't overlap. With the block at 6 and 5 units long, {4, 5} becomes units {0, 3}, so a
    // run crossing blocks is styled piece by piece in each.
    auto local = [&](Range r) -> std::optional<Range> {
        std::size_t s = std::max(r.location, block.start);
        std::size_t e = std::min(r.end(), block.start + blockLength);
        if (e <= s) return std::nullopt;
        Range bytes = byteRangeFromUtf16(block.text, Range{s - block.start, e - s});
        if (!bytes.found() || bytes.length == 0) return std::nullopt;
        return bytes;
    };

    PangoAttrList* list = detail::newTextAttributes();
    for (const RichRun& run : text.runs) {
        auto bytes = local(run.range);
        if (!bytes) continue;
        // The list takes ownership of each attribute inserted, so none is freed here.
        auto place = [&](PangoAttribute* a) {
            a->start_index = static_cast<guint>(bytes->location);
            a->end_index = static_cast<guint>(bytes->end());
            pango_attr_list_insert(list, a);
        };
        if (run.font) place(pango_attr_font_desc_new(run.font->pangoDescription()));
        if (run.color) {
            place(pango_attr_foreground_new(channel16(run.color->r), channel16(run.color->g),
                                            channel16(run.color->b)));
            // Pango reads alpha 0 as "not set" and would fall back to the text's own alpha, so a
            // fully transparent colour is kept at 1 of 65535.
            place(pango_attr_foreground_alpha_new(std::max<guint16>(1, channel16(run.color->a))));
        }
        if (run.underline) {
            place(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            if (run.underlineColor) {
                place(pango_attr_underline_color_new(channel16(run.underlineColor->r),
                                                     channel16(run.underlineColor->g),
                                                     channel16(run.underlineColor->b)));
            }
        }
    }
    const double ascent = style.base.font.ascender();
    const double descent = -style.base.font.descender();
    for (const RichImage& image : text.images) {
        auto bytes = local(Range{image.location, 1});
        if (!bytes) continue;
        const double w = image.size.width;
        const double h = image.size.height;
        // Centred on the text line: its middle sits where the line's middle is.
        const double top = (descent - ascent) / 2 - h / 2;
        // Measured from the baseline with y downwards. With ascent 12, descent 4 and height 20,
        // top is -14, so the picture spans -14 to 6 and its middle, -4, is that of the text. Used
        // as the logical rectangle too, it makes the line grow to fit a tall picture.
        PangoRectangle rect{0, static_cast<int>(std::lround(top * kScale)),
                            static_cast<int>(std::lround(w * kScale)),
                            static_cast<int>(std::lround(h * kScale))};
        PangoAttribute* a = pango_attr_shape_new(&rect, &rect);
        a->start_index = static_cast<guint>(bytes->location);
        a->end_index = static_cast<guint>(bytes->end());
        pango_attr_list_insert(list, a);
    }
    pango_layout_set_attributes(layout, list);
    // The layout holds its own reference to the list, so ours can go.
    pango_attr_list_unref(list);
}

// Splits the text at line breaks into blocks of equal alignment and lays them out.
void build(Layout& out, const RichText& rich, const RichTextStyle& style, double width) {
    const std::string text = validText(rich.text);
    const std::vector<std::string> lines = split(text, "\n");
    std::size_t offset = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t length = utf16Length(lines[i]);
        TextAlignment a = rich.paragraphs.empty()
                              ? style.base.alignment
                              : alignmentOfLine(rich, offset, offset + length, style.base.alignment);
        // For "ab", "cd", "ef" aligned left, left, centre, the blocks are "ab\ncd" at 0 and "ef"
        // at 6. The break between two blocks, unit 5 here, belongs to neither text.
        if (out.blocks.empty() || out.blocks.back().alignment != a) {
            Block b;
            b.start = offset;
            b.text = lines[i];
            b.alignment = a;
            out.blocks.push_back(std::move(b));
        } else {
            // Putting the break back keeps offsets inside the block in step with the whole text.
            out.blocks.back().text += "\n" + lines[i];
        }
        offset += length + 1;
    }
    // Laid out only now, when no block can gain another line.
    for (Block& b : out.blocks) configure(b, rich, style, width);
}

// `line` is borrowed from the block's pango layout, so a LineBox must not outlive the Layout it
// came from.
struct LineBox {
    PangoLayoutLine* line;
    std::size_t block;
    double x, y, width, height, baseline;  // points, from the text's top-left
};

// The lines within the line limit, with their places.
std::vector<LineBox> lineBoxes(const Layout& layout, const RichTextStyle& style) {
    std::vector<LineBox> out;
    double top = 0;
    for (std::size_t bi = 0; bi < layout.blocks.size(); ++bi) {
        PangoLayoutIter* it = pango_layout_get_iter(layout.blocks[bi].layout);
        double blockHeight = 0;
        do {
            // The limit counts lines across all blocks: with a limit of 3 and two lines in the
            // first block, the second gives one and later blocks none. Zero or less means no
            // limit.
            if (style.base.numberOfLines > 0 && static_cast<int>(out.size()) >= style.base.numberOfLines)
                break;
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(it, nullptr, &logical);
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
            PangoRectangle own;
            pango_layout_line_get_extents(line, nullptr, &own);
            // Subtracting the line's own left extent leaves the x of its origin, which is where
            // drawing has to start; the iterator's y and baseline count from the block's top,
            // hence the added `top`.
            out.push_back(LineBox{line, bi, (logical.x - own.x) / kScale, top + logical.y / kScale,
                                  logical.width / kScale, logical.height / kScale,
                                  top + pango_layout_iter_get_baseline(it) / kScale});
            // Bottom of the last line taken: two lines of 20 with spacing 4 end at 44, and the
            // next block starts at 48.
            blockHeight = (logical.y + logical.height) / kScale;
        } while (pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        top += blockHeight + style.lineSpacing;
    }
    return out;
}

}  // namespace

Size measureRichText(const RichText& text, const RichTextStyle& style, double width) {
    if (text.text.empty()) return Size{};
    Layout layout;
    build(layout, text, style, width);
    std::vector<LineBox> lines = lineBoxes(layout, style);
    if (lines.empty()) return Size{};
    double w = 0;
    for (const LineBox& l : lines) w = std::max(w, l.x + l.width);
    // A line that overhangs the wrap width doesn't widen the result.
    if (width > 0 && width < kTextUnbounded) w = std::min(w, width);
    // Rounds up to whole points, but the small subtraction keeps 20.0000000001 at 20 instead of
    // 21.
    return Size{std::ceil(w - 1e-9), std::ceil(lines.back().y + lines.back().height - 1e-9)};
}

void drawRichText(cairo_t* cr, const RichText& text, const RichTextStyle& style, const Rect& rect) {
    if (text.text.empty() || !cr) return;
    Layout layout;
    build(layout, text, style, rect.size.width);
    std::vector<LineBox> lines = lineBoxes(layout, style);
    const Color& c = style.base.color;
    cairo_save(cr);
    // Colours the text that no run gives a colour of its own.
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
    for (const LineBox& l : lines) {
        // Pango draws a single line from its baseline, not from its top.
        cairo_move_to(cr, rect.origin.x + l.x, rect.origin.y + l.baseline);
        pango_cairo_show_layout_line(cr, l.line);
    }
    cairo_restore(cr);

    // The pictures, over the room their shapes keep in the lines drawn.
    for (std::size_t bi = 0; bi < layout.blocks.size(); ++bi) {
        const Block& block = layout.blocks[bi];
        // This block's lines in order, so that Pango's line number within the block can index
        // them.
        std::vector<const LineBox*> drawn;
        for (const LineBox& l : lines) {
            if (l.block == bi) drawn.push_back(&l);
        }
        const std::size_t blockLength = utf16Length(block.text);
        for (const RichImage& image : text.images) {
            if (!image.image || image.location < block.start || image.location >= block.start + blockLength)
                continue;
            Range bytes = byteRangeFromUtf16(block.text, Range{image.location - block.start, 1});
            if (!bytes.found()) continue;
            int lineNo = 0, xPos = 0;
            pango_layout_index_to_line_x(block.layout, static_cast<int>(bytes.location), 0, &lineNo, &xPos);
            // The picture's line fell beyond the line limit, so it has no place to be drawn.
            if (lineNo < 0 || static_cast<std::size_t>(lineNo) >= drawn.size()) continue;
            const LineBox& box = *drawn[static_cast<std::size_t>(lineNo)];
            PangoRectangle pos;
            pango_layout_index_to_pos(block.layout, static_cast<int>(bytes.location), &pos);
            const double x = rect.origin.x + pos.x / kScale;
            // box.y already includes the blocks above, whereas `pos` is relative to this block
            // alone; x needs no such shift because blocks are stacked only vertically.
            const double y = rect.origin.y + box.y + (box.height - image.size.height) / 2;
            image.image->drawInRect(cr, Rect(x, y, image.size.width, image.size.height));
        }
    }
}

std::optional<std::string> richTextLinkAt(const RichText& text, const RichTextStyle& style, double width,
                                          Point p) {
    if (text.text.empty()) return std::nullopt;
    Layout layout;
    build(layout, text, style, width);
    std::vector<LineBox> lines = lineBoxes(layout, style);
    for (const LineBox& l : lines) {
        // A point in the spacing between two lines matches neither and so finds no link.
        if (p.y < l.y || p.y >= l.y + l.height) continue;
        const Block& block = layout.blocks[l.block];
        // The block's own coordinates: its first line's top is its origin.
        double blockTop = l.y;
        // lineBoxes() lists lines from top to bottom, so the first match is the block's first
        // line. If that is at 48, a point at y 75 is looked up at 27.
        for (const LineBox& m : lines) {
            if (m.block == l.block) {
                blockTop = m.y;
                break;
            }
        }
        int index = 0, trailing = 0;
        const bool inside = pango_layout_xy_to_index(
            block.layout, static_cast<int>(std::lround(p.x * kScale)),
            static_cast<int>(std::lround((p.y - blockTop) * kScale)), &index, &trailing);
        // Pango reports the nearest index even for a point beside the line; stopping here keeps
        // the blank area next to a short line from acting as a link.
        if (!inside) return std::nullopt;
        const std::size_t at = block.start + utf16OffsetFromByte(block.text, static_cast<std::size_t>(index));
        // Later runs win, as they do for the look.
        for (auto it = text.runs.rbegin(); it != text.runs.rend(); ++it) {
            // Runs without a link are passed over, so a later run that only sets a colour doesn't
            // hide an earlier link on the same text.
            if (!it->link.empty() && at >= it->range.location && at < it->range.end()) return it->link;
        }
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace kv

// Rich text for the markup and emoji-aware labels: attribute runs (font,
// colour, underline with its own colour, link), pictures inline with the text
// and paragraphs with their own alignment, laid out with pango within a width.
// Measuring, drawing and finding the link under a point share one layout.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/Text.h"
#include "ui/Image.h"
#include "ui/TextLayout.h"

typedef struct _cairo cairo_t;

namespace kv {

// Attributes over a UTF-16 range; unset ones keep the base style.
struct RichRun {
    Range range;
    std::optional<Font> font;
    std::optional<Color> color;
    bool underline = false;
    std::optional<Color> underlineColor;  // the text colour when unset
    std::string link;                     // empty: no link

    bool operator==(const RichRun&) const = default;
};

// A picture standing in for the one character at `location` (the object
// replacement character U+FFFC), drawn at `size`, centred on the line.
struct RichImage {
    std::size_t location = 0;
    ImagePtr image;
    Size size;
};

// Lines of the text (paragraphs end at "\n") touching `range` take `alignment`.
struct RichParagraph {
    Range range;
    TextAlignment alignment = TextAlignment::Left;
};

struct RichText {
    std::string text;
    std::vector<RichRun> runs;
    std::vector<RichImage> images;
    std::vector<RichParagraph> paragraphs;
};

// The character inline pictures stand on.
inline constexpr const char kObjectReplacementCharacter[] = "\uFFFC";

// The base style gives font, colour, alignment, line limit and line breaking.
// `lineSpacing` is extra room between lines, in points.
struct RichTextStyle {
    TextStyle base;
    double lineSpacing = 0;
};

// The size the text needs within `width` (unbounded when 0 or less); height
// rounded up to whole points.
Size measureRichText(const RichText& text, const RichTextStyle& style, double width);
// Draws from the top of `rect`, wrapped to its width.
void drawRichText(cairo_t* cr, const RichText& text, const RichTextStyle& style, const Rect& rect);
// The link under `p` (relative to the text's top-left corner, laid out in
// `width`), if any.
std::optional<std::string> richTextLinkAt(const RichText& text, const RichTextStyle& style, double width,
                                          Point p);

}  // namespace kv

// Text layout with pango: measuring a text for a font within a constraint size
// (word or character wrapping, a line limit, truncation) and drawing it; plain
// or with attributed ranges. Measuring is a pure function, safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Text.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace kv {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

// Wrapping modes wrap at word or character boundaries; the others wrap by word
// too but cut the last line that fits (clip) or end it with "…".
enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

// Attributes over a UTF-16 range; unset ones keep the text's base style.
struct TextRun {
    Range range;
    std::optional<Color> color;
    std::optional<Font> font;
    std::optional<bool> underline;

    bool operator==(const TextRun&) const = default;
};

// A text with attributed ranges. Later runs win where runs overlap.
struct AttributedText {
    std::string text;
    std::vector<TextRun> runs;

    AttributedText() = default;
    AttributedText(std::string t) : text(std::move(t)) {}  // NOLINT(google-explicit-constructor)

    AttributedText& addColor(Range range, Color color);
    AttributedText& addFont(Range range, Font font);
    AttributedText& addUnderline(Range range, bool on = true);
    bool empty() const { return text.empty(); }
    bool operator==(const AttributedText&) const = default;
};

// Title attributes a control or bar keeps per state (font, colour, shadow);
// unset ones keep the owner's defaults.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> color;
    std::optional<Color> shadowColor;
    std::optional<Size> shadowOffset;

    bool operator==(const TextAttributes&) const = default;
};

struct TextStyle {
    Font font;
    Color color = Color::black();
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreak = LineBreakMode::WordWrap;
    int numberOfLines = 0;  // 0: no limit
    Color shadowColor;      // clear: no shadow
    Size shadowOffset;
};

// Sizes at or above this (or zero and below) leave that side unconstrained.
inline constexpr double kTextUnbounded = 1e7;

struct TextFrame {
    Size size;  // rounded up to whole points, as the platform rounds
    int lineCount = 0;
    bool truncated = false;  // lines or characters were left out by the limits
    Rect lastLine;           // the last laid-out line (where a text "ends"), unrounded
};

TextFrame layoutText(const AttributedText& text, const TextStyle& style,
                     Size constraint = {kTextUnbounded, kTextUnbounded});

// The size a text needs for a font within `constraint`. Empty text is 0 x 0.
Size measureText(std::string_view text, const Font& font, Size constraint = {kTextUnbounded, kTextUnbounded},
                 LineBreakMode mode = LineBreakMode::WordWrap, int numberOfLines = 0);

enum class TextVerticalAlignment { Top, Center };

// Draws the text laid out in `rect` (its width wraps and aligns; only lines
// that fit its height are drawn), from the top or centred vertically as a
// label draws. The shadow, when set, is drawn first in its colour.
void drawText(cairo_t* cr, const AttributedText& text, const TextStyle& style, const Rect& rect,
              TextVerticalAlignment vertical = TextVerticalAlignment::Top);

}  // namespace kv

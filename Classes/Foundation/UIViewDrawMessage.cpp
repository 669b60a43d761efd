/*
 * Cuts a text into face tokens and plain stretches and lays them out as rows of small views: a
 * picture for a token the bundle has an image for, otherwise one label per character. The plain
 * and markup entry points pass layOut a callback that builds the label; layOut walks the segments,
 * and RowLayout carries the pen position, the row in progress and the container's width from piece
 * to piece. Ranges count UTF-16 units while the text is UTF-8, so layOut converts each length to
 * bytes as it cuts. The emoji label and the countdown text do not use this walk.
 */
#include "Foundation/UIViewDrawMessage.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "foundation/Bundle.h"
#include "foundation/Characters.h"
#include "foundation/Regex.h"
#include "ui/EmojiLabel.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"

namespace kv::UIViewDraw {

namespace {

// Looks only at the first one or two UTF-16 units, so the caller has to pass one composed
// character at a time. The ranges include both ends.
bool isEmojiSequence(std::u16string_view units) {
    if (units.empty()) return false;
    const char16_t h = units[0];
    if (h >= 0xD800 && h <= 0xDBFF) {
        if (units.size() < 2) return false;
        const char16_t l = units[1];
        // Joins the surrogate pair into its code point: D83D DE00 gives 0x3D * 0x400 + 0x200 +
        // 0x10000 = 0x1F600, which lies inside the range tested next.
        const long cp = (static_cast<long>(h) - 0xD800) * 0x400 + (static_cast<long>(l) - 0xDC00) + 0x10000;
        return cp >= 0x1D000 && cp <= 0x1F77F;
    }
    if (h >= 0x2100 && h <= 0x27FF && h != 0x263B) return true;
    if (h >= 0x2B05 && h <= 0x2B07) return true;
    if (h == 0x2934 || h == 0x2935) return true;
    if (h >= 0x3297 && h <= 0x3299) return true;
    switch (h) {
        case 0x00A9:
        case 0x00AE:
        case 0x231A:
        case 0x2B1B:
        case 0x2B1C:
        case 0x2B50:
        case 0x2B55:
        case 0x3030:
        case 0x303D:
            return true;
        default:
            break;
    }
    // A keycap: a base unit such as the digit 1 followed directly by U+20E3, the enclosing keycap
    // mark.
    return units.size() >= 2 && units[1] == 0x20E3;
}

// Punctuation that closes what comes before it: a line never starts with
// it, so it stays at the end of the full row instead. Every mark is one
// ASCII byte or three bytes of UTF-8; other pieces are told apart by length.
bool isClosingPunctuation(std::string_view piece) {
    if (piece.size() == 1) return std::string_view(",.;:!?)]").find(piece[0]) != std::string_view::npos;
    if (piece.size() != 3) return false;
    static constexpr std::string_view marks[] = {"，", "。", "、", "；", "：", "！", "？", "》",
                                                 "）", "」", "』", "】", "〉", "”", "’"};
    return std::find(std::begin(marks), std::end(marks), piece) != std::end(marks);
}

// The picture of a whole face token, when the bundle has one. Every row of a
// chat shows the same few faces: each name's picture (or its absence) is
// looked up and decoded once per resource folder. The names are bounded by
// the pattern's three digits and the letters' case, and the pictures are
// small; past the bound a name is looked up without being kept.
ImagePtr faceImage(const Regex& face, std::string_view segment) {
    // The length test keeps size() - 2 from wrapping round. Dropping the brackets turns [face101]
    // into face101, which is the file name and, after the folder and a line break, the cache key.
    if (!face.matchesWhole(segment) || segment.size() < 2) return nullptr;
    const std::string name(segment.substr(1, segment.size() - 2));
    static std::mutex mutex;
    static std::map<std::string, ImagePtr> pictures;
    constexpr std::size_t kCapacity = 2048;
    std::string key = Bundle::main().resourcePath();
    key += '\n';
    key += name;
    {
        std::lock_guard lock(mutex);
        if (auto it = pictures.find(key); it != pictures.end()) return it->second;
    }
    // The file is read with the lock released, so two threads may load the same name at once;
    // emplace then keeps the first picture and the second caller returns the one it loaded itself.
    const auto path = Bundle::main().pathForResource(name, "png");
    ImagePtr picture = path ? Image::fromFile(*path) : nullptr;
    std::lock_guard lock(mutex);
    if (pictures.size() < kCapacity) pictures.emplace(std::move(key), picture);
    return picture;
}

// The walk shared by the plain and the markup layout.
struct RowLayout {
    Size emotion;
    double maxWidth = 0;
    bool rightAlignment = false;
    // Both the left edge of the next piece and the length of the row so far.
    double x = 0;
    double y = 0;
    double width = 0;
    std::vector<std::shared_ptr<View>> row;

    void endRow() {
        // Here the shift can only pull an overlong row back: with maxWidth 150 and x 158, each
        // view moves 8 to the left.
        if (rightAlignment && x > maxWidth) setRowObjectRightAlignmentWithArray(row, x, maxWidth);
        row.clear();
        y += emotion.height;
        x = 0;
        width = kMessageWrapWidth;
    }
    void place(View& container, const std::shared_ptr<View>& view, double advance) {
        container.addSubview(view);
        row.push_back(view);
        x += advance;
        // On the first row the width follows x until it reaches 150 or more, then stays: from 140,
        // a piece of 20 makes it 160. After a wrap endRow has set 150, so shorter rows cannot
        // shrink it.
        if (width < kMessageWrapWidth) width = x;
    }
};

// makePiece receives one character and the point where it goes, and returns the framed view with
// the width to advance. A pattern that does not compile places nothing and leaves a frame 0 wide
// and 30 high.
template <class MakePiece>
void layOut(View& container, std::string_view text, std::string_view pattern, Size emotionSize,
            int maxLengthPerRow, bool rightAlignment, const MakePiece& makePiece) {
    RowLayout layout;
    layout.emotion = emotionSize;
    layout.maxWidth = static_cast<double>(maxLengthPerRow);
    layout.rightAlignment = rightAlignment;
    const auto face = cachedRegex(pattern, RegexOptions::CaseInsensitive);
    const auto segments = itemIndexesWithPattern(pattern, text);
    if (face && segments) {
        // The segments follow one another from the start: each is cut from
        // what the ones before left, not counted again from the start.
        std::string_view rest = text;
        for (const Range& range : *segments) {
            const std::size_t bytes = byteOffsetFromUtf16(rest, range.length);
            const std::string_view segment = rest.substr(0, bytes);
            rest.remove_prefix(bytes);
            // A token without a picture falls through to the loop below and is drawn character by
            // character as its own text.
            if (ImagePtr image = faceImage(*face, segment)) {
                if (layout.x >= layout.maxWidth) layout.endRow();
                auto view = std::make_shared<ImageView>(image);
                view->setFrame(Rect(layout.x, layout.y, emotionSize.width, emotionSize.height));
                layout.place(container, view, emotionSize.width);
                continue;
            }
            for (std::string_view piece : composedCharacters(segment)) {
                // The test runs before placing, so the last piece may pass maxWidth: at x 144 of
                // 150 a character 16 wide still goes in and x becomes 160. Closing marks then join
                // that same row.
                if (layout.x >= layout.maxWidth && !isClosingPunctuation(piece)) layout.endRow();
                auto [view, advance] = makePiece(piece, Point{layout.x, layout.y});
                layout.place(container, view, advance);
            }
        }
    }
    // The last row has not gone through endRow, and it is shifted even when short: with x 60 of
    // 150 its views move right by 90.
    if (rightAlignment) setRowObjectRightAlignmentWithArray(layout.row, layout.x, layout.maxWidth);
    container.setFrame(Rect(15, 1, layout.width, layout.y + 30));
}

}  // namespace

// For hi[face101]! the match is {2, 9} and the result {0, 2}, {2, 9}, {11, 1}. A text without a
// match comes back as one segment, even when it is empty. layOut needs the segments gapless and in
// order, because it cuts them off the front in turn.
std::optional<std::vector<Range>> itemIndexesWithPattern(std::string_view pattern, std::string_view text) {
    const auto regex = cachedRegex(pattern, RegexOptions::CaseInsensitive);
    if (!regex) return std::nullopt;
    const std::size_t length = utf16Length(text);
    const auto matches = regex->findAll(text);
    std::vector<Range> segments;
    if (matches.empty()) {
        segments.push_back(Range{0, length});
        return segments;
    }
    std::size_t cursor = 0;
    for (const RegexMatch& match : matches) {
        const Range r = match.range();
        if (r.length == 0) continue;  // an empty match marks no token
        // Skipped when a token starts the text or directly follows another, so no empty plain
        // segment arises.
        if (cursor < r.location) segments.push_back(Range{cursor, r.location - cursor});
        segments.push_back(r);
        cursor = r.end();
    }
    if (cursor < length) segments.push_back(Range{cursor, length - cursor});
    return segments;
}

bool isContainsEmoji(std::string_view text) {
    for (std::string_view piece : composedCharacters(text))
        if (isEmojiSequence(toUtf16(piece))) return true;
    return false;
}

std::shared_ptr<View> assembleMessage(std::string_view text, std::string_view pattern, Size emotionSize,
                                      int maxLengthPerRow, const Font& font, const Color& textColor,
                                      bool isRightAlignment) {
    auto container = std::make_shared<View>();
    layOut(*container, text, pattern, emotionSize, maxLengthPerRow, isRightAlignment,
           [&](std::string_view piece, Point at) {
               // The measured width serves as both the label's width and the advance, so the next
               // piece starts exactly at this label's right edge.
               const Size size = measureText(piece, font, {kMessageWrapWidth, 40});
               auto label = std::make_shared<Label>(Rect(at, size));
               label->setFont(font);
               label->setText(std::string(piece));
               label->setTextColor(textColor);
               label->setBackgroundColor(Color::clear());
               if (isRightAlignment) label->setTextAlignment(TextAlignment::Right);
               return std::pair<std::shared_ptr<View>, double>(label, size.width);
           });
    return container;
}

std::shared_ptr<View> XSXDrawMessage(std::string_view text, std::string_view pattern, Size emotionSize,
                                     int maxLengthPerRow, const Font& font, const Color& textColor,
                                     bool isRightAlignment) {
    return assembleMessage(text, pattern, emotionSize, maxLengthPerRow, font, textColor, isRightAlignment);
}

std::shared_ptr<MarkupLabel> RTAssembleMessage(std::string_view text, std::string_view pattern,
                                               Size emotionSize, int maxLengthPerRow, const Font& font) {
    auto container = std::make_shared<MarkupLabel>();
    layOut(*container, text, pattern, emotionSize, maxLengthPerRow, false,
           [&](std::string_view piece, Point at) {
               // Measured on the raw piece but set escaped: a character such as < must show as
               // itself, not be read as markup, and its escaped form would measure wider.
               const Size size = measureText(piece, font, {kMessageWrapWidth, 40});
               auto label = std::make_shared<MarkupLabel>(Rect(at, size));
               label->setFont(font);
               label->setText(MarkupLabel::escape(piece));
               label->setBackgroundColor(Color::clear());
               return std::pair<std::shared_ptr<View>, double>(label, size.width);
           });
    return container;
}

// The shift is negative when x exceeds rowWidth, which moves the views left.
void setRowObjectRightAlignmentWithArray(std::vector<std::shared_ptr<View>>& row, double x, double rowWidth) {
    const double shift = rowWidth - x;
    for (const auto& view : row) {
        Rect f = view->frame();
        f.origin.x += shift;
        view->setFrame(f);
    }
    row.clear();
}

std::shared_ptr<EmojiLabel> XSXDrawMessage(std::string_view text, Size /*emotionSize*/, Size labelSize,
                                           const Font& font, const Color& textColor,
                                           TextAlignment alignment) {
    // The height of 0.5 is provisional; the frame is set again once the text has been measured.
    auto label = std::make_shared<EmojiLabel>(Rect(0, 0, labelSize.width, 0.5));
    label->setTextAlignment(alignment);
    label->setCustomEmojiRegex(kEmojiLabelPattern);
    (void)label->loadEmojiTable(kEmoticonTable);  // without the table tokens stay text
    label->setTextColor(textColor);
    label->setNumberOfLines(0);
    label->setLineBreakMode(LineBreakMode::WordWrap);
    label->setBackgroundColor(Color::clear());
    label->setFont(font);
    label->setText(std::string(text));
    // Measured last, because font, wrapping and text all decide the size. The resulting width may
    // be smaller than labelSize.width.
    const Size size = label->sizeThatFits({labelSize.width, kTextUnbounded});
    label->setFrame(Rect(0, 0, size.width, size.height));
    return label;
}

AttributedText XSXforeString(std::string_view foreString, std::string_view timeString,
                             std::string_view endString, const Font& font) {
    const Color grey(2.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1);
    const Color red(208.0 / 255.0, 2.0 / 255.0, 27.0 / 255.0, 1);
    AttributedText out(std::string(foreString) + std::string(timeString) + std::string(endString));
    // Lengths are in UTF-16 units, not bytes, to match Range. With parts of 2, 5 and 0 units the
    // red covers {2, 5} and the font {0, 7}.
    const std::size_t fore = utf16Length(foreString);
    const std::size_t time = utf16Length(timeString);
    const std::size_t end = utf16Length(endString);
    if (fore > 0) out.addColor(Range{0, fore}, grey);
    out.addColor(Range{fore, time}, red);
    if (end > 0) out.addColor(Range{fore + time, end}, grey);
    out.addFont(Range{0, fore + time + end}, font);
    return out;
}

}  // namespace kv::UIViewDraw

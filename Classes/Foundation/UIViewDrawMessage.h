// The layout of chat, comment and notice texts with emoticon tokens such as
// [face101] and emoji: a row-wrapping layout of one label per character and
// one picture per face token (cells use its frame for their height), the
// emoji label driven by "expression.plist", the token splitting and emoji
// test they rest on, and the three-part countdown text. Characters are never
// split: an emoji, a surrogate pair or a combined sequence is one piece.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Text.h"
#include "ui/TextLayout.h"
#include "ui/View.h"

namespace kv {

class EmojiLabel;
class MarkupLabel;

namespace UIViewDraw {

// The face token pattern every caller of the row layout passes.
inline constexpr char kFacePattern[] = "\\[face(\\d{3})\\]";
// The tokens the emoji label looks up in its table.
inline constexpr char kEmojiLabelPattern[] = "\\[[a-zA-Z0-9\\u4e00-\\u9fa5]+\\]";
inline constexpr char kEmoticonTable[] = "expression.plist";
// Pieces are measured within 150 x 40; a wrapped text is 150 wide.
inline constexpr double kMessageWrapWidth = 150;

// The text cut into alternating plain and matching segments (UTF-16 ranges)
// covering it without gaps; nothing when the pattern does not compile.
std::optional<std::vector<Range>> itemIndexesWithPattern(std::string_view pattern, std::string_view text);

bool isContainsEmoji(std::string_view text);

// The laid-out message: a container at (15, 1) whose width is that of its
// first row (150 once it wraps) and whose height is 30 plus one emoticon
// height per wrap.
std::shared_ptr<View> assembleMessage(std::string_view text, std::string_view pattern, Size emotionSize,
                                      int maxLengthPerRow, const Font& font, const Color& textColor,
                                      bool isRightAlignment);
std::shared_ptr<View> XSXDrawMessage(std::string_view text, std::string_view pattern, Size emotionSize,
                                     int maxLengthPerRow, const Font& font, const Color& textColor,
                                     bool isRightAlignment);
// The same walk on a markup-label container, without colour or alignment.
std::shared_ptr<MarkupLabel> RTAssembleMessage(std::string_view text, std::string_view pattern,
                                               Size emotionSize, int maxLengthPerRow, const Font& font);

// Moves every view of a row right by (rowWidth - x), then empties the row.
void setRowObjectRightAlignmentWithArray(std::vector<std::shared_ptr<View>>& row, double x, double rowWidth);

// The emoji label: tokens of "expression.plist" as pictures, sized to its text
// within the label size's width. The emoticon size is not used.
std::shared_ptr<EmojiLabel> XSXDrawMessage(std::string_view text, Size emotionSize, Size labelSize,
                                           const Font& font, const Color& textColor, TextAlignment alignment);

// first + time + end: first and end grey, the time red, all in the font.
AttributedText XSXforeString(std::string_view foreString, std::string_view timeString,
                             std::string_view endString, const Font& font);

}  // namespace UIViewDraw
}  // namespace kv

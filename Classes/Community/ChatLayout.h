// The geometry of chat and letter bubbles and of the conversation table
// under the keyboard, as pure functions of the laid-out text's size, so the
// cells, the row heights and the tests share one measurement (the message
// font at 13 points; rows wrap at 160, a wrapped text is 150 wide).
#pragma once

#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "ui/Geometry.h"

namespace kv {

class BaseCommentKeyBoardVC;
class ImageView;
class Label;
class TableView;
class View;

namespace chat_layout {

inline constexpr double kEmoticonSide = 20;
inline constexpr int kMaxRowLength = 160;
inline constexpr double kMessageFontSize = 13;
// Content heights below which the keyboard leaves the table in place, and
// from which a send lifts it as if under the keyboard.
inline constexpr double kKeyboardMoveHeight = 240;
inline constexpr double kChatLiftHeight = 220;
inline constexpr double kLetterLiftHeight = 200;
inline constexpr double kAssumedKeyboardHeight = 235;
inline constexpr double kInputBarHeight = 48;

// The laid-out text of a message (emoticon tokens as pictures); its frame's
// size is (W, H). Black on either side: the member's own bubble is a light
// peach picture on which white text could not be read.
std::shared_ptr<View> messageView(const std::string& text);
Size messageSize(const std::string& text);
// Row height of a chat or letter row: the laid-out height plus 30.
double messageRowHeight(const std::string& text);

struct Bubble {
    Rect text;  // inside the bubble
    double x = 0;
    double width = 0;
};
// A chat bubble (the chat screen) for a text of size (W, H).
Bubble chatBubble(bool mine, Size text);
// A letter bubble (the letter dialogue).
Bubble letterBubble(bool mine, Size text);

// Whether a keyboard moves the table, and where the table goes.
bool keyboardMovesTable(double contentHeight);
double tableYAboveKeyboard(double viewHeight, double tableHeight, double keyboardHeight);
// The table's frame above the keyboard: its bottom edge where sliding it up
// would put it, its top where it is.
Rect frameAboveKeyboard(const Rect& table, double viewHeight, double keyboardHeight);
// After a send over a short conversation: whether the table lifts now.
bool sendLiftsTable(bool isNotScroll, double contentHeight, double liftHeight);

// --- Views the chat and letter bubbles share -------------------------------------------------

// A stretchable bubble picture; its height is set with each message.
std::shared_ptr<ImageView> bubbleView(const Rect& frame, const char* image, const EdgeInsets& caps);
// A circular picture.
std::shared_ptr<ImageView> avatarView(const Rect& frame);
void setY(View& view, double y);
void setOrigin(View& view, Point origin);
// The time pill above a bubble, for a cell of the given width.
std::shared_ptr<Label> timePill(double width);
// Shows the text as "  text  ", centred on the cell at y 20.
void showTimePill(Label& pill, const std::string& text, double cellWidth);

// --- The table under the keyboard ------------------------------------------------------------

// The keyboard's state as the conversation screens remember it.
struct KeyboardState {
    bool isNotScroll = false;
    double duration = 0.25;
    long curve = 7;
};
// Keyboard will show: a long conversation slides up over it; a short one
// stays and is remembered. True when the table moved.
bool moveTableAboveKeyboard(TableView& table, double viewHeight, const Notification& notification,
                            KeyboardState& state);
// Remembers the notification's animation, when it carries one.
void rememberKeyboard(const Notification& notification, KeyboardState& state);
// Keyboard will hide (or the emoticon panel closed): the table goes back to `frame`.
void restoreTable(TableView& table, const Rect& frame, const Notification& notification, KeyboardState& state);
// The keyboard notices of a conversation screen (chat or letters): while the
// emoticon panel shows, a show does nothing and a hide only remembers its
// animation and asks the panel to tell when it closes; otherwise the table
// moves above the keyboard, or back to the full height above the input bar.
// True when the table moved (the screen then scrolls to its end).
bool conversationKeyboardShows(BaseCommentKeyBoardVC& screen, TableView& table, const Notification& notification,
                               KeyboardState& state);
bool conversationKeyboardHides(BaseCommentKeyBoardVC& screen, TableView& table, const Notification& notification,
                               KeyboardState& state);
// After a send over a short conversation that has grown: the table lifts as
// if under the keyboard. True when it did.
bool liftAfterSend(TableView& table, double viewHeight, double liftHeight, KeyboardState& state);

}  // namespace chat_layout
}  // namespace kv

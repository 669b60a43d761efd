/*
 * Works out where chat bubbles, time labels and the message table go, and moves the table as the
 * keyboard comes and goes. The bubble and frame functions are plain arithmetic on sizes, while the
 * keyboard functions apply the results to a live table in an animation. KeyboardState carries
 * facts between calls: the last animation timing, and whether the table was left in place because
 * its content was short. liftAfterSend uses that second fact to move the table once sent messages
 * have made the content tall enough.
 */
#include "Community/ChatLayout.h"

#include <algorithm>

#include "Comments/BaseCommentKeyBoardVC.h"
#include "Community/CommunityViews.h"
#include "Foundation/UIViewDrawMessage.h"
#include "foundation/Format.h"
#include "ui/Animation.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/View.h"

namespace kv::chat_layout {

std::shared_ptr<View> messageView(const std::string& text) {
    return UIViewDraw::assembleMessage(text, UIViewDraw::kFacePattern, {kEmoticonSide, kEmoticonSide},
                                       kMaxRowLength, Font::named(community::kFontName, kMessageFontSize),
                                       Color::black(), false);
}

// Builds the whole message view just to measure it, so the size matches what messageView draws, at
// the full cost of building it.
Size messageSize(const std::string& text) { return messageView(text)->frame().size; }

double messageRowHeight(const std::string& text) { return messageSize(text).height + 30; }

// A text over 140 points wide gets the fixed bubble width of 204; at exactly 140 it still gets
// 170. For my own messages x falls as the text grows: 100 wide gives x 137 and width 130, 150 wide
// gives x 63 and width 204. The minimum widths, 35 and 40, matter only for texts under 5 or 10
// points.
Bubble chatBubble(bool mine, Size t) {
    const double w = t.width;
    Bubble b;
    const bool wide = w + 30 > 170;
    if (mine) {
        b.text = {wide ? 20.0 : 10.0, 5, w, t.height + 2};
        b.x = wide ? 213 - w : 237 - w;
        b.width = wide ? 204 : std::max(w + 30, 35.0);
    } else {
        b.text = {20, 5, w, t.height + 2};
        b.x = 53;
        b.width = wide ? 204 : std::max(w + 30, 40.0);
    }
    return b;
}

// Same width rules as chatBubble with other offsets: my text of 100 gives x 149 and width 130, one
// of 150 gives x 75 and width 204.
Bubble letterBubble(bool mine, Size t) {
    const double w = t.width;
    Bubble b;
    if (mine) {
        const double width = std::max(w + 30, 35.0);
        const bool wide = width > 170;
        b.text = {wide ? 20.0 : 10.0, 8, w, t.height + 2};
        b.x = wide ? 233 - w - 8 : 257 - w - 8;
        b.width = wide ? 204 : width;
    } else {
        const double width = std::max(w + 30, 40.0);
        b.text = {20, 8, w, t.height + 2};
        b.x = 45;
        b.width = width > 170 ? 204 : width;
    }
    return b;
}

Rect frameAboveKeyboard(const Rect& table, double viewHeight, double keyboardHeight) {
    // The bottom edge where sliding the table up would put it; the top stays,
    // so rows at the top of a short list are not pushed out of sight.
    const double bottom = tableYAboveKeyboard(viewHeight, table.size.height, keyboardHeight) + table.size.height;
    // The table's own height cancels out of the bottom edge, which is viewHeight - keyboardHeight
    // - kInputBarHeight, so applying this twice gives the same frame. A table whose top lies below
    // that edge gets height 0, not a negative one.
    return {table.origin.x, table.origin.y, table.size.width, std::max(0.0, bottom - table.origin.y)};
}

bool keyboardMovesTable(double contentHeight) { return contentHeight >= kKeyboardMoveHeight; }

// The result is negative when table, keyboard and input bar together are taller than the view.
double tableYAboveKeyboard(double viewHeight, double tableHeight, double keyboardHeight) {
    return viewHeight - (tableHeight + keyboardHeight + kInputBarHeight);
}

bool sendLiftsTable(bool isNotScroll, double contentHeight, double liftHeight) {
    return isNotScroll && contentHeight >= liftHeight;
}

// If the named image is not found, the view comes back with its frame but no picture.
std::shared_ptr<ImageView> bubbleView(const Rect& frame, const char* image, const EdgeInsets& caps) {
    auto v = std::make_shared<ImageView>(frame);
    if (auto i = Image::named(image)) {
        // Caps wider or taller than the picture would tear it: they shrink to
        // leave at least a point of middle.
        EdgeInsets c = caps;
        // Each axis is scaled on its own and keeps the ratio of its two caps: 30 and 30 in a
        // 41-point picture become 20 and 20, with 1 point left to stretch.
        const Size size = i->size();
        auto fit = [](double& a, double& b, double room) {
            if (a + b < room) return;
            const double scale = std::max(0.0, room - 1) / (a + b);
            a *= scale;
            b *= scale;
        };
        fit(c.left, c.right, size.width);
        fit(c.top, c.bottom, size.height);
        v->setImage(i->resizable(c));
    }
    // Its height is set from the text with every message, not from the cell.
    return v;
}

std::shared_ptr<ImageView> avatarView(const Rect& frame) {
    auto v = std::make_shared<ImageView>(frame);
    v->setClipsToBounds(true);
    // Half the height gives a full circle only when the frame is square.
    v->layer()->setCornerRadius(frame.size.height / 2);
    return v;
}

void setY(View& view, double y) {
    Rect f = view.frame();
    f.origin.y = y;
    view.setFrame(f);
}

void setOrigin(View& view, Point origin) {
    Rect f = view.frame();
    f.origin = origin;
    view.setFrame(f);
}

std::shared_ptr<Label> timePill(double width) {
    auto pill = community::label({0, 5, width, 30}, 12, Color::white(174.0 / 255));
    pill->setTextAlignment(TextAlignment::Center);
    pill->setBackgroundColor(Color::white(228.0 / 255));
    pill->setClipsToBounds(true);
    return pill;
}

// The pill is sized first, since its position and corner radius follow from the fitted size. It is
// centred across the cell and on y 20: 80 by 16 in a 320 cell lands at x 120, y 12 with radius 8.
// The spaces around the text pad its ends.
void showTimePill(Label& pill, const std::string& text, double cellWidth) {
    pill.setHidden(false);
    pill.setText(kv::format("  %@  ", text));
    pill.sizeToFit();
    Rect f = pill.frame();
    f.origin = {(cellWidth - f.size.width) / 2, 20 - f.size.height / 2};
    pill.setFrame(f);
    pill.layer()->setCornerRadius(f.size.height / 2);
}

// Returns true only if the table is being moved. Short content stays put and sets isNotScroll, so
// that liftAfterSend can move it later. The table must be owned by a shared_ptr, because the
// animation holds it through shared_from_this.
bool moveTableAboveKeyboard(TableView& table, double viewHeight, const Notification& notification,
                            KeyboardState& state) {
    const auto info = KeyboardInfo::from(notification);
    if (!info) return false;
    if (!keyboardMovesTable(table.contentSize().height)) {
        state.isNotScroll = true;
        return false;
    }
    const Rect frame = frameAboveKeyboard(table.frame(), viewHeight, info->endFrame.size.height);
    auto shared = std::static_pointer_cast<TableView>(table.shared_from_this());
    View::animate(info->animationDuration, 0,
                  animationOptionsForCurve(info->animationCurve) | AnimationOptions::BeginFromCurrentState,
                  [shared, frame] { shared->setFrame(frame); });
    return true;
}

// A notification without keyboard data leaves the earlier timing in place.
void rememberKeyboard(const Notification& notification, KeyboardState& state) {
    if (const auto info = KeyboardInfo::from(notification)) {
        state.duration = info->animationDuration;
        state.curve = info->animationCurve;
    }
}

void restoreTable(TableView& table, const Rect& frame, const Notification& notification, KeyboardState& state) {
    // Has to come before the animation, which reads its duration and curve from state.
    rememberKeyboard(notification, state);
    auto shared = std::static_pointer_cast<TableView>(table.shared_from_this());
    View::animate(state.duration, 0, animationOptionsForCurve(state.curve) | AnimationOptions::BeginFromCurrentState,
                  [shared, frame] { shared->setFrame(frame); });
}

bool conversationKeyboardShows(BaseCommentKeyBoardVC& screen, TableView& table, const Notification& notification,
                               KeyboardState& state) {
    // While the emotion view is displayed, the table keeps its place.
    if (screen.emotionViewHaveDisplay) return false;
    return moveTableAboveKeyboard(table, screen.view()->bounds().size.height, notification, state);
}

bool conversationKeyboardHides(BaseCommentKeyBoardVC& screen, TableView& table, const Notification& notification,
                               KeyboardState& state) {
    // The keyboard leaves but the emotion view is displayed, so the table is not restored; only
    // the timing is kept.
    if (screen.emotionViewHaveDisplay) {
        rememberKeyboard(notification, state);
        screen.keyBoardShowCount = 1;
        return false;
    }
    const Rect bounds = screen.view()->bounds();
    // Fills the view from the top down to 47 points above its bottom: 460 high gives a table of
    // 413.
    restoreTable(table, {0, 0, bounds.size.width, bounds.size.height - 44 - 3}, notification, state);
    return true;
}

bool liftAfterSend(TableView& table, double viewHeight, double liftHeight, KeyboardState& state) {
    if (!sendLiftsTable(state.isNotScroll, table.contentSize().height, liftHeight)) return false;
    // No keyboard notification comes with a send, so an assumed height stands in for the real one.
    const Rect frame = frameAboveKeyboard(table.frame(), viewHeight, kAssumedKeyboardHeight);
    auto shared = std::static_pointer_cast<TableView>(table.shared_from_this());
    View::animate(0.4, 0, AnimationOptions::CurveEaseInOut, [shared, frame] { shared->setFrame(frame); });
    // Cleared so that the next send does not lift again; moveTableAboveKeyboard sets it anew for
    // short content.
    state.isNotScroll = false;
    return true;
}

}  // namespace kv::chat_layout

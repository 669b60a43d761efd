// What the discovery article page and its comment list share: the input bar
// that waits out of sight below the screen, opens for a comment or a reply,
// rides the keyboard up and goes back out of sight, and the tips after an
// article comment was posted.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"

namespace kv {

class BarButtonItem;
class SendMessageBaseViewController;
class ViewController;
class View;

namespace infocomment {

inline constexpr const char kFailedText[] = "评论失败,请重新评论";

// Shows the bar over everything with its dismiss button, the placeholder and
// the field at (15, 7), 245 wide, parks it below the screen and opens the
// keyboard, which brings it up. `clearText` empties the field first.
void openBar(SendMessageBaseViewController& screen, const std::string& placeholder, bool clearText);
// The bar just below the visible screen.
void parkBar(SendMessageBaseViewController& screen);
// The bar on top of the keyboard, with the keyboard's animation.
void barFollowsKeyboardUp(SendMessageBaseViewController& screen, const Notification& notification);
// The bar below the view and the field without the keyboard.
void barFollowsKeyboardDown(SendMessageBaseViewController& screen, const Notification& notification);
// The navigation bar's comment button of a screen: a clear 100 × 40 button
// at x 30 over a label of the text, right-aligned, in the bar's tint (white
// would vanish on the light bar; white without a bar).
std::shared_ptr<BarButtonItem> commentBarItem(ViewController& screen, const std::string& text,
                                              std::function<void()> action);
// Posts the text in the bar on the entry (after the base's check passed):
// on success the bar is cleared, `succeeded` runs, and "评论成功" shows with
// the answer's reward lines for 1.5 s (without rewards for `plainDuration`);
// on failure the bar is usable again with the text, `failed` runs and
// "评论失败,请重新评论" shows for 0.3 s. Either way the bar goes out of sight.
void postComment(SendMessageBaseViewController& screen, const std::string& entryId, const std::string& content,
                 bool isReply, double plainDuration, std::function<void(SendMessageBaseViewController&)> succeeded,
                 std::function<void(SendMessageBaseViewController&)> failed);

}  // namespace infocomment
}  // namespace kv

/*
 * Moves a screen's comment input bar between its place out of sight and the top of the keyboard,
 * and sends what was typed. Opening parks the bar and focuses the field; the keyboard
 * notifications, passed in by the screen, then drive the animated moves. Posting ends by parking
 * the bar again once the answer arrives. No state is kept here: bar, field and dismiss button
 * belong to the screen passed in.
 */
#include "Comments/InfoCommentBar.h"

#include "Comments/CommentPosting.h"
#include "Comments/SendMessageBaseViewController.h"
#include "Home/DiscoveryDetailModel.h"
#include "ui/Animation.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/Keyboard.h"
#include "ui/Screen.h"
#include "ui/Toast.h"

namespace kv::infocomment {
namespace {

// Computes the bar's new top edge in the view's coordinates. Down, it is the view's height, so the
// bar starts where the view ends. Up, the keyboard and the bar itself are subtracted: a 600 high
// view with a 250 high keyboard gives 350 less kBarHeight.
void moveBar(SendMessageBaseViewController& screen, const Notification& notification, bool up) {
    auto info = KeyboardInfo::from(notification);
    const double duration = info ? info->animationDuration : Keyboard::kAnimationDuration;
    const long curve = info ? info->animationCurve : Keyboard::kAnimationCurve;
    auto view = screen.view();
    double y = view->bounds().size.height;
    if (up) {
        // Without keyboard data there is no height to rise by, so the bar stays put. The way down
        // needs none and runs with the default duration and curve.
        if (!info) return;
        const Rect keyboard = view->convertRectFrom(info->endFrame, nullptr);
        y -= keyboard.size.height + SendMessageBaseViewController::kBarHeight;
    }
    auto bar = screen.sendMessageView();
    // Starting from the current state lets a move that interrupts another go on from where the bar
    // is, without a jump.
    View::animate(duration, 0, animationOptionsForCurve(curve) | AnimationOptions::BeginFromCurrentState, [bar, y] {
        Rect f = bar->frame();
        f.origin.y = y;
        bar->setFrame(f);
    });
    // Only the way down gives up focus; doing so on the way up would close the keyboard that is
    // just opening.
    if (!up) screen.messageTextView()->resignFirstResponder();
}

}  // namespace

void parkBar(SendMessageBaseViewController& screen) {
    auto bar = screen.sendMessageView();
    Rect f = bar->frame();
    // Measured from the screen's height, not the view's: on a 568 high screen the top edge lands
    // at 548 plus kBarHeight.
    f.origin.y = Screen::size().height - 20 + SendMessageBaseViewController::kBarHeight;
    bar->setFrame(f);
}

void openBar(SendMessageBaseViewController& screen, const std::string& placeholder, bool clearText) {
    screen.setHiddenSendMessageView(false);
    auto view = screen.view();
    // The order matters: the bar is raised last so that it lies above the full-screen button,
    // which would otherwise cover it.
    view->bringSubviewToFront(screen.fullScreenBtn.get());
    view->bringSubviewToFront(screen.sendMessageView().get());
    auto field = screen.messageTextView();
    if (clearText) field->setText("");
    field->setPlaceholder(placeholder);
    Rect f = field->frame();
    field->setFrame({15, 7, 245, f.size.height});
    // Parked before the field takes focus, so the keyboard's animation brings the bar up from
    // below and not from wherever it was left.
    parkBar(screen);
    field->setNeedsDisplay();
    field->becomeFirstResponder();
}

void barFollowsKeyboardUp(SendMessageBaseViewController& screen, const Notification& notification) {
    moveBar(screen, notification, true);
}

void barFollowsKeyboardDown(SendMessageBaseViewController& screen, const Notification& notification) {
    moveBar(screen, notification, false);
}

std::shared_ptr<BarButtonItem> commentBarItem(ViewController& screen, const std::string& text,
                                              std::function<void()> action) {
    // The holder is 30 wider than the button, which fills it from x 30 to its right edge at 130.
    auto holder = std::make_shared<View>(Rect{0, 0, 130, 40});
    holder->setBackgroundColor(Color::clear());
    auto button = std::make_shared<Button>(Rect{30, 0, 100, 40});
    button->setBackgroundColor(Color::clear());
    button->setAccessibilityLabel(text);
    button->addTarget([action = std::move(action)](Control&) {
        if (action) action();
    }, ControlEvents::TouchUpInside);
    auto label = std::make_shared<Label>(Rect{0, 0, 100, 40});
    label->setBackgroundColor(Color::clear());
    label->setText(text);
    // The tint is read once, when the item is built, so the screen should already be in its
    // navigation controller; otherwise the text turns white.
    auto* navigation = screen.navigationController();
    label->setTextColor(navigation ? navigation->navigationBar()->tintColor() : Color::white());
    label->setTextAlignment(TextAlignment::Right);
    button->addSubview(label);
    holder->addSubview(button);
    return BarButtonItem::initWithCustomView(holder);
}

void postComment(SendMessageBaseViewController& screen, const std::string& entryId, const std::string& content,
                 bool isReply, double plainDuration, std::function<void(SendMessageBaseViewController&)> succeeded,
                 std::function<void(SendMessageBaseViewController&)> failed) {
    // The answer may come after the screen is gone. A weak reference keeps the request from
    // holding the screen alive, and in that case neither callback runs and no tip shows.
    std::weak_ptr<ViewController> weak = screen.shared_from_this();
    DiscoveryDetailModel::postComment(
        entryId, content, isReply,
        [weak, plainDuration, succeeded = std::move(succeeded), failed = std::move(failed)](const Value& answer, bool ok) {
            auto self = std::dynamic_pointer_cast<SendMessageBaseViewController>(weak.lock());
            if (!self) return;
            auto field = self->messageTextView();
            if (ok) {
                field->setPlaceholder("");
                field->setNeedsDisplay();
                // The base's own clean-up comes before `succeeded`, so the callback finds the
                // sending already ended.
                self->sendTextEnd();
                if (succeeded) succeeded(*self);
                // rewardMessage builds the tip and reports through the flag whether the answer
                // held rewards, which selects the 1.5 s over plainDuration.
                bool rewarded = false;
                const std::string text = rewardMessage("评论成功", answer, &rewarded);
                Toast::show(*self->view(), text, rewarded ? 1.5 : plainDuration, ToastPosition::Center);
            } else {
                self->sendTextFail();
                if (failed) failed(*self);
                Toast::show(*self->view(), kFailedText, 0.3, ToastPosition::Center);
            }
            // Common to both outcomes: the field is made visible again for the next opening, and
            // the bar is parked at once, without animation.
            field->setHidden(false);
            parkBar(*self);
        });
}

}  // namespace kv::infocomment

/*
 * Sends a code request and runs the button countdown that follows it. A request takes a ticket
 * from the guard, covers the screen and waits for the reply; a successful reply hands control to
 * the caller's onSent, which is where the header's template starts the timer. Guard, counter and
 * timer belong to the screen and come in by reference, so nothing is kept here between calls.
 */
#include "Shell/VerificationCodeCountdown.h"

#include "Foundation/Tool.h"
#include "foundation/Format.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/ProgressOverlay.h"
#include "ui/ViewController.h"

namespace kv {

namespace {
constexpr const char kCodeSentWords[] = "验证码已发送";
}  // namespace

std::shared_ptr<ProgressOverlay> showDimmedOverlay(View& view) {
    auto overlay = ProgressOverlay::showAddedTo(view, true);
    overlay->setDimBackground(true);
    overlay->setRemoveFromSuperViewOnHide(true);
    return overlay;
}

void requestVerificationCode(ViewController& screen, InFlightGuard& guard, RegisteUserModel& model,
                             VerificationCodeRequest request, const std::string& phone, const char* failedTitle,
                             const char* sentTitle, std::function<void(ViewController&)> onSent) {
    auto ticket = guard.begin();
    if (!ticket) return;
    screen.view()->endEditing(true);
    showDimmedOverlay(*screen.view());
    // Held weakly, so a pending request does not keep the screen alive. If the screen is gone when
    // the reply comes, the alert still shows, but onSent and the hiding of the overlay are
    // skipped.
    std::weak_ptr<ViewController> weak = screen.weak_from_this();
    (model.*request)(phone, [weak, failedTitle, sentTitle, onSent = std::move(onSent), ticket = *ticket](
                                const Value& reply, const std::optional<Error>& error) {
        // A code sent keeps the button's guard until its countdown ran out.
        ticket.finish(!error);
        auto self = weak.lock();
        if (error) {
            Tool::alertWithTitle(failedTitle, error->localizedDescription, "好", std::nullopt);
        } else {
            // An answer without words still tells the member the code went.
            std::string words = reply.valueForKeyPath("res.message").stringValue();
            if (trimWhitespaceAndNewlines(words).empty()) words = kCodeSentWords;
            Tool::alertWithTitle(sentTitle, words, "好", std::nullopt);
            if (self) onSent(*self);
        }
        if (self) ProgressOverlay::hideAllFor(*self->view(), true);
    });
}

void startVerificationCodeCountdown(Button& button, std::weak_ptr<Timer>& timer, double interval,
                                    std::function<void()> tick) {
    // An expired pointer and an invalidated timer both count as not running, so either lets a new
    // countdown start.
    if (auto running = timer.lock(); running && running->isValid()) return;
    button.setEnabled(false);
    timer = Timer::scheduled(interval, true, [tick = std::move(tick)](Timer&) { tick(); });
}

bool tickVerificationCodeCountdown(Button& button, long& counter, std::weak_ptr<Timer>& timer,
                                   const char* format) {
    // The counter is shown before it drops: from 2, the ticks show 2, then 1, and the third gives
    // the button back.
    if (counter != 0) {
        button.setTitle(kv::format(format, counter));
        --counter;
        button.setEnabled(false);
        return true;
    }
    button.setEnabled(true);
    button.setTitle("获取验证码");
    if (auto running = timer.lock()) running->invalidate();
    // Emptied explicitly because the header's countdown template tests expired() after its tick to
    // decide when to re-arm the guard.
    timer.reset();
    return false;
}

}  // namespace kv

// The SMS-code steps the registration and password-recovery screens share:
// asking for a code under a dimmed overlay, and the once-a-second countdown
// on the code button until another code may be asked for.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "Shell/RegisteUserModel.h"

namespace kv {

class Button;
class ProgressOverlay;
class Timer;
class View;
class ViewController;

// The dimmed overlay these screens show over `view` while a request runs;
// it removes itself when hidden.
std::shared_ptr<ProgressOverlay> showDimmedOverlay(View& view);

// One of the model's code requests (for a registration or a password change).
using VerificationCodeRequest = void (RegisteUserModel::*)(const std::string& phone,
                                                           RegisteUserModel::ReplyBlock finish);

// Sends `request` for `phone` with `screen`'s editing ended and a dimmed
// overlay on its view. The reply's "res.message" is shown under `sentTitle`,
// a failure under `failedTitle`; `onSent` runs on the screen, if it is still
// there, once the code went out. The overlay goes when the reply arrives.
// Nothing is sent while `guard` holds an earlier request, or after a code
// went out until the screen re-arms it (at the end of its countdown).
void requestVerificationCode(ViewController& screen, InFlightGuard& guard, RegisteUserModel& model,
                             VerificationCodeRequest request, const std::string& phone, const char* failedTitle,
                             const char* sentTitle, std::function<void(ViewController&)> onSent);

// Disables `button` and calls `tick` every `interval` seconds, unless the
// countdown in `timer` already runs; `timer` then holds the new one.
void startVerificationCodeCountdown(Button& button, std::weak_ptr<Timer>& timer, double interval,
                                    std::function<void()> tick);

// One tick: while `counter` is above zero the button shows it in `format`
// (a "%ld" pattern), stays disabled and the counter drops; at zero the button
// is given back its title and enabled, and `timer` is stopped. Answers whether
// the countdown still runs.
bool tickVerificationCodeCountdown(Button& button, long& counter, std::weak_ptr<Timer>& timer,
                                   const char* format);

// The two screens name their code-button parts alike (`btnTextMaxCounter`,
// `getPhoneCodelButton`, `getPhoneCodeTimer`, `phoneNumberTextField`,
// `userModel()`, `changePhoneCodeBtnText()`, `codeGuard`), so one step serves both.

// Starts `screen`'s countdown; the countdown keeps the screen alive and runs
// to its end even after the screen was left. At its end the code button may
// ask for a code anew.
template <class Screen>
void startVerificationCodeCountdown(Screen& screen) {
    auto self = std::static_pointer_cast<Screen>(screen.shared_from_this());
    startVerificationCodeCountdown(*screen.getPhoneCodelButton, screen.getPhoneCodeTimer,
                                   Screen::kCountdownInterval, [self] {
                                       self->changePhoneCodeBtnText();
                                       if (self->getPhoneCodeTimer.expired()) self->codeGuard.rearm();
                                   });
}

// The code button's tap: the counter back at its start, the code asked for
// the typed number, and the countdown started once the code went out.
template <class Screen>
void requestVerificationCode(Screen& screen, VerificationCodeRequest request, const char* failedTitle,
                             const char* sentTitle) {
    screen.btnTextMaxCounter = Screen::kCountdownStart;
    requestVerificationCode(
        screen, screen.codeGuard, *screen.userModel(), request, screen.phoneNumberTextField->text(), failedTitle, sentTitle,
        [](ViewController& sent) { startVerificationCodeCountdown(static_cast<Screen&>(sent)); });
}

}  // namespace kv

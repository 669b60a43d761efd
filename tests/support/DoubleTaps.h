// A nervous finger's double tap on a control that sends: two taps 0.15 s
// apart on the clock, both where the control lay when the first landed (the
// finger does not look again). The answer either waits at the server until
// both taps have landed, or arrives between them, so that the second tap
// meets whatever the answer has made of the screen under the finger; the one
// between is a success or a refusal.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ApiServer.h"
#include "Waiting.h"
#include "ui/AlertView.h"
#include "ui/Driver.h"
#include "ui/TipLog.h"
#include "ui/View.h"

namespace kv::test {

enum class AnswerTiming { HeldPastBothTaps, BetweenTheTaps, RefusalBetweenTheTaps };

// The timings of a control whose request the service can refuse.
inline constexpr AnswerTiming kEveryTiming[] = {AnswerTiming::HeldPastBothTaps, AnswerTiming::BetweenTheTaps,
                                               AnswerTiming::RefusalBetweenTheTaps};
inline constexpr double kDoubleTapApart = 0.15;

inline std::string describe(AnswerTiming timing) {
    switch (timing) {
        case AnswerTiming::BetweenTheTaps: return "the answer between the taps";
        case AnswerTiming::RefusalBetweenTheTaps: return "a refusal between the taps";
        case AnswerTiming::HeldPastBothTaps: break;
    }
    return "the answer after both taps";
}
inline bool refusedBetween(AnswerTiming timing) { return timing == AnswerTiming::RefusalBetweenTheTaps; }

// What the server answers the first tap's request in `timing`, held by `gate`.
inline ScriptedAnswer heldAnswer(AnswerTiming timing, const ScriptedAnswer& success, const ScriptedAnswer& refusal,
                                 std::shared_ptr<AnswerGate> gate) {
    ScriptedAnswer answer = refusedBetween(timing) ? refusal : success;
    return answer.heldBy(std::move(gate));
}

// How often the member was told `text` since `tipMark` (tip_log::mark()): the
// tips that showed it, gone or not, and the alerts standing (whatever they
// say; a prompt the member writes in tells nothing). A refusal is told once;
// the words of a wait ("下单中...") are no tip.
inline std::size_t toldSince(std::uint64_t tipMark, const std::string& text) {
    std::size_t told = 0;
    for (const auto& alert : AlertView::visibleAlerts()) told += alert->alertViewStyle() == AlertViewStyle::Default;
    for (const tip_log::Entry& tip : tip_log::shownSince(tipMark)) told += tip.text == text;
    return told;
}

// Two taps kDoubleTapApart on the clock, both where the control lay when the
// first landed; `between` runs halfway, the first tap lifted.
inline ::testing::AssertionResult tapTwiceAtTheFinger(
    Driver& driver, const View& control,
    const std::function<::testing::AssertionResult()>& between = {}) {
    if (!driver.waitUntil([&] { return driver.canTakeFinger(control).ok(); }))
        return ::testing::AssertionFailure() << "no finger reaches the control: "
                                             << driver.canTakeFinger(control).error().localizedDescription;
    const Result<Point> at = driver.touchPoint(control);
    if (!at) return ::testing::AssertionFailure() << at.error().localizedDescription;
    // Down, and up after Driver::kTapHold: a request goes at the lift.
    if (Status s = driver.tapAt(*at); !s) return ::testing::AssertionFailure() << s.error().localizedDescription;
    const double lifted = Driver::kTapHold;
    driver.advance((kDoubleTapApart - lifted) / 2);
    if (between) {
        if (auto done = between(); !done) return done;
    }
    driver.advance((kDoubleTapApart - lifted) / 2);
    if (Status s = driver.tapAt(*at); !s)
        return ::testing::AssertionFailure() << "the second tap: " << s.error().localizedDescription;
    return ::testing::AssertionSuccess();
}

// The control's next request must be answered behind `gate` (with the
// refusal in RefusalBetweenTheTaps: heldAnswer). Returns once the second tap
// has lifted; with HeldPastBothTaps the gate is still shut.
inline ::testing::AssertionResult doubleTap(Driver& driver, const View& control, AnswerGate& gate,
                                            AnswerTiming timing) {
    const std::size_t before = gate.held();
    return tapTwiceAtTheFinger(driver, control, [&]() -> ::testing::AssertionResult {
        if (!waitUntil([&] { return gate.held() > before; }))
            return ::testing::AssertionFailure() << "the first tap sent nothing the gate holds";
        if (timing != AnswerTiming::HeldPastBothTaps) {
            gate.open();
            if (!waitForAnswers()) return ::testing::AssertionFailure() << "the answer never landed";
            driver.runUntilIdle();
        }
        return ::testing::AssertionSuccess();
    });
}

// The same finger on a control that moves on without asking the service (a
// step's 下一步, a page's 搜索).
inline ::testing::AssertionResult doubleTap(Driver& driver, const View& control) {
    return tapTwiceAtTheFinger(driver, control);
}

}  // namespace kv::test

// The letter prompt as a member's finger meets it, wherever a screen opens
// it: the text typed into its field, the real "发送" tapped, the answer from
// the loopback server. A nervous finger taps "发送" twice, with the answer
// after both taps and with it between them: one letter goes out, it is told
// once, and the second tap opens nothing. After a refusal the text comes back
// and the next tap sends it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "../../../support/ApiServer.h"
#include "../../../support/DoubleTaps.h"
#include "../../../support/FingerTyping.h"
#include "../../../support/TestEnvironment.h"
#include "../../../support/Waiting.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "foundation/RunLoop.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/NavigationController.h"
#include "ui/TabBarController.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/TipLog.h"

namespace kv::test {

// One place a letter is written from.
struct LetterPlace {
    const char* name;
    // Reaches the screen and taps the control that opens the prompt.
    std::function<void()> open;
    // Back to where `open` starts.
    std::function<void()> leave;
    std::string addressee;  // "发送给：<addressee>"
    std::string toUser;
    std::string title;      // the letter's "title"
    std::string sent;       // what a success shows: an alert's message or a tip
    // The error alert's button that brings a refused letter back.
    std::string again = "重新发送";
};

class LetterFinger {
  public:
    LetterFinger(Driver& driver, ApiServer& server) : driver_(driver), server_(server) {}

    void checkEveryWay(const LetterPlace& place) {
        // Each step starts where the last one left the member: a member taken
        // elsewhere ends the check.
        doubleTapped(place, AnswerTiming::HeldPastBothTaps, "在吗");
        if (::testing::Test::HasFatalFailure()) return;
        doubleTapped(place, AnswerTiming::BetweenTheTaps, "你好");
        if (::testing::Test::HasFatalFailure()) return;
        refusedBetweenTheTaps(place);
        if (::testing::Test::HasFatalFailure()) return;
        refusalThenRetry(place);
    }

    // Opens the prompt from the place; null when it never shows.
    std::shared_ptr<AlertView> openPrompt(const LetterPlace& place) {
        place.open();
        const std::string message = "发送给：" + place.addressee;
        waitUntil([&] {
            driver_.settle();
            auto top = driving::topAlert();
            return top && top->message() == message;
        });
        driver_.settle();
        auto top = driving::topAlert();
        EXPECT_TRUE(top && top->message() == message) << place.name << ": no prompt " << message;
        return top && top->message() == message ? top : nullptr;
    }

    // Types into the prompt's field as a finger does; returns its "发送".
    std::shared_ptr<Button> typeLetter(AlertView& prompt, const std::string& text) {
        if (!prompt.textFieldAtIndex(0)) {
            ADD_FAILURE() << "the prompt has no field";
            return nullptr;
        }
        EXPECT_TRUE(test::writeInto(driver_, *prompt.textFieldAtIndex(0), text));
        driver_.settle();
        return prompt.buttonAtIndex(prompt.firstOtherButtonIndex());
    }

  private:
    std::size_t letters() const { return server_.requestsOfType(ApiType::SendLetter).size(); }

    // The successes the member has been told of since `mark`.
    std::size_t toldSent(const LetterPlace& place, std::uint64_t mark) const {
        std::size_t told = 0;
        for (const auto& alert : AlertView::visibleAlerts())
            if (alert->message() == place.sent) ++told;
        for (const auto& tip : tip_log::shownSince(mark))
            if (tip.text == place.sent) ++told;
        return told;
    }

    void settleAnswers(std::size_t count) {
        EXPECT_TRUE(waitUntil([&] { return letters() >= count; }));
        EXPECT_TRUE(waitForAnswers());
        RunLoop::main().runUntilIdle();
        driver_.settle();
    }

    void leave(const LetterPlace& place) {
        driver_.advance(3);
        driver_.settle();
        while (!AlertView::visibleAlerts().empty()) {
            if (!driving::pressAlertButtonAtIndex(driver_, 0).ok()) break;
            driver_.settle();
        }
        place.leave();
        driver_.settle();
    }

    // A letter typed into the prompt, "发送" not yet tapped.
    struct Typed {
        std::shared_ptr<Button> send;
        std::size_t before = 0;  // letters sent so far
        std::uint64_t mark = 0;  // tips from here on
    };
    Typed typeAt(const LetterPlace& place, const std::string& text) {
        Typed typed;
        if (auto prompt = openPrompt(place)) typed.send = typeLetter(*prompt, text);
        typed.before = letters();
        typed.mark = tip_log::mark();
        return typed;
    }
    // One letter went out with the text, the member was told once, the place is left.
    void sentOnce(const LetterPlace& place, const Typed& typed, const std::string& text) {
        EXPECT_EQ(letters(), typed.before + 1) << "one letter";
        if (letters() > typed.before) {
            const auto letter = server_.requestsOfType(ApiType::SendLetter).back();
            EXPECT_EQ(letter.field("toUser"), place.toUser);
            EXPECT_EQ(letter.field("title"), place.title);
            EXPECT_EQ(letter.field("content"), text);
        }
        EXPECT_EQ(toldSent(place, typed.mark), 1u) << "told once";
        leave(place);
    }

    // "发送" tapped twice where it stood, 0.15 s apart, the answer after both
    // taps or a success between them: one letter, told once, and the second tap opens nothing
    // that lay under the prompt (no screen, no other alert).
    void doubleTapped(const LetterPlace& place, AnswerTiming timing, const std::string& text) {
        SCOPED_TRACE(std::string(place.name) + ": " + describe(timing));
        const Typed typed = typeAt(place, text);
        ASSERT_TRUE(typed.send);
        const auto screen = shownScreen();
        auto gate = std::make_shared<AnswerGate>();
        server_.answerOnce(ApiType::SendLetter, ScriptedAnswer::envelope().heldBy(gate));
        ASSERT_TRUE(doubleTap(driver_, *typed.send, *gate, timing));
        gate->open();
        settleAnswers(typed.before + 1);
        ASSERT_EQ(shownScreen(), screen) << "the member stays where the letter was written, not on "
                                         << (shownScreen() ? shownScreen()->className() : "nothing");
        for (const auto& alert : AlertView::visibleAlerts())
            EXPECT_EQ(alert->message(), place.sent) << "only the success stands";
        sentOnce(place, typed, text);
    }

    // "发送" tapped twice where it stood, 0.15 s apart, the refusal landing
    // between the taps: one letter, the refusal told once, and the second tap
    // sends nothing again and opens nothing that lay under the prompt.
    void refusedBetweenTheTaps(const LetterPlace& place) {
        const AnswerTiming timing = AnswerTiming::RefusalBetweenTheTaps;
        SCOPED_TRACE(std::string(place.name) + ": " + describe(timing));
        const Typed typed = typeAt(place, "在不在");
        ASSERT_TRUE(typed.send);
        const auto screen = shownScreen();
        auto gate = std::make_shared<AnswerGate>();
        server_.answerOnce(ApiType::SendLetter,
                           heldAnswer(timing, ScriptedAnswer::envelope(),
                                      ScriptedAnswer::envelope(Value::dictionary(), 9, "对方拒收站内信"), gate));
        ASSERT_TRUE(doubleTap(driver_, *typed.send, *gate, timing));
        gate->open();
        settleAnswers(typed.before + 1);
        ASSERT_EQ(shownScreen(), screen) << "the member stays where the letter was written, not on "
                                         << (shownScreen() ? shownScreen()->className() : "nothing");
        EXPECT_EQ(letters(), typed.before + 1) << "one letter";
        EXPECT_EQ(toldSince(typed.mark, "对方拒收站内信"), 1u) << "the refusal told once";
        leave(place);
    }

    // The screen the member sees under any alert.
    static std::shared_ptr<ViewController> shownScreen() {
        auto window = Application::shared()->keyWindow();
        std::shared_ptr<ViewController> shown = window ? window->rootViewController() : nullptr;
        while (shown) {
            if (auto presented = shown->presentedViewController()) {
                shown = presented;
            } else if (auto tabs = std::dynamic_pointer_cast<TabBarController>(shown)) {
                shown = tabs->selectedViewController();
            } else if (auto stack = std::dynamic_pointer_cast<NavigationController>(shown)) {
                auto top = stack->topViewController();
                if (!top || top == shown) break;
                shown = top;
            } else {
                break;
            }
        }
        return shown;
    }

    // A refusal with the service's reason, and one without: the member reads
    // the general text then, never an empty alert.
    void refusalThenRetry(const LetterPlace& place) {
        struct Refusal {
            const char* msg;
            const char* shown;
        };
        for (const Refusal refusal : {Refusal{"对方拒收站内信", "对方拒收站内信"}, Refusal{"", kGeneralErrorText}})
            refusalThenRetry(place, refusal.msg, refusal.shown);
    }

    void refusalThenRetry(const LetterPlace& place, const std::string& msg, const std::string& shown) {
        SCOPED_TRACE(std::string(place.name) + ": a refusal (\"" + msg + "\"), then the next tap");
        Typed typed = typeAt(place, "还在吗");
        ASSERT_TRUE(typed.send);
        server_.answerOnce(ApiType::SendLetter, ScriptedAnswer::envelope(Value::dictionary(), 9, msg));
        ASSERT_TRUE(driver_.tap(*typed.send).ok());
        settleAnswers(typed.before + 1);
        ASSERT_TRUE(driver_.waitForText(shown)) << [] {
            std::string shown;
            for (const auto& alert : AlertView::visibleAlerts()) shown += " [" + alert->message() + "]";
            return shown;
        }();
        ASSERT_TRUE(driving::pressAlertButton(driver_, place.again).ok());
        driver_.settle();
        auto again = driving::topAlert();
        ASSERT_TRUE(again && again->message() == "发送给：" + place.addressee) << "the prompt comes back";
        EXPECT_EQ(again->textFieldAtIndex(0)->text(), "还在吗") << "with the text typed";
        typed.before = letters();
        typed.mark = tip_log::mark();
        server_.answerOnce(ApiType::SendLetter, ScriptedAnswer::envelope());
        ASSERT_TRUE(driving::pressAlertButton(driver_, "发送").ok());
        settleAnswers(typed.before + 1);
        sentOnce(place, typed, "还在吗");
    }

    Driver& driver_;
    ApiServer& server_;
};

}  // namespace kv::test

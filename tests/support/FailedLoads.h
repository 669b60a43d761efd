// A load refused as a member on a bad line meets it, judged by what the
// screen draws against what a first success draws: the failure told in words
// (a tip or an alert saying something the success does not), no text with a
// digit the success does not draw (所有分享:0, ♡ 0, 0.0), no empty state
// (暂无…, 还没有…); and the finger's retry that succeeds draws what the first
// success drew.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ApiServer.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/AlertController.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Driver.h"
#include "ui/TipLog.h"

namespace kv::test {

struct LoadRefusal {
    const char* name;
    ScriptedAnswer answer;
};

// The three ways a load fails: refused with words, refused without, no answer at all.
inline std::vector<LoadRefusal> loadRefusals() {
    return {{"refused with words", ScriptedAnswer::envelope(Value::dictionary(), 0, "服务器开小差了")},
            {"refused without words", ScriptedAnswer::json(R"({"flg":0})")},
            {"the connection lost", ScriptedAnswer::drop()}};
}

// What is drawn now, sorted.
inline std::vector<std::string> drawnTexts(const Driver& driver) {
    auto texts = driver.readTexts();
    std::sort(texts.begin(), texts.end());
    return texts;
}

inline bool emptyState(const std::string& text) {
    return text.find("暂无") != std::string::npos || text.find("还没有") != std::string::npos;
}

// What told the member something since `mark` that the successful opening
// does not draw: the tips shown, the alert on top.
inline std::vector<std::string> toldTexts(std::uint64_t mark, const std::vector<std::string>& success) {
    std::vector<std::string> told;
    const auto add = [&](const std::string& text) {
        if (trimWhitespaceAndNewlines(text).empty() || emptyState(text)) return;
        if (std::find(success.begin(), success.end(), text) != success.end()) return;
        told.push_back(text);
    };
    for (const auto& entry : tip_log::shownSince(mark)) add(entry.text);
    if (auto alert = driving::topAlert()) {
        add(alert->title());
        add(alert->message());
    }
    if (auto alert = driving::topAlertController()) {
        add(alert->title().value_or(""));
        add(alert->message().value_or(""));
    }
    return told;
}

// The texts drawn after a refusal that a refusal may not draw: a digit the
// first success does not draw, or an empty state. What told the failure is
// the failure's own.
inline std::vector<std::string> madeUpTexts(const std::vector<std::string>& refused,
                                            const std::vector<std::string>& success,
                                            const std::vector<std::string>& told) {
    std::vector<std::string> found;
    for (const std::string& text : refused) {
        if (std::find(told.begin(), told.end(), text) != told.end()) continue;
        const bool digit = std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        const bool inSuccess = std::find(success.begin(), success.end(), text) != success.end();
        if ((digit && !inSuccess) || emptyState(text)) found.push_back(text);
    }
    return found;
}

// One screen on the member's road whose load is refused.
struct RefusedRoad {
    // The next answer to the load under test.
    std::function<void(ScriptedAnswer)> refuse;
    // By taps from the page before to the screen, its answers landed.
    std::function<void()> open;
    // On the refused screen, the finger's way of asking again (a pull, or
    // the alert's button and the same road again), its answers landed.
    std::function<void()> retry;
    // Back to the page `open` starts from.
    std::function<void()> leave;
    // What else the refused screen must not draw, the tips gone (optional).
    std::function<void()> judgeRefused;
};

// The tips gone, the screen at rest.
inline void tipsGone(Driver& driver) {
    driver.advance(3);
    driver.settle();
}

// The retry's texts against the first success's, told by what one draws and the other not.
inline ::testing::AssertionResult drawsAsTheSuccess(const std::vector<std::string>& drawn,
                                                    const std::vector<std::string>& success) {
    if (drawn == success) return ::testing::AssertionSuccess();
    std::vector<std::string> missing, extra;
    std::set_difference(success.begin(), success.end(), drawn.begin(), drawn.end(),
                        std::back_inserter(missing));
    std::set_difference(drawn.begin(), drawn.end(), success.begin(), success.end(),
                        std::back_inserter(extra));
    return ::testing::AssertionFailure()
           << "the first success drew, the retry not: " << ::testing::PrintToString(missing)
           << "; the retry drew, the first success not: " << ::testing::PrintToString(extra);
}

// The screen opened once with the sample answer, then refused each of the
// three ways: told, drawing nothing made up as the tip shows and after it;
// the retry draws what the first success drew. `finger` gives the driver of
// the moment (a road may start the app afresh).
inline void walkRefusals(const std::function<Driver&()>& finger, const RefusedRoad& road) {
    // A road that broke ends the walk: what follows would judge another screen.
    const auto broke = [] { return ::testing::Test::HasFatalFailure(); };
    const auto driver = [&]() -> Driver& { return finger(); };
    road.open();
    if (broke()) return;
    tipsGone(driver());
    const auto success = drawnTexts(driver());
    road.leave();
    if (broke()) return;
    for (const LoadRefusal& refusal : loadRefusals()) {
        SCOPED_TRACE(refusal.name);
        road.refuse(refusal.answer);
        const std::uint64_t mark = tip_log::mark();
        road.open();
        if (broke()) return;
        driver().settle();
        const auto told = toldTexts(mark, success);
        EXPECT_FALSE(told.empty()) << "nothing told the failure; the screen reads "
                                   << ::testing::PrintToString(drawnTexts(driver()));
        EXPECT_EQ(madeUpTexts(drawnTexts(driver()), success, told), std::vector<std::string>{})
            << "as it is told";
        tipsGone(driver());
        EXPECT_EQ(madeUpTexts(drawnTexts(driver()), success, told), std::vector<std::string>{})
            << "after the tip";
        if (road.judgeRefused) road.judgeRefused();
        if (broke()) return;
        road.retry();
        if (broke()) return;
        tipsGone(driver());
        EXPECT_TRUE(drawsAsTheSuccess(drawnTexts(driver()), success));
        road.leave();
        if (broke()) return;
    }
}

inline void walkRefusals(Driver& driver, const RefusedRoad& road) {
    walkRefusals([&]() -> Driver& { return driver; }, road);
}

}  // namespace kv::test

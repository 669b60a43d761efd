// A finger writing in an input bar and sending: it taps the field (the
// keyboard comes up, or stays), clears what an earlier send left there, types
// the text key by key and taps the bar's own send control. Screen tests use it
// where they once set the text in code and called the send action. And the
// member closing what an answer put up before writing again.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "FingerTyping.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Driver.h"
#include "ui/Geometry.h"
#include "ui/TextDriving.h"
#include "ui/View.h"

namespace kv::test {

// Taps the field, clears it and writes the text on the drawn keys.
inline ::testing::AssertionResult retype(Driver& driver, const View& field, std::string_view text) {
    if (Status s = driver.tap(field); !s)
        return ::testing::AssertionFailure() << "the field: " << s.error().localizedDescription;
    if (Status s = driving::clearText(); !s)
        return ::testing::AssertionFailure() << "clearing: " << s.error().localizedDescription;
    return writeOnKeys(driver, text);
}

inline ::testing::AssertionResult writeAndSend(Driver& driver, const View& field, const View& send,
                                               std::string_view text) {
    if (auto typed = retype(driver, field, text); !typed) return typed;
    if (Status s = driver.tap(send); !s)
        return ::testing::AssertionFailure() << "the send control: " << s.error().localizedDescription;
    driver.settle();
    return ::testing::AssertionSuccess();
}

// Ends typing as a member does, with a tap beside the field: high on the
// screen-wide button a screen lays behind its inputs while the keyboard is up.
inline ::testing::AssertionResult tapBeside(Driver& driver, const View& besideButton) {
    const Rect frame = besideButton.superview()->convertRectTo(besideButton.frame(), nullptr);
    if (Status s = driver.tapAt({frame.midX(), frame.minY() + 20}); !s)
        return ::testing::AssertionFailure() << "the tap beside: " << s.error().localizedDescription;
    driver.settle();
    return ::testing::AssertionSuccess();
}

// Closes every alert that is up through its cancel button (its first when it
// has none), as the member reading them would.
inline ::testing::AssertionResult closeAlerts(Driver& driver) {
    while (auto alert = driving::topAlert()) {
        const long index = alert->cancelButtonIndex() >= 0 ? alert->cancelButtonIndex() : 0;
        if (Status s = driving::pressAlertButtonAtIndex(driver, index); !s)
            return ::testing::AssertionFailure() << "closing an alert: " << s.error().localizedDescription;
        driver.settle();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace kv::test

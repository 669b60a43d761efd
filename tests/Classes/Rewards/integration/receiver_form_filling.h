// A finger filling the courier receiver forms (the reward claims, a calendar
// activity's application): each input tapped, cleared and typed, the region
// chosen in the picker the region field opens.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../support/FingerTyping.h"
#include "Rewards/RewardAddressForms.h"
#include "ui/Driver.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace kv::test::receiver_form {

// A finger on the middle of `view` (not on whatever control the view means
// to be reached through): what lies on top there takes the touch.
inline Status tapMiddleOf(Driver& driver, const View& view) {
    const Rect bounds = view.bounds();
    return driver.tapAt(view.convertPointTo({bounds.midX(), bounds.midY()}, nullptr));
}
// Types into the input as a finger does: a tap on it, what it holds selected
// and deleted, then the keys (none for an empty text).
inline void retype(Driver& driver, const View& input, const std::string& text) {
    ASSERT_TRUE(driver.tap(input).ok()) << text;
    driver.settle();
    (void)driving::clearText();
    if (!text.empty()) {
        ASSERT_TRUE(writeOnKeys(driver, text)) << text;
    }
    driver.settle();
}
// Taps the names in the region picker the screen has presented.
inline void pickRegion(Driver& driver, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        ASSERT_TRUE(driver.waitUntil([&] { return driver.showsText(name); })) << name;
        ASSERT_TRUE(driver.tap(name).ok()) << name;
        driver.settle();
    }
}
// Name, phone and detail typed, the region picked after a tap in the middle
// of its field.
inline void fill(Driver& driver, RewardAddressForm& form, const std::string& detail) {
    retype(driver, *form.nameField, "小林");
    retype(driver, *form.phoneField, "13800000000");
    retype(driver, *form.placeHolderTextView, detail);
    ASSERT_TRUE(tapMiddleOf(driver, *form.regionField).ok());
    driver.settle();
    ASSERT_TRUE(form.presentedViewController()) << "the middle of the region field opens the picker";
    pickRegion(driver, {"浙江", "杭州", "西湖区"});
    ASSERT_TRUE(driver.waitUntil([&] { return !form.presentedViewController(); }));
    EXPECT_EQ(form.regionField->text(), " 浙江杭州西湖区");
}

}  // namespace kv::test::receiver_form

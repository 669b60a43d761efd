// A finger going one screen back on a navigation stack: the top screen's own
// (first) left bar button when it has one, else the bar's back button; done
// when the screen below is on top.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Waiting.h"
#include "ui/BarButtonItem.h"
#include "ui/Driver.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace kv::test {

inline ::testing::AssertionResult goBack(Driver& driver, NavigationController& navigation) {
    auto leaving = navigation.topViewController();
    std::shared_ptr<View> back;
    auto item = leaving->navigationItem()->leftBarButtonItem();
    if (!item && !leaving->navigationItem()->leftBarButtonItems().empty())
        item = leaving->navigationItem()->leftBarButtonItems().front();
    if (item) back = item->view();
    if (!back) back = navigation.navigationBar()->backButton();
    if (!back) return ::testing::AssertionFailure() << "no way back from " << leaving->className();
    if (Status s = driver.tap(*back); !s)
        return ::testing::AssertionFailure() << "the back button: " << s.error().localizedDescription;
    if (!waitUntil([&] { return navigation.topViewController() != leaving; }))
        return ::testing::AssertionFailure() << "still on " << leaving->className();
    driver.settle();
    return ::testing::AssertionSuccess();
}

}  // namespace kv::test

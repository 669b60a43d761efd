// Keys typed while the search flips back to its history: the member on 首页
// opens the search by its bar, searches a word, then erases it with the drawn
// delete key and types the next word at once, 0.07 to 0.12 s apart, while the
// history flips in behind the keyboard. Every key types.
#include "../../../support/FingerTyping.h"
#include "../../Home/integration/home_support.h"

#include <memory>
#include <string>

#include "Shell/AppDelegate.h"
#include "Support/SearchDonationAddPeopleVC.h"
#include "Support/SearchResultViewController.h"
#include "Support/SearchViewController.h"
#include "ui/ControllerTransition.h"
#include "ui/TextField.h"

namespace kv::test {
namespace {

class SearchFlipKeys : public HomeLoopbackTest {};

TEST_F(SearchFlipKeys, KeysTypedWhileTheHistoryFlipsInAllType) {
    storeChoice("GOODS", "11", "闲置");
    logInStored("10001", "T1");
    showApp();
    ASSERT_TRUE(waitFor([&] { return page->header() != nullptr; }));
    Driver& driver = *app->driver;
    auto stack = AppDelegate::shared()->navigationController();
    auto entry = driver.findByAccessibilityLabel("搜索");
    ASSERT_TRUE(entry);
    ASSERT_TRUE(driver.tap(*entry).ok());
    ASSERT_TRUE(waitFor([&] { return stack->topViewController()->className() == "SearchDonationAddPeopleVC"; }));
    ASSERT_TRUE(driver.tap("请输入关键字").ok());
    std::shared_ptr<SearchViewController> search;
    ASSERT_TRUE(waitFor([&] {
        search = std::dynamic_pointer_cast<SearchViewController>(stack->topViewController());
        return search != nullptr;
    }));
    driver.settle();

    // "shu" searched with the drawn Search key: the results flip in.
    auto& field = *search->_searchTextField;
    ASSERT_TRUE(driver.tap(field).ok());
    ASSERT_TRUE(tapKeys(driver, "shu"));
    ASSERT_TRUE(driver.tap(*drawnKey("Search")).ok());
    ASSERT_TRUE(waitFor([&] {
        return search->_currentDisplayViewController.get() == search->_searchResultViewController.get();
    }));
    driver.settle();
    ASSERT_EQ(ControllerTransition::timeUntilIdle(), 0);

    // Erased and typed anew at once: the history flips in as the field empties.
    ASSERT_TRUE(driver.tap(field).ok());
    ASSERT_EQ(field.text(), "shu");
    FingerOnKeys finger(driver, 15);
    finger.setGaps(0.07, 0.12);
    ASSERT_TRUE(finger.type("⌫⌫⌫", false));
    ASSERT_EQ(field.text(), "");
    ASSERT_GT(ControllerTransition::timeUntilIdle(), 0) << "the history did not flip in";
    ASSERT_TRUE(finger.type("ab", false));
    EXPECT_GT(ControllerTransition::timeUntilIdle(), 0) << "the keys came after the flip";
    ASSERT_TRUE(finger.type("c"));
    EXPECT_EQ(field.text(), "abc");
    EXPECT_EQ(search->_currentDisplayViewController.get(), search->_searchHistoryViewController.get());
}

}  // namespace
}  // namespace kv::test

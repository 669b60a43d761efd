// The apply-reason screen: the counter's thresholds, 600 characters typed on
// the English keyboard or committed at once on the Chinese one, the next
// button by the text, and what the receiver form is handed (once, however often "下一步" is tapped).
#include <gtest/gtest.h>

#include "../../../support/DoubleTaps.h"
#include "../../../support/TypingEnds.h"
#include "itemdetail_support.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "foundation/Text.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"
#include "ui/BarButtonItem.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"

namespace kv {
namespace {

using itemdetail_test::repeat;

class ApplyReason : public itemdetail_test::DetailFixture {
  protected:
    void SetUp() override {
        DetailFixture::SetUp();
        share = DonationModel::init();
        share->itemLocalID = "2001";
        share->title = "九成新儿童自行车";
        screen = ApplyReasonViewController::initWithDonationItem(share);
        push(screen);
    }
    void TearDown() override {
        Keyboard::shared()->setInputLanguage("en-US");
        screen.reset();
        DetailFixture::TearDown();
    }
    // A finger taps the field and types the text key by key.
    void type(const std::string& text) {
        ASSERT_TRUE(driver->tap(*screen->placeHolderTextView()).ok());
        ASSERT_TRUE(test::writeOnKeys(*driver, text));
    }
    std::string counter() { return screen->reminingCountLabel()->text(); }
    bool red() { return screen->reminingCountLabel()->textColor() == Color::red(); }

    std::shared_ptr<DonationModel> share;
    std::shared_ptr<ApplyReasonViewController> screen;
};

TEST_F(ApplyReason, TheCounterTurnsRedOverTheLastTenAndNamesTheLimit) {
    EXPECT_EQ(counter(), "500");
    EXPECT_EQ(share->itemCreateType, 11);
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()) << "nothing to send yet";
    shot("apply-reason");
    struct Step {
        int add;
        std::string text;
        bool red;
    };
    const Step steps[] = {{490, "10", false}, {1, "9", true}, {8, "1", true}, {1, "请限制长度在500字以内哦", true}};
    for (const Step& step : steps) {
        type(repeat("好", step.add));
        EXPECT_EQ(counter(), step.text);
        EXPECT_EQ(red(), step.red) << step.text;
    }
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItem());
}

TEST_F(ApplyReason, TextOver500IsCutToWholeCharactersAndToldOnTheChineseKeyboard) {
    type(repeat("字", 499) + repeat("😀", 101));
    EXPECT_EQ(screen->placeHolderTextView()->text(), repeat("字", 499)) << "no emoji is split";
    EXPECT_FALSE(driver->showsText("请限制字符在500字以内"));

    ASSERT_TRUE(driving::clearText().ok());
    Keyboard::shared()->setInputLanguage("zh-Hans");
    // The input method commits a long phrase at once, as a paste brings it.
    ASSERT_TRUE(driving::typeComposed("zi", repeat("字", 600)).ok());
    driver->settle();
    EXPECT_EQ(screen->placeHolderTextView()->text(), repeat("字", 500));
    EXPECT_TRUE(driver->showsText("请限制字符在500字以内"));
    EXPECT_FALSE(screen->placeHolderTextView()->isFirstResponder()) << "the keyboard closes";
    shot("apply-reason-limit");
}

TEST_F(ApplyReason, NextHandsTheReasonAsTypedToTheReceiverFormOnce) {
    type("  孩子上学要用 ");
    EXPECT_TRUE(screen->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(driving::clearText().ok());
    driver->settle();
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()) << "an emptied field takes the button away";
    type("  孩子上学要用 ");
    // A nervous double tap on "下一步": both land before the form has come in.
    auto next = driving::rightBarControl(*screen->navigationItem());
    ASSERT_TRUE(next);
    ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *next).ok());
    driver->settle();
    ASSERT_EQ(navigation->viewControllers().size(), 3u) << "one receiver form";
    auto form = std::dynamic_pointer_cast<ReceiverInfoViewController>(navigation->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->requestModel->applyReason, std::optional<std::string>("  孩子上学要用 "));
    EXPECT_EQ(form->requestModel->title, "九成新儿童自行车");
    EXPECT_EQ(form->requestModel->belongToDonation.lock(), share);
    navigation->popViewControllerAnimated(false);
    driver->settle();
    EXPECT_EQ(screen->placeHolderTextView()->text(), "  孩子上学要用 ") << "back: the text is unchanged";
    // Back on the screen, next works again; tapped twice 0.15 s apart where
    // it stood, the second tap meets the form coming in and pushes nothing.
    next = driving::rightBarControl(*screen->navigationItem());
    ASSERT_TRUE(next);
    ASSERT_TRUE(test::doubleTap(*driver, *next));
    driver->settle();
    EXPECT_EQ(navigation->viewControllers().size(), 3u) << "back on the screen, next works again, once";
    EXPECT_TRUE(std::dynamic_pointer_cast<ReceiverInfoViewController>(navigation->topViewController()));
}

// A touch outside the field ends typing: on the page under the field and on
// the line above it. The reason stays as typed and 下一步 takes a finger.
TEST_F(ApplyReason, ATouchOutsideTheFieldEndsTyping) {
    auto field = [this](Driver&) -> std::shared_ptr<View> { return screen->placeHolderTextView(); };
    auto next = [](Driver& d) { return d.findByText("下一步"); };
    // 下一步 goes on to the receiver form; the member comes back by its arrow.
    auto onward = test::acts::until("the receiver form", [this] {
        return std::dynamic_pointer_cast<ReceiverInfoViewController>(navigation->topViewController()) != nullptr;
    });
    auto back = [this](Driver& d) {
        navigation->popToViewController(screen.get(), false);
        d.settle();
    };
    const test::TypingEndRow rows[] = {
        {"apply_reason_touch_under_field",
         back,
         field,
         "xuexi",
         test::TypingEndWay::TouchAt,
         {160, 335},
         {},
         "",
         next,
         onward},
        {"apply_reason_touch_on_the_line",
         back,
         field,
         "yong",
         test::TypingEndWay::TouchAt,
         {160, 64 + 22},
         {},
         "",
         next,
         onward},
    };
    for (const auto& row : rows) EXPECT_TRUE(test::endsTyping(*driver, row)) << row.name;
    EXPECT_EQ(screen->placeHolderTextView()->text(), "xuexiyong");
}

}  // namespace
}  // namespace kv

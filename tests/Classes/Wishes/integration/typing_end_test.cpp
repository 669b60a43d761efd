// Typing on the wish screens ends the way each says, with the drawn keys: the
// letter about a wish ("先聊聊", then the talk page's button) by its "发送",
// which closes the prompt and takes the keyboard with it. After it what lay
// under the keyboard takes a finger, and the letter carries what was typed.
#include <gtest/gtest.h>

#include "../../../support/TypingEnds.h"
#include "Wishes/aboutWishTalkVC.h"
#include "Wishes/detailWishViewController.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"
#include "wishes_support.h"

namespace kv {
namespace {

using namespace wishes_test;
using test::TypingEndRow;
using test::TypingEndWay;

class WishTypingEnds : public WishesFixture {
  protected:
    // The talk page as a member opens it: another member's wish, its "先聊聊".
    void reachTalkPage() {
        api.answer(ApiType::WishDetail, ScriptedAnswer::envelope(wishRow({.id = "5001"})));
        api.answer(ApiType::CommentList, ScriptedAnswer::envelope(commentPage({}, 0)));
        auto wish = WishTableListModel::init();
        wish->requestId = "5001";
        auto detail = detailWishViewController::initWithItemModel(wish);
        push(detail);
        ASSERT_TRUE(until([&] { return !detail->itemModel->true_name.empty() && !ProgressOverlay::overlayFor(*detail->view()); }));
        ASSERT_TRUE(driver->tap("先聊聊").ok());
        ASSERT_TRUE(until([&] { return talkPage() != nullptr; }));
        driver->advance(1);
        driver->settle();
    }
    std::shared_ptr<aboutWishTalkVC> talkPage() const {
        return std::dynamic_pointer_cast<aboutWishTalkVC>(navigation->topViewController());
    }
    std::vector<TypingEndRow> rows() {
        return {
            {"wishes-talk-letter-send",
             [this](Driver&) {
                 reachTalkPage();
                 auto page = talkPage();
                 ASSERT_TRUE(page);
                 ASSERT_TRUE(driver->tap(*page->nowTalkWithHerBtn).ok());
                 ASSERT_TRUE(until([] { return driving::topAlert() != nullptr; }));
             },
             test::topAlertField, "zai", TypingEndWay::Titled, Point{}, {}, "发送",
             // The talk page's own button, which lay under the keys.
             [this](Driver&) -> std::shared_ptr<View> {
                 EXPECT_TRUE(until([&] { return sent(ApiType::SendLetter) == 1; }));
                 if (sent(ApiType::SendLetter) == 1) {
                     EXPECT_EQ(api.requestsOfType(ApiType::SendLetter).back().field("content"), "zai");
                 }
                 EXPECT_TRUE(AlertView::visibleAlerts().empty()) << "发送 closes the prompt";
                 letTipsGo();
                 return talkPage() ? talkPage()->nowTalkWithHerBtn : nullptr;
             }},
        };
    }
};

TEST_F(WishTypingEnds, EachFormPutsTheKeyboardAwayItsOwnWay) {
    test::expectEachRowEndsTyping(*driver, rows(), [&] {
        while (driving::topAlert()) (void)driving::pressAlertButtonAtIndex(*driver, 0);
        navigation->popToRootViewControllerAnimated(false);
        settle();
    });
}

}  // namespace
}  // namespace kv

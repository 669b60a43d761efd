// Typing the bid on the auction's bid screen ends with a touch anywhere on the
// page: the clear cover laid over it while the keys are up takes the touch,
// puts the keyboard away and goes too. The page comes back down, and
// "确认出价", which lay under the keys, takes the member's next tap and hands
// the typed bid to the receiver form.
#include <gtest/gtest.h>

#include "../../../support/TypingEnds.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Foundation/ShareDate.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Rewards/AttendAuctionViewController.h"
#include "foundation/Clock.h"
#include "rewards_support.h"
#include "ui/Button.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using test::TypingEndRow;
using test::TypingEndWay;

class AuctionTypingEnds : public test::RewardsFixture {
  protected:
    // 阿梅's auction, an hour to go, with 128 beans in the member's purse.
    void reachBidScreen() {
        share = DonationModel::init();
        share->itemLocalID = std::string("3105");
        share->title = "手工粗陶茶具一套";
        share->auctionEndTime = ShareDate::detailTimeStringFromDate(now().addingSeconds(3600));
        share->state = std::string("1");
        share->itemOwner = std::make_shared<UserModel>();
        share->itemOwner->setUserId(std::string("10002"));
        share->itemOwner->ownerBean = std::string("128");
        screen = AttendAuctionViewController::initWithItemModel(share);
        push(screen);
        driver->advance(1);
        driver->settle();
    }
    std::shared_ptr<DonationModel> share;
    std::shared_ptr<AttendAuctionViewController> screen;
};

TEST_F(AuctionTypingEnds, ATouchOnThePagePutsTheKeyboardAndTheCoverAway) {
    const TypingEndRow row{
        "rewards-bid-cover", [this](Driver&) { reachBidScreen(); },
        [this](Driver&) -> std::shared_ptr<View> { return screen->spendBeanTextView; }, "12",
        // The page, lifted over the keys, above the bid.
        TypingEndWay::TouchAt, Point{160, 100}, {}, "",
        [this](Driver&) -> std::shared_ptr<View> {
            EXPECT_TRUE(screen->fullButton->isHidden()) << "the cover goes with the keys";
            return screen->confirmButton;
        },
        test::acts::until("the receiver form open", [this] { return top<ReceiverInfoViewController>() != nullptr; })};
    ASSERT_TRUE(test::endsTyping(*driver, row));
    auto form = top<ReceiverInfoViewController>();
    EXPECT_EQ(form->requestModel->auctionBean.value_or(""), "12");
    EXPECT_EQ(share->auctionPrice.value_or(""), "12");
}

}  // namespace
}  // namespace kv

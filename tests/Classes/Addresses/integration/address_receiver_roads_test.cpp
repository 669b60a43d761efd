// The receiver forms as members reach them: typed reason and "下一步" on a
// share's apply screen, a bid confirmed on the auction screen, and the
// template share's reason screen. The bar reads "收件信息" on every road, and
// a refused application or bid names the share in its alert.
#include <gtest/gtest.h>

#include "remembered_contact.h"

#include "Activities/CalendarApplication.h"
#include "Addresses/DIYShareReceiverInfoVC.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/USerDefalut.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "Items/DonationModel.h"
#include "addresses_support.h"
#include "ui/AlertView.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

class ReceiverRoads : public test::ReceiverFormsTest {
  protected:
    void SetUp() override {
        ReceiverFormsTest::SetUp();
        // The address the member confirmed last time: the form opens with it.
        test::rememberReceiverAddress();
    }
    static std::string topAlertTitle() {
        const auto alerts = AlertView::visibleAlerts();
        return alerts.empty() ? "" : alerts.back()->title();
    }
    // On the form: the bar's title, then a confirm the service refuses.
    void expectOwnTitleAndNamedRefusal(ReceiverInfoViewController& form, int type, const std::string& shareTitle) {
        EXPECT_EQ(form.title(), "收件信息");
        EXPECT_TRUE(driver->showsText("收件信息"));
        EXPECT_FALSE(driver->showsText(shareTitle)) << "the share's title is not the bar's";
        api.answer(type, ScriptedAnswer::envelope(Value::dictionary(), 0, "您已经申请过了"));
        tapDone(form);
        waitForRequests(type, 1);
        waitUntil([&] { return driver->showsText("您已经申请过了"); });
        EXPECT_EQ(topAlertTitle(), "申请" + shareTitle);
    }
};

TEST_F(ReceiverRoads, FromTheApplyReasonScreen) {
    auto form = formAfterReason<ReceiverInfoViewController>(ApplyReasonViewController::initWithDonationItem(share),
                                                            "孩子上学要用");
    ASSERT_NE(form, nullptr);
    screenshot("receiver-form-from-apply-reason");
    expectOwnTitleAndNamedRefusal(*form, ApiType::ApplyForShare, share->title);
}

TEST_F(ReceiverRoads, FromTheAuctionBid) {
    share->title = "手工粗陶茶具一套";
    auto form = formFromBid(share, "20");
    ASSERT_NE(form, nullptr);
    expectOwnTitleAndNamedRefusal(*form, ApiType::BidForShare, share->title);
}

TEST_F(ReceiverRoads, FromTheTemplateSharesReasonScreen) {
    share->title = "手工编织围巾";
    auto reason = ActivitysReleaseApplyReasonVC::initWithDonationItem(share);
    reason->shareId = "2003";
    reason->templateId = "7001";
    reason->reqPutUrl = "http://x/diy.html";
    offerNearbyStore(test::store());
    auto form = formAfterReason<DIYShareReceiverInfoVC>(reason, "想给孩子围");
    ASSERT_NE(form, nullptr);
    screenshot("template-form-from-reason");
    EXPECT_EQ(form->titleStr, "手工编织围巾");
    // A store picked by finger, then ✓ refused: the alert names the share.
    ASSERT_TRUE(driver->tap("选择收件门店").ok());
    pickTheStore(*form);
    expectOwnTitleAndNamedRefusal(*form, ApiType::ApplyForShare, "手工编织围巾");
}

}  // namespace
}  // namespace kv

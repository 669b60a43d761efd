// The member's lottery prizes against the loopback service: goods entries
// before prizes in the strip, the badge on claimed prizes only, a deletion
// that removes its own record while a second badge waits, a goods entry
// without coupons that selects nothing, and a failed list.
#include <gtest/gtest.h>

#include "Foundation/ApiTypes.h"
#include "Rewards/RewardAddressForms.h"
#include "Rewards/RunGameAwardVC.h"
#include "rewards_support.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

Value prizes() {
    return parse(R"({"mark":"客服电话","kvCouponCount":"2",
      "extGoodsList":[{"name":"满减券","count":"2","isCall":"1","url":"u","delUrl":"d"},{"name":"空券","count":"0"},
                      {"name":"看看券","count":"1","isCall":"0"}],
      "userLotteryGoodsDetail":[
        {"id":"d1","exchangeState":"1","createTm":"20241201100000000","lotteryGoods":{"id":"g1","name":"帆布袋"}},
        {"id":"d2","exchangeState":"0","createTm":"20241202100000000","lotteryGoods":{"id":"g2","name":"饭盒"}},
        {"id":"d3","exchangeState":"1","createTm":"20241203100000000","lotteryGoods":{"id":"g3","name":"台灯"}}]})");
}

class Prizes : public test::RewardsFixture {
  protected:
    std::shared_ptr<RunGameAwardVC> open() {
        auto page = RunGameAwardVC::init();
        push(page);
        EXPECT_TRUE(until([&] { return requests(ApiType::WonPrizes) == 1 && !page->awareModelArr.empty(); }));
        return page;
    }
};

TEST_F(Prizes, GoodsComeFirstAndOnlyClaimedPrizesCarryABadge) {
    server->answer(ApiType::WonPrizes, ScriptedAnswer::envelope(prizes()));
    auto page = open();
    ASSERT_EQ(page->awareModelArr.size(), 5u);
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<ExtGoodsListModel>>(page->awareModelArr[0]));
    EXPECT_TRUE(std::holds_alternative<std::shared_ptr<ExtGoodsListModel>>(page->awareModelArr[1]));
    EXPECT_EQ(page->badges.size(), 2u);
    EXPECT_EQ(page->badges[0]->frame().origin.x, 17 + 80 * 2 + 38);
    EXPECT_EQ(page->markLabel->text(), "客服电话");
    const auto sent = server->requestsOfType(ApiType::WonPrizes).back();
    EXPECT_EQ(sent.field("pageSize"), std::string("1000"));

    // A goods entry without coupons holds no prize: nothing is selected.
    ASSERT_TRUE(driver->tap(*page->stateScrollView->viewWithTag(1)).ok());
    driver->advance(0.5);
    EXPECT_TRUE(page->lotteryGoodsView->isHidden());
    // An unclaimed prize: details and an enabled claim.
    ASSERT_TRUE(driver->tap(*page->stateScrollView->viewWithTag(3)).ok());
    driver->advance(0.5);
    EXPECT_FALSE(page->lotteryGoodsView->isHidden());
    EXPECT_EQ(page->lotteryGoodsNameLb->text(), "奖品名称：饭盒");
    EXPECT_EQ(page->lotteryGoodsTypeLb->text(), "领取状态：未领取");
    EXPECT_EQ(page->awareCreateTmLb->text(), "中奖时间：2024-12-02");
    EXPECT_TRUE(page->exchangeBut->isEnabled());
    shot("my_prizes");
    ASSERT_TRUE(driver->tap(*page->exchangeBut).ok());
    ASSERT_TRUE(until([&] { return top<RunGameAddressVC>() != nullptr; }));
    EXPECT_EQ(top<RunGameAddressVC>()->runGameLotteryDetailIdStr, "d2");
}

TEST_F(Prizes, ADeletionRemovesItsOwnRecordAndASecondBadgeWaits) {
    server->answer(ApiType::WonPrizes, ScriptedAnswer::envelope(prizes()));
    auto page = open();
    ScriptedAnswer slow = ScriptedAnswer::envelope(Value::dictionary(), 1, "删除成功");
    slow.delaySeconds = 0.3;
    server->answer(ApiType::DeletePrize, slow);
    auto third = std::get<std::shared_ptr<RunGameAwareSModel>>(page->awareModelArr[4]);
    ASSERT_TRUE(driver->tap(*page->badges[0]).ok());
    EXPECT_TRUE(page->isDeleting());
    // The other badge's tap while the first deletion is on its way asks nothing.
    page->deleteLotteryDetailMath(third);
    ASSERT_TRUE(until([&] { return page->awareModelArr.size() == 4; }));
    settle(0.5);
    ASSERT_EQ(requests(ApiType::DeletePrize), 1u);
    EXPECT_EQ(server->requestsOfType(ApiType::DeletePrize)[0].field("id"), std::string("d1"));
    // The prize d3 stayed, re-laid one step left with its badge.
    auto kept = std::get<std::shared_ptr<RunGameAwareSModel>>(page->awareModelArr[3]);
    EXPECT_EQ(kept->beanId, "d3");
    EXPECT_EQ(page->stateScrollView->viewWithTag(3)->frame().origin.x, 17 + 80 * 3);
    ASSERT_TRUE(driving::topAlert());
    EXPECT_EQ(driving::topAlert()->message(), "删除成功");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());

    // A refused deletion keeps the strip.
    server->answer(ApiType::DeletePrize, ScriptedAnswer::envelope(Value::dictionary(), 5, "不能删除"));
    ASSERT_TRUE(driver->tap(*page->badges[0]).ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->title(), "温馨提示");
    EXPECT_EQ(page->awareModelArr.size(), 4u);
}

TEST_F(Prizes, AFailedListLeavesTheStripEmptyWithoutAMessage) {
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->clearRecords();
        server->answerOnce(ApiType::WonPrizes, failure.answer);
        const std::size_t alerts = NetController::shownAlerts().size();
        auto page = RunGameAwardVC::init();
        push(page);
        ASSERT_TRUE(until([&] { return requests(ApiType::WonPrizes) == 1; }));
        settle();
        driver->settle();
        EXPECT_TRUE(page->awareModelArr.empty());
        EXPECT_TRUE(page->stateScrollView->subviews().empty() || page->stateScrollView->viewWithTag(0) == nullptr);
        EXPECT_EQ(NetController::shownAlerts().size(), alerts);
        navigation->popToRootViewControllerAnimated(false);
    }
}

}  // namespace
}  // namespace kv

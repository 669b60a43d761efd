// Every way a request fails on the reward roads a member takes most: the
// exchange shop's goods list, my exchanged goods (their detail panel sends
// nothing of its own; the page that brings them does), and an exchange
// confirmed in the quantity dialog, and a coupon group's page, which asks
// the group's own address. The member reads what went wrong, the loading
// ends, and the next pull, opening or tap works.
#include <gtest/gtest.h>

#include <cmath>

#include "../../Foundation/integration/fault_table.h"
#include "Foundation/ApiTypes.h"
#include "Rewards/ExchangeModel.h"
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/CouponModel.h"
#include "Rewards/MyCouponVC.h"
#include "Rewards/MyExchangeGoodsVC.h"
#include "foundation/Json.h"
#include "ui/Button.h"
#include "ui/ListDriving.h"

namespace kv::test {
namespace {

// One goods item under the id given, sent at once (no courier), with the
// member's balance.
ScriptedAnswer goodsList(const std::string& id, const std::string& remain = "5") {
    return ScriptedAnswer::envelope(parseJSON(R"({"bean":"100","reputation":"80","remark":"","goods":[{"id":")" + id +
                                              R"(","name":"保温杯","beanCount":"10","remainCount":")" + remain +
                                              R"(","isOrder":"0","img":""}]})")
                                        .value());
}

// One exchanged goods item under the id given.
ScriptedAnswer myGoods(const std::string& id) {
    return ScriptedAnswer::envelope(
        parseJSON(R"({"mark":"客服电话 400-820-1234","userGoodsDetail":[{"id":")" + id +
                  R"(","name":"保温杯","goods":{"id":"1","name":"保温杯","img":"","isOrder":"0"}}]})")
            .value());
}

// One coupon of a group under the id given.
ScriptedAnswer couponList(const std::string& id) {
    return ScriptedAnswer::envelope(parseJSON(R"([{"id":")" + id +
                                              R"(","img":"","isCanDelete":"1","map":{"券号":"KV)" + id + R"("}}])")
                                        .value());
}

class RewardsFaults : public FaultRoadTest {
  protected:
    std::shared_ptr<ExchangeThingVC> openShop() {
        auto shop = ExchangeThingVC::init();
        navigation()->pushViewController(shop, false);
        RunLoop::main().advance(1);
        return shop;
    }
    std::shared_ptr<ExchangeThingVC> shownShop() const {
        return std::dynamic_pointer_cast<ExchangeThingVC>(navigation()->topViewController());
    }
    static std::vector<std::string> goodsIds(const ExchangeThingVC& shop) {
        std::vector<std::string> ids;
        for (const auto& goods : shop.cheapDataArray) ids.push_back(goods->exchangeId);
        return ids;
    }
    static bool shopLoadEnded(ExchangeThingVC& shop) {
        return ProgressOverlay::allOverlaysFor(*shop.view()).empty() && !shop.pullingDelegate()->isReloading();
    }
};

TEST_F(RewardsFaults, TheGoodsListAlertsEveryFailureAndTheNextPullShowsTheGoods) {
    std::shared_ptr<ExchangeThingVC> shop;
    runLoadRoad(
        {ApiType::GoodsList, [](const std::string& id) { return goodsList(id); }, [&](const std::string&) { shop = openShop(); },
         [&](const std::string& id) { return goodsIds(*shop) == std::vector<std::string>{id}; },
         [&] { return shop->cheapDataArray.empty(); }, [&] { return shopLoadEnded(*shop); },
         [&] {
             // A failed first page leaves a list the member can pull.
             settleScrolling(*shop->exchangeTableView);
             ASSERT_FALSE(std::isnan(pullDown(*shop->exchangeTableView, 80))) << "the empty list pulls";
         },
         [&] { leave(); }},
        4001);
}

TEST_F(RewardsFaults, MyExchangedGoodsAlertEveryFailureAndTheNextOpeningShowsThem) {
    server->answer(ApiType::GoodsList, goodsList("1"));
    auto shop = openShop();
    ASSERT_TRUE(until([&] { return shop->cheapDataArray.size() == 1 && shopLoadEnded(*shop); }));
    const auto mine = [] { return std::dynamic_pointer_cast<MyExchangeGoodsVC>(navigation()->topViewController()); };
    // The member opens the page from the shop's "我的兑换".
    const auto open = [&](const std::string& = {}) {
        ASSERT_TRUE(app->driver->tap(*shop->exchangeButton).ok());
        ASSERT_TRUE(until([&] { return mine() != nullptr; }));
    };
    runLoadRoad(
        {ApiType::ExchangedGoods, [](const std::string& id) { return myGoods(id); }, open,
         [&](const std::string& id) {
             auto page = mine();
             if (!page || page->exchangeArray.size() != 1) return false;
             auto goods = std::get_if<std::shared_ptr<ExchangeModel>>(&page->exchangeArray.front());
             return goods && (*goods)->exchangeId == id && !page->myExchangeScrollView->subviews().empty();
         },
         [&] { return mine() && mine()->exchangeArray.empty() && mine()->myExchangeScrollView->subviews().empty(); },
         [&] { return mine() && ProgressOverlay::allOverlaysFor(*mine()->view()).empty(); },
         [&] {
             navigation()->popViewControllerAnimated(false);
             RunLoop::main().advance(1);
             open();
         },
         [&] {
             while (navigation()->topViewController() != shop) navigation()->popViewControllerAnimated(false);
             RunLoop::main().advance(1);
             app->driver->settle();
         }},
        4101);
}

TEST_F(RewardsFaults, ACouponGroupsPageAlertsEveryFailureAndTheNextOpeningShowsTheCoupons) {
    std::shared_ptr<MyCouponVC> page;
    const auto open = [&](const std::string&) {
        page = MyCouponVC::init();
        page->name = "满减券";
        // The group's own address, at the service as it stands now: with the
        // connection gone, nothing answers there either.
        page->url = NetController::apiBaseAddress() + server->pathOfType(ApiType::CouponList);
        navigation()->pushViewController(page, false);
        RunLoop::main().advance(1);
    };
    runLoadRoad({.type = ApiType::CouponList,
                 .good = couponList,
                 .open = open,
                 .shows =
                     [&](const std::string& id) {
                         return page->couponArray.size() == 1 && page->couponArray.front()->couponId == id &&
                                page->myCouponScrollView->viewWithTag(100) &&
                                app->driver->showsText("点击查看优惠券详情，长按可删除");
                     },
                 .showsNothing =
                     [&] { return page->couponArray.empty() && !page->myCouponScrollView->viewWithTag(100); },
                 .loadingEnded = [&] { return ProgressOverlay::allOverlaysFor(*page->view()).empty(); },
                 .retry =
                     [&] {
                         // Nothing to pull on the page: the member opens it again.
                         leave();
                         open({});
                     },
                 .leave = [&] { leave(); }},
                4201);
}

TEST_F(RewardsFaults, AnExchangeConfirmedByFingerTipsEveryFailureAndTheNextTapExchanges) {
    server->answer(ApiType::GoodsList, goodsList("7", "50"));
    auto shop = openShop();
    ASSERT_TRUE(until([&] { return shop->cheapDataArray.size() == 1 && shopLoadEnded(*shop) && shop->isrequestFinist; }));
    // The row's exchange button, then the dialog's confirm.
    const auto confirm = [&] {
        auto cell = std::dynamic_pointer_cast<ExchangeThingCell>(shop->exchangeTableView->cellForRow({0, 0}));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(app->driver->tap(*cell->exchangeButton).ok());
        ASSERT_TRUE(until([&] { return shop->isDialogShown(); }));
        RunLoop::main().advance(1);
        app->driver->settle();
        const Status tapped = app->driver->tap(*shop->exchgenSubmitButton);
        if (!tapped.ok()) (void)app->driver->screenshot(outputDirectory() + "/rewards_faults_confirm.png");
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    };
    const auto remaining = [&] { return shop->cheapDataArray.empty() ? std::string() : shop->cheapDataArray[0]->remainCount; };
    int left = 49;
    // The success notice shows and the list comes again with what is left.
    const auto succeeded = [&] { return app->driver->showsText("兑换成功") && remaining() == std::to_string(left); };
    for (const Fault& fault : faultTable()) {
        SCOPED_TRACE(fault.name);
        failWith(fault, ApiType::Exchange);
        const std::size_t alerts = NetController::shownAlerts().size();
        const std::size_t sent = server->requestsOfType(ApiType::Exchange).size();
        const std::size_t lists = server->requestsOfType(ApiType::GoodsList).size();
        server->answer(ApiType::GoodsList, goodsList("7", std::to_string(left)));
        confirm();
        if (fault.kind == Fault::Kind::TicketExpiry) {
            logInAgainAnswering(ApiType::Exchange, ScriptedAnswer::envelope());
            EXPECT_TRUE(until(succeeded)) << "the resent exchange succeeds";
        } else {
            EXPECT_TRUE(until([&] { return tipText() == fault.errorText; })) << tipText();
            EXPECT_TRUE(until([&] { return shopLoadEnded(*shop); })) << "the loading ends";
            if (fault.kind == Fault::Kind::Answer) {
                EXPECT_EQ(server->requestsOfType(ApiType::Exchange).size(), sent + 1) << "one exchange";
            }
            EXPECT_EQ(server->requestsOfType(ApiType::GoodsList).size(), lists) << "the list is not asked again";
            EXPECT_NE(remaining(), std::to_string(left));
            EXPECT_FALSE(app->driver->showsText("兑换成功")) << "no success is reported";
            // The next confirm exchanges.
            restore(ApiType::Exchange, ScriptedAnswer::envelope());
            confirm();
            EXPECT_TRUE(until(succeeded)) << "the next tap exchanges";
        }
        EXPECT_TRUE(until([&] { return shopLoadEnded(*shop); }));
        EXPECT_FALSE(shop->isDialogShown());
        EXPECT_EQ(NetController::shownAlerts().size(), alerts) << "a tip, no alert";
        EXPECT_EQ(driving::topAlert(), nullptr);
        --left;
        // The notices of this case go before the next one's show.
        EXPECT_TRUE(until([&] { return tipText().empty() && !app->driver->showsText("兑换成功"); }));
    }
}

}  // namespace
}  // namespace kv::test

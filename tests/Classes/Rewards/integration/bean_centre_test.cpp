// The share-bean centre and the reward rule pages against the loopback
// service: the ways to earn beans, the balance following "UPDATEBEANS", the
// rows' roads, and which page each rule screen loads under which title.
#include <gtest/gtest.h>

#include "Foundation/ApiTypes.h"
#include "Foundation/WebSiteAddress.h"
#include "Publishing/CreateShareOrRequestViewController.h"
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/RunGameViewController.h"
#include "Rewards/RewardRulePages.h"
#include "Rewards/ShareBeansMainVC.h"
#include "Shell/TavorTabBar.h"
#include "Shell/invitationFriendsVC.h"
#include "foundation/NotificationCenter.h"
#include "rewards_support.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

class BeanCentre : public test::RewardsFixture {
  protected:
    // The balance and the name are handed to the centre before it is pushed; neither comes from
    // the service in these tests. It uses EXPECT rather than ASSERT because the helper returns a
    // value.
    std::shared_ptr<ShareBeansMainVC> open(long beans = 128) {
        auto centre = ShareBeansMainVC::init();
        centre->beans = beans;
        centre->name = "小林";
        // Counted before the push, since a test may open several centres and only a request beyond
        // this number belongs to the new one.
        const std::size_t asked = requests(ApiType::BeanWays);
        push(centre);
        // Its answer reloads the table: a finger waits for it, not for a row it replaces.
        EXPECT_TRUE(until([&] { return requests(ApiType::BeanWays) > asked; }));
        settle();
        driver->settle();
        return centre;
    }
    // A missing row gives "<no row>" rather than an empty string, so a check for "" passes only
    // when the row is there and shows no beans.
    std::string beansLine(const std::shared_ptr<ShareBeansMainVC>& centre, long row) {
        auto cell = std::dynamic_pointer_cast<ShareBeansMainCell>(centre->sharebeansTableView->cellForRow({0, row}));
        return cell ? cell->beansGetLbl->text() : "<no row>";
    }
};

TEST_F(BeanCentre, OnlyTheWaysTheServiceListsShowWhatTheyEarn) {
    server->answer(ApiType::BeanWays,
                   ScriptedAnswer::envelope(parse(R"([{"_type":"B","ways":"FORWARD_SHA","count":"2"},
                                                      {"_type":"B","ways":"UNKNOWN","count":"99"}])")));
    auto centre = open();
    ASSERT_TRUE(until([&] { return !centre->forwordCount.empty(); }));
    // Only FORWARD_SHA is both listed and known, and it fills row 1 with its count of 2. Rows 0
    // and 2 have no record and stay blank, and the 99 of the unknown code appears in none of the
    // three.
    EXPECT_EQ(beansLine(centre, 0), "");
    EXPECT_EQ(beansLine(centre, 1), "可获:2颗豆");
    EXPECT_EQ(beansLine(centre, 2), "");
    EXPECT_TRUE(driver->showsText("128个分享豆"));
    EXPECT_TRUE(driver->showsText("小林"));
    EXPECT_TRUE(driver->showsText("我的分享豆") || centre->title() == "我的分享豆");
}

// The codes map to rows: APPREVIEW to row 0, FORWARD_SHA to row 1, INVITE_FRI to row 2. APPREVIEW
// comes twice, with 5 and then 6, and the row shows 6.
TEST_F(BeanCentre, EveryWayShowsItsCountAndAFailureShowsNone) {
    server->answer(ApiType::BeanWays, ScriptedAnswer::envelope(parse(R"([{"ways":"APPREVIEW","count":"5"},
        {"ways":"FORWARD_SHA","count":"2"},{"ways":"INVITE_FRI","count":"10"},{"ways":"APPREVIEW","count":"6"}])")));
    auto centre = open();
    ASSERT_TRUE(until([&] { return !centre->invotionCount.empty(); }));
    EXPECT_EQ(beansLine(centre, 0), "可获:6颗豆") << "a later record of a code wins";
    EXPECT_EQ(beansLine(centre, 2), "可获:10颗豆");
    shot("bean_centre");
    navigation->popToRootViewControllerAnimated(false);

    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        // The good answer set at the top still stands, so the failure is served for one request
        // only and has to be set again in each round, before the centre opens.
        server->answerOnce(ApiType::BeanWays, failure.answer);
        const std::size_t before = requests(ApiType::BeanWays);
        // Alerts are compared with the number before opening, so any shown earlier do not count
        // against this round.
        const std::size_t alerts = NetController::shownAlerts().size();
        auto failed = open();
        ASSERT_TRUE(until([&] { return requests(ApiType::BeanWays) > before; }));
        settle();
        driver->settle();
        // The rows themselves stay when the request fails; only the line with the beans is blank,
        // and the check on "发布分享" confirms that the table is still drawn.
        for (long row = 0; row < 3; ++row) EXPECT_EQ(beansLine(failed, row), "");
        EXPECT_TRUE(driver->showsText("发布分享"));
        EXPECT_EQ(NetController::shownAlerts().size(), alerts) << "no message";
        navigation->popToRootViewControllerAnimated(false);
    }
}

TEST_F(BeanCentre, ANewBalanceReachesTheCentreButNotTheExchangeItOpens) {
    auto centre = open(128);
    // The notification carries the new balance itself, not a difference: 98 posted over 128 shows
    // 98. It changes what the centre displays, while the shop opened below still starts from the
    // 128 given at opening.
    NotificationCenter::defaultCenter().post(kUpdateBeansNotification, nullptr,
                                             Value::dictionary({{kUpdateBeansBalanceKey, 98}}));
    driver->settle();
    EXPECT_TRUE(driver->showsText("98个分享豆"));
    // The shop's own list is held back: what it starts from is the centre's balance.
    ScriptedAnswer late = ScriptedAnswer::envelope(Value::dictionary());
    // The delay keeps the shop's own answer away until after its starting balance has been read.
    late.delaySeconds = 1;
    server->answer(ApiType::GoodsList, late);
    ASSERT_TRUE(driver->tap("兑换专区").ok());
    auto shop = top<ExchangeThingVC>();
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->beans(), 128);
}

TEST_F(BeanCentre, TheRowsGoWhereTheySay) {
    struct Case {
        const char* row;
        // Gets the screen on top of the stack and says whether it is the expected one. It is asked
        // again and again while the push is under way, so it has to return false, not fail, for
        // any other screen.
        std::function<bool(const std::shared_ptr<ViewController>&)> reached;
    };
    const Case cases[] = {
        {"发布分享",
         [](const auto& s) {
             auto create = std::dynamic_pointer_cast<CreateShareOrRequestViewController>(s);
             return create && create->typeCtr == 0;
         }},
        {"邀请好友", [](const auto& s) { return std::dynamic_pointer_cast<invitationFriendsVC>(s) != nullptr; }},
        {"去抽奖,赢取丰厚大奖",
         [](const auto& s) { return std::dynamic_pointer_cast<RunGameViewController>(s) != nullptr; }},
        {"分享豆规则",
         [](const auto& s) {
             // The class alone is not enough here, because the same screen can load another page
             // when its htmlType is set; the address settles which one was opened.
             auto rules = std::dynamic_pointer_cast<ShareBeansRulesVC>(s);
             return rules && rules->pageAddress() == webSiteBaseAddress() + "pointRules";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Each case opens its own centre and pops back to the root afterwards, so a tap never
        // meets rows left by the case before.
        auto centre = open();
        ASSERT_TRUE(driver->tap(c.row).ok());
        ASSERT_TRUE(until([&] { return c.reached(navigation->topViewController()); }));
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    // Forwarding starts from the channel page: the tab bar is told, the stack goes back to its root.
    int told = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        this, TavorTabBar::kSelectMainPageNotification, [&](const Notification&) { ++told; });
    open();
    ASSERT_TRUE(driver->tap("转发").ok());
    // The forwarding row pops the centre it belongs to, so the wait is for the root to be on top
    // again. The notification must have been posted exactly once by then.
    ASSERT_TRUE(until([&] { return navigation->topViewController() == root; }));
    EXPECT_EQ(told, 1);
    NotificationCenter::defaultCenter().removeObserver(token);
}

// --- The rule pages -----------------------------------------------------------------------------

class RulePages : public test::RewardsFixture {};

TEST_F(RulePages, EachScreenLoadsItsPageUnderItsTitle) {
    const std::string base = webSiteBaseAddress();
    // htmlType chooses the page and htmlTitle the heading: "WISHBEAN" leads to the reward bean
    // page. The next screen sets no type and an empty title, and falls back to "pointRules" under
    // "分享豆规则".
    auto wish = ShareBeansRulesVC::init();
    wish->htmlType = "WISHBEAN";
    wish->htmlTitle = "关于悬赏豆";
    auto emptyTitle = ShareBeansRulesVC::init();
    emptyTitle->htmlTitle = "";
    // The code set here appears twice in the rules address, in the file name and in the query, but
    // only in the query of the winners' address.
    auto rules = RunGameRegulationVC::init();
    rules->goodsListTitleStr = "ABC";
    auto winners = HaveAwareUersNameVC::init();
    winners->goodsListTitleStr = "ABC";
    auto hostile = RunGameRegulationVC::init();
    // In an address "&" starts a new parameter and "#" a fragment, so both must be escaped:
    // "A&B#1" becomes "A%26B%231", in the file name as well as in the query.
    hostile->goodsListTitleStr = "A&B#1";
    // The screens above are made before this login and still give userid=42, so the id is read
    // when the address is built, not when the screen is created.
    logIn("42", "T-42");
    struct Case {
        std::shared_ptr<RewardRulePage> screen;
        const char* title;
        const char* path;  // after the base address
    };
    const Case cases[] = {
        {wish, "关于悬赏豆", "wap/aboutRewardBean.html"},
        {emptyTitle, "分享豆规则", "pointRules"},
        {HowToCalculateVC::init(), "如何计算碳排放", "wap/redd.html"},
        {IntroduceSmallRedFlowsVC::init(), "关于小红花", "flowerRules"},
        {IntrodeceRankListVC::init(), "关于爱心积分", "pointRules"},
        {aboutCarbonVC::init(), "关于碳排放", "wap/aboutRedd.html"},
        {rules, "抽奖规则", "wap/lotteryRules_ABC.html?code=ABC&userid=42"},
        {winners, "中奖名单", "wap/lotteryList.html?code=ABC"},
        // A code holding "&" or "#" stays inside its value.
        {hostile, "抽奖规则", "wap/lotteryRules_A%26B%231.html?code=A%26B%231&userid=42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared before the push so that the first request seen afterwards belongs to this screen
        // and not to the one before.
        server->clearRecords();
        push(c.screen);
        EXPECT_EQ(c.screen->title(), c.title);
        EXPECT_EQ(c.screen->pageAddress(), base + c.path);
        ASSERT_TRUE(until([&] { return !server->requests().empty(); }));
        const auto sent = server->requests().back();
        EXPECT_EQ(sent.method, "GET");
        // The overlay leaves when the load has ended; waiting for it keeps one page's load from
        // running on into the next case.
        ASSERT_TRUE(until([&] { return !ProgressOverlay::overlayFor(*c.screen->view()); }));
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(RulePages, AFailedPageHidesTheOverlayAndTellsTheNetworkIsWeak) {
    // The path matches the page this screen loads, "flowerRules" after the base address, so the
    // dropped answer hits the page itself.
    server->answerPath("/flowerRules", ScriptedAnswer::drop());
    auto page = IntroduceSmallRedFlowsVC::init();
    push(page);
    ASSERT_TRUE(driver->waitForText("亲，网络不给力！"));
    EXPECT_FALSE(ProgressOverlay::overlayFor(*page->view()));
    EXPECT_EQ(navigation->topViewController(), page) << "the screen stays, empty";
}

TEST_F(RulePages, TheLevelPageLoadsWithoutOverlayOrTip) {
    server->answerPath("/wap/pointRules.html", ScriptedAnswer::drop());
    auto page = LevelInfoViewController::init();
    push(page);
    EXPECT_EQ(page->title(), "等级图标说明");
    // The request has to be seen first: without it, the missing tip and overlay below would also
    // hold for a page that never tried to load.
    ASSERT_TRUE(until([&] { return !server->requests().empty(); }));
    settle();
    driver->settle();
    EXPECT_FALSE(driver->showsText("亲，网络不给力！"));
    EXPECT_FALSE(ProgressOverlay::overlayFor(*page->view()));
}

}  // namespace
}  // namespace kv

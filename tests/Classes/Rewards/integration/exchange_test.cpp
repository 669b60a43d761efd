// The exchange shop and what it leads to, against the loopback service: the
// credit and balance gates, the quantity dialog's checks, an exchange made at
// once and one through the receiver form with its 13 keys, the pull that
// waits for a pending page, my exchanged goods and a coupon page with its
// own addresses, and what each failure leaves.
#include <gtest/gtest.h>

#include <map>

#include "../../../support/TypingEnds.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/GlobalDataManager.h"
#include "Rewards/CouponModel.h"
#include "Rewards/ExchangeModel.h"
#include "Rewards/ExchangeThingVC.h"
#include "Rewards/MyCouponVC.h"
#include "Rewards/MyExchangeGoodsVC.h"
#include "Rewards/RewardAddressForms.h"
#include "Rewards/ShareBeansMainVC.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "rewards_support.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/DrawnLayout.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

// The counts and the isOrder flag go in as JSON strings, as the number texts given. The arguments
// are pasted into the JSON unescaped, so they must not hold quotes or backslashes. isOrder "1"
// sends the exchange through the receiver form, and "0" makes it at once.
Value goods(const std::string& id, const std::string& beanCount, const std::string& remain, const std::string& isOrder) {
    return parse(R"({"id":")" + id + R"(","name":"保温杯)" + id + R"(","beanCount":")" + beanCount +
                 R"(","remainCount":")" + remain + R"(","isOrder":")" + isOrder + R"(","img":""})");
}

// One list answer carries the rows together with the member's balance, reputation and the rules
// text, so a test changes the balance by changing the list answer. The default reputation of 80
// clears the threshold of 5 that SetUp serves.
Value goodsPage(const std::vector<Value>& rows, const std::string& bean, const std::string& reputation = "80",
                const std::string& remark = "") {
    Value list = Value::array();
    for (const auto& row : rows) list.append(row);
    return Value::dictionary({{"goods", list}, {"bean", bean}, {"reputation", reputation}, {"remark", remark}});
}

// lowRPCannotLE is the lowest reputation that may still exchange: with "5", a reputation of 3 is
// stopped and 5 passes.
Value rpArguments(const std::string& lowRPCannotLE) {
    return Value::dictionary({{"lowRPInSC", Value::dictionary({{"lowRPCannotLE", lowRPCannotLE}})}});
}

// The helpers build on each other: openReceiverForm goes through openShop and tapExchange, and
// closeDialog undoes what tapExchange opened. A test must set its GoodsList answer before calling
// openShop, because the shop asks for its list as it is pushed and openShop waits for an exact
// number of rows.
class ExchangeScreens : public test::RewardsFixture {
  protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        // This is a standing answer, so the shop gets a threshold of 5 on repeated appearances
        // too. A test that needs another threshold for one appearance queues it with answerOnce.
        // The base SetUp has to run first because it provides the server.
        server->answer(ApiType::SystemArguments, ScriptedAnswer::envelope(rpArguments("5")));
    }
    // The shop with its first page and this appearance's arguments in.
    std::shared_ptr<ExchangeThingVC> openShop(long rows) {
        auto shop = ExchangeThingVC::init();
        // The starting balance of 128 differs from the balances the lists send, so a test that
        // later reads 96 or 60 knows the figure came from the answer.
        shop->setBeans(128);
        push(shop);
        // Three things have to be over before a tap counts: the arguments are in, the rows are in,
        // and the loading overlay, which would take the finger, is gone. These are EXPECT checks
        // because gtest's ASSERT cannot be used in a function that returns a value, so a shop
        // comes back even when the wait fails.
        EXPECT_TRUE(until([&] {
            return shop->isrequestFinist && static_cast<long>(shop->cheapDataArray.size()) == rows &&
                   !ProgressOverlay::overlayFor(*shop->view());
        }));
        return shop;
    }
    // The cast gives null when the row has no cell of this class, so callers check the result
    // before using it.
    std::shared_ptr<ExchangeThingCell> cell(const std::shared_ptr<ExchangeThingVC>& shop, long row) {
        return std::dynamic_pointer_cast<ExchangeThingCell>(shop->exchangeTableView->cellForRow({0, row}));
    }
    void tapExchange(const std::shared_ptr<ExchangeThingVC>& shop, long row) {
        auto c = cell(shop, row);
        // A fatal failure here ends this helper but not the test that called it. The test goes on,
        // and its own checks on the dialog then fail.
        ASSERT_TRUE(c);
        ASSERT_TRUE(driver->tap(*c->exchangeButton).ok());
        driver->settle();
    }
    // The receiver form of the shop's only thing with `count` of it chosen,
    // once the member's address book is in; `shop` keeps the shop below it.
    std::shared_ptr<ExchangeAddressVC> openReceiverForm(int count = 1, std::shared_ptr<ExchangeThingVC>* below = nullptr) {
        auto shop = openShop(1);
        if (below) *below = shop;
        tapExchange(shop, 0);
        // The dialog opens with a quantity of 1, so a count of 2 takes one tap on the plus button
        // and a count of 1 takes none.
        for (int i = 1; i < count; ++i) EXPECT_TRUE(driver->tap(*shop->addButton).ok());
        EXPECT_TRUE(driver->tap(*shop->exchgenSubmitButton).ok());
        std::shared_ptr<ExchangeAddressVC> form;
        // The predicate stores the form as it polls, so the pointer returned is the one that met
        // the condition. The request count is needed beside the overlay check, since a form that
        // had not yet asked for the address book would show no overlay either.
        EXPECT_TRUE(until([&] {
            form = top<ExchangeAddressVC>();
            return form && requests(ApiType::AddressList) > 0 && !ProgressOverlay::overlayFor(*form->view());
        }));
        return form;
    }
    // A tap on the dimmed screen beside the quantity dialog closes it.
    void closeDialog(const std::shared_ptr<ExchangeThingVC>& shop) {
        // The dimming view is found by its tag and is there while the dialog is. The point (20,
        // 20) lies near its corner, clear of the card, and converting to a null view gives window
        // coordinates, which tapAt takes.
        auto dimming = shop->view()->viewWithTag(ExchangeThingVC::kDimmingTag);
        ASSERT_TRUE(dimming);
        ASSERT_TRUE(driver->tapAt(dimming->convertPointTo({20, 20}, nullptr)).ok());
        driver->settle();
        EXPECT_FALSE(shop->isDialogShown());
    }
};

TEST_F(ExchangeScreens, TheListAnnouncesTheBalanceAndShowsTheRules) {
    server->answer(ApiType::GoodsList,
                   ScriptedAnswer::envelope(goodsPage({goods("1", "10", "5", "0"), goods("2", "30", "2", "1")}, "96",
                                                      "80", "兑换规则一\\n兑换规则二")));
    // Starting at -1 keeps "nothing announced" apart from an announced balance of 0.
    long announced = -1;
    // The observer has to be in place before the shop opens, because the balance is announced when
    // the first page arrives. It is removed straight after, as its callback writes to a local of
    // this test.
    auto token = NotificationCenter::defaultCenter().addObserver(this, kUpdateBeansNotification, [&](const Notification& n) {
        announced = n.userInfo[kUpdateBeansBalanceKey].integerValue();
    });
    auto shop = openShop(2);
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(announced, 96);
    EXPECT_EQ(shop->beans(), 96);
    // The service sends the line break as two characters, a backslash and an n. The shop has to
    // turn them into a real line break before showing the rules.
    EXPECT_EQ(shop->remarkLaber->text(), "兑换规则一\n兑换规则二");
    EXPECT_EQ(UserDefaults::standard()->integerForKey(kReputionNumKey), 80);
    // sPage holds the page to ask for next, so it already reads 2 while the request that filled
    // the list said 1.
    EXPECT_EQ(shop->sPage, 2);
    const auto sent = server->requestsOfType(ApiType::GoodsList).back();
    EXPECT_EQ(sent.field("sPage"), std::string("1"));
    EXPECT_EQ(sent.field("pageSize"), std::string("50"));
    EXPECT_EQ(server->requestsOfType(ApiType::SystemArguments).back().field("type"), std::string("RP"));
    EXPECT_EQ(cell(shop, 0)->costNumLbl->text(), "需要10颗分豆");
    EXPECT_EQ(cell(shop, 1)->remainingLbl->text(), "剩余数量:2");
    shot("exchange");
}

TEST_F(ExchangeScreens, TheRulesBoxSitsAtTheBottomLineUnlessTheRowsReachIt) {
    // One row leaves room: the box is pinned on the screen. Four rows reach the
    // bottom line: the box goes below them, never over the last one.
    for (long count : {1L, 4L}) {
        SCOPED_TRACE(count);
        std::vector<Value> rows;
        for (long i = 1; i <= count; ++i) rows.push_back(goods(std::to_string(i), "10", "5", "0"));
        server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage(rows, "96")));
        auto shop = openShop(count);
        auto& table = *shop->exchangeTableView;
        // The row and the box can live in different views, the box being either the table's footer
        // or a view of the screen itself. Both frames are converted to the shop view's
        // coordinates, since comparing them raw would mean nothing.
        const Rect lastRow = shop->view()->convertRectFrom(table.rectForRow({0, count - 1}), &table);
        const Rect box = shop->view()->convertRectFrom(shop->declareTextView->bounds(), shop->declareTextView.get());
        // With one row the box must not be the footer, and with four it must be. Checking both
        // sides of the comparison catches a box that stays in one place whatever the row count.
        EXPECT_EQ(table.tableFooterView() == shop->declareTextView, count == 4);
        EXPECT_GE(box.origin.y, lastRow.maxY()) << "the box covers the last row";
        if (count == 4) shot("exchange_four_goods");
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(ExchangeScreens, TheGatesStopAnExchangeBeforeTheDialog) {
    struct Case {
        const char* reputation;
        const char* balance;
        const char* cost;
        const char* tip;    // the credit tip, or nothing
        const char* alert;  // the balance alert, or nothing
    };
    // In the first two cases one gate is far from its limit while the other fails: reputation 3
    // under 5 with a balance of 100, then a balance of 9 under a cost of 10 with reputation 80.
    // The last case sits exactly on both limits, 5 and 10, which shows that equal values pass.
    const Case cases[] = {
        {"3", "100", "10", "亲，您的信用提升到5就可以抽奖、兑奖了，加油吧！", nullptr},
        {"80", "9", "10", nullptr, "你的分享豆数量不足以兑换该物品，赚到分享豆再来吧."},
        {"", "100", "10", "亲，您的信用提升到5就可以抽奖、兑奖了，加油吧！", nullptr},  // no reputation counts as 0
        {"5", "10", "10", nullptr, nullptr},                                       // both just pass
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("reputation ") + c.reputation + " balance " + c.balance);
        server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("1", c.cost, "5", "0")}, c.balance,
                                                                             c.reputation)));
        auto shop = openShop(1);
        tapExchange(shop, 0);
        if (c.tip) {
            EXPECT_TRUE(driver->waitForText(c.tip));
        }
        if (c.alert) {
            ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
            EXPECT_EQ(driving::topAlert()->title(), "温馨提示");
            EXPECT_EQ(driving::topAlert()->message(), c.alert);
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        }
        // The dialog is expected exactly when a case names neither a tip nor an alert, so a gate
        // that shows its message but still opens the dialog fails here.
        EXPECT_EQ(shop->isDialogShown(), !c.tip && !c.alert);
        if (shop->isDialogShown()) closeDialog(shop);
        navigation->popToRootViewControllerAnimated(false);
        // Two cases expect the same tip. Moving the clock on gives the words of one round time to
        // go, so that they are not taken for the words of a later one.
        driver->advance(2);
    }
}

TEST_F(ExchangeScreens, TheQuantityIsCheckedAgainstStockAndBalance) {
    // At a price of 10 and a balance of 25, row 0 is limited by its stock of 2, row 1 by the
    // balance, since three cost 30, and row 2 by having no stock at all.
    server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage(
                                           {goods("1", "10", "2", "0"), goods("2", "10", "5", "0"), goods("3", "10", "0", "0")},
                                           "25")));
    auto shop = openShop(3);
    struct Step {
        long row;
        const char* action;  // "open", "+", "-", or a typed quantity
        const char* line;
        bool enabled;
    };
    // The steps run in order on one open dialog, so the quantity carries over until the next
    // "open". The second plus on row 0 takes it from 2 to 3. That costs 30, beyond the balance of
    // 25 as well as the stock, and the line shown is the range one: stock is checked before
    // balance.
    const Step steps[] = {
        {0, "open", "共消耗分享豆10颗", true},
        {0, "-", "共消耗分享豆10颗", true},  // minus at 1 does nothing
        {0, "+", "共消耗分享豆20颗", true},
        {0, "+", "请输入数据范围在1-2之间", false},
        {0, "0", "请输入数据范围在1-2之间", false},
        {0, "-4", "请输入数据范围在1-2之间", false},
        {1, "open", "共消耗分享豆10颗", true},
        {1, "3", "分享豆为30颗,你的分享豆不足", false},
        {1, "2", "共消耗分享豆20颗", true},
        // None left: the dialog opens with its confirm button disabled.
        {2, "open", "请输入数据范围在1-0之间", false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.row) + " " + s.action);
        const std::string action = s.action;
        if (action == "open") {
            // "open" starts from a closed dialog, so one left from the row before is closed first.
            // The quantity must be back at 1 afterwards, whatever was typed for the earlier row.
            if (shop->isDialogShown()) closeDialog(shop);
            driver->advance(1);
            tapExchange(shop, s.row);
            driver->advance(1);
            ASSERT_TRUE(shop->isDialogShown());
            EXPECT_EQ(shop->beansTextField->text(), "1");
        } else if (action == "+") {
            ASSERT_TRUE(driver->tap(*shop->addButton).ok());
        } else if (action == "-") {
            ASSERT_TRUE(driver->tap(*shop->subButton).ok());
        } else {
            retype(*shop->beansTextField, action);
        }
        driver->settle();
        EXPECT_EQ(shop->coatThingLbl->text(), s.line);
        EXPECT_EQ(shop->exchgenSubmitButton->isEnabled(), s.enabled);
    }
    // Ending the typing puts the key pad away, so it does not stand in the picture of the dialog.
    shop->view()->endEditing(true);
    driver->settle();
    shot("exchange_dialog");

    // A cost beyond 32 bits must not wrap into an affordable one.
    closeDialog(shop);
    navigation->popToRootViewControllerAnimated(false);
    // Three at 2000000000 cost 6000000000. Cut to 32 bits that would be 1705032704, less than the
    // balance of 3000000000, and the confirm button would wrongly be enabled. The balance itself
    // is also beyond a signed 32-bit number, so both figures need the wider type.
    server->answer(ApiType::GoodsList,
                   ScriptedAnswer::envelope(goodsPage({goods("4", "2000000000", "9", "0")}, "3000000000")));
    auto dear = openShop(1);
    tapExchange(dear, 0);
    ASSERT_TRUE(dear->isDialogShown());
    EXPECT_EQ(dear->coatThingLbl->text(), "共消耗分享豆2000000000颗");
    retype(*dear->beansTextField, "3");
    EXPECT_EQ(dear->coatThingLbl->text(), "分享豆为6000000000颗,你的分享豆不足");
    EXPECT_FALSE(dear->exchgenSubmitButton->isEnabled());
}

TEST_F(ExchangeScreens, GoodsNotSentAreExchangedAtOnceAndTheListStartsAgain) {
    server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("7", "10", "5", "0")}, "100")));
    auto shop = openShop(1);
    tapExchange(shop, 0);
    ASSERT_TRUE(driver->tap(*shop->addButton).ok());
    // The list answer changes after the shop has loaded and before the confirm tap, so the reload
    // is the one that gets it. The figures fit an exchange of two: 100 less 2 times 10 leaves 80,
    // and a stock of 5 leaves 3.
    server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("7", "10", "3", "0")}, "80")));
    long announced = -1;
    auto token = NotificationCenter::defaultCenter().addObserver(this, kUpdateBeansNotification, [&](const Notification& n) {
        announced = n.userInfo[kUpdateBeansBalanceKey].integerValue();
    });
    ASSERT_TRUE(driver->tap(*shop->exchgenSubmitButton).ok());
    // The balance of 80 comes with the reloaded list, so this wait covers both the exchange and
    // the list request that follows it.
    ASSERT_TRUE(until([&] { return announced == 80; }));
    NotificationCenter::defaultCenter().removeObserver(token);
    const auto sent = server->requestsOfType(ApiType::Exchange).back();
    EXPECT_EQ(sent.field("goodsId"), std::string("7"));
    EXPECT_EQ(sent.field("count"), std::string("2"));
    EXPECT_EQ(sent.field("userId"), std::string("10001"));
    // The shop would have asked for page 2 next. After an exchange it starts again at page 1,
    // since the stock and balance it shows are out of date.
    EXPECT_EQ(server->requestsOfType(ApiType::GoodsList).back().field("sPage"), std::string("1"));
    EXPECT_FALSE(shop->view()->viewWithTag(ExchangeThingVC::kDimmingTag));
    // One row with the new stock shows that the reload replaced the old rows. Appending would have
    // left two entries for the same goods.
    ASSERT_TRUE(until([&] { return shop->cheapDataArray.size() == 1 && shop->cheapDataArray[0]->remainCount == "3"; }));

    // A refused exchange says why, in a tip; the list is not asked again.
    const std::map<std::string, std::string> why = {
        {"refused", "服务繁忙"}, {"dropped", "亲，网络不给力哦~"}, {"unparsable", "网络不给力哦，亲~"}};
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        driver->advance(2);
        server->answerOnce(ApiType::Exchange, failure.answer);
        // Both counts are taken before the tap. The exchange count tells when this round's request
        // has gone out, and the list count must be unchanged at the end of the round.
        const std::size_t lists = requests(ApiType::GoodsList);
        const std::size_t exchanges = requests(ApiType::Exchange);
        tapExchange(shop, 0);
        ASSERT_TRUE(driver->tap(*shop->exchgenSubmitButton).ok());
        ASSERT_TRUE(until([&] { return requests(ApiType::Exchange) > exchanges; }));
        const std::string& tip = why.at(failure.name);
        EXPECT_TRUE(driver->waitForText(tip));
        ASSERT_TRUE(answered());
        ASSERT_TRUE(until([&] { return !ProgressOverlay::overlayFor(*shop->view()); }));
        // A wrongly started reload would come a little after the refusal. Settling first gives it
        // the chance to show up in the count checked below.
        settle();
        driver->settle();
        EXPECT_EQ(requests(ApiType::GoodsList), lists);
    }
}

TEST_F(ExchangeScreens, AFailedListKeepsRowsPageAndBalance) {
    server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("1", "10", "5", "0")}, "60")));
    auto shop = openShop(1);
    // The one row leaves the rules box pinned low over the list: a finger on
    // the box drags the list (the pulls below start there).
    ASSERT_EQ(shop->declareTextView->superview(), shop->view().get());
    const Rect box = shop->declareTextView->convertRectTo(shop->declareTextView->bounds(), nullptr);
    // The point is in the middle of the box, yet the hit test has to return the table, so the box
    // lets touches through to the list under it.
    EXPECT_EQ(window->hitTest({box.midX(), box.midY()}, nullptr), shop->exchangeTableView);
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::GoodsList, failure.answer);
        // A failed list is reported by an alert, whereas a refused exchange shows a tip. The
        // growth of the alert count therefore marks the moment this round's failure has been
        // handled.
        const std::size_t alerts = NetController::shownAlerts().size();
        const std::size_t lists = requests(ApiType::GoodsList);
        ASSERT_TRUE(pullUpList(*shop->exchangeTableView)) << "the short list takes no finger";
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > alerts; }));
        // lists was the count before the pull, so at(lists) is the first request the pull made. It
        // asks for page 2 in each round, because a failure must not move sPage on.
        EXPECT_EQ(server->requestsOfType(ApiType::GoodsList).at(lists).field("sPage"), std::string("2"));
        ASSERT_TRUE(answered());
        ASSERT_TRUE(until([&] { return !ProgressOverlay::overlayFor(*shop->view()); }));
        EXPECT_EQ(shop->cheapDataArray.size(), 1u);
        EXPECT_EQ(shop->sPage, 2);
        EXPECT_EQ(shop->beans(), 60);
    }
}

TEST_F(ExchangeScreens, APullWaitsForThePageOnItsWay) {
    server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("1", "10", "5", "0")}, "60")));
    auto shop = openShop(1);
    // The gate keeps page 2 on the server until the test opens it, which makes the time in which
    // further pulls must be ignored as long as the test needs.
    auto gate = holdNextAnswer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("2", "10", "5", "0")}, "60")));
    const std::size_t before = requests(ApiType::GoodsList);
    ASSERT_TRUE(pullUpList(*shop->exchangeTableView));
    ASSERT_TRUE(until([&] { return gate->held() == 1; }));
    // Pulls again while page 2 is out, up and down (the loading overlay takes
    // the finger): they ask for nothing.
    pullUpList(*shop->exchangeTableView);
    // The results of these two pulls are left unchecked on purpose, since the overlay may keep the
    // finger from the list. What counts is the number of requests after the gate opens.
    pullDownList(*shop->exchangeTableView);
    gate->open();
    ASSERT_TRUE(until([&] { return shop->cheapDataArray.size() == 2; }));
    ASSERT_TRUE(answered());
    settle();
    driver->settle();
    // One request came from the first pull and none from the other two. The second row then joins
    // the first, and sPage moves from 2 to 3 once.
    EXPECT_EQ(requests(ApiType::GoodsList), before + 1);
    EXPECT_EQ(server->requestsOfType(ApiType::GoodsList).back().field("sPage"), std::string("2"));
    EXPECT_EQ(shop->cheapDataArray.size(), 2u);
    EXPECT_EQ(shop->sPage, 3);
}

TEST_F(ExchangeScreens, ATapWaitsForThisAppearancesArgumentsWithoutBlocking) {
    // The reputation of 3 lies between the two thresholds: below the 5 of the first appearance and
    // above the 2 that arrives late. Which threshold was used can therefore be read from whether
    // the dialog opens or the tip shows.
    server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("1", "10", "5", "0")}, "60", "3")));
    auto shop = openShop(1);
    // The next appearance's arguments come late and lower the threshold.
    ScriptedAnswer late = ScriptedAnswer::envelope(rpArguments("2"));
    late.delaySeconds = 0.5;
    server->answerOnce(ApiType::SystemArguments, late);
    // Pushing a blank screen and popping it makes the same shop appear again, and that is what
    // makes it ask for new arguments.
    push(std::make_shared<ViewController>());
    navigation->popViewControllerAnimated(false);
    driver->settle();
    // The flag has to drop as soon as the shop reappears. If it stayed true from the first
    // appearance, the tap below would be judged by the old threshold.
    EXPECT_FALSE(shop->isrequestFinist);
    tapExchange(shop, 0);
    // This check runs while the answer is still on its way, so it also shows that the tap returned
    // without waiting. The held tap then opens the dialog by itself, with no second tap from the
    // test.
    EXPECT_FALSE(shop->isDialogShown()) << "held, not refused by the old threshold";
    ASSERT_TRUE(until([&] { return shop->isDialogShown(); }));
    EXPECT_FALSE(driver->showsText("亲，您的信用提升到5就可以抽奖、兑奖了，加油吧！"));
}

// A default entry without a district (the picker's hand-typed row leaves it
// so) still fills the region from the book: its joined region stays whole.
TEST_F(ExchangeScreens, ADefaultWithoutDistrictFillsTheRegionFromTheBook) {
    server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("9", "10", "5", "1")}, "100")));
    // The form could also take a region from these defaults. Removing them means the text found in
    // the region field can come from nowhere but the address book.
    for (const char* key : {"kCachedProvinceIdKey", "kCachedProvinceNameKey", "kCachedCityIdKey", "kCachedCityNameKey",
                            "kCachedDistrictIdKey", "kCachedDistrictNameKey", "kCachesDetailAddress"})
        UserDefaults::standard()->removeObjectForKey(key);
    // The district's id and name are sent as empty values with their keys still present, and flag
    // "1" makes this entry the default one.
    server->answer(ApiType::AddressList,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"count", "1"},
                        {"uaInfos", Value::array({Value::dictionary(
                                        {{"id", "804"}, {"realName", "阿芳"}, {"phone", "13800000003"}, {"flag", "1"},
                                         {"detailAddress",
                                          Value::dictionary({{"provinceId", "51"}, {"provinceName", "四川"},
                                                             {"cityId", "5101"}, {"cityName", "成都"},
                                                             {"districtId", Value()}, {"districtName", Value()},
                                                             {"address", "人民南路一段86号"}})}})})}})));
    auto form = openReceiverForm();
    ASSERT_TRUE(form);
    driver->settle();
    shot("exchange_form_default_without_district");
    EXPECT_TRUE(driver->showsText("阿芳"));
    EXPECT_TRUE(driver->showsText("人民南路一段86号"));
    // The field's text is one leading space followed by the names joined without separators. The
    // empty district adds nothing, neither a placeholder nor a trailing space.
    EXPECT_EQ(form->regionField->text(), " 四川成都");
}

TEST_F(ExchangeScreens, GoodsSentByCourierGoThroughTheReceiverFormWithThirteenKeys) {
    server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("9", "10", "5", "1")}, "100")));
    for (const char* key : {"kCachedProvinceIdKey", "kCachedProvinceNameKey", "kCachedCityIdKey", "kCachedCityNameKey",
                            "kCachedDistrictIdKey", "kCachedDistrictNameKey", "kCachesDetailAddress"})
        UserDefaults::standard()->removeObjectForKey(key);
    std::shared_ptr<ExchangeThingVC> shop;
    auto form = openReceiverForm(2, &shop);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->exchangeId, "9");
    EXPECT_EQ(form->count, 2);
    EXPECT_EQ(form->title(), "收件地址");

    // The checks in their order, each met by typing and a tap on ✓: the
    // region is left unchosen first, then picked for the rest.
    struct Check {
        const char* name;
        const char* phone;
        const char* detail;
        const char* tip;
    };
    // This check has to run before a region is picked, because it depends on the region still
    // being unchosen. The other three fields are filled so that nothing else can be what stops it.
    const Check withoutRegion{"小林", "13800000000", "漕溪北路88号", "请选择所在区"};
    // Empty and blank are different for the phone: nothing typed asks for a number, while three
    // spaces count as a wrong one. For the detailed address, two line breaks alone count as
    // nothing entered.
    const Check checks[] = {
        {"", "13800000000", "漕溪北路88号", "请输入收件人姓名"},
        {"小林", "", "漕溪北路88号", "请输入手机号码"},
        {"小林", "   ", "漕溪北路88号", "请输入正确的手机号"},
        {"小林", "13800000000", "\n\n", "请输入详细地址"},
    };
    auto done = rightBarButton(*form);
    ASSERT_TRUE(done);
    const auto check = [&](const Check& c) {
        SCOPED_TRACE(c.tip);
        retype(*form->nameField, c.name);
        retype(*form->phoneField, c.phone);
        retype(*form->placeHolderTextView, c.detail);
        expectRefusedWith(*form, c.tip, ApiType::Exchange);
    };
    check(withoutRegion);
    ASSERT_TRUE(tapMiddleOf(*form->regionField).ok());
    driver->settle();
    pickRegion({"浙江", "杭州", "西湖区"});
    // The picker has to be off the screen before the next checks type into the form beneath it.
    ASSERT_TRUE(until([&] { return !form->presentedViewController(); }));
    for (const Check& c : checks) check(c);
    auto region = std::make_shared<ItemAddressModel>();
    region->provinceId = "31";
    region->provinceName = "上海市";
    region->cityId = "3101";
    region->cityName = "上海市";
    region->districtId = "310104";
    region->districtName = "徐汇区";
    // A region without its province is not complete.
    auto partial = std::make_shared<ItemAddressModel>(*region);
    // The copy loses its province id but keeps the name, so the region still looks whole on the
    // screen. The refusal shows that completeness is judged by the ids too.
    partial->provinceId.clear();
    form->showRegion(partial);
    form->placeHolderTextView->setText("漕溪北路88号");
    ASSERT_TRUE(driver->tap(*done).ok());
    EXPECT_TRUE(driver->waitForText("地址填写不完整"));
    // This covers the whole series of refused attempts up to here: not one of them may have
    // reached the service.
    EXPECT_EQ(requests(ApiType::Exchange), 0u);

    // The member's way: every field typed, the region chosen from the middle of its field.
    fillReceiverForm(*form, "文三路90号");
    // A fatal failure inside fillReceiverForm returns from that helper alone. Without this check
    // the test would go on with a half-filled form.
    if (HasFatalFailure()) return;
    shot("exchange_form");

    // Two quick taps on ✓ while the exchange is on its way: one exchange, one list.
    server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("9", "10", "3", "1")}, "80")));
    auto gate = std::make_shared<test::AnswerGate>();
    // Holding the exchange answer keeps the first exchange pending while the second tap lands.
    // With an immediate answer the form might be gone before that tap, and the double tap would
    // not be tried at all.
    server->answerOnce(ApiType::Exchange, ScriptedAnswer::envelope().heldBy(gate));
    ASSERT_TRUE(driver->tap(*done).ok());
    ASSERT_TRUE(driver->tapNow(*done).ok());
    ASSERT_TRUE(until([&] { return gate->held() == 1; }));
    ASSERT_TRUE(test::waitForAnswers(*server));
    gate->open();
    // A successful exchange returns to the shop by itself, and the shop then takes the new list
    // with its balance of 80.
    ASSERT_TRUE(until([&] { return navigation->topViewController() == shop; }));
    ASSERT_TRUE(answered());
    driver->settle();
    EXPECT_EQ(requests(ApiType::Exchange), 1u) << "a double tap pays once";
    EXPECT_EQ(shop->cheapDataArray.size(), 1u);
    EXPECT_EQ(shop->exchangeTableView->numberOfRows(0), 1);
    const auto sent = server->requestsOfType(ApiType::Exchange).back();
    // Thirteen is the ten keys compared by value below plus the three region ids checked after
    // them.
    EXPECT_EQ(sent.fields.size(), 13u) << "the client adds nothing of its own to the form's keys but the ticket";
    for (auto [key, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"goodsId", "9"}, {"userId", "10001"}, {"ticket", "T-10001"}, {"count", "2"},
             {"provinceName", "浙江"}, {"cityName", "杭州"}, {"districtName", "西湖区"},
             {"address", "文三路90号"}, {"tel", "13800000000"}, {"name", "小林"}})
        EXPECT_EQ(sent.field(key), std::string(value)) << key;
    // The ids come from the region picker's own data, so the test asks that they be filled and
    // does not fix their values.
    for (const char* key : {"provinceId", "cityId", "districtId"}) EXPECT_NE(sent.field(key).value_or(""), "") << key;
    ASSERT_TRUE(until([&] { return shop->beans() == 80; }));
}

// An honest retry refused again, 0.5 s after the first refusal's tip came:
// one tip reads the words, never a second drawn over the first, and it
// stands its whole time from the second refusal before it goes.
TEST_F(ExchangeScreens, ARefusalRetriedAndRefusedAgainShowsOneTip) {
    server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("9", "10", "5", "1")}, "100")));
    // The 0 makes this answer a refusal and the text beside it is what the tip must say. The
    // deletion answers further down pass 1 for success. As a standing answer it refuses both
    // attempts alike.
    server->answer(ApiType::Exchange, ScriptedAnswer::envelope(Value::dictionary(), 0, "库存不足，请稍后再试"));
    const std::string tip = "库存不足，请稍后再试";
    auto form = openReceiverForm();
    ASSERT_TRUE(form);
    fillReceiverForm(*form, "文三路90号");
    if (HasFatalFailure()) return;
    auto done = rightBarButton(*form);
    ASSERT_TRUE(done);
    // The tips with these words standing on the window, and the findings of
    // the drawn-layout check against them.
    const auto standing = [&] {
        // Overlays are counted by their words as well as by whether they are showing, so a loading
        // overlay on the window is not taken for a tip.
        std::size_t count = 0;
        for (const auto& overlay : ProgressOverlay::allOverlaysFor(*window))
            if (overlay->labelText() == tip && overlay->isShowing()) ++count;
        return count;
    };
    const auto drawnOverItself = [&] {
        std::string found;
        for (const auto& finding : checkDrawnLayout(*window))
            if (finding.text == tip) found += finding.describe() + "; ";
        return found;
    };
    driver->settle();
    // The clock moves only as the member's taps and the test say, so the
    // retry comes 0.5 s after the first tip, while it still stands.
    for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(driver->tapNow(*done).ok());
        // Comparing the request count with the attempt number ties the wait to this tap, since on
        // the second attempt the first tip may still be standing and would satisfy the other half
        // alone. It also fails a tap that sends two exchanges.
        ASSERT_TRUE(waitFor([&] {
            driver->runUntilIdle();
            return requests(ApiType::Exchange) == attempt && standing() >= 1;
        }));
        ASSERT_TRUE(test::waitForAnswers(*server));
        driver->runUntilIdle();
        driver->advance(0.5);
        EXPECT_EQ(standing(), 1u) << "tips stacked";
        EXPECT_EQ(drawnOverItself(), "");
        EXPECT_TRUE(driver->showsText(tip));
    }
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/rewards_exchange_refused_twice.png").ok());
    EXPECT_EQ(navigation->topViewController(), form) << "the form is kept";
    // Its time runs from the second refusal: still there 1.4 s after it, gone after.
    driver->advance(0.9);
    EXPECT_TRUE(driver->showsText(tip));
    EXPECT_EQ(standing(), 1u);
    driver->advance(1.0);
    driver->runUntilIdle();
    EXPECT_FALSE(driver->showsText(tip));
    EXPECT_EQ(standing(), 0u);
}

// --- My goods and coupons -----------------------------------------------------------------------

class MyGoodsScreens : public test::RewardsFixture {};

// couponUrl has to end in a slash, because "list" and "delete" are appended to it directly. Of the
// three groups one has a count of 0 and one cannot be called, and the two goods differ in isOrder
// and in the length of their addresses, so the strip and the panel meet both sides of each choice.
Value myGoods(const std::string& couponUrl) {
    return parse(R"({"mark":"客服电话 400-820-1234","mireloCouponCount":"1","kvCouponCount":"2",
      "extGoodsList":[{"name":"满减券","img":"","count":"2","isCall":"1","url":")" + couponUrl + R"(list","delUrl":")" +
                 couponUrl + R"(delete"},{"name":"空券","count":"0","isCall":"1"},{"name":"看看券","count":"3","isCall":"0"}],
      "userGoodsDetail":[
        {"id":"g1","name":"保温杯","goods":{"id":"1","name":"保温杯","img":"","isOrder":"1"},
         "restAddress":{"provinceName":"上海市","cityName":"上海市","districtName":"徐汇区","address":"漕溪北路88号"}},
        {"id":"g2","name":"帆布袋","goods":{"id":"2","name":"帆布袋","img":"","isOrder":"0"},
         "restAddress":{"provinceName":"浙江省","cityName":"杭州市","districtName":"西湖区","address":"文三路一百二十三号某某大厦十七楼一七零一室靠窗那张桌子上的第二个抽屉"}}]})");
}

TEST_F(MyGoodsScreens, TheStripListsGroupsThenGoodsAndTiltsOnePictureAtATime) {
    server->answer(ApiType::ExchangedGoods, ScriptedAnswer::envelope(myGoods(server->baseUrl() + "coupons/")));
    auto mine = MyExchangeGoodsVC::init();
    push(mine);
    // The answer holds three groups and two goods, yet four entries are expected: the group with a
    // count of 0 is left out. Index 0 is 满减券, 1 is 看看券, and 2 and 3 are the goods.
    ASSERT_TRUE(until([&] { return mine->exchangeArray.size() == 4; }));
    EXPECT_EQ(mine->markLabel->text(), "客服电话 400-820-1234");
    EXPECT_EQ(mine->myExchangeScrollView->contentSize().width, 320);
    std::vector<std::shared_ptr<View>> pictures;
    for (long i = 0; i < 4; ++i) {
        auto picture = mine->myExchangeScrollView->viewWithTag(100 + i);
        ASSERT_TRUE(picture);
        // Pictures stand 80 points apart from 17.5, so the four start at 17.5, 97.5, 177.5 and
        // 257.5, and four steps of 80 give the content width of 320. The tags count up from 100 in
        // the same order.
        EXPECT_EQ(picture->frame().origin.x, 17.5 + 80 * i);
        pictures.push_back(picture);
    }
    EXPECT_TRUE(mine->exchangeView->isHidden());
    // Goods A, then goods B, B again, B once more.
    ASSERT_TRUE(driver->tap(*pictures[2]).ok());
    driver->advance(0.5);
    EXPECT_FALSE(mine->exchangeView->isHidden());
    EXPECT_EQ(mine->couponNameLbl->text(), "保温杯");
    // For goods this label tells whether they are sent by courier: 是 for isOrder "1" here, and 否
    // for the second goods with "0".
    EXPECT_EQ(mine->couponCostLbl->text(), "是");
    EXPECT_EQ(mine->couponDateLbl->text(), "上海市上海市徐汇区漕溪北路88号");
    shot("my_goods");
    ASSERT_TRUE(driver->tap(*pictures[3]).ok());
    driver->advance(0.5);
    // An identity transform means the picture stands straight. Choosing another one must
    // straighten the first, so the picture that is tilted is the one the panel describes.
    EXPECT_TRUE(pictures[2]->transform().isIdentity());
    EXPECT_FALSE(pictures[3]->transform().isIdentity());
    EXPECT_EQ(mine->couponCostLbl->text(), "否");
    // The second goods' address is too long for the label and is cut. The last three bytes are
    // compared with three plain dots, not with the single ellipsis character.
    EXPECT_EQ(mine->couponDateLbl->text().substr(mine->couponDateLbl->text().size() - 3), "...");
    ASSERT_TRUE(driver->tap(*pictures[3]).ok());
    driver->advance(0.5);
    // A tap on the picture that is already tilted puts it straight and hides the panel, and the
    // tap after that starts over. The panel therefore follows the picture's state, not the number
    // of taps.
    EXPECT_TRUE(pictures[3]->transform().isIdentity());
    EXPECT_TRUE(mine->exchangeView->isHidden());
    ASSERT_TRUE(driver->tap(*pictures[3]).ok());
    driver->advance(0.5);
    EXPECT_FALSE(mine->exchangeView->isHidden());

    // A group that cannot be called stays; one that can opens its page.
    ASSERT_TRUE(driver->tap(*pictures[1]).ok());
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), mine);
    // The path is the coupons/ address given to myGoods with "list" added, so it must be answered
    // before the tap on the first picture opens the page.
    server->answerPath("/coupons/list", ScriptedAnswer::envelope(Value::array()));
    ASSERT_TRUE(driver->tap(*pictures[0]).ok());
    ASSERT_TRUE(until([&] { return top<MyCouponVC>() != nullptr; }));
    EXPECT_EQ(top<MyCouponVC>()->title(), "满减券");
}

TEST_F(MyGoodsScreens, AnEmptyAnswerSaysSoAndAFailureLeavesTheStripEmpty) {
    server->answer(ApiType::ExchangedGoods, ScriptedAnswer::envelope(parse(R"({"mark":"客服电话"})")));
    auto mine = MyExchangeGoodsVC::init();
    push(mine);
    ASSERT_TRUE(until([&] { return !mine->searchEmptyDonationLabel->isHidden(); }));
    // The mark is also kept in the shared user info as the service phone number, and this happens
    // even when the answer holds no goods.
    EXPECT_EQ(CUserInfoDTO::instance()->getSevicePhoneNum().stringValue(), "客服电话");
    navigation->popToRootViewControllerAnimated(false);
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::ExchangedGoods, failure.answer);
        // The count is taken before the push, because the page asks for its goods as it appears.
        const std::size_t alerts = NetController::shownAlerts().size();
        auto failed = MyExchangeGoodsVC::init();
        push(failed);
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > alerts; }));
        EXPECT_TRUE(failed->myExchangeScrollView->subviews().empty());
        // The empty notice stays hidden after a failure, so the member is not told there are no
        // goods when the service did not answer properly.
        EXPECT_TRUE(failed->searchEmptyDonationLabel->isHidden());
        navigation->popToRootViewControllerAnimated(false);
    }
}

// The first coupon may be deleted and has three lines of detail. The second may not and has one,
// so the pair covers both outcomes of a long press.
Value coupons() {
    return parse(R"([{"id":"c1","img":"","isCanDelete":"1","map":{"券号":"KV001","面值":"20元","有效期":"2025-01-01"}},
                     {"id":"c2","img":"","isCanDelete":"0","map":{"券号":"KV002"}}])");
}

TEST_F(MyGoodsScreens, ACouponPageAsksItsGroupsOwnAddressesOnlyForItsRequests) {
    // Both answers are tied to paths and not to an ApiType, because the page is to call the
    // addresses given to it in url and delUrl.
    server->answerPath("/coupons/kv/list", ScriptedAnswer::envelope(coupons()));
    server->answerPath("/coupons/kv/delete", ScriptedAnswer::envelope(Value::dictionary(), 1, "删除成功"));
    auto page = MyCouponVC::init();
    page->name = "满减券";
    page->url = server->baseUrl() + "coupons/kv/list";
    page->delUrl = server->baseUrl() + "coupons/kv/delete";
    push(page);
    ASSERT_TRUE(until([&] { return page->couponArray.size() == 2; }));
    EXPECT_FALSE(page->tipLbl->isHidden());
    EXPECT_FALSE(GlobalDataManager::shared()->urlAppendString()) << "the shared override stays untouched";
    auto first = page->myCouponScrollView->viewWithTag(100);
    auto second = page->myCouponScrollView->viewWithTag(101);
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(driver->tap(*first).ok());
    driver->advance(0.5);
    // The first coupon's map has three entries, and the ticket gets three subviews for them.
    EXPECT_EQ(page->ticketImgView->subviews().size(), 3u);
    EXPECT_EQ(page->ticketImgView->frame().size.height, 99);
    shot("coupon_page");

    // A coupon the service keeps offers no deletion.
    ASSERT_TRUE(driver->longPress(*second, 1.2).ok());
    driver->settle();
    EXPECT_FALSE(driving::topAlert());
    ASSERT_TRUE(driver->longPress(*first, 1.2).ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "亲，要删除满减券吗？");
    // Requests of every type are counted here, so the next two entries in the log can be picked
    // out by position: the deletion at lists and the reload at lists + 1.
    const std::size_t lists = server->requests().size();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    ASSERT_TRUE(until([&] { return driver->showsText("删除成功"); }));
    ASSERT_TRUE(until([&] { return server->requests().size() >= lists + 2; }));
    const auto all = server->requests();
    const auto& deletion = all[lists];
    EXPECT_EQ(deletion.path, "/coupons/kv/delete");
    EXPECT_EQ(deletion.field("id"), std::string("c1"));
    EXPECT_EQ(all[lists + 1].path, "/coupons/kv/list");
    // Another screen's coupon request meanwhile still goes by the table.
    int calls = 0;
    // This call has no address of its own, so it shows whether the page's addresses leaked into
    // requests made elsewhere.
    CouponModel::fetchCouponWithDict(Value::dictionary(), 1, [&](const auto&, const auto&) { ++calls; });
    ASSERT_TRUE(waitFor([&] { return calls == 1; }));
    // The page's own requests went to its own paths and are not counted under CouponList, which
    // leaves exactly the one made here.
    EXPECT_EQ(server->requestsOfType(ApiType::CouponList).size(), 1u);
}

TEST_F(MyGoodsScreens, AFailedCouponListKeepsTheStrip) {
    // The list succeeds at first so that there is a strip to keep. Within the loop the same path
    // is given a failing answer while deletions still succeed.
    server->answerPath("/coupons/kv/list", ScriptedAnswer::envelope(coupons()));
    server->answerPath("/coupons/kv/delete", ScriptedAnswer::envelope(Value::dictionary(), 1, "删除成功"));
    auto page = MyCouponVC::init();
    page->name = "满减券";
    page->url = server->baseUrl() + "coupons/kv/list";
    page->delUrl = server->baseUrl() + "coupons/kv/delete";
    push(page);
    ASSERT_TRUE(until([&] { return page->couponArray.size() == 2; }));
    // A deletion asks for the list anew; that list fails.
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerPath("/coupons/kv/list", failure.answer);
        const std::size_t alerts = NetController::shownAlerts().size();
        auto first = page->myCouponScrollView->viewWithTag(100);
        ASSERT_TRUE(first);
        ASSERT_TRUE(driver->longPress(*first, 1.2).ok());
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > alerts; }));
        ASSERT_TRUE(answered());
        // The deleted coupon is still there too. The strip changes only with a list that arrives,
        // not with the deletion itself, so the next round can long-press the same first coupon
        // again.
        EXPECT_EQ(page->couponArray.size(), 2u);
        EXPECT_TRUE(page->myCouponScrollView->viewWithTag(101));
        driver->advance(2);
        driver->settle();
    }
}

// The exchange receiver form ends typing on the name's return and on any touch
// on the view; afterwards ✓ and the region field take a finger and the typed
// name is kept as typed.
TEST_F(ExchangeScreens, TheReceiverFormEndsTypingOnReturnAndOnATouchBeside) {
    server->answer(ApiType::GoodsList,
                   ScriptedAnswer::envelope(goodsPage({goods("9", "10", "5", "1")}, "100")));
    auto reach = [this](Driver&) {
        // The region picker the last row's tap opened goes first.
        if (auto form = top<ExchangeAddressVC>(); form && form->presentedViewController())
            form->dismissViewControllerAnimated(false);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
        ASSERT_TRUE(openReceiverForm(2));
    };
    // The field is looked up on the top form at each use. reach opens a new form for each row, so
    // a pointer kept from an earlier one would belong to a form no longer on screen.
    auto name = [this](Driver&) -> std::shared_ptr<View> { return top<ExchangeAddressVC>()->nameField; };
    auto phone = [this](Driver&) -> std::shared_ptr<View> { return top<ExchangeAddressVC>()->phoneField; };
    auto region = [this](Driver&) -> std::shared_ptr<View> { return top<ExchangeAddressVC>()->regionButton; };
    // The region row opens the region picker.
    auto picker = test::acts::until("the region picker", [this] {
        auto form = top<ExchangeAddressVC>();
        return form && form->presentedViewController() != nullptr;
    });
    // The first row ends the typing with the return key in the name field, the second with a touch
    // on the view while the phone field is being edited. Both then press the region button and
    // expect the picker to come up.
    const test::TypingEndRow rows[] = {
        {"exchange_form_name_return", reach, name, "lin", test::TypingEndWay::Return, {}, {}, "", region, picker},
        // Between the region row and the detail box.
        {"exchange_form_touch_beside",
         reach,
         phone,
         "139",
         test::TypingEndWay::TouchAt,
         {40, 64 + 150},
         {},
         "",
         region,
         picker},
    };
    // EXPECT lets the second row run even when the first fails, and reach clears away what that
    // row left behind.
    for (const auto& row : rows) EXPECT_TRUE(test::endsTyping(*driver, row)) << row.name;
    if (auto form = top<ExchangeAddressVC>(); form && form->presentedViewController())
        form->dismissViewControllerAnimated(false);
}

// The quantity dialog's pad goes on a touch on the dialog beside its
// controls; the dialog stays where it stood, with the typed quantity, and its
// confirm takes a finger and exchanges that quantity. A touch on the dimmed
// screen closes the dialog, pad and all, without exchanging.
TEST_F(ExchangeScreens, TheQuantityDialogEndsTypingOnATouchOnItselfAndStays) {
    // A stock of 20 and a balance of 200 at a price of 10 leave room for the 12 typed below, which
    // costs 120, so the confirm button stays enabled.
    server->answer(ApiType::GoodsList, ScriptedAnswer::envelope(goodsPage({goods("5", "10", "20", "0")}, "200")));
    std::shared_ptr<ExchangeThingVC> shop;
    Point standing;
    auto reach = [&](Driver&) {
        shop = openShop(1);
        tapExchange(shop, 0);
        driver->advance(1);  // the dialog's pop has ended
        // The centre is taken in window coordinates once the dialog has stopped moving. Measured
        // earlier, it would record a place in the middle of the pop, and the comparison after
        // typing would fail for no reason.
        standing = shop->STAlertView->convertPointTo(shop->STAlertView->bounds().center(), nullptr);
    };
    // The field already reads 1 when the dialog opens, so typing 2 makes 12. The line then shows
    // 120, and the exchange must be sent with a count of 12.
    const test::TypingEndRow row{
        "exchange_quantity_touch_on_dialog",
        reach,
        [&](Driver&) -> std::shared_ptr<View> { return shop->beansTextField; },
        "2",
        test::TypingEndWay::TouchAt,
        {},
        // Left of 确认兑换, on the dialog's own card.
        [&](Driver&) { return shop->contentView->convertPointTo({15, 140}, nullptr); },
        "",
        // The dialog stands where it stood, with the typed quantity.
        [&](Driver&) -> std::shared_ptr<View> {
            EXPECT_TRUE(shop->isDialogShown());
            EXPECT_EQ(shop->STAlertView->convertPointTo(shop->STAlertView->bounds().center(), nullptr), standing);
            EXPECT_TRUE(driver->showsText("共消耗分享豆120颗"));
            return shop->exchgenSubmitButton;
        },
        test::acts::until("the typed quantity exchanged", [&] {
            return requests(ApiType::Exchange) == 1 &&
                   server->requestsOfType(ApiType::Exchange).back().field("count") == std::string("12");
        })};
    ASSERT_TRUE(test::endsTyping(*driver, row));

    // The dimmed screen around the dialog is its cancel: typing ends with it
    // and nothing is exchanged.
    ASSERT_TRUE(answered());
    driver->advance(2);
    tapExchange(shop, 0);
    driver->advance(1);
    ASSERT_TRUE(driver->tap(*shop->beansTextField).ok());
    ASSERT_TRUE(test::tapKeys(*driver, "3"));
    // The pad has to be up before the dialog is closed, otherwise its absence afterwards would
    // prove nothing.
    ASSERT_TRUE(Keyboard::shared()->isVisible());
    closeDialog(shop);
    EXPECT_FALSE(Keyboard::shared()->isVisible());
    settle();
    // The one exchange is the confirmed 12 from before, so closing the dialog by its surroundings
    // sent none.
    EXPECT_EQ(requests(ApiType::Exchange), 1u);
}

// The quantity's + tapped twice 0.15 s apart adds two, and - twice takes two
// away: a stepper counts every tap, however fast. The fingers land off
// centre, as a member's thumb does.
TEST_F(ExchangeScreens, TheSteppersCountEveryTapOfADoubleTap) {
    server->answer(ApiType::GoodsList,
                   ScriptedAnswer::envelope(goodsPage({goods("2", "10", "5", "0")}, "100")));
    auto shop = openShop(1);
    tapExchange(shop, 0);
    driver->advance(1);
    ASSERT_TRUE(shop->isDialogShown());
    ASSERT_EQ(shop->beansTextField->text(), "1");
    // The point lies 6 to the left of the button's centre and 5 below it, in window coordinates
    // because tapAt takes those.
    const auto offCentre = [](const Button& key) {
        const Rect frame = key.convertRectTo(key.bounds(), nullptr);
        return Point{frame.midX() - 6, frame.midY() + 5};
    };
    // The button is held by reference, so the shop that owns it must outlive the cases.
    struct Case {
        const Button& key;
        const char* quantity;
        const char* line;
    };
    // The order matters, since the second case starts from what the first leaves: 1 and two more
    // make 3, costing 30, and two fewer bring it back to 1, costing 10. A stock of 5 and a balance
    // of 100 keep both clear of the limits.
    const Case cases[] = {{*shop->addButton, "3", "共消耗分享豆30颗"},
                          {*shop->subButton, "1", "共消耗分享豆10颗"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.currentTitle());
        const Point at = offCentre(c.key);
        // The wait sets this pair apart from the tap before it, so the short gap under test is the
        // 0.15 s between the two taps below.
        driver->waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(driver->tapAt(at).ok());
        driver->waitSinceLastTap(0.15);
        // The status is kept so that a tap the driver could not deliver is reported with its
        // reason, apart from a tap that arrived but was not counted, which shows in the quantity.
        const Status second = driver->tapAt(at);
        EXPECT_TRUE(second.ok()) << "the second tap was dropped: "
                                 << (second.ok() ? "" : second.error().localizedDescription);
        driver->settle();
        EXPECT_EQ(shop->beansTextField->text(), c.quantity);
        EXPECT_EQ(shop->coatThingLbl->text(), c.line);
    }
}

}  // namespace
}  // namespace kv

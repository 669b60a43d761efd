// The auction screens against the loopback service: the bid checks, the
// countdowns on the manual clock, the bidders list with its ranks, pages and
// failures, and the ship button reaching the receiver of its own row.
#include <gtest/gtest.h>

#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ShareDate.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Rewards/AttendAuctionViewController.h"
#include "Rewards/AuctionDonationViewController.h"
#include "Rewards/AuctionModel.h"
#include "Rewards/AuctionSupplyUserListViewController.h"
#include "foundation/Clock.h"
#include "rewards_support.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/MarkupLabel.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

// Formats the moment that many seconds from the clock's present as the text auctionEndTime holds.
// A negative number gives an end already past: -86400 is an auction that closed a day ago.
std::string endIn(double seconds) { return ShareDate::detailTimeStringFromDate(now().addingSeconds(seconds)); }

// Builds the share the auction screens are opened with. Its owner 10002 differs from 10001, the
// member whose userId goes out with the bids request, so a test about the member's own auction has
// to pass "10001". State starts as "1"; the tests of a finished auction set "9" themselves.
std::shared_ptr<DonationModel> auctionShare(const std::string& balance, double endsIn, const std::string& owner = "10002") {
    auto share = DonationModel::init();
    share->itemLocalID = std::string("3105");
    share->title = "手工粗陶茶具一套";
    share->auctionEndTime = endIn(endsIn);
    share->state = std::string("1");
    share->itemOwner = std::make_shared<UserModel>();
    share->itemOwner->setUserId(owner);
    // An empty balance leaves ownerBean unset instead of storing an empty text, which is how the
    // bid test gets a share with no balance at all.
    if (!balance.empty()) share->itemOwner->ownerBean = balance;
    return share;
}

class AuctionScreens : public test::RewardsFixture {
  protected:
    // The owner's bidders of his ended auction, with these bids in.
    std::shared_ptr<AuctionSupplyUserListViewController> openEndedBidders(const std::vector<Value>& bids);
};

// --- The bid ------------------------------------------------------------------------------------

TEST_F(AuctionScreens, ABidIsAWholeNumberFromOneUpToTheBalance) {
    // One attempted bid: the text typed, the balance on the share, and the toast expected.
    struct Case {
        const char* bid;
        const char* balance;
        const char* refusal;  // nullptr: the receiver form opens
    };
    // The two refusals show the order of the checks: the text must first be a whole number of at
    // least one, and then it is held against the balance. 99999999999 is also more than 128, yet
    // it gets the message about the number, so that check comes first. 129 against 128 fails on
    // the balance, while 128 against 128 passes, so the limit itself may be bid.
    const Case cases[] = {
        {"", "128", "请填写竞拍豆"},
        {"abc", "128", "请填写竞拍豆"},
        {"1.5", "128", "请填写竞拍豆"},
        {"0", "128", "请填写竞拍豆"},  // freezes nothing, yet would reach the service
        {"-3", "128", "请填写竞拍豆"},
        {"99999999999", "128", "请填写竞拍豆"},  // beyond the integer range
        {"129", "128", "您所出价的豆豆值大于您的豆豆值"},
        {"5", "", "您所出价的豆豆值大于您的豆豆值"},  // no balance counts as none
        {"128", "128", nullptr},
        {"1", "128", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("bid '") + c.bid + "' balance '" + c.balance + "'");
        // A new share for every case: an accepted bid writes auctionPrice into it, and a reused
        // one would break the later check that a refused bid leaves the price unset.
        auto share = auctionShare(c.balance, 3600);
        auto screen = AttendAuctionViewController::initWithItemModel(share);
        push(screen);
        ASSERT_TRUE(test::writeInto(*driver, *screen->spendBeanTextView, c.bid));
        driver->settle();
        EXPECT_FALSE(screen->fullButton->isHidden()) << "the keyboard shows: a tap outside closes it";
        // The tap outside has to come before the confirm button: while the keyboard is up,
        // fullButton lies over the page and would take the touch meant for 确认出价.
        ASSERT_TRUE(driver->tapAt({160, 150}).ok());
        driver->settle();
        EXPECT_TRUE(screen->fullButton->isHidden());
        driver->settle();
        const auto tapped = driver->tap("确认出价");
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
        driver->settle();
        if (c.refusal) {
            // A refused bid must leave the member on the bid screen, with the reason as the latest
            // toast and no price written into the share.
            EXPECT_EQ(navigation->topViewController(), screen);
            const auto toasts = Toast::toastsOn(*screen->view());
            ASSERT_FALSE(toasts.empty());
            EXPECT_EQ(toasts.back()->text(), c.refusal);
            EXPECT_FALSE(share->auctionPrice.has_value());
        } else {
            auto form = top<ReceiverInfoViewController>();
            ASSERT_TRUE(form);
            EXPECT_EQ(form->title(), "收件信息") << "the bar keeps the form's own title";
            EXPECT_EQ(form->titleStr, share->title) << "the share's title names the alerts";
            EXPECT_EQ(form->requestModel->auctionBean.value_or(""), c.bid);
            // The request reaches its share through a pointer that has to be locked, so the local
            // share is what surely keeps the object alive for this comparison.
            EXPECT_EQ(form->requestModel->belongToDonation.lock(), share);
            EXPECT_EQ(form->requestModel->title, share->title);
            EXPECT_EQ(share->auctionPrice.value_or(""), c.bid);
        }
        // Back to the root in both outcomes, since an accepted bid leaves two screens on the stack
        // and a refused one leaves one; the next case then starts from the same place.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(AuctionScreens, TheBidScreenCountsDownFarEndsAndStopsBehindTheForm) {
    // 45 days and 3 hours ahead. One second later 45 days, 2 hours, 59 minutes and 59 seconds
    // remain, the figures expected below. An end more than a month off also shows that the days
    // are counted in full and do not wrap at a month.
    auto share = auctionShare("128", 45 * 86400 + 3 * 3600);
    auto screen = AttendAuctionViewController::initWithItemModel(share);
    push(screen);
    EXPECT_EQ(screen->auctionTimeLaber->plainText(), "") << "empty until the first tick";
    driver->advance(1.0);
    // 45 days ahead is a running auction, not an ended one.
    EXPECT_EQ(screen->auctionTimeLaber->plainText(), "该物品将在45天02小时59分钟59秒后结束竞拍");
    EXPECT_TRUE(driver->showsText("你当前的分享豆数量为:128"));
    EXPECT_TRUE(driver->showsText("我要竞拍: 手工粗陶茶具一套"));
    shot("bid_screen");

    ASSERT_TRUE(test::writeInto(*driver, *screen->spendBeanTextView, "20"));
    // A tap beside the field, on the screen-wide button laid over the page while the keyboard shows.
    driver->settle();  // the keyboard has come up
    ASSERT_TRUE(driver->tapAt({160, 200}).ok());
    driver->settle();
    EXPECT_FALSE(screen->spendBeanTextView->isFirstResponder()) << "the keyboard went";
    ASSERT_TRUE(driver->tap("确认出价").ok());
    ASSERT_TRUE(until([&] { return top<ReceiverInfoViewController>() != nullptr; }));
    navigation->popViewControllerAnimated(false);
    driver->settle();
    // Taken after the return from the form, so the comparison covers the time back on the screen:
    // three more seconds would change the text if a countdown were running. The bid-placed page in
    // the next test differs, as it starts its timer again when shown.
    const std::string standing = screen->auctionTimeLaber->plainText();
    driver->advance(3.0);
    EXPECT_EQ(screen->auctionTimeLaber->plainText(), standing) << "back from the form the line stands still";
    EXPECT_FALSE(screen->autionTime);
}

TEST_F(AuctionScreens, TheBidPlacedPageTicksOnceWhileShownAndEndsItsTimer) {
    // Two minutes to the end, so the first tick reads 1 minute 59 seconds.
    auto share = auctionShare("128", 120);
    share->auctionPrice = std::string("20");
    auto page = AuctionDonationViewController::initWithItemModel(share);
    push(page);
    driver->advance(1.0);
    EXPECT_TRUE(driver->showsText("出价竞拍 手工粗陶茶具一套"));
    EXPECT_EQ(page->amountLaber->plainText(), "本次竞拍花费分享豆20颗");
    EXPECT_EQ(page->donationTimeTapLaber->plainText(), "该物品将在00天00时01分钟59秒后结束竞拍请留意消息通知!");
    shot("bid_placed");
    // Counted while the page's countdown runs, so this number includes it. After covering and
    // returning, the same number means one timer was dropped and one started; a larger one would
    // mean that two countdowns tick side by side.
    const std::size_t timers = RunLoop::main().pendingTimerCount();

    // Covered and shown again: still one countdown.
    push(std::make_shared<ViewController>());
    EXPECT_FALSE(page->autionTime);
    navigation->popViewControllerAnimated(false);
    driver->settle();
    EXPECT_EQ(RunLoop::main().pendingTimerCount(), timers);
    ASSERT_TRUE(page->autionTime);

    // With the first second already spent, 120 more carry the clock to at least 121 seconds, past
    // the end at 120. The tick that finds the auction over writes the closing line and lets go of
    // the timer, so the run loop holds one timer fewer than before.
    driver->advance(120.0);
    EXPECT_EQ(page->donationTimeTapLaber->plainText(), "该物品已经结束竞拍");
    EXPECT_FALSE(page->autionTime);
    EXPECT_EQ(RunLoop::main().pendingTimerCount(), timers - 1);

    ASSERT_TRUE(driver->tap("返回频道首页").ok());
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(AuctionScreens, AnEndedAuctionsPageSaysSoAtTheFirstTick) {
    // The end lies a minute in the past when the page opens, so the very first tick takes the
    // ended branch and drops the timer without ever showing a remaining time.
    auto page = AuctionDonationViewController::initWithItemModel(auctionShare("128", -60));
    push(page);
    driver->advance(1.0);
    EXPECT_EQ(page->donationTimeTapLaber->plainText(), "该物品已经结束竞拍");
    EXPECT_FALSE(page->autionTime);
}

// --- The bidders --------------------------------------------------------------------------------

Value bid(const std::string& id, const std::string& beans, const std::string& closest, const std::string& name,
          const std::string& address = "\"杭州市\"") {
    // The address goes into the JSON as it stands, so a caller passes either a quoted text, as the
    // default does, or a whole object. The user id and real name are built from the bid's id: bid
    // 7101 belongs to user u7101 with the real name 真名7101, which lets a test tell whose data
    // reached a screen.
    return parse(R"({"auctionBean":")" + beans + R"(","isClosest":")" + closest +
                 R"(","createTm":"20241101100000000","recommendValue":"推荐指数 90","userInfo":{"img":"","nickName":")" +
                 name + R"(","userId":"u)" + id + R"("},"applyInfo":{"id":")" + id +
                 R"(","phone":"13800000009","realName":"真名)" + id + R"(","detailAddress":)" + address + "}}");
}

// Wraps the bids as one page of the service's answer. An empty expected value still sends the
// expectedBean key, with an empty text in it.
Value bidsPage(const std::vector<Value>& bids, const std::string& expected = "60") {
    Value list = Value::array();
    for (const auto& b : bids) list.append(b);
    return Value::dictionary({{"expectedBean", expected}, {"applies", list}});
}

TEST_F(AuctionScreens, BidsAreRankedThroughThePagesAndReadTheirAddress) {
    // The third bid carries its address as an object and the first two as plain text, so one
    // answer covers both forms.
    server->answer(ApiType::AuctionBids,
                   ScriptedAnswer::envelope(bidsPage(
                       {bid("1", "9", "0", "甲"), bid("2", "8", "0", "乙"),
                        bid("3", "7", "1", "丙", R"({"cityName":"上海市","districtName":"徐汇区","address":"漕溪北路88号"})")})));
    std::vector<std::shared_ptr<AuctionModel>> got;
    Value expected;
    int calls = 0;
    // The callback writes into the locals above by reference, so the test has to wait for it
    // before reading them; the counter tells an answer that came from one still on its way.
    AuctionModel::requestAuctionShareSupplyListData("3110", "2", [&](const auto& error, const auto& bids, const Value& e) {
        ++calls;
        EXPECT_FALSE(error);
        got = bids;
        expected = e;
    });
    ASSERT_TRUE(waitFor([&] { return calls > 0; }));
    ASSERT_EQ(got.size(), 3u);
    // Ranks run on across pages: page 2 at 10 bids a page starts at (2 - 1) * 10 + 1 = 11, so the
    // third bid on it is 13.
    EXPECT_EQ(got[0]->supplyRank, "11");
    EXPECT_EQ(got[2]->supplyRank, "13");
    EXPECT_EQ(expected.stringValue(), "60");
    // A plain text address is kept as it is and makes no address model. The object makes one, and
    // detailAddress then holds its city alone, without the district or street.
    EXPECT_EQ(got[0]->detailAddress, "杭州市");
    EXPECT_FALSE(got[0]->addressModel);
    EXPECT_EQ(got[2]->detailAddress, "上海市");
    ASSERT_TRUE(got[2]->addressModel);
    EXPECT_EQ(got[2]->addressModel->districtName, "徐汇区");
    const auto sent = server->requestsOfType(ApiType::AuctionBids).back();
    EXPECT_EQ(sent.field("id"), std::string("3110"));
    EXPECT_EQ(sent.field("sPage"), std::string("2"));
    EXPECT_EQ(sent.field("pageSize"), std::string("10"));
    EXPECT_EQ(sent.field("userId"), std::string("10001"));
}

TEST_F(AuctionScreens, TheShipButtonShowsOnlyToTheOwnerOfAnEndedAuctionOnTheWinningBid) {
    struct Case {
        const char* owner;
        const char* state;
        const char* closest;
        bool shown;
    };
    // The first row meets all three conditions: the member owns the share, its state is "9" and
    // the bid is marked closest. The other rows each break exactly one of them, so a button that
    // ignored that condition would be caught.
    const Case cases[] = {{"10001", "9", "1", true},
                          {"10002", "9", "1", false},
                          {"10001", "1", "1", false},
                          {"10001", "9", "0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + " state " + c.state + " closest " + c.closest);
        server->answer(ApiType::AuctionBids, ScriptedAnswer::envelope(bidsPage({bid("7101", "58", c.closest, "小周")})));
        auto share = auctionShare("128", -86400, c.owner);
        share->state = std::string(c.state);
        auto screen = AuctionSupplyUserListViewController::init();
        screen->itemModel = share;
        push(screen);
        ASSERT_TRUE(until([&] { return screen->supplyTableView->numberOfRows(0) == 1; }));
        // The end lies a day back in every case, and this cell type is expected even for the share
        // in state "1". The ship button needs state "9" besides, while the won or lost text
        // follows the bid's closest mark.
        auto cell = std::dynamic_pointer_cast<AuctionSupplyTableViewCell>(screen->supplyTableView->cellForRow({0, 0}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(!cell->stationLetterButton->isHidden(), c.shown);
        EXPECT_EQ(cell->auctionStateLaber->text(), std::string(c.closest) == "1" ? "竞拍成功" : "竞拍失败");
        EXPECT_EQ(screen->headTitle->plainText(), "分享者预期豆值 60");
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// Opens the list as the member 10001 sees it for his own auction, ended a day ago and in state
// "9", and waits until every bid has its row. The wait uses EXPECT because ASSERT cannot return
// from a function that gives back a value; the screen is therefore returned even when the rows did
// not come.
std::shared_ptr<AuctionSupplyUserListViewController> AuctionScreens::openEndedBidders(const std::vector<Value>& bids) {
    server->answer(ApiType::AuctionBids, ScriptedAnswer::envelope(bidsPage(bids)));
    auto share = auctionShare("128", -86400, "10001");
    share->state = std::string("9");
    auto screen = AuctionSupplyUserListViewController::init();
    screen->itemModel = share;
    push(screen);
    EXPECT_TRUE(until([&] { return screen->supplyTableView->numberOfRows(0) == static_cast<long>(bids.size()); }));
    return screen;
}

TEST_F(AuctionScreens, ShippingGoesToTheBidOfTheTappedRow) {
    // The service lists a losing bid first: the winner is the row with the button.
    auto screen = openEndedBidders(
        {bid("7102", "45", "0", "阿芳"), bid("7101", "58", "1", "小周", R"({"cityName":"上海市","districtName":"徐汇区"})")});
    const auto share = screen->itemModel;
    shot("bidders_finished");
    auto cell = std::dynamic_pointer_cast<AuctionSupplyTableViewCell>(screen->supplyTableView->cellForRow({0, 1}));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(*cell->stationLetterButton).ok());
    // The tap starts two waits. The courier form comes after one second, and the button stays
    // disabled longer: it is checked again after a further second at the end of the test.
    EXPECT_FALSE(cell->stationLetterButton->isEnabled()) << "a second tap falls into the pause";
    driver->advance(1.0);
    auto courier = top<ExpressInfoViewController>();
    ASSERT_TRUE(courier);
    EXPECT_TRUE(courier->faceShareButton->isHidden());
    // The courier form keeps the auctioned share itself, while passModel describes the winning
    // bid: its id is 7101 and not the share's 3105, and the name and phone are the bidder's.
    // Mixing up the two would ship to the wrong record.
    EXPECT_EQ(courier->donationModel(), share);
    EXPECT_EQ(screen->passModel->itemLocalID.value_or(""), "7101");
    EXPECT_EQ(screen->passModel->itemOwner->receiverTrueName.value_or(""), "真名7101");
    EXPECT_EQ(screen->passModel->contactPhone.value_or(""), "13800000009");
    // Present because the winner's address was sent as an object; the losing bid's plain text
    // would give no model.
    ASSERT_TRUE(screen->passModel->addressModel);
    courier->confirmButtonDidPressed();
    driver->settle();
    auto confirmation = top<MoreRecevicerInfoViewController>();
    ASSERT_TRUE(confirmation);
    // The bid's id has travelled from the tapped row through the courier form to this last step,
    // where it names what is being shipped.
    EXPECT_EQ(confirmation->donationLocalIDStr, "7101");
    ASSERT_EQ(confirmation->requestModelArr.size(), 1u);
    driver->advance(1.0);
    EXPECT_TRUE(cell->stationLetterButton->isEnabled());
}

TEST_F(AuctionScreens, TheCourierFormWaitsOnlyWhileTheBiddersStayOnScreen) {
    auto screen = openEndedBidders({bid("7101", "58", "1", "小周"), bid("7102", "45", "0", "阿芳")});
    auto winner = std::dynamic_pointer_cast<AuctionSupplyTableViewCell>(screen->supplyTableView->cellForRow({0, 0}));
    auto other = std::dynamic_pointer_cast<AuctionSupplyTableViewCell>(screen->supplyTableView->cellForRow({0, 1}));
    ASSERT_TRUE(winner && other);
    // "发货", then at once a bidder's avatar: the member is on that circle page
    // when the courier form's second is up, and stays there.
    ASSERT_TRUE(driver->tap(*winner->stationLetterButton).ok());
    // No time is advanced between the two taps, so the circle page opens while the courier form is
    // still waiting for its second.
    ASSERT_TRUE(driver->tap(*other->userHeadImageView).ok());
    ASSERT_TRUE(until([&] { return top<OtherCommuntiyViewController>() != nullptr; }));
    auto circle = top<OtherCommuntiyViewController>();
    EXPECT_EQ(circle->otherNickName, "阿芳");
    // Half a second beyond the courier form's delay, so a form that was still going to open would
    // have done so by now.
    driver->advance(1.5);
    EXPECT_EQ(navigation->topViewController(), circle) << "the courier form landed on the circle page";
    // Looks through the whole stack, since a form pushed beneath the circle page would not show as
    // the top screen.
    for (const auto& shown : navigation->viewControllers())
        EXPECT_FALSE(std::dynamic_pointer_cast<ExpressInfoViewController>(shown));
    // Back on the bidders, "发货" again: the form comes a second later.
    navigation->popViewControllerAnimated(false);
    // Lets the pause from the first tap run out, or the second tap on the ship button would meet a
    // disabled button.
    driver->advance(1.6);
    ASSERT_EQ(navigation->topViewController(), screen);
    ASSERT_TRUE(driver->tap(*winner->stationLetterButton).ok());
    driver->advance(1.0);
    driver->settle();
    EXPECT_TRUE(top<ExpressInfoViewController>());
}

TEST_F(AuctionScreens, AFailedPageKeepsTheRowsAndItsPageNumber) {
    // Ten bids fill a page at the page size of 10, and this answer stays in place for the requests
    // that are not given a failure.
    std::vector<Value> ten;
    for (int i = 0; i < 10; ++i) ten.push_back(bid(std::to_string(100 + i), std::to_string(50 - i), "0", "会员"));
    server->answer(ApiType::AuctionBids, ScriptedAnswer::envelope(bidsPage(ten)));
    auto screen = AuctionSupplyUserListViewController::init();
    screen->itemModel = auctionShare("128", 3600, "10001");
    push(screen);
    ASSERT_TRUE(until([&] { return screen->dataArr.size() == 10; }));
    EXPECT_FALSE(screen->isFinishState);
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        // The failure replaces a single answer, so the next unscripted request gets the full page
        // again. The counts are read before the pull, as both are judged by how much they grow.
        server->answerOnce(ApiType::AuctionBids, failure.answer);
        const std::size_t before = requests(ApiType::AuctionBids);
        const std::size_t alerts = NetController::shownAlerts().size();
        pullUp(*screen->supplyTableView, pullingThreshold());
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > alerts; }));
        EXPECT_EQ(requests(ApiType::AuctionBids), before + 1);
        EXPECT_EQ(screen->dataArr.size(), 10u);
        // The page number must not move on a failure. Had it grown with each one, the next pull
        // would skip page 2 and its bids would be missing from the list.
        EXPECT_EQ(screen->pageCount, 1);
        // The reload mark has to be cleared after a failure too, so that the list can be pulled
        // again; the note for an empty list stays hidden because the ten rows are still there.
        EXPECT_FALSE(screen->pullingDelegate()->isReloading());
        EXPECT_TRUE(screen->tapLaber->isHidden());
        driver->settle();
    }
    // The standing answer brings the same ten bids again, and the list grows from 10 to 20: a new
    // page is appended without comparing ids. The page asked for is 2, however many failures came
    // before.
    pullUp(*screen->supplyTableView, pullingThreshold());
    ASSERT_TRUE(until([&] { return screen->dataArr.size() == 20; }));
    EXPECT_EQ(server->requestsOfType(ApiType::AuctionBids).back().field("sPage"), std::string("2"));
}

TEST_F(AuctionScreens, ANextPageWithoutTheExpectedValueKeepsTheBandsValue) {
    auto screen = openEndedBidders({bid("7101", "58", "1", "小周"), bid("7102", "45", "0", "阿芳")});
    ASSERT_EQ(screen->headTitle->plainText(), "分享者预期豆值 60");
    // The member pulls the list up for more: the service has no more bids and names no value.
    server->answer(ApiType::AuctionBids, ScriptedAnswer::envelope(bidsPage({}, "")));
    pullUp(*screen->supplyTableView, pullingThreshold());
    // One request from the opening and one from the pull. A request seen by the service does not
    // yet mean the screen has its answer, so answered() comes before the rows and the band are
    // read.
    ASSERT_TRUE(until([&] { return requests(ApiType::AuctionBids) == 2; }));
    EXPECT_EQ(server->requestsOfType(ApiType::AuctionBids).back().field("sPage"), std::string("2"));
    ASSERT_TRUE(answered());
    EXPECT_EQ(screen->supplyTableView->numberOfRows(0), 2);
    EXPECT_EQ(screen->headTitle->plainText(), "分享者预期豆值 60");
}

TEST_F(AuctionScreens, AnEmptyListSaysSoWithoutTheBand) {
    // The answer names an expected value of 60, the default of bidsPage, yet no band may stand: it
    // is the lack of bids that keeps the header away, not a missing value.
    server->answer(ApiType::AuctionBids, ScriptedAnswer::envelope(bidsPage({})));
    auto screen = AuctionSupplyUserListViewController::init();
    screen->itemModel = auctionShare("128", -60, "10001");
    push(screen);
    ASSERT_TRUE(until([&] { return !screen->tapLaber->isHidden(); }));
    EXPECT_TRUE(driver->showsText("暂无竞拍数据"));
    EXPECT_FALSE(screen->supplyTableView->tableHeaderView());
}

TEST_F(AuctionScreens, ARunningAuctionsRowOpensTheBiddersCircle) {
    server->answer(ApiType::AuctionBids, ScriptedAnswer::envelope(bidsPage({bid("7201", "66", "0", "小周")})));
    auto screen = AuctionSupplyUserListViewController::init();
    // An end an hour ahead makes the auction a running one, and its rows are of another cell type
    // than those of an ended auction.
    screen->itemModel = auctionShare("128", 3600, "10001");
    push(screen);
    ASSERT_TRUE(until([&] { return screen->supplyTableView->numberOfRows(0) == 1; }));
    auto cell = std::dynamic_pointer_cast<AuctionSupplyWaitCellTableViewCell>(screen->supplyTableView->cellForRow({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->SpendBeanLaber->text(), "66");
    shot("bidders_running");
    ASSERT_TRUE(driver->tap(*cell->userHeadImageView).ok());
    driver->settle();
    auto circle = top<OtherCommuntiyViewController>();
    ASSERT_TRUE(circle);
    // The circle is opened with the id from the bid's userInfo, u7201, and not with the bid's own
    // id 7201.
    EXPECT_EQ(circle->otherUserId, "u7201");
    EXPECT_EQ(circle->otherNickName, "小周");
}

}  // namespace
}  // namespace kv

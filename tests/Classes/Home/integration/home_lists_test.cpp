// The legacy home lists, the bask posts, the drawer, the pop-out menu and the
// information item against the loopback server, on the manual clock: the
// delayed first loads once per process, the city pages, the bask pages and
// comments kept as records until a refresh, a reused row refilled, a
// reported picture; the drawer's success count by freshness; the menu's
// places and block order; the information item's cuts, praise and address.
#include <cmath>
#include <string>
#include <vector>

#include "Addresses/ItemAddressModel.h"
#include "Friends/AllBaskExhibitionCell.h"
#include "Home/AllListsViewControllers.h"
#include "ItemDetail/SuccessDonationDetailViewController.h"
#include "ItemDetail/SuccessfulApplyItemCell.h"
#include "Items/DonationModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Home/DrawerViewController.h"
#include "Home/HomeMenuView.h"
#include "Home/InformationHomePageTemplateModel.h"
#include "Items/ItemImageModel.h"
#include "Support/ComplainViewController.h"
#include "home_support.h"
#include "../../../support/DoubleTaps.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/GrowingTextView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/Image.h"
#include "ui/MarkupLabel.h"
#include "ui/Screen.h"
#include "ui/TextDriving.h"

namespace kv::test {
namespace {

// Runs whole screens on a run loop whose clock the tests move by hand. A test scripts an answer,
// shows a screen, advances the loop past a delay or a tip, and compares the rows on screen with
// the requests the server recorded. The fixture logs in a member and shows the app first, so
// screens are pushed on a live navigation stack, and popAll clears it again between rounds. Waits
// are for a total number of requests, so a test has to carry its expected count forward with the
// requests it causes.
class HomeLists : public HomeLoopbackTest {
  protected:
    // The choice and the login are stored before showApp so that the page comes up with a channel
    // and a member. The wait lets start-up get as far as the templates request before a test
    // pushes its own screen, and its result is not checked.
    void SetUp() override {
        HomeLoopbackTest::SetUp();
        storeChoice("GOODS", "11", "闲置");
        logInStored("10001", "T1");
        showApp();
        waitForRequests(ApiType::ChannelTemplates, 1);
    }
    template <class Screen>
    void push(const std::shared_ptr<Screen>& screen) {
        // The unit of time spent here counts towards the delays that the tests measure: a list
        // that waits 4 after its push has 3 left when push returns.
        AppDelegate::shared()->navigationController()->pushViewController(screen, false);
        RunLoop::main().advance(1);
    }
    void popAll() {
        AppDelegate::shared()->navigationController()->popToRootViewControllerAnimated(false);
        RunLoop::main().advance(1);
    }
    // The finished shares' list answering `page`, once it shows `rows` rows.
    std::shared_ptr<AllSuccessfulDonationsViewController> openSuccessfulShares(const Value& page, std::size_t rows) {
        // The advance of 5 comes on top of the 1 in push and so carries the clock past this list's
        // delay of 5. The checks are EXPECT because an ASSERT needs a function that returns void.
        // rows is the number of hand-overs and not of shares, as one share with two receivers
        // fills two rows.
        server->answer(ApiType::SuccessfulShareList, ScriptedAnswer::envelope(page));
        auto list = std::make_shared<AllSuccessfulDonationsViewController>();
        push(list);
        RunLoop::main().advance(5);
        EXPECT_TRUE(waitForRequests(ApiType::SuccessfulShareList, 1));
        EXPECT_TRUE(waitFor([&] { return app->driver->findAllByClass("SuccessfulApplyItemCell").size() == rows; }));
        app->driver->settle();
        return list;
    }
};

// --- Legacy lists ---------------------------------------------------------------------------------

// One share of a list answer.
Value row(const std::string& id, const std::string& updateTm) {
    // updateTm takes plain marks such as u1, since the paging test only has to find the last row's
    // mark again as minTm in the next request.
    return Value::dictionary(
        {{"donationInfo", Value::dictionary({{"id", id}, {"title", "分享" + id}, {"updateTm", updateTm}})}});
}

// A page of one finished share, 12 praises and not the member's, handed to 王芳.
Value onePraisableHandOver() {
    // isPraise is left out on purpose, because the praise tests need a heart that starts
    // unselected. The single entry in applicationInfos yields the single row that those tests
    // count.
    return Value::array({Value::dictionary(
        {{"donationInfo", Value::dictionary({{"id", "2007"}, {"title", "宝宝绘本二十本"}, {"praiseNum", "12"}})},
         {"shareUserInfo", Value::dictionary({{"userid", "10009"}, {"true_name", "小林"}})},
         {"applicationInfos",
          Value::array({Value::dictionary({{"applicationUserInfo", Value::dictionary({{"userid", "10003"}, {"true_name", "王芳"}})},
                                           {"createTm", "20241205090000000"}})})}})});
}

TEST_F(HomeLists, EachListLoadsItsFirstPageOnceAProcessAfterItsDelay) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<HomeFetchedListViewController>()> make;
        int type;
        double delay;
    };
    const Case cases[] = {
        {"requests", [] { return std::make_shared<AllRequestsViewController>(); }, ApiType::MemberRequests, 4},
        {"successful shares", [] { return std::make_shared<AllSuccessfulDonationsViewController>(); },
         ApiType::SuccessfulShareList, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = server->requestsOfType(c.type).size();
        push(c.make());
        // push has already moved the clock by 1. With a delay of 4 it stands at 1 + 2.5 = 3.5
        // here, and the next advance takes it to 4.5. With a delay of 5 the two marks are 4.5 and
        // 5.5. The request must fall between them.
        RunLoop::main().advance(c.delay - 1.5);
        settle();
        EXPECT_EQ(server->requestsOfType(c.type).size(), before) << "not before its delay";
        RunLoop::main().advance(1);
        ASSERT_TRUE(waitForRequests(c.type, before + 1));
        EXPECT_EQ(server->requestsOfType(c.type).back().field("pageSize"), "20");
        popAll();
        // This is a new controller, so a mark kept in the first object would not hold it back: the
        // memory of the first load has to outlive the controller. The clock runs well past the
        // delay, to 6 for a delay of 4, before the count is compared.
        push(c.make());
        RunLoop::main().advance(c.delay + 1);
        settle();
        EXPECT_EQ(server->requestsOfType(c.type).size(), before + 1) << "a second list loads no first page";
        popAll();
    }
}

TEST_F(HomeLists, WithACityTheSharesPageByTheLastRowsUpdateTime) {
    // Both queued answers hold the same two rows, so the later count of 2 also shows that the
    // second first page does not double them.
    server->answerOnce(ApiType::TagShareListPage, ScriptedAnswer::envelope(Value::array({row("1", "u1"), row("2", "u2")})));
    // The delayed first load asks for the city's first page too.
    server->answerOnce(ApiType::TagShareListPage, ScriptedAnswer::envelope(Value::array({row("1", "u1"), row("2", "u2")})));
    auto shares = AllDonationsViewController::init();
    shares->setCityID("310100");
    push(shares);
    RunLoop::main().advance(2);
    ASSERT_TRUE(waitForRequests(ApiType::TagShareListPage, 2));
    auto first = server->requestsOfType(ApiType::TagShareListPage).at(1);
    EXPECT_EQ(first.field("cityId"), "310100");
    EXPECT_EQ(first.field("pageSize"), "0");
    // A first page is asked for without any minTm. The field appears once there is a last row to
    // go on from.
    EXPECT_FALSE(first.field("minTm"));
    ASSERT_EQ(shares->dataSource.size(), 2u);
    std::size_t asked = 2;
    // Both rounds expect u2. The dropped page adds nothing, so the retry starts from the same last
    // row, and only its success brings the third row. asked goes up inside the wait, once for each
    // pull, and has to keep step with the requests or a later wait would end on an old one.
    for (const ScriptedAnswer& answer : {ScriptedAnswer::drop(), ScriptedAnswer::envelope(Value::array({row("3", "u3")}))}) {
        server->answerOnce(ApiType::TagShareListPage, answer);
        settleScrolling(*shares->tableView());
        ASSERT_FALSE(std::isnan(pullUp(*shares->tableView(), 80)));
        ASSERT_TRUE(waitForRequests(ApiType::TagShareListPage, ++asked));
        EXPECT_EQ(server->requestsOfType(ApiType::TagShareListPage).back().field("minTm"), "u2");
        settle();
        RunLoop::main().advance(3);  // a failure's tip goes
    }
    EXPECT_EQ(shares->dataSource.size(), 3u) << "a failed page keeps the rows";
    server->answerOnce(ApiType::TagShareListPage, ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"));
    settleScrolling(*shares->tableView());
    ASSERT_FALSE(std::isnan(pullDown(*shares->tableView(), 80)));
    ASSERT_TRUE(waitForRequests(ApiType::TagShareListPage, ++asked));
    settle();
    EXPECT_EQ(shares->dataSource.size(), 3u) << "a failed refresh keeps the rows";
    // A refused refresh is not an empty result, so the label for an empty list must stay hidden
    // while the rows stand.
    EXPECT_TRUE(shares->searchEmptyDonationLabel()->isHidden());
}

// One share handed to two receivers: each hand-over is its own row naming its
// receiver, with the share's giver and its count of applicants; a finger on a
// row opens the hand-over.
TEST_F(HomeLists, TheSuccessfulSharesNameEachReceiver) {
    auto receiver = [](const char* id, const char* name) {
        return Value::dictionary({{"applicationUserInfo", Value::dictionary({{"userid", id}, {"true_name", name}})},
                                  {"reason", "想要"},
                                  {"createTm", "20241205090000000"}});
    };
    // req_counts says 7 while two receivers are listed, so the text 7人申请 can come from the share's
    // own count and not from the number of hand-overs.
    const Value page = Value::array({Value::dictionary(
        {{"donationInfo", Value::dictionary({{"id", "2007"},
                                             {"title", "宝宝绘本二十本"},
                                             {"story", "孩子看完了，分给两位小朋友。"},
                                             {"createTm", "20241207103000000"},
                                             {"req_counts", "7"},
                                             {"praiseNum", "12"}})},
         {"shareUserInfo", Value::dictionary({{"userid", "10009"}, {"true_name", "小林"}})},
         {"applicationInfos", Value::array({receiver("10003", "王芳"), receiver("10004", "李雷")})}})});
    openSuccessfulShares(page, 2);
    EXPECT_TRUE(app->driver->showsText("王芳"));
    EXPECT_TRUE(app->driver->showsText("李雷"));
    EXPECT_TRUE(app->driver->showsText("7人申请"));
    EXPECT_FALSE(app->driver->showsText("限人")) << "no share row with an empty limit";
    app->driver->screenshot(outputDirectory() + "/home-successful-shares.png");
    ASSERT_TRUE(app->driver->tap("李雷").ok());
    RunLoop::main().advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<MoreSuccessDonationDetailViewController>(
        AppDelegate::shared()->navigationController()->topViewController()));
    popAll();
}

// The row's 赞 tapped twice 0.15 s apart, in both timings: one praise goes,
// nothing is taken back, the row reads praised and no hand-over opens under
// the finger. With the answer between, the first answer turns the heart red,
// so a second tap taken would withdraw the praise just given.
TEST_F(HomeLists, AFinishedSharesPraiseTappedTwiceGoesOnce) {
    const Value page = onePraisableHandOver();
    // The list is asked for once on opening and again by the pull of each round. The page that
    // comes back is the same unpraised one, which is what resets the row between timings.
    server->answer(ApiType::SuccessfulShareList, ScriptedAnswer::envelope(page));
    auto list = std::make_shared<AllSuccessfulDonationsViewController>();
    push(list);
    RunLoop::main().advance(5);
    ASSERT_TRUE(waitForRequests(ApiType::SuccessfulShareList, 1));
    for (const AnswerTiming timing : kEveryTiming) {
        SCOPED_TRACE(describe(timing));
        // A pull brings the row back unpraised for each timing.
        const std::size_t pulled = server->requestsOfType(ApiType::SuccessfulShareList).size();
        settleScrolling(*list->tableView());
        ASSERT_FALSE(std::isnan(pullDown(*list->tableView(), 80)));
        ASSERT_TRUE(waitForRequests(ApiType::SuccessfulShareList, pulled + 1));
        app->driver->settle();
        auto cells = app->driver->findAllByClass("SuccessfulApplyItemCell");
        ASSERT_EQ(cells.size(), 1u);
        auto cell = std::dynamic_pointer_cast<SuccessfulApplyItemCell>(cells.front());
        ASSERT_TRUE(cell);
        ASSERT_FALSE(cell->_praiseButton->isSelected());
        // Read after the pull has refilled the row, so it is 12 in each round, and a praise that
        // went through has to read 13人（已赞）.
        const long count = cell->itemModel()->donatedItem->praiseNum;
        const std::size_t praisedBefore = server->requestsOfType(ApiType::Praise).size();
        const std::size_t withdrawnBefore = server->requestsOfType(ApiType::WithdrawPraise).size();
        auto gate = std::make_shared<AnswerGate>();
        // Both outcomes are handed over and the timing settles which one is given, so the checks
        // below split on refusedBetween.
        server->answerOnce(ApiType::Praise, heldAnswer(timing, ScriptedAnswer::envelope(),
                                                       ScriptedAnswer::envelope(Value(), 0, "点赞失败"), gate));
        // Marks the place in the tip log, so that a refusal told in an earlier round is not
        // counted in this one.
        const std::uint64_t tips = tip_log::mark();
        ASSERT_TRUE(doubleTap(*app->driver, *cell->_praiseButton, *gate, timing));
        gate->open();
        ASSERT_TRUE(waitForAnswers());
        settle();
        app->driver->settle();
        // After a refusal the heart is unselected again, so a second tap that was taken would send
        // another praise. The exact count of one more rules that out, and the unchanged withdrawal
        // count rules out the opposite request.
        if (refusedBetween(timing)) {
            EXPECT_EQ(server->requestsOfType(ApiType::Praise).size(), praisedBefore + 1) << "one praise for a double tap";
            EXPECT_EQ(server->requestsOfType(ApiType::WithdrawPraise).size(), withdrawnBefore);
            EXPECT_FALSE(cell->_praiseButton->isSelected());
            EXPECT_LE(toldSince(tips, "点赞失败"), 1u) << "the refusal told once at most";
            // An alert left standing would lie over the list when the next round pulls it. The
            // break ends the loop when an alert cannot be pressed, which would otherwise repeat
            // without end.
            while (!AlertView::visibleAlerts().empty())
                if (!driving::pressAlertButtonAtIndex(*app->driver, 0).ok()) break;
            continue;
        }

        const auto praised = server->requestsOfType(ApiType::Praise);
        ASSERT_EQ(praised.size(), praisedBefore + 1) << "one praise for a double tap";
        EXPECT_EQ(praised.back().field("key"), "2007");
        EXPECT_EQ(praised.back().field("type"), "SHA");
        EXPECT_EQ(server->requestsOfType(ApiType::WithdrawPraise).size(), withdrawnBefore) << "nothing taken back";
        EXPECT_TRUE(cell->_praiseButton->isSelected());
        EXPECT_EQ(cell->_praiseCountLabel->text(), std::to_string(count + 1) + "人（已赞）");
        EXPECT_EQ(AppDelegate::shared()->navigationController()->topViewController(), list) << "still on the list";
        EXPECT_TRUE(AlertView::visibleAlerts().empty());
    }
    popAll();
}

// The row's heart, then 0.2 s later the card 20 points above it, the
// praise's answer landing between and the row redrawn with one more: the
// card is the same hand-over whatever its count reads, so it opens it, as
// the two taps at a member's pace do.
TEST_F(HomeLists, TheCardTappedRightAfterItsOwnHeartOpensItsHandOver) {
    const Value page = onePraisableHandOver();
    auto list = openSuccessfulShares(page, 1);
    auto cell = std::dynamic_pointer_cast<SuccessfulApplyItemCell>(
        app->driver->findAllByClass("SuccessfulApplyItemCell").front());
    ASSERT_TRUE(cell);
    server->answer(ApiType::Praise, ScriptedAnswer::envelope());
    // The null target gives both rectangles in the same space as the points that tapAt takes. The
    // first tap lies 4 below the heart's top edge and the second 20 higher: with the top at 200
    // they land at 204 and 184, which is outside the heart but still in the row, as the two
    // ASSERTs make sure.
    const Rect heart = cell->_praiseButton->convertRectTo(cell->_praiseButton->bounds(), nullptr);
    const Point onHeart{heart.midX() + 3, heart.minY() + 4};
    const Point onCard{onHeart.x, onHeart.y - 20};
    ASSERT_FALSE(heart.contains(onCard));
    ASSERT_TRUE(cell->convertRectTo(cell->bounds(), nullptr).contains(onCard))
        << "the card lies above the heart";

    Driver& driver = *app->driver;
    // Keeps this tap a member's pace away from any tap before it, so that the pair under test is
    // the heart and the card and nothing earlier.
    driver.waitSinceLastTap(Driver::kMemberPace);
    ASSERT_TRUE(driver.tapAt(onHeart).ok());
    ASSERT_TRUE(test::waitForAnswers());
    driver.runUntilIdle();
    ASSERT_EQ(server->requestsOfType(ApiType::Praise).size(), 1u);
    ASSERT_EQ(cell->_praiseCountLabel->text(), "13人（已赞）")
        << "the answer redrew the row before the card's tap";
    // The time a finger rests on the screen is taken off the wait, so that the whole gap between
    // the two taps comes to 0.2 s.
    driver.waitSinceLastTap(0.2 - Driver::kTapHold);
    const Status card = driver.tapAt(onCard);
    EXPECT_TRUE(card.ok()) << "the card's tap was dropped: "
                           << (card.ok() ? "" : card.error().localizedDescription);
    RunLoop::main().advance(1);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<MoreSuccessDonationDetailViewController>(
        AppDelegate::shared()->navigationController()->topViewController()))
        << "the hand-over's detail opens";
    // The card's tap lands where a finger aiming at the heart might, so both counts are checked:
    // still the one praise from before, and no withdrawal.
    EXPECT_EQ(server->requestsOfType(ApiType::Praise).size(), 1u) << "the card praises nothing";
    EXPECT_TRUE(server->requestsOfType(ApiType::WithdrawPraise).empty());
    popAll();
    (void)list;
}

// A finished share with two receivers stands in two rows; they are one
// share: the first row's praise withdrawn, the second reads it too, and its
// heart then praises again.
TEST_F(HomeLists, BothRowsOfAFinishedShareReadItsOnePraise) {
    auto receiver = [](const char* id, const char* name, const char* at) {
        return Value::dictionary({{"applicationUserInfo", Value::dictionary({{"userid", id}, {"true_name", name}})},
                                  {"createTm", at}});
    };
    const Value page = Value::array({Value::dictionary(
        {{"donationInfo", Value::dictionary({{"id", "2007"}, {"title", "宝宝绘本二十本"}, {"praiseNum", "12"}, {"isPraise", "1"}})},
         {"shareUserInfo", Value::dictionary({{"userid", "10009"}, {"true_name", "小林"}})},
         {"applicationInfos", Value::array({receiver("10003", "王芳", "20241205090000000"),
                                            receiver("10101", "李雷", "20241205100000000")})}})});
    openSuccessfulShares(page, 2);
    std::vector<std::shared_ptr<SuccessfulApplyItemCell>> rows;
    for (const auto& view : app->driver->findAllByClass("SuccessfulApplyItemCell"))
        rows.push_back(std::dynamic_pointer_cast<SuccessfulApplyItemCell>(view));
    // The test speaks of a first and a second row but does not rely on the order in which the
    // views are found. Sorting by the top edge on screen makes rows[0] the upper one.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a->convertPointTo({0, 0}, nullptr).y < b->convertPointTo({0, 0}, nullptr).y;
    });
    ASSERT_TRUE(rows[0] && rows[1]);
    // The share is marked praised once, in donationInfo, and the second row has to show it before
    // anything is tapped.
    ASSERT_TRUE(rows[1]->_praiseButton->isSelected());
    ASSERT_TRUE(app->driver->tap(*rows[0]->_praiseButton).ok());
    ASSERT_TRUE(waitForRequests(ApiType::WithdrawPraise, 1));
    settle();
    app->driver->settle();
    // The withdrawal was made on the first row, and both rows must follow: 12 less one gives 11,
    // and the （已赞） behind the number goes.
    for (const auto& row : rows) {
        EXPECT_FALSE(row->_praiseButton->isSelected());
        EXPECT_EQ(row->_praiseCountLabel->text(), "11人");
    }
    // The second row's heart knows the share is no longer praised: it praises.
    RunLoop::main().advance(0.5);
    ASSERT_TRUE(app->driver->tap(*rows[1]->_praiseButton).ok());
    ASSERT_TRUE(waitForRequests(ApiType::Praise, 1));
    settle();
    app->driver->settle();
    // Still the one withdrawal. A second row that acted on a mark of its own from before would
    // have withdrawn again instead of praising.
    EXPECT_EQ(server->requestsOfType(ApiType::WithdrawPraise).size(), 1u);
    for (const auto& row : rows) {
        EXPECT_TRUE(row->_praiseButton->isSelected());
        // Only the number is looked for, because a praised row carries more text behind it.
        EXPECT_NE(row->_praiseCountLabel->text().find("12人"), std::string::npos) << row->_praiseCountLabel->text();
    }
    popAll();
}

// A pull the service does not answer keeps the rows, ends the pull and tells
// the member: the all-shares list with a city and without one.
TEST_F(HomeLists, AFailedPullOfAllSharesKeepsTheRowsAndSaysSo) {
    server->answer(ApiType::TagShareListPage, ScriptedAnswer::envelope(Value::array({row("1", "u1"), row("2", "u2")})));
    auto shares = AllDonationsViewController::init();
    shares->setCityID("310100");
    push(shares);
    RunLoop::main().advance(2);
    ASSERT_TRUE(waitFor([&] { return shares->dataSource.size() == 2; }));
    // The list's delayed first load asks for the city's page again: it is
    // answered with the rows before the service starts failing.
    RunLoop::main().advance(1);
    settle();
    // The two kinds of list fail in different ways, the city's pages by a refusal and the list of
    // all cities by a dropped connection, and both have to end in the same tip.
    server->answer(ApiType::TagShareListPage, ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"));
    server->answer(ApiType::TagShareList, ScriptedAnswer::drop());
    struct Case {
        const char* name;
        bool withCity;
        bool up;
    };
    const Case cases[] = {{"city, pull-down", true, false}, {"city, pull-up", true, true},
                          {"all cities, pull-down", false, false}, {"all cities, pull-up", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing of the step before is on its way and its tip has gone, so
        // the tip looked for below is this pull's.
        settle();
        RunLoop::main().advance(3);
        ASSERT_FALSE(app->driver->showsText("请求数据失败"));
        // An empty city id turns the list to all cities, so the four rounds run on one screen and
        // switch its source as they go.
        shares->setCityID(c.withCity ? "310100" : "");
        const std::size_t rows = shares->dataSource.size();
        // Requests of all types are counted together, since the type that goes out depends on
        // whether a city is set.
        const std::size_t before = server->requestCount();
        settleScrolling(*shares->tableView());
        const double pulled = c.up ? pullUp(*shares->tableView(), 80) : pullDown(*shares->tableView(), 80);
        ASSERT_FALSE(std::isnan(pulled));
        bool told = false;  // the tip is short: look for it while waiting
        ASSERT_TRUE(waitFor([&] {
            told = told || app->driver->showsText("请求数据失败");
            return told;
        }));
        EXPECT_GT(server->requestCount(), before);
        // With a city the rows must be the ones from before the pull. Without one the list stands
        // on the cached items of HomePageItemController, so their number is the one to expect.
        EXPECT_EQ(shares->dataSource.size(), c.withCity ? rows : HomePageItemController::cachedItems(0).size());
        settleScrolling(*shares->tableView());
        // The pull ends on the loop's next turn after the tip.
        EXPECT_TRUE(waitFor([&] { return !shares->pullingDelegate()->isReloading(); })) << "the pull ends";
        RunLoop::main().advance(3);
    }
}

// --- Bask posts -----------------------------------------------------------------------------------

Value baskPost(const std::string& id, int pictures, const std::string& author = "阿芳") {
    // File names are made from the id and the picture's index, so post 7 with one picture gets
    // 7_0.png, and its key is k7. The key differs from disShareId on purpose, so that a test can
    // tell which of the two was sent. With 0 pictures the array is there but empty.
    Value files = Value::array();
    for (int i = 0; i < pictures; ++i) files.append("http://x.invalid/p/" + id + "_" + std::to_string(i) + ".png");
    return Value::dictionary(
        {{"displayShaInfo", Value::dictionary({{"content", "晒单" + id},
                                               {"createTm", "20241211120000000"},
                                               {"disShareId", id},
                                               {"key", "k" + id},
                                               {"fileNames", files},
                                               {"title", "分享" + id}})},
         {"displayShaUser", Value::dictionary({{"true_name", author}, {"userid", "10003"}, {"username", "138"}})},
         {"donatorInfo", Value::dictionary({{"true_name", "阿梅"}})},
         {"comments", Value::dictionary({{"comments", Value::array()}})}});
}

// asked is the running total of BaskExhibition requests. open and pull each raise it by one and
// then wait for that total. A test that causes such a request in another way and then calls one of
// them has to raise it too, or the wait would end at once on a request already counted.
class BaskPosts : public HomeLists {
  protected:
    std::shared_ptr<AllExhibitionDonationsViewController> open(const Value& firstPage) {
        // Queued before the screen exists, so that the answer is ready as soon as the push makes
        // the screen ask.
        server->answerOnce(ApiType::BaskExhibition, ScriptedAnswer::envelope(firstPage));
        auto screen = AllExhibitionDonationsViewController::init();
        push(screen);
        waitForRequests(ApiType::BaskExhibition, ++asked);
        return screen;
    }
    // A finger pulls the list down (a refresh) or up (the next page) and
    // lets go; the screen asks for the page it asks for.
    void pull(AllExhibitionDonationsViewController& screen, bool up) {
        // The answer has to be queued before the call, since this waits for the request and
        // settles until its result has been taken in. The table is brought to rest first, so that
        // the pull starts from a still list, and again at the end for whatever the test does next.
        ScrollView& table = *screen.baskDisplayTableView();
        settleScrolling(table);
        const double pulled = up ? pullUp(table, 80) : pullDown(table, 80);
        ASSERT_FALSE(std::isnan(pulled)) << (up ? "pull-up" : "pull-down");
        ASSERT_TRUE(waitForRequests(ApiType::BaskExhibition, ++asked));
        settle();
        settleScrolling(table);
    }
    // Taps the "评论" button under the post of `row`.
    void tapCommentOf(AllExhibitionDonationsViewController& screen, long row) {
        // Scrolling brings the row's cell into being, as a table holds cells for the rows near the
        // screen. The walk then goes through the subviews in depth and keeps the first match that
        // is a Button, so another view with the same label is passed over.
        auto cell = scrollTableToRow(*screen.baskDisplayTableView(), IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        std::shared_ptr<View> button;
        std::function<void(View&)> walk = [&](View& view) {
            if (!button && view.accessibilityLabel() == "评论" && dynamic_cast<Button*>(&view))
                button = view.shared_from_this();
            for (const auto& child : view.subviews()) walk(*child);
        };
        walk(*cell);
        ASSERT_TRUE(button);
        ASSERT_TRUE(app->driver->tap(*button).ok());
        app->driver->settle();
    }
    // The comment line that shows `piece`, if one is on screen.
    std::shared_ptr<MarkupLabel> lineOf(const std::string& piece) const {
        // The search runs over the text with its markup taken out, so a name that is wrapped in a
        // font tag is still found by its letters. The first match is returned, so the piece should
        // fit one line on screen.
        for (const auto& view : app->driver->findAll([&](const View& v) {
                 auto label = dynamic_cast<const MarkupLabel*>(&v);
                 return label && label->plainText().find(piece) != std::string::npos;
             })) {
            return std::static_pointer_cast<MarkupLabel>(view);
        }
        return nullptr;
    }
    // Types into the bar and taps "发送".
    void typeAndSend(AllExhibitionDonationsViewController& screen, const std::string& text) {
        ASSERT_TRUE(test::writeInto(*app->driver, *screen.messageTextView(), text));
        app->driver->settle();
        ASSERT_TRUE(app->driver->tap("发送").ok());
    }
    // Goes through the whole subtree and does not look at whether a view is hidden, so a picture
    // left behind by an earlier post is counted even when it cannot be seen.
    std::size_t picturesIn(TableViewCell& cell) const {
        std::size_t found = 0;
        std::function<void(View&)> walk = [&](View& view) {
            if (view.accessibilityLabel() == "晒单图片") ++found;
            for (const auto& child : view.subviews()) walk(*child);
        };
        walk(cell);
        return found;
    }
    std::size_t asked = 0;
};

TEST_F(BaskPosts, OneAndFourPicturesAndAReusedRowShowsOnlyItsOwn) {
    // A single picture gets a frame of its own size, 320 / 3 - 4 or about 102.7 wide and 150 high.
    // The fourth of four is a square of 75 that starts 240 points further right on the same line:
    // 57.5 + 240 = 297.5.
    EXPECT_EQ(AllExhibitionDonationsViewController::pictureFrame(0, 1, 20, 320),
              (Rect{57.5, 73, 320.0 / 3 - 4, 150}));
    EXPECT_EQ(AllExhibitionDonationsViewController::pictureFrame(3, 4, 20, 320), (Rect{297.5, 73, 75, 75}));
    Value posts = Value::array();
    // Even rows get four pictures and odd rows one, so a cell that moves between the two kinds
    // shows a wrong number if it keeps anything.
    for (int i = 0; i < 6; ++i) posts.append(baskPost(std::to_string(5100 + i), i % 2 == 0 ? 4 : 1));
    auto screen = open(posts);
    ASSERT_EQ(screen->allBaskExhibitionDArr.size(), 6u);
    const auto sent = server->requestsOfType(ApiType::BaskExhibition).back();
    EXPECT_EQ(sent.field("sPage"), "1");
    EXPECT_EQ(sent.field("pageSize"), "9");
    app->driver->screenshot(outputDirectory() + "/home-bask-posts.png");
    // The jumps go down the list and back to row 0, so that the first row is filled once more
    // after its cell may have served another post.
    for (long row : {0L, 1L, 4L, 5L, 0L}) {
        SCOPED_TRACE(row);
        auto cell = scrollTableToRow(*screen->baskDisplayTableView(), IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(picturesIn(*cell), row % 2 == 0 ? 4u : 1u) << "a reused row drops the pictures of its earlier post";
    }
}

TEST_F(BaskPosts, PagesAdvanceOnlyOnSuccessAndAFailureKeepsThePosts) {
    auto screen = open(Value::array({baskPost("1", 1), baskPost("11", 1)}));
    // allExhibitionDonationsPageNum is the last page that arrived, and a pull-up asks for the one
    // after it. Through both failures it stays 1 and the request says 2. The success then asks for
    // 2 once more, sets the number to 2 and brings the third post.
    for (const ScriptedAnswer& failure : {ScriptedAnswer::drop(), ScriptedAnswer::envelope(Value::dictionary(), 0, "忙")}) {
        server->answerOnce(ApiType::BaskExhibition, failure);
        pull(*screen, true);
        EXPECT_EQ(server->requestsOfType(ApiType::BaskExhibition).back().field("sPage"), "2");
        EXPECT_EQ(screen->allExhibitionDonationsPageNum, 1);
        EXPECT_EQ(screen->allBaskExhibitionDArr.size(), 2u);
        RunLoop::main().advance(3);  // the failure's tip goes
    }
    server->answerOnce(ApiType::BaskExhibition, ScriptedAnswer::envelope(Value::array({baskPost("2", 1)})));
    pull(*screen, true);
    EXPECT_EQ(server->requestsOfType(ApiType::BaskExhibition).back().field("sPage"), "2");
    EXPECT_EQ(screen->allExhibitionDonationsPageNum, 2);
    EXPECT_EQ(screen->allBaskExhibitionDArr.size(), 3u);
    // The refresh asks for page 1 although page 2 is loaded. An answer that cannot be parsed is a
    // failure like the others, so the list must not be emptied before the new posts are there.
    server->answerOnce(ApiType::BaskExhibition, ScriptedAnswer::truncatedJson());
    pull(*screen, false);
    EXPECT_EQ(server->requestsOfType(ApiType::BaskExhibition).back().field("sPage"), "1");
    EXPECT_EQ(screen->allBaskExhibitionDArr.size(), 3u) << "a failed refresh keeps the posts";
}

TEST_F(BaskPosts, ASentCommentShowsUnderItsPostUntilTheRefreshAndARepliedNameIsEscaped) {
    // The name and the text are escaped, but the font tag that the reply puts round the name is
    // not. The bold tags in the name therefore come out as plain letters, and the ampersand in the
    // text as an entity.
    EXPECT_EQ(AllExhibitionDonationsViewController::replyContent("<b>阿梅</b>", "好&美"),
              "回复:<font size=12 color='#86a829'>&lt;b&gt;阿梅&lt;/b&gt;:</font>好&amp;美");
    auto screen = open(Value::array({baskPost("1", 0), baskPost("2", 0)}));
    tapCommentOf(*screen, 1);
    server->answerOnce(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary()));
    typeAndSend(*screen, "恭喜！");
    ASSERT_TRUE(waitForRequests(ApiType::PostComment, 1));
    settle();
    const auto posted = server->requestsOfType(ApiType::PostComment).back();
    // Row 1 holds the post with id 2. The comment is addressed by the post's disShareId, which is
    // 2, and not by its key field, which is k2.
    EXPECT_EQ(posted.field("key"), "2");
    EXPECT_EQ(posted.field("type"), "SHA");
    EXPECT_EQ(posted.field("content"), "恭喜！");
    ASSERT_EQ(screen->pendingComments.size(), 1u);
    auto cell = std::dynamic_pointer_cast<AllBaskExhibitionCell>(
        scrollTableToRow(*screen->baskDisplayTableView(), IndexPath::forRow(1, 0)));
    ASSERT_TRUE(cell);
    // The service sent this post without comments, so the single entry is the pending one added by
    // the screen.
    EXPECT_EQ(cell->allCommentDict["commentMutabArr"].size(), 1u) << "the sent comment under its post";
    auto other = std::dynamic_pointer_cast<AllBaskExhibitionCell>(
        scrollTableToRow(*screen->baskDisplayTableView(), IndexPath::forRow(0, 0)));
    EXPECT_TRUE(other->allCommentDict["commentMutabArr"].empty()) << "and under no other";

    // The refresh brings what the service keeps: here a comment of 小林's under the first post.
    Value commented = baskPost("1", 0);
    commented.set("comments",
                  Value::dictionary({{"comments", Value::array({Value::dictionary(
                                                      {{"userid", "10007"}, {"true_name", "小林"}, {"content", "好看"}})})}}));
    // This answer leaves out the comment just sent. That pendingComments is empty afterwards shows
    // that a refresh drops the pending records without looking for them among the new ones.
    server->answerOnce(ApiType::BaskExhibition, ScriptedAnswer::envelope(Value::array({commented, baskPost("2", 0)})));
    pull(*screen, false);
    EXPECT_TRUE(screen->pendingComments.empty()) << "the refresh brings what the service keeps";

    // A failed reply to 小林 keeps the text for another try and adds nothing.
    auto kobayashi = lineOf("小林:");
    ASSERT_TRUE(kobayashi);
    ASSERT_TRUE(app->driver->tap(*kobayashi).ok());
    app->driver->settle();
    server->answerOnce(ApiType::PostComment, ScriptedAnswer::drop());
    typeAndSend(*screen, "谢谢");
    ASSERT_TRUE(waitForRequests(ApiType::PostComment, 2));
    settle();
    const auto reply = server->requestsOfType(ApiType::PostComment).back();
    EXPECT_EQ(reply.field("key"), "1");
    EXPECT_NE(reply.field("content")->find("小林"), std::string::npos);
    EXPECT_EQ(screen->messageTextView()->text(), "谢谢") << "the text stays for another try";
    EXPECT_TRUE(screen->pendingComments.empty());
}

TEST_F(BaskPosts, AFailedPullKeepsThePostsAndSaysSo) {
    auto screen = open(Value::array({baskPost("1", 0), baskPost("2", 0)}));
    ASSERT_EQ(screen->allBaskExhibitionDArr.size(), 2u);
    // The pull is made here and not through pull(), which settles the loop after the request: the
    // short tip could have come and gone by then, so it is watched for while waiting.
    for (bool up : {false, true}) {
        SCOPED_TRACE(up ? "pull-up" : "pull-down");
        server->answerOnce(ApiType::BaskExhibition, ScriptedAnswer::drop());
        settleScrolling(*screen->baskDisplayTableView());
        const double pulled = up ? pullUp(*screen->baskDisplayTableView(), 80) : pullDown(*screen->baskDisplayTableView(), 80);
        ASSERT_FALSE(std::isnan(pulled));
        bool told = false;
        ASSERT_TRUE(waitFor([&] {
            told = told || app->driver->showsText("请求数据失败");
            return told;
        }));
        EXPECT_EQ(screen->allBaskExhibitionDArr.size(), 2u) << "the posts stay";
        EXPECT_EQ(screen->allExhibitionDonationsPageNum, 1);
        // Lets this round's tip go, or the pull-up could take the tip of the pull-down for its
        // own.
        RunLoop::main().advance(3);
    }
}

// A reply sent by a finger shows, until the refresh, exactly as the service's
// copy of it shows after the refresh. 发送 tapped twice where it stood, 0.15 s
// apart, with the answer after both taps and with a success or a refusal
// between them, sends the reply once; the member stays on the list, the bar gone with its
// text and nothing opened by the second tap.
TEST_F(BaskPosts, APendingReplyLooksLikeTheSentOneAndSendsOnce) {
    auto navigation = AppDelegate::shared()->navigationController();
    for (const AnswerTiming timing : kEveryTiming) {
        SCOPED_TRACE(describe(timing));
        Value post = baskPost("1", 0);
        const Value earlier = Value::dictionary({{"userid", "10007"}, {"true_name", "小林"}, {"content", "好看"}});
        post.set("comments", Value::dictionary({{"comments", Value::array({earlier})}}));
        auto screen = open(Value::array({post}));
        auto repliedTo = lineOf("小林:");
        ASSERT_TRUE(repliedTo);
        ASSERT_TRUE(app->driver->tap(*repliedTo).ok());
        app->driver->settle();
        // The ampersand makes the text sent differ from the text shown: it goes out as an entity
        // and must be drawn as a plain sign, both in the pending line and in the one served later.
        ASSERT_TRUE(test::writeInto(*app->driver, *screen->messageTextView(), "谢谢&好人"));
        app->driver->settle();
        const std::size_t before = server->requestsOfType(ApiType::PostComment).size();
        auto held = std::make_shared<kv::test::AnswerGate>();
        server->answerOnce(ApiType::PostComment,
                           heldAnswer(timing, ScriptedAnswer::envelope(Value::dictionary()),
                                      ScriptedAnswer::envelope(Value(), 0, "评论失败"), held));
        const std::uint64_t tips = tip_log::mark();
        ASSERT_TRUE(doubleTap(*app->driver, *screen->sendMessageBtn(), *held, timing));
        held->open();
        ASSERT_TRUE(waitForAnswers());
        settle();
        app->driver->settle();
        // The checks after this branch describe a reply that went through, so a refused round ends
        // here. It pops the screen itself, because the next round opens a new one.
        if (refusedBetween(timing)) {
            EXPECT_EQ(server->requestsOfType(ApiType::PostComment).size(), before + 1) << "one reply for a double tap";
            EXPECT_EQ(navigation->topViewController(), screen) << "still on the list";
            EXPECT_LE(toldSince(tips, "评论失败"), 1u) << "the refusal told once at most";
            while (!AlertView::visibleAlerts().empty())
                if (!driving::pressAlertButtonAtIndex(*app->driver, 0).ok()) break;
            popAll();
            continue;
        }

        const auto sent = server->requestsOfType(ApiType::PostComment);
        ASSERT_EQ(sent.size(), before + 1) << "one reply for a double tap";
        const std::string content = *sent.back().field("content");
        EXPECT_EQ(content, "回复:<font size=12 color='#86a829'>小林:</font>谢谢&amp;好人");
        EXPECT_EQ(sent.back().field("key"), "1");
        EXPECT_EQ(navigation->topViewController(), screen) << "still on the list";
        EXPECT_TRUE(AlertView::visibleAlerts().empty());
        // The bar must be out of reach and the text view without focus. A second tap that fell
        // through to the list could otherwise have started a new reply.
        EXPECT_FALSE(app->driver->canTakeFinger(*screen->sendMessageBtn()).ok()) << "the bar went with the reply";
        EXPECT_FALSE(screen->messageTextView()->isFirstResponder()) << "no bar opened again";
        EXPECT_EQ(screen->messageTextView()->text(), "");
        auto pending = lineOf("谢谢");
        ASSERT_TRUE(pending);
        const std::string shownPending = pending->plainText();
        EXPECT_NE(shownPending.find("回复:小林:谢谢&好人"), std::string::npos) << shownPending;

        // A pull-down brings the service's copy of the same reply.
        const std::string name = screen->pendingComments.at(0).trueName;
        // The service's copy is built from the very content the server received and the name the
        // pending record carries. Any difference between the two drawn lines therefore comes from
        // how the screen treats a pending comment and a served one.
        post.set("comments",
                 Value::dictionary({{"comments", Value::array({earlier, Value::dictionary({{"userid", "10001"},
                                                                                          {"true_name", name},
                                                                                          {"content", content}})})}}));
        server->answerOnce(ApiType::BaskExhibition, ScriptedAnswer::envelope(Value::array({post})));
        pull(*screen, false);
        app->driver->settle();
        EXPECT_TRUE(screen->pendingComments.empty());
        auto served = lineOf("谢谢");
        ASSERT_TRUE(served);
        EXPECT_EQ(served->plainText(), shownPending) << "the same line before and after the refresh";
        popAll();
    }
}

TEST_F(BaskPosts, AReportedPictureOpensTheFormAndClosesTheViewer) {
    // The viewer's address has w_ in front of the file name, so a.png becomes w_a.png in the same
    // folder. A text without a slash comes back unchanged.
    EXPECT_EQ(AllExhibitionDonationsViewController::viewerAddress("http://x.invalid/p/a.png"), "http://x.invalid/p/w_a.png");
    EXPECT_EQ(AllExhibitionDonationsViewController::viewerAddress("plain"), "plain");
    auto screen = open(Value::array({baskPost("7", 1)}));
    int closed = 0;
    ObserverSet closing;
    closing.observe(kManualCloseLumenImageViewerNotification, [&](const Notification&) { ++closed; });
    auto viewer = LumenImageViewer::init();
    // The viewer is never shown here, so its tap gesture is made by hand. The row attached to it
    // tells the screen which post the picture belongs to: row 0 is the only post, with id 7 and
    // key k7, and the form must carry both.
    viewer->causeTapGesture = std::make_shared<TapGestureRecognizer>([](GestureRecognizer&) {});
    viewer->causeTapGesture->attachedValues() = Value::dictionary({{"row", 0}});
    screen->menuButtonDidTappedAtIndex(0, screen->view().get(), "http://x.invalid/p/w_7_0.png", *viewer);
    RunLoop::main().advance(1);
    ASSERT_TRUE(app->driver->tap("举报"));
    RunLoop::main().advance(1);
    auto form = std::dynamic_pointer_cast<ComplainViewController>(
        AppDelegate::shared()->navigationController()->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->index, 8000);
    EXPECT_EQ(form->type, "DONATION");
    EXPECT_EQ(form->bconentid, "7");
    EXPECT_EQ(form->key, "k7");
    EXPECT_EQ(form->bcontent, "http://x.invalid/p/w_7_0.png");
    EXPECT_EQ(closed, 1) << "the viewer closes";
}

// --- Drawer ---------------------------------------------------------------------------------------

TEST_F(HomeLists, TheDrawerAsksForTheSuccessCountByFreshness) {
    auto drawer = DrawerViewController::init();
    std::size_t asked = 0;
    // The drawer is not pushed on any stack, so its appearance is brought about by hand. Settling
    // lets a request go out and its answer arrive before the counts are read.
    auto appear = [&] {
        drawer->viewWillAppear(false);
        settle();
    };
    drawer->view();
    server->answerOnce(ApiType::RecentSuccessCount,
                       ScriptedAnswer::envelope(Value::dictionary({{"count", "3"}, {"reminds", "3件"}})));
    appear();
    ASSERT_TRUE(waitForRequests(ApiType::RecentSuccessCount, ++asked));
    EXPECT_FALSE(server->requestsOfType(ApiType::RecentSuccessCount).back().field("time")->empty());
    EXPECT_FALSE(drawer->tipsImgView->isHidden());
    // The limit is 599 ticks. The clock goes 598 forward and then 2 more, to 600, so the two
    // appearances lie on either side of it.
    RunLoop::main().advance(DrawerViewController::kTickSeconds * 598);
    appear();
    EXPECT_EQ(server->requestsOfType(ApiType::RecentSuccessCount).size(), asked) << "fresh within 599 ticks";
    RunLoop::main().advance(DrawerViewController::kTickSeconds * 2);
    server->answerOnce(ApiType::RecentSuccessCount, ScriptedAnswer::drop());
    appear();
    ASSERT_TRUE(waitForRequests(ApiType::RecentSuccessCount, ++asked)) << "stale after 599 ticks";
    // No time passes after the dropped request, yet this appearance has to ask: a failure must not
    // count as a fresh answer.
    server->answerOnce(ApiType::RecentSuccessCount, ScriptedAnswer::envelope(Value::dictionary({{"count", "0"}})));
    appear();
    ASSERT_TRUE(waitForRequests(ApiType::RecentSuccessCount, ++asked)) << "a failure asks again";
    EXPECT_TRUE(drawer->tipsImgView->isHidden());
    // 700 ticks are beyond the limit that made the count of 3 stale, so it is the 0 that stops the
    // asking here and not its freshness.
    RunLoop::main().advance(DrawerViewController::kTickSeconds * 700);
    appear();
    EXPECT_EQ(server->requestsOfType(ApiType::RecentSuccessCount).size(), asked) << "after a count of 0 it rests";
}

// --- Pop-out menu ---------------------------------------------------------------------------------

TEST_F(HomeLists, TheMenuFliesItsButtonsToTheirPlacesAndClosesInOrder) {
    // The fifth button starts at x -90, beyond the left edge, and ends at x 33 on the same height,
    // so it flies in sideways. The second argument is the screen's height, which moves the place:
    // y is 370 at 568 and 320 at 480.
    EXPECT_EQ(HomeMenuView::outsideItemsPoint(4, 568), (Point{-90, 370}));
    EXPECT_EQ(HomeMenuView::insideItemsPoint(4, 568), (Point{33, 370}));
    EXPECT_EQ(HomeMenuView::insideItemsPoint(4, 480), (Point{33, 320}));
    EXPECT_EQ(HomeMenuView::insideItemsPoint(1, 480), (Point{185, 109}));
    EXPECT_DOUBLE_EQ(HomeMenuView::delayInterval(2), 0.1);

    auto menu = HomeMenuView::initWithFrame(Screen::bounds());
    std::vector<std::string> order;
    menu->executeBlockWhenHidden = [&] { order.push_back("hidden"); };
    menu->executeBlockAfterHidden = [&] { order.push_back("after"); };
    // Indices 0 to 4 get a button, and the sixth call returns null. The action takes i by value,
    // because the loop variable is gone by the time a button is pressed, while order is shared by
    // reference and outlives the presses.
    for (int i = 0; i < 6; ++i) {
        auto button = menu->addMenuButtonWithTitle("按钮" + std::to_string(i), Image::named("img_home_plate33"), {},
                                                   [&order, i] { order.push_back("action" + std::to_string(i)); });
        EXPECT_EQ(button != nullptr, i < 5) << "five places";
    }
    // Shown twice on purpose: the second call must leave one menu with one set of callbacks, which
    // the exact list in order confirms after closing.
    menu->show();
    menu->show();
    RunLoop::main().advance(1);
    EXPECT_TRUE(menu->isShowing);
    // This is the value of insideItemsPoint(4, 568) from above, so the flight has to end exactly
    // on the computed place.
    EXPECT_EQ(menu->buttonItems[4]->frame().origin, (Point{33, 370}));
    settle();  // the blur of the screen underneath comes back from a worker
    RunLoop::main().advance(1);
    app->driver->screenshot(outputDirectory() + "/home-menu.png");
    ASSERT_TRUE(app->driver->tap("按钮2"));
    // While the menu closes no button takes a second finger: the others are
    // hidden, the chosen one fades as it grows.
    for (const auto& button : menu->buttonItems) {
        const Status reach = app->driver->canTakeFinger(*button);
        ASSERT_FALSE(reach.ok()) << button->titleForState(ControlState::Normal).value_or("") << " takes a finger";
        // The reason is compared as well, so that a button refused for something other than not
        // being visible does not pass.
        EXPECT_EQ(reach.error().code, kDriverNotVisible);
    }
    RunLoop::main().advance(1);
    // The chosen action comes last, after both hidden blocks, so whatever it opens does not meet a
    // menu that is still closing.
    EXPECT_EQ(order, (std::vector<std::string>{"hidden", "after", "action2"}));
    EXPECT_FALSE(menu->superview());

    auto empty = HomeMenuView::initWithFrame(Screen::bounds());
    int after = 0;
    empty->executeBlockAfterHidden = [&] { ++after; };
    empty->show();
    // The clock is not moved between this call and the checks. A menu that waited for the 0.3 of
    // the animation would still have after at 0.
    empty->dismissSelfWithAnimationDuration(0.3);
    EXPECT_EQ(after, 1) << "without buttons it closes at once";
    EXPECT_FALSE(empty->superview());
}

// --- Information item -----------------------------------------------------------------------------

TEST_F(HomeLists, TheInformationItemCutsOnWholeCharactersStopsPraiseAtNoneAndChecksTheAddress) {
    auto item = InformationHomePageTemplateModel::init();
    item->redirect_param = "88";
    struct Case {
        std::string text;
        std::string sent;
    };
    const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
    // The limit is 500 UTF-16 units. The third text has 499 letters, an emoji of two units and a
    // b, 502 in all. A cut at 500 would split the emoji, so it is dropped whole and the dots
    // follow the 499 letters.
    const Case cases[] = {
        {std::string(500, 'a'), std::string(500, 'a')},
        {std::string(501, 'a'), std::string(500, 'a') + "..."},
        {std::string(499, 'a') + emoji + "b", std::string(499, 'a') + "..."},
    };
    std::size_t posted = 0;
    for (const Case& c : cases) {
        std::optional<Error> result;
        bool done = false;
        item->postComment(c.text, [&](const Value&, const std::optional<Error>& error) {
            result = error;
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; }));
        ASSERT_TRUE(waitForRequests(ApiType::PostComment, ++posted));
        const auto sent = server->requestsOfType(ApiType::PostComment).back();
        EXPECT_EQ(sent.field("content"), c.sent);
        EXPECT_EQ(sent.field("type"), "INFO");
    }
    bool refused = false;
    // refused is read without a wait, so the callback has to run before postComment returns.
    item->postComment("", [&](const Value&, const std::optional<Error>& error) { refused = error.has_value(); });
    EXPECT_TRUE(refused) << "an empty text is refused and reported";

    // Praise from none, then taken back twice: never below none.
    std::vector<bool> praised;
    // The first round praises and the second takes it back, which leaves the count at none. The
    // third sets praise by hand, so the item believes it is praised while the count is 0: it sends
    // another withdrawal, and the count must stay at 0 and not fall to -1.
    for (int i = 0; i < 3; ++i) {
        if (i == 2) item->praise = true;
        item->praiseAction([&](bool ok, const std::optional<Error>&) { praised.push_back(ok); });
        ASSERT_TRUE(waitFor([&] { return praised.size() == static_cast<std::size_t>(i + 1); }));
    }
    EXPECT_EQ(server->requestsOfType(ApiType::Praise).size(), 1u);
    EXPECT_EQ(server->requestsOfType(ApiType::WithdrawPraise).size(), 2u);
    EXPECT_EQ(item->praiseNum, 0);

    // An incomplete address sends nothing; the add-photo tile alone sends no upload.
    item->address()->cityName = "上海市";
    item->address()->cityId = "310100";
    item->address()->provinceId = "310000";
    std::vector<std::optional<Error>> gifts;
    auto record = [&](const std::optional<Error>& error, const Value&) { gifts.push_back(error); };
    // The name of the province is still missing, and that alone makes the address incomplete: the
    // same call goes through once it is set. The refusal is recorded before the call returns, as
    // the size is checked at once.
    item->submitRequestDonation(Value::dictionary(), {}, record);
    ASSERT_EQ(gifts.size(), 1u);
    EXPECT_EQ(gifts[0]->localizedDescription, "地址填写不完整");
    EXPECT_TRUE(server->requestsOfType(ApiType::DonateToCampaign).empty());
    item->address()->provinceName = "上海市";
    item->submitRequestDonation(Value::dictionary(),
                                {ItemImageModel::allocWithNetItemId(std::nullopt, "add_photo_bk", "add_photo_bk")},
                                record);
    ASSERT_TRUE(waitForRequests(ApiType::DonateToCampaign, 1));
    EXPECT_TRUE(server->requestsOfType(ApiType::UploadToken).empty());
    const auto gift = server->requestsOfType(ApiType::DonateToCampaign).back();
    // The 88 is the redirect_param given to the item at the start of the test.
    EXPECT_EQ(gift.field("requestId"), "88");
    // No district was set, and that does not make the address incomplete: it is sent as an empty
    // text.
    EXPECT_EQ(gift.field("districtName"), "");

    // A photo that could not be stored stops the donation and is reported.
    server->answerOnce(ApiType::UploadImages, ScriptedAnswer::drop());
    // gifts still holds the results of the calls before, so the wait is for one more than their
    // number.
    const std::size_t before = gifts.size();
    item->submitRequestDonation(Value::dictionary(),
                                {ItemImageModel::allocWithNetItemId(std::nullopt, "/no/such/photo.jpg", "/no/such/photo.jpg")},
                                record);
    ASSERT_TRUE(waitFor([&] { return gifts.size() > before; }));
    settle();
    EXPECT_TRUE(gifts.back());
    // The one request is the donation sent with the add-photo tile. Settling first gives a late
    // second one time to show up.
    EXPECT_EQ(server->requestsOfType(ApiType::DonateToCampaign).size(), 1u) << "nothing sent without its photos";
}

}  // namespace
}  // namespace kv::test

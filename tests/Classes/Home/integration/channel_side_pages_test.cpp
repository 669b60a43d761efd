// A channel's side pages and the other home lists against the loopback
// server, through the app's window: the introduction's layout (with and
// without board managers), the masters' wall sized from the count, the
// collected channel's pages by update time, the grid home's tiles, the theme
// list's pages (a failed page asked again), and every failure ending the
// overlay or the pulls with the rows kept.
#include <cmath>
#include <string>
#include <vector>

#include "Home/ChannelCollectionViewController.h"
#include "Shell/RVSideMenu.h"
#include "Home/DiscoveryViewController.h"
#include "Home/HomePlateViewController.h"
#include "Home/PlateIntroduceViewController.h"
#include "Home/ShareMasterViewController.h"
#include "Home/bananThemeViewController.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Support/OurInfoPlateViewController.h"
#include "foundation/UserDefaults.h"
#include "home_support.h"
#include "ui/Button.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ListDriving.h"
#include "../../../support/FingerBack.h"
#include "../../../support/FingerPulls.h"

namespace kv::test {
namespace {

// Drives the channel's side pages through the app's window and compares what is drawn, what is
// stored and what reached the loopback server. A fixture starts the app on channel 11, then a test
// scripts an answer, pushes or taps its way to a page, waits for the request and looks at the
// page. Request counts run on from start-up, so tests either add to a count taken beforehand or
// include the start-up requests in their numbers. These failures are shared by the tests that
// expect a page to end its loading and keep its rows; their order matters, because the theme list
// picks one by index.
const std::vector<std::pair<const char*, ScriptedAnswer>>& failures() {
    static const std::vector<std::pair<const char*, ScriptedAnswer>> kFailures = {
        {"refused", ScriptedAnswer::envelope(Value::dictionary(), 0, "服务繁忙")},
        {"no connection", ScriptedAnswer::drop()},
        {"unparsable", ScriptedAnswer::truncatedJson()},
    };
    return kFailures;
}

// Starts with the app on screen, channel 11 stored and loaded on the first tab as `page`, and
// member 10001 logged in unless a subclass says otherwise.
class SidePages : public HomeLoopbackTest {
  protected:
    // The order counts. The stored choice, the login and the subclass's scripted answers must be
    // in place before the app shows, since the start-up requests depend on them. The two virtual
    // hooks may be called here because the fixture is fully constructed by the time SetUp runs.
    void SetUp() override {
        HomeLoopbackTest::SetUp();
        storeChoice("GOODS", "11", "闲置");
        if (loggedIn()) logInStored("10001", "T1");
        beforeTheAppShows();
        showApp();
        // Waits out the first page's start-up load, so that a test which opens a second channel
        // page can expect template request number 2.
        waitForRequests(ApiType::ChannelTemplates, 1);
    }
    virtual bool loggedIn() const { return true; }
    // The last moment to script answers for requests the app sends while starting; answers set in
    // a test body come too late for those.
    virtual void beforeTheAppShows() {}
    template <class Screen>
    void push(const std::shared_ptr<Screen>& screen) {
        // Pushed without animation, then the run loop moves on so that the page can load its view
        // and send its first request. Anything that request needs, such as a channel id, must be
        // set on the screen before this call.
        AppDelegate::shared()->navigationController()->pushViewController(screen, false);
        RunLoop::main().advance(1);
    }
    void pop() {
        // Drops every page above the tab's own one, however deep the test went, so the next round
        // of a loop starts from the same stack.
        AppDelegate::shared()->navigationController()->popToRootViewControllerAnimated(false);
        RunLoop::main().advance(1);
    }
    std::shared_ptr<ViewController> top() const {
        return AppDelegate::shared()->navigationController()->topViewController();
    }
    // A finger from the screen's left edge across to the right pulls the
    // drawer out, as on the channel page.
    void openDrawerByAFinger() {
        auto menu = AppDelegate::shared()->sideController();
        // The drag only proves something if the drawer starts shut, so this is checked before the
        // finger moves as well as after.
        ASSERT_EQ(menu->visibleType, RVSideMenu::kMenuHidden);
        ASSERT_TRUE(app->driver->drag(Point{4, 300}, Point{220, 0}, 600).ok());
        app->driver->settle();
        ASSERT_EQ(menu->visibleType, RVSideMenu::kLeftMenuVisible) << "the drag left the drawer shut";
    }
    // The number gives both the name and the id: member 1 is "会员1" with user id "501", which is
    // how a test recognises whose page was opened.
    static Value member(int i) {
        return Value::dictionary({{"img", ""}, {"nickName", "会员" + std::to_string(i)}, {"userId", std::to_string(500 + i)}});
    }
    // The home grid pushed and its "图书" tapped, as a member opens a
    // channel from it: the channel page that opened (null when none did).
    std::shared_ptr<SharePlateViewController> openBooksFromTheGrid() {
        // ASSERT macros need a function that returns nothing, so this helper reports each failed
        // step with null and the caller asserts on the result.
        server->answerOnce(ApiType::Templates, ScriptedAnswer::envelope(templateList({})));
        push(HomePlateViewController::init());
        if (!waitFor([&] { return app->driver->findByText("图书") != nullptr; })) return nullptr;
        // All three answers are scripted before the tap, because the opened page asks for its
        // header, shares and templates on its own.
        server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("BOOK", "12")));
        server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(shareList({shareRow("B1", "20241101000000000")})));
        server->answerOnce(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList({})));
        // Two template requests: the first came from the tab's page at start-up, the second from
        // the page this tap opens.
        if (!app->driver->tap("图书").ok() || !waitForRequests(ApiType::ChannelTemplates, 2)) return nullptr;
        return std::dynamic_pointer_cast<SharePlateViewController>(top());
    }
};

// The same start without a login, for pages where a tap has to pass the login screen first.
class GuestSidePages : public SidePages {
  protected:
    bool loggedIn() const override { return false; }
};

TEST_F(SidePages, TheChannelPageOpensDiscoveryItsIntroductionAndItsMasters) {
    // A pull-down brings the channel's header.
    server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("GOODS", "11")));
    ASSERT_TRUE(pullList(*app->driver, *page->_tableView, false));
    // The start-up load asked for the header once, so the pull-down makes it two. The introduction
    // and the masters below both take their channel from this header.
    ASSERT_TRUE(waitForRequests(ApiType::ChannelHeader, 2));
    ASSERT_TRUE(page->header() && page->header()->channelId == "11");
    auto stack = AppDelegate::shared()->navigationController();
    openDrawerByAFinger();
    ASSERT_TRUE(app->driver->waitForTouchable("爱在当下"));
    ASSERT_TRUE(app->driver->tap("爱在当下"));
    app->driver->settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<DiscoveryViewController>(top())) << top()->className();
    ASSERT_TRUE(goBack(*app->driver, *stack));

    // The panel's picture opens the shown channel's introduction, which asks for that channel.
    const std::size_t introductions = server->requestsOfType(ApiType::ChannelIntroduction).size();
    // The picture has no text to tap, so it is found by its accessibility label, as is the crown
    // further down.
    ASSERT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("频道介绍")));
    ASSERT_TRUE(waitForRequests(ApiType::ChannelIntroduction, introductions + 1));
    ASSERT_TRUE(std::dynamic_pointer_cast<PlateIntroduceViewController>(top())) << top()->className();
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelIntroduction).back().field("id"), "11") << "the shown channel's id";
    ASSERT_TRUE(goBack(*app->driver, *stack));

    // The crown opens the masters of the loaded channel, drawn from their answer.
    server->answerOnce(ApiType::ChannelMasters,
                       ScriptedAnswer::envelope(Value::array({Value::dictionary(
                           {{"userId", "700"}, {"nickName", "达人0"}, {"userCount", "9"}, {"rank", "1"}})})));
    ASSERT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("分享达人")));
    ASSERT_TRUE(waitForRequests(ApiType::ChannelMasters, 1));
    ASSERT_TRUE(std::dynamic_pointer_cast<ShareMasterViewController>(top())) << top()->className();
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelMasters).back().field("channelId"), "11");
    EXPECT_TRUE(app->driver->showsText("分享达人")) << "the masters' title";
    EXPECT_TRUE(app->driver->findByAccessibilityLabel("达人0")) << "the answered master's tile";
    ASSERT_TRUE(goBack(*app->driver, *stack));
}

// --- Introduction ---------------------------------------------------------------------------------

TEST_F(SidePages, IntroductionLaysOutManagersTwoARowAndMembersFourARow) {
    // Managers stand two a row, 140 apart across and 30 apart down. Index 3 is the second column
    // of the second row, so from a top of 100 it lands at x 51 + 140 = 191 and y 100 + 30 = 130.
    EXPECT_EQ(PlateIntroduceViewController::boardManagerFrame(0, 100), (Rect{51, 100, 25, 25}));
    EXPECT_EQ(PlateIntroduceViewController::boardManagerFrame(3, 100), (Rect{191, 130, 25, 25}));
    // Members stand four a row, so index 4 is the first tile of the second row and returns to the
    // left edge.
    EXPECT_EQ(PlateIntroduceViewController::activeMemberFrame(4, 320), (Rect{18, 120, 60, 95}));
    EXPECT_DOUBLE_EQ(PlateIntroduceViewController::separatorY(100, 1), 135);
    EXPECT_DOUBLE_EQ(PlateIntroduceViewController::separatorY(100, 0), 144) << "under the heading without managers";

    struct Case {
        const char* name;
        int managers;
        int members;
    };
    // The second case leaves both lists empty, which moves the separator to its place under the
    // heading and must still give a page whose parts do not overlap.
    for (const Case& c : {Case{"two managers, six members", 2, 6}, Case{"no managers, no members", 0, 0}}) {
        SCOPED_TRACE(c.name);
        Value managers = Value::array();
        // A manager's facts are wrapped in simpleUserInfo while a member's lie bare in the list;
        // the page has to read both shapes.
        for (int i = 0; i < c.managers; ++i) managers.append(Value::dictionary({{"simpleUserInfo", member(i)}}));
        Value members = Value::array();
        // Members count from 10, so none shares a name or an id with the managers.
        for (int i = 0; i < c.members; ++i) members.append(member(10 + i));
        server->answerOnce(ApiType::ChannelIntroduction,
                           ScriptedAnswer::envelope(Value::dictionary(
                               {{"channelInfo", Value::dictionary({{"name", "闲置好物"}, {"detailInfo", "频道介绍"}})},
                                {"otNum", "1286"},
                                {"expNum", "342"},
                                {"boardManagerInfo", managers},
                                {"activeUsers", members}})));
        auto screen = PlateIntroduceViewController::init();
        // Set before the push, because the page's request carries this id.
        screen->setChannelID("11");
        push(screen);
        const std::size_t asked = server->requestsOfType(ApiType::ChannelIntroduction).size();
        ASSERT_TRUE(waitForRequests(ApiType::ChannelIntroduction, asked));
        EXPECT_EQ(server->requestsOfType(ApiType::ChannelIntroduction).back().field("id"), "11");
        EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
        auto heading = app->driver->findByText("版主");
        ASSERT_TRUE(heading);
        auto active = screen->activeView();
        EXPECT_GT(active->frame().origin.y, heading->frame().maxY()) << "the active part starts under the heading";
        EXPECT_TRUE(app->driver->findByText("物品分享数(1286)"));
        // The scrolled content ends where the active part ends, so the last row of members can be
        // reached and no blank stretch follows it.
        EXPECT_EQ(screen->scrollView->contentSize().height, active->frame().maxY());
        if (c.managers == 2) app->driver->screenshot(outputDirectory() + "/home-channel-introduction.png");
        pop();
    }
}

TEST_F(GuestSidePages, IntroductionMembersOpenTheirCircleAfterTheLoginGate) {
    server->answerOnce(ApiType::ChannelIntroduction,
                       ScriptedAnswer::envelope(Value::dictionary({{"activeUsers", Value::array({member(1)})}})));
    auto screen = PlateIntroduceViewController::init();
    screen->setChannelID("11");
    push(screen);
    ASSERT_TRUE(waitForRequests(ApiType::ChannelIntroduction, 1));
    // The first tap comes from a guest and must bring the login screen instead of the member's
    // circle.
    ASSERT_TRUE(app->driver->tap("会员1"));
    auto login = app->loginScreen();
    ASSERT_TRUE(login) << "a guest logs in first";
    app->cancel(*login);
    RunLoop::main().advance(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<OtherCommuntiyViewController>(top())) << "a cancelled login opens nothing";
    logIn("10001", "T1");
    // The page is pushed again only if cancelling and logging in left another page on top; the
    // same object is used, so its members are still loaded.
    if (top() != screen) push(screen);
    ASSERT_TRUE(app->driver->tap("会员1"));
    RunLoop::main().advance(1);
    auto circle = std::dynamic_pointer_cast<OtherCommuntiyViewController>(top());
    ASSERT_TRUE(circle);
    // Member 1 was scripted with user id 501, so the circle belongs to the tapped member and not
    // to the one who has just logged in.
    EXPECT_EQ(circle->otherUserId, "501");
    EXPECT_EQ(circle->otherNickName, "会员1");
}

// --- Masters --------------------------------------------------------------------------------------

TEST_F(SidePages, TheMastersWallTakesItsShapeAndHeightFromTheCount) {
    // Tile 0 is the large one, with the next tile beside it at x 205. Tile 3 starts a row of small
    // tiles at y 190.5. Tile 12 starts another nine tiles later, three rows of 90 lower, at 190.5
    // + 270 = 460.5.
    EXPECT_EQ(ShareMasterViewController::tileFrame(0), (Rect{25, 10, 179.5, 180}));
    EXPECT_EQ(ShareMasterViewController::tileFrame(1), (Rect{205, 10, 90, 89.5}));
    EXPECT_EQ(ShareMasterViewController::tileFrame(3), (Rect{25, 190.5, 89.5, 89.5}));
    EXPECT_EQ(ShareMasterViewController::tileFrame(12), (Rect{25, 460.5, 89.5, 89.5}));
    struct Case {
        int count;
        double height;
    };
    // The counts lie on both sides of the point where the wall outgrows its row. With 12 masters
    // the last row of tiles starts at 370.5 and ends at 460, inside 500. The thirteenth tile
    // starts at 460.5 and ends at 550, so the row grows to 560.
    for (const Case& c : {Case{1, 500}, Case{2, 500}, Case{4, 500}, Case{12, 500}, Case{13, 560}}) {
        SCOPED_TRACE(c.count);
        EXPECT_DOUBLE_EQ(ShareMasterViewController::rowHeight(c.count), c.height);
        Value masters = Value::array();
        for (int i = 0; i < c.count; ++i) {
            // Ids run from 700 and ranks from 1, so the master at index 3 has id 703 and rank 4.
            masters.append(Value::dictionary({{"userId", std::to_string(700 + i)},
                                              {"nickName", "达人" + std::to_string(i)},
                                              {"userCount", "9"},
                                              {"rank", std::to_string(i + 1)}}));
        }
        server->answerOnce(ApiType::ChannelMasters, ScriptedAnswer::envelope(masters));
        // Only the channel id is filled in, and it is what the masters' request sends.
        auto plate = std::make_shared<PlateChannelModel>();
        plate->channelId = "11";
        auto screen = ShareMasterViewController::init();
        screen->setPlateModel(plate);
        push(screen);
        const std::size_t asked = server->requestsOfType(ApiType::ChannelMasters).size();
        ASSERT_TRUE(waitForRequests(ApiType::ChannelMasters, asked));
        EXPECT_EQ(server->requestsOfType(ApiType::ChannelMasters).back().field("channelId"), "11");
        EXPECT_EQ(screen->masters.size(), static_cast<std::size_t>(c.count));
        // Only the longest wall is scrolled and tapped: it is the one whose row is higher than
        // 500.
        if (c.count == 13) {
            app->driver->screenshot(outputDirectory() + "/home-share-masters.png");
            // The whole wall is a single table row, so scrolling goes to row 0 with its lower edge
            // in view rather than to a row of tiles.
            auto cell = scrollTableToRow(*screen->tableView, IndexPath::forRow(0, 0), TableViewScrollPosition::Bottom);
            ASSERT_TRUE(app->driver->tap("达人3"));
            RunLoop::main().advance(1);
            auto circle = std::dynamic_pointer_cast<OtherCommuntiyViewController>(top());
            ASSERT_TRUE(circle) << "the fourth tile opens the fourth master";
            EXPECT_EQ(circle->otherUserId, "703");
        }
        pop();
    }
}

TEST_F(SidePages, AFailedMastersRequestEndsTheOverlay) {
    for (const auto& [name, failure] : failures()) {
        SCOPED_TRACE(name);
        server->answerOnce(ApiType::ChannelMasters, failure);
        auto screen = ShareMasterViewController::init();
        // Counted before the push, with one added, so the wait below cannot be met by a request
        // from an earlier round.
        const std::size_t asked = server->requestsOfType(ApiType::ChannelMasters).size() + 1;
        push(screen);
        ASSERT_TRUE(waitForRequests(ApiType::ChannelMasters, asked));
        // The request reaching the server does not mean that its failure has reached the page, so
        // the overlay gets time to go before it is checked.
        waitFor([&] { return !ProgressOverlay::overlayFor(*screen->view()); });
        EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
        EXPECT_TRUE(screen->masters.empty());
        pop();
    }
}

// --- Collected channel ----------------------------------------------------------------------------

Value collected(const std::string& id, const std::string& updateTm) {
    // One element as the collected list answers it, with everything under donation. The update
    // time matters most here, since the next page is asked for by it.
    return Value::dictionary(
        {{"donation", Value::dictionary({{"commetNum", "2"},
                                         {"shareInfo", Value::dictionary({{"id", id}, {"title", "收藏" + id},
                                                                          {"updateTm", updateTm}})},
                                         {"donatorInfo", Value::dictionary({{"nickName", "阿梅"}})}})}});
}

TEST_F(SidePages, TheCollectedChannelPagesByUpdateTimeAndKeepsItsRowsOnFailure) {
    server->answerOnce(ApiType::CollectedChannelShares, ScriptedAnswer::envelope(Value::array(
                                                            {collected("1", "t1"), collected("2", "t2")})));
    auto plate = std::make_shared<PlateChannelModel>();
    plate->channelId = "11";
    auto screen = ChannelCollectionViewController::init();
    screen->plateModel = plate;
    push(screen);
    ASSERT_TRUE(waitForRequests(ApiType::CollectedChannelShares, 1));
    auto first = server->requestsOfType(ApiType::CollectedChannelShares).at(0);
    // An empty minTm asks for the newest page; later pages send the update time of the last row
    // held.
    EXPECT_EQ(first.field("minTm"), "");
    EXPECT_EQ(first.field("channelId"), "11");
    EXPECT_EQ(first.field("userId"), "10001");
    ASSERT_EQ(screen->rows.size(), 2u);
    EXPECT_EQ(screen->rows[0]->title, "收藏1");
    EXPECT_EQ(screen->rows[0]->commetNum, "2");
    EXPECT_EQ(screen->rows[0]->nickName, "阿梅");
    app->driver->screenshot(outputDirectory() + "/home-channel-collection.png");

    // Counts the requests expected so far: 1 for the first page, 2 after the pull-up, 3 to 5 for
    // the failures, 6 and 7 for the two refreshes. The final check compares the server's total
    // with it.
    std::size_t asked = 1;
    server->answerOnce(ApiType::CollectedChannelShares, ScriptedAnswer::envelope(Value::array({collected("3", "t3")})));
    ASSERT_FALSE(std::isnan(pullUp(*screen->tableView, 80)));
    ASSERT_TRUE(waitForRequests(ApiType::CollectedChannelShares, ++asked));
    // The last of the two rows has "t2", so the next page starts from there and adds the row "t3".
    EXPECT_EQ(server->requestsOfType(ApiType::CollectedChannelShares).back().field("minTm"), "t2");
    // The list must come to rest before the next pull, so that each pull is a gesture of its own
    // and leads to one request.
    settleScrolling(*screen->tableView);
    for (const auto& [name, failure] : failures()) {
        SCOPED_TRACE(name);
        server->answerOnce(ApiType::CollectedChannelShares, failure);
        ASSERT_FALSE(std::isnan(pullUp(*screen->tableView, 80)));
        ASSERT_TRUE(waitForRequests(ApiType::CollectedChannelShares, ++asked));
        // A failed page does not move the position: all three failing pulls send "t3", the time of
        // the third and last row.
        EXPECT_EQ(server->requestsOfType(ApiType::CollectedChannelShares).back().field("minTm"), "t3");
        // The page holds `loading` while a request runs. Waiting for it to drop lets the failure
        // land before the rows and the footer are judged.
        waitFor([&] { return !screen->loading; });
        EXPECT_EQ(screen->rows.size(), 3u);
        EXPECT_FALSE(screen->pulls().footer->isLoading());
        settleScrolling(*screen->tableView);
    }
    server->answerOnce(ApiType::CollectedChannelShares, ScriptedAnswer::envelope(Value::array({collected("9", "t9")})));
    ASSERT_FALSE(std::isnan(pullDown(*screen->tableView, 80)));
    ASSERT_TRUE(waitForRequests(ApiType::CollectedChannelShares, ++asked));
    EXPECT_EQ(server->requestsOfType(ApiType::CollectedChannelShares).back().field("minTm"), "");
    // The refresh sends an empty minTm again and replaces the three rows by the single answered
    // one instead of adding to them.
    ASSERT_EQ(screen->rows.size(), 1u) << "a refresh holds the first page only";
    settleScrolling(*screen->tableView);

    // A pull-up on an empty collection asks for nothing, and its footer rests
    // at once and stays so: no spinner, no "正在加载...".
    server->answerOnce(ApiType::CollectedChannelShares, ScriptedAnswer::envelope(Value::array()));
    ASSERT_FALSE(std::isnan(pullDown(*screen->tableView, 80)));
    ASSERT_TRUE(waitForRequests(ApiType::CollectedChannelShares, ++asked));
    settleScrolling(*screen->tableView);
    ASSERT_TRUE(screen->rows.empty());
    // Two pulls, because the first must not leave the footer in a state that the second would
    // show.
    for (int pull = 0; pull < 2; ++pull) {
        SCOPED_TRACE(pull);
        ASSERT_FALSE(std::isnan(pullUp(*screen->tableView, 80)));
        settleScrolling(*screen->tableView);
        // Runs well past the pull, so that a spinner or a loading text that starts late is seen
        // too.
        RunLoop::main().advance(8);
        const auto& footer = screen->pulls().footer;
        EXPECT_FALSE(footer->isLoading());
        EXPECT_FALSE(footer->activityView()->isAnimating());
        EXPECT_EQ(footer->statusLabel()->text(), "上拉加载更多");
        EXPECT_FALSE(app->driver->showsText("正在加载..."));
    }
    settle();
    // Still 7: neither pull on the empty list reached the server. Without a last row there is no
    // update time to page from.
    EXPECT_EQ(server->requestsOfType(ApiType::CollectedChannelShares).size(), asked);
    EXPECT_FALSE(screen->loading);
}

// --- Channel grid ---------------------------------------------------------------------------------

TEST_F(GuestSidePages, TheGridShowsTheChannelsThenDiscoveryAndAboutUs) {
    // Tiles stand two a row, 160 apart across and 76 apart down. Tile 3 is the second column of
    // the second row, at y 15 + 76 = 91, and tile 4 opens the third row at 15 + 152 = 167.
    EXPECT_EQ(HomePlateViewController::tileFrame(0), (Rect{15, 15, 130, 60}));
    EXPECT_EQ(HomePlateViewController::tileFrame(1), (Rect{175, 15, 130, 60}));
    EXPECT_EQ(HomePlateViewController::tileFrame(3), (Rect{175, 91, 130, 60}));
    EXPECT_EQ(HomePlateViewController::tileFrame(4), (Rect{15, 167, 130, 60}));
    EXPECT_DOUBLE_EQ(HomePlateViewController::gridHeight(0), 140);
    EXPECT_EQ(HomePlateViewController::placeholderName(4), "img_home_plate33");
    EXPECT_EQ(HomePlateViewController::placeholderName(12), "img_home_plate55");

    // Three channels fill tiles 0 to 2, which puts discovery on tile 3 and about us after it.
    server->answerOnce(ApiType::ChannelList,
                       ScriptedAnswer::envelope(channelList({channelElement("GOODS", "11", "闲置"),
                                                             channelElement("BOOK", "12", "图书"),
                                                             channelElement("CLOTH", "13", "衣物")})));
    server->answerOnce(ApiType::Templates, ScriptedAnswer::envelope(templateList({"ADV"})));
    auto screen = HomePlateViewController::init();
    push(screen);
    // The table is not there right after the push, so it is waited for before anything on the grid
    // is looked up.
    waitFor([&] { return screen->tableView != nullptr; });
    waitForRequests(ApiType::Templates, 1);
    EXPECT_EQ(server->requestsOfType(ApiType::Templates).back().field("type"), "HOME");
    EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
    auto discovery = app->driver->findByText("爱在当下");
    ASSERT_TRUE(discovery);
    // The found view is the label inside the tile, so the tile's frame is its parent's.
    EXPECT_EQ(discovery->superview()->frame(), HomePlateViewController::tileFrame(3));
    app->driver->screenshot(outputDirectory() + "/home-channel-grid.png");
    ASSERT_TRUE(app->driver->tap("爱在当下"));
    RunLoop::main().advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<DiscoveryViewController>(top())) << "discovery opens without a login";
    // Back to the grid, since the next tap is on another of its tiles.
    AppDelegate::shared()->navigationController()->popViewControllerAnimated(false);
    RunLoop::main().advance(1);
    ASSERT_TRUE(app->driver->tap("关于我们"));
    auto login = app->loginScreen();
    ASSERT_TRUE(login) << "about us asks a guest to log in";
    app->cancel(*login);
    RunLoop::main().advance(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<OurInfoPlateViewController>(top())) << "a cancelled login opens nothing";
}

TEST_F(SidePages, AGridTileOpensThatChannelAndLeavesTheMembersOwn) {
    server->answerOnce(ApiType::ChannelList,
                       ScriptedAnswer::envelope(channelList({channelElement("GOODS", "11", "闲置"),
                                                             channelElement("BOOK", "12", "图书")})));
    server->answerOnce(ApiType::Templates, ScriptedAnswer::envelope(templateList({})));
    auto screen = HomePlateViewController::init();
    push(screen);
    ASSERT_TRUE(waitFor([&] { return app->driver->findByText("图书") != nullptr; }));
    // Taken before the tap: the tab's own page has already asked for its header, and only the
    // request added by the tile counts.
    const std::size_t headers = server->requestsOfType(ApiType::ChannelHeader).size();
    server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("BOOK", "12")));
    server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(shareList({shareRow("B1", "20241101000000000")})));
    server->answerOnce(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList({})));
    ASSERT_TRUE(app->driver->tap("图书").ok());
    ASSERT_TRUE(waitForRequests(ApiType::ChannelHeader, headers + 1));
    waitForRequests(ApiType::ChannelTemplates, 2);
    auto opened = std::dynamic_pointer_cast<SharePlateViewController>(top());
    ASSERT_TRUE(opened);
    // The header is asked for by the channel's code and the shares by its id, so both have to come
    // from the tapped tile: "BOOK" and "12".
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelHeader).back().field("channelCode"), "BOOK");
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelShares).back().field("channelId"), "12");
    ASSERT_TRUE(waitFor([&] { return opened->_shareListArray.size() == 1; }));
    EXPECT_TRUE(app->driver->showsText("图书")) << "the page names the channel it shows";
    // Asserted first because the stored choice may be absent and the next line reads through it.
    ASSERT_TRUE(ChannelChoice::stored());
    EXPECT_EQ(ChannelChoice::stored()->channelId, "11") << "the member's own channel stays";
    EXPECT_EQ(page->loadedChannelId, "11") << "tab 0 still shows it";

    // A pull-down of the opened page asks for its own channel again.
    settleScrolling(*opened->_tableView);
    ASSERT_FALSE(std::isnan(pullDown(*opened->_tableView, 80)));
    // Three share requests: the tab's page at start-up, the opened page, and this pull. The last
    // must carry "12" although the stored choice is still "11".
    ASSERT_TRUE(waitForRequests(ApiType::ChannelShares, 3));
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelShares).back().field("channelId"), "12");
}

// With a channel opened from the grid on tab 0's stack, the drawer is
// answered by the tab's own page alone: one page per tap on "爱在当下" or
// "关于我们".
TEST_F(SidePages, TheDrawerOverAGridOpenedChannelIsAnsweredOnceByTheTabsPage) {
    server->answer(ApiType::ChannelList,
                   ScriptedAnswer::envelope(channelList({channelElement("GOODS", "11", "闲置"),
                                                         channelElement("BOOK", "12", "图书"),
                                                         channelElement("CLOTH", "13", "衣物")})));
    auto opened = openBooksFromTheGrid();
    ASSERT_TRUE(opened);
    // Two channel pages of the same class now stand on one stack, so each could answer the drawer.
    // The test needs them to be different objects.
    ASSERT_NE(opened, page);

    auto stack = AppDelegate::shared()->navigationController();
    // The depth with the opened page on top. Each drawer tap must raise it by exactly one; two
    // pages answering the same tap would raise it by two.
    const std::size_t depth = stack->viewControllers().size();
    auto openDrawerAndTap = [&](const char* row) {
        // The opened page's bar holds its back arrow: the drawer comes out
        // under a finger drawn from the left edge; the rows are tapped.
        openDrawerByAFinger();
        ASSERT_TRUE(waitFor([&] { return app->driver->findByText(row) != nullptr; })) << row;
        ASSERT_TRUE(app->driver->tap(row).ok()) << row;
        RunLoop::main().advance(1);
        // Settling between the two steps gives a second push, should one follow, time to reach the
        // stack before it is counted.
        settle();
        RunLoop::main().advance(1);
    };
    // Each row is paired with a check for the page it opens. The lambdas capture nothing, so they
    // convert to plain function pointers, and the double negation turns the shared pointer into a
    // bool.
    const struct {
        const char* row;
        bool (*isIt)(const std::shared_ptr<ViewController>&);
    } fixedRows[] = {
        {"爱在当下", [](const std::shared_ptr<ViewController>& c) { return !!std::dynamic_pointer_cast<DiscoveryViewController>(c); }},
        {"关于我们", [](const std::shared_ptr<ViewController>& c) { return !!std::dynamic_pointer_cast<OurInfoPlateViewController>(c); }},
    };
    for (const auto& f : fixedRows) {
        SCOPED_TRACE(f.row);
        openDrawerAndTap(f.row);
        ASSERT_EQ(stack->viewControllers().size(), depth + 1) << "one page for one tap";
        EXPECT_TRUE(f.isIt(stack->topViewController()));
        // The page is taken off again so that the next row is also tapped with the grid's channel
        // on top.
        stack->popViewControllerAnimated(false);
        RunLoop::main().advance(1);
        ASSERT_EQ(top(), opened);
    }

}

// A channel picked in the drawer while a channel opened from the grid is on
// top: the member is taken back to the tab's own channel page, which shows
// the pick; nothing changes out of sight under the opened page.
// The drawer made at start-up lists the channels the service names then.
class DrawerSidePages : public SidePages {
  protected:
    // Scripted in this hook because the drawer takes its channels while the app starts. The answer
    // is a standing one, since the grid asks for the same list later.
    void beforeTheAppShows() override {
        server->answer(ApiType::ChannelList,
                       ScriptedAnswer::envelope(channelList({channelElement("GOODS", "11", "闲置"),
                                                             channelElement("BOOK", "12", "图书"),
                                                             channelElement("CLOTH", "13", "衣物")})));
    }
};

TEST_F(DrawerSidePages, ADrawerPickOverAGridOpenedChannelShowsThePickOnTheTabsPage) {
    auto opened = openBooksFromTheGrid();
    ASSERT_TRUE(opened);
    // The opened page must not be the tab's own, or the return to the tab below would prove
    // nothing.
    ASSERT_NE(opened, page);

    // Matched by field rather than queued, so that the pick's answers go only to requests for
    // "CLOTH" and "13", in whichever order the header and the shares are asked for.
    server->answerWhere(ApiType::ChannelHeader, {{"channelCode", "CLOTH"}},
                        ScriptedAnswer::envelope(channelHeader("CLOTH", "13")));
    server->answerWhere(ApiType::ChannelShares, {{"channelId", "13"}},
                        ScriptedAnswer::envelope(shareList({shareRow("C1", "20241102000000000")})));
    openDrawerByAFinger();
    ASSERT_TRUE(waitFor([&] { return app->driver->findByText("衣物") != nullptr; }));
    ASSERT_TRUE(app->driver->tap("衣物").ok());
    ASSERT_TRUE(waitFor([&] { return top() == page; })) << "the opened page stays on top";
    // The opened page and the grid under it are both gone; only the tab's own page is left.
    EXPECT_EQ(AppDelegate::shared()->navigationController()->viewControllers().size(), 1u);
    ASSERT_TRUE(ChannelChoice::stored());
    // A drawer pick does change the member's stored channel, from "11" to "13", whereas a grid
    // tile leaves it alone.
    EXPECT_EQ(ChannelChoice::stored()->channelId, "13");
    ASSERT_TRUE(waitFor([&] { return page->loadedChannelId == "13"; })) << "the tab's page shows another channel";
    ASSERT_TRUE(waitFor([&] { return page->_shareListArray.size() == 1; }));
    EXPECT_EQ(page->_shareListArray.front()->shareId, "C1");
    // The header is asked beside the list; its request may reach the server after the list's answer.
    EXPECT_TRUE(waitFor([&] { return !server->requestsWhere(ApiType::ChannelHeader, {{"channelCode", "CLOTH"}}).empty(); }));
    app->driver->settle();
    EXPECT_FALSE(AppDelegate::shared()->tab()->tabBarHidden()) << "the tab's page has its tab bar";
    app->driver->screenshot(outputDirectory() + "/home-drawer-pick-over-grid-page.png");
}

TEST_F(SidePages, AFailedChannelListEndsTheOverlayAndLeavesTheFixedTiles) {
    // Without the list there are no channel tiles, but the table must still be built, because
    // discovery and about us do not depend on the answer.
    server->answerOnce(ApiType::ChannelList, ScriptedAnswer::drop());
    auto screen = HomePlateViewController::init();
    push(screen);
    ASSERT_TRUE(waitFor([&] { return screen->tableView != nullptr; }));
    RunLoop::main().advance(1);
    EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
    EXPECT_TRUE(app->driver->findByText("爱在当下"));
    EXPECT_TRUE(app->driver->findByText("关于我们"));
}

// --- Theme list -----------------------------------------------------------------------------------

Value themes(std::initializer_list<const char*> pictures) {
    // One list entry per picture. With no pictures the answer is still a success with an empty
    // list, which the paging test uses for a page that adds nothing.
    Value details = Value::array();
    for (const char* picture : pictures) {
        details.append(Value::dictionary({{"busi_type", "ADV"}, {"imageUrl", picture}, {"redirectUrl", "http://x.invalid/t"}}));
    }
    return Value::dictionary({{"details", details}});
}

TEST_F(SidePages, TheThemeListAsksPageByPageAndAsksAFailedPageAgain) {
    server->answerOnce(ApiType::Templates, ScriptedAnswer::envelope(themes({"http://x.invalid/1.png"})));
    // No control of the app opens the theme list, so it is pushed; from there a finger pulls it.
    auto screen = bananThemeViewController::init();
    // Counted before the push, so the wait is for the request sent by this page.
    std::size_t asked = server->requestsOfType(ApiType::Templates).size() + 1;
    push(screen);
    // The first page is asked for and its answer lands.
    ASSERT_TRUE(waitForRequests(ApiType::Templates, asked));
    // The first answer has to land before the first pull, since both the row and the stored
    // picture checked below come from it.
    settle();
    auto request = server->requestsOfType(ApiType::Templates).back();
    EXPECT_EQ(request.field("sPage"), "1");
    EXPECT_EQ(request.field("sideBar"), "1");
    EXPECT_EQ(request.field("type"), "HOME");
    EXPECT_EQ(UserDefaults::standard()->stringForKey("themImg"), "http://x.invalid/1.png");
    EXPECT_TRUE(AppDelegate::shared()->tab()->tabBarHidden()) << "the tab bar hides while the list shows";

    // The page asked for on each pull. Page 2 succeeds, page 3 fails, so the next pull asks for 3
    // again, and only after that success does the last pull ask for 4. An empty page counts as a
    // success and moves the number on.
    const char* pages[] = {"2", "3", "3", "4"};
    const bool fails[] = {false, true, false, false};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Only pull 1 fails, and its index picks the dropped connection from the shared failures.
        server->answerOnce(ApiType::Templates,
                           fails[i] ? failures()[static_cast<std::size_t>(i % 3)].second
                                    : ScriptedAnswer::envelope(themes({})));
        ASSERT_TRUE(pullList(*app->driver, *screen->tableView(), true));
        ASSERT_TRUE(waitForRequests(ApiType::Templates, ++asked));
        EXPECT_EQ(server->requestsOfType(ApiType::Templates).back().field("sPage"), pages[i]);
        // The page holds `requesting` while an answer is due; it has to drop before the next pull,
        // or the page number could not yet reflect this one.
        waitFor([&] { return !screen->requesting; });
    }
    // Only the first page had a picture. The three empty pages and the failed one added no row and
    // took none away.
    EXPECT_EQ(screen->dataArr.size(), 1u);
    EXPECT_EQ(UserDefaults::standard()->stringForKey("themImg"), "http://x.invalid/1.png") << "kept from the first row";
    ASSERT_TRUE(pullList(*app->driver, *screen->tableView(), false));
    // Gives an unwanted request from the pull-down time to reach the server before the total is
    // compared.
    settle();
    EXPECT_EQ(server->requestsOfType(ApiType::Templates).size(), asked) << "a pull-down asks for nothing";
    pop();
    // Leaving the list has to bring the tab bar back, or the tab's own page would be left without
    // it.
    EXPECT_FALSE(AppDelegate::shared()->tab()->tabBarHidden());
}

}  // namespace
}  // namespace kv::test

// The channel page against the loopback server: how each start of a load
// (set-up with and without a choice, drawer pick, chooser confirm, pull-down,
// pull-up, type tap) appends or replaces and which section code it sends;
// that every failing request ends the loading; and that an answer for a
// channel or type no longer shown is dropped.
#include <cmath>
#include <string>
#include <vector>

#include "home_support.h"
#include "Foundation/ErrorText.h"
#include "../../../support/FingerPulls.h"
#include "foundation/NotificationCenter.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/ListDriving.h"
#include "../../../support/FingerPulls.h"

namespace kv::test {
namespace {

// Fixture for the tests of the channel page: its helpers queue the answers of a load, read back
// the rows shown and drive the page by taps. A test queues its answers before the tap or pull that
// uses them up, waits for the requests to get through, and then reads both what was sent and the
// page's own fields.
class ChannelPage : public HomeLoopbackTest {
  protected:
    // Queues one answer for each of the three requests a channel load sends: header, share list
    // and templates. They are one-shot, so a second load needs a second call. The default single
    // banner gives a table header 161 high; passing {} for the banners gives one of 101.
    void answerChannel(const std::string& code, const std::string& id, std::initializer_list<Value> rows,
                       std::initializer_list<const char*> banners = {"ADV"}) {
        server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader(code, id)));
        server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(shareList(rows)));
        server->answerOnce(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList(banners)));
    }
    // Reads the page's own row array, not the screen, in the order held and with repeats kept: the
    // same row paged in twice comes back as {"5", "5"}.
    std::vector<std::string> shownIds() const {
        std::vector<std::string> ids;
        for (const auto& row : page->_shareListArray) ids.push_back(row->shareId);
        return ids;
    }
    // The member opens the type row with "分类" and taps the tab's button in it.
    void tapTypeTab(long tab) {
        // An ASSERT here leaves only this helper, not the calling test, so callers go on to check
        // the request or the rows that the tap should have brought.
        ASSERT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("分类")).ok());
        app->driver->settle();
        // Declared outside the lambda so that the button found by the last try of the wait is the
        // one tapped below.
        std::shared_ptr<View> button;
        // The tab buttons are tagged 2000 plus the tab's number, so tab 2 is looked up as 2002.
        // The button can only be found once the type row has unfolded, hence the wait.
        ASSERT_TRUE(waitFor([&] { return (button = app->driver->findByTag(2000 + tab)) != nullptr; })) << tab;
        ASSERT_TRUE(app->driver->tap(*button).ok()) << tab;
    }
    // The drawer opened by the bar's "频道" and the channel's row tapped.
    void pickInDrawerByAFinger(const std::string& name) {
        ASSERT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("频道")).ok());
        RunLoop::main().advance(1);
        // The drawer's rows depend on the channel list's answer, so the name is waited for before
        // it is tapped.
        ASSERT_TRUE(waitFor([&] { return app->driver->findByText(name) != nullptr; })) << name;
        ASSERT_TRUE(app->driver->tap(name).ok()) << name;
    }
};

TEST_F(ChannelPage, AStoredChoiceLoadsThatChannelAndLightsTheBadges) {
    storeChoice("BOOK", "12", "图书");
    // The page and the drawer each ask for the channel list.
    for (int asker = 0; asker < 2; ++asker) {
        server->answerOnce(ApiType::ChannelList,
                           ScriptedAnswer::envelope(channelList({channelElement("BOOK", "12", "图书")}, "3")));
    }
    // The "8" given to the second row is what sets it apart as the sale row, whose height is
    // checked below as 146 against 66 for the first.
    answerChannel("BOOK", "12", {shareRow("1", "20241101000000000"), shareRow("2", "20241031000000000", "8")});
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    ASSERT_TRUE(waitForRequests(ApiType::ChannelList, 2));
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelHeader).at(0).field("channelCode"), "BOOK");
    const auto list = server->requestsOfType(ApiType::ChannelShares).at(0);
    EXPECT_EQ(list.field("channelId"), "12");
    // A first page goes out with an empty minTm; a pull-up is the start that fills it, with the
    // time of the last row shown.
    EXPECT_EQ(list.field("minTm"), "");
    EXPECT_EQ(list.field("sectionCode"), "");
    EXPECT_EQ(list.field("pageSize"), "20");
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(page->title(), "首页");
    EXPECT_FALSE(overlayShown());
    EXPECT_TRUE(page->_headerView && page->_footView);
    // A sale row is the taller one; the type row starts folded.
    EXPECT_EQ(page->heightForRow(*page->_tableView, IndexPath{1, 1}), 146);
    EXPECT_EQ(page->heightForRow(*page->_tableView, IndexPath{1, 0}), 66);
    // Section 0 holds the type row and section 1 the shares, so a folded type row is a row of
    // height 0, not a missing one.
    EXPECT_EQ(page->heightForRow(*page->_tableView, IndexPath{0, 0}), 0);
    EXPECT_EQ(page->_tableView->tableHeaderView()->frame().size.height, 161);
    // The channel list was answered with "3" as its second argument; the label on the tab bar has
    // to be showing after that.
    EXPECT_FALSE(AppDelegate::shared()->tab()->tabBar()->messageTapLaber()->isHidden());
    app->driver->screenshot(outputDirectory() + "/home-channel-page.png");
}

// Without a stored choice the page takes the first channel of the list, stores it and loads it
// with no tap from the member. GOODS comes before BOOK in the answer, so GOODS is the one
// expected.
TEST_F(ChannelPage, AFirstStartStoresTheFirstChannelAndLoadsIt) {
    // A standing answer, unlike answerOnce: it serves the page and the drawer alike, however many
    // times the list is asked for.
    server->answer(ApiType::ChannelList, ScriptedAnswer::envelope(channelList(
                                             {channelElement("GOODS", "11", "闲置"), channelElement("BOOK", "12", "图书")})));
    answerChannel("GOODS", "11", {shareRow("1", "20241101000000000")}, {});
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    // Asserted, not expected, because the next line dereferences the stored choice.
    ASSERT_TRUE(ChannelChoice::stored());
    EXPECT_EQ(ChannelChoice::stored()->channelCode, "GOODS");
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelHeader).at(0).field("channelCode"), "GOODS");
    // No title until a channel is confirmed; the header without banners is 101 high.
    EXPECT_EQ(page->title(), "");
    EXPECT_EQ(page->_tableView->tableHeaderView()->frame().size.height, 101);
}

// The member taps 开始体验 before the channel list has come: the chooser
// that came up empty shows the channels once they come, and a channel
// tapped in it is the one 确定 loads; a list that is refused instead is told.
class ChooserBeforeItsChannels : public ChannelPage {
  protected:
    // Brings the app to the point where the chooser is up with no channels, then lets the channel
    // list in. The list's answer is held by a gate from before the app shows until the guide has
    // been closed, which fixes the order whatever the speed of the loopback server. With refused
    // set, the list comes as an empty dictionary with status 0; otherwise it brings GOODS and
    // BOOK.
    void bringItUpThenAnswer(bool refused) {
        auto late = std::make_shared<AnswerGate>();
        server->answer(ApiType::ChannelList,
                       (refused ? ScriptedAnswer::envelope(Value::dictionary(), 0, "")
                                : ScriptedAnswer::envelope(channelList(
                                      {channelElement("GOODS", "11", "闲置"), channelElement("BOOK", "12", "图书")})))
                           .heldBy(late));
        answerChannel("BOOK", "12", {shareRow("1", "20241101000000000")}, {});
        showApp();
        // Waits only for the request to arrive, since its answer stays held until the gate is
        // opened further down.
        ASSERT_TRUE(waitFor([&] { return !server->requestsOfType(ApiType::ChannelList).empty(); }));
        ASSERT_TRUE(closeFirstLaunchGuide());
        // Channel buttons are tagged from 1000 in the order of the list, so a missing 1000 means
        // that the chooser offers no channel at all.
        EXPECT_FALSE(everyWindow.findByTag(1000)) << "no channel yet";
        // The mark has to come before the gate opens, so that a tip raised by the answer falls
        // after it and can be found by the test.
        everyWindow.markTips();
        late->open();
        ASSERT_TRUE(waitForAnswers());
        everyWindow.settle();
    }
    // A driver of its own beside app->driver: the chooser, its buttons and the tips are looked up
    // through this one.
    Driver everyWindow;
};

TEST_F(ChooserBeforeItsChannels, ShowsTheChannelsAsTheyComeAndLoadsTheOneTapped) {
    bringItUpThenAnswer(false);
    // BOOK is the second channel of the answer, so its button has the tag 1000 + 1.
    auto books = everyWindow.findByTag(1001);
    ASSERT_TRUE(books) << "the channels came into the chooser";
    // A finger lands off the icon's centre.
    const Rect at = books->convertRectTo(books->bounds(), nullptr);
    // The point lies 30% across and 70% down the button: one of 100 by 100 with its corner at (10,
    // 20) would be touched at (40, 90), still inside but well away from the middle (60, 70).
    ASSERT_TRUE(everyWindow.tapAt({at.minX() + at.width() * 0.3, at.minY() + at.height() * 0.7}).ok());
    everyWindow.settle();
    EXPECT_TRUE(everyWindow.showsText("图书")) << "the chooser names the channel tapped";
    // Keeps the pace of a member's hand between the two taps, so that 确定 does not follow the
    // channel's tap at once.
    everyWindow.waitSinceLastTap(Driver::kMemberPace);
    ASSERT_TRUE(everyWindow.tap("确定").ok());
    ASSERT_TRUE(waitForRequests(ApiType::ChannelHeader, 1));
    ASSERT_TRUE(ChannelChoice::stored());
    // BOOK, not GOODS, shows that the tapped channel was confirmed and not merely the first of the
    // list.
    EXPECT_EQ(ChannelChoice::stored()->channelCode, "BOOK");
}

// A refused list leaves the chooser without buttons, yet it must not trap the member: 确定 still
// closes it.
TEST_F(ChooserBeforeItsChannels, SaysSoWhenTheyAreRefusedAndClosesOnConfirm) {
    bringItUpThenAnswer(true);
    EXPECT_TRUE(everyWindow.sawTip(kGeneralErrorText)) << "the refused list is told";
    EXPECT_FALSE(everyWindow.findByTag(1000));
    ASSERT_TRUE(everyWindow.tap("确定").ok());
    EXPECT_TRUE(everyWindow.waitUntilGone("进入你感兴趣的分类吧"));
}

// An empty list is a successful answer, not a refusal. There is no first channel to store, so no
// header request may follow, neither when the list arrives nor after the chooser is confirmed;
// both moments are checked.
TEST_F(ChannelPage, AnEmptyChannelListLoadsNothingAndItsChooserClosesWithoutAChannel) {
    server->answer(ApiType::ChannelList, ScriptedAnswer::envelope(channelList({})));
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelList, 1));
    EXPECT_FALSE(ChannelChoice::stored());
    EXPECT_TRUE(server->requestsOfType(ApiType::ChannelHeader).empty());
    EXPECT_FALSE(overlayShown()) << "nothing more to wait for";
    // The chooser of an empty list offers no channel and closes without one.
    ASSERT_TRUE(closeFirstLaunchGuide());
    Driver screen;
    EXPECT_FALSE(screen.findByTag(1000)) << "no channel button";
    ASSERT_TRUE(screen.tap("确定").ok());
    EXPECT_TRUE(screen.waitUntilGone("进入你感兴趣的分类吧")) << "the chooser's window is let go";
    EXPECT_FALSE(ChannelChoice::stored());
    EXPECT_TRUE(server->requestsOfType(ApiType::ChannelHeader).empty());
}

// Which section code each start sends, by the selected type tab.
TEST_F(ChannelPage, SectionCodesFollowTheSelectedTabAsEachStartSendsThem) {
    storeChoice("GOODS", "11", "闲置");
    server->answerOnce(ApiType::ChannelList, ScriptedAnswer::envelope(channelList({})));
    answerChannel("GOODS", "11", {shareRow("1", "20241101000000000")});
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    struct Case {
        long tab;
        const char* typeTap;   // what tapping that tab sends
        const char* pull;      // what a pull-down or a pull-up then sends
    };
    // Tab 1 is the case where the two codes part: its tap sends OLDTHING, while a pull made on
    // that tab sends an empty code. Tabs 2 and 3 send the same code for both, and tab 0 sends an
    // empty one throughout.
    const Case cases[] = {{0, "", ""}, {1, "OLDTHING", ""}, {2, "AUCTION", "AUCTION"}, {3, "STORY", "STORY"}};
    // Running count of share list requests, raised before each wait. A case makes three of them
    // (tap, pull-up, pull-down), so from 1 after the first load, tab 0 waits for 2, 3 and 4, and
    // tab 1 goes on with 5.
    std::size_t lists = server->requestsOfType(ApiType::ChannelShares).size();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // The default answers requests that have nothing queued, so this one list serves the tap,
        // the pull-up and the pull-down of the case. As row 5 comes back each time, replacing
        // gives {"5"} and appending gives {"5", "5"}.
        server->setDefaultAnswer(ScriptedAnswer::envelope(shareList({shareRow("5", "20241001000000000")})));
        tapTypeTab(c.tab);
        ASSERT_TRUE(waitForRequests(ApiType::ChannelShares, ++lists));
        EXPECT_EQ(server->requestsOfType(ApiType::ChannelShares).back().field("sectionCode"), c.typeTap);
        EXPECT_EQ(shownIds(), std::vector<std::string>{"5"}) << "a type tap replaces the rows";
        EXPECT_TRUE(app->driver->showsText("[闲置] 分享5")) << "the tab's rows are drawn";
        // Since the row folds after a tap, tapTypeTab has to open it anew for the next case.
        EXPECT_FALSE(app->driver->findByTag(2000 + c.tab)) << "the tap folds the row away";

        // A pull that gives back NaN counts as failed, and the test stops before it waits for a
        // request that would not come.
        ASSERT_FALSE(std::isnan(pullUp(*page->_tableView, 80)));
        ASSERT_TRUE(waitForRequests(ApiType::ChannelShares, ++lists));
        const auto more = server->requestsOfType(ApiType::ChannelShares).back();
        EXPECT_EQ(more.field("sectionCode"), c.pull);
        // The next page is asked for by the time of the last row shown, here that of row 5.
        EXPECT_EQ(more.field("minTm"), "20241001000000000");
        EXPECT_EQ(shownIds(), (std::vector<std::string>{"5", "5"})) << "a page appends";

        // The list must have come to rest before the opposite pull starts, or the finger would
        // meet a list still moving.
        settleScrolling(*page->_tableView);
        // A pull-down asks for the header and the banners again besides the rows. Both need their
        // own answers here, because the default would hand them a share list.
        server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("GOODS", "11")));
        server->answerOnce(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList({"ADV"})));
        ASSERT_FALSE(std::isnan(pullDown(*page->_tableView, 80)));
        ASSERT_TRUE(waitForRequests(ApiType::ChannelShares, ++lists));
        EXPECT_EQ(server->requestsOfType(ApiType::ChannelShares).back().field("sectionCode"), c.pull);
        EXPECT_EQ(page->_selectNum, c.tab) << "a pull keeps the tab";
        // The two rows left by the pull-up shrink to one, which tells replacing apart from
        // appending.
        EXPECT_EQ(shownIds(), std::vector<std::string>{"5"}) << "a pull-down replaces";
        settleScrolling(*page->_tableView);
    }
}

TEST_F(ChannelPage, ADrawerPickReloadsOnlyAnotherChannelAndResetsTheTab) {
    storeChoice("GOODS", "11", "闲置");
    server->answer(ApiType::ChannelList, ScriptedAnswer::envelope(channelList(
                                             {channelElement("GOODS", "11", "闲置"), channelElement("BOOK", "12", "图书")})));
    answerChannel("GOODS", "11", {shareRow("1", "20241101000000000")});
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    // A type tap asks for the share list alone, so a single answer is enough.
    server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(shareList({shareRow("5", "20241001000000000")})));
    tapTypeTab(2);
    ASSERT_TRUE(waitForRequests(ApiType::ChannelShares, 2));
    // The page must stand on a tab other than 0 first, or the reset checked after the pick would
    // prove nothing.
    ASSERT_EQ(page->_selectNum, 2);

    // The channel shown: no reload, and the tab goes back to the whole channel.
    pickInDrawerByAFinger("闲置");
    // Gives an unwanted reload the time to reach the server before the header requests are
    // counted; the count has to stay at the 1 of the first load.
    settle();
    RunLoop::main().advance(1);
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelHeader).size(), 1u);
    EXPECT_EQ(page->_selectNum, 0);

    answerChannel("BOOK", "12", {shareRow("7", "20241101000000000")}, {});
    pickInDrawerByAFinger("图书");
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 2));
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelHeader).back().field("channelCode"), "BOOK");
    EXPECT_EQ(shownIds(), std::vector<std::string>{"7"});
    EXPECT_EQ(page->header()->channelId, "12");
    // The height drops from 161 to 101 because BOOK was answered without banners, so those of
    // GOODS are not left standing.
    EXPECT_EQ(page->_tableView->tableHeaderView()->frame().size.height, 101);
    EXPECT_FALSE(overlayShown());
}

// A channel picked in the drawer by a finger whose banners (and header) fail:
// the page never shows the old channel's name, banners, counters or sign-in
// over the new channel's rows.
TEST_F(ChannelPage, APickedChannelWhoseRequestsFailShowsNothingOfTheChannelLeft) {
    storeChoice("GOODS", "11", "闲置");
    logInStored("10001", "T1");
    const Value channels = channelList({channelElement("GOODS", "11", "闲置"), channelElement("BOOK", "12", "图书")});
    server->answer(ApiType::ChannelList, ScriptedAnswer::envelope(channels));
    // Gives the first channel marks that the later headers lack: the "true" behind 已签到 and a share
    // count of 1286 where the other headers show 10. If either is seen after a switch, it was left
    // over from this channel.
    Value goods = channelHeader("GOODS", "11", "true");
    goods.set("donationNum", "1286");
    server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(goods));
    server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(shareList({shareRow("1", "20241101000000000")})));
    server->answerOnce(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList({"ADV", "SHA"})));
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    ASSERT_TRUE(app->driver->showsText("闲置"));
    // Two banners give the same 161 as one does in the other tests; what changes the height here
    // is whether there are banners.
    ASSERT_EQ(page->_tableView->tableHeaderView()->frame().size.height, 161);

    struct Case {
        const char* name;
        bool headerFails;
        const char* pick;   // the row the finger taps in the drawer
        const char* code;
        const char* id;
        const char* rowId;
    };
    // The order matters: the page starts on GOODS, goes to BOOK and then back to GOODS. Each pick
    // is thus a channel other than the one shown, without which the drawer would not reload.
    const Case cases[] = {
        {"banners fail", false, "图书", "BOOK", "12", "B1"},
        {"header and banners fail", true, "闲置", "GOODS", "11", "G1"},
    };
    // Counts the loads, starting with the one made by showApp; the two cases wait for the second
    // and the third.
    std::size_t loads = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.headerFails) {
            server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"));
        } else {
            server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader(c.code, c.id)));
        }
        server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(shareList({shareRow(c.rowId, "20241101000000000")})));
        // The banners fail in both cases; the header fails only in the second.
        server->answerOnce(ApiType::ChannelTemplates, ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"));
        ASSERT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("频道")).ok());
        RunLoop::main().advance(1);
        ASSERT_TRUE(waitFor([&] { return app->driver->findByText(c.pick) != nullptr; }));
        ASSERT_TRUE(app->driver->tap(c.pick).ok());
        ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, ++loads));
        // The templates request being through says nothing about the other two, so they are waited
        // for as well. The results are not asserted; the checks on rows and header below would
        // show an answer that did not come.
        waitForRequests(ApiType::ChannelHeader, loads);
        waitForRequests(ApiType::ChannelShares, loads);
        app->driver->settle();
        EXPECT_EQ(shownIds(), std::vector<std::string>{c.rowId});
        EXPECT_EQ(page->_tableView->tableHeaderView()->frame().size.height, 101) << "no banners of the channel left";
        EXPECT_FALSE(page->bannerPanelView);
        // In the second case the header answer failed and carried no name, yet the picked
        // channel's name still has to be on screen.
        EXPECT_TRUE(app->driver->showsText(c.pick)) << "the panel names the channel shown";
        EXPECT_FALSE(app->driver->showsText("已签到")) << "no sign-in state of the channel left";
        EXPECT_FALSE(app->driver->showsText("分享: 1286  热度: 20  实时活跃度: 30"));
        if (c.headerFails) {
            // The old header must be cleared, not kept: with none held, the sign button is
            // disabled, so a sign-in cannot go to the channel left.
            EXPECT_FALSE(page->header());
            EXPECT_FALSE(page->_signBtn->isEnabled()) << "nothing to sign in to without a header";
        } else {
            EXPECT_TRUE(app->driver->showsText("分享: 10  热度: 20  实时活跃度: 30"));
            EXPECT_TRUE(page->_signBtn->isEnabled());
        }
        EXPECT_FALSE(overlayShown());
        app->driver->screenshot(outputDirectory() + "/home-channel-switch-" + c.code + ".png");
    }
}

// The panel must not wait for the banners: a header that arrives is shown even when the templates
// fail. The pull afterwards checks that the failed load did not leave the page stuck in its
// loading state.
TEST_F(ChannelPage, AFirstLoadWhoseBannersFailShowsThePanelAndCanBePulledAgain) {
    storeChoice("GOODS", "11", "闲置");
    server->answerOnce(ApiType::ChannelList, ScriptedAnswer::envelope(channelList({})));
    server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("GOODS", "11")));
    server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(shareList({shareRow("1", "20241101000000000")})));
    // Dropped, so no envelope comes back at all, unlike the refusals with status 0 used elsewhere.
    server->answerOnce(ApiType::ChannelTemplates, ScriptedAnswer::drop());
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    waitForRequests(ApiType::ChannelHeader, 1);
    app->driver->settle();
    EXPECT_TRUE(app->driver->showsText("分享: 10  热度: 20  实时活跃度: 30")) << "the panel without banners";
    EXPECT_FALSE(overlayShown());
    answerChannel("GOODS", "11", {shareRow("2", "20241101000000000")});
    ASSERT_FALSE(std::isnan(pullDown(*page->_tableView, 80)));
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 2));
    waitForRequests(ApiType::ChannelShares, 2);
    // Row 2 in place of row 1 shows that the rows on screen come from the retry.
    EXPECT_EQ(shownIds(), std::vector<std::string>{"2"});
    EXPECT_EQ(page->_tableView->tableHeaderView()->frame().size.height, 161) << "the banners come with the retry";
}

// Runs six pull-downs, three request types by two kinds of failure, with one request failing in
// each while the other two succeed. Whichever fails, the list's loading flag, the pull-down header
// and the overlay must all be released, or the page could not be pulled again.
TEST_F(ChannelPage, EveryFailingRequestEndsTheLoadingAndKeepsWhatShows) {
    storeChoice("GOODS", "11", "闲置");
    server->answerOnce(ApiType::ChannelList, ScriptedAnswer::envelope(channelList({})));
    answerChannel("GOODS", "11", {shareRow("1", "20241101000000000")});
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    const int types[] = {ApiType::ChannelHeader, ApiType::ChannelShares, ApiType::ChannelTemplates};
    // The two ways to fail: an answer that arrives with status 0, and one that is dropped.
    const ScriptedAnswer failures[] = {ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"), ScriptedAnswer::drop()};
    // Starts at 1 after the first load, so the six pull-downs wait for 2 to 7 and the closing
    // pull-up for 8.
    std::size_t pulls = server->requestsOfType(ApiType::ChannelShares).size();
    for (int failing : types) {
        for (const ScriptedAnswer& failure : failures) {
            SCOPED_TRACE(failing);
            // One answer is queued for each type in every round. If one were missing or left over,
            // the answers of later rounds would no longer line up with the request meant to fail.
            for (int type : types) {
                if (type == failing) {
                    server->answerOnce(type, failure);
                } else if (type == ApiType::ChannelHeader) {
                    server->answerOnce(type, ScriptedAnswer::envelope(channelHeader("GOODS", "11")));
                } else if (type == ApiType::ChannelShares) {
                    server->answerOnce(type, ScriptedAnswer::envelope(shareList({shareRow("2", "20241101000000000")})));
                } else {
                    server->answerOnce(type, ScriptedAnswer::envelope(templateList({"ADV"})));
                }
            }
            // The list has to be at rest before it is pulled again, as the round before leaves it
            // moving.
            settleScrolling(*page->_tableView);
            ASSERT_FALSE(std::isnan(pullDown(*page->_tableView, 80)));
            ASSERT_TRUE(waitForRequests(ApiType::ChannelShares, ++pulls));
            // A pull-down asks for rows and templates once each, so the same count serves both
            // waits.
            waitForRequests(ApiType::ChannelTemplates, pulls);
            EXPECT_FALSE(page->isLoadingList());
            EXPECT_FALSE(page->_headerView->isLoading()) << "the pull-down header can be pulled again";
            EXPECT_FALSE(overlayShown());
            // Only a failed share list is checked for this: in the other rounds the rows are
            // replaced by a new answer, so their presence would not show that the old ones were
            // kept.
            if (failing == ApiType::ChannelShares) {
                EXPECT_FALSE(page->_shareListArray.empty()) << "the rows shown stay";
            }
        }
    }
    // A pull-up whose page fails ends the footer too.
    server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::drop());
    settleScrolling(*page->_tableView);
    ASSERT_FALSE(std::isnan(pullUp(*page->_tableView, 80)));
    ASSERT_TRUE(waitForRequests(ApiType::ChannelShares, ++pulls));
    EXPECT_FALSE(page->_footView->isLoading());
    EXPECT_FALSE(page->isLoadingList());
}

// A finger's pull-up on a list with nothing to load: on an empty channel and
// on an empty type tab the footer comes back to rest at once, says "上拉加载更多"
// again, asks for nothing, and stays at rest.
struct EmptyListCase {
    const char* name;
    bool channelEmpty;
    const char* typeTap;  // the type tab a finger picks first, nullptr: none
};

class EmptyChannelPullUp : public ChannelPage, public ::testing::WithParamInterface<EmptyListCase> {};

// Reaches an empty list in one of two ways, then pulls it up twice. The pull has no last row to
// take a time from, so the footer must return to rest by itself, with no answer to end it.
TEST_P(EmptyChannelPullUp, LeavesNoSpinner) {
    const EmptyListCase& c = GetParam();
    storeChoice("GOODS", "11", "闲置");
    server->answerOnce(ApiType::ChannelList, ScriptedAnswer::envelope(channelList({})));
    if (c.channelEmpty) {
        answerChannel("GOODS", "11", {});
    } else {
        // The type tab case starts from a channel with one row, so it is the tap's empty answer
        // that has to clear the list.
        answerChannel("GOODS", "11", {shareRow("1", "20241101000000000")});
    }
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    waitForRequests(ApiType::ChannelShares, 1);
    if (c.typeTap) {
        server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(shareList({})));
        ASSERT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("分类")).ok());
        RunLoop::main().advance(1);
        ASSERT_TRUE(waitFor([&] { return app->driver->findByText(c.typeTap) != nullptr; }));
        ASSERT_TRUE(app->driver->tap(c.typeTap).ok());
        ASSERT_TRUE(waitForRequests(ApiType::ChannelShares, 2));
        EXPECT_EQ(server->requestsOfType(ApiType::ChannelShares).back().field("sectionCode"), "STORY");
    }
    // The precondition for what follows: with a row left, a pull-up would rightly send a request.
    ASSERT_TRUE(shownIds().empty());
    // This is 1 for the empty channel and 2 after a type tap, and must read the same once both
    // pulls are done.
    const std::size_t asked = server->requestsOfType(ApiType::ChannelShares).size();

    // The second pull shows that the first one left the footer able to be pulled and to come to
    // rest again.
    for (int pull = 0; pull < 2; ++pull) {
        SCOPED_TRACE(pull);
        ASSERT_FALSE(std::isnan(pullUp(*page->_tableView, 80)));
        settleScrolling(*page->_tableView);
        // Runs the clock on after the list has settled, so that a footer which started spinning
        // late would be caught.
        RunLoop::main().advance(8);
        EXPECT_FALSE(page->_footView->isLoading());
        EXPECT_FALSE(page->_footView->activityView()->isAnimating());
        EXPECT_EQ(page->_footView->statusLabel()->text(), "上拉加载更多");
        EXPECT_FALSE(app->driver->showsText("正在加载..."));
        // A bottom inset other than 0 would keep room open for the spinner below the list.
        EXPECT_EQ(page->_tableView->contentInset().bottom, 0);
    }
    settle();
    EXPECT_EQ(server->requestsOfType(ApiType::ChannelShares).size(), asked) << "nothing to page from";
    app->driver->screenshot(outputDirectory() + "/home-channel-empty-pulled-up-" +
                            (c.channelEmpty ? "channel" : "type") + ".png");
}

// The case's name becomes the end of the test's name, as in LeavesNoSpinner/EmptyChannel.
// GoogleTest needs these endings to be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Lists, EmptyChannelPullUp,
                         ::testing::Values(EmptyListCase{"EmptyChannel", true, nullptr},
                                           EmptyListCase{"EmptyTypeTab", false, "故事"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A short channel (three rows under its banners and panel) pulled by a
// finger, down and then up, each answer landing while the release still moves
// the list: at rest the page reads as before the pull, from the banners and
// the panel's 签到 down, with no band of "下拉刷新" or "上拉加载更多" in sight.
TEST_F(ChannelPage, AShortChannelPulledEitherWayComesBackToItsTop) {
    storeChoice("BOOK", "12", "图书");
    server->answer(ApiType::ChannelList, ScriptedAnswer::envelope(channelList({channelElement("BOOK", "12", "图书")})));
    // Header and templates are standing answers because the pull-down asks for them again. The
    // share list is queued per pull instead, as its answer differs between the two directions.
    server->answer(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("BOOK", "12")));
    server->answer(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList({"ADV"})));
    const auto rows = [] {
        return shareList({shareRow("1", "20241101000000000"), shareRow("2", "20241031000000000"),
                          shareRow("3", "20241030000000000")});
    };
    server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(rows()));
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    waitForRequests(ApiType::ChannelShares, 1);
    app->driver->settle();
    ASSERT_EQ(shownIds().size(), 3u);
    // Notes each visible text with its top edge rounded to a whole number, so a text at 119.7
    // reads "签到 @120". Comparing two such lists finds a text that moved, vanished or appeared,
    // while tiny differences in position mostly round away.
    const auto drawn = [&] {
        std::vector<std::string> texts;
        for (const ScreenText& t : app->driver->visibleTexts())
            texts.push_back(t.text + " @" + std::to_string(static_cast<int>(std::lround(t.frame.origin.y))));
        return texts;
    };
    // Taken once, with the list at rest and before any pull; both directions are compared with
    // this same picture.
    const std::vector<std::string> atTop = drawn();
    ASSERT_TRUE(app->driver->isVisible(*page->_signBtn));

    // Both pulls leave the same three rows: the pull-down replaces them with equal ones and the
    // pull-up appends an empty page. Any difference from the first picture is therefore one of
    // position or of a leftover band.
    for (const bool up : {false, true}) {
        SCOPED_TRACE(up ? "pull-up" : "pull-down");
        // A pull-down reads the same rows again; a pull-up finds no more.
        server->answerOnce(ApiType::ChannelShares, ScriptedAnswer::envelope(up ? shareList({}) : rows()));
        // Counted before the pull, so that the wait below can tell this pull's request from the
        // earlier ones.
        const std::size_t asked = server->requestsOfType(ApiType::ChannelShares).size();
        app->driver->settle();
        ASSERT_FALSE(std::isnan(up ? pullUp(*page->_tableView, kPullPast) : pullDown(*page->_tableView, kPullPast)));
        // The answer lands with the clock standing at the release.
        ASSERT_TRUE(waitFor([&] {
            // Both halves are needed: before the request goes out the page is not loading either,
            // so the flag alone could end the wait too early.
            return server->requestsOfType(ApiType::ChannelShares).size() > asked && !page->isLoadingList();
        }));
        settleScrolling(*page->_tableView);
        // Lets anything still due after the release play out before the texts are read.
        RunLoop::main().advance(8);
        app->driver->settle();
        app->driver->screenshot(outputDirectory() + "/home-channel-short-at-rest-after-" + (up ? "pull-up" : "pull-down") +
                                ".png");
        EXPECT_EQ(drawn(), atTop) << "the page reads as it did at its top";
        EXPECT_TRUE(app->driver->isVisible(*page->_signBtn));
        for (const ScreenText& t : app->driver->visibleTexts()) {
            EXPECT_EQ(t.text.find("下拉刷新"), std::string::npos) << t.text;
            EXPECT_EQ(t.text.find("上拉加载更多"), std::string::npos) << t.text;
        }
    }
}

// Lets the answers of a pull on GOODS arrive after BOOK has been picked and shown. None of the
// three may touch the page then: rows, header and banners are checked one by one.
TEST_F(ChannelPage, ALateAnswerOfTheChannelLeftIsDropped) {
    storeChoice("GOODS", "11", "闲置");
    answerChannel("GOODS", "11", {shareRow("1", "20241101000000000")});
    // The page and the drawer each ask; the drawer shows whichever answer lands last, so both answer alike.
    server->answer(ApiType::ChannelList, ScriptedAnswer::envelope(channelList(
                                             {channelElement("GOODS", "11", "闲置"), channelElement("BOOK", "12", "图书")})));
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    // The old channel's pull-down answers late; meanwhile the member picks another channel.
    auto late = std::make_shared<kv::test::AnswerGate>();
    // One gate holds all three answers of the pull-down, so they are let go together at a moment
    // the test picks.
    server->answerOnce(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("GOODS", "11")).heldBy(late));
    server->answerOnce(ApiType::ChannelShares,
                       ScriptedAnswer::envelope(shareList({shareRow("OLD", "20241101000000000")})).heldBy(late));
    server->answerOnce(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList({"ADV"})).heldBy(late));
    ASSERT_TRUE(pullList(*app->driver, *page->_tableView, false));
    // Waits for the request alone, as the answer is still held; 2 counts the first load and this
    // pull.
    ASSERT_TRUE(waitFor([&] { return server->requestsOfType(ApiType::ChannelShares).size() == 2; }));
    // Queued only now, after the pull's list request has reached the server, so that the pull
    // takes the held answers and the new channel gets these.
    answerChannel("BOOK", "12", {shareRow("NEW", "20241101000000000")}, {});
    pickInDrawerByAFinger("图书");
    // The third templates request is BOOK's, after those of the first load and of the held pull.
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 3));
    ASSERT_TRUE(waitFor([&] { return shownIds() == std::vector<std::string>{"NEW"}; }));
    // Opened only once row NEW is shown, so the old answers land last and would overwrite the new
    // channel if they were taken in.
    late->open();
    // Gives the late answers time to reach the page; without it the checks could pass before
    // anything had arrived.
    settle();
    RunLoop::main().advance(1);
    EXPECT_EQ(shownIds(), std::vector<std::string>{"NEW"});
    ASSERT_TRUE(page->header());
    EXPECT_EQ(page->header()->channelId, "12");
    EXPECT_EQ(page->_plateArray.size(), 1u);
    // The late templates carried a banner and BOOK's had none, so taking them in would have raised
    // the height to 161.
    EXPECT_EQ(page->_tableView->tableHeaderView()->frame().size.height, 101) << "the old banners stay away";
}

}  // namespace
}  // namespace kv::test

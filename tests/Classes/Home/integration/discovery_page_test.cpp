// The discovery page and the activity detail against the loopback server,
// through the app's window and a finger: the pages by the last row's time, a
// refresh replacing them, every failure (refusal, no connection, an
// unparsable answer) keeping the rows, ending the overlay and the pulls and
// showing the error; rows opening the activity or the article; the article's
// 发送 under repeated taps; the activity's collect button by its state, its
// pictures and the join address.
#include <cmath>
#include <string>
#include <vector>

#include "Home/ActivityDetailViewController.h"
#include "Home/DiscoveryDetailModel.h"
#include "Home/DiscoveryViewController.h"
#include "Home/ShareInfonewViewController.h"
#include "home_support.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ListDriving.h"
#include "ui/TextDriving.h"
#include "../../../support/Waiting.h"
#include "../../../support/DoubleTaps.h"
#include "../../../support/FingerBack.h"
#include "../../../support/FingerPulls.h"
#include "../../../support/FingerSending.h"
#include "ui/Toast.h"

namespace kv::test {
namespace {

// Builds one list item in the shape the server sends: the item itself under detailInfo, its
// counters under relateToInfo. Two fields steer the tests. The type picks the page a row opens
// ("2" the activity, "1" and "9" the article), and createTm comes back as minTm when the next page
// is asked for.
Value entry(const std::string& id, const std::string& type, const std::string& createTm) {
    return Value::dictionary(
        {{"detailInfo", Value::dictionary({{"id", id},
                                           {"_type", type},
                                           {"title", "条目" + id},
                                           {"content", "内容" + id},
                                           {"createTm", createTm},
                                           {"state", "ON"},
                                           {"imgs", Value::array()},
                                           {"extraInfoInACT", Value::dictionary({{"activityTime", "周六"}})}})},
         {"relateToInfo", Value::dictionary({{"relationNum", "3"}, {"commentNum", "12"}})}});
}

// A page of entries "<prefix>1" .. "<prefix>n", older by one second each.
Value entries(const std::string& prefix, int count, const std::string& type = "2") {
    // Ids and times share the prefix but differ in form: entries("a", 6) ends with id "a6" and
    // createTm "a-6", so a test can tell which of the two was sent as minTm. A count of 0 skips
    // the loop and gives a valid answer with an empty infos array, which is a success and not a
    // failure.
    Value infos = Value::array();
    for (int i = 1; i <= count; ++i) infos.append(entry(prefix + std::to_string(i), type, prefix + "-" + std::to_string(i)));
    return Value::dictionary({{"infos", infos}});
}

// The three ways a load can fail, each with a name for SCOPED_TRACE. The list is a function
// static, so the returned reference stays valid while tests loop over it and queue the same answer
// several times.
const std::vector<std::pair<const char*, ScriptedAnswer>>& failures() {
    static const std::vector<std::pair<const char*, ScriptedAnswer>> kFailures = {
        {"refused", ScriptedAnswer::envelope(Value::dictionary(), 0, "服务繁忙")},
        {"no connection", ScriptedAnswer::drop()},
        {"unparsable", ScriptedAnswer::truncatedJson()},
    };
    return kFailures;
}

// Starts each test as a logged-in member on the home screen, with a stored column choice. The
// stored choice and the login come before showApp, so the app finds them when it starts, and SetUp
// ends only after the home has asked for its channel templates.
class DiscoveryPage : public HomeLoopbackTest {
  protected:
    void SetUp() override {
        HomeLoopbackTest::SetUp();
        storeChoice("GOODS", "11", "闲置");
        logInStored("10001", "T1");
        showApp();
        waitForRequests(ApiType::ChannelTemplates, 1);
    }
    // Walks to the discovery page by finger, with the given answer waiting for its first list
    // request. Returns null after recording a failure if another page is on top, so callers must
    // check the result before using it.
    std::shared_ptr<DiscoveryViewController> open(const ScriptedAnswer& first) {
        // Both answers are queued before the taps, because the page asks for them as it opens.
        server->answerOnce(ApiType::DiscoveryList, first);
        server->answerOnce(ApiType::Templates, ScriptedAnswer::envelope(templateList({"ADV", "SHA"})));
        // The member's road: the drawer from the bar's "频道", then its "爱在当下".
        EXPECT_TRUE(app->driver->tap(*app->driver->findByAccessibilityLabel("频道")).ok());
        RunLoop::main().advance(1);
        EXPECT_TRUE(app->driver->waitForTouchable("爱在当下"));
        EXPECT_TRUE(app->driver->tap("爱在当下").ok());
        RunLoop::main().advance(1);
        // The cast gives null both for no page and for a page of another class. The failure is
        // recorded with ADD_FAILURE because the ASSERT macros return without a value and cannot be
        // used in a function that returns a pointer.
        auto screen = std::dynamic_pointer_cast<DiscoveryViewController>(
            AppDelegate::shared()->navigationController()->topViewController());
        if (!screen) {
            ADD_FAILURE() << "爱在当下 opened no discovery page";
            return nullptr;
        }
        lists = 1;
        waitForRequests(ApiType::DiscoveryList, lists);
        // A request that has reached the server says nothing about its answer, so this waits until
        // the page has finished with it as well.
        waitFor([&] { return !screen->loading; });
        return screen;
    }
    // Reads the ids from the page's own array, in row order, so one comparison covers content,
    // order and duplicates.
    std::vector<std::string> ids(const DiscoveryViewController& screen) const {
        std::vector<std::string> shown;
        for (const auto& row : screen.discoveryArray) shown.push_back(row->activityId);
        return shown;
    }
    // The number of list requests to wait for. Tests raise it by one in the wait that follows each
    // pull.
    std::size_t lists = 0;
};

// Follows minTm through four loads: empty for the first page, "a-6" after six rows, "b-2" after
// two more, and empty again for the refresh. The page position is thus taken from the last row
// held, not from a page number.
TEST_F(DiscoveryPage, PagesByTheLastRowsTimeAndARefreshReplacesThem) {
    auto screen = open(ScriptedAnswer::envelope(entries("a", 6)));
    ASSERT_TRUE(screen);
    EXPECT_EQ(server->requestsOfType(ApiType::DiscoveryList).at(0).field("minTm"), "");
    EXPECT_EQ(server->requestsOfType(ApiType::DiscoveryList).at(0).field("pageSize"), "20");
    ASSERT_TRUE(screen->discoveryTable);
    // Checks for an overlay in both places, the app as a whole and the page's own view.
    EXPECT_FALSE(overlayShown() || ProgressOverlay::overlayFor(*screen->view()));
    waitForRequests(ApiType::Templates, 1);
    EXPECT_EQ(server->requestsOfType(ApiType::Templates).at(0).field("type"), "INFO");
    EXPECT_TRUE(screen->tableViewHeaderView) << "the carousel of INFO templates";
    app->driver->screenshot(outputDirectory() + "/home-discovery.png");

    server->answerOnce(ApiType::DiscoveryList, ScriptedAnswer::envelope(entries("b", 2)));
    // A pull that returns NaN ends the test here, so the wait below is not blamed for a pull that
    // never took place.
    ASSERT_FALSE(std::isnan(pullUp(*screen->discoveryTable, 80)));
    ASSERT_TRUE(waitForRequests(ApiType::DiscoveryList, ++lists));
    EXPECT_EQ(server->requestsOfType(ApiType::DiscoveryList).back().field("minTm"), "a-6");
    EXPECT_EQ(ids(*screen), (std::vector<std::string>{"a1", "a2", "a3", "a4", "a5", "a6", "b1", "b2"}));
    // The list comes to rest before the next pull, so that leftover movement does not mix with the
    // new gesture.
    settleScrolling(*screen->discoveryTable);

    // The prefix is irrelevant with a count of 0. The request still carries "b-2", the time of the
    // last row from the page before, and the 6 + 2 rows remain.
    server->answerOnce(ApiType::DiscoveryList, ScriptedAnswer::envelope(entries("b", 0)));
    ASSERT_FALSE(std::isnan(pullUp(*screen->discoveryTable, 80)));
    ASSERT_TRUE(waitForRequests(ApiType::DiscoveryList, ++lists));
    EXPECT_EQ(server->requestsOfType(ApiType::DiscoveryList).back().field("minTm"), "b-2");
    EXPECT_EQ(ids(*screen).size(), 8u) << "an empty page changes nothing";
    EXPECT_FALSE(screen->loading);
    settleScrolling(*screen->discoveryTable);

    server->answerOnce(ApiType::DiscoveryList, ScriptedAnswer::envelope(entries("c", 1)));
    // The earlier pulls left the list near its end. A pull down refreshes only from the top, so
    // the offset is put back first.
    screen->discoveryTable->setContentOffset(Point{0, 0}, false);
    ASSERT_FALSE(std::isnan(pullDown(*screen->discoveryTable, 80)));
    ASSERT_TRUE(waitForRequests(ApiType::DiscoveryList, ++lists));
    EXPECT_EQ(server->requestsOfType(ApiType::DiscoveryList).back().field("minTm"), "");
    EXPECT_EQ(ids(*screen), std::vector<std::string>{"c1"}) << "a refresh replaces the rows";
}

// Runs each failure through the whole life of a page: as the first load, then as a next page and
// as a refresh with three rows present. The page is opened anew for each failure, so no rows carry
// over from one to the next.
TEST_F(DiscoveryPage, AFailedLoadKeepsTheRowsEndsLoadingAndShowsTheError) {
    for (const auto& [name, failure] : failures()) {
        SCOPED_TRACE(name);
        // A failed first page still gives the table, so a pull can retry.
        auto screen = open(failure);
        ASSERT_TRUE(screen);
        ASSERT_TRUE(screen->discoveryTable);
        EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
        EXPECT_FALSE(screen->shownError.empty()) << "the error shown";
        EXPECT_FALSE(screen->loading);
        // Three rows make "a-3" the time of the last one, which the final pull of this round must
        // send.
        server->answerOnce(ApiType::DiscoveryList, ScriptedAnswer::envelope(entries("a", 3)));
        ASSERT_FALSE(std::isnan(pullDown(*screen->discoveryTable, 80)));
        ASSERT_TRUE(waitForRequests(ApiType::DiscoveryList, ++lists));
        EXPECT_EQ(ids(*screen).size(), 3u) << "the pull retried the first page";
        settleScrolling(*screen->discoveryTable);

        // The flag is negated in the call because pullList takes true for a pull up: false here
        // asks for the next page, true for a refresh.
        for (bool refresh : {false, true}) {
            server->answerOnce(ApiType::DiscoveryList, failure);
            // Cleared before each pull, since the error from the pull before would otherwise
            // satisfy the check below. The tips are marked at the same point for the same reason.
            screen->shownError.clear();
            app->driver->markTips();
            ASSERT_TRUE(pullList(*app->driver, *screen->discoveryTable, !refresh));
            ASSERT_TRUE(waitForRequests(ApiType::DiscoveryList, ++lists));
            waitFor([&] { return !screen->loading; });
            EXPECT_EQ(ids(*screen).size(), 3u) << "the rows stay";
            EXPECT_FALSE(screen->shownError.empty());
            EXPECT_TRUE(app->driver->seenText(screen->shownError)) << "the member reads " << screen->shownError;
            EXPECT_FALSE(screen->loading) << "loading ended";
            // The header and footer are both checked after either pull, so an indicator left
            // running at the other end is noticed too.
            EXPECT_FALSE(screen->pulls().header->isLoading());
            EXPECT_FALSE(screen->pulls().footer->isLoading());
            settleScrolling(*screen->discoveryTable);
        }
        // No page is skipped: the next pull-up asks after the same row.
        server->answerOnce(ApiType::DiscoveryList, ScriptedAnswer::envelope(entries("b", 1)));
        ASSERT_TRUE(pullList(*app->driver, *screen->discoveryTable, true));
        ASSERT_TRUE(waitForRequests(ApiType::DiscoveryList, ++lists));
        // Two failed pulls lie between the three rows and this request. The time is still "a-3",
        // so neither of them moved the position or dropped a row.
        EXPECT_EQ(server->requestsOfType(ApiType::DiscoveryList).back().field("minTm"), "a-3");
        AppDelegate::shared()->navigationController()->popViewControllerAnimated(false);
        RunLoop::main().advance(1);
    }
}

// Covers the type that opens the activity, "2", and two that open the article: "1" and "9". The
// last shows that the article is the default for other types and not tied to one value.
TEST_F(DiscoveryPage, AnActivityRowOpensTheActivityAndOtherRowsTheArticle) {
    Value infos = entries("a", 1, "2")["infos"];
    infos.append(entry("88", "1", "t2"));
    infos.append(entry("89", "9", "t3"));
    // Indexing took the bare array out of the answer, so it is wrapped under infos again after the
    // two rows are added.
    const Value mixed = Value::dictionary({{"infos", infos}});
    auto screen = open(ScriptedAnswer::envelope(mixed));
    ASSERT_TRUE(screen);
    const char* expected[] = {"ActivityDetailViewController", "ShareInfonewViewController",
                              "ShareInfonewViewController"};
    for (long row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // Scrolling to the row first yields a cell that is on screen and can be tapped. Each round
        // pops the opened page, so the next one starts from the list again.
        auto cell = scrollTableToRow(*screen->discoveryTable, IndexPath::forRow(row, 0));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(app->driver->tap(*cell));
        RunLoop::main().advance(1);
        auto top = AppDelegate::shared()->navigationController()->topViewController();
        EXPECT_EQ(top->className(), expected[row]);
        AppDelegate::shared()->navigationController()->popViewControllerAnimated(false);
        RunLoop::main().advance(1);
    }
}

// The article's "发送" under a nervous finger: reached by its row, the comment
// typed with the drawn keys, 发送 tapped twice where it stood, 0.15 s apart,
// with the answer after both taps and with a success or a refusal between
// them. One
// comment goes out, the count rises by one, and the member stays on the
// article with nothing opened over it; the bar that 评论 opens again is empty
// and its 发送 sends nothing.
TEST_F(DiscoveryPage, TheArticlesSendPostsOneCommentForADoubleTap) {
    Value infos = Value::array();
    infos.append(entry("88", "1", "t1"));
    auto list = open(ScriptedAnswer::envelope(Value::dictionary({{"infos", infos}})));
    ASSERT_TRUE(list);
    auto navigation = AppDelegate::shared()->navigationController();
    // Counts article requests over all timings, because the server is the same for the whole test
    // and the article is opened once per round.
    std::size_t visits = 0;
    for (const AnswerTiming timing : kEveryTiming) {
        SCOPED_TRACE(describe(timing));
        // The detail answer reuses the list item but replaces its counters: 5 comments instead of
        // 12. The button therefore reads "5评论" at the start of every round, and one accepted
        // comment must make it 6.
        Value article = entry("88", "1", "t1");
        article.set("infoImgs", Value::array());
        article.set("relateToInfo",
                    Value::dictionary({{"commentNum", "5"}, {"isRelation", "false"}, {"relationNum", "2"}}));
        server->answerOnce(ApiType::DiscoveryDetail, ScriptedAnswer::envelope(article));
        auto cell = scrollTableToRow(*list->discoveryTable, IndexPath::forRow(0, 0));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(app->driver->tap(*cell));
        ASSERT_TRUE(waitForRequests(ApiType::DiscoveryDetail, ++visits));
        auto page = std::dynamic_pointer_cast<ShareInfonewViewController>(navigation->topViewController());
        ASSERT_TRUE(page);
        // The tap on the comment button has to wait for the loaded article, since its count comes
        // from that answer.
        ASSERT_TRUE(waitFor([&] { return !page->loadingArticle; }));
        ASSERT_TRUE(app->driver->waitForTouchable("5评论"));

        ASSERT_TRUE(app->driver->tap(*page->commentButton).ok());
        settle();
        // The visit number makes the text differ in each round, so the content check cannot be met
        // by a comment from an earlier one.
        const std::string text = "我家也有一箱绘本想捐" + std::to_string(visits);
        ASSERT_TRUE(test::writeOnKeys(*app->driver, text));
        settle();
        // Comments from earlier rounds stay in the server's record, so the checks compare with
        // this count and not with 1.
        const std::size_t before = server->requestsOfType(ApiType::PostComment).size();
        // Holds the answer back so that the timing decides whether it arrives between the two taps
        // or after them. The gate is shared between the scripted answer and the tapping helper.
        auto gate = std::make_shared<AnswerGate>();
        server->answerOnce(ApiType::PostComment, heldAnswer(timing, ScriptedAnswer::envelope(),
                                                             ScriptedAnswer::envelope(Value(), 0, "评论失败"), gate));
        const std::uint64_t tips = tip_log::mark();
        ASSERT_TRUE(doubleTap(*app->driver, *page->sendMessageBtn(), *gate, timing));
        // Opened once both taps are done, so that an answer still held is released before the wait
        // for answers.
        gate->open();
        ASSERT_TRUE(waitForAnswers());
        settle();
        // Gives a late second request, notice or page change time to appear before anything is
        // counted.
        RunLoop::main().advance(2);
        settle();
        // After a refusal the count stays at 5 and the page stays open. The member may be told by
        // an alert and the bar may still be up, so both are cleared before going back, and the
        // success checks are skipped.
        if (refusedBetween(timing)) {
            EXPECT_EQ(server->requestsOfType(ApiType::PostComment).size(), before + 1) << "one comment for a double tap";
            EXPECT_TRUE(app->driver->showsText("5评论"));
            EXPECT_EQ(navigation->topViewController(), page) << "still on the article";
            EXPECT_LE(toldSince(tips, "评论失败"), 1u) << "the refusal told once at most";
            // Presses the first button until no alert is left. A press that fails ends the loop,
            // which would otherwise never finish.
            while (!AlertView::visibleAlerts().empty())
                if (!driving::pressAlertButtonAtIndex(*app->driver, 0).ok()) break;
            if (page->messageTextView()->isFirstResponder()) {
                ASSERT_TRUE(tapBeside(*app->driver, *page->fullScreenBtn));
            }
            ASSERT_TRUE(goBack(*app->driver, *navigation));
            ASSERT_EQ(navigation->topViewController(), list);
            continue;
        }

        const auto sent = server->requestsOfType(ApiType::PostComment);
        // Asserted rather than expected, because the lines below read the last element.
        ASSERT_EQ(sent.size(), before + 1) << "one comment for a double tap";
        EXPECT_EQ(sent.back().field("content"), text);
        EXPECT_EQ(sent.back().field("key"), "88");
        EXPECT_TRUE(app->driver->showsText("6评论"));
        // A second counted tap would show 7, even if only one request had gone out.
        EXPECT_FALSE(app->driver->showsText("7评论"));
        EXPECT_EQ(navigation->topViewController(), page) << "still on the article";
        EXPECT_TRUE(AlertView::visibleAlerts().empty());
        // A bar that cannot be touched is the reason a further tap on 发送 has nothing to hit.
        EXPECT_FALSE(app->driver->canTakeFinger(*page->sendMessageBtn()).ok()) << "the bar went out of sight";

        // 评论 opens the bar again, empty: its 发送 sends nothing.
        ASSERT_TRUE(app->driver->tap(*page->commentButton).ok());
        settle();
        EXPECT_EQ(page->messageTextView()->text(), "");
        ASSERT_TRUE(app->driver->tap(*page->sendMessageBtn()).ok());
        ASSERT_TRUE(waitForAnswers());
        settle();
        // The button could be tapped, yet the count is still one above the start, so an empty text
        // is stopped in the app before any request.
        EXPECT_EQ(server->requestsOfType(ApiType::PostComment).size(), before + 1);
        ASSERT_TRUE(tapBeside(*app->driver, *page->fullScreenBtn));
        ASSERT_TRUE(goBack(*app->driver, *navigation));
        ASSERT_EQ(navigation->topViewController(), list);
    }
}

// The name stands 3 points after the number: 90 + 12.6 + 3 = 105.6. Once the number is as wide as
// its label of 40, the label's width counts instead: 90 + 40 + 3 = 133, for 55 and for 40.7 alike.
TEST_F(DiscoveryPage, TheRowCounterFollowsTheNumbersWidthUpToItsLabel) {
    EXPECT_DOUBLE_EQ(DiscoveryTableViewCell::counterNameX(90, 40, 12.6), 105.6);
    EXPECT_DOUBLE_EQ(DiscoveryTableViewCell::counterNameX(90, 40, 55), 133) << "a number wider than its label";
    EXPECT_DOUBLE_EQ(DiscoveryTableViewCell::counterNameX(90, 40, 40.7), 133) << "whole points compared";
}

// --- Activity detail -----------------------------------------------------------------------------

Value activityDetail(const std::string& isRelation, int infoPictures, const std::string& url = "http://x.invalid/a b?c=1") {
    // The pictures have empty addresses because only their number matters for the layout. The
    // default join address has a space in its path, which the join test expects to be gone.
    Value pictures = Value::array();
    for (int i = 0; i < infoPictures; ++i) pictures.append(Value::dictionary({{"imgUrl", ""}}));
    return Value::dictionary(
        {{"detailInfo", Value::dictionary({{"id", "501"},
                                           {"title", "周末市集"},
                                           {"content", "带上好物来交换。"},
                                           {"contentAfter", "签到领取交换券。"},
                                           {"imgs", Value::array()},
                                           {"isRedirect", "1"},
                                           {"redirectUrl", url},
                                           {"extraInfoInACT", Value::dictionary({{"activityHost", "上海站"}})}})},
         {"infoImgs", pictures},
         {"relateToInfo", Value::dictionary({{"commentNum", "12"}, {"isRelation", isRelation}})}});
}

// Reuses the login and the started app but pushes the detail page directly, without passing
// through the list.
class ActivityDetail : public DiscoveryPage {
  protected:
    // The answer is queued and the model set before the push, so the page has its id and the
    // server its reply when the request goes out. Only the id is filled in; what the page shows
    // has to come from the detail answer.
    std::shared_ptr<ActivityDetailViewController> openDetail(const ScriptedAnswer& answer) {
        server->answerOnce(ApiType::DiscoveryDetail, answer);
        auto entry = std::make_shared<DiscoveryModel>();
        entry->activityId = "501";
        auto screen = ActivityDetailViewController::init();
        screen->setDiscoveryModel(entry);
        AppDelegate::shared()->navigationController()->pushViewController(screen, false);
        ++details;
        waitForRequests(ApiType::DiscoveryDetail, details);
        return screen;
    }
    void close() {
        AppDelegate::shared()->navigationController()->popViewControllerAnimated(false);
        RunLoop::main().advance(1);
    }
    // Runs on through a test and is never reset, because a test opens several details against one
    // server.
    std::size_t details = 0;
};

// Only "true" counts as collected; an unknown word such as "maybe" behaves like "false". The tap
// sends the request opposite to the current state, and the title then changes to the other one.
TEST_F(ActivityDetail, TheCollectButtonSendsFiftyFourUnlessTheEntryIsCollected) {
    struct Case {
        const char* isRelation;
        const char* title;
        int sends;
        const char* after;
    };
    const Case cases[] = {{"true", "已收藏", ApiType::UnfocusItem, "收藏"},
                          {"false", "收藏", ApiType::FocusItem, "已收藏"},
                          {"maybe", "收藏", ApiType::FocusItem, "已收藏"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isRelation);
        auto screen = openDetail(ScriptedAnswer::envelope(activityDetail(c.isRelation, 1)));
        ASSERT_TRUE(screen->relationBtn);
        EXPECT_EQ(screen->relationBtn->currentTitle(), c.title);
        // The second and third cases both send FocusItem, so the third must look for one request
        // more than before, not for the first.
        const std::size_t before = server->requestsOfType(c.sends).size();
        ASSERT_TRUE(app->driver->tap(*screen->relationBtn));
        ASSERT_TRUE(waitForRequests(c.sends, before + 1));
        const auto sent = server->requestsOfType(c.sends).back();
        EXPECT_EQ(sent.field("key"), "501");
        EXPECT_EQ(sent.field("type"), "INFO");
        EXPECT_EQ(screen->relationBtn->currentTitle(), c.after);
        close();
    }
}

TEST_F(ActivityDetail, InfoPicturesPlaceTheClosingTextAndTheJoinAddressLosesItsSpaces) {
    // A second picture moves the closing text down by 220, from 290 to 510. The content height
    // grows by 200 between one and three pictures, from 354 to 554, so the two values do not move
    // in step.
    EXPECT_DOUBLE_EQ(ActivityDetailViewController::closingTextY(40, 1), 290);
    EXPECT_DOUBLE_EQ(ActivityDetailViewController::closingTextY(40, 2), 510);
    EXPECT_DOUBLE_EQ(ActivityDetailViewController::contentHeight(40, 20, 1), 354);
    EXPECT_DOUBLE_EQ(ActivityDetailViewController::contentHeight(40, 20, 3), 554);
    // Each number stands for one layout: one picture shows neither the picture view nor the "多图"
    // mark, two show the view alone, three show both.
    for (int pictures : {1, 2, 3}) {
        SCOPED_TRACE(pictures);
        auto screen = openDetail(ScriptedAnswer::envelope(activityDetail("false", pictures)));
        ASSERT_TRUE(screen->mainScrollView);
        EXPECT_EQ(app->driver->findByText("多图") != nullptr, pictures > 2);
        EXPECT_EQ(app->driver->findByAccessibilityLabel("活动图片") != nullptr, pictures >= 2);
        if (pictures == 3) app->driver->screenshot(outputDirectory() + "/home-activity-detail.png");
        // Cleared in each round, since the check below compares the whole list and allows exactly
        // one address. The space is removed, not encoded: "a b" becomes "ab" and the query stays
        // as it was.
        Application::shared()->forgetURLsOpenedOutside();
        ASSERT_TRUE(app->driver->tap("我要参加"));
        EXPECT_EQ(Application::shared()->urlsOpenedOutside(), std::vector<std::string>{"http://x.invalid/ab?c=1"});
        close();
    }
}

TEST_F(ActivityDetail, AFailedDetailShowsTheError) {
    for (const auto& [name, failure] : failures()) {
        SCOPED_TRACE(name);
        auto screen = openDetail(failure);
        // The request has arrived but its failure may not have been handled yet. The result of the
        // wait is not used, so the next line makes the actual check.
        waitFor([&] { return !ProgressOverlay::overlayFor(*screen->view()); });
        EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
        EXPECT_FALSE(Toast::toastsOn(*screen->view()).empty());
        EXPECT_FALSE(screen->relationBtn) << "no bar without a detail";
        close();
    }
}

}  // namespace
}  // namespace kv::test

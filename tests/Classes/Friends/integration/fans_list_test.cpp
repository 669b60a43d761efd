// The fans and follow lists: only "true" counts as followed, the
// new-follower mark goes on opening, a follow on page 3 reloads page 1 and
// the next pull-up asks page 2, a failed page is asked again, letters, and
// what every failure of the shared fault table leaves.
#include "friends_screen_support.h"
#include "../../Personal/integration/letter_fingers.h"

#include <filesystem>

#include "Foundation/CFileOperate.h"
#include "Friends/FansListViewController.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "foundation/NotificationCenter.h"
#include "net/HttpOperation.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ProgressOverlay.h"
#include "ui/ListDriving.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/Toast.h"
#include "friends_failure_support.h"

namespace kv::friends_test {
namespace {

// A nil followed leaves the key out of the entry, so Value() stands for a missing flag, while
// Value("") stands for one that is present but empty.
Value fan(const std::string& id, const std::string& name, const Value& followed) {
    Value entry = Value::dictionary(
        {{"userInfo", Value::dictionary({{"userId", id}, {"nickName", name}, {"img", ""}})}, {"content", "分享了3件"}});
    if (!followed.isNil()) entry.set("isFollowed", followed);
    return entry;
}
// page({}) is still a good answer, with an empty "fans" array. The tests keep it apart from a
// failure, because an empty page moves the list on and a failed one does not.
ScriptedAnswer page(std::initializer_list<Value> fans) {
    return ScriptedAnswer::envelope(Value::dictionary({{"fans", Value::array(fans)}}));
}

struct Failure {
    const char* name;
    ScriptedAnswer answer;
};
// Only the pointer of each name is copied, so the names must outlive the table that
// failedAnswers() returns, as string literals do.
std::vector<Failure> failures() {
    std::vector<Failure> table;
    for (const auto& [name, answer] : failedAnswers()) table.push_back({name, answer});
    return table;
}

class FansList : public FriendScreenFixture {
  protected:
    // The type goes in before the push, because the pushed screen starts loading by itself: 1
    // sends request 171, the follows, and 0 sends 168, the fans. A test therefore has to script
    // the answer before it calls this.
    std::shared_ptr<FansListViewController> open(long type) {
        auto screen = FansListViewController::init();
        screen->listType = type;
        push(screen);
        return screen;
    }
    // page() is the page the next pull-up asks for, so 2 means that page 1 has landed. A failed
    // first load does not get there; tests of that use open() and wait for something else.
    std::shared_ptr<FansListViewController> openLoaded(long type) {
        auto screen = open(type);
        EXPECT_TRUE(until([&] { return screen->page() == 2; }));
        return screen;
    }
    // Type 1 asks for the next page. The wait needs both a new request at the server and an idle
    // screen, since an idle screen alone could mean that nothing was sent. Its result is dropped:
    // a timeout shows in the caller's own checks.
    void pull(FansListViewController& screen, int type) {
        screen.reloadWithPullingType(type);
        const std::size_t before = server->requestCount();
        until([&] { return server->requestCount() > before && !screen.isReloading(); });
    }
    // The row's letter button, as a finger finds it.
    void tapLetterOfRow(FansListViewController& screen, long row) {
        // The cast gives null when the table has no such cell. A fatal assertion leaves only this
        // helper, so the caller runs on and has to notice that no prompt came up.
        auto cell = std::dynamic_pointer_cast<FansListTableViewCell>(screen.fansTableView()->cellForRow({0, row}));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(*cell->messageBtn).ok());
    }
    static std::vector<std::string> names(const FansListViewController& screen) {
        std::vector<std::string> out;
        for (const auto& r : screen.listArray) out.push_back(r->userNameString);
        return out;
    }
};

TEST_F(FansList, OnlyTrueIsFollowedAndOpeningClearsTheNewFollowerMark) {
    // A stored new-follower record has to exist first, or finding it nil after the opening would
    // prove nothing.
    CFileOperate().saveArrayToFile(Value::array({Value::dictionary({{"msgType", "FOLLOW"}})}),
                                   Value("followNumber.plist"));
    // The observer writes to a local, so it is removed before the test ends; a later notification
    // would otherwise reach a dead variable.
    int marks = 0;
    NotificationCenter::defaultCenter().addObserver(this, "followRefrashViewController",
                                                    [&](const Notification&) { ++marks; });
    // Five forms of the flag: "true", "false", empty, missing and "TRUE". Only the first counts as
    // followed, so the comparison minds case.
    server->answer(171, page({fan("1", "小周", Value("true")), fan("2", "阿芳", Value("false")),
                              fan("3", "Bob", Value("")), fan("4", "无名", Value()), fan("5", "TRUE", Value("TRUE"))}));
    auto screen = openLoaded(1);
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(marks, 1);
    EXPECT_TRUE(CFileOperate().getArrayFromFile(Value("followNumber.plist")).isNil());
    EXPECT_EQ(screen->title(), "关注列表");
    ASSERT_EQ(screen->listArray.size(), 5u);
    const bool expected[] = {true, false, false, false, false};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(screen->listArray[i]->followed(), expected[i]) << i;
        // The cell is asked of the screen as the table's data source, not looked up in the table,
        // so the check doesn't depend on which rows are in sight.
        auto cell = std::dynamic_pointer_cast<FansListTableViewCell>(
            screen->cellForRow(*screen->fansTableView(), {0, static_cast<long>(i)}));
        EXPECT_EQ(cell->isFollowedBtn->imageForState(ControlState::Normal),
                  Image::named(expected[i] ? "image_both_friended" : "image_add_friend"))
            << i;
    }
    const auto sent = server->requestsOfType(171);
    EXPECT_EQ(sent[0].field("sPage"), "1");
    EXPECT_EQ(sent[0].field("pageSize"), "10");
    screenshot("follows");
}

TEST_F(FansList, AFollowOnPageThreeReloadsPageOneAndTheNextPullUpAsksPageTwo) {
    server->answer(168, page({fan("1", "一", Value("false"))}));
    auto screen = openLoaded(0);
    EXPECT_EQ(screen->title(), "粉丝列表");
    // One scripted answer serves both pulls, so user 2 arrives twice. The list appends without
    // dropping duplicates, and page() goes from 2 to 3 to 4.
    server->answer(168, page({fan("2", "二", Value("false"))}));
    pull(*screen, 1);
    pull(*screen, 1);
    EXPECT_EQ(screen->page(), 4);
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"一", "二", "二"}));

    // Both answers are scripted before the tap, because a successful follow sends the 168 reload
    // on its own. The new page holds a single fan, so a list of just "一" shows that the three old
    // rows were replaced, not added to.
    server->answer(169, ScriptedAnswer::envelope());
    server->answer(168, page({fan("1", "一", Value("true"))}));
    // The third row may lie out of sight, so it is scrolled in, and the scrolling has to come to
    // rest before a finger can hit its button.
    auto third = std::dynamic_pointer_cast<FansListTableViewCell>(
        scrollTableToRow(*screen->fansTableView(), IndexPath::forRow(2, 0)));
    ASSERT_TRUE(third);
    settleScrolling(*screen->fansTableView());
    ASSERT_TRUE(driver->tap(*third->isFollowedBtn).ok());
    // page() was 4, so this wait cannot end early: it reads 2 only once the list has started over
    // and page 1 has landed.
    ASSERT_TRUE(until([&] { return screen->page() == 2; }));
    EXPECT_EQ(server->requestsOfType(169).back().field("toUserId"), "2");
    EXPECT_EQ(server->requestsOfType(168).back().field("isFilter"), "false");
    EXPECT_EQ(names(*screen), (std::vector<std::string>{"一"}));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());

    // Had the follow kept the old position, this pull-up would ask for page 4.
    pull(*screen, 1);
    EXPECT_EQ(server->requestsOfType(168).back().field("sPage"), "2");
}

TEST_F(FansList, AFailedPageIsAskedAgainAndAnEmptyPageStillAdvances) {
    server->answer(168, page({fan("1", "一", Value("false"))}));
    auto screen = openLoaded(0);
    // One screen goes through the whole table, so each round also shows that the failure before it
    // left the list able to load again.
    for (const auto& f : failures()) {
        server->answer(168, f.answer);
        pull(*screen, 1);
        // An unchanged 2 means that the next pull-up asks for the same page again, so no fans are
        // skipped.
        EXPECT_EQ(screen->page(), 2) << f.name;
        EXPECT_FALSE(screen->isReloading()) << f.name;
        EXPECT_EQ(names(*screen), (std::vector<std::string>{"一"})) << f.name;
        server->answer(168, f.answer);
        // The other pulling type must keep the old rows as well when its answer fails, not empty
        // the list ahead of it.
        pull(*screen, 0);
        EXPECT_EQ(names(*screen), (std::vector<std::string>{"一"})) << f.name;
    }
    // The request still carries page 2 after all those failures, and a good answer without fans
    // then moves page() to 3.
    server->answer(168, page({}));
    pull(*screen, 1);
    EXPECT_EQ(server->requestsOfType(168).back().field("sPage"), "2");
    EXPECT_EQ(screen->page(), 3);
}

TEST_F(FansList, AFailedFirstLoadSaysSoAndShowsNoTable) {
    for (const auto& f : failures()) {
        server->answer(171, f.answer);
        // openLoaded() would wait in vain here, since page() does not reach 2 when the first load
        // fails.
        auto screen = open(1);
        ASSERT_TRUE(until([&] { return !Toast::toastsOn(*screen->view()).empty(); })) << f.name;
        EXPECT_EQ(Toast::toastsOn(*screen->view()).front()->text(), "网络有问题，请稍候再试");
        EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
        // The table object exists, but it has not been put into the view.
        EXPECT_FALSE(screen->fansTableView()->superview()) << f.name;
        // Each failure needs a first load of its own, so the screen is popped and the next round
        // opens a new one.
        navigation->popViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(FansList, FollowAndUnfollowFailuresShowTheErrorAndKeepTheList) {
    server->answer(168, page({fan("1", "一", Value("true")), fan("2", "二", Value("false"))}));
    auto screen = openLoaded(0);
    for (const auto& f : failures()) {
        server->answer(169, f.answer);
        // The count is read before the tap, so the wait below ends on an alert of this round and
        // not on one left from an earlier failure.
        std::size_t shown = NetController::shownAlerts().size();
        // Row 1 is not followed, so its button sends request 169 at once. Row 0, further down, is
        // followed, so its button asks for confirmation before 170 goes out.
        ASSERT_TRUE(driver->tap(*std::dynamic_pointer_cast<FansListTableViewCell>(
                                     screen->fansTableView()->cellForRow({0, 1}))
                                     ->isFollowedBtn)
                        .ok());
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > shown; })) << f.name;
        EXPECT_FALSE(driver->showsText("关注成功")) << f.name;
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();

        server->answer(170, f.answer);
        ASSERT_TRUE(driver->tap(*std::dynamic_pointer_cast<FansListTableViewCell>(
                                     screen->fansTableView()->cellForRow({0, 0}))
                                     ->isFollowedBtn)
                        .ok());
        driver->settle();
        EXPECT_TRUE(driver->showsText("您确认要取消 一 的关注?"));
        // Read again once the confirmation is up, so that prompt cannot pass for the error. The
        // first "确定" confirms the unfollow and the second closes the error alert.
        shown = NetController::shownAlerts().size();
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > shown; })) << f.name;
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
        EXPECT_EQ(screen->listArray.size(), 2u) << f.name;
    }
    // The one list request is that of the opening: a failed follow or unfollow does not reload.
    EXPECT_EQ(server->requestsOfType(168).size(), 1u);
}

// A nervous finger: two taps on a fan's follow button before anything
// answers send one follow and say "关注成功" once.
TEST_F(FansList, TwoQuickTapsOnFollowSendOneFollow) {
    server->answer(168, page({fan("2", "二", Value("false"))}));
    auto screen = openLoaded(0);
    server->answer(169, ScriptedAnswer::envelope());
    auto row = std::dynamic_pointer_cast<FansListTableViewCell>(screen->fansTableView()->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *row->isFollowedBtn).ok());
    // Waiting until nothing is in flight gives a second follow time to reach the server before the
    // requests are counted.
    ASSERT_TRUE(until([&] { return driver->showsText("关注成功") && HttpOperation::inFlightCount() == 0; }));
    EXPECT_EQ(server->requestsOfType(169).size(), 1u);
    EXPECT_EQ(AlertView::visibleAlerts().size(), 1u);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    // The guard is free again: the next tap follows.
    driver->settle();
    // The cell is looked up anew, because the reload after a follow may have replaced it. The
    // scripted page still says "false" for this fan, so the tap is a follow again and not a
    // question about unfollowing.
    row = std::dynamic_pointer_cast<FansListTableViewCell>(screen->fansTableView()->cellForRow({0, 0}));
    ASSERT_TRUE(row);
    ASSERT_TRUE(driver->tap(*row->isFollowedBtn).ok());
    ASSERT_TRUE(until([&] { return server->requestsOfType(169).size() == 2u && driver->showsText("关注成功"); }));
}

TEST_F(FansList, ALetterGoesOutAndAFailedOneIsOfferedAgainWithItsText) {
    server->answer(168, page({fan("7", "小周", Value("false"))}));
    auto screen = openLoaded(0);
    int counts = 0;
    NotificationCenter::defaultCenter().addObserver(this, "refreshDataMassageCount",
                                                    [&](const Notification&) { ++counts; });
    // The dropped connection makes the first letter fail. The error alert then stands together
    // with the prompt, which is why two alerts are expected.
    server->answer(22, ScriptedAnswer::drop());
    tapLetterOfRow(*screen, 0);
    ASSERT_TRUE(until([&] { return driver->showsText("发送给：小周"); }));
    ASSERT_NO_FATAL_FAILURE(screenshot("fans-letter-prompt"));
    ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
    ASSERT_TRUE(driving::typeInto(*driver, *AlertView::visibleAlerts()[0]->textFieldAtIndex(0), "你好").ok());
    ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
    // The result is not checked here, so that the two assertions below can tell which half is
    // missing, the request or the alert.
    until([&] { return server->requestsOfType(22).size() == 1 && AlertView::visibleAlerts().size() == 2; });
    ASSERT_EQ(server->requestsOfType(22).size(), 1u);
    ASSERT_EQ(AlertView::visibleAlerts().size(), 2u);
    const auto sent = server->requestsOfType(22).front();
    EXPECT_EQ(sent.field("title"), "无主题");
    EXPECT_EQ(sent.field("toUser"), "7");
    EXPECT_EQ(sent.field("content"), "你好");
    ASSERT_NO_FATAL_FAILURE(screenshot("fans-letter-refused"));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    driver->settle();
    // Closing the error leaves one prompt that still holds the typed text, so the second "发送"
    // needs no new typing.
    auto again = AlertView::visibleAlerts();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0]->textFieldAtIndex(0)->text(), "你好");

    server->answer(22, ScriptedAnswer::envelope());
    ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
    ASSERT_TRUE(driver->waitForText("发送成功"));
    ASSERT_NO_FATAL_FAILURE(screenshot("fans-letter-sent"));
    // The observer was there for both attempts, so 1 means that the failed letter posted nothing.
    EXPECT_EQ(counts, 1);
    NotificationCenter::defaultCenter().removeObserver(this);
}

// The letter of a fan's row under a nervous finger: typed, "发送" twice with
// the answer between, twice in one turn, and again after a refusal.
TEST_F(FansList, ALetterFromARowGoesOnceAndARefusalLetsTheNextTapSend) {
    server->answer(168, page({fan("7", "小周", Value("false"))}));
    auto screen = openLoaded(0);
    // The opening step captures screen by reference, so screen has to live until checkEveryWay
    // returns.
    test::LetterPlace place{"fans row", [&] { tapLetterOfRow(*screen, 0); }, [] {}, "小周", "7", "无主题", "发送成功",
                            "确认"};
    test::LetterFinger(*driver, *server).checkEveryWay(place);
}

TEST_F(FansList, TheAvatarOpensTheMembersShareCircle) {
    server->answer(168, page({fan("7", "小周", Value("false"))}));
    auto screen = openLoaded(0);
    // The handler is called directly with the row. The fan's id is "7" and the row is 0, so mixing
    // up the two would show.
    screen->otherUserHomePage(0);
    driver->settle();
    auto circle = std::dynamic_pointer_cast<OtherCommuntiyViewController>(navigation->topViewController());
    ASSERT_TRUE(circle);
    EXPECT_EQ(circle->otherUserId, "7");
    EXPECT_EQ(circle->otherNickName, "小周");
}

}  // namespace
}  // namespace kv::friends_test

// Every way a request fails on the member's fans: the list says
// "网络有问题，请稍候再试" on itself and the next opening shows the fans; a
// follow tapped in a fan's row shows the error's text in the app's alert,
// reports no success, and the next tap follows. A friend's share circle ends
// its loading with no post and the next opening shows his posts; a follow
// from his header says it failed, leaves the button as the service holds it,
// and the next try goes through. The circle says nothing of a
// failed load: it stays empty.
#include <gtest/gtest.h>

#include "../../Foundation/integration/fault_table.h"
#include "Friends/FansListViewController.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/Toast.h"

namespace kv::test {
namespace {

constexpr int kFans = 168;
constexpr int kFollow = 169;

// A page of one fan the member does not follow yet, named by `id`.
ScriptedAnswer fansPage(const std::string& id) {
    return ScriptedAnswer::envelope(Value::dictionary(
        {{"fans", Value::array({Value::dictionary(
                      {{"userInfo", Value::dictionary({{"userId", id}, {"nickName", "阿梅" + id}, {"img", ""}})},
                       {"content", "分享了3件"},
                       {"isFollowed", "false"}})})}}));
}

constexpr int kUnfollow = 170;

// The circle of the member 10002: one post named by `id`, followed or not as the service holds it.
ScriptedAnswer circlePage(const std::string& id, const std::string& followed = "false") {
    const Value post = Value::dictionary(
        {{"user", Value::dictionary({{"userid", "10002"}, {"true_name", "阿梅"}})},
         {"snapshotInfo", Value::dictionary({{"_key", "s" + id},
                                             {"_type", "SHA"},
                                             {"content", "送给需要的人" + id},
                                             {"createTm", "20241205100000000"},
                                             {"id", id},
                                             {"imgs", Value::array()}})}});
    return ScriptedAnswer::envelope(Value::dictionary(
        {{"snapshots", Value::array({post})},
         {"userInfo", Value::dictionary({{"img", ""}, {"stars", "4.5"}, {"userType", "PERSON"}})},
         {"isFollowed", followed},
         {"hasSnapshot", "true"}}));
}

class FriendFaults : public FaultRoadTest {
  protected:
    void open() {
        fans = FansListViewController::init();
        fans->listType = 0;
        navigation()->pushViewController(fans, false);
        RunLoop::main().advance(1);
    }
    bool shows(const std::string& id) const {
        return fans->listArray.size() == 1 && fans->listArray[0]->userId == id && app->driver->showsText("阿梅" + id);
    }
    bool loadingEnded() const { return ProgressOverlay::allOverlaysFor(*fans->view()).empty() && !fans->isReloading(); }
    std::shared_ptr<FansListViewController> fans;

    void openCircle() {
        circle = OtherCommuntiyViewController::init();
        circle->otherUserId = "10002";
        circle->otherNickName = "阿梅";
        navigation()->pushViewController(circle, false);
        RunLoop::main().advance(1);
    }
    bool circleShows(const std::string& id) const {
        return circle->sharingList().size() == 1 && circle->sharingList()[0]->deleteId == id &&
               app->driver->showsText("送给需要的人" + id);
    }
    bool circleLoadingEnded() const {
        return ProgressOverlay::allOverlaysFor(*circle->view()).empty() && !circle->isLoading();
    }
    std::shared_ptr<OtherCommuntiyViewController> circle;
};

TEST_F(FriendFaults, TheFansSayEveryFailureOnThemselvesAndTheNextOpeningShowsThem) {
    runLoadRoad({kFans, fansPage, [&](const std::string&) { open(); },
                 [&](const std::string& id) { return shows(id); }, [&] { return fans->listArray.empty(); },
                 [&] { return loadingEnded(); },
                 [&] {
                     // A failed first page shows no list to pull: the member comes again.
                     leave();
                     open();
                 },
                 [&] { leave(); }, "网络有问题，请稍候再试", [&] { return toastOn(*fans->view()); }},
                7001);
}

TEST_F(FriendFaults, AFollowShowsEveryFailureAndTheNextTapFollows) {
    server->answer(kFans, fansPage("7101"));
    std::size_t alertsBefore = 0;
    runFormRoad({kFollow, ScriptedAnswer::envelope(),
                 [&] {
                     open();
                     ASSERT_TRUE(until([&] { return shows("7101") && loadingEnded(); }));
                     alertsBefore = NetController::shownAlerts().size();
                 },
                 [&] {
                     auto row = std::dynamic_pointer_cast<FansListTableViewCell>(fans->fansTableView()->cellForRow({0, 0}));
                     ASSERT_TRUE(row);
                     ASSERT_TRUE(app->driver->tap(*row->isFollowedBtn).ok());
                 },
                 [&] {
                     auto alert = driving::topAlert();
                     return alert && alert->title() == "关注成功";
                 },
                 [&] { return loadingEnded(); },
                 [&] {
                     // The list stays as it was.
                     EXPECT_TRUE(shows("7101"));
                     return recordedAlertSince(alertsBefore);
                 },
                 [] {},
                 [&] {
                     EXPECT_EQ(server->requestsOfType(kFollow).back().field("toUserId"), "7101");
                     closeAlert();
                     leave();
                 },
                 {},
                 1});
}

TEST_F(FriendFaults, AFriendsCircleEndsItsLoadingOnEveryFailureAndTheNextOpeningShowsIt) {
    runLoadRoad({ApiType::CommunityPosts, [](const std::string& id) { return circlePage(id); },
                 [&](const std::string&) { openCircle(); }, [&](const std::string& id) { return circleShows(id); },
                 [&] { return circle->sharingList().empty(); }, [&] { return circleLoadingEnded(); },
                 [&] {
                     // With no post there is no header and no list to pull: the member comes again.
                     leave();
                     openCircle();
                 },
                 [&] { leave(); }, "", {}, {}, true},
                7201);
}

// Following and unfollowing from the friend's header, met by every fault.
TEST_F(FriendFaults, AFollowOrUnfollowFromTheCircleSaysItFailedKeepsTheButtonAndTheNextTryGoesThrough) {
    struct Case {
        const char* name;
        int type;
        const char* followed;  // as the service holds it when the circle opens
        const char* button;    // the header's button, and the sheet's change
        const char* failed;    // the alert's title on a failure
        const char* done;      // the alert's title on success ("" for none)
    };
    const Case cases[] = {
        {"follow", kFollow, "false", "添加关注", "关注失败，请重新关注", "关注成功"},
        {"unfollow", kUnfollow, "true", "取消关注", "取消关注失败，请稍后再试", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool adding = c.type == kFollow;
        const char* after = adding ? "取消关注" : "添加关注";
        runFormRoad({c.type, ScriptedAnswer::envelope(),
                     [&] {
                         server->answer(ApiType::CommunityPosts, circlePage("7301", c.followed));
                         openCircle();
                         ASSERT_TRUE(until([&] { return circleShows("7301") && circleLoadingEnded(); }));
                     },
                     [&] {
                         auto button = app->driver->findByAccessibilityLabel(c.button);
                         ASSERT_TRUE(button);
                         ASSERT_TRUE(app->driver->tap(*button).ok());
                         app->driver->settle();
                         ASSERT_TRUE(driving::pressSheetButton(*app->driver, c.button).ok());
                         if (!adding) {
                             ASSERT_TRUE(until([&] { return alertMessage() == "您确认要取消 阿梅 的关注?"; }));
                             ASSERT_TRUE(driving::pressAlertButton(*app->driver, "确定").ok());
                         }
                     },
                     [&] {
                         if (!app->driver->findByAccessibilityLabel(after)) return false;
                         // With no success alert, the question asked before has gone.
                         return *c.done ? alertTitled(c.done) : !driving::topAlert();
                     },
                     [&] { return circleLoadingEnded(); },
                     [&] {
                         if (!alertTitled(c.failed)) return std::string();
                         // The button stays as the service holds it.
                         EXPECT_TRUE(app->driver->findByAccessibilityLabel(c.button));
                         return driving::topAlert()->title();
                     },
                     [&] { closeAlert(); },
                     [&] {
                         EXPECT_EQ(server->requestsOfType(c.type).back().field("toUserId"), "10002");
                         if (*c.done) closeAlert();
                         leave();
                     },
                     [&](const Fault&) { return std::string(c.failed); }});
    }
}

}  // namespace
}  // namespace kv::test

// Every way a request fails on the member's fans: the list says
// "网络有问题，请稍候再试" on itself and the next opening shows the fans; a
// follow tapped in a fan's row shows the error's text in the app's alert,
// reports no success, and the next tap follows.
#include <gtest/gtest.h>

#include "../../Foundation/integration/fault_table.h"
#include "Friends/FansListViewController.h"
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
};

TEST_F(FriendFaults, TheFansSayEveryFailureOnThemselvesAndTheNextOpeningShowsThem) {
    const auto toast = [&] {
        for (const auto& shown : Toast::toastsOn(*fans->view()))
            if (!shown->isActivity()) return shown->text();
        return std::string();
    };
    runLoadRoad({kFans, fansPage, [&](const std::string&) { open(); },
                 [&](const std::string& id) { return shows(id); }, [&] { return fans->listArray.empty(); },
                 [&] { return loadingEnded(); },
                 [&] {
                     // A failed first page shows no list to pull: the member comes again.
                     leave();
                     open();
                 },
                 [&] { leave(); }, "网络有问题，请稍候再试", toast},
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

}  // namespace
}  // namespace kv::test

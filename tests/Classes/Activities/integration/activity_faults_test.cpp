// Every way a request fails on the activity roads a member takes: a
// calendar activity's detail says what went wrong in its own alert, ends the
// loading, closes with the alert, and the next opening shows the activity;
// the application for a calendar activity, sent from its receiver form filled
// by finger, says "申请失败" whatever went wrong, keeps the form as it was and
// sends again on the next tap. The organisations a share may go to say what
// went wrong in their own alert, close with it, and show the organisations on
// the next opening.
#include <gtest/gtest.h>

#include "../../Foundation/integration/fault_table.h"
#include "../../Rewards/integration/receiver_form_filling.h"
#include "Activities/ActivitysMOdel.h"
#include "Activities/CalendarApplication.h"
#include "Activities/CalendarDetailViewController.h"
#include "Activities/PublicWelfareListVC.h"
#include "Items/DonationModel.h"
#include "ui/Label.h"

namespace kv::test {
namespace {

class ActivityFaults : public FaultRoadTest {};

// A calendar activity open for applications, under the id given.
ScriptedAnswer activityDetail(const std::string& id) {
    return ScriptedAnswer::envelope(Value::dictionary({{"activityId", id},
                                                       {"themeId", "501"},
                                                       {"title", "春日换书会" + id},
                                                       {"state", 2},
                                                       {"imgUrls", Value::array()},
                                                       {"introduction", "带一本读过的好书来。"},
                                                       {"remainCount", 14},
                                                       {"userId", "20001"},
                                                       {"commentCount", "0"},
                                                       {"isApplication", "true"}}));
}

TEST_F(ActivityFaults, TheDetailAlertsEveryFailureClosesAndTheNextOpeningShowsTheActivity) {
    server->answer(ApiType::CommentList,
                   ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 0}, {"comments", Value::array()}})));
    const auto root = navigation()->topViewController();
    std::shared_ptr<CalendarDetailViewController> page;
    std::string opened;
    const auto open = [&](const std::string& id) {
        opened = id;
        page = CalendarDetailViewController::initWithItemModel(ActivitysMOdel::withActivityId(id));
        navigation()->pushViewController(page, false);
        RunLoop::main().advance(1);
    };
    runLoadRoad({ApiType::CalendarActivityDetail, activityDetail, open,
                 [&](const std::string& id) {
                     return navigation()->topViewController() == page && page->numCoutLbl &&
                            page->numCoutLbl->text() == "剩余量:14" && app->driver->showsText("春日换书会" + id);
                 },
                 [&] {
                     return !(page->numCoutLbl && page->numCoutLbl->text() == "剩余量:14") &&
                            !app->driver->showsText("春日换书会" + opened);
                 },
                 [&] { return ProgressOverlay::allOverlaysFor(*page->view()).empty(); },
                 [&] {
                     // The detail closed with the alert; the member opens it again.
                     EXPECT_TRUE(until([&] { return navigation()->topViewController() == root; }))
                         << "the detail closes";
                     open(opened);
                 },
                 [&] { leave(); }, "", {},
                 [] {
                     auto alert = driving::topAlert();
                     return alert && alert->title() == "服务器异常" ? alert->message() : std::string();
                 }},
                3001);
}

TEST_F(ActivityFaults, AnApplicationSaysItFailedKeepsTheFormAndTheNextTapApplies) {
    const std::string accepted = "申请成功，请等待审核";
    // The screen the application started from, to which it returns.
    auto start = std::make_shared<ViewController>();
    std::shared_ptr<CalendarReciveAddressVC> form;
    runFormRoad({ApiType::ApplyCalendarActivity, ScriptedAnswer::envelope(Value::dictionary(), 1, accepted),
                 [&] {
                     navigation()->pushViewController(start, false);
                     form = CalendarReciveAddressVC::initWithNibName("CalendarReciveAddressVC");
                     form->seasonStr = "想带孩子参加";
                     form->activityModel = ActivitysMOdel::withActivityId("301");
                     navigation()->pushViewController(form, false);
                     RunLoop::main().advance(1);
                     app->driver->settle();
                     receiver_form::fill(*app->driver, *form, "文三路90号");
                 },
                 [&] {
                     auto done = rightBarButton(*form);
                     ASSERT_TRUE(done);
                     ASSERT_TRUE(app->driver->tap(*done).ok());
                 },
                 [&] { return navigation()->topViewController() == start && alertMessage() == accepted; },
                 [&] { return ProgressOverlay::allOverlaysFor(*form->view()).empty(); },
                 [&] {
                     if (navigation()->topViewController() != form) return std::string();
                     // The form stays as the member filled it.
                     EXPECT_EQ(form->nameField->text(), "小林");
                     EXPECT_EQ(form->placeHolderTextView->text(), "文三路90号");
                     return alertMessage();
                 },
                 [&] { closeAlert(); },
                 [&] {
                     closeAlert();
                     leave();
                 },
                 [](const Fault&) { return std::string("申请失败"); }});
    EXPECT_EQ(server->requestsOfType(ApiType::ApplyCalendarActivity).back().field("activityId"), "301");
}

// One organisation under the id given.
ScriptedAnswer organisations(const std::string& id) {
    return ScriptedAnswer::envelope(Value::dictionary(
        {{"ngoUsers", Value::array({Value::dictionary({{"userid", id},
                                                       {"true_name", "春苗助学会" + id},
                                                       {"usr_img", ""},
                                                       {"declaration", "帮助山区孩子读书"},
                                                       {"whoPays", "1"},
                                                       {"hasShared", "false"}})})}}));
}

TEST_F(ActivityFaults, TheOrganisationsAlertEveryFailureCloseAndTheNextOpeningShowsThem) {
    const auto root = navigation()->topViewController();
    std::shared_ptr<PublicWelfareListVC> list;
    std::string opened;
    const auto open = [&](const std::string& id) {
        opened = id;
        auto gift = DonationModel::init();
        gift->itemLocalID = std::string("8801");
        gift->title = "九成新童书一箱";
        list = PublicWelfareListVC::initWithNibName("PublicWelfareListVC");
        list->setDonationModel(gift);
        navigation()->pushViewController(list, false);
        RunLoop::main().advance(1);
    };
    runLoadRoad({ApiType::Organisations, organisations, open,
                 [&](const std::string& id) {
                     return list->orgDataArray.size() == 1 && navigation()->topViewController() == list &&
                            app->driver->showsText("春苗助学会" + id);
                 },
                 [&] { return list->orgDataArray.empty(); },
                 [&] { return ProgressOverlay::allOverlaysFor(*list->view()).empty(); },
                 [&] {
                     // The list closed with the alert; the member opens it again.
                     EXPECT_TRUE(until([&] { return navigation()->topViewController() == root; })) << "the list closes";
                     open(opened);
                 },
                 [&] { leave(); }, "", {}, [] { return alertMessage(); }},
                3101);
    EXPECT_EQ(server->requestsOfType(ApiType::Organisations).back().field("donationId"), "8801");
}

}  // namespace
}  // namespace kv::test

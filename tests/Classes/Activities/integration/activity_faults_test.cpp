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
#include "ui/TextDriving.h"

namespace kv::test {
namespace {

// Each of the three tests hands a list of lambdas to runLoadRoad or runFormRoad: the request
// concerned, the answer that works, how to open or submit, how to tell that the result is shown,
// whether a loading overlay is left, which alert text is up and how to go on. The lambdas capture
// the test's locals by reference, so each opening replaces the page that the later checks look at.
// The answers for the load roads carry the id in a visible title or name, so text on the screen
// shows which opening it belongs to. Two tests end by reading the last recorded request.
class ActivityFaults : public FaultRoadTest {};

// A calendar activity open for applications, under the id given.
ScriptedAnswer activityDetail(const std::string& id) {
    // The id goes into the title as well as into activityId, so id 3001 puts 春日换书会3001 on the page
    // and a page left from another id can't pass for it. The remainCount of 14 is what the detail
    // test looks for as 剩余量:14.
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
    // The comment list has its own working answer throughout, so the detail request is the one
    // whose outcome varies here.
    server->answer(ApiType::CommentList,
                   ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 0}, {"comments", Value::array()}})));
    // Taken before anything is pushed: the detail counts as closed when this same controller is on
    // top again.
    const auto root = navigation()->topViewController();
    std::shared_ptr<CalendarDetailViewController> page;
    std::string opened;
    // Every opening builds a new controller. The id is kept in opened because the check for an
    // empty page and the reopening step are given no id of their own.
    const auto open = [&](const std::string& id) {
        opened = id;
        page = CalendarDetailViewController::initWithItemModel(ActivitysMOdel::withActivityId(id));
        navigation()->pushViewController(page, false);
        RunLoop::main().advance(1);
    };
    runLoadRoad({ApiType::CalendarActivityDetail, activityDetail, open,
                 [&](const std::string& id) {
                     // The label is tested for null before its text is read, since the page may
                     // not have built it yet. Count and title must both show, and on this very
                     // page, so a half-filled page doesn't pass.
                     return navigation()->topViewController() == page && page->numCoutLbl &&
                            page->numCoutLbl->text() == "剩余量:14" && app->driver->showsText("春日换书会" + id);
                 },
                 [&] {
                     // A missing label counts as nothing shown. Neither the count nor the title of
                     // the last opened id may be there, so a partly filled page fails this check
                     // too.
                     return !(page->numCoutLbl && page->numCoutLbl->text() == "剩余量:14") &&
                            !app->driver->showsText("春日换书会" + opened);
                 },
                 [&] { return ProgressOverlay::allOverlaysFor(*page->view()).empty(); },
                 [&] {
                     // The detail closed with the alert; the member opens it again.
                     EXPECT_TRUE(until([&] { return navigation()->topViewController() == root; }))
                         << "the detail closes";
                     // The argument refers to opened itself, so the first line of open assigns the
                     // string to itself, which std::string allows. The page is then replaced by a
                     // fresh one with the same id.
                     open(opened);
                 },
                 [&] { leave(); }, "", {},
                 [] {
                     // The message is returned only from an alert with this title. Any other
                     // alert, or none, gives an empty string and can't be taken for the detail's
                     // own alert.
                     auto alert = driving::topAlert();
                     return alert && alert->title() == "服务器异常" ? alert->message() : std::string();
                 }},
                3001);
}

TEST_F(ActivityFaults, AnApplicationSaysItFailedKeepsTheFormAndTheNextTapApplies) {
    const std::string accepted = "申请成功，请等待审核";
    server->answer(ApiType::CalendarActivityDetail, activityDetail("301"));
    server->answer(ApiType::CommentList,
                   ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 0}, {"comments", Value::array()}})));
    // The activity the application starts from, to which it returns.
    std::shared_ptr<CalendarDetailViewController> detail;
    // Set at the end of the filling step and read by the lambdas after it, so filling has to run
    // before any of them.
    std::shared_ptr<CalendarReciveAddressVC> form;
    // An ASSERT returns from the function it stands in, so it leaves this lambda and not the step
    // that called it.
    const auto tap = [&](const std::shared_ptr<View>& view, const char* what) {
        ASSERT_TRUE(view) << what;
        const Status s = app->driver->tap(*view);
        ASSERT_TRUE(s.ok()) << what << ": " << s.error().localizedDescription;
    };
    // The accepted text is the message in the answer and also the text the success check expects
    // in the alert, over the activity the application started from.
    runFormRoad({ApiType::ApplyCalendarActivity, ScriptedAnswer::envelope(Value::dictionary(), 1, accepted),
                 [&] {
                     // The member's road: the activity, 立即申请, 继续申请 on the card, the reason, 下一步.
                     detail = CalendarDetailViewController::initWithItemModel(ActivitysMOdel::withActivityId("301"));
                     navigation()->pushViewController(detail, false);
                     tap(app->driver->waitForTouchable("立即申请"), "立即申请");
                     ASSERT_TRUE(until([&] { return app->driver->findByAccessibilityLabel("继续申请") != nullptr; }));
                     tap(app->driver->findByAccessibilityLabel("继续申请"), "继续申请");
                     std::shared_ptr<CalendarApplyReasonVC> reason;
                     // The cast gives null until the reason page is on top, so the assignment
                     // inside the condition both waits for the page and keeps a typed pointer to
                     // it.
                     ASSERT_TRUE(until([&] {
                         return (reason = std::dynamic_pointer_cast<CalendarApplyReasonVC>(
                                     navigation()->topViewController())) != nullptr;
                     }));
                     ASSERT_TRUE(driving::typeInto(*app->driver, *reason->placeHolderTextView(), "想带孩子参加").ok());
                     tap(app->driver->waitForTouchable("下一步"), "下一步");
                     ASSERT_TRUE(until([&] {
                         return (form = std::dynamic_pointer_cast<CalendarReciveAddressVC>(
                                     navigation()->topViewController())) != nullptr;
                     }));
                     app->driver->settle();
                     receiver_form::fill(*app->driver, *form, "文三路90号");
                 },
                 [&] {
                     auto done = rightBarButton(*form);
                     ASSERT_TRUE(done);
                     ASSERT_TRUE(app->driver->tap(*done).ok());
                 },
                 [&] { return navigation()->topViewController() == detail && alertMessage() == accepted; },
                 [&] { return ProgressOverlay::allOverlaysFor(*form->view()).empty(); },
                 [&] {
                     // If the form has gone, the text comes back empty. An alert over some other
                     // screen therefore can't count as the form's failure message.
                     if (navigation()->topViewController() != form) return std::string();
                     // The form stays as the member filled it.
                     EXPECT_EQ(form->nameField->text(), "小林");
                     EXPECT_EQ(form->placeHolderTextView->text(), "文三路90号");
                     return alertMessage();
                 },
                 [&] { closeAlert(); },
                 [&] {
                     // The alert goes first, so that leaving starts from the screen beneath it.
                     closeAlert();
                     leave();
                 },
                 [](const Fault&) { return std::string("申请失败"); }});
    // The last application recorded is checked: the id comes from the activity and the reason from
    // the screen before the form, so both were carried across two pushes.
    const auto sent = server->requestsOfType(ApiType::ApplyCalendarActivity).back();
    EXPECT_EQ(sent.field("activityId"), "301");
    EXPECT_EQ(sent.field("reason"), std::string("想带孩子参加")) << "the reason typed on the way";
}

// One organisation under the id given.
ScriptedAnswer organisations(const std::string& id) {
    // One row for each answer, with the id in the name: 3101 shows as 春苗助学会3101. The list test
    // relies on both, as it expects exactly one row and that name.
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
        // A new gift for each opening, with the same local id each time. That id is what the
        // request must carry as donationId, which the last line of the test checks.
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
                     // The row count shows that the answer was taken in, and the name on the
                     // screen shows that it was drawn for this id.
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

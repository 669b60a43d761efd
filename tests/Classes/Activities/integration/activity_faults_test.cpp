// Every way a request fails on the activity roads a member takes: the
// application for a calendar activity, sent from its receiver form filled by
// finger, says "申请失败" whatever went wrong, keeps the form as it was and
// sends again on the next tap.
#include <gtest/gtest.h>

#include "../../Foundation/integration/fault_table.h"
#include "../../Rewards/integration/receiver_form_filling.h"
#include "Activities/ActivitysMOdel.h"
#include "Activities/CalendarApplication.h"

namespace kv::test {
namespace {

class ActivityFaults : public FaultRoadTest {};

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

}  // namespace
}  // namespace kv::test

// Every way a request fails on the member's address book: the book shows the
// error's text in its alert, the loading ends with no entry shown and the
// member's pull fills it; an address added on the form filled by finger says
// "添加失败!", keeps the form as it was, and the next tap adds it; a waybill
// confirmed on the shipping screen says the error's text in a toast, keeps
// the number, and the next confirmation ships; a shipping confirmation alerts
// the error's text, stays as it was, and the next tap hands the share over.
// The shipping screen's own load toasts "网络有问题，请稍候再试" on every
// failure, shows no receiver, and the next opening shows the share.
#include <gtest/gtest.h>

#include <cmath>

#include "../../Foundation/integration/fault_table.h"
#include "../../Rewards/integration/receiver_form_filling.h"
#include "addresses_support.h"
#include "Addresses/DeliverGoodsViewController.h"
#include "Addresses/DirectionFormViewController.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/DirectionModel.h"
#include "Addresses/DirectionTableViewController.h"
#include "ui/Button.h"
#include "ui/ListDriving.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

namespace kv::test {
namespace {

// A book of one entry under the id given.
ScriptedAnswer bookPage(const std::string& id) {
    // The id is worked into the name and the street so that pages from different loads can be told
    // apart on screen: 8001 gives 阿梅8001 and 文三路8001号. The region stays the same throughout.
    const Value entry = Value::dictionary(
        {{"id", id}, {"realName", "阿梅" + id}, {"phone", "13800000000"}, {"flag", "1"},
         {"detailAddress", Value::dictionary({{"provinceId", "33"}, {"provinceName", "浙江"}, {"cityId", "3301"},
                                              {"cityName", "杭州"}, {"districtId", "330106"},
                                              {"districtName", "西湖区"}, {"address", "文三路" + id + "号"}})}});
    return ScriptedAnswer::envelope(Value::dictionary({{"count", 1}, {"uaInfos", Value::array({entry})}}));
}

// Adds nothing of its own: the server, the app, the faults and the two runners, runLoadRoad and
// runFormRoad, come from the base class.
class AddressFaults : public FaultRoadTest {};

TEST_F(AddressFaults, TheShippingScreenToastsEveryFailedLoadAndTheNextOpeningShowsTheShare) {
    // Held outside the callbacks and captured by reference, because open replaces it with a new
    // screen at each opening and the checks must look at the current one.
    std::shared_ptr<DeliverGoodsViewController> screen;
    // Both ids are set before the push, since showing the screen starts the load that sends them.
    // Used for the first opening and again by retry.
    const auto open = [&](const std::string& id) {
        screen = DeliverGoodsViewController::init();
        screen->setShareId(id);
        screen->setApplyId("9011");
        navigation()->pushViewController(screen, false);
        RunLoop::main().advance(1);
    };
    runLoadRoad({.type = ApiType::DeliveryData,
                 .good =
                     [](const std::string& id) {
                         // Starts from the shared delivery record, which brings the receiver 王芳,
                         // and replaces the share with one whose title carries the id, so an
                         // answer meant for another opening would not pass as this one.
                         Value record = deliveryRecord("1");
                         record.set("shareInfo", Value::dictionary({{"id", id},
                                                                    {"title", "九成新电饭煲 " + id},
                                                                    {"firstImg", ""}}));
                         return ScriptedAnswer::envelope(record);
                     },
                 .open = open,
                 .shows =
                     [&](const std::string& id) {
                         // The field is tested first because it is null until a load has
                         // succeeded. The title and the receiver together show that both halves of
                         // the record reached the screen.
                         return screen->waybillField && app->driver->showsText("九成新电饭煲 " + id) &&
                                app->driver->showsText("收件人: 王芳");
                     },
                 .showsNothing = [&] { return screen->dataArray.empty() && !screen->deliverGoodsTableView; },
                 .loadingEnded = [&] { return ProgressOverlay::allOverlaysFor(*screen->view()).empty(); },
                 .retry =
                     [&] {
                         // Nothing to pull on an empty screen: the member opens it again.
                         const std::string id = screen->shareId;
                         // The id is copied before leaving because open takes it by reference and
                         // replaces the screen at its start; passing the old screen's own shareId
                         // would leave that reference pointing into an object that may be gone.
                         leave();
                         open(id);
                     },
                 .leave = [&] { leave(); },
                 .tip = "网络有问题，请稍候再试",
                 .tipShown = [&] { return toastOn(*screen->view()); }},
                2401);
    // Looks at the latest request, so the application id is checked on a reopened screen as well
    // as the share id that the road varies.
    const auto sent = server->requestsOfType(ApiType::DeliveryData).back();
    EXPECT_EQ(sent.field("applyId"), "9011");
}

TEST_F(AddressFaults, TheBookAlertsEveryFailureAndThePullFillsIt) {
    // The callbacks below are given by position, in the order the shipping test names them. The
    // empty tip and the empty toast reader drop the fixed toast, and one more callback at the end
    // reads the alert instead.
    std::shared_ptr<DirectionTableViewController> book;
    runLoadRoad({ApiType::AddressList, bookPage,
                 [&](const std::string&) {
                     book = DirectionTableViewController::init();
                     navigation()->pushViewController(book, false);
                     RunLoop::main().advance(1);
                 },
                 [&](const std::string& id) {
                     // The size is checked before the first entry is read, so an empty book gives
                     // false instead of an access past the end. The label puts three spaces
                     // between name and phone, as in "阿梅8001   13800000000".
                     return book->getAddressModelArr.size() == 1 && book->getAddressModelArr[0]->directionId == id &&
                            app->driver->showsText("阿梅" + id + "   13800000000");
                 },
                 [&] { return book->getAddressModelArr.empty(); },
                 [&] {
                     // A load can show itself in two ways, as an overlay and as the pull header's
                     // reloading state. Both must have ended, or a later pull could meet a table
                     // that still counts as loading.
                     return ProgressOverlay::allOverlaysFor(*book->view()).empty() &&
                            !book->pullingDelegate()->isReloading();
                 },
                 [&] {
                     // The table has to be at rest before the finger pulls, so that leftover
                     // movement does not disturb the drag. A NaN from pullDown is taken as a pull
                     // that did not happen.
                     settleScrolling(*book->directionTableView);
                     ASSERT_FALSE(std::isnan(pullDown(*book->directionTableView, 80))) << "the book pulls";
                 },
                 [&] { leave(); }, "", {},
                 [] {
                     auto alert = driving::topAlert();
                     // No alert yet reads as an empty text, so the callback can be asked
                     // repeatedly while the failure is still on its way.
                     return alert ? alert->message() : std::string();
                 }},
                8001);
}

TEST_F(AddressFaults, AnAddedAddressSaysItFailedKeepsTheFormAndTheNextTapAddsIt) {
    // A plain screen below the form. A successful add returns to it, so finding it on top shows
    // that the form has closed itself, which the success alert alone would not prove.
    auto start = std::make_shared<ViewController>();
    std::shared_ptr<AddDirectionViewController> form;
    runFormRoad({ApiType::AddAddress, ScriptedAnswer::envelope(),
                 [&] {
                     navigation()->pushViewController(start, false);
                     form = AddDirectionViewController::init();
                     navigation()->pushViewController(form, false);
                     RunLoop::main().advance(1);
                     app->driver->settle();
                     Driver& finger = *app->driver;
                     // The fields are filled through touches and not by setting texts, so the
                     // form's own editing callbacks run and the values it sends are those a member
                     // would have typed.
                     receiver_form::retype(finger, *form->userNameField, "小林");
                     receiver_form::retype(finger, *form->userPhoneNumberField, "13800000000");
                     ASSERT_TRUE(finger.tap(*form->cityButton).ok());
                     finger.settle();
                     receiver_form::pickRegion(finger, {"浙江", "杭州", "西湖区"});
                     // The picker must be gone before the detail is typed, because while it is
                     // presented it lies over the form and would take the touches.
                     ASSERT_TRUE(finger.waitUntil([&] { return !form->presentedViewController(); }));
                     receiver_form::retype(finger, *form->detailTextView, "文三路90号");
                     // A tap beside the fields puts the keyboard away.
                     ASSERT_TRUE(finger.tapAt({160, 328}).ok());
                     finger.settle();
                 },
                 [&] { ASSERT_TRUE(app->driver->tap(*form->determineButton).ok()); },
                 [&] { return navigation()->topViewController() == start && alertTitled("添加成功!"); },
                 [] { return true; },
                 [&] {
                     // Answers empty until the failure alert is up, so the form is examined only
                     // once the failure has been reported. The title is the same for each fault,
                     // which is why the last callback ignores the fault it is given.
                     if (!alertTitled("添加失败!")) return std::string();
                     // The form stays as the member filled it.
                     EXPECT_EQ(navigation()->topViewController(), form);
                     EXPECT_EQ(form->userNameField->text(), "小林");
                     EXPECT_EQ(form->detailTextView->text(), "文三路90号");
                     return driving::topAlert()->title();
                 },
                 [&] { closeAlert(); },
                 [&] {
                     // The latest request is the one that succeeded. After a failure it comes from
                     // a second tap with nothing retyped, so its fields show that the form kept
                     // the region's id as well as the visible texts.
                     const auto sent = server->requestsOfType(ApiType::AddAddress).back();
                     EXPECT_EQ(sent.field("cityId"), "3301");
                     EXPECT_EQ(sent.field("address"), "文三路90号");
                     closeAlert();
                     leave();
                 },
                 [](const Fault&) { return std::string("添加失败!"); }});
}

TEST_F(AddressFaults, AConfirmedWaybillSaysEveryFailureKeepsTheNumberAndTheNextConfirmationShips) {
    // A standing answer and not a single one, because the screen is opened anew for each pass of
    // the road and loads its receiver every time.
    server->answer(ApiType::DeliveryData, ScriptedAnswer::envelope(deliveryRecord("1")));
    std::shared_ptr<DeliverGoodsViewController> screen;
    const auto toast = [&] { return toastOn(*screen->view()); };
    // Counts calls of the screen's refresh callback, part of the success condition. It is set back
    // to 0 after a pass, since an earlier success would otherwise satisfy the next one.
    int refreshed = 0;
    runFormRoad({ApiType::ConfirmHandOver, ScriptedAnswer::envelope(),
                 [&] {
                     screen = DeliverGoodsViewController::init();
                     screen->setShareId("2011");
                     screen->setApplyId("9011");
                     screen->setRefreshData([&] { ++refreshed; });
                     navigation()->pushViewController(screen, false);
                     // The waybill field exists only after the receiver has loaded, and while the
                     // overlay is still up it could catch the touch, so both are awaited before
                     // typing.
                     ASSERT_TRUE(until([&] {
                         return screen->waybillField && ProgressOverlay::allOverlaysFor(*screen->view()).empty();
                     })) << "the receiver shows";
                     Driver& finger = *app->driver;
                     receiver_form::retype(finger, *screen->waybillField, "368512794023");
                     // The keyboard is up and the page slid up under a cover
                     // that puts it away: the member taps beside the field.
                     ASSERT_TRUE(finger.tapAt({160, 120}).ok());
                     finger.settle();
                     ASSERT_FALSE(screen->waybillField->isFirstResponder()) << "the keyboard went";
                 },
                 [&] {
                     // Confirming takes two steps: the button raises a question, and answering 是
                     // sends the request. The retry goes through both again.
                     ASSERT_TRUE(app->driver->tap(*screen->confirmButton).ok());
                     ASSERT_TRUE(driving::pressAlertButton(*app->driver, "是").ok());
                 },
                 [&] {
                     // The toast, or past it (a login in between takes its time) the screen gone.
                     return refreshed > 0 && (toast() == "确认发货成功" || !screen->navigationController());
                 },
                 [&] { return ProgressOverlay::allOverlaysFor(*screen->view()).empty(); },
                 [&] {
                     // The number stays for the next try.
                     EXPECT_EQ(screen->waybillField->text(), "368512794023");
                     EXPECT_EQ(navigation()->topViewController(), screen);
                     return toast();
                 },
                 [&] { ASSERT_TRUE(until([&] { return toast().empty(); })) << "the toast goes"; },
                 [&] {
                     const auto sent = server->requestsOfType(ApiType::ConfirmHandOver).back();
                     EXPECT_EQ(sent.field("type"), "SENDTOAPP");
                     // The id sent is the application's 9011, not the share's 2011; the two were
                     // given different values so that a mix-up shows.
                     EXPECT_EQ(sent.field("id"), "9011");
                     EXPECT_EQ(sent.field("waybill"), "368512794023");
                     refreshed = 0;
                     leave();
                 }});
}

TEST_F(AddressFaults, AShippingConfirmationAlertsEveryFailureAndTheNextTapHandsTheShareOver) {
    // The expected success message, with its line break. Inside the walk to the form, the lambda's
    // parameter of the same name is a condition to wait for and hides this string.
    const std::string done = "您已成功送出分享\n记得去待发货做运单确认";
    std::shared_ptr<MoreRecevicerInfoViewController> screen;
    std::size_t alertsBefore = 0;
    runFormRoad({ApiType::ApproveApplication, ScriptedAnswer::envelope(),
                 [&] {
                     // Reached from the share's applicant list, as its owner does.
                     screen = reachCourierForm(*app->driver, *navigation(), *server,
                                               [&](const std::function<bool()>& done) { return until(done); }, "75",
                                               "阿芳", courierShare());
                     // The walk through the applicant list hands back no screen when it could not
                     // get there, and the following steps would dereference it.
                     ASSERT_NE(screen, nullptr);
                     ASSERT_TRUE(app->driver->waitForTouchable("确认发货"));
                     // Taken after the form is reached and before the tap, so alerts raised on the
                     // way are not mistaken for the answer to the confirmation.
                     alertsBefore = NetController::shownAlerts().size();
                 },
                 [&] { ASSERT_TRUE(app->driver->tap("确认发货").ok()); },
                 [&] { return alertMessage() == done; },
                 [&] { return ProgressOverlay::allOverlaysFor(*screen->view()).empty(); },
                 [&] {
                     // After a failure the member must still be on this form with no order picker
                     // raised, so that the same button can simply be tapped again.
                     EXPECT_EQ(navigation()->topViewController(), screen);
                     EXPECT_EQ(screen->orderPicker, nullptr);
                     return recordedAlertSince(alertsBefore);
                 },
                 [&] { closeAlert(); },
                 [&] {
                     // 75 is the application chosen in the applicant list on the way here, so the
                     // retry must still approve that applicant.
                     const auto sent = server->requestsOfType(ApiType::ApproveApplication).back();
                     EXPECT_EQ(sent.field("id"), "75");
                     // Its button opens the success page; back from there.
                     closeAlert();
                     leave();
                 },
                 {},
                 1});
}

}  // namespace
}  // namespace kv::test

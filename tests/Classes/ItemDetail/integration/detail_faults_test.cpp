// Every way a share detail's load fails, opened as a member opens it: the
// alert says what went wrong, the loading ends, the screen leaves when the
// member closes the alert, and the next opening shows the share. An expired
// ticket asks for a login and then shows the share. An application written
// and confirmed by finger shows the error's text in the form's alert, never
// "申请成功", keeps the form, and the next tap on ✓ applies. The applicants
// of the member's own share toast "网络有问题，请稍候再试" on every failed
// first page, show no applicant, and the member's pull shows them.
#include <gtest/gtest.h>

#include <cmath>

#include "../../Addresses/integration/remembered_contact.h"
#include "../../Foundation/integration/fault_table.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/USerDefalut.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "ui/ListDriving.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv::test {
namespace {

// Builds the body of a successful ShareDetail answer. Only the id varies, so every share carries
// the same title, and shown() searches the screen for exactly that title. Changing it here means
// changing it there too. The owner is "10002", unlike the "10001" set as owner in the applicants
// test.
Value shareAnswer(const std::string& id) {
    return Value::dictionary(
        {{"applyState", "0"},
         {"applyNum", "1"},
         {"praiseNum", 3},
         {"shareInfo", Value::dictionary({{"id", id},
                                          {"title", "九成新的儿童自行车"},
                                          {"story", "孩子长大了，送给需要的小朋友。"},
                                          {"shareType", "GOODS"},
                                          {"updateTm", "20241201103000000"},
                                          {"maxAppCount", "3"},
                                          {"cityName", "上海市"},
                                          {"state", "1"},
                                          {"donationType", "1"},
                                          {"imgs", Value::array()}})},
         {"donatorInfo", Value::dictionary({{"nickName", "阿梅"}, {"userId", "10002"}, {"stars", "4.5"}})}});
}

// One applicant for the share, named by the id given.
ScriptedAnswer applicants(const std::string& id) {
    // The id is worked into the name, userId and requestId, so one opening's answer can be told
    // from another's: "7" gives "申请人7", "u7" and "r7". The applicants test looks for that name on
    // the screen.
    return ScriptedAnswer::envelope(Value::dictionary(
        {{"requestList", Value::array({Value::dictionary({{"nick_name", "申请人" + id},
                                                          {"userId", "u" + id},
                                                          {"story", "准备明年考研。"},
                                                          {"createTm", "20241203150000000"},
                                                          {"state", "1"},
                                                          {"requestId", "r" + id},
                                                          {"extAppUserInfo", Value::dictionary({{"stars", "4"}})},
                                                          {"detailAddress", Value::dictionary({{"cityName", "上海市"}})}})})}}));
}

// Fixture for the three tests. It adds to the shared fault helpers an opening of the detail screen
// and a check that the share has arrived.
class DetailFaults : public FaultRoadTest {
  protected:
    // The base set-up comes first because the lines after it already use the server. The kits are
    // shared objects, so their installed state is set again for each test instead of being taken
    // over from an earlier one.
    void SetUp() override {
        FaultRoadTest::SetUp();
        WeChatKit::shared()->setWXAppInstalled(false);
        QQKit::shared()->setQQInstalled(false);
        WeiboKit::shared()->setWeiboAppInstalled(false);
        // Comments get a good, empty answer, so the faults scripted for ShareDetail are the only
        // ones these tests bring in on the detail screen.
        server->answer(ApiType::ShareComments,
                       ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 0}, {"comments", Value::array()}})));
    }
    // Each case opens a share of its own, so that none is shown from the cache.
    std::shared_ptr<moreShareDetailViewController> open(const std::string& id) {
        // The model gets an id but no title. A title seen on the screen must therefore have come
        // from the server's answer, which is what makes shown() a proof of the load.
        auto share = DonationModel::init();
        share->itemLocalID = id;
        auto screen = moreShareDetailViewController::initWithItemModel(share);
        navigation()->pushViewController(screen, false);
        RunLoop::main().advance(1);
        return screen;
    }
    bool shown(const std::shared_ptr<moreShareDetailViewController>& screen) {
        // Only the flag is waited for. The title is looked up once, after the flag has turned
        // true, and not at all if the wait runs out.
        return until([&] { return screen->isrequestFinist; }) && app->driver->showsText("九成新的儿童自行车");
    }
};

// Each row of the fault table runs the whole round: script the fault, open the share, check how
// the failure ends, then open the same id again with a good answer. An expired ticket takes a
// shorter way, where the first screen itself fills after the login.
TEST_F(DetailFaults, EveryFailureAlertsEndsTheLoadingAndTheNextOpeningShowsTheShare) {
    // Taken before anything is pushed, so it is the screen that must be on top again once a failed
    // detail has left.
    const auto root = navigation()->topViewController();
    int next = 2001;
    for (const Fault& fault : faultTable()) {
        SCOPED_TRACE(fault.name);
        const std::string id = std::to_string(next++);
        // The fault has to be scripted before open(), which pushes the screen and runs the loop.
        failWith(fault, ApiType::ShareDetail);
        // The server's record goes on growing from row to row, so the checks below compare with
        // this count plus one and not with one.
        const std::size_t loads = server->requestsOfType(ApiType::ShareDetail).size();
        auto screen = open(id);
        if (fault.kind == Fault::Kind::TicketExpiry) {
            logInAgainAnswering(ApiType::ShareDetail, ScriptedAnswer::envelope(shareAnswer(id)));
            EXPECT_TRUE(shown(screen)) << "the resent load shows the share";
        } else {
            // A fatal check, because the alert is read straight after it. Failing here ends the
            // whole test, and the remaining rows do not run.
            ASSERT_TRUE(until([] { return driving::topAlert() != nullptr; }));
            auto alert = driving::topAlert();
            EXPECT_EQ(alert->title(), "服务器异常");
            EXPECT_EQ(alert->message(), fault.errorText);
            // Still false although the load is over: the flag stands for a share that arrived, not
            // for a request that ended, so shown() can wait on it.
            EXPECT_FALSE(screen->isrequestFinist) << "nothing of a share shows";
            if (fault.kind == Fault::Kind::Answer) {
                EXPECT_EQ(server->requestsOfType(ApiType::ShareDetail).size(), loads + 1) << "one load";
            }
            EXPECT_TRUE(until([&] { return ProgressOverlay::allOverlaysFor(*screen->view()).empty(); }))
                << "the loading ends";
            ASSERT_TRUE(app->driver->tap("好").ok());
            EXPECT_TRUE(until([&] { return navigation()->topViewController() == root; })) << "the screen leaves";
            // Time passes before the look for another alert, so that one raised late, while the
            // screen is leaving, is caught too.
            RunLoop::main().advance(1);
            app->driver->settle();
            if (auto more = driving::topAlert()) ADD_FAILURE() << "a second alert: " << more->title() << " / " << more->message();
            if (fault.kind == Fault::Kind::Answer) {
                EXPECT_EQ(server->requestsOfType(ApiType::ShareDetail).size(), loads + 1) << "no load as the alert closes";
            }
            // The next opening works.
            restore(ApiType::ShareDetail, ScriptedAnswer::envelope(shareAnswer(id)));
            // The variable now holds the second screen, so the checks after the branch look at the
            // reopened detail. In the ticket case they look at the first one.
            screen = open(id);
            EXPECT_TRUE(shown(screen));
        }
        RunLoop::main().advance(1);
        app->driver->settle();
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty());
        if (auto more = driving::topAlert()) ADD_FAILURE() << "an alert stays: " << more->title() << " / " << more->message();
        // The next row compares the top screen with root after its own detail leaves. A screen
        // left on the stack here would be on top instead and fail that check.
        navigation()->popToRootViewControllerAnimated(false);
        RunLoop::main().advance(1);
    }
}

// The steps are handed to runFormRoad as lambdas that share the form: the first fills the
// variable, the later ones read it. It is declared outside them for that reason.
TEST_F(DetailFaults, AnApplicationShowsEveryFailureKeepsTheFormAndTheNextTapApplies) {
    auto share = DonationModel::init();
    share->itemLocalID = "2101";
    // The title matters here, since the failure alert is recognised by "申请" followed by it.
    share->title = "九成新的儿童自行车";
    std::shared_ptr<ReceiverInfoViewController> form;
    runFormRoad({ApiType::ApplyForShare, ScriptedAnswer::envelope(),
                 [&] {
                     // The receiver and the address the member gave on an earlier application.
                     auto remembered = USerDefalut::shareInstance();
                     // The contact is stored before the screens open, and the name is expected
                     // later both in the form's field and in the request sent.
                     remembered->setReceiveName(Value("小林"));
                     remembered->setPhone(Value("13800000000"));
                     rememberReceiverAddress();
                     auto reason = ApplyReasonViewController::initWithDonationItem(share);
                     navigation()->pushViewController(reason, false);
                     RunLoop::main().advance(1);
                     app->driver->settle();
                     Driver& finger = *app->driver;
                     // The tap puts the cursor in the text view, so that the typing that follows
                     // has somewhere to go.
                     ASSERT_TRUE(finger.tap(*reason->placeHolderTextView()).ok());
                     ASSERT_TRUE(driving::typeText("孩子上学要用").ok());
                     finger.settle();
                     ASSERT_TRUE(finger.tap("下一步").ok());
                     // The cast gives null while another screen is on top, so the wait ends only
                     // when the receiver form has arrived, and form is then set.
                     ASSERT_TRUE(until([&] {
                         form = std::dynamic_pointer_cast<ReceiverInfoViewController>(navigation()->topViewController());
                         return form != nullptr;
                     }));
                     finger.settle();
                     // Inside a lambda a fatal check leaves only the lambda, not the test.
                     ASSERT_EQ(form->destination(), "address");
                 },
                 [&] {
                     auto done = rightBarButton(*form);
                     ASSERT_TRUE(done);
                     ASSERT_TRUE(app->driver->tap(*done).ok());
                 },
                 [&] { return alertMessage() == "申请成功"; },
                 [&] { return ProgressOverlay::allOverlaysFor(*form->view()).empty(); },
                 [&] {
                     // An empty text means that the failure alert is not up. The checks on the
                     // kept form run only once it is, while it still covers the form.
                     if (!alertTitled("申请九成新的儿童自行车")) return std::string();
                     // The form stays as the member filled it.
                     EXPECT_EQ(navigation()->topViewController(), form);
                     EXPECT_EQ(form->receiverNameTextField->text(), "小林");
                     EXPECT_EQ(form->destination(), "address");
                     return alertMessage();
                 },
                 [&] { closeAlert(); },
                 [&] {
                     // The last request is the one that matters, as failed attempts may have come
                     // before it. Its content was typed on the first screen and its name comes
                     // from the form, so both screens' input must have reached the server.
                     const auto sent = server->requestsOfType(ApiType::ApplyForShare).back();
                     EXPECT_EQ(sent.field("cityId"), "3301");
                     EXPECT_EQ(sent.field("name"), "小林");
                     EXPECT_EQ(sent.field("content"), "孩子上学要用");
                     closeAlert();
                     leave();
                 }});
}

// Here the failure shows as a toast, not an alert, and the retry is a pull on the same list, so
// the screen is not opened again.
TEST_F(DetailFaults, TheApplicantsToastEveryFailureAndThePullShowsThem) {
    std::shared_ptr<MoreDonationUserListVC> list;
    std::string opened;
    runLoadRoad({.type = ApiType::Applicants,
                 .good = applicants,
                 .open =
                     [&](const std::string& id) {
                         // The member's own share, as the list of his shares opens its applicants.
                         opened = id;
                         // Unlike in open(), the model is filled in by hand, with the owner set to
                         // "10001", because this screen is given the share by the list before it.
                         auto share = DonationModel::init();
                         share->itemLocalID = id;
                         share->title = "九成新的儿童自行车";
                         share->state = "1";
                         share->appState = "0";
                         share->itemOwner->setUserId("10001");
                         list = MoreDonationUserListVC::initWithItemModel(share);
                         list->setIsHindenShareWithHim(true);
                         navigation()->pushViewController(list, false);
                         RunLoop::main().advance(1);
                     },
                 .shows =
                     [&](const std::string& id) {
                         // Exactly one row is asked for, so an applicant added twice fails as
                         // surely as one missing. The name must also be on the screen, not just in
                         // the data.
                         return list->dataSource.size() == 1 && app->driver->showsText("申请人" + id);
                     },
                 .showsNothing =
                     [&] { return list->dataSource.empty() && !app->driver->showsText("申请人" + opened); },
                 .loadingEnded =
                     [&] { return !list->reloading && ProgressOverlay::allOverlaysFor(*list->view()).empty(); },
                 .retry =
                     [&] {
                         ASSERT_TRUE(list->tableView()) << "an empty list the member can pull";
                         // Any scrolling still under way is brought to rest first, so the pull
                         // starts from a still list.
                         settleScrolling(*list->tableView());
                         // A result that is not a number is taken as a pull that did not happen.
                         ASSERT_FALSE(std::isnan(pullDown(*list->tableView(), 80))) << "the list pulls";
                     },
                 .leave = [&] { leave(); },
                 .tip = "网络有问题，请稍候再试",
                 .tipShown = [&] { return toastOn(*list->view()); }},
                2301);
    // The last request must ask for page "1": a pull loads the list from its start and does not go
    // on to a second page.
    EXPECT_EQ(server->requestsOfType(ApiType::Applicants).back().field("sPage"), "1");
}

}  // namespace
}  // namespace kv::test

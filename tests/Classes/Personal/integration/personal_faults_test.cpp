// Every way the favourites' first page fails as the member opens the list:
// the alert says what went wrong, the loading ends with an empty list, and
// the next opening shows the rows. An expired ticket asks for a login and the
// resent request fills the list. A deal's detail says "网络有问题，请稍候再试"
// on itself, shows nothing of a deal, and the next opening shows the deal. A
// failed "提醒发货" says nothing, leaves the button taking taps, and the next
// tap reminds; a second tap while a reminder is out sends nothing, and a
// double tap reminds once whether the answer comes after both taps or between
// them, a refusal between them included.
#include <gtest/gtest.h>

#include "../../../support/DoubleTaps.h"
#include "../../Foundation/integration/fault_table.h"
#include "deal_reminder.h"
#include "Foundation/ApiTypes.h"
#include "Items/DonationModel.h"
#include "Personal/MyDealDetailsModle.h"
#include "Personal/MyDealDetailsViewController.h"
#include "Personal/MyFocusedItemsViewController.h"
#include "ui/TableView.h"
#include "foundation/Json.h"

namespace kv::test {
namespace {

// One share collected, under the id given.
ScriptedAnswer favourite(const std::string& id) {
    return ScriptedAnswer::envelope(
        parseJSON(R"([{"_type":"SHA","createTm":"20240303","donation":{"donationInfo":{"id":")" + id +
                  R"(","title":"自行车","donationType":"2"}}}])")
            .value());
}

// A deal the member applied for, its share named by the id given.
ScriptedAnswer deal(const std::string& id) {
    return ScriptedAnswer::envelope(
        parseJSON(R"({"shareInfo":{"id":")" + id +
                  R"(","title":"九成新儿童自行车)" + id + R"(","shareType":"GOODS","donationType":"1","createTm":"20240101120000000"},
        "donator":{"nickName":"阿梅","stars":"4.5","userId":"10002"},"applicants":[],"applyNum":"4","commentNum":"2",
        "state":"1","waybills":"","applyState":"2","isOrder":"0","hasReminded":"false"})")
            .value());
}

class PersonalFaults : public FaultRoadTest {
  protected:
    std::shared_ptr<MyFocusedItemsViewController> open() {
        auto screen = MyFocusedItemsViewController::init();
        navigation()->pushViewController(screen, false);
        return screen;
    }
    static bool loadingEnded(MyFocusedItemsViewController& screen) {
        return ProgressOverlay::allOverlaysFor(*screen.view()).empty();
    }
    // A deal whose item the member was given and still waits for, opened
    // with its "提醒发货" ready for a finger.
    std::shared_ptr<MyDealDetailsViewController> openWaitingDeal() {
        server->answer(ApiType::DealDetail, deal("3201"));
        auto detail = MyDealDetailsViewController::init();
        detail->shareID = "3201";
        navigation()->pushViewController(detail, false);
        RunLoop::main().advance(1);
        EXPECT_TRUE(until([&] { return detail->remindButton && detail->myDealDetailsTableView; }))
            << "the deal shows its reminder";
        EXPECT_TRUE(scrollToReminder(*app->driver, *detail)) << "the reminder takes a finger";
        return detail;
    }
    static std::vector<std::string> shownIds(const MyFocusedItemsViewController& screen) {
        std::vector<std::string> ids;
        for (const auto& row : screen.dataSource)
            if (auto share = std::dynamic_pointer_cast<DonationModel>(row)) ids.push_back(share->itemLocalID.value_or(""));
        return ids;
    }
};

TEST_F(PersonalFaults, EveryFailureAlertsEndsTheLoadingAndTheNextOpeningShowsTheRows) {
    int next = 3001;
    for (const Fault& fault : faultTable()) {
        SCOPED_TRACE(fault.name);
        const std::string id = std::to_string(next++);
        failWith(fault, ApiType::CollectedChannelShares);
        const std::size_t alerts = NetController::shownAlerts().size();
        auto screen = open();
        if (fault.kind == Fault::Kind::TicketExpiry) {
            logInAgainAnswering(ApiType::CollectedChannelShares, favourite(id));
            EXPECT_TRUE(until([&] { return shownIds(*screen) == std::vector<std::string>{id}; }))
                << "the resent request fills the list";
            EXPECT_TRUE(until([&] { return loadingEnded(*screen); }));
            EXPECT_EQ(NetController::shownAlerts().size(), alerts) << "no alert";
        } else {
            ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() > alerts; }));
            EXPECT_EQ(NetController::shownAlerts().back().message, fault.errorText);
            EXPECT_TRUE(until([&] { return loadingEnded(*screen); })) << "the loading ends";
            EXPECT_TRUE(screen->dataSource.empty());
            EXPECT_EQ(NetController::shownAlerts().size(), alerts + 1) << "one alert";
            leave();
            // The next opening works.
            restore(ApiType::CollectedChannelShares, favourite(id));
            screen = open();
            EXPECT_TRUE(until([&] { return shownIds(*screen) == std::vector<std::string>{id}; }));
            EXPECT_TRUE(until([&] { return loadingEnded(*screen); }));
        }
        leave();
    }
}

TEST_F(PersonalFaults, ADealsDetailSaysEveryFailureOnItselfAndTheNextOpeningShowsTheDeal) {
    std::shared_ptr<MyDealDetailsViewController> detail;
    const auto open = [&](const std::string& id) {
        detail = MyDealDetailsViewController::init();
        detail->shareID = id;
        navigation()->pushViewController(detail, false);
        RunLoop::main().advance(1);
    };
    runLoadRoad({ApiType::DealDetail, deal, open,
                 [&](const std::string& id) {
                     return detail->record && detail->record->shareInfoId == id && detail->myDealDetailsTableView &&
                            app->driver->showsText("九成新儿童自行车" + id);
                 },
                 [&] { return !detail->record && !detail->myDealDetailsTableView; },
                 [&] { return ProgressOverlay::allOverlaysFor(*detail->view()).empty(); },
                 [&] {
                     // Nothing to pull on an empty detail: the member opens it again.
                     const std::string id = detail->shareID;
                     leave();
                     open(id);
                 },
                 [&] { leave(); }, "网络有问题，请稍候再试", [&] { return toastOn(*detail->view()); }},
                3101);
}

TEST_F(PersonalFaults, AFailedReminderSaysNothingAndTheNextTapReminds) {
    std::shared_ptr<MyDealDetailsViewController> detail;
    runFormRoad({.type = ApiType::RemindToShip,
                 .good = ScriptedAnswer::envelope(),
                 .open = [&] { detail = openWaitingDeal(); },
                 .send = [&] { ASSERT_TRUE(app->driver->tap(*detail->remindButton).ok()); },
                 .succeeded = [] { return alertMessage() == "提醒发货成功"; },
                 .loadingEnded = [&] { return answeredWithNoOverlay(*detail->view()); },
                 .told = [] { return alertMessage(); },
                 .dismiss =
                     [&] {
                         EXPECT_EQ(tipText(), "") << "no tip";
                         EXPECT_EQ(toastOn(*detail->view()), "") << "no toast";
                         EXPECT_EQ(navigation()->topViewController(), detail);
                     },
                 .leave =
                     [&] {
                         EXPECT_EQ(server->requestsOfType(ApiType::RemindToShip).back().field("id"), "3201");
                         closeAlert();
                         leave();
                     },
                 .expected = nothingTold});
}

TEST_F(PersonalFaults, ASecondTapWhileTheReminderIsOutSendsNothing) {
    auto detail = openWaitingDeal();
    auto out = std::make_shared<AnswerGate>();
    server->answer(ApiType::RemindToShip, ScriptedAnswer::envelope().heldBy(out));
    ASSERT_TRUE(app->driver->tap(*detail->remindButton).ok());
    ASSERT_TRUE(until([&] { return out->held() == 1; })) << "the first reminder is out";
    ASSERT_TRUE(app->driver->tapNow(*detail->remindButton).ok());
    app->driver->settle();
    out->open();
    ASSERT_TRUE(until([] { return alertMessage() == "提醒发货成功"; }));
    // Every reminder sent has reached the service once none is on its way.
    ASSERT_TRUE(until([] { return HttpOperation::inFlightCount() == 0; }));
    EXPECT_EQ(server->requestsOfType(ApiType::RemindToShip).size(), 1U) << "one reminder";
    closeAlert();
    EXPECT_EQ(alertMessage(), "") << "one success";
}

// "提醒发货" tapped twice 0.15 s apart, in every timing of the answer: one
// reminder. A refusal says nothing and leaves the button free, so only the
// window's double-tap rule keeps the second tap from reminding again; the
// member's next tap, at his pace, then reminds.
TEST_F(PersonalFaults, TheReminderTappedTwiceRemindsOnce) {
    for (const AnswerTiming timing : kEveryTiming) {
        SCOPED_TRACE(describe(timing));
        auto detail = openWaitingDeal();
        const auto reminders = [&] { return server->requestsOfType(ApiType::RemindToShip).size(); };
        const std::size_t before = reminders();
        auto gate = std::make_shared<AnswerGate>();
        server->answerOnce(ApiType::RemindToShip,
                           heldAnswer(timing, ScriptedAnswer::envelope(),
                                      ScriptedAnswer::envelope(Value::dictionary(), 0, "提醒太频繁"), gate));
        ASSERT_TRUE(doubleTap(*app->driver, *detail->remindButton, *gate, timing));
        gate->open();
        ASSERT_TRUE(until([] { return HttpOperation::inFlightCount() == 0; }));
        app->driver->settle();
        EXPECT_EQ(reminders(), before + 1) << "one reminder for a double tap";
        if (refusedBetween(timing)) {
            EXPECT_EQ(alertMessage(), "") << "a refusal says nothing";
            server->answerOnce(ApiType::RemindToShip, ScriptedAnswer::envelope());
            ASSERT_TRUE(app->driver->tap(*detail->remindButton).ok());
            ASSERT_TRUE(until([&] { return reminders() == before + 2; })) << "the next tap reminds";
        }
        ASSERT_TRUE(until([] { return alertMessage() == "提醒发货成功"; }));
        closeAlert();
        EXPECT_EQ(alertMessage(), "") << "one success";
        leave();
    }
}

}  // namespace
}  // namespace kv::test

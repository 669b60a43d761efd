// Every way the favourites' first page fails as the member opens the list:
// the alert says what went wrong, the loading ends with an empty list, and
// the next opening shows the rows. An expired ticket asks for a login and the
// resent request fills the list. A deal's detail says "网络有问题，请稍候再试"
// on itself, shows nothing of a deal, and the next opening shows the deal.
#include <gtest/gtest.h>

#include "../../Foundation/integration/fault_table.h"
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

}  // namespace
}  // namespace kv::test

// Every way the channel page's list fails on a member's pull: the page says
// nothing and keeps its rows, the pull and the overlay end, and the next pull
// shows the new rows. An expired ticket asks for a login and then the resent
// request fills the list.
#include <cmath>
#include <string>
#include <vector>

#include "../../Foundation/integration/fault_table.h"
#include "home_support.h"
#include "ui/ListDriving.h"

namespace kv::test {
namespace {

class ChannelFaults : public HomeLoopbackTest {
  protected:
    void answerChannel(const std::string& rowId) {
        NetController::setApiBaseAddress(server->baseUrl());
        server->answer(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("GOODS", "11")));
        server->answer(ApiType::ChannelShares,
                       ScriptedAnswer::envelope(shareList({shareRow(rowId, "20241101000000000")})));
        server->answer(ApiType::ChannelTemplates, ScriptedAnswer::envelope(templateList({"ADV"})));
    }
    std::vector<std::string> shownIds() const {
        std::vector<std::string> ids;
        for (const auto& row : page->_shareListArray) ids.push_back(row->shareId);
        return ids;
    }
    // A finger pulls the list down; waits until the list's load has ended
    // (with no connection, nothing reaches the server to count).
    void pull() {
        settleScrolling(*page->_tableView);
        ASSERT_FALSE(std::isnan(pullDown(*page->_tableView, 80)));
        ASSERT_TRUE(page->isLoadingList()) << "the pull loads";
        ASSERT_TRUE(clockUntil(*app->driver, [&] { return loadingEnded(); }));
    }
    bool loadingEnded() const {
        return !page->isLoadingList() && !page->_headerView->isLoading() && !overlayShown();
    }
};

TEST_F(ChannelFaults, EveryFailureKeepsTheRowsSaysNothingAndTheNextPullWorks) {
    storeChoice("GOODS", "11", "闲置");
    logInStored("10001", "T1");
    server->answer(ApiType::ChannelList, ScriptedAnswer::envelope(channelList({})));
    answerChannel("1");
    showApp();
    ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    ASSERT_TRUE(waitFor([&] { return shownIds() == std::vector<std::string>{"1"}; }));
    int next = 2;
    for (const Fault& fault : faultTable()) {
        SCOPED_TRACE(fault.name);
        const std::vector<std::string> before = shownIds();
        const std::size_t alerts = NetController::shownAlerts().size();
        applyFault(fault, *server, ApiType::ChannelShares);
        if (fault.kind == Fault::Kind::TicketExpiry) {
            settleScrolling(*page->_tableView);
            ASSERT_FALSE(std::isnan(pullDown(*page->_tableView, 80)));
            const std::string id = std::to_string(next++);
            logInAgainAnswering(*server, *app, ApiType::ChannelShares,
                                ScriptedAnswer::envelope(shareList({shareRow(id, "20241101000000000")})));
            EXPECT_TRUE(waitFor([&] { return shownIds() == std::vector<std::string>{id}; }))
                << "the resent request fills the list";
        } else {
            pull();
            EXPECT_EQ(shownIds(), before) << "the rows shown stay";
            EXPECT_EQ(ProgressOverlay::overlayFor(*app->window), nullptr) << "no tip";
        }
        RunLoop::main().advance(1);
        EXPECT_TRUE(loadingEnded());
        EXPECT_EQ(NetController::shownAlerts().size(), alerts) << "no alert";
        EXPECT_EQ(driving::topAlert(), nullptr);
        // The next pull works.
        const std::string id = std::to_string(next++);
        answerChannel(id);
        pull();
        EXPECT_EQ(shownIds(), std::vector<std::string>{id});
        EXPECT_TRUE(loadingEnded());
    }
}

}  // namespace
}  // namespace kv::test

// Every way a request fails on the channel page and beside it. The header,
// the list or the banners on a member's pull: the page tells the failure once
// in words and keeps its rows, the pull and the overlay end, and the next pull
// shows the new rows. The daily sign-in
// changes nothing, says nothing and signs in on the next tap. The channel's
// introduction toasts what went wrong, ends its loading and shows the channel
// on the next opening. An expired ticket asks for a login and then the resent
// request goes through.
#include <cmath>
#include <string>
#include <vector>

#include "../../Foundation/integration/fault_table.h"
#include "Foundation/ErrorText.h"
#include "Home/PlateIntroduceViewController.h"
#include "home_support.h"
#include "ui/ListDriving.h"
#include "ui/TipLog.h"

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
    // (with no connection, nothing reaches the server to count) and every
    // answer of the pull is in.
    void pull() {
        settleScrolling(*page->_tableView);
        ASSERT_FALSE(std::isnan(pullDown(*page->_tableView, 80)));
        ASSERT_TRUE(page->isLoadingList()) << "the pull loads";
        ASSERT_TRUE(clockUntil(*app->driver, [&] { return loadingEnded(); }));
        // The header and the banners answer on their own time.
        ASSERT_TRUE(test::waitForAnswers());
    }
    // The tips shown since the mark, gone or not.
    static std::vector<std::string> toldOf(std::uint64_t mark) {
        std::vector<std::string> told;
        for (const tip_log::Entry& tip : tip_log::shownSince(mark)) told.push_back(tip.text);
        return told;
    }
    bool loadingEnded() const {
        return !page->isLoadingList() && !page->_headerView->isLoading() && !overlayShown();
    }
    // The member's channel page, its list showing share 1.
    void showChannel() {
        storeChoice("GOODS", "11", "闲置");
        logInStored("10001", "T1");
        server->answer(ApiType::ChannelList, ScriptedAnswer::envelope(channelList({})));
        answerChannel("1");
        showApp();
        ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
    }
};

TEST_F(ChannelFaults, EveryFailureKeepsTheRowsIsToldOnceAndTheNextPullWorks) {
    showChannel();
    ASSERT_TRUE(waitFor([&] { return shownIds() == std::vector<std::string>{"1"}; }));
    int next = 2;
    for (const int type : {ApiType::ChannelShares, ApiType::ChannelHeader, ApiType::ChannelTemplates}) {
        SCOPED_TRACE(server->pathOfType(type));
        for (const Fault& fault : faultTable()) {
            SCOPED_TRACE(fault.name);
            // The login a spent ticket asks for is walked with the list's request.
            if (fault.kind == Fault::Kind::TicketExpiry && type != ApiType::ChannelShares) continue;
            const std::vector<std::string> before = shownIds();
            const std::size_t alerts = NetController::shownAlerts().size();
            const std::uint64_t tips = tip_log::mark();
            applyFault(fault, *server, type);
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
                RunLoop::main().advance(1);
                EXPECT_EQ(shownIds(), before) << "the rows shown stay";
                EXPECT_NE(page->header(), nullptr) << "the channel's header shown stays";
                EXPECT_EQ(toldOf(tips), std::vector<std::string>{kGeneralErrorText}) << "told once, in words";
            }
            RunLoop::main().advance(3);
            EXPECT_TRUE(loadingEnded());
            EXPECT_EQ(NetController::shownAlerts().size(), alerts) << "no alert";
            EXPECT_EQ(driving::topAlert(), nullptr);
            // The next pull works, and tells nothing.
            const std::string id = std::to_string(next++);
            answerChannel(id);
            const std::uint64_t afterwards = tip_log::mark();
            pull();
            RunLoop::main().advance(1);
            EXPECT_EQ(shownIds(), std::vector<std::string>{id});
            EXPECT_EQ(toldOf(afterwards), std::vector<std::string>{});
            EXPECT_TRUE(loadingEnded());
        }
    }
}

TEST_F(ChannelFaults, ASignInThatFailsChangesNothingSaysNothingAndTheNextTapSignsIn) {
    showChannel();
    const auto signedIn = [&] { return page->_signInLabel && page->_signInLabel->text() == "已签到"; };
    const auto rewardShown = [&] {
        for (const auto& text : app->driver->readTexts())
            if (text.find("分享豆") != std::string::npos) return true;
        return false;
    };
    const ScriptedAnswer good = ScriptedAnswer::envelope(Value::dictionary({{"bean", "5"}}));
    int next = 2;
    for (const Fault& fault : faultTable()) {
        SCOPED_TRACE(fault.name);
        // Every case starts from a panel not yet signed in, as the next day's.
        ASSERT_TRUE(waitFor([&] { return page->_signBtn && page->_signBtn->isEnabled() && !signedIn(); }));
        const std::size_t alerts = NetController::shownAlerts().size();
        const std::size_t sent = server->requestsOfType(ApiType::ChannelSignIn).size();
        applyFault(fault, *server, ApiType::ChannelSignIn);
        ASSERT_TRUE(app->driver->tap(*page->_signBtn).ok());
        if (fault.kind == Fault::Kind::TicketExpiry) {
            logInAgainAnswering(*server, *app, ApiType::ChannelSignIn, good);
            EXPECT_TRUE(waitFor(signedIn)) << "the resent request signs in";
        } else {
            ASSERT_TRUE(clockUntil(*app->driver, [&] { return !page->signingIn(); })) << "the sign-in ends";
            if (fault.kind == Fault::Kind::Answer) {
                EXPECT_EQ(server->requestsOfType(ApiType::ChannelSignIn).size(), sent + 1) << "one request";
            }
            RunLoop::main().advance(1);
            app->driver->settle();
            EXPECT_FALSE(signedIn()) << "nothing changes";
            EXPECT_TRUE(page->_signBtn->isEnabled());
            EXPECT_FALSE(rewardShown());
            EXPECT_TRUE(page->_smileView->isHidden());
            EXPECT_EQ(ProgressOverlay::overlayFor(*app->window), nullptr) << "no tip";
            EXPECT_EQ(NetController::shownAlerts().size(), alerts) << "no alert";
            EXPECT_EQ(driving::topAlert(), nullptr);
            // The next tap signs in.
            NetController::setApiBaseAddress(server->baseUrl());
            server->answer(ApiType::ChannelSignIn, good);
            ASSERT_TRUE(app->driver->tap(*page->_signBtn).ok());
            EXPECT_TRUE(clockUntil(*app->driver, signedIn)) << "the next tap signs in";
        }
        EXPECT_FALSE(page->_signBtn->isEnabled());
        // The next day: the pull brings a panel not signed in.
        RunLoop::main().advance(3);
        answerChannel(std::to_string(next++));
        pull();
    }
}

class ChannelIntroductionFaults : public FaultRoadTest {};

TEST_F(ChannelIntroductionFaults, EveryFailureToastsEndsTheLoadingAndTheNextOpeningShowsTheChannel) {
    std::shared_ptr<PlateIntroduceViewController> screen;
    const auto open = [&](const std::string& id) {
        screen = PlateIntroduceViewController::init();
        screen->setChannelID(id);
        navigation()->pushViewController(screen, false);
        RunLoop::main().advance(1);
    };
    std::string opened;
    runLoadRoad({.type = ApiType::ChannelIntroduction,
                 .good =
                     [](const std::string& id) {
                         return ScriptedAnswer::envelope(Value::dictionary(
                             {{"channelInfo",
                               Value::dictionary({{"name", "闲置好物" + id}, {"detailInfo", "频道介绍"}})},
                              {"otNum", "1286"},
                              {"expNum", "342"},
                              {"boardManagerInfo", Value::array()},
                              {"activeUsers", Value::array()}}));
                     },
                 .open =
                     [&](const std::string& id) {
                         opened = id;
                         open(id);
                     },
                 .shows =
                     [&](const std::string& id) {
                         return app->driver->showsText("闲置好物" + id) &&
                                app->driver->showsText("物品分享数(1286)");
                     },
                 .showsNothing = [&] { return !app->driver->showsText("物品分享数(1286)"); },
                 .loadingEnded = [&] { return ProgressOverlay::allOverlaysFor(*screen->view()).empty(); },
                 .retry =
                     [&] {
                         leave();
                         open(opened);
                     },
                 .leave = [&] { leave(); },
                 .ownAlert = [&] { return toastOn(*screen->view()); }},
                9301);
}

}  // namespace
}  // namespace kv::test

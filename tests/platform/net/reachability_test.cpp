/*
 * Checks that a host counts as reachable until a setting says otherwise, and that started monitors
 * hear of changes through blocks run by the main loop. The settings are static, so the test
 * changes them, runs the loop and then compares the collected events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "net/Reachability.h"

namespace {

using kv::Reachability;

TEST(Reachability, IsReachableUntilATestSaysOtherwiseAndTellsStartedMonitorsOnMain) {
    auto api = Reachability::reachabilityWithHostName("api.kovanto.test");
    auto chat = Reachability::reachabilityWithHostName("chat.kovanto.test");
    std::vector<std::string> events;
    for (auto* monitor : {&api, &chat}) {
        (*monitor)->reachableBlock = [&](Reachability& r) { events.push_back(r.host() + " up"); };
        (*monitor)->unreachableBlock = [&](Reachability& r) { events.push_back(r.host() + " down"); };
    }
    EXPECT_TRUE(api->isReachable());
    api->startNotifier();
    chat->startNotifier();

    Reachability::setNetworkReachable(false);
    EXPECT_FALSE(api->isReachable());
    EXPECT_TRUE(events.empty());  // callbacks wait for the main queue
    kv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"api.kovanto.test down", "chat.kovanto.test down"}));

    events.clear();
    // A host's own setting outranks the network's: chat comes up while the network stays down.
    Reachability::setHostReachable("chat.kovanto.test", true);
    Reachability::setNetworkReachable(false);  // no change for api: no callback
    kv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"chat.kovanto.test up"}));

    events.clear();
    // Stopping comes before both changes, so chat stays silent. The last change also leaves the
    // network reachable.
    chat->stopNotifier();
    Reachability::clearHostSetting("chat.kovanto.test");
    Reachability::setNetworkReachable(true);
    kv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"api.kovanto.test up"}));
}

}  // namespace

// Keeping the connection: reconnects after a cut only while the host is
// reachable, a ping time-out on the manual clock through a paused relay, no
// reconnect after a deliberate disconnect, and a server restart in the middle
// of a conversation where every message is either delivered or reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../../../support/ChatRelay.h"
#include "../../../support/ChatTestClient.h"
#include "../../../support/ProsodyServer.h"
#include "chat/XMPPAutoPing.h"
#include "chat/XMPPReconnect.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <cstdlib>

namespace kv::test {
namespace {

// Authenticates on every connect, as the chat session does, and answers the
// reconnect module's question with `reachable`.
struct Session : XMPPStreamDelegate, XMPPReconnectDelegate, XMPPAutoPingDelegate {
    std::string password;
    bool reachable = true;
    int accidental = 0, asked = 0, timeouts = 0;
    void xmppStreamDidConnect(XMPPStream& s) override { (void)s.authenticateWithPassword(password); }
    void xmppReconnectDidDetectAccidentalDisconnect(XMPPStream&) override { ++accidental; }
    bool xmppReconnectShouldAttemptAutoReconnect(XMPPStream&) override {
        ++asked;
        return reachable;
    }
    void xmppAutoPingDidTimeout() override { ++timeouts; }
};

class ChatConnection : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("KV_CHAT_TRACE")) setLogLevel(LogLevel::Verbose);
        server = ProsodyServer::shared();
        if (!server) GTEST_SKIP() << "Prosody is not installed";
        if (!server->isRunning()) {
            ASSERT_TRUE(server->start());
        }
        RunLoop::main().useManualClock();
        name = server->uniqueUser("m");
        ASSERT_TRUE(server->addAccount(name, "pw"));
        relay = std::make_unique<ChatRelay>(server->port());
        client = std::make_unique<ChatTestClient>(name + "@localhost/kovantoRes", "127.0.0.1", relay->port(),
                                                  server->caFile());
        session->password = "pw";
        client->stream->addDelegate(session);
        reconnect.addDelegate(session);
        reconnect.activate(*client->stream);
        ping.addDelegate(session);
        ping.activate(*client->stream);
    }
    void TearDown() override {
        if (client) client->stream->disconnect();
        ping.deactivate();
        reconnect.deactivate();
    }
    bool authenticated() {
        return client->waitFor([&] { return client->stream->isAuthenticated(); });
    }
    bool connectAndAuthenticate() {
        return client->stream->connectWithTimeout(-1).ok() && authenticated();
    }

    ProsodyServer* server = nullptr;
    std::string name;
    std::unique_ptr<ChatRelay> relay;
    std::unique_ptr<ChatTestClient> client;
    std::shared_ptr<Session> session = std::make_shared<Session>();
    XMPPReconnect reconnect;
    XMPPAutoPing ping;
};

TEST_F(ChatConnection, ACutReconnectsAfterTheDelayOnlyWhileReachable) {
    ASSERT_TRUE(connectAndAuthenticate());
    // Unreachable: the cut is noticed, nothing reconnects however long we wait.
    session->reachable = false;
    relay->cut();
    ASSERT_TRUE(client->waitFor([&] { return client->stream->isDisconnected(); }));
    EXPECT_EQ(session->accidental, 1);
    EXPECT_TRUE(client->recorder->lastDisconnectError);
    RunLoop::main().advance(reconnect.reconnectDelay + 3 * reconnect.reconnectTimerInterval);
    EXPECT_EQ(client->stream->connectCount(), 1);
    EXPECT_GE(session->asked, 1);

    // Reachable again: the next interval connects and authenticates.
    session->reachable = true;
    RunLoop::main().advance(reconnect.reconnectTimerInterval);
    EXPECT_EQ(client->stream->connectCount(), 2);
    ASSERT_TRUE(authenticated());
    EXPECT_FALSE(reconnect.isScheduled());

    // A refused reconnect is tried again after the interval.
    relay->refuse(true);
    relay->cut();
    ASSERT_TRUE(client->waitFor([&] { return client->stream->isDisconnected(); }));
    RunLoop::main().advance(reconnect.reconnectDelay);
    ASSERT_TRUE(client->waitFor([&] { return client->stream->isDisconnected(); }));
    EXPECT_EQ(client->stream->connectCount(), 3);
    relay->refuse(false);
    RunLoop::main().advance(reconnect.reconnectTimerInterval);
    ASSERT_TRUE(authenticated());
    EXPECT_EQ(client->stream->connectCount(), 4);
}

TEST_F(ChatConnection, APausedConnectionTimesThePingOutOnTheClock) {
    ping.pingInterval = 60;
    ping.pingTimeout = 10;
    ASSERT_TRUE(connectAndAuthenticate());
    // While the server answers, pings come back and nothing times out.
    RunLoop::main().advance(61);
    ASSERT_TRUE(client->waitFor([&] { return client->stream->lastReceiveTime() >= currentClock().now() - 1; }));
    RunLoop::main().advance(11);
    EXPECT_EQ(session->timeouts, 0);

    relay->pause(true);
    // Sixty seconds after the last answer a ping goes out and waits.
    RunLoop::main().advance(client->stream->lastReceiveTime() + 60 - currentClock().now());
    RunLoop::main().advance(9.9);
    EXPECT_EQ(session->timeouts, 0);
    RunLoop::main().advance(0.2);
    EXPECT_EQ(session->timeouts, 1);
    relay->pause(false);
}

TEST_F(ChatConnection, ADeliberateDisconnectNeverReconnects) {
    ASSERT_TRUE(connectAndAuthenticate());
    client->stream->disconnect();
    EXPECT_TRUE(client->stream->isDisconnected());
    RunLoop::main().advance(10 * reconnect.reconnectTimerInterval);
    client->waitFor([] { return false; }, 0.2);
    EXPECT_EQ(client->stream->connectCount(), 1);
    EXPECT_EQ(session->accidental, 0);
    // A manual start does connect.
    reconnect.manualStart();
    ASSERT_TRUE(authenticated());
}

TEST_F(ChatConnection, AServerRestartLosesNoMessageThatCountedAsSent) {
    const std::string peerName = server->uniqueUser("p");
    ASSERT_TRUE(server->addAccount(peerName, "pp"));
    const std::string peer = peerName + "@localhost";
    ASSERT_TRUE(connectAndAuthenticate());

    std::vector<std::string> sentBodies;
    auto send = [&](const std::string& body) {
        sentBodies.push_back(body);
        client->stream->sendElement(chatMessage(peer, body));
    };
    send("before 1");
    send("before 2");
    ASSERT_TRUE(client->waitFor([&] { return client->recorder->sent.size() >= 2; }));

    server->kill();
    send("during 1");  // written to a connection whose server is gone
    send("during 2");
    ASSERT_TRUE(client->waitFor([&] { return client->stream->isDisconnected(); }));
    send("while down");  // not authenticated: reported at once
    ASSERT_TRUE(server->start());
    RunLoop::main().advance(reconnect.reconnectDelay + reconnect.reconnectTimerInterval);
    ASSERT_TRUE(authenticated());
    send("after 1");
    ASSERT_TRUE(client->waitFor([&] {
        return client->recorder->sent.size() + client->recorder->failed.size() == sentBodies.size();
    }));

    // The peer logs in and gets what the server kept for it.
    ChatTestClient reader(peer + "/r", "127.0.0.1", server->port(), server->caFile());
    ASSERT_TRUE(reader.login(std::string("pp")));
    std::set<std::string> confirmed, failed, delivered;
    for (const auto& m : client->recorder->sent)
        if (isMessage(*m)) confirmed.insert(*m->childText("body"));
    for (const auto& m : client->recorder->failed) failed.insert(*m->childText("body"));
    ASSERT_TRUE(reader.waitFor([&] { return reader.recorder->messages.size() >= confirmed.size(); }));
    reader.waitFor([] { return false; }, 0.3);
    for (const auto& m : reader.recorder->messages) delivered.insert(*m->childText("body"));

    for (const auto& body : sentBodies) {
        const bool wasConfirmed = confirmed.count(body) > 0, wasFailed = failed.count(body) > 0;
        EXPECT_NE(wasConfirmed, wasFailed) << body << ": exactly one outcome";
        if (wasConfirmed) {
            EXPECT_TRUE(delivered.count(body)) << body << " counted as sent but never arrived";
        }
    }
    EXPECT_TRUE(confirmed.count("before 1") && confirmed.count("after 1"));
    EXPECT_TRUE(failed.count("while down"));
    EXPECT_TRUE(failed.count("during 1") || delivered.count("during 1"));
}

}  // namespace
}  // namespace kv::test

// The chat stream against a real Prosody: TLS required, PLAIN after TLS,
// binding, messages both ways intact, delivery confirmed only by the server.
#include <gtest/gtest.h>

#include "../../../support/ChatTestClient.h"
#include "../../../support/ProsodyServer.h"
#include "foundation/Log.h"
#include <cstdlib>

namespace kv::test {
namespace {

// Runs the chat stream against a live Prosody on this machine. Each test registers fresh accounts,
// builds clients through the fixture, logs them in, then reads what their recorders collected.
// Network events arrive only with time, so a test waits with waitFor for a condition before it
// checks results. An account has to be added before its client logs in.
class ProsodyStream : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::getenv("KV_CHAT_TRACE")) setLogLevel(LogLevel::Verbose);
        server = ProsodyServer::shared();
        // Skipping here also keeps the test body from running, so the tests can use the server
        // pointer without checking it.
        if (!server) GTEST_SKIP() << "Prosody is not installed";
    }
    std::unique_ptr<ChatTestClient> client(const std::string& user, const std::string& resource = "kovantoRes") {
        return std::make_unique<ChatTestClient>(user + "@localhost/" + resource, "127.0.0.1", server->port(),
                                                server->caFile());
    }
    ProsodyServer* server = nullptr;
};

TEST_F(ProsodyStream, LoginSecuresAuthenticatesAndBindsTheNormalisedAddress) {
    const std::string name = server->uniqueUser("alice");
    ASSERT_TRUE(server->addAccount(name, "secret"));
    // The login name as the member typed it, upper case included.
    std::string typed = name;
    // Changes only the case, as long as the unique name keeps its "alice" prefix in front.
    typed[0] = 'A';
    auto c = client(typed);
    ASSERT_TRUE(c->login(std::string("secret")));
    EXPECT_TRUE(c->stream->isSecure());
    EXPECT_EQ(c->stream->myJID->full(), name + "@localhost/kovantoRes");
    // The order matters: "connect" is reported only once TLS is up, so a password sent in answer
    // to it is already encrypted.
    EXPECT_EQ(c->recorder->events, (std::vector<std::string>{"secure", "connect", "auth"}));
    c->stream->disconnect();
    EXPECT_EQ(c->recorder->events.back(), "disconnect");
    EXPECT_FALSE(c->recorder->lastDisconnectError);  // deliberate
}

TEST_F(ProsodyStream, AWrongPasswordIsNotAuthenticatedAndTheStreamStaysUsable) {
    const std::string name = server->uniqueUser("bob");
    ASSERT_TRUE(server->addAccount(name, "right"));
    auto c = client(name);
    // Without a password, login stops at the connected stream, which leaves the authentication
    // attempts to the test.
    ASSERT_TRUE(c->login(std::nullopt));
    ASSERT_TRUE(c->stream->authenticateWithPassword("wrong"));
    // Waits for the attempt to end, whichever way it went; the next line tells that it was a
    // refusal.
    ASSERT_TRUE(c->waitFor([&] { return !c->stream->isAuthenticating(); }));
    EXPECT_EQ(c->recorder->count("noauth"), 1);
    EXPECT_TRUE(c->stream->isConnected());
    ASSERT_TRUE(c->stream->authenticateWithPassword("right"));
    ASSERT_TRUE(c->waitFor([&] { return c->stream->isAuthenticated(); }));
}

TEST_F(ProsodyStream, MessagesArriveIntactAndAreConfirmedOnlyOnce) {
    const std::string a = server->uniqueUser("a"), b = server->uniqueUser("b");
    ASSERT_TRUE(server->addAccount(a, "pa"));
    ASSERT_TRUE(server->addAccount(b, "pb"));
    auto ca = client(a), cb = client(b);
    ASSERT_TRUE(ca->login(std::string("pa")));
    ASSERT_TRUE(cb->login(std::string("pb")));
    const std::vector<std::string> bodies = {"你好[face101]", "say \"hi\"", "<&>", "😀👍", "it's ' OR 1=1 --"};
    for (const auto& body : bodies) ca->stream->sendElement(chatMessage(b + "@localhost", body));
    ASSERT_TRUE(cb->waitFor([&] { return cb->recorder->messages.size() == bodies.size(); }));
    // The bodies went out in one burst without waiting, so comparing by index checks their order
    // as well as their text.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(cb->recorder->messages[i]->childText("body"), bodies[i]);
        EXPECT_EQ(bareJidString(cb->recorder->messages[i]->attributeStringValue("from")), a + "@localhost");
    }
    // Five bodies and one presence make six confirmations.
    ASSERT_TRUE(ca->waitFor([&] { return ca->recorder->sent.size() >= bodies.size() + 1; }));  // + presence
    EXPECT_TRUE(ca->recorder->failed.empty());
    // Nothing is confirmed twice.
    ca->waitFor([] { return false; }, 0.2);
    EXPECT_EQ(ca->recorder->sent.size(), bodies.size() + 1);
}

TEST_F(ProsodyStream, SendingBeforeAuthenticationFailsAndSendsNothing) {
    const std::string a = server->uniqueUser("early"), b = server->uniqueUser("reader");
    ASSERT_TRUE(server->addAccount(a, "pa"));
    ASSERT_TRUE(server->addAccount(b, "pb"));
    auto ca = client(a), cb = client(b);
    // The reader is online first, so a message that slipped out early would reach it.
    ASSERT_TRUE(cb->login(std::string("pb")));
    ASSERT_TRUE(ca->login(std::nullopt));
    ca->stream->sendElement(chatMessage(b + "@localhost", "too early"));
    ASSERT_TRUE(ca->waitFor([&] { return ca->recorder->failed.size() == 1; }));
    EXPECT_TRUE(ca->recorder->sent.empty());
    ASSERT_TRUE(ca->stream->authenticateWithPassword("pa"));
    ASSERT_TRUE(ca->waitFor([&] { return ca->stream->isAuthenticated(); }));
    ASSERT_TRUE(ca->sendAndConfirm(b + "@localhost", "in time"));
    ASSERT_TRUE(cb->waitFor([&] { return !cb->recorder->messages.empty(); }));
    // The second message acts as a marker: had the early one gone out, it would have arrived ahead
    // of this one.
    EXPECT_EQ(cb->recorder->messages.size(), 1u);
    EXPECT_EQ(cb->recorder->messages[0]->childText("body"), "in time");
}

TEST_F(ProsodyStream, AnUnhandledGetIsAnsweredServiceUnavailable) {
    const std::string a = server->uniqueUser("asker"), b = server->uniqueUser("asked");
    ASSERT_TRUE(server->addAccount(a, "pa"));
    ASSERT_TRUE(server->addAccount(b, "pb"));
    auto ca = client(a), cb = client(b);
    ASSERT_TRUE(ca->login(std::string("pa")));
    ASSERT_TRUE(cb->login(std::string("pb")));
    // The full address, resource included, makes the server pass the request on to that client
    // instead of answering for the account itself.
    auto iq = iqOfType("get", b + "@localhost/kovantoRes", generateStanzaId());
    iq->addChild("query", "urn:example:unknown");
    XMLElementPtr answer;
    bool done = false;
    ca->stream->sendIQ(iq, [&](XMLElementPtr a2) {
        answer = a2;
        // A separate flag ends the wait even if the callback gets a null answer, which the check
        // on the answer then catches.
        done = true;
    });
    ASSERT_TRUE(ca->waitFor([&] { return done; }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->attributeStringValue("type"), "error");
    auto error = answer->elementForName("error");
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->elementForName("service-unavailable"));
    // A server gives the same error for an absent resource, so this shows that the request did
    // reach the other client.
    EXPECT_EQ(cb->recorder->iqs.size(), 1u);
}

}  // namespace
}  // namespace kv::test

// What Prosody cannot show, against a scripted server: certificates that must
// be refused, a server offering no TLS, the choice of SASL mechanism and the
// older authentication, and forbidden XML from the server.
#include <gtest/gtest.h>

#include <filesystem>

#include "../../../support/ChatTestClient.h"
#include "../../../support/ScriptedXmppServer.h"
#include "../../../support/TestEnvironment.h"

namespace kv::test {
namespace {

// The only feature the scripts offer before encryption, so a client that wants to go on has to ask
// for TLS.
constexpr const char* kStartTLS = "<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'><required/></starttls>";
// The scripts wait for this text to know that the client's stream header has arrived whole. They
// therefore depend on the client writing version as its last attribute, in single quotes.
constexpr const char* kHeaderEnd = "version='1.0'>";

std::string mechanisms(std::initializer_list<const char*> names) {
    std::string out = "<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>";
    for (auto* n : names) out += std::string("<mechanism>") + n + "</mechanism>";
    return out + "</mechanisms>";
}

// Holds one authority that the clients are given and one leaf signed by it. Tests that need TLS to
// succeed use goodLeaf; the certificate test makes its own leaves.
class ScriptedChat : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = testHome() + "/certs";
        std::filesystem::create_directories(folder);
        ca = makeCertificateAuthority(folder, "trusted-ca");
        // The leaf covers both names in play: the domain of the client's address, localhost, and
        // the host it dials, 127.0.0.1.
        goodLeaf = makeServerCertificate(folder, "good", {"localhost"}, {"127.0.0.1"}, ca);
    }
    // The resource kovantoRes is also what the scripts wait for when the client binds or uses the
    // older authentication, so changing it here means changing it there.
    std::unique_ptr<ChatTestClient> client(int port) {
        return std::make_unique<ChatTestClient>("member@localhost/kovantoRes", "127.0.0.1", port, ca.certificate);
    }
    // TLS with `leaf`, then the features after it; returns whether TLS held.
    static bool secure(ScriptedConnection& c, const CertificateFiles& leaf) {
        // The order is that of XMPP: header, features, the client's request, proceed in plain
        // text, then the handshake. TLS restarts the stream, so the client sends a second header,
        // and the caller must answer it with openStream and the next features. When the handshake
        // fails, the last wait is skipped and the result is false.
        if (!c.readUntil(kHeaderEnd)) return false;
        c.openStream(kStartTLS);
        if (!c.readUntil("<starttls")) return false;
        c.send("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
        return c.startTLS(leaf) && c.readUntil(kHeaderEnd);
    }
    std::string folder;
    CertificateFiles ca, goodLeaf;
};

TEST_F(ScriptedChat, ACertificateThatFailsTheCheckEndsTheStreamBeforeAnyPassword) {
    auto otherCa = makeCertificateAuthority(folder, "other-ca");
    // Each leaf is wrong in one way. The first is signed by the right authority but names another
    // host; the second names the right host but comes from an authority the client wasn't given;
    // the third has no issuing authority at all.
    struct Case {
        const char* what;
        CertificateFiles leaf;
    } cases[] = {
        {"wrong host", makeServerCertificate(folder, "wrong-host", {"chat.elsewhere"}, {}, ca)},
        {"another CA", makeServerCertificate(folder, "other", {"localhost"}, {"127.0.0.1"}, otherCa)},
        {"self-signed", makeServerCertificate(folder, "self", {"localhost"}, {"127.0.0.1"}, {})},
    };
    for (const auto& c : cases) {
        ScriptedXmppServer server([&](ScriptedConnection& conn) {
            // Were a leaf accepted, the client would be offered PLAIN and could send its password,
            // which the checks for auth below would then notice.
            if (secure(conn, c.leaf)) conn.openStream(mechanisms({"PLAIN"}));
        });
        auto chat = client(server.port());
        EXPECT_FALSE(chat->login(std::string("secret"))) << c.what;
        EXPECT_TRUE(chat->stream->isDisconnected()) << c.what;
        EXPECT_EQ(chat->recorder->count("auth"), 0) << c.what;
        EXPECT_TRUE(chat->recorder->lastDisconnectError) << c.what;
        // The transcript is searched only once the script is over, so that nothing the client sent
        // can be added after the search.
        server.waitUntilScriptEnded();
        EXPECT_EQ(server.transcript().find("<auth"), std::string::npos) << c.what;
    }
}

// The server offers both ways to log in, but without TLS. The stream itself must open; it is the
// client that has to refuse, before a single authentication element leaves it.
TEST_F(ScriptedChat, NoTLSOfferedMeansNoPasswordAndNotAuthenticated) {
    ScriptedXmppServer server([&](ScriptedConnection& conn) {
        if (!conn.readUntil(kHeaderEnd)) return;
        conn.openStream(mechanisms({"PLAIN"}) + "<auth xmlns='http://jabber.org/features/iq-auth'/>");
        // Waiting for text that isn't sent keeps the connection open and recording until the
        // client disconnects below.
        conn.readUntil("never comes");
    });
    auto chat = client(server.port());
    // Without a password login only connects, which lets the test look at the stream before it
    // asks to authenticate.
    ASSERT_TRUE(chat->login(std::nullopt));
    EXPECT_FALSE(chat->stream->isSecure());
    // The call itself succeeds. The refusal arrives later through the recorder, as one
    // notAuthenticated element that names encryption-required as the reason.
    ASSERT_TRUE(chat->stream->authenticateWithPassword("secret"));
    ASSERT_TRUE(chat->waitFor([&] { return !chat->stream->isAuthenticating(); }));
    EXPECT_EQ(chat->recorder->count("noauth"), 1);
    ASSERT_EQ(chat->recorder->notAuthenticated.size(), 1u);
    EXPECT_TRUE(chat->recorder->notAuthenticated[0]->elementForName("encryption-required"));
    // This has to come before the wait, because the script is still reading and ends only with the
    // connection.
    chat->stream->disconnect();
    server.waitUntilScriptEnded();
    EXPECT_EQ(server.transcript().find("secret"), std::string::npos);
    EXPECT_EQ(server.transcript().find("<auth"), std::string::npos);
}

TEST_F(ScriptedChat, TheMechanismIsPlainOrTheOlderAuthenticationAndARefusalIsReported) {
    struct Case {
        const char* what;
        std::string features;
        std::string expectSent;  // what the client must send to authenticate
        std::string answer;      // the server's answer to it
        bool authenticated;
    } cases[] = {
        {"PLAIN beside DIGEST-MD5", mechanisms({"DIGEST-MD5", "PLAIN", "SCRAM-SHA-1"}), "mechanism='PLAIN'>",
         "<success xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>", true},
        {"no PLAIN: the older authentication",
         mechanisms({"DIGEST-MD5"}) + "<auth xmlns='http://jabber.org/features/iq-auth'/>", "jabber:iq:auth", "",
         true},
        {"refused", mechanisms({"PLAIN"}), "mechanism='PLAIN'>",
         "<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/></failure>", false},
    };
    for (const auto& c : cases) {
        ScriptedXmppServer server([&](ScriptedConnection& conn) {
            if (!secure(conn, goodLeaf)) return;
            conn.openStream(c.features);
            if (!conn.readUntil(c.expectSent)) return;
            // The answer picks the path. An empty one means the older authentication, one
            // containing "success" goes on to bind a resource, and any other is sent as the
            // refusal that ends the script.
            if (!c.answer.empty()) {
                conn.send(c.answer);
                if (c.answer.find("success") == std::string::npos) return;
                // A SASL success restarts the stream, so the client sends a new header, and this
                // time the features offer bind instead of mechanisms.
                if (!conn.readUntil(kHeaderEnd)) return;
                conn.openStream("<bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>");
                if (!conn.readUntil("<resource>kovantoRes</resource></bind></iq>")) return;
                // The result must carry the id of the client's own request, since that is how an
                // iq answer is matched to its question.
                conn.send("<iq type='result' id='" + conn.lastIqId() +
                          "'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'><jid>member@localhost/kovantoRes</jid>"
                          "</bind></iq>");
            } else {
                // The older way: fields, then the password with the resource.
                if (!conn.readUntil("</iq>")) return;
                // The fields listed include no digest, so the client is left to send the password
                // itself, which the next wait expects.
                conn.send("<iq type='result' id='" + conn.lastIqId() +
                          "'><query xmlns='jabber:iq:auth'><username/><password/><resource/></query></iq>");
                if (!conn.readUntil("<password>secret</password><resource>kovantoRes</resource></query></iq>")) return;
                conn.send("<iq type='result' id='" + conn.lastIqId() + "'/>");
            }
        });
        auto chat = client(server.port());
        ASSERT_TRUE(chat->login(std::nullopt)) << c.what;
        ASSERT_TRUE(chat->stream->authenticateWithPassword("secret")) << c.what;
        // Success and refusal both end the authenticating state, so one wait serves all cases; the
        // checks after it tell them apart.
        ASSERT_TRUE(chat->waitFor([&] { return !chat->stream->isAuthenticating(); })) << c.what;
        EXPECT_EQ(chat->stream->isAuthenticated(), c.authenticated) << c.what;
        EXPECT_EQ(chat->recorder->count(c.authenticated ? "auth" : "noauth"), 1) << c.what;
        EXPECT_TRUE(chat->stream->isConnected()) << c.what;
        // The closing quote makes this match an attribute value, as in mechanism='DIGEST-MD5', and
        // not the element text in which the server lists the name.
        EXPECT_EQ(server.transcript().find("DIGEST-MD5'"), std::string::npos) << c.what;
        chat->stream->disconnect();
    }
}

TEST_F(ScriptedChat, ForbiddenXMLFromTheServerEndsTheStream) {
    for (const std::string bad :
         {"<!-- a comment -->", "<?pi x?>", "<message><body>&ent;</body></message>"}) {
        ScriptedXmppServer server([&](ScriptedConnection& conn) {
            if (!secure(conn, goodLeaf)) return;
            conn.openStream(mechanisms({"PLAIN"}));
            // The forbidden text follows valid features on an encrypted stream, so it is the only
            // thing that can end the connection.
            conn.send(bad);
        });
        auto chat = client(server.port());
        chat->stream->connectWithTimeout(-1);
        ASSERT_TRUE(chat->waitFor([&] { return chat->recorder->count("disconnect") == 1; })) << bad;
        ASSERT_TRUE(chat->recorder->lastDisconnectError) << bad;
        EXPECT_NE(chat->recorder->lastDisconnectError->localizedDescription.find("not-well-formed"), std::string::npos);
        // This matters for the entity case, where the bad reference sits inside a message that
        // must not be delivered in part.
        EXPECT_TRUE(chat->recorder->messages.empty());
    }
}

}  // namespace
}  // namespace kv::test

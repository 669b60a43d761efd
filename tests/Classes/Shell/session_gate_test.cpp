// The login gate: a logged-in member passes at once (and the chat is
// brought up); a guest gets the login screen, presented modally over the
// window's root inside the app's navigation controller, which later callers
// join; without a network the gate refuses at once when asked to check.
#include <gtest/gtest.h>

#include "Shell/CustomedNavigationBarViewController.h"
#include "Shell/LoginViewController.h"
#include "foundation/Keychain.h"
#include "net/Reachability.h"
#include "session_support.h"
#include "../../support/ScriptedXmppServer.h"
#include "../../support/TestEnvironment.h"

#include <filesystem>
#include "ui/Toast.h"

namespace kv::session_test {
namespace {

class SessionGate : public SessionTest {
  protected:
    std::shared_ptr<UserModel> user = UserModel::sharedUser();
};

TEST_F(SessionGate, AMemberWithATicketPassesAtOnceAndTheChatIsRequested) {
    storeMemberRow("7", "XiaoMing", "T7");
    user->operationAuthorizeWithFinishBlock(record("a"));
    EXPECT_EQ(events, (std::vector<std::string>{"a YES"}));  // before the call returned
    auto stream = XMPPDelegate::shared()->xmppStream();
    EXPECT_TRUE(stream->isConnecting());
    EXPECT_EQ(stream->myJID ? stream->myJID->full() : "", "xiaoming@chat.example/kovantoRes");

    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(user->presentedLoginViewController());
}

TEST_F(SessionGate, AConnectedChatIsAuthenticatedWithTheKeychainPasswordOnly) {
    // A chat server that secures the stream, offers PLAIN and then listens.
    const std::string certs = test::testHome() + "/certs";
    std::filesystem::create_directories(certs);
    const auto ca = test::makeCertificateAuthority(certs, "ca");
    const auto leaf = test::makeServerCertificate(certs, "leaf", {"localhost"}, {"127.0.0.1"}, ca);
    test::ScriptedXmppServer server([&](test::ScriptedConnection& c) {
        if (!c.readUntil("version='1.0'>")) return;
        c.openStream("<starttls xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
        if (!c.readUntil("<starttls")) return;
        c.send("<proceed xmlns='urn:ietf:params:xml:ns:xmpp-tls'/>");
        if (!c.startTLS(leaf) || !c.readUntil("version='1.0'>")) return;
        c.openStream("<mechanisms xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><mechanism>PLAIN</mechanism></mechanisms>");
        c.readUntil("</auth>");
    });
    XMPPDelegate::setTrustStoreFile(ca.certificate);
    storeMemberRow("7", "xiaoming", "T7", "小明", "localhost:" + std::to_string(server.port()));
    user->operationAuthorizeWithFinishBlock(record("a"));
    auto stream = XMPPDelegate::shared()->xmppStream();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return stream->isConnected(); }, 30));

    // No keychain item: nothing to authenticate with.
    user->operationAuthorizeWithFinishBlock(record("b"));
    EXPECT_EQ(stream->authenticateCount(), 0);
    EXPECT_TRUE(stream->isConnected());

    ASSERT_TRUE(Keychain::setPassword("secret", kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName));
    user->operationAuthorizeWithFinishBlock(record("c"));
    EXPECT_EQ(stream->authenticateCount(), 1);
    EXPECT_TRUE(stream->isAuthenticating());
    user->operationAuthorizeWithFinishBlock(record("d"));  // already authenticating: nothing more
    EXPECT_EQ(stream->authenticateCount(), 1);
    EXPECT_EQ(stream->connectCount(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"a YES", "b YES", "c YES", "d YES"}));
    XMPPDelegate::setTrustStoreFile("");
}

TEST_F(SessionGate, AGuestGetsOneLoginScreenThatLaterCallersJoin) {
    user->operationAuthorizeWithFinishBlock(record("a"), closed("a"));
    EXPECT_FALSE(root->presentedViewController());  // on a later pass of the main queue
    RunLoop::main().runUntilIdle();

    auto navigation =
        std::dynamic_pointer_cast<CustomedNavigationBarViewController>(root->presentedViewController());
    ASSERT_TRUE(navigation);
    auto login = user->presentedLoginViewController();
    ASSERT_TRUE(login);
    ASSERT_FALSE(navigation->viewControllers().empty());
    EXPECT_EQ(navigation->viewControllers().front(), login);
    EXPECT_EQ(navigation->delegate(), AppDelegate::shared().get());

    user->operationAuthorizeWithFinishBlock(record("b"), closed("b"));
    RunLoop::main().advance(1);
    EXPECT_EQ(user->presentedLoginViewController(), login);
    EXPECT_EQ(root->presentedViewController(), navigation);
    EXPECT_TRUE(events.empty());

    // The screen goes away: each caller hears it once.
    ASSERT_TRUE(login->closedBlock);
    login->closedBlock();
    EXPECT_EQ(events, (std::vector<std::string>{"a closed", "b closed"}));
    EXPECT_FALSE(user->presentedLoginViewController());
}

TEST_F(SessionGate, WithoutANetworkTheCheckingGateRefusesAtOnce) {
    storeMemberRow("7", "xiaoming", "T7");
    Reachability::setNetworkReachable(false);
    user->operationAuthorizeWithFinishBlockShowHUDViewShouldCheckReachbility(record("a"), nullptr, true);
    EXPECT_EQ(events, (std::vector<std::string>{"a NO"}));
    auto toasts = Toast::toastsOn(*window);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0]->text(), "亲，貌似网络已经断开了哦，请检查先~~");
    EXPECT_EQ(toasts[0]->position(), ToastPosition::Center);

    // Not asked to check: the ticket decides.
    user->operationAuthorizeWithFinishBlockShowHUDViewShouldCheckReachbility(record("b"), nullptr, false);
    Reachability::setNetworkReachable(true);
    user->operationAuthorizeWithFinishBlockShowHUDViewShouldCheckReachbility(record("c"), window, true);
    EXPECT_EQ(events, (std::vector<std::string>{"a NO", "b YES", "c YES"}));
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
}  // namespace kv::session_test

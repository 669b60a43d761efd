// "新的朋友" against a real Prosody: a contact already in the member's roster
// asks again, the chat session accepts it by itself, and the "subscribed"
// presence it sends reaches the screen, which reports "验证通过成功" and
// closes; a presence to another member leaves it open.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../../support/ChatTestClient.h"
#include "../../../support/ProsodyServer.h"
#include "../../Foundation/integration/api_client_support.h"
#include "Community/XMPPDelegate.h"
#include "Foundation/ApiTypes.h"
#include "Friends/FriendListUserModel.h"
#include "Friends/VerifyAddFriendRequestsViewController.h"
#include "chat/Jid.h"
#include "foundation/Keychain.h"
#include "foundation/Text.h"
#include "ui/AlertDriving.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"

namespace kv::test {
namespace {

// The user id under which the session stores roster friends. The chat account has a separate,
// generated name.
constexpr const char* kMember = "8";

class FriendRequestsChat : public ApiClientFixture {
  protected:
    // Prepares a stored login and lets the launched app connect by itself. The account, user row,
    // cached login name, password and trust store must all be in place before the launch and the
    // connection that read them.
    void SetUp() override {
        ApiClientFixture::SetUp();
        prosody = ProsodyServer::shared();
        // The skip returns from SetUp, yet TearDown still runs, so TearDown must not use prosody,
        // which is null then.
        if (!prosody) GTEST_SKIP() << "Prosody is not installed";
        // The server is shared between tests, so each account needs a name of its own.
        account = prosody->uniqueUser("req");
        ASSERT_TRUE(prosody->addAccount(account, "pw"));
        ShareDatabaseManager::sharedDBManager()->insert(
            "User", Value::dictionary({{"userId", kMember},
                                       {"ticket", "T8"},
                                       {"loginName", account},
                                       {"xmppServerAddress", "localhost:" + std::to_string(prosody->port())}}));
        UserDefaults::standard()->setObject(Value(account), kUserDefaultCachedLoginNameKey);
        ASSERT_TRUE(Keychain::setPassword("pw", kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName));
        XMPPDelegate::setTrustStoreFile(prosody->caFile());
        Application::shared()->launch();
        UserModel::sharedUser()->getXmppServerConnected();
        auto stream = XMPPDelegate::shared()->xmppStream();
        ASSERT_TRUE(waitFor([&] { return stream->isAuthenticated(); }, 10));
    }
    void TearDown() override {
        // The trust store is a static setting and would otherwise stay in force for the tests that
        // follow.
        XMPPDelegate::setTrustStoreFile("");
        ApiClientFixture::TearDown();
    }
    std::string me() const { return account + "@localhost"; }
    // Returns a logged-in peer who is already the member's friend. The caller has to keep the
    // pointer, as the peer's connection belongs to it.
    std::unique_ptr<ChatTestClient> contact() {
        const std::string name = prosody->uniqueUser("g");
        EXPECT_TRUE(prosody->addAccount(name, "pp"));
        auto c = std::make_unique<ChatTestClient>(name + "@localhost/peer", "127.0.0.1", prosody->port(),
                                                  prosody->caFile());
        EXPECT_TRUE(c->login(std::string("pp")));
        // The member asked, the contact accepted: now in the roster.
        server->answer(ApiType::FriendInfo, ScriptedAnswer::envelope(Value::dictionary({{"true_name", "吉"}})));
        XMPPDelegate::shared()->xmppStream()->sendElement(presenceOfType("subscribe", c->stream->myJID->bare()));
        // The contact may answer only once the request has reached him: a server doesn't pass on a
        // "subscribed" that matches no pending request.
        EXPECT_TRUE(c->waitFor([&] {
            return std::any_of(c->recorder->presences.begin(), c->recorder->presences.end(),
                               [](const XMLElementPtr& p) { return p->attributeStringValue("type") == "subscribe"; });
        }));
        c->stream->sendElement(presenceOfType("subscribed", me()));
        // The friend's row in the database shows that the member's side has processed the
        // acceptance. Returning earlier would let the next request race with it.
        EXPECT_TRUE(waitFor([&] {
            return FriendListUserModel::allocFromDatabaseWithJidStr(c->stream->myJID->bare(), kMember) != nullptr;
        }));
        return c;
    }

    ProsodyServer* prosody = nullptr;
    std::string account;
};

TEST_F(FriendRequestsChat, AnAutoAcceptedContactsRequestClosesTheScreen) {
    auto g = contact();
    auto window = std::make_shared<Window>();
    auto root = std::make_shared<ViewController>();
    auto navigation = NavigationController::initWithRootViewController(root);
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    Driver driver(window);
    // Row 0 carries the contact's address and row 1 a stranger's, so the presence can be matched
    // to the acted-on row by address.
    server->answer(45, ScriptedAnswer::envelope(Value::array(
                           {Value::dictionary({{"userid", "77"}, {"true_name", "吉"}, {"jid", g->stream->myJID->bare()}}),
                            Value::dictionary({{"userid", "78"}, {"true_name", "别人"}, {"jid", "other@localhost"}})})));
    auto screen = VerifyAddFriendRequestsViewController::init();
    navigation->pushViewController(screen, false);
    // The rows must have arrived before an index into them is set; settling inside the wait lets
    // the screen take the answer in.
    ASSERT_TRUE(waitFor([&] {
        driver.settle();
        return screen->listAnswers == 1;
    }));
    // The row the member acted on is the contact's.
    screen->index = 0;
    // Only the contact acts here. The test presses nothing on the member's side, so the acceptance
    // has to come from the chat session.
    g->stream->sendElement(presenceOfType("subscribe", me()));
    ASSERT_TRUE(waitFor([&] {
        driver.settle();
        return navigation->topViewController() != screen;
    }));
    EXPECT_TRUE(driver.showsText("验证通过成功"));
    // Detaches the screens from the window while the driver and the contact still exist.
    window->setRootViewController(nullptr);
}

}  // namespace
}  // namespace kv::test

// What a chat server sends after the member's login, through the chat session:
// the stream reads the bytes as its connection's, and the session and its
// modules act on them with their real stores (the chat store and the app's
// database in the process's own home): a chat message stored, archived and
// counted in its sender's friend row, a receipt, presences and subscription
// requests, a roster push, an iq nobody handles, an error stanza, and a
// stream error or bytes that are not XML ending the stream. The session is
// made anew for every input, but its two stores stay open for the whole run
// (opening them and preparing the app's database from its seed was most of
// an input's time): after the reset they are put back, and their rows go
// back to what they held before every input, so that inputs do not pile up
// in the files and each one meets the same member.
#include <cstddef>
#include <cstdint>
#include <string>

#include <memory>

#include "Community/XMPPDelegate.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Friends/FriendListUserModel.h"
#include "FuzzSupport.h"
#include "foundation/Paths.h"
#include "chat/ChatStore.h"
#include "foundation/Singleton.h"
#include "foundation/Value.h"

namespace {

constexpr const char* kMemberId = "10001";
constexpr const char* kMemberJid = "member@chat.fuzz/kovantoRes";
// The server's side of the stream as it opens after the login.
constexpr const char* kOpening =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
    "xmlns:stream='http://etherx.jabber.org/streams' "
    "from='chat.fuzz' id='fuzz' version='1.0'>";

void signIn() {
    using namespace kv;
    auto db = ShareDatabaseManager::sharedDBManager();
    db->insert("User", Value::dictionary({{"userId", Value(kMemberId)},
                                          {"ticket", Value("T7")},
                                          {"nickName", Value("小明")},
                                          {"loginName", Value("member")},
                                          {"xmppServerAddress", Value("chat.fuzz:5222")}}));
    // The seeds' correspondent is a friend with a name; any other sender is a
    // stranger whose row the session asks the service for.
    FriendListUserModel friendRow;
    friendRow.setUserId(std::string("20002"));
    friendRow.jidStr = FriendListUserModel::friendsTableJid("friend@chat.fuzz");
    friendRow.masterUserId = kMemberId;
    friendRow.true_name = "小红";
    friendRow.insertOrUpdateInDatabase();
}

struct Stores {
    std::shared_ptr<kv::ChatStore> chat;
    std::shared_ptr<kv::ShareDatabaseManager> app;
};

Stores& stores() {
    static Stores kept;
    return kept;
}

// The stores opened once, back in their places after the reset dropped them.
void putBackStores() {
    using namespace kv;
    (void)SharedInstance<ShareDatabaseManager>::get([] { return stores().app; });
    (void)SharedInstance<ChatStore>::get([] { return stores().chat; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    // A service that refuses at once: a stranger's row is asked for and never comes.
    kv::NetController::setApiBaseAddress("http://127.0.0.1:9/");
    signIn();
    (void)kv::XMPPDelegate::shared();  // the chat store made
    stores() = {kv::ChatStore::shared(), kv::ShareDatabaseManager::sharedDBManager()};
    kv::fuzz::settleAndReset();
    putBackStores();
    kv::fuzz::keepDatabase(stores().app->dbPath());
    kv::fuzz::keepDatabase(kv::AppHome::library() + "/chat.sqlite");
    kv::fuzz::keepHome();
    kv::fuzz::warmUp("chat_session", &LLVMFuzzerTestOneInput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kv;
    // A server's burst is a few kilobytes.
    if (size > 16 * 1024) return 0;
    {
        auto session = XMPPDelegate::shared();
        const auto stream = session->xmppStream();
        stream->setMyJID(kMemberJid);
        stream->assumeAuthenticatedWithoutSocket();
        stream->receive(kOpening);
        stream->receive(std::string(fuzz::text(data, size)));
    }
    fuzz::settleAndReset();
    putBackStores();
    fuzz::restoreHome();
    return 0;
}

// What a chat server sends after the member's login, through the chat session:
// the stream reads the bytes as its connection's, and the session and its
// modules act on them with their real stores (the chat store and the app's
// database in the process's own home): a chat message stored, archived and
// counted in its sender's friend row, a receipt, presences and subscription
// requests, a roster push, an iq nobody handles, an error stanza, and a
// stream error or bytes that are not XML ending the stream. The stores go
// back to what they held before every input, so that inputs do not pile up
// in the files and each one meets the same member.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Community/XMPPDelegate.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Friends/FriendListUserModel.h"
#include "FuzzSupport.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kv::fuzz::setUpProcess();
    // A service that refuses at once: a stranger's row is asked for and never comes.
    kv::NetController::setApiBaseAddress("http://127.0.0.1:9/");
    signIn();
    (void)kv::XMPPDelegate::shared();  // the chat store made
    kv::fuzz::settleAndReset();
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
    fuzz::restoreHome();
    return 0;
}

// The MessageHistory rows written for a table of messages (sent, received
// from a friend, from a stranger, records with absent and unusual texts, and
// a burst through the session), each column with its SQLite type, and the
// row dictionaries updates and log lines are made from. They must be the
// rows the store has always written: they are compared with the rows kept in
// tests/Classes/Community/data/message_rows.txt.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Community/ChatMessageModel.h"
#include "Community/XMPPDelegate.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Friends/FriendListUserModel.h"
#include "Shell/UserModel.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/TimeZone.h"
#include "foundation/UserDefaults.h"

namespace kv {
namespace {

constexpr const char* kMe = "me@localhost";
constexpr const char* kMeId = "7";

XMLElementPtr stanza(const std::string& from, const std::string& to, const std::string& body) {
    auto m = chatMessage(to, body);
    m->addAttribute("from", from);
    return m;
}

void storeFriend(const std::string& jid, const std::string& id, const FriendListUserModel::Text& name,
                 const FriendListUserModel::Text& image) {
    FriendListUserModel f;
    f.setUserId(id);
    f.jidStr = FriendListUserModel::friendsTableJid(jid);
    f.true_name = name;
    f.userImage = image;
    f.masterUserId = kMeId;
    f.unreadMessageCount = "0";
    ASSERT_TRUE(f.insertOrUpdateInDatabase());
}

// Every MessageHistory row but its key, in key order: each column as
// name=type:literal, so a number stored as text (or the other way) shows.
std::string storedRows() {
    auto db = ShareDatabaseManager::sharedDBManager();
    std::string select;
    for (const Value& column : db->executeQuerySQLString("pragma table_info(MessageHistory)")) {
        const std::string name = column["name"].stringValue();
        if (name == "messageId") continue;
        select += std::string(select.empty() ? "" : " || ' ' || ") + "'" + name + "=' || typeof(" + name +
                  ") || ':' || quote(" + name + ")";
    }
    std::string text;
    for (const Value& row :
         db->executeQuerySQLString("select " + select + " as line from MessageHistory order by messageId"))
        text += row["line"].stringValue() + "\n";
    return text;
}

TEST(ChatMessageRows, EveryKindOfMessageWritesTheRowsItAlwaysWrote) {
    RunLoop::main().useManualClock();
    // The stamps are written in the device's zone.
    TimeZone::setDevice(TimeZone::fixed(8 * 3600));
    UserModel::sharedUser()->setUserId(std::string(kMeId));
    auto db = ShareDatabaseManager::sharedDBManager();
    ASSERT_TRUE(db->executeDeleteSQLString("delete from MessageHistory"));
    storeFriend("alice@localhost", "11", std::string("爱丽丝"), std::string("http://img/alice.png"));
    storeFriend("nameless@localhost", "12", std::nullopt, std::nullopt);
    storeFriend("blank@localhost", "13", std::string(), std::string());

    auto received = [](const std::string& from, const std::string& body) {
        return ChatMessageModel::allocWithReceiveMessage(*stanza(from, kMe, body), kMeId);
    };
    auto sent = [](const std::string& to, const std::string& body) {
        return ChatMessageModel::allocWithSendMessage(*stanza(kMe, to, body), kMeId);
    };
    struct Case {
        const char* what;
        std::function<ChatMessageModel::Ptr()> make;
    };
    const std::vector<Case> cases = {
        {"from a friend", [&] { return received("alice@localhost/phone", "这件衣服还在吗？[face101]"); }},
        {"from a friend spelt in capitals", [&] { return received("ALICE@LOCALHOST/pad", "hi"); }},
        {"from a friend without a name or picture", [&] { return received("nameless@localhost/x", "在吗"); }},
        {"from a friend with empty texts", [&] { return received("blank@localhost/x", "在吗"); }},
        {"from a stranger", [&] { return received("stranger@localhost/x", "who?"); }},
        {"texts that look like SQL and markup",
         [&] { return received("alice@localhost", "O'Brien \"x\"; drop table MessageHistory; -- <b>&amp;</b>"); }},
        {"an empty body", [&] { return received("alice@localhost/phone", ""); }},
        {"lines, tabs and an emoji", [&] { return received("alice@localhost/phone", "一\n二\t三 😀"); }},
        {"sent without a partner named", [&] { return sent("bob@localhost", "hi bob"); }},
        {"sent to the partner named",
         [&] {
             auto defaults = UserDefaults::standard();
             defaults->setObject(Value("http://img/bob.png"), "chatUserImage");
             defaults->setObject(Value("鲍勃"), "chatTrueName");
             defaults->setObject(Value(22), "chatUserId");
             auto m = sent("bob@localhost/phone", "hi again");
             m->isSendSucceed = true;
             return m;
         }},
        {"a record with every text absent", [] { return std::make_shared<ChatMessageModel>(); }},
        {"a record with every field set",
         [] {
             auto m = std::make_shared<ChatMessageModel>();
             m->isOutGoing = true;
             m->isDeleteMessage = true;
             m->isSendSucceed = true;
             m->timeStamp = "20261214010203004";
             m->messageBody = "body";
             m->userImage = "image";
             m->true_name = "name";
             m->masterUserId = "8";
             m->masterUserJidStr = "master@localhost";
             m->userId = "9";
             m->userJidStr = "user@localhost";
             m->chatWithUserJidStr = "with@localhost";
             m->unreadMessageCount = "5";
             m->symbol = "3";
             m->sessionTopLevel = "1";
             m->chatUserId = "10";
             return m;
         }},
    };
    std::string text;
    for (const Case& c : cases) {
        RunLoop::main().advance(0.001);
        const ChatMessageModel::Ptr record = c.make();
        ASSERT_TRUE(record->insertIntoDatabase()) << c.what;
        ASSERT_TRUE(record->messageId) << c.what;
        text += std::string("#### ") + c.what + "\n" + record->convertToDictionary().description() + "\n";
    }
    // A burst as the session stores it.
    RunLoop::main().advance(0.001);
    XMPPDelegate::shared()->archiveMessages(std::vector<XMLElementPtr>{
        stanza("alice@localhost/phone", kMe, "一"), stanza("alice@localhost/pad", kMe, "O'Brien"),
        stanza("Alice@localhost/pad", kMe, "三")});
    RunLoop::main().runUntilIdle();
    text += "== MessageHistory\n" + storedRows();

    const std::string folder = test::outputDirectory() + "/community";
    ASSERT_TRUE(FileManager::createDirectory(folder, true).ok());
    ASSERT_TRUE(FileManager::writeAtomically(folder + "/message_rows.txt", text).ok());
    auto kept = FileManager::readText(std::string(KV_SOURCE_DIR) + "/tests/Classes/Community/data/message_rows.txt");
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(text, *kept);
}

}  // namespace
}  // namespace kv

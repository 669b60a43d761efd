// The logins, logout and member operations against the loopback API server:
// what is sent, and what a login stores (row, login name, keychain item,
// ticket header, push alias, chat) or leaves alone when it fails.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../Foundation/integration/api_client_support.h"
#include "../session_support.h"
#include "../../../support/ScriptedXmppServer.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/GlobalDataManager.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "device/Location.h"
#include "device/PushService.h"
#include "foundation/FileManager.h"
#include "foundation/Keychain.h"
#include "ui/AlertView.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"

namespace kv::session_test {
namespace {

using test::ScriptedAnswer;

// Builds the payload of a login answer: ticket, tm and server at the top level, the member's own
// values under "user". Numbers and flags travel as strings, the level one step deeper in
// userLevelDetail. The tests vary only the user id, ticket and login name, and compare what gets
// stored with the fixed values here.
Value fullLoginAnswer(const std::string& userId, const std::string& ticket, const std::string& username,
                      const Value& extraUser = Value::dictionary()) {
    Value user = Value::dictionary({{"userid", userId},
                                    {"username", username},
                                    {"true_name", "小明"},
                                    {"email", "xm@example.com"},
                                    {"phone", "13800000000"},
                                    {"rank", "2"},
                                    {"reputation", "88"},
                                    {"usr_img", "http://img/xm.png"},
                                    {"declaration", "分享快乐"},
                                    {"inviteCode", "INV7"},
                                    {"hasWritedCode", "0"},
                                    {"userLevelDetail", Value::dictionary({{"level", "5"}})}});
    // Merged after the fixed values, so a test can add what the standard member lacks, as the
    // social login does with isNewUser. With the default empty dictionary nothing changes.
    for (const auto& [key, value] : extraUser.asDictionary()) user.set(key, value);
    return Value::dictionary(
        {{"ticket", ticket}, {"tm", "20240101120000"}, {"server", "chat.example:5222"}, {"user", user}});
}

// Gives each test a visible window and a chat host on the loopback, and turns the callback logins
// into calls that return their outcome. The member under test is the shared instance, so
// consecutive logins in one test act on the same session, which several tests rely on.
class SessionLogin : public test::ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        window = std::make_shared<Window>();
        window->setRootViewController(std::make_shared<ViewController>());
        window->makeKeyAndVisible();
        AppDelegate::shared()->window = window;
        // The login answer's chat host: a loopback server that takes the
        // connection and never answers, so the stream stays connecting.
        chatServer = std::make_unique<test::ScriptedXmppServer>(
            [](test::ScriptedConnection& c) { c.readUntil("no answer comes"); });
        // Login answers name "chat.example:5222" as their chat server. The mapping sends that host
        // to the loopback port, so no test depends on a real name lookup. The server has to be
        // built first, because its port is part of the mapping.
        ChatSocket::mapHostName("chat.example", "127.0.0.1:" + std::to_string(chatServer->port()));
    }
    // Undoes SetUp before the base class takes down its own part. The fixture's own pointer keeps
    // the window alive after the delegate lets go of it, so its root controller can still be
    // detached. The chat server is a plain member and goes later, with the fixture object.
    void TearDown() override {
        ChatSocket::mapHostName("chat.example", "");
        AppDelegate::shared()->window.reset();
        window->setRootViewController(nullptr);
        ApiClientFixture::TearDown();
    }

    std::unique_ptr<test::ScriptedXmppServer> chatServer;

    // Logs in by password; the outcome: "success" or "failed", once.
    std::vector<std::string> passwordLogin(const std::string& name, const std::string& password) {
        // The callbacks share ownership of the list, so one that arrives after the wait has given
        // up still writes to live memory. A list instead of a flag also shows a callback that
        // fires twice, or both callbacks firing: the result then differs from the one-element list
        // the tests compare with.
        auto outcome = std::make_shared<std::vector<std::string>>();
        user->userLoginWithName(
            name, password, [outcome] { outcome->push_back("success"); },
            [outcome] { outcome->push_back("failed"); });
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this
        // method has one to return. After a timeout the list is empty, so the caller's comparison
        // fails too.
        EXPECT_TRUE(waitFor([&] { return !outcome->empty(); }));
        // Lets work that follows the callback finish, and gives a second callback the chance to
        // show up before the list is copied.
        settle();
        return *outcome;
    }
    // The social counterpart of passwordLogin, with the same outcome list and the same wait. The
    // dictionary goes to the model as it is.
    std::vector<std::string> snsLogin(const Value& parameters) {
        auto outcome = std::make_shared<std::vector<std::string>>();
        user->SNSToLoginWithDict(
            parameters, [outcome] { outcome->push_back("success"); },
            [outcome] { outcome->push_back("failed"); });
        EXPECT_TRUE(waitFor([&] { return !outcome->empty(); }));
        settle();
        return *outcome;
    }
    // Returns the raw text of the defaults file, so a search covers each key and value in it and
    // not just the keys a test thinks of. Synchronizing first brings the file up to date with the
    // values in memory. A file that can't be read gives an empty string.
    static std::string defaultsFileText() {
        UserDefaults::standard()->synchronize();
        auto data = FileManager::readBytes(UserDefaults::standard()->path());
        return data ? std::string(data->begin(), data->end()) : std::string();
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<UserModel> user = UserModel::sharedUser();
};

TEST_F(SessionLogin, APasswordLoginStoresTheWholeSession) {
    server->answer(ApiType::Login, ScriptedAnswer::envelope(fullLoginAnswer("7", "T7", "XiaoMing")));
    EXPECT_EQ(passwordLogin("XiaoMing", "s3cret-pw"), (std::vector<std::string>{"success"}));

    auto sent = server->requestsOfType(ApiType::Login);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("username"), "XiaoMing");
    EXPECT_EQ(sent[0].field("password"), "s3cret-pw");
    EXPECT_EQ(sent[0].field("addr_max_tm"), "20150601000000000");  // the seed regions' version
    // Only the token's presence is checked, not its value.
    EXPECT_TRUE(sent[0].field("token"));

    EXPECT_EQ(user->ticket(), "T7");
    EXPECT_EQ(user->userId(), "7");
    EXPECT_EQ(user->userName(), "XiaoMing");
    // The answer has no nickname of its own: nickName and true_name are both filled from
    // "true_name". Some other fields change their name on the way too: "reputation" is kept as
    // repution, "declaration" as signature, and userLevel comes from the nested "level".
    EXPECT_EQ(user->nickName, "小明");
    EXPECT_EQ(user->true_name, "小明");
    EXPECT_EQ(user->repution, "88");
    EXPECT_EQ(user->userLevel, "5");
    EXPECT_EQ(user->signature, "分享快乐");
    EXPECT_EQ(user->inviteCode, "INV7");
    EXPECT_EQ(user->xmppServerAddress, "chat.example:5222");
    EXPECT_EQ(UserDefaults::standard()->stringForKey(kUserDefaultCachedLoginNameKey),
              "XiaoMing");  // case kept

    // The row, found again by the login name.
    auto rows = ShareDatabaseManager::sharedDBManager()->queryEntity("User", "where loginName = 'XiaoMing'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["ticket"], Value("T7"));
    EXPECT_EQ(rows[0]["nickName"], Value("小明"));

    // The password lives in the keychain item and nowhere in user defaults.
    EXPECT_EQ(Keychain::password(kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName), "s3cret-pw");
    EXPECT_EQ(UserModel::userPwd(), "s3cret-pw");
    // The password is an unusual text, so a match in the file could hardly come from some other
    // value.
    EXPECT_EQ(defaultsFileText().find("s3cret-pw"), std::string::npos);

    // From here on the checks leave the model: the ticket becomes a default header of the API
    // client, and the user id becomes the push alias.
    EXPECT_EQ(net->client().defaultHeader("ticket"), "T7");
    EXPECT_EQ(PushService::shared()->alias(), "7");
    EXPECT_EQ(PushService::shared()->tags(), (std::set<std::string>{"kovanto_notice"}));
    auto stream = XMPPDelegate::shared()->xmppStream();
    // The stream can be caught in this state because the scripted chat server accepts the
    // connection and then stays silent.
    EXPECT_TRUE(stream->isConnecting());
    EXPECT_EQ(stream->myJID ? stream->myJID->full() : "", "xiaoming@chat.example/kovantoRes");
}

// Logs in as one member, then fails under a different name and password, so that anything the
// failed attempt stored would differ from the first session's values.
TEST_F(SessionLogin, AFailedLoginChangesNothing) {
    server->answer(ApiType::Login, ScriptedAnswer::envelope(fullLoginAnswer("7", "T7", "xm")));
    ASSERT_EQ(passwordLogin("xm", "first"), (std::vector<std::string>{"success"}));

    // Takes the place of the successful answer scripted above. The envelope has an empty payload,
    // the error code and the message.
    server->answer(ApiType::Login, ScriptedAnswer::envelope(Value::dictionary(), 1001, "密码错误"));
    EXPECT_EQ(passwordLogin("other", "wrong"), (std::vector<std::string>{"failed"}));
    EXPECT_EQ(user->ticket(), "T7");
    EXPECT_EQ(user->userId(), "7");
    EXPECT_EQ(UserDefaults::standard()->stringForKey(kUserDefaultCachedLoginNameKey), "xm");
    EXPECT_EQ(Keychain::password(kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName), "first");
    // The query has no condition and so counts every User row: one means that the failed login
    // added none for "other".
    EXPECT_EQ(ShareDatabaseManager::sharedDBManager()->queryEntity("User").size(), 1u);
}

// The service answers with "WeiXin_User", and the name is expected in lower case in the model and
// in user defaults. A password login, by contrast, keeps the case of "XiaoMing".
TEST_F(SessionLogin, ASocialLoginLowerCasesTheNameAndStoresThePlaceholder) {
    server->answer(ApiType::SocialLogin,
                   ScriptedAnswer::envelope(
                       fullLoginAnswer("9", "T9", "WeiXin_User", Value::dictionary({{"isNewUser", "1"}}))));
    const Value parameters = Value::dictionary(
        {{"userId", "openid-1"}, {"nickName", "小明"}, {"portraitImgUrl", "http://img/p.png"}, {"cp", "QQ"}});
    EXPECT_EQ(snsLogin(parameters), (std::vector<std::string>{"success"}));

    auto sent = server->requestsOfType(ApiType::SocialLogin);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("userId"), "openid-1");
    EXPECT_EQ(sent[0].field("cp"), "QQ");
    EXPECT_EQ(user->userName(), "weixin_user");
    EXPECT_EQ(user->succeedLoginUserName, "weixin_user");
    EXPECT_EQ(UserDefaults::standard()->stringForKey(kUserDefaultCachedLoginNameKey), "weixin_user");
    EXPECT_TRUE(user->isNewUser);
    // No password is typed in a social login, so the keychain item holds a fixed text in its
    // place.
    EXPECT_EQ(Keychain::password(kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName), "plumvex");

    // A password login afterwards leaves the flag as the social login set it.
    server->answer(ApiType::Login, ScriptedAnswer::envelope(fullLoginAnswer("9", "T10", "weixin_user")));
    ASSERT_EQ(passwordLogin("weixin_user", "pw"), (std::vector<std::string>{"success"}));
    EXPECT_TRUE(user->isNewUser);
}

// Runs three logins in a row without a logout between them. The cached address and phone values
// must survive the first login and a repeat by the same member, and be gone once a different user
// id logs in.
TEST_F(SessionLogin, AnotherMembersLoginForgetsTheCachedAddressValues) {
    const std::vector<std::string> keys = {"kCachedProvinceIdKey",
                                           "kCachedProvinceNameKey",
                                           "kCachedCityIdKey",
                                           "kCachedCityNameKey",
                                           "kCachedDistrictIdKey",
                                           "kCachedDistrictNameKey",
                                           "kCachedContactPhone",
                                           "kCachesDetailAddress",
                                           "kCachedUserPhoneNumberAtSelectStore",
                                           "phone",
                                           "receiveName"};
    // Refills every key before each login, so each step starts from the full set whatever the step
    // before it removed.
    auto fill = [&] {
        for (const auto& key : keys) UserDefaults::standard()->setObject(Value("v"), key);
    };
    // Counts the keys that still hold a value: all 11 when nothing was forgotten, 0 when
    // everything was.
    auto kept = [&] {
        std::size_t count = 0;
        for (const auto& key : keys) count += UserDefaults::standard()->objectForKey(key).isNil() ? 0 : 1;
        return count;
    };
    struct Step {
        const char* what;
        const char* userId;
        std::size_t keptAfter;
    };
    // The order matters, because each row is judged against the member of the row before: no one
    // then 7 keeps the values, 7 then 7 keeps them, 7 then 8 drops them. Moving a row changes what
    // it tests.
    const std::vector<Step> steps = {
        {"the very first login", "7", keys.size()},
        {"the same member again", "7", keys.size()},
        {"another member", "8", 0},
    };
    for (const Step& step : steps) {
        fill();
        server->answer(ApiType::Login, ScriptedAnswer::envelope(fullLoginAnswer(step.userId, "T", "m")));
        ASSERT_EQ(passwordLogin("m", "pw"), (std::vector<std::string>{"success"})) << step.what;
        EXPECT_EQ(kept(), step.keptAfter) << step.what;
        EXPECT_EQ(UserDefaults::standard()->stringForKey(kLastLoginUserIdPlistCacheKey), step.userId)
            << step.what;
    }
}

// Logs out twice from one session. The first try is refused and must leave ticket, row and
// password in place; the second succeeds and must remove them all.
TEST_F(SessionLogin, AFailedLogoutKeepsTheSessionAndASuccessfulOneEndsIt) {
    server->answer(ApiType::Login, ScriptedAnswer::envelope(fullLoginAnswer("7", "T7", "xm")));
    ASSERT_EQ(passwordLogin("xm", "pw"), (std::vector<std::string>{"success"}));

    // Records what the completion saw. The calls are counted to catch a completion that runs
    // twice, and the ticket is read inside the completion because afterwards it is too late to
    // tell whether the session was still there.
    struct Outcome {
        int calls = 0;
        bool success = false;
        bool hadError = false;
        std::optional<std::string> ticketDuringCompletion;
    };
    auto logout = [&] {
        auto outcome = std::make_shared<Outcome>();
        user->logoutWithFinishedBlock([outcome, this](bool ok, const std::optional<Error>& error) {
            ++outcome->calls;
            outcome->success = ok;
            outcome->hadError = error.has_value();
            outcome->ticketDuringCompletion = user->ticket();
        });
        EXPECT_TRUE(waitFor([&] { return outcome->calls > 0; }));
        settle();
        return outcome;
    };

    // Scripted for a single request: the first logout uses it up, and the second gets the server's
    // ordinary answer, which counts as success.
    server->answerOnce(ApiType::Logout, ScriptedAnswer::envelope(Value::dictionary(), 1001, "服务器忙"));
    auto failed = logout();
    EXPECT_EQ(failed->calls, 1);
    EXPECT_FALSE(failed->success);
    EXPECT_TRUE(failed->hadError);
    EXPECT_EQ(user->ticket(), "T7");
    EXPECT_EQ(ShareDatabaseManager::sharedDBManager()->queryEntity("User").size(), 1u);
    EXPECT_EQ(Keychain::password(kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName), "pw");

    auto done = logout();
    EXPECT_EQ(done->calls, 1);
    EXPECT_TRUE(done->success);
    EXPECT_FALSE(done->hadError);
    EXPECT_EQ(done->ticketDuringCompletion, "T7");  // told before the session ends
    EXPECT_FALSE(user->ticket());
    EXPECT_FALSE(user->userId());
    EXPECT_TRUE(ShareDatabaseManager::sharedDBManager()->queryEntity("User").empty());
    EXPECT_FALSE(Keychain::password(kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName));
    EXPECT_TRUE(XMPPDelegate::shared()->xmppStream()->isDisconnected());
    EXPECT_EQ(UserDefaults::standard()->stringForKey(kUserDefaultCachedLoginNameKey),
              "xm");  // prefills the screen

    auto sent = server->requestsOfType(ApiType::Logout);
    // Both tries reached the service. The second still carries user id 7 and ticket T7, which
    // shows that the refused one had not dropped them.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].field("userId"), "7");
    EXPECT_EQ(sent[1].field("ticket"), "T7");
}

TEST_F(SessionLogin, ALoginTakesThePhonesPositionAndALogoutForgetsIt) {
    // The setting is a "latitude,longitude" text, and the login is expected to cache exactly the
    // same text. Further down the word "denied" takes its place.
    LocationServices::shared()->applySetting("31.230416,121.473701");
    server->answer(ApiType::Login, ScriptedAnswer::envelope(fullLoginAnswer("7", "T7", "xm")));
    ASSERT_EQ(passwordLogin("xm", "pw"), (std::vector<std::string>{"success"}));
    EXPECT_EQ(UserDefaults::standard()->stringForKey(kCachedUserLocationCoordinateKey), "31.230416,121.473701");
    EXPECT_TRUE(AlertView::visibleAlerts().empty());

    server->answer(ApiType::Logout, ScriptedAnswer::envelope(Value::dictionary()));
    bool loggedOut = false;
    // Only a successful logout sets the flag, so a refused one ends in a timeout of the wait
    // below.
    user->logoutWithFinishedBlock([&](bool ok, const std::optional<Error>&) { loggedOut = ok; });
    ASSERT_TRUE(waitFor([&] { return loggedOut; }));
    EXPECT_EQ(UserDefaults::standard()->stringForKey(kCachedUserLocationCoordinateKey), "");

    // Refused in the phone's settings: the next login says where to allow it.
    LocationServices::shared()->applySetting("denied");
    // The login answer scripted at the top of the test is still in force, since answer() holds for
    // repeated requests, unlike answerOnce().
    ASSERT_EQ(passwordLogin("xm", "pw"), (std::vector<std::string>{"success"}));
    EXPECT_EQ(UserDefaults::standard()->stringForKey(kCachedUserLocationCoordinateKey), "");
    const auto alerts = AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "定位服务不可用");
    EXPECT_EQ(alerts[0]->message(), "请在系统设置中允许Kovanto获取您的位置");
    // "位置" stays whole: the message's last line holds more than its last character.
    alerts[0]->layoutIfNeeded();
    // Finds the alert's message label among its direct subviews by its text, which differs from
    // the title's. The layout pass before it is needed because the label's width and height are
    // used below.
    std::shared_ptr<Label> message;
    for (const auto& sub : alerts[0]->subviews()) {
        if (auto label = std::dynamic_pointer_cast<Label>(sub); label && label->text() == alerts[0]->message())
            message = label;
    }
    ASSERT_TRUE(message);
    TextStyle style;
    style.font = message->font();
    // Lays the same text out again with the label's font and actual width but no height limit, to
    // learn where the lines break and how tall the text needs to be.
    const TextFrame laid = layoutText(AttributedText(message->text()), style, {message->frame().width(), kTextUnbounded});
    // The message has to wrap for the next check to mean anything, as a single line has no
    // leftover last line.
    EXPECT_GE(laid.lineCount, 2);
    // A full-width character is about as wide as the point size. At 16 points the limit is 24: one
    // character of about 16 fails, two of about 32 pass.
    EXPECT_GT(laid.lastLine.width(), 1.5 * message->font().pointSize()) << "a lone \"置\" on the last line";
    // The label must be tall enough for every line; the half point allows for rounding.
    EXPECT_GE(message->frame().height() + 0.5, laid.size.height);
}

// --- Member operations ---------------------------------------------------------------

class SessionMemberOperations : public SessionLogin {
  protected:
    // Starts each test with member 7 logged in under ticket T7, then clears the records so that
    // the login's own request isn't counted. If the login fails here, the ASSERT keeps the test
    // body from running.
    void SetUp() override {
        SessionLogin::SetUp();
        server->answer(ApiType::Login, ScriptedAnswer::envelope(fullLoginAnswer("7", "T7", "xm")));
        ASSERT_EQ(passwordLogin("xm", "pw"), (std::vector<std::string>{"success"}));
        server->clearRecords();
    }
};

TEST_F(SessionMemberOperations, EachOperationSendsItsParameters) {
    using Fields = std::vector<std::pair<std::string, std::string>>;
    // One row of the table: how to start the operation, which request it should cause, and the
    // fields to compare. Fields in neither list are not checked, so a row names only what matters
    // to it. The call must run done from its completion, or the loop times out.
    struct Case {
        const char* what;
        std::function<void(std::function<void()> done)> call;
        int apiType;
        Fields sent;
        std::vector<std::string> notSent;
    };
    // The other member in most rows. Its id 20 and name "friend" differ from those of the
    // logged-in member 7, so a request that mixes up sender and receiver fails.
    auto receiver = std::make_shared<UserModel>();
    receiver->setUserId(std::string("20"));
    receiver->setUserName(std::string("friend"));
    auto share = std::make_shared<DonationModel>();
    share->itemLocalID = "S1";
    share->title = "旧书";
    auto request = std::make_shared<RequestModel>();
    request->itemLocalID = "R1";
    // The operations report through callbacks of different shapes. These adapters wrap the plain
    // done in the shape needed and drop the results, since only the request is of interest here.
    auto flagDone = [](std::function<void()> done) { return [done](bool) { done(); }; };
    auto valueDone = [](std::function<void()> done) { return [done](bool, const Value&) { done(); }; };
    auto answerDone = [](std::function<void()> done) {
        return [done](const Value&, const std::optional<Error>&) { done(); };
    };

    // The letter rows show how a title is made up. An empty title with an item becomes the item's
    // title in brackets, "[旧书]", or "(无标题)" when the item has none, as with the request R1. A
    // title that is given goes out unchanged. The item also supplies key, its local id, and type,
    // SHA for a share and REQ for a request; without an item both are left out.
    const std::vector<Case> cases = {
        {"letter about a share, empty title",
         [&](auto done) { receiver->sendMessage("你好", "", share, flagDone(done)); },
         ApiType::SendLetter,
         {{"userId", "7"},
          {"title", "[旧书]"},
          {"content", "你好"},
          {"toUser", "20"},
          {"ticket", "T7"},
          {"key", "S1"},
          {"type", "SHA"}},
         {}},
        {"letter about a request",
         [&](auto done) { receiver->sendMessage("你好", "", request, flagDone(done)); },
         ApiType::SendLetter,
         {{"title", "(无标题)"}, {"key", "R1"}, {"type", "REQ"}},
         {}},
        {"letter with its own title and no item",
         [&](auto done) { receiver->sendMessage("你好", "标题", flagDone(done)); },
         ApiType::SendLetter,
         {{"title", "标题"}, {"toUser", "20"}},
         {"key", "type"}},
        {"letter of the wish talk",
         [&](auto done) {
             // The static form takes receiver id, type and key directly. There is no item to
             // borrow a title from, so the empty title is sent empty. The sender, 7, comes from
             // the session.
             UserModel::sendMessage("嗨", "30", "", std::string("WISH"), std::string("W1"), flagDone(done));
         },
         ApiType::SendLetter,
         {{"userId", "7"}, {"title", ""}, {"toUser", "30"}, {"type", "WISH"}, {"key", "W1"}},
         {}},
        {"friendship",
         [&](auto done) { user->queryIsFriend(receiver, [done](const std::optional<Error>&) { done(); }); },
         ApiType::IsFriend,
         {{"username", "friend"}, {"userId", "7"}},
         {}},
        {"credit report",
         [&](auto done) { UserModel::fetchUserReportWithId("20", answerDone(done)); },
         ApiType::CreditReport,
         {{"userId", "20"}, {"ticket", "T7"}},
         {}},
        {"sign-in points",
         [&](auto done) { UserModel::fetchAddPointBySignin(answerDone(done)); },
         ApiType::SignInPoints,
         {{"userId", "7"}, {"ticket", "T7"}},
         {}},
        {"my shares in every state",
         [&](auto done) {
             // A state of -1 asks for shares in every state and is expressed by leaving the field
             // out.
             user->getMyDonationsWithState(-1, 10, 1,
                                           [done](bool, const auto&, const std::string&) { done(); });
         },
         ApiType::MyShares,
         {{"pageSize", "10"}, {"sPage", "1"}, {"userId", "7"}},
         {"state"}},
        {"my shares in state 0",
         [&](auto done) {
             // 0 is a real state and must be sent; treating it as "not set" would turn this into
             // the query for every state.
             user->getMyDonationsWithState(0, 10, 2,
                                           [done](bool, const auto&, const std::string&) { done(); });
         },
         ApiType::MyShares,
         {{"state", "0"}, {"sPage", "2"}},
         {}},
        {"activity counters",
         [&](auto done) { receiver->getPersonActivityNumFinishedBlock(valueDone(done)); },
         ApiType::MemberActivityCount,
         {{"userId", "20"}},
         {}},
        {"a member's page",
         [&](auto done) { user->getPersonActivityLastTm("20", "3", valueDone(done)); },
         ApiType::MemberPage,
         {{"pageSize", "3"}, {"userId", "7"}, {"ticket", "T7"}, {"otherUserId", "20"}},
         {}},
        {"channel introduction",
         [&](auto done) { user->getChannleIntroduceInformation("C5", valueDone(done)); },
         ApiType::ChannelIntroduction,
         {{"id", "C5"}},
         {}},
        {"profile without avatar, empty phone and code left out",
         [&](auto done) {
             // An empty phone or invite code is left out just like a missing one, and a null
             // avatar sends no portraitImg.
             user->updateUserAvatar(nullptr, std::string("新名字"), std::string(""), std::string(""),
                                    std::string("签名"), [done](const std::optional<Error>&) { done(); });
         },
         ApiType::UpdateProfile,
         {{"userId", "7"}, {"nickname", "新名字"}, {"declaration", "签名"}},
         {"tel", "inviteCode", "portraitImg"}},
        {"profile with the declaration emptied: sent, so it can be cleared",
         [&](auto done) {
             // For the declaration an empty string and no value are different things: the empty
             // string is sent, while the phone and code, passed here as no value, are not.
             user->updateUserAvatar(nullptr, std::string("新名字"), std::nullopt, std::nullopt,
                                    std::string(""), [done](const std::optional<Error>&) { done(); });
         },
         ApiType::UpdateProfile,
         {{"nickname", "新名字"}, {"declaration", ""}},
         {"tel", "inviteCode"}},
    };
    for (const Case& c : cases) {
        // Several rows share one API type, four of them SendLetter, so the count of one below
        // holds only if the records start empty for each row.
        server->clearRecords();
        bool finished = false;
        c.call([&finished] { finished = true; });
        ASSERT_TRUE(waitFor([&] { return finished; })) << c.what;
        auto sent = server->requestsOfType(c.apiType);
        // Stops the test here if the count is wrong, because the checks below read the first
        // request.
        ASSERT_EQ(sent.size(), 1u) << c.what;
        for (const auto& [name, value] : c.sent)
            EXPECT_EQ(sent[0].field(name), value) << c.what << ": " << name;
        for (const auto& name : c.notSent) EXPECT_FALSE(sent[0].field(name)) << c.what << ": " << name;
    }
}

// Looks at the opposite direction from the table above: what the service's answers change in the
// model, the returned list and the stored row.
TEST_F(SessionMemberOperations, AnswersReachTheRecords) {
    server->answer(ApiType::IsFriend, ScriptedAnswer::envelope(Value::dictionary({{"isFriend", "true"}})));
    auto other = std::make_shared<BasicUserModel>();
    other->setUserName(std::string("friend"));
    bool done = false;
    user->queryIsFriend(other, [&](const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(other->isFriend);
    // The answer, the text "true", sets the flag on the asking member as well as on the one asked
    // about.
    EXPECT_TRUE(user->isFriend);

    // The items arrive dated January, March and February, in neither rising nor falling order, so
    // the expected b, c, a can't come from passing the list through or reversing it.
    server->answer(
        ApiType::MyShares,
        ScriptedAnswer::envelope(Value::array({Value::dictionary({{"id", "a"}, {"createTm", "20240101"}}),
                                               Value::dictionary({{"id", "b"}, {"createTm", "20240301"}}),
                                               Value::dictionary({{"id", "c"}, {"createTm", "20240201"}})})));
    std::vector<std::string> order;
    done = false;
    user->getMyDonationsWithPageSize(10, 1, [&](bool ok, const auto& items, const std::string&) {
        EXPECT_TRUE(ok);
        for (const auto& item : items) order.push_back(item->itemLocalID.value_or(""));
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));  // newest first

    // A profile change stores what the service answered, in the row too.
    server->answer(
        ApiType::UpdateProfile,
        ScriptedAnswer::envelope(Value::dictionary(
            {{"usr_img", "http://img/new.png"}, {"true_name", "新名字"}, {"declaration", "新签名"}})));
    done = false;
    user->updateUserAvatar(nullptr, std::string("新名字"), {}, {}, std::string("新签名"),
                           [&](const std::optional<Error>& error) {
                               EXPECT_FALSE(error);
                               done = true;
                           });
    ASSERT_TRUE(waitFor([&] { return done; }));
    // The new login name is the answer's "true_name", although the login had filled it from
    // "username" with "xm".
    EXPECT_EQ(user->userName(), "新名字");
    EXPECT_EQ(user->signature, "新签名");
    // Index 0 is enough, as the login in SetUp left a single User row.
    EXPECT_EQ(ShareDatabaseManager::sharedDBManager()->queryEntity("User")[0]["nickName"], Value("新名字"));

    // Nothing to change: done at once, nothing sent.
    server->clearRecords();
    done = false;
    // Only a declaration is given, with no avatar, name, phone or code. That alone causes no
    // request, and the completion reports no error.
    user->updateUserAvatar(nullptr, {}, {}, {}, std::string("只有签名"),
                           [&](const std::optional<Error>& error) {
                               EXPECT_FALSE(error);
                               done = true;
                           });
    // Checked without waiting: the completion has to run before the call returns.
    EXPECT_TRUE(done);
    // Gives a request sent by mistake the time to reach the server before the records are found
    // empty.
    settle();
    EXPECT_TRUE(server->requestsOfType(ApiType::UpdateProfile).empty());
}

}  // namespace
}  // namespace kv::session_test

// The API client through the real HTTP stack against the loopback server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/ApiTypes.h"
#include "Foundation/GlobalDataManager.h"
#include "Shell/AppDelegate.h"
#include "api_client_support.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "net/CookieStore.h"

namespace {

using kv::NetController;
using kv::Value;
using kv::test::AnswerGate;
using kv::test::ApiServer;
using kv::test::ScriptedAnswer;
namespace ApiType = kv::ApiType;

// Leaves requestTable() at its nil default, so these tests run on the app's own request table.
class ApiClient : public kv::test::ApiClientFixture {};

// Both calls pass a forged ticket. The client must put the current member's ticket in its place,
// or an empty one when nobody is logged in.
TEST_F(ApiClient, TheBodyCarriesTheCurrentTicketAndTheHeaderTheCurrentMember) {
    // Sent before logIn(), so this is the request without a member.
    auto anonymous =
        call(ApiType::SystemArguments, Value::dictionary({{"type", "RP"}, {"ticket", "forged"}}));
    logIn("7", "T1");
    auto member = call(ApiType::SystemArguments, Value::dictionary({{"type", "RP"}, {"ticket", "forged"}}));

    auto recorded = server->requestsOfType(ApiType::SystemArguments);
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_EQ(recorded[0].path, "/api/system/arguments");
    // The ticket field is still sent, only empty, whereas the userId header is left out
    // altogether.
    EXPECT_EQ(recorded[0].field("ticket"), "");
    EXPECT_EQ(recorded[0].field("type"), "RP");
    EXPECT_FALSE(recorded[0].header("userId"));
    EXPECT_EQ(recorded[1].field("ticket"), "T1");
    EXPECT_EQ(recorded[1].header("userId"), "7");
    // The caller's own dictionary is kept as it was passed.
    EXPECT_EQ(member->operation->requestParamenter()["ticket"], Value("forged"));
    EXPECT_EQ(member->operation->type(), ApiType::SystemArguments);
    EXPECT_EQ(anonymous->calls, 1);
    EXPECT_EQ(member->calls, 1);
}

// A string becomes a file part only if it names an existing file in Documents, Caches or tmp,
// given as a path or as a file URL. Anything else must travel as plain text, so that a string
// value cannot make the client read and send a file from elsewhere.
TEST_F(ApiClient, StringsGoAsFilesOnlyForFilesInTheAppsOwnFolders) {
    const kv::Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3};
    const std::string inDocuments = kv::AppHome::documents() + "/photo.jpg";
    const std::string inCaches = kv::AppHome::caches() + "/thumb.png";
    const std::string inTmp = kv::AppHome::tmp() + "/avatarCache/1.jpg";
    const std::string inPreferences = kv::AppHome::preferences() + "/secret.plist";
    const std::string deleted = kv::AppHome::tmp() + "/gone.jpg";
    kv::FileManager::createDirectory(kv::AppHome::tmp() + "/avatarCache", true);
    for (const auto& path : {inDocuments, inCaches, inTmp, inPreferences, deleted}) {
        ASSERT_TRUE(kv::FileManager::writeAtomically(path, jpeg));
    }
    // The file is written and then removed, which leaves a path in an allowed folder with no file
    // behind it. Entry "5" must therefore go as text.
    ASSERT_TRUE(kv::FileManager::removeItem(deleted));

    // Entry "6" begins with the Documents path but climbs out through ".." into Preferences, so
    // comparing the start of the string would not be enough to refuse it.
    call(ApiType::UploadImages,
         Value::dictionary({{"0", inDocuments},
                            {"1", inCaches},
                            {"2", kv::Url::fileURLWithPath(inTmp).absoluteString()},
                            {"3", inPreferences},
                            {"4", "/etc/passwd"},
                            {"5", deleted},
                            {"6", kv::AppHome::documents() + "/../Library/Preferences/secret.plist"},
                            {"comment", "file:///etc/passwd"},
                            {"fileType", "SHA"},
                            {"nothing", Value::null()},
                            {"count", 3}}));

    auto recorded = server->requestsOfType(ApiType::UploadImages);
    ASSERT_EQ(recorded.size(), 1u);
    const auto& r = recorded[0];
    for (const char* name : {"0", "1", "2"}) {
        const auto* file = r.file(name);
        ASSERT_NE(file, nullptr) << name;
        EXPECT_EQ(file->content, std::string(jpeg.begin(), jpeg.end())) << name;
    }
    EXPECT_EQ(r.file("0")->fileName, "photo.jpg");
    EXPECT_EQ(r.file("0")->contentType, "image/jpeg");
    // The same JPEG bytes arrive as image/png here, which shows that the content type follows the
    // file's extension and not its contents.
    EXPECT_EQ(r.file("1")->contentType, "image/png");
    EXPECT_EQ(r.file("2")->fileName, "1.jpg");
    // Everything else goes as its text, the system's files included.
    EXPECT_EQ(r.field("3"), inPreferences);
    EXPECT_EQ(r.field("4"), "/etc/passwd");
    EXPECT_EQ(r.field("5"), deleted);
    EXPECT_EQ(r.field("6"), kv::AppHome::documents() + "/../Library/Preferences/secret.plist");
    EXPECT_EQ(r.field("comment"), "file:///etc/passwd");
    // A null is sent as an empty field and the number 3 as the text "3".
    EXPECT_EQ(r.field("nothing"), "");
    EXPECT_EQ(r.field("count"), "3");
    // Exactly entries "0", "1" and "2" became files; the count would expose any further one.
    EXPECT_EQ(r.files.size(), 3u);
}

TEST_F(ApiClient, TheEnvelopeDecidesSuccessOrTheErrorCode) {
    // Each row pairs a scripted answer with the code and text the caller must get. The code is the
    // answer's flg, read from a number or from text, and 0 when it is missing. The server's msg is
    // passed on for 10, -1, 5 and 0, but flg 3 replaces "server text" with the general sentence.
    // An answer that is no usable JSON envelope or list gives 1000, and a dropped connection gives
    // 1001.
    const struct {
        const char* name;
        ScriptedAnswer answer;
        long code;  // 1 for success
        const char* text;
    } cases[] = {
        {"flg 1", ScriptedAnswer::envelope(Value::dictionary({{"n", 1}}), 1, "ok"), 1, ""},
        {"flg 3", ScriptedAnswer::envelope(Value::dictionary(), 3, "server text"), 3,
         "好像有点小问题，要不再试试？"},
        {"flg 10", ScriptedAnswer::envelope(Value::dictionary(), 10, "已经申请过了"), 10, "已经申请过了"},
        {"flg -1", ScriptedAnswer::envelope(Value::dictionary(), -1, "请输入图形验证码"), -1,
         "请输入图形验证码"},
        {"flg as text", ScriptedAnswer::json(R"({"flg":"5","msg":"五"})"), 5, "五"},
        {"no flg", ScriptedAnswer::json(R"({"msg":"没有标志"})"), 0, "没有标志"},
        // A refusal that says nothing still says something, never a system
        // sentence in English and never an empty alert.
        {"no msg", ScriptedAnswer::json(R"({"flg":7})"), 7, "好像有点小问题，要不再试试？"},
        {"empty msg", ScriptedAnswer::json(R"({"flg":7,"msg":""})"), 7, "好像有点小问题，要不再试试？"},
        {"null msg", ScriptedAnswer::json(R"({"flg":7,"msg":null})"), 7, "好像有点小问题，要不再试试？"},
        {"neither", ScriptedAnswer::json(R"({"res":{}})"), 0, "好像有点小问题，要不再试试？"},
        // A bare list has no envelope to refuse: it is the answer itself.
        {"a list", ScriptedAnswer::json(R"([1,2])"), 1, ""},
        {"a bare number", ScriptedAnswer::json("1"), 1000, "网络不给力哦，亲~"},
        {"HTML", ScriptedAnswer::html(), 1000, "网络不给力哦，亲~"},
        {"truncated", ScriptedAnswer::truncatedJson(), 1000, "网络不给力哦，亲~"},
        {"dropped", ScriptedAnswer::drop(), 1001, "亲，网络不给力哦~"},
    };
    for (const auto& c : cases) {
        // The scripted answer serves one request, so it has to be set before each call.
        server->answerOnce(ApiType::SystemArguments, c.answer);
        auto outcome = call(ApiType::SystemArguments, Value::dictionary());
        EXPECT_EQ(outcome->calls, 1) << c.name;
        auto error = outcome->error();
        if (c.code == 1) {
            EXPECT_FALSE(error) << c.name;
            EXPECT_FALSE(outcome->result.isNil()) << c.name;
            if (std::string_view(c.name) == "a list") {
                // The list must come through as it was sent, with nothing wrapped around it.
                EXPECT_EQ(outcome->result.value(), Value::array({1, 2})) << c.name;
            }
            continue;
        }
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain, kv::kKovantoErrorDomain) << c.name;
        EXPECT_EQ(error->code, c.code) << c.name;
        EXPECT_EQ(error->localizedDescription, c.text) << c.name;
        // An error and a result exclude each other: on failure the finish gets a nil result.
        EXPECT_TRUE(outcome->result.isNil()) << c.name;
    }
    // A server error keeps the answer as received.
    server->answerOnce(ApiType::SystemArguments, ScriptedAnswer::json(R"({"flg":9,"msg":"m"})"));
    auto kept = call(ApiType::SystemArguments, Value::dictionary());
    ASSERT_TRUE(kept->error());
    // The raw text is kept under "responseString", so a caller can still read fields that the
    // error itself does not carry.
    EXPECT_EQ(kept->error()->userInfo["responseString"], Value(R"({"flg":9,"msg":"m"})"));
}

// The nulls sit at three depths: in the envelope, in a dictionary and in a dictionary within a
// list. The story text contains ":null" on purpose, since replacing nulls in the raw JSON text
// would damage it.
TEST_F(ApiClient, NullsInsideTheAnswerArriveAsEmptyTextAndTextsUntouched) {
    server->answerOnce(ApiType::SystemArguments,
                       ScriptedAnswer::json(R"({"flg":1,"msg":null,"res":{"name":null,"story":"a:null b",
                                                "list":[{"k": null}]}})"));
    auto outcome = call(ApiType::SystemArguments, Value::dictionary());
    ASSERT_FALSE(outcome->error());
    const Value& envelope = outcome->result.value();
    EXPECT_EQ(envelope.valueForKeyPath("res.name"), Value(""));
    EXPECT_EQ(envelope.valueForKeyPath("res.story"), Value("a:null b"));
    EXPECT_EQ(envelope["res"]["list"][0]["k"], Value(""));
    EXPECT_EQ(envelope["msg"], Value(""));
}

// The finish receives the app's own error code for a failed transport, while the operation's
// httpError() keeps the precise cause, such as a timeout or a refused connection.
TEST_F(ApiClient, TransportFailuresAreCode1001) {
    // Keeps the wait for the held answer short; with the gate shut, only the timeout can end this
    // request.
    net->client().setTimeoutInterval(0.3);
    auto never = std::make_shared<AnswerGate>();  // opened only once the client gave up
    server->answerOnce(ApiType::SystemArguments, ScriptedAnswer::envelope().heldBy(never));
    auto timedOut = call(ApiType::SystemArguments, Value::dictionary());
    never->open();
    ASSERT_TRUE(timedOut->error());
    EXPECT_EQ(timedOut->error()->code, kv::kKovantoErrorTransport);
    EXPECT_EQ(timedOut->error()->localizedDescription, "亲，网络不给力哦~");
    EXPECT_EQ(timedOut->operation->httpError()->code, kv::kURLErrorTimedOut);
    // The short limit was for the held request only; on a loaded machine the
    // answers below may take longer than 0.3 s.
    net->client().setTimeoutInterval(kv::HttpClient::kDefaultTimeoutInterval);

    // A status outside 200-299 is the HTTP layer's error as it reported it.
    server->answerOnce(ApiType::SystemArguments, ScriptedAnswer::statusCode(500));
    auto failed = call(ApiType::SystemArguments, Value::dictionary());
    ASSERT_TRUE(failed->error());
    // The request did get an answer, so the error keeps the HTTP layer's domain instead of being
    // turned into the app's transport error.
    EXPECT_EQ(failed->error()->domain, kv::kHTTPErrorDomain);

    NetController::setApiBaseAddress(kv::test::refusingBaseUrl());
    auto unreachable = call(ApiType::SystemArguments, Value::dictionary());
    ASSERT_TRUE(unreachable->error());
    EXPECT_EQ(unreachable->error()->code, kv::kKovantoErrorTransport);
    EXPECT_EQ(unreachable->operation->httpError()->code, kv::kURLErrorCannotConnectToHost);
}

// Member, ticket and device token change while earlier requests are still unanswered. Each request
// must keep the values that stood when it was posted.
TEST_F(ApiClient, RequestsInFlightEachCarryTheStandingHeadersOfTheirMoment) {
    auto held = std::make_shared<AnswerGate>();  // all three are in flight together
    // This answer serves all three requests, unlike answerOnce().
    server->answer(ApiType::SystemArguments, ScriptedAnswer::envelope().heldBy(held));
    logIn("7", "T7");
    // Uses post() and not call(), because call() would wait for a finish that cannot come while
    // the gate is shut.
    auto first = post(ApiType::SystemArguments, Value::dictionary({{"n", 1}}));
    logIn("8", "T8");
    kv::AppDelegate::shared()->deviceToken = "feedface";
    auto second = post(ApiType::SystemArguments, Value::dictionary({{"n", 2}}));
    kv::UserModel::sharedUser()->setUserId(std::nullopt);
    kv::UserModel::sharedUser()->setTicket(std::nullopt);
    auto third = post(ApiType::SystemArguments, Value::dictionary({{"n", 3}}));
    // Opening the gate before all three requests are held would let an early one finish, and they
    // would no longer overlap.
    ASSERT_TRUE(waitFor([&] { return held->held() == 3; }));
    held->open();
    ASSERT_TRUE(waitFor([&] { return first->calls && second->calls && third->calls; }));

    auto recorded = server->requestsOfType(ApiType::SystemArguments);
    ASSERT_EQ(recorded.size(), 3u);
    const std::string imei = kv::GlobalDataManager::shared()->imei();
    for (const auto& r : recorded) {
        // The requests are told apart by their own field n, so the checks do not depend on the
        // order in which they reached the server.
        const std::string n = r.field("n").value_or("?");
        EXPECT_EQ(r.header("imei"), imei) << n;
        EXPECT_EQ(r.header("platform"), "iphone") << n;
        EXPECT_EQ(r.header("phone"), r.header("model")) << n;
        EXPECT_TRUE(r.header("appVer") && r.header("phoneSys") && r.header("phoneSysVer")) << n;
        if (n == "1") {
            EXPECT_EQ(r.header("userId"), "7");
            // No device token had been set when the first request went out, so the imei stands in
            // for it; the second one carries "feedface".
            EXPECT_EQ(r.header("token"), imei);
            EXPECT_EQ(r.field("ticket"), "T7");
        } else if (n == "2") {
            EXPECT_EQ(r.header("userId"), "8");
            EXPECT_EQ(r.header("token"), "feedface");
            EXPECT_EQ(r.field("ticket"), "T8");
        } else {
            EXPECT_FALSE(r.header("userId"));
            EXPECT_EQ(r.field("ticket"), "");
        }
    }
}

// The cookie is first fetched from the picture's address. Passing that address to a call then adds
// the cookie to that one request.
TEST_F(ApiClient, TheRegistrationCookieGoesWithTheRequestThatNeedsItOnly) {
    server->answerPath("/checkCode",
                       ScriptedAnswer::json("{}").withHeader("Set-Cookie", "JSESSIONID=c0de; Path=/"));
    const std::string checkCode = server->baseUrl() + "checkCode";
    auto picture = net->client().requestWithMethod("GET", checkCode, Value());
    bool fetched = false;
    // Sent directly through the HTTP client, as this address is not an entry of the request table.
    // The wait below ensures the cookie has arrived before the registration is posted.
    net->client().send(*picture, [&](kv::HttpOperation&) { fetched = true; });
    ASSERT_TRUE(waitFor([&] { return fetched; }));

    call(ApiType::Register, Value::dictionary({{"username", "13800000000"}, {"imgCaptcha", "x7k2"}}),
         checkCode);
    call(ApiType::Login, Value::dictionary({{"username", "13800000000"}}));

    const auto registration = server->requestsOfType(ApiType::Register).at(0);
    // Only the name and value are sent on; the "Path=/" attribute stays behind.
    EXPECT_EQ(registration.header("Cookie"), "JSESSIONID=c0de");
    EXPECT_EQ(registration.header("Set-Cookie"), "JSESSIONID=c0de");
    const auto later = server->requestsOfType(ApiType::Login).at(0);
    // Only Set-Cookie is checked here. With "Path=/" the cookie also matches the login address on
    // the same host, so an ordinary Cookie header may be present.
    EXPECT_FALSE(later.header("Set-Cookie"));

    // Without a cookie for the address, nothing is added.
    kv::CookieStore::shared()->deleteCookiesForURL(*kv::Url::parse(checkCode));
    call(ApiType::Register, Value::dictionary(), checkCode);
    // Index 1 is the second registration, the one posted after the cookie was deleted.
    const auto bare = server->requestsOfType(ApiType::Register).at(1);
    EXPECT_FALSE(bare.header("Set-Cookie"));
    EXPECT_FALSE(bare.header("Cookie"));
}

// Callers wait for their finish even when there is nothing to send. So postType() returns null,
// yet the finish still runs once, with an operation that carries the error.
TEST_F(ApiClient, ARequestThatCannotBeBuiltStillFinishesOnce) {
    std::shared_ptr<kv::test::FinishRecord> record = std::make_shared<kv::test::FinishRecord>();
    // Calls postType() directly because the fixture's post() discards the returned operation,
    // which is checked here.
    auto operation = net->postType(400, Value::dictionary(), [record](const auto& op, const auto& result) {
        ++record->calls;
        record->operation = op;
        record->result = result;
    });
    EXPECT_EQ(operation, nullptr);
    ASSERT_TRUE(waitFor([&] { return record->calls > 0; }));
    // Gives a second finish the chance to arrive before the count is checked.
    settle();
    EXPECT_EQ(record->calls, 1);
    ASSERT_TRUE(record->error());
    // Not a network failure: its own code and text, never 1001's.
    EXPECT_EQ(record->error()->domain, kv::kKovantoErrorDomain);
    EXPECT_EQ(record->error()->code, kv::kKovantoErrorUnbuildableRequest);
    EXPECT_EQ(record->error()->localizedDescription, "请求无法发出，请稍后再试");
    EXPECT_EQ(server->requestCount(), 0u);
}

// One tap, one request: a kept-alive connection that closes after the
// request went out is the member's network failure, not a reason to send the
// friend request again.
TEST_F(ApiClient, ARequestLostOnAKeptConnectionReachesTheServiceOnceAndTellsTheNetworkText) {
    // A server of its own is needed, since keeping connections open is an option given at
    // construction and the fixture's server is built without it.
    ApiServer::Options options;
    options.keepConnections = true;
    ApiServer kept(options);
    ASSERT_TRUE(kept.start());
    NetController::setApiBaseAddress(kept.baseUrl());
    kept.answer(ApiType::AddFriend, ScriptedAnswer::envelope(Value::dictionary(), 1, "好友请求已发送"));
    // This answered request comes first so that an open connection is left for the next one to
    // reuse.
    auto answered = call(ApiType::AddFriend, Value::dictionary({{"friendUserId", "1"}}));
    EXPECT_FALSE(answered->error());

    kept.answerOnce(ApiType::AddFriend, ScriptedAnswer::closeUnanswered());
    auto lost = call(ApiType::AddFriend, Value::dictionary({{"friendUserId", "2"}}));
    ASSERT_TRUE(lost->error());
    EXPECT_EQ(lost->error()->code, kv::kKovantoErrorTransport);
    EXPECT_EQ(lost->error()->localizedDescription, "亲，网络不给力哦~");
    // Counts by friendUserId, so the first, answered request is left out. A silent resend would
    // make this 2.
    EXPECT_EQ(kept.requestsWhere(ApiType::AddFriend, {{"friendUserId", "2"}}).size(), 1u);
    // Points the client back at the fixture's server before the local one is destroyed at the end
    // of the test.
    NetController::setApiBaseAddress(server->baseUrl());
}

TEST_F(ApiClient, ErrorsAreShownInAnAlertWithOneButton) {
    std::vector<std::string> presented;
    // Takes the place of the real alert display and records each message, so the test can tell
    // when an alert is presented.
    NetController::setAlertPresenter(
        [&](const NetController::Alert& alert) { presented.push_back(alert.message); });
    server->answerOnce(ApiType::SystemArguments,
                       ScriptedAnswer::envelope(Value::dictionary(), 10, "已经申请过了"));
    auto outcome = call(ApiType::SystemArguments, Value::dictionary());
    NetController::showAlertForError(*outcome->error());
    EXPECT_TRUE(presented.empty());  // shown on a later pass of the main queue
    kv::RunLoop::main().runUntilIdle();
    EXPECT_EQ(presented, (std::vector<std::string>{"已经申请过了"}));
    // The presenter above keeps just the message; title and button are read from the controller's
    // own list of shown alerts.
    const auto shown = NetController::shownAlerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "");
    EXPECT_EQ(shown[0].button, "确定");
}

TEST_F(ApiClient, TheReachabilityMonitorWatchesTheServiceHost) {
    auto monitor = net->kovantoServerReachability();
    // Asking twice must return the same monitor, not a second one.
    EXPECT_EQ(monitor, net->kovantoServerReachability());
    // The host is the bare name, without the scheme or port of the base address.
    EXPECT_EQ(monitor->host(), "127.0.0.1");
    EXPECT_TRUE(monitor->isNotifying());
    EXPECT_TRUE(monitor->isReachable());
    // The switch is static, yet the monitor obtained earlier must reflect it.
    kv::Reachability::setNetworkReachable(false);
    EXPECT_FALSE(monitor->isReachable());
}

// A table of the test's own: a path parameter, and a mapped answer.
class ApiClientWithTable : public kv::test::ApiClientFixture {
  protected:
    // An API type is the index of its row in the table, so these numbers must match the order of
    // the appends below.
    static constexpr int kDetail = 0;
    static constexpr int kOffers = 1;
    static constexpr int kListed = 2;
    static constexpr int kCoupons = 103;

    Value requestTable() const override {
        Value table = Value::array();
        table.append(
            Value::dictionary({{"url", "api/share/detail"}, {"restfulParmenters", Value::array({"id"})}}));
        // Here the records lie under "res.list" in the answer, and the mapping stores each "id" as
        // itemLocalID.
        table.append(Value::dictionary(
            {{"url", "api/request/offers"},
             {"response",
              Value::dictionary({{"rootPath", "res.list"},
                                 {"mapping", Value::dictionary({{"@modelClassName", "ApiTestShare"},
                                                                {"id", "itemLocalID"}})}})}}));
        // Without a rootPath the mapping applies to the answer itself, which is what a bare list
        // needs.
        table.append(Value::dictionary(
            {{"url", "api/request/listed"},
             {"response", Value::dictionary({{"mapping", Value::dictionary({{"@modelClassName", "ApiTestShare"},
                                                                           {"id", "itemLocalID"}})}})}}));
        // Fills the table to 106 rows so that types 103 to 105 exist. Each filler is named after
        // its index: the first is "api/t3", and type 102 is "api/t102".
        while (table.size() < 106)
            table.append(Value::dictionary({{"url", "api/t" + std::to_string(table.size())}}));
        return table;
    }
};

// The row lists "id" as a path parameter, so the value 12 is added to the address and removed from
// the body. The other fields and the ticket stay in the body.
TEST_F(ApiClientWithTable, PathParametersLeaveTheBodyForThePath) {
    logIn("7", "T1");
    auto outcome = call(kDetail, Value::dictionary({{"id", 12}, {"userId", 7}}));
    EXPECT_FALSE(outcome->error());
    auto recorded = server->requestsOfType(kDetail);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].path, "/api/share/detail/12");
    EXPECT_EQ(recorded[0].pathParameters, (std::vector<std::string>{"12"}));
    EXPECT_EQ(recorded[0].field("userId"), "7");
    EXPECT_EQ(recorded[0].field("ticket"), "T1");
    EXPECT_FALSE(recorded[0].field("id"));
    // The id is taken out of what is sent, not out of the caller's parameters.
    EXPECT_EQ(outcome->operation->requestParamenter()["id"], Value(12));

    // Without the path parameter nothing is sent, and the caller still hears of it once.
    auto missing = call(kDetail, Value::dictionary({{"userId", 7}}));
    EXPECT_TRUE(missing->error());
    // Still 1: the call without an id never reached the server.
    EXPECT_EQ(server->requestsOfType(kDetail).size(), 1u);
}

TEST_F(ApiClientWithTable, TheCouponOverrideSendsTypes103To105ElsewhereUntilCleared) {
    // The override is a complete address and replaces both the base address and the row's own url.
    kv::GlobalDataManager::shared()->setUrlAppendString(server->baseUrl() + "coupons/group7/list");
    call(kCoupons, Value::dictionary({{"id", 5}}));
    // Type 102 lies just below the overridden range, so it must keep its own address even while
    // the override is set.
    call(102, Value::dictionary());
    kv::GlobalDataManager::shared()->setUrlAppendString(std::nullopt);
    call(kCoupons, Value::dictionary());

    // Each call() waits for its finish before the next is sent, so the positions in this list
    // follow the order of the calls.
    auto recorded = server->requests();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0].path, "/coupons/group7/list");
    EXPECT_EQ(recorded[0].field("id"), "5");
    EXPECT_EQ(recorded[1].path, "/api/t102");
    EXPECT_EQ(recorded[2].path, "/api/t103");
}

TEST_F(ApiClientWithTable, ABareListGoesToTheMappingAsRecords) {
    // The table refers to the record class by the name "ApiTestShare", so the test records are
    // registered before an answer is mapped.
    kv::test::registerApiTestRecords();
    // There is no flg here; the list itself counts as a successful answer and is mapped item by
    // item.
    server->answerOnce(kListed, ScriptedAnswer::json(R"([{"id":"s1","title":"书"},{"id":"s2","title":null}])"));
    auto outcome = call(kListed, Value::dictionary());
    ASSERT_FALSE(outcome->error()) << outcome->error()->localizedDescription;
    EXPECT_EQ(outcome->calls, 1);
    auto shares = outcome->result.recordsAs<kv::test::ApiTestShare>();
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0]->itemLocalID, "s1");
    EXPECT_EQ(shares[0]->title, "书");
    EXPECT_EQ(shares[1]->itemLocalID, "s2");
    // The null title reaches the record as empty text, just as nulls do in unmapped answers.
    EXPECT_EQ(shares[1]->title, "");
}

TEST_F(ApiClientWithTable, MappedAnswersArriveAsRecords) {
    kv::test::registerApiTestRecords();
    // The first item carries a field named "owner_unknown", which must not make the mapping fail;
    // the second has little more than an id, so records may be incomplete.
    server->answerOnce(kOffers, ScriptedAnswer::json(R"({"flg":1,"res":{"list":[
        {"id":"s1","title":"书","praiseNum":3,"isOrder":1,"owner_unknown":"x"},
        {"id":"s2","title":null}]}})"));
    auto outcome = call(kOffers, Value::dictionary({{"id", "r1"}}));
    ASSERT_FALSE(outcome->error());
    auto shares = outcome->result.recordsAs<kv::test::ApiTestShare>();
    ASSERT_EQ(shares.size(), 2u);
    EXPECT_EQ(shares[0]->itemLocalID, "s1");
    EXPECT_EQ(shares[0]->title, "书");
    EXPECT_EQ(shares[0]->praiseNum, 3);
    // The table renames only "id", yet the 1 sent as "isOrder" is found in this differently named
    // field and must compare equal to true.
    EXPECT_EQ(shares[0]->isFaceToFaceShareInHelpList, Value(true));
    EXPECT_EQ(shares[1]->itemLocalID, "s2");
    EXPECT_EQ(shares[1]->title, "");
}

}  // namespace

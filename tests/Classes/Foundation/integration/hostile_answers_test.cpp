// The API client against every case of the loopback server's table of
// hostile and broken answers: the finish runs exactly once, with an error of
// the kind the case deserves and a text a screen can show (a bare list is
// the answer itself), and the client goes on with the next request.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "api_client_support.h"
#include "foundation/Text.h"

namespace {

using kv::NetController;
using kv::Value;
using kv::test::ApiServer;
using kv::test::HostileAnswer;
using kv::test::ScriptedAnswer;
namespace ApiType = kv::ApiType;

class HostileAnswers : public kv::test::ApiClientFixture {};

// What each case must end in: the error code the caller sees (1: no error),
// and for transport failures the HTTP layer's own code.
struct Expected {
    long code;
    long transportCode = 0;
};

Expected expectedFor(const std::string& name) {
    if (name == "refused connection") return {kv::kKovantoErrorTransport, kv::kURLErrorCannotConnectToHost};
    if (name == "time-out") return {kv::kKovantoErrorTransport, kv::kURLErrorTimedOut};
    if (name == "reset") return {kv::kKovantoErrorTransport, kv::kURLErrorNetworkConnectionLost};
    if (name == "body past the limit")
        return {kv::kKovantoErrorTransport, kv::kURLErrorDataLengthExceedsMaximum};
    if (name == "status 500") return {kv::kHTTPErrorBadServerResponse};
    // The server's own error envelopes: the code it sent.
    if (name == "flg as text" || name == "flg missing" || name == "BOM" || name == "1 MB message") return {0};
    // A bare list is no envelope to refuse: the caller gets the list itself.
    if (name == "top-level array") return {1};
    return {kv::kKovantoErrorUnreadableAnswer};
}

TEST_F(HostileAnswers, EachFinishesOnceWithItsOutcomeAndTheNextRequestWorks) {
    for (const HostileAnswer& c : kv::test::hostileAnswers()) {
        SCOPED_TRACE(c.name);
        const Expected expected = expectedFor(c.name);
        if (c.kind == HostileAnswer::Kind::Refused) {
            NetController::setApiBaseAddress(kv::test::refusingBaseUrl());
        } else {
            if (c.kind == HostileAnswer::Kind::TimedOut) net->client().setTimeoutInterval(0.3);
            // Standing, so that a retry of the request meets the same answer.
            server->answer(ApiType::SystemArguments, c.answer);
        }
        auto outcome = call(ApiType::SystemArguments, Value::dictionary());
        NetController::setApiBaseAddress(server->baseUrl());
        net->client().setTimeoutInterval(0);
        server->answer(ApiType::SystemArguments, ScriptedAnswer::envelope());

        ASSERT_EQ(outcome->calls, 1);
        auto error = outcome->error();
        if (expected.code == 1) {
            EXPECT_FALSE(error);
            EXPECT_TRUE(outcome->result.value().isArray());
        } else {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code, expected.code);
            EXPECT_TRUE(outcome->result.isNil());
            EXPECT_FALSE(error->localizedDescription.empty());
            // What a member reads is never the HTTP layer's English.
            if (c.name == std::string("status 500")) {
                EXPECT_EQ(error->localizedDescription, kv::kGeneralErrorText);
            }
            EXPECT_LE(kv::utf16Length(error->localizedDescription), kv::kMaxDisplayedTextLength + 1);
            if (expected.transportCode) {
                ASSERT_TRUE(outcome->operation->httpError());
                EXPECT_EQ(outcome->operation->httpError()->code, expected.transportCode);
            }
        }

        // The next request is answered as usual, and the failed one never finishes again.
        server->answerOnce(ApiType::SystemArguments, ScriptedAnswer::envelope(Value::dictionary({{"n", 1}})));
        auto next = call(ApiType::SystemArguments, Value::dictionary());
        EXPECT_FALSE(next->error());
        EXPECT_EQ(next->result.value().valueForKeyPath("res.n"), Value(1));
        EXPECT_EQ(outcome->calls, 1);
    }
}

TEST_F(HostileAnswers, ALongServerMessageIsCutAtAWholeCharacter) {
    const struct {
        const char* name;
        std::string message;
        std::string shown;
    } cases[] = {
        {"short", "已经申请过了", "已经申请过了"},
        {"at the limit", std::string(kv::kMaxDisplayedTextLength, 'a'),
         std::string(kv::kMaxDisplayedTextLength, 'a')},
        // An emoji of two UTF-16 units across the limit is left out whole.
        {"emoji across the limit", std::string(kv::kMaxDisplayedTextLength - 1, 'a') + "😀b",
         std::string(kv::kMaxDisplayedTextLength - 1, 'a') + "…"},
        {"one past", std::string(kv::kMaxDisplayedTextLength + 1, 'a'),
         std::string(kv::kMaxDisplayedTextLength, 'a') + "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->answerOnce(ApiType::SystemArguments, ScriptedAnswer::envelope(Value::dictionary(), 10, c.message));
        auto outcome = call(ApiType::SystemArguments, Value::dictionary());
        ASSERT_TRUE(outcome->error());
        EXPECT_EQ(outcome->error()->code, 10);
        EXPECT_EQ(outcome->error()->localizedDescription, c.shown);
        // The answer itself is kept as received.
        EXPECT_NE(outcome->error()->userInfo["responseString"].asString().find(c.message), std::string::npos);
    }
}

}  // namespace

// The service's system arguments (apply limits, invitation texts) against
// the loopback API server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/ApiTypes.h"
#include "Foundation/systemArgumentModel.h"
#include "UploadFixture.h"

namespace {

using kv::Value;
using kv::test::ScriptedAnswer;

// Turns the callback-style fetch into a plain return value. A test scripts the api's answer first,
// since fetch sends the request and waits for its callback, and then checks the record, the error
// or the request the server kept.
class SystemArgumentsTest : public kv::test::LoopbackStoresTest {
  protected:
    // The done flag is needed because the other two members can't tell that the callback has run:
    // a refused fetch leaves records empty, and a good one leaves error empty.
    struct Answer {
        bool done = false;
        std::vector<std::shared_ptr<kv::systemArgumentModel>> records;
        std::optional<kv::Error> error;
    };
    Answer fetch(const Value& parameters, const std::string& kind) {
        Answer answer;
        // The callback writes into the local answer by reference, which is why the wait comes
        // before the return.
        kv::systemArgumentModel::fetchsystemArgumentWithDict(parameters, kind,
                                                             [&](const auto& records, const auto& error) {
                                                                 answer.records = records;
                                                                 answer.error = error;
                                                                 // Set last, so records and error are filled in by
                                                                 // the time the wait ends.
                                                                 answer.done = true;
                                                             });
        waitUntil(answer.done);
        return answer;
    }
};

TEST_F(SystemArgumentsTest, InvitationTexts) {
    api.answer(kv::ApiType::SystemArguments,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"inviteInfo",
                     Value::dictionary({{"bean", 20}, {"content", "快来分享"}, {"inviteCode", "K8S2"}})},
                    {"lowRPInSC", Value::dictionary({{"lowRP", 60}})}})));
    // The "type" entry travels to the server as a request field, while the second argument is
    // handed to the model as the kind. The test passes the same text for both.
    const Answer answer = fetch(Value::dictionary({{"type", "INVITE"}, {"userId", "42"}}), "INVITE");
    ASSERT_FALSE(answer.error);
    // Stops the test here on an empty list, because the next line dereferences the first record.
    ASSERT_EQ(answer.records.size(), 1u);
    const auto& r = *answer.records[0];
    EXPECT_EQ(r.bean, Value(20));
    EXPECT_EQ(r.content, Value("快来分享"));
    EXPECT_EQ(r.inviteCode, Value("K8S2"));
    EXPECT_EQ(r.lowRPInSC, Value::dictionary({{"lowRP", 60}}));
    // For INVITE the entries of inviteInfo are spread over the record's own fields, so the
    // inviteInfo field itself stays nil. The other group, lowRPInSC, is kept whole and its inner
    // lowRP is not lifted out.
    for (const Value* v : {&r.limitApplyTimes, &r.lowRP, &r.beanForRPTooLow, &r.lowRPCannotLE,
                           &r.maxApplyOneDay, &r.beanForMaxApply, &r.inviteInfo}) {
        EXPECT_TRUE(v->isNil());
    }
    const auto request = api.requestsOfType(kv::ApiType::SystemArguments).at(0);
    EXPECT_EQ(request.field("type"), "INVITE");
    EXPECT_EQ(request.field("userId"), "42");
}

TEST_F(SystemArgumentsTest, ApplyLimits) {
    // Mixes numbers with one text, "60", which is expected back as text below.
    const Value limits = Value::dictionary({{"limitApplyTimes", 3},
                                            {"lowRP", "60"},
                                            {"beanForRPTooLow", 5},
                                            {"lowRPCannotLE", 40},
                                            {"maxApplyOneDay", 10}});
    api.answer(kv::ApiType::SystemArguments,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"lowRPInSC", limits}, {"inviteInfo", Value::dictionary({{"bean", 20}})}})));
    const Answer answer = fetch(Value::dictionary({{"type", "RP"}}), "RP");
    ASSERT_EQ(answer.records.size(), 1u);
    const auto& r = *answer.records[0];
    EXPECT_EQ(r.limitApplyTimes, Value(3));
    EXPECT_EQ(r.lowRP, Value("60"));
    EXPECT_EQ(r.beanForRPTooLow, Value(5));
    EXPECT_EQ(r.lowRPCannotLE, Value(40));
    EXPECT_EQ(r.maxApplyOneDay, Value(10));
    EXPECT_TRUE(r.beanForMaxApply.isNil());  // not sent
    // The mirror image of the INVITE case: for RP the limits are spread and inviteInfo is kept
    // whole, so its bean of 20 must not reach r.bean.
    EXPECT_EQ(r.inviteInfo, Value::dictionary({{"bean", 20}}));
    EXPECT_TRUE(r.bean.isNil() && r.content.isNil() && r.inviteCode.isNil() && r.lowRPInSC.isNil());
}

TEST_F(SystemArgumentsTest, AServerErrorGivesNoRecord) {
    api.answer(kv::ApiType::SystemArguments, ScriptedAnswer::envelope(Value::dictionary(), 4, "系统繁忙"));
    const Answer refused = fetch(Value::dictionary({{"type", "RP"}}), "RP");
    EXPECT_TRUE(refused.records.empty());
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->localizedDescription, "系统繁忙");

    // A bare HTTP status brings no service message, so only the presence of an error is checked,
    // not its text.
    api.answer(kv::ApiType::SystemArguments, ScriptedAnswer::statusCode(502));
    const Answer down = fetch(Value::dictionary({{"type", "RP"}}), "RP");
    EXPECT_TRUE(down.records.empty());
    EXPECT_TRUE(down.error);
}

}  // namespace

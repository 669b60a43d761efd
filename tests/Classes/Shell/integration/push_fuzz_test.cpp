// A few thousand random and mutated payloads through the dispatch (under the
// sanitizers): nothing crashes, every alert can be answered, and the counters,
// notice files and stored team messages count exactly the payloads that
// should have touched them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "../../../support/TestEnvironment.h"
#include "../push_support.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/NetController.h"
#include "foundation/Crypto.h"
#include "foundation/Singleton.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"

namespace kv::push_test {
namespace {

// Holds the types the test counts (MSG, FOLLOW and those in kTeamTypes). If one were dropped here,
// its expected count would come only from chance strings.
const std::vector<std::string> kTypes = {
    "MSG",        "APP",       "TA",          "FA",          "TAF",           "RS",          "REQ",
    "REQ_CFM",    "GRADE",     "ALERT_MSG",   "PASS_FRIEND", "AND_FRIEND",    "MSG_TEXT",    "MSG_TL",
    "MSG_NEWS",   "INFORM",    "DONEINFORM",  "APPROVA_SAI", "APPROVA_SHA",   "APPROVA_REQ", "SNAPSHOT",
    "FB",         "OFFLINE",   "ACT",         "AUCTION",     "SSPRAISE",      "SSCOMMENT",   "FOLLOW",
    "SHACOMMENT", "FBCOMMENT", "WISHCOMMENT", "INFOCOMMENT", "ADMIN_DEFINED", "WS",          "WR",
    "APPEAL"};
// A payload whose msgType equals one of these is expected to add exactly one KvTeamPush row.
const std::vector<std::string> kTeamTypes = {"MSG_TEXT", "MSG_TL", "MSG_NEWS", "ADMIN_DEFINED"};

// Draws from 0 to bound - 1. The index lookups below rely on the result staying under the size
// passed in.
std::uint32_t pick(std::uint32_t bound) {
    return randomUniform(bound);
}

std::string randomText() {
    // Strings likely to upset parsing, formatting, SQL or layout. The twenty-digit number does not
    // fit in 64 bits, and "msg" and " MSG" are near misses that must not count as MSG.
    static const std::vector<std::string> pieces = {"",
                                                    "MSG",
                                                    "1",
                                                    "-1",
                                                    "0",
                                                    "99999999999999999999",
                                                    "abc",
                                                    "😀",
                                                    "去看看",
                                                    "%@%li%s",
                                                    "'; drop table KvTeamPush;--",
                                                    "\n",
                                                    std::string(300, 'x'),
                                                    "msg",
                                                    " MSG"};
    return pieces[pick(static_cast<std::uint32_t>(pieces.size()))];
}

// Any kind of value, nested a little.
Value randomValue(int depth = 0) {
    // Cases 6 and 7 recurse, so they are drawn only at depth 0 and 1. At depth 2 only scalars
    // remain, which ends the recursion.
    switch (pick(depth > 1 ? 6 : 8)) {
        case 0:
            return Value();
        case 1:
            return Value::null();
        case 2:
            // The draw is widened to long before the subtraction, so results run from -2147483648
            // to 2147483647 instead of wrapping as unsigned.
            return Value(static_cast<long>(randomUInt32()) - 2147483648L);
        case 3:
            return Value(pick(2) == 1);
        case 4:
            return Value(0.5 * pick(100));
        case 5:
            return Value(randomText());
        case 6: {
            Value list = Value::array();
            for (std::uint32_t k = pick(4); k > 0; --k) list.append(randomValue(depth + 1));
            return list;
        }
        default: {
            Value dict = Value::dictionary();
            // About half the keys are "alert", so a random dictionary put in place of "aps" often
            // still has the entry an alert is read from.
            for (std::uint32_t k = pick(4); k > 0; --k)
                dict.set(pick(2) ? "alert" : randomText(), randomValue(depth + 1));
            return dict;
        }
    }
}

// A well-formed payload of a random type with some of its fields dropped or replaced.
Value mutatedPayload() {
    Value payload = samplePush(kTypes[pick(static_cast<std::uint32_t>(kTypes.size()))]);
    const std::vector<std::string> fields = {"msgType", "aps",       "id",       "title",
                                             "content", "aps.alert", "aps.badge"};
    // Makes zero to two changes, so about a third of the samples stay intact. Changes build on
    // each other: "aps" may already be gone or be a plain number when "aps.alert" is set.
    for (std::uint32_t k = pick(3); k > 0; --k) {
        const std::string& field = fields[pick(static_cast<std::uint32_t>(fields.size()))];
        if (pick(2)) {
            // A top-level key is removed outright, while a dotted path is overwritten with an
            // empty Value.
            field.find('.') == std::string::npos ? payload.remove(field)
                                                 : payload.setValueForKeyPath(field, Value());
        } else {
            if (field.find('.') == std::string::npos)
                payload.set(field, randomValue());
            else
                payload.setValueForKeyPath(field, randomValue());
        }
    }
    return payload;
}

Value randomPayload() {
    // One payload in ten is wholly random and may not even be a dictionary, one in ten is random
    // under a known type, and the other eight are mutated samples that get deeper into the
    // handlers.
    switch (pick(10)) {
        case 0:
            return randomValue();
        case 1: {
            // Starting at depth 1 leaves room for one container level, so the fields of this
            // dictionary are scalars.
            Value payload = randomValue(1);
            if (payload.isDictionary())
                payload.set("msgType", Value(kTypes[pick(static_cast<std::uint32_t>(kTypes.size()))]));
            return payload;
        }
        default:
            return mutatedPayload();
    }
}

// The API address is set before the base setup runs, and the random sequence is seeded after it,
// so draws made during setup cannot shift the payloads. Teardown drops the shared NetController
// before the server it talks to.
class PushFuzz : public PushTest {
  protected:
    void SetUp() override {
        server = std::make_unique<test::ApiServer>();
        ASSERT_TRUE(server->start());
        NetController::setApiBaseAddress(server->baseUrl());
        PushTest::SetUp();
        seedRandom(20261212);
    }
    void TearDown() override {
        unseedRandom();
        PushTest::TearDown();
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
        server.reset();
    }
    std::unique_ptr<test::ApiServer> server;
};

// The test's own rule for what should be counted: an exact match on a string msgType. The type
// checks come first because a payload can be any kind of value.
bool typeIs(const Value& payload, const std::vector<std::string>& types) {
    if (!payload.isDictionary() || !payload["msgType"].isString()) return false;
    for (const std::string& type : types)
        if (payload["msgType"].asString() == type) return true;
    return false;
}

// Expected totals are taken from each payload before it is delivered, then compared with the app's
// state after each step, so a failure names the payload index that caused it.
TEST_F(PushFuzz, RandomAndMutatedPayloadsNeverCrashOrCorruptACounter) {
    logIn();
    constexpr int kPayloads = 2500;
    long letters = 0;
    std::size_t teamMessages = 0;
    std::size_t follows = 0;
    auto defaults = UserDefaults::standard();
    for (int n = 0; n < kPayloads; ++n) {
        const Value payload = randomPayload();
        if (typeIs(payload, {"MSG"})) ++letters;
        if (typeIs(payload, kTeamTypes)) ++teamMessages;
        if (typeIs(payload, {"FOLLOW"})) ++follows;
        deliver(payload);
        RunLoop::main().runUntilIdle();
        // Answer any alert either way, as a person would; the opened screens pile up on tab 0.
        if (auto alert = driving::topAlert()) alert->dismissWithClickedButtonIndex(pick(2), false);
        driver->advance(1);
        // One dismissal must be enough. An alert that comes back or waits behind the first fails
        // here.
        ASSERT_FALSE(driving::topAlert()) << n;
        // Keeps the navigation stack from growing through all 2500 payloads.
        if (n % 50 == 0) app->navigationController()->popToRootViewControllerAnimated(false);

        // The stored sum is checked only once a letter has arrived. The total runs one behind it:
        // after three letters the sum is 3 and the total is 2.
        const Value sum = defaults->objectForKey(kLetterCounters.sumKey);
        if (letters > 0) {
            ASSERT_TRUE(sum.isNumber() && !sum.isBool()) << n << ": " << sum.description();
            ASSERT_EQ(sum.integerValue(), letters) << n;
            ASSERT_EQ(defaults->objectForKey(kLetterCounters.totalKey), Value(letters - 1)) << n;
        }
        ASSERT_EQ(app->MessageDetailNewCount, letters) << n;
    }
    // Rows may still be on their way to the database when the loop ends, so the exact count gets
    // up to 20 seconds to be reached.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            return ShareDatabaseManager::sharedDBManager()->getRecordCount("KvTeamPush") ==
                   static_cast<long>(teamMessages);
        },
        20));
    // Without a single letter or team message, the checks above would pass while proving nothing.
    EXPECT_GT(letters, 0);
    EXPECT_GT(teamMessages, 0u);
    // Follow notices are matched one for one. The two files below are only required to be
    // non-empty, since no expected count is kept for them.
    EXPECT_EQ(CFileOperate().getArrayFromFile(Value("followNumber.plist")).size(), follows);
    for (const char* file : {"praiseMessage.plist", "friendmessage.plist"})
        EXPECT_GT(CFileOperate().getArrayFromFile(Value(file)).size(), 0u) << file;
}

}  // namespace
}  // namespace kv::push_test

// The API client beyond the main thread and one base address: 1000 told apart
// by where it came from, requests made from many threads at once, and a
// request that names its own whole address.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "Foundation/ApiTypes.h"
#include "api_client_support.h"
#include "foundation/Dispatch.h"

namespace {

using kv::Value;
using kv::test::ScriptedAnswer;
namespace ApiType = kv::ApiType;

using ApiOrigin = kv::test::ApiClientFixture;

// The number alone cannot decide: the HTML page and the cut-off JSON give code 1000 just as the
// service's envelope does, yet only the envelope may open the form. Each row therefore checks the
// code and the appeal answer separately.
TEST_F(ApiOrigin, OnlyA1000TheServiceSentOpensTheAppealForm) {
    const struct {
        const char* name;
        ScriptedAnswer answer;
        long code;
        bool appeal;
    } cases[] = {
        {"the envelope refuses", ScriptedAnswer::envelope(Value::dictionary(), 1000, "发布内容违规，可申诉"), 1000, true},
        {"an HTML page", ScriptedAnswer::html(), 1000, false},
        {"cut-off JSON", ScriptedAnswer::truncatedJson(), 1000, false},
        {"another refusal", ScriptedAnswer::envelope(Value::dictionary(), 1002, "其他"), 1002, false},
        {"a dropped connection", ScriptedAnswer::drop(), 1001, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripted right before its own call, so each row meets its own answer and not the one of
        // the row before.
        server->answerOnce(ApiType::SystemArguments, c.answer);
        auto outcome = call(ApiType::SystemArguments, Value::dictionary());
        // Fatal on purpose, because the next lines dereference the error.
        ASSERT_TRUE(outcome->error());
        EXPECT_EQ(outcome->error()->code, c.code);
        EXPECT_EQ(kv::opensAppealForm(outcome->error()), c.appeal);
    }
    // Errors the client makes itself with the number, and no error at all.
    EXPECT_FALSE(kv::opensAppealForm(kv::Error(kv::kKovantoErrorDomain, 1000, "网络不给力哦，亲~")));
    EXPECT_FALSE(kv::opensAppealForm(std::optional<kv::Error>()));
    // The origin key says "service" and the code is 1000, but the domain is foreign, so a check of
    // code and origin alone would wrongly pass here.
    EXPECT_FALSE(kv::opensAppealForm(kv::Error("OtherDomain", 1000, "x",
                                               Value::dictionary({{kv::kKovantoErrorOriginKey, "service"}}))));
}

// The client must take posts from several threads at once and still deliver each finish on the
// main thread. The test looks at both ends: the finishes the callers saw and the requests the
// server recorded.
TEST_F(ApiOrigin, TenThreadsPostingAtOnceEachFinishOnceOnTheMainThread) {
    logIn("7", "T1");
    constexpr int kThreads = 10;
    struct Finish {
        int calls = 0;
        bool onMain = true;
        bool failed = false;
    };
    // Shared ownership keeps the map alive for callbacks that run after an early return of the
    // test. It has no lock and relies on the finishes arriving on the main thread, which onMain
    // checks.
    auto finishes = std::make_shared<std::map<int, Finish>>();
    // Captured by reference, which holds because the threads are joined before the test leaves
    // this scope.
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([this, i, finishes, &started] {
            // A start gate: nobody posts until all ten threads are running, otherwise the early
            // ones could be done before the last begins and nothing would overlap.
            ++started;
            while (started < kThreads) std::this_thread::yield();
            net->postType(ApiType::SystemArguments, Value::dictionary({{"n", i}}),
                          [finishes, i](const std::shared_ptr<kv::NetConnection>& op, const kv::MappedValue&) {
                              // The first finish of a request creates its entry, so the map's size
                              // counts distinct requests, while a repeated finish only raises
                              // calls.
                              Finish& f = (*finishes)[i];
                              ++f.calls;
                              f.onMain = f.onMain && kv::RunLoop::isMainThread();
                              f.failed = f.failed || op->error().has_value();
                          });
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_TRUE(waitFor([&] { return finishes->size() == kThreads; }));
    // The wait above ends as soon as ten entries exist; settling gives a surplus second finish
    // time to show up as calls == 2.
    settle();
    ASSERT_EQ(finishes->size(), static_cast<std::size_t>(kThreads));
    for (const auto& [i, f] : *finishes) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.calls, 1);
        EXPECT_TRUE(f.onMain);
        EXPECT_FALSE(f.failed);
    }
    // Each went out once, with the member's ticket and id, as from main.
    auto recorded = server->requestsOfType(ApiType::SystemArguments);
    ASSERT_EQ(recorded.size(), static_cast<std::size_t>(kThreads));
    std::set<std::string> numbers;
    for (const auto& r : recorded) {
        // Ten requests with ten different numbers mean none was lost, doubled or mixed up. Had two
        // threads swapped parameters so that 3 went out twice, there would be ten requests but
        // nine numbers.
        numbers.insert(r.field("n").value_or(""));
        EXPECT_EQ(r.field("ticket"), "T1");
        EXPECT_EQ(r.header("userId"), "7");
    }
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(kThreads));
}

TEST_F(ApiOrigin, ARequestAddressGoesWithItsRequestOnly) {
    logIn("7", "T1");
    server->answerPath("/coupons/group7/list", ScriptedAnswer::envelope(Value::dictionary({{"n", 2}})));
    // The base address ends in a slash, so the path is joined without one and arrives as
    // "/coupons/group7/list".
    const std::string address = server->baseUrl() + "coupons/group7/list";
    auto there = call(ApiType::CouponList,
                      Value::dictionary({{"userId", "7"}, {"id", 5}, {kv::NetController::kRequestAddressParameter, address}}));
    auto next = call(ApiType::CouponList, Value::dictionary({{"userId", "7"}}));
    EXPECT_FALSE(there->error());
    EXPECT_FALSE(next->error());

    auto recorded = server->requests();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].path, "/coupons/group7/list");
    EXPECT_EQ(recorded[0].field("id"), "5");
    // The address parameter steers the client and must not travel to the service as a field.
    EXPECT_FALSE(recorded[0].field(kv::NetController::kRequestAddressParameter));
    // Same type, no address given: the request takes the type's usual path, so the override was
    // not kept from the one before.
    EXPECT_EQ(recorded[1].path, "/api/coupon/list");

    // An address that is not a whole http address sends nothing and still finishes once.
    for (const char* bad : {"coupons/relative", "ftp://127.0.0.1/x", ""}) {
        SCOPED_TRACE(bad);
        auto refused = call(ApiType::CouponList,
                            Value::dictionary({{kv::NetController::kRequestAddressParameter, bad}}));
        // Refusal still goes through the finish callback, so a caller waiting for it is not left
        // hanging.
        EXPECT_EQ(refused->calls, 1);
        EXPECT_TRUE(refused->error());
    }
    // Still the two requests from above, so none of the refused ones reached the server.
    EXPECT_EQ(server->requests().size(), 2u);
}

}  // namespace

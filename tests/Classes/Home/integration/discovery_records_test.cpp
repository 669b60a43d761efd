// The discovery article records against the loopback server: what an
// article answer fills (the activity's facts only from a dictionary), the
// comment page's keys, and that both requests complete once on failure too.
#include <string>

#include "Home/DiscoveryDetailModel.h"
#include "home_support.h"

namespace kv::test {
namespace {

// Drives the two static requests of DiscoveryDetailModel against a scripted server and compares
// both ends: what the callback received and what the server recorded. A test queues its answers
// with answerOnce before it sends, waits for the callback, and only then reads the results. The
// expected texts repeat the literals of the answer builder below, so the two have to change
// together.
class DiscoveryRecords : public HomeLoopbackTest {};

// With withPictures false the infoImgs key is absent altogether rather than an empty array, so the
// expected picture count of 0 covers a missing key.
Value article(const Value& extra, bool withPictures) {
    Value res = Value::dictionary(
        {{"detailInfo", Value::dictionary({{"id", "88"},
                                           {"title", "旧书新生"},
                                           {"content", "正文"},
                                           {"createTm", "20241101120000000"},
                                           {"extraInfoInACT", extra}})},
         {"relateToInfo", Value::dictionary({{"commentNum", "5"}, {"isRelation", "false"}, {"relationNum", "2"}})}});
    if (withPictures) {
        res.set("infoImgs", Value::array({Value::dictionary({{"imgUrl", "http://example.invalid/1.png"}, {"imgDetail", "图一"}})}));
    }
    return res;
}

TEST_F(DiscoveryRecords, AnArticleFillsItsFieldsAndTheActivityFactsOnlyFromADictionary) {
    struct Case {
        const char* name;
        Value extra;
        bool withPictures;
        std::optional<std::string> host;
        std::size_t pictures;
    };
    const Case cases[] = {
        {"an activity", Value::dictionary({{"activityHost", "绿色社区"}}), true, "绿色社区", 1},
        {"facts as an empty text", Value(""), false, std::nullopt, 0},
    };
    logInStored("10001", "T1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->answerOnce(ApiType::DiscoveryDetail, ScriptedAnswer::envelope(article(c.extra, c.withPictures)));
        int calls = 0;
        std::shared_ptr<DiscoveryDetailModel> record;
        // calls counts successes and failures alike, while record is set by a successful,
        // non-empty answer alone. A failed request therefore stops at the ASSERT on record instead
        // of reaching a null pointer.
        DiscoveryDetailModel::requestDiscoveryDetail("88", [&](const auto& list, bool ok) {
            ++calls;
            if (ok && !list.empty()) record = list.front();
        });
        ASSERT_TRUE(waitFor([&] { return calls > 0; }));
        // The wait above ends at the first callback. Settling gives a repeated one time to arrive
        // before the count is compared with 1.
        settle();
        EXPECT_EQ(calls, 1);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->discId, "88");
        EXPECT_EQ(record->title, "旧书新生");
        EXPECT_EQ(record->commentNumm, "5");
        // The optional matters here: nullopt demands that activityHost stays unset, and an empty
        // string would fail.
        EXPECT_EQ(record->activityHost, c.host);
        EXPECT_EQ(record->infoImgs.size(), c.pictures);
        EXPECT_FALSE(record->convertToDictionary().contains("source"));
    }
    EXPECT_EQ(server->requestsOfType(ApiType::DiscoveryDetail).at(0).field("id"), "88");
    EXPECT_EQ(server->requestsOfType(ApiType::DiscoveryDetail).at(0).field("userId"), "10001");
}

TEST_F(DiscoveryRecords, BothRequestsCompleteOnceOnFailureToo) {
    for (const ScriptedAnswer& failure : {ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"), ScriptedAnswer::drop(),
                                          ScriptedAnswer::truncatedJson()}) {
        server->answerOnce(ApiType::DiscoveryDetail, failure);
        server->answerOnce(ApiType::CommentList, failure);
        std::vector<bool> results;
        DiscoveryDetailModel::requestDiscoveryDetail("88", [&](const auto&, bool ok) { results.push_back(ok); });
        DiscoveryDetailModel::requestCommList("88", "INFO", 3, [&](const Value&, bool ok) { results.push_back(ok); });
        ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
        settle();
        // Both entries are false, so it does not matter which request ends first, and a third
        // completion would make the vector too long.
        EXPECT_EQ(results, (std::vector<bool>{false, false}));
    }
    // The page number goes in as the int 3 and is sent as text. The page size of 20 is not passed
    // by the test, so it comes from the request itself.
    const auto page = server->requestsOfType(ApiType::CommentList).at(0);
    EXPECT_EQ(page.field("sPage"), "3");
    EXPECT_EQ(page.field("pageSize"), "20");
    EXPECT_EQ(page.field("type"), "INFO");
    EXPECT_EQ(page.field("key"), "88");
}

}  // namespace
}  // namespace kv::test

// The object-store upload client against the loopback store.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "../../../support/ApiServer.h"
#include "../../../support/StoreServer.h"
#include "foundation/Crypto.h"
#include "foundation/RunLoop.h"
#include "net/HttpOperation.h"
#include "net/UploadClient.h"

namespace {

using kv::RunLoop;
using kv::UploadClient;
using kv::Value;
using kv::test::ScriptedAnswer;
using kv::test::StoreServer;

// What one upload came to: how often the block ran and the arguments of its latest run. The error
// is empty on success.
struct Reply {
    int calls = 0;
    Value response;
    std::optional<kv::Error> error;
};

class UploadClientTest : public testing::Test {
  protected:
    // A fatal failure here keeps the test body from running. The store is a member, so each test
    // starts with an empty one.
    void SetUp() override { ASSERT_TRUE(store.start()); }

    Reply put(UploadClient& client, kv::Bytes data, const std::string& key, const std::string& token) {
        // The block shares ownership of the reply, so one that runs after the wait has given up
        // and put() has returned still writes to live memory.
        auto reply = std::make_shared<Reply>();
        client.putData(std::move(data), key, token, [reply](const Value& response, const auto& error) {
            ++reply->calls;
            reply->response = response;
            reply->error = error;
        });
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return reply->calls > 0; }, 30));
        // A second call of the block would come in this turn of the loop. Without it the count of
        // 1 below would only show that the block ran first, not that it ran exactly once.
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(reply->calls, 1);
        return *reply;
    }

    StoreServer store;
};

TEST_F(UploadClientTest, StoresTheDataUnderTheKey) {
    UploadClient client(store.uploadUrl());
    // The zero before the last byte matters: code that took the content for a C string would cut
    // it to five bytes, and both the hash and the stored content would differ.
    const kv::Bytes data = {0xFF, 0xD8, 1, 2, 3, 0, 4};
    const Reply reply = put(client, data, "imgserver/2015/w_abc.jpg", "token-1");
    ASSERT_FALSE(reply.error);
    EXPECT_EQ(reply.response["key"].asString(), "imgserver/2015/w_abc.jpg");
    EXPECT_EQ(reply.response["hash"].asString(), kv::md5Hex(data));
    ASSERT_EQ(store.storedObjects().size(), 1u);
    EXPECT_EQ(store.storedObjects()[0].token, "token-1");
    EXPECT_EQ(store.storedObjects()[0].content, std::string(data.begin(), data.end()));
}

// The store shows a stored photo under its key, as the service's picture
// store does once a member's photo is uploaded; a key uploaded again shows
// its latest bytes.
TEST_F(UploadClientTest, AStoredObjectIsServedUnderItsKey) {
    UploadClient client(store.uploadUrl());
    httplib::Client reader("127.0.0.1", store.port());
    EXPECT_EQ(reader.Get("/imgserver/2015/w_abc.jpg")->status, 404) << "nothing stored yet";
    // The two versions differ in length, four bytes and then five, so the second round fails if
    // the old bytes or the old length are kept.
    for (const kv::Bytes& data : {kv::Bytes{0xFF, 0xD8, 1, 2}, kv::Bytes{0xFF, 0xD8, 9, 9, 9}}) {
        ASSERT_FALSE(put(client, data, "imgserver/2015/w_abc.jpg", "token-1").error);
        const auto got = reader.Get("/imgserver/2015/w_abc.jpg");
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, 200);
        EXPECT_EQ(got->body, std::string(data.begin(), data.end()));
        EXPECT_EQ(got->get_header_value("Content-Type"), "image/jpeg");
    }
    EXPECT_EQ(reader.Get("/imgserver/2015/w_other.jpg")->status, 404);
}

TEST_F(UploadClientTest, FailuresGiveNoAnswer) {
    UploadClient client(store.uploadUrl());
    store.rejectToken("stale");
    const Reply refused = put(client, {1, 2}, "k", "stale");
    EXPECT_TRUE(refused.response.isNil());
    ASSERT_TRUE(refused.error);
    // A refusal by the store carries the HTTP domain, unlike the store that can't be reached at
    // the end of this test, which carries the URL domain.
    EXPECT_EQ(refused.error->domain, kv::kHTTPErrorDomain);

    store.answerNextUpload(ScriptedAnswer::html());
    const Reply garbled = put(client, {1, 2}, "k", "t");
    EXPECT_TRUE(garbled.response.isNil());
    EXPECT_EQ(garbled.error->code, static_cast<long>(kv::UploadErrorCode::BadAnswer));

    // Only the presence of an error is checked for a dropped connection, not its domain or code.
    store.answerNextUpload(ScriptedAnswer::drop());
    EXPECT_TRUE(put(client, {1, 2}, "k", "t").error);

    // Nothing to send: no request at all.
    const std::size_t before = store.requests().size();
    // Each row leaves out one of data, key and token and fills the other two, so each missing
    // piece must be refused by itself. put() still expects exactly one call of the block.
    for (const auto& [data, key, token] : std::vector<std::tuple<kv::Bytes, std::string, std::string>>{
             {{}, "k", "t"}, {{1}, "", "t"}, {{1}, "k", ""}}) {
        const Reply empty = put(client, data, key, token);
        EXPECT_EQ(empty.error->code, static_cast<long>(kv::UploadErrorCode::NothingToUpload));
    }
    EXPECT_EQ(store.requests().size(), before);
    // This covers the whole test so far: the refused, garbled and dropped uploads left nothing
    // stored either.
    EXPECT_TRUE(store.storedObjects().empty());

    // A store that is not there.
    UploadClient gone(kv::test::refusingBaseUrl() + "upload");
    const Reply unreachable = put(gone, {1, 2}, "k", "t");
    EXPECT_EQ(unreachable.error->domain, kv::kURLErrorDomain);
}

TEST_F(UploadClientTest, TheSharedClientFollowsTheConfiguredAddress) {
    StoreServer other;
    ASSERT_TRUE(other.start());
    UploadClient::setUploadAddress(store.uploadUrl());
    auto shared = UploadClient::shared();
    EXPECT_EQ(shared->address(), store.uploadUrl());
    EXPECT_FALSE(put(*shared, {9}, "key", "t").error);
    // A new address takes effect for the client already made.
    UploadClient::setUploadAddress(other.uploadUrl());
    // Had this upload kept to the first address, the other store would hold nothing below.
    EXPECT_FALSE(put(*UploadClient::shared(), {8}, "key", "t").error);
    EXPECT_EQ(store.storedObjects().size(), 1u);
    EXPECT_EQ(other.storedObjects().size(), 1u);
    // The address is static and outlives this test, while both stores end with it. After this call
    // it falls back to KOVANTO_UPLOAD if that is set and not blank, else to the default.
    UploadClient::setUploadAddress("");
    const char* env = std::getenv("KOVANTO_UPLOAD");
    EXPECT_EQ(UploadClient::uploadAddress(), env && *env ? env : UploadClient::kDefaultUploadAddress);
}

}  // namespace

// Answers shaped to exhaust the reader: nesting past the JSON limit is
// unreadable (no stack is ever walked that deep), and nulls are replaced at
// every depth the limit allows.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/NetConnection.h"
#include "foundation/Json.h"

namespace {

using kv::NetConnection;
using kv::Value;

std::string nestedAround(std::size_t levels, const std::string& inner) {
    return std::string(levels, '[') + inner + std::string(levels, ']');
}

TEST(AnswerLimits, NestingPastTheLimitIsUnreadableAndWithinItEveryNullIsReplaced) {
    EXPECT_FALSE(NetConnection::parseAnswer(nestedAround(200'000, "")));
    EXPECT_FALSE(NetConnection::parseAnswer(nestedAround(kv::kJSONMaxDepth, R"({"k":null})")));

    // The object and its list are the last two levels the limit allows.
    const std::size_t arrays = kv::kJSONMaxDepth - 2;
    auto parsed = NetConnection::parseAnswer(nestedAround(arrays, R"({"k":null,"l":[null]})"));
    ASSERT_TRUE(parsed);
    const Value* inner = &*parsed;
    for (std::size_t i = 0; i < arrays; ++i) inner = &(*inner)[0];
    EXPECT_EQ((*inner)["k"], Value(""));
    // Only members are replaced; a null element of a list stays.
    EXPECT_TRUE((*inner)["l"][0].isNull());
}

}  // namespace

// JSON from outside is read only up to a nesting every walk over a value can
// take: deeper text is refused as malformed, whatever its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Json.h"
#include "foundation/Text.h"

namespace {

using kv::Value;

// Yields properly closed nesting: arrays(2) is "[[]]". The innermost, empty array counts as a
// level of its own.
std::string arrays(std::size_t levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// Here objects(2) is {"a":{"a":1}}. The number at the centre adds no level, as the row with
// exactly the limit has to stay readable.
std::string objects(std::size_t levels) {
    std::string text;
    for (std::size_t i = 0; i < levels; ++i) text += R"({"a":)";
    text += "1";
    text.append(levels, '}');
    return text;
}

// The counterpart to the deep texts: many elements but only two levels, so a refusal would mean
// that size was mistaken for depth.
std::string wide(std::size_t elements) {
    std::string text = "[1";
    for (std::size_t i = 1; i < elements; ++i) text += ",[1]";
    return text + "]";
}

// Arrays and objects share one count: an object around kJSONMaxDepth arrays is one level too deep.
// The unclosed row has to end in the same error code.
TEST(JsonLimits, NestingPastTheLimitIsMalformed) {
    const struct {
        const char* name;
        std::string text;
        bool readable;
    } cases[] = {
        {"arrays at the limit", arrays(kv::kJSONMaxDepth), true},
        {"arrays one past", arrays(kv::kJSONMaxDepth + 1), false},
        {"objects at the limit", objects(kv::kJSONMaxDepth), true},
        {"objects one past", objects(kv::kJSONMaxDepth + 1), false},
        {"mixed one past", "{\"a\":" + arrays(kv::kJSONMaxDepth) + "}", false},
        {"200,000 arrays", arrays(200'000), false},
        {"200,000 opened, never closed", std::string(200'000, '['), false},
        {"wide, not deep", wide(100'000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parsed = kv::parseJSON(c.text);
        EXPECT_EQ(parsed.ok(), c.readable);
        if (!parsed) {
            EXPECT_EQ(parsed.error().code, kv::kJSONReadError);
        }
    }
}

TEST(JsonLimits, AValueBuiltDeeperThanTheLimitIsNotWritten) {
    Value deep = Value::array();
    // The loop wraps an array that already exists, so the result has kJSONMaxDepth + 2 levels.
    for (std::size_t i = 0; i < kv::kJSONMaxDepth + 1; ++i) deep = Value::array({deep});
    auto written = kv::writeJSON(deep);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().code, kv::kJSONWriteError);

    Value shallow = Value::array();
    for (std::size_t i = 0; i < 10; ++i) shallow = Value::array({shallow});
    // One array plus ten wraps gives eleven brackets a side. valueOr("") turns a failed write into
    // a plain mismatch.
    EXPECT_EQ(kv::writeJSON(shallow).valueOr(""), std::string(11, '[') + std::string(11, ']'));
}

// The limit counts UTF-16 units, and the cut moves back to a character boundary. In "ab😀" with
// limit 3 the emoji covers units 3 and 4, so it is dropped whole. The family emoji is eight units
// joined into one character, so limit 4 leaves just "a". The mark in a text over the limit comes
// on top of it.
TEST(CutForDisplay, KeepsWholeCharactersAndMarksACut) {
    const struct {
        const char* name;
        std::string text;
        std::size_t limit;
        std::string shown;
    } cases[] = {
        {"short", "你好", 5, "你好"},
        {"exactly the limit", "你好世界", 4, "你好世界"},
        {"one past", "你好世界!", 4, "你好世界…"},
        {"a pair across the limit", "ab😀", 3, "ab…"},
        {"a family emoji is one character", "a👨‍👩‍👧b", 4, "a…"},
        {"a combining mark stays with its letter", "abe\xCC\x81", 3, "ab…"},
        {"empty", "", 3, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kv::cutForDisplay(c.text, c.limit), c.shown);
    }
    const std::string megabyte(1024 * 1024, 'x');
    // The one extra unit is the "…" added after the cut.
    EXPECT_EQ(kv::utf16Length(kv::cutForDisplay(megabyte)), kv::kMaxDisplayedTextLength + 1);
}

}  // namespace

namespace {

// In {"a":1,"b":2,"a":3} the second "a" replaces the value but not the position, giving keys a, b
// with a = 3. A later null replaces too and does not remove the key. Nested objects follow the
// same rule.
TEST(JsonLimits, RepeatedKeysKeepTheirFirstPlaceAndLastValue) {
    const struct {
        const char* text;
        std::vector<std::string> keys;
        Value a;
    } cases[] = {
        {R"({"a":1,"b":2,"a":3})", {"a", "b"}, Value(3)},
        {R"({"b":2,"a":1,"a":null,"c":4})", {"b", "a", "c"}, Value::null()},
        {R"({"a":{"x":1,"x":2}})", {"a"}, Value::dictionary({{"x", 2}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = kv::parseJSON(c.text);
        ASSERT_TRUE(parsed.ok());
        EXPECT_EQ(parsed->asDictionary().keys(), c.keys);
        EXPECT_EQ((*parsed)["a"], c.a);
    }
    // A wide object reads whole, in order, and equals its copy.
    std::string wide = "{";
    // The comma goes before all entries but the first, giving k0 to k199999 with the index as
    // value.
    for (int i = 0; i < 200'000; ++i) wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    wide += "}";
    auto parsed = kv::parseJSON(wide);
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed->size(), 200'000u);
    EXPECT_EQ(parsed->asDictionary().keys().back(), "k199999");
    const Value copy = *parsed;
    EXPECT_EQ(copy, *parsed);
}

}  // namespace

/*
 * Checks how a dynamically typed value answers lookups, conversions, comparison and mutation, and
 * how JSON text becomes such a value and turns back into text. Most cases parse a literal or build
 * a Value directly, then compare what its accessors return. Parse results are dereferenced at once
 * where the text is known to be good, while the cases for bad input look at ok() first. No test
 * leaves state behind for another.
 */
#include <gtest/gtest.h>

#include "foundation/Json.h"
#include "foundation/Value.h"

using kv::Value;

namespace {

TEST(Value, NilIsDistinctFromNullAndLookupsNeverFail) {
    // "a" is present with a null value and "missing" is absent; the first must read as null and
    // the second as nil, and contains() draws the same line.
    Value v = *kv::parseJSON(R"({"a": null, "n": 5, "list": [1, {"x": "y"}]})");
    EXPECT_TRUE(v["a"].isNull());
    EXPECT_FALSE(v["a"].isNil());
    EXPECT_TRUE(v.contains("a"));
    EXPECT_TRUE(v["missing"].isNil());
    EXPECT_FALSE(v.contains("missing"));
    // Lookups on the wrong kind or out of range give nil.
    EXPECT_TRUE(v["n"]["deeper"].isNil());
    // The list has two elements, so index 7 is past its end.
    EXPECT_TRUE(v["list"][7].isNil());
    // v is a dictionary, so an integer index is a lookup on the wrong kind.
    EXPECT_TRUE(v[0].isNil());
    // The path is walked part by part: "list" gives the array, "1" serves as an index and gives
    // {"x": "y"}, and "x" then gives "y".
    EXPECT_EQ(v.valueForKeyPath("list.1.x").asString(), "y");
    // "x" is no index into an array, so the walk turns nil there and stays nil for "y".
    EXPECT_TRUE(v.valueForKeyPath("list.x.y").isNil());
    EXPECT_TRUE(v.valueForKeyPath("n.x").isNil());
}

TEST(Value, NumberIsDistinctFromNumericText) {
    Value v = *kv::parseJSON(R"({"n": 12, "s": "12", "r": 12.0, "b": true})");
    EXPECT_TRUE(v["n"].isNumber());
    EXPECT_TRUE(v["s"].isString());
    EXPECT_NE(v["n"], v["s"]);
    EXPECT_EQ(v["n"], v["r"]);  // boxed numbers compare by value
    // 12.0 prints without a fraction, and true prints as a number rather than a word.
    EXPECT_EQ(v["r"].stringValue(), "12");
    EXPECT_EQ(v["b"].stringValue(), "1");
}

struct Reading {
    Value input;
    int intValue;
    double doubleValue;
    bool boolValue;
};

// Text is read from its start up to the first character that does not fit, so "  -7.5x" gives -7
// and -7.5. Only the double reading takes an exponent: "1e3" gives 1 and 1000. Integers that are
// too large are clamped to 2147483647, and fractions are cut towards zero. The boolean reading of
// text is separate, so "Yes" is true although its number is 0.
TEST(Value, PlatformReadings) {
    const Reading table[] = {
        {Value("12abc"), 12, 12, true},
        {Value("  -7.5x"), -7, -7.5, true},
        {Value("+3"), 3, 3, true},
        {Value("abc"), 0, 0, false},
        {Value(""), 0, 0, false},
        {Value("00009"), 9, 9, true},
        {Value("Yes"), 0, 0, true},
        {Value("yes"), 0, 0, true},
        {Value("true"), 0, 0, true},
        {Value("NO"), 0, 0, false},
        {Value("0"), 0, 0, false},
        {Value("1e3"), 1, 1000, true},
        {Value("0x1F"), 0, 0, false},
        {Value("inf"), 0, 0, false},
        {Value("99999999999999999999"), 2147483647, 1e20, true},
        {Value(2.9), 2, 2.9, true},
        {Value(-2.9), -2, -2.9, true},
        {Value(0.0), 0, 0, false},
        {Value(true), 1, 1, true},
        {Value::null(), 0, 0, false},
        {Value(), 0, 0, false},
        {Value::array({1}), 0, 0, false},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.input.description());
        EXPECT_EQ(row.input.intValue(), row.intValue);
        EXPECT_DOUBLE_EQ(row.input.doubleValue(), row.doubleValue);
        EXPECT_EQ(row.input.boolValue(), row.boolValue);
    }
}

TEST(Value, DescriptionsForFormatting) {
    EXPECT_EQ(Value().description(), "(null)");
    EXPECT_EQ(Value::null().description(), "<null>");
    EXPECT_EQ(Value(0.5).description(), "0.5");
    EXPECT_EQ(Value(42).description(), "42");
    EXPECT_EQ(Value("文字").description(), "文字");
    // Bytes print as hex in groups of four, so the fifth byte stands alone after a space.
    EXPECT_EQ(Value(kv::Bytes{0xde, 0xad, 0xbe, 0xef, 0x01}).description(), "<deadbeef 01>");
}

TEST(Value, CopiesAreIndependent) {
    Value original = Value::dictionary({{"list", Value::array({1, 2})}, {"name", "a"}});
    Value copy = original;
    copy.set("name", "b");
    // The nested list is taken out, extended and stored back, so the test also covers sharing
    // below the top level.
    Value list = copy["list"];
    list.append(3);
    copy.set("list", list);
    EXPECT_EQ(original["name"].asString(), "a");
    EXPECT_EQ(original["list"].size(), 2u);
    EXPECT_EQ(copy["list"].size(), 3u);
}

TEST(Value, DictionariesKeepInsertionOrderAndReplaceInPlace) {
    Value v = *kv::parseJSON(R"({"z": 1, "a": 2, "m": 3})");
    v.set("a", 20);
    v.set("b", 4);
    // Setting "a" again keeps its second place, while the new key "b" goes to the end.
    EXPECT_EQ(v.asDictionary().keys(), (std::vector<std::string>{"z", "a", "m", "b"}));
    EXPECT_EQ(v["a"].intValue(), 20);
    v.remove("z");
    EXPECT_EQ(v.asDictionary().keys().front(), "a");
    // Equality ignores order, as the platform's dictionaries do.
    EXPECT_EQ(Value::dictionary({{"a", 1}, {"b", 2}}), Value::dictionary({{"b", 2}, {"a", 1}}));
}

TEST(Value, MutationOfTheWrongKindIsIgnored) {
    Value text("abc");
    text.set("k", 1);
    text.append(1);
    EXPECT_EQ(text, Value("abc"));
    Value nothing;
    // Nil does accept a key path: the levels "a" and "b" are made on the way, as the read below
    // shows.
    nothing.setValueForKeyPath("a.b.c", 5);
    EXPECT_EQ(nothing.valueForKeyPath("a.b.c").intValue(), 5);
    Value list = Value::array({1, 2, 3});
    // Removing at 10 does nothing, but inserting at 99 appends, so the list becomes 1, 2, 3, 4
    // before its first element goes.
    list.removeAt(10);
    list.insert(99, 4);
    list.removeAt(0);
    EXPECT_EQ(list, Value::array({2, 3, 4}));
}

TEST(Json, FragmentsAndRoundTrip) {
    EXPECT_EQ(*kv::parseJSON("\"only text\""), Value("only text"));
    EXPECT_EQ(*kv::parseJSON("  42 "), Value(42));
    const char* texts[] = {
        R"({"flg":1,"msg":"成功","res":{"list":[{"id":"7","price":1.5,"ok":false,"none":null}]}})",
        // Containers one after another at the same depth, each with its own members.
        R"([{"a":[1,[2,3],{}],"b":{"c":[]}},{"d":4},[],[[5],[6,{"e":null,"f":{"g":"h"}}]],{}])",
    };
    for (const char* text : texts) {
        Value v = *kv::parseJSON(text);
        // The output must equal the source exactly, so the writer may add no blanks, reorder no
        // keys and escape no Chinese text.
        EXPECT_EQ(*kv::writeJSON(v), text);
    }
    // This is 2^64 - 1, too large for a signed 64-bit integer; it compares equal to the nearest
    // double.
    EXPECT_EQ(*kv::parseJSON("18446744073709551615"), Value(1.8446744073709552e19));
}

TEST(Json, MalformedTextGivesAnError) {
    const char* bad[] = {"",           "{",       "{\"a\":}", "[1,2", "{\"a\" 1}", "nul", "\"unterminated",
                         "{\"a\":1}}", "\xff\xfe"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        auto r = kv::parseJSON(text);
        // ASSERT stops here on a good result, because error() is read next.
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().code, kv::kJSONReadError);
    }
}

TEST(Json, ValuesWithoutAJsonFormAreRefused) {
    // The date sits inside a dictionary, so a refusal below the top level has to reach the caller.
    // The string further down is refused because a lone 0xFF byte is not valid UTF-8.
    EXPECT_FALSE(kv::writeJSON(Value::dictionary({{"d", Value(kv::Date{1})}})).ok());
    EXPECT_FALSE(kv::writeJSON(Value(kv::Bytes{1, 2})).ok());
    EXPECT_FALSE(kv::writeJSON(Value(std::string("\xff"))).ok());
}

}  // namespace

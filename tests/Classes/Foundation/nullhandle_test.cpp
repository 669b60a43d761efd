/*
 * Checks the readers that turn missing or null values into harmless text, the first letters of
 * Chinese characters and the pausing of timers. The readers are fed hand-built dictionaries and
 * compared by kind as well as by content, because nil, null and empty text are three different
 * values. The letters depend on a table in the bundle's resources, whose path is shared by the
 * whole process. The timer checks step the main run loop, and each step builds on the count before
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NullHandle.h"
#include "Foundation/PinyinLetter.h"
#include "Foundation/StringValue.h"
#include "Foundation/TimerAddition.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"

namespace {

using kv::Value;

// Nil and null become empty text, numbers their decimal text and true the text 1. A dictionary
// comes back unchanged, so the result is not text in every case and callers must still expect
// other kinds.
TEST(NullHandleTest, RealStringOfEachKindOfValue) {
    const Value dictionary = Value::dictionary({{"a", 1}});
    struct Case {
        const char* what;
        Value value;
        Value expected;
    };
    const std::vector<Case> cases = {
        {"nil", Value(), Value("")},          {"null", Value::null(), Value("")},
        {"integer", Value(12), Value("12")},  {"real", Value(0.5), Value("0.5")},
        {"boolean", Value(true), Value("1")}, {"text", Value("分享"), Value("分享")},
        {"empty text", Value(""), Value("")}, {"dictionary", dictionary, dictionary},
    };
    for (const Case& c : cases) {
        Value real = kv::getRealString(c.value);
        // Kind and content are compared separately, so a 12 handed back as a number is told apart
        // from the text 12.
        EXPECT_EQ(real.type(), c.expected.type()) << c.what;
        EXPECT_EQ(real, c.expected) << c.what;
    }
    EXPECT_TRUE(kv::isNULLorNil(Value()));
    EXPECT_TRUE(kv::isNULLorNil(Value::null()));
    EXPECT_FALSE(kv::isNULLorNil(Value("")));
    EXPECT_FALSE(kv::isNULLorNil(Value(0)));
}

TEST(NullHandleTest, ANullWhereTextIsExpectedReadsAsEmptyText) {
    const Value answer = Value::dictionary({{"title", Value::null()}});
    // This refers to the value inside answer, which has to outlive it. A null reads as empty text
    // through asString() but does not equal an empty text value, so a comparison with one doesn't
    // detect it.
    const Value& title = answer["title"];
    EXPECT_EQ(kv::utf16Length(title.asString()), 0u);
    EXPECT_NE(title, Value(""));
    EXPECT_NE(title, Value("title"));
    EXPECT_EQ(title.intValue(), 0);
    EXPECT_EQ(title.integerValue(), 0);
}

TEST(NullHandleTest, ContainsSubstring) {
    EXPECT_TRUE(kv::isContainSubstring("分享的物品", "物品"));
    EXPECT_FALSE(kv::isContainSubstring("分享", "物品"));
    // An empty search text is never contained here, unlike std::string::find, which finds it at
    // position 0.
    EXPECT_FALSE(kv::isContainSubstring("分享", ""));
}

TEST(StringValueTest, ReadersNeverHandOutNull) {
    const Value answer = Value::dictionary({
        {"msg", "成功"},
        {"count", 3},
        {"none", Value::null()},
        {"res", Value::dictionary({{"sc", Value::dictionary({{"ios_ver", "2.1"}, {"TDC", Value::null()}})},
                                   {"total", 7},
                                   {"list", Value::array({"first"})}})},
    });
    struct KeyCase {
        const char* key;
        std::string expected;
    };
    // The lookup by key gives text only: the number 3 and the dictionary both read as empty, just
    // like null and an absent key.
    for (const KeyCase& c :
         std::vector<KeyCase>{{"msg", "成功"}, {"count", ""}, {"none", ""}, {"absent", ""}, {"res", ""}}) {
        EXPECT_EQ(kv::stringValueForKey(answer, c.key), c.expected) << c.key;
    }
    EXPECT_EQ(kv::stringValueForKey(Value::null(), "msg"), "");

    struct PathCase {
        const char* path;
        Value expected;
    };
    // The lookup by path is looser. Numbers keep their kind, a null at the end becomes empty text,
    // and a missing step or one below a null gives nil. A number in the path picks an array
    // element, so res.list.0 is the first entry.
    for (const PathCase& c : std::vector<PathCase>{{"res.sc.ios_ver", Value("2.1")},
                                                   {"res.sc.TDC", Value("")},
                                                   {"none", Value("")},
                                                   {"res.total", Value(7)},
                                                   {"count", Value(3)},
                                                   {"res.sc.missing", Value()},
                                                   {"none.deeper", Value()},
                                                   {"res.list.0", Value("first")}}) {
        Value found = kv::stringValueForKeyPath(answer, c.path);
        EXPECT_EQ(found.type(), c.expected.type()) << c.path;
        EXPECT_EQ(found, c.expected) << c.path;
    }
}

TEST(PinyinLetterTest, LettersForChineseLatinAndOtherCharacters) {
    struct Case {
        char16_t character;
        bool upper;
        char expected;
    };
    // The flag only raises letters: b becomes B with it, while Q stays Q without it. Digits, the
    // zero sign 〇, which lies outside the range walked below, and half of a surrogate pair give
    // the hash sign.
    for (const Case& c : std::vector<Case>{{u'中', false, 'z'},
                                           {u'国', true, 'G'},
                                           {u'阿', false, 'a'},
                                           {u'北', false, 'b'},
                                           {u'b', false, 'b'},
                                           {u'b', true, 'B'},
                                           {u'Q', false, 'Q'},
                                           {u'7', true, '#'},
                                           {u'〇', false, '#'},
                                           {u'\xD83D', false, '#'}}) {
        EXPECT_EQ(kv::PinyinLetter::pinyinFirstLetterd(c.character, c.upper), c.expected)
            << static_cast<int>(c.character);
    }
    // Walks all 20902 characters from 4E00 to 9FA5. The assertion stops at the first gap, so a
    // broken table doesn't print thousands of failures.
    for (char32_t code = 0x4E00; code <= 0x9FA5; ++code) {
        char letter = kv::PinyinLetter::pinyinFirstLetterd(static_cast<char16_t>(code), false);
        ASSERT_TRUE(letter >= 'a' && letter <= 'z') << std::hex << static_cast<unsigned>(code);
    }
}

TEST(PinyinLetterTest, WithoutTheTableChineseFallsBackToHash) {
    const std::string empty = kv::AppHome::tmp() + "/no-resources";
    ASSERT_TRUE(kv::FileManager::createDirectory(empty, true).ok());
    // Points the process at a folder without the table. If a lookup ran before in the same
    // process, a table kept from it would still give z here, so the change of path has to take
    // effect.
    kv::Bundle::setResourcePath(empty);
    char letter = kv::PinyinLetter::pinyinFirstLetterd(u'中', false);
    char latin = kv::PinyinLetter::pinyinFirstLetterd(u'x', true);
    // Both letters are already stored, so the path is switched again before the checks and later
    // tests don't look in the bare folder.
    kv::Bundle::setResourcePath("");
    EXPECT_EQ(letter, '#');
    EXPECT_EQ(latin, 'X');
}

TEST(TimerAdditionTest, APausedTimerStaysPausedAndResumesAtOnce) {
    kv::RunLoop& loop = kv::RunLoop::main();
    int fired = 0;
    auto timer = kv::Timer::scheduled(3.0, true, [&](kv::Timer&) { ++fired; });
    // Pausing twice is undone by a single resume; pauses are not counted.
    kv::pauseTimer(*timer);
    kv::pauseTimer(*timer);
    // Sixty seconds would cover twenty intervals of 3 s, and none of them may fire or be made up
    // for later.
    loop.advance(60);
    EXPECT_EQ(fired, 0);

    // Resuming fires at once instead of waiting a full interval, then the 3 s rhythm starts again
    // from there.
    kv::resumeTimer(*timer);
    loop.runUntilIdle();
    EXPECT_EQ(fired, 1);
    loop.advance(3);
    EXPECT_EQ(fired, 2);

    kv::pauseTimer(*timer);
    // The delay replaces the immediate firing: nothing at 4.9 s, one firing when 5 s are reached.
    kv::resumeTimerAfterTimeInterval(*timer, 5);
    loop.advance(4.9);
    EXPECT_EQ(fired, 2);
    loop.advance(0.1);
    EXPECT_EQ(fired, 3);

    timer->invalidate();
    kv::resumeTimer(*timer);  // no longer valid: nothing happens
    loop.advance(10);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->isValid());
}

}  // namespace

/*
 * Exercises the persistent key-value store against a real property list file in a throwaway home
 * folder. The fixture points the app home at a fresh temporary folder and drops the shared store,
 * so a test begins with nothing stored. Tests typically take the shared store, set values, call
 * restart() for a store that knows just what reached the file, and read back. Home path and shared
 * store are process-wide state, which is why both set-up and tear-down reset them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"
#include "foundation/UserDefaults.h"

namespace {

namespace fs = std::filesystem;
using kv::Bytes;
using kv::Date;
using kv::UserDefaults;
using kv::Value;

class DefaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable string and
        // holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "kv-defaults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        home_ = pattern;
        kv::AppHome::setPath(home_);
        // Drops a store left from an earlier test; the next standard() call then starts from the
        // home set just above.
        UserDefaults::resetStandard();
    }
    void TearDown() override {
        UserDefaults::resetStandard();
        kv::AppHome::setPath("");
        fs::remove_all(home_);
    }
    // What a new process would see.
    std::shared_ptr<UserDefaults> restart() {
        // A store pointer the test already holds stays alive through its shared_ptr, but it is no
        // longer the one standard() hands out.
        UserDefaults::resetStandard();
        return UserDefaults::standard();
    }
    // Spelled out instead of asked from AppHome, so the tests pin the location on disk. Building
    // this string creates no folder.
    std::string prefsFile() const { return home_ + "/Library/Preferences/com.kovanto.client.plist"; }
    // An unreadable or missing file comes back as a nil Value. A test that expects an empty file
    // should therefore also check isDictionary().
    Value fileContents() const {
        auto v = kv::readPropertyListFile(prefsFile());
        return v.ok() ? *v : Value();
    }
    std::string home_;
};

TEST_F(DefaultsTest, ValuesSurviveARestartWithTheirKinds) {
    struct Case {
        const char* key;
        Value value;
    };
    const Case cases[] = {
        {"receiveName", "王小明"},
        {"districtId;", "110105"},
        {"key with spaces and 中文", "odd"},
        {"badgeCount", 7},
        {"rate", 0.25},
        {"everLaunchedWithVersion1.0.0", true},
        {"channels", Value::array({"家居", 3, Value::dictionary({{"id", "9"}})})},
        {"shareDic", Value::dictionary({{"type", "1"}, {"id", "42"}})},
        {"token", Value(Bytes{0xde, 0xad, 0x00})},
        {"lastLogin", Value(Date{1393999628})},
    };
    auto defaults = UserDefaults::standard();
    // The key is streamed into the message because one loop covers all rows; without it a failure
    // would not tell which row broke.
    for (const Case& c : cases) ASSERT_TRUE(defaults->setObject(c.value, c.key).ok()) << c.key;
    EXPECT_EQ(defaults->path(), prefsFile());

    // Written through: the file already holds everything, no synchronize needed.
    Value onDisk = fileContents();
    // The file was read before this restart, so the reset cannot be what wrote the values out.
    auto fresh = restart();
    for (const Case& c : cases) {
        // Kind is compared apart from equality, so that "110105" coming back as a number, or true
        // coming back as 1, is reported as such.
        EXPECT_EQ(onDisk[c.key].type(), c.value.type()) << c.key;
        Value back = fresh->objectForKey(c.key);
        EXPECT_EQ(back.type(), c.value.type()) << c.key;
        EXPECT_EQ(back, c.value) << c.key;
    }
    EXPECT_EQ(fresh->stringForKey("districtId;"), "110105");
    // The semicolon belongs to the key: "districtId;" and "districtId" are two different entries,
    // and only the first was set.
    EXPECT_TRUE(fresh->objectForKey("districtId").isNil());
}

TEST_F(DefaultsTest, NilAndRemoveDeleteTheKeyForGood) {
    auto defaults = UserDefaults::standard();
    ASSERT_TRUE(defaults->setObject("a", "one").ok());
    ASSERT_TRUE(defaults->setObject("b", "two").ok());
    // Setting a nil Value counts as removal and succeeds. Removing a key that was never stored
    // succeeds as well.
    ASSERT_TRUE(defaults->setObject(Value(), "one").ok());
    ASSERT_TRUE(defaults->removeObjectForKey("two").ok());
    ASSERT_TRUE(defaults->removeObjectForKey("never there").ok());
    EXPECT_TRUE(defaults->objectForKey("one").isNil());
    auto fresh = restart();
    EXPECT_TRUE(fresh->objectForKey("one").isNil());
    EXPECT_TRUE(fresh->objectForKey("two").isNil());
    // Tells a written, empty dictionary from the nil Value that fileContents() gives when there is
    // nothing to read.
    EXPECT_TRUE(fileContents().isDictionary());
    EXPECT_EQ(fileContents().size(), 0u);
}

TEST_F(DefaultsTest, RegisteredFallbacksFillAbsentKeysAndAreNeverWritten) {
    auto defaults = UserDefaults::standard();
    defaults->registerDefaults(Value::dictionary({{"sound", true}, {"city", "北京"}}));
    // A second registration adds to the first: "sound" from the earlier call is still readable
    // below.
    defaults->registerDefaults(Value::dictionary({{"pageSize", 20}}));
    ASSERT_TRUE(defaults->setObject("上海", "city").ok());

    EXPECT_TRUE(defaults->boolForKey("sound"));
    EXPECT_EQ(defaults->integerForKey("pageSize"), 20);
    EXPECT_EQ(defaults->stringForKey("city"), "上海");
    ASSERT_TRUE(defaults->removeObjectForKey("city").ok());
    EXPECT_EQ(defaults->stringForKey("city"), "北京");  // the fallback shows again

    ASSERT_TRUE(defaults->synchronize());
    // The stored city was removed and fallbacks are kept out of the file, so even an explicit
    // synchronize leaves no entry.
    EXPECT_EQ(fileContents().size(), 0u);
    auto fresh = restart();
    EXPECT_TRUE(fresh->objectForKey("sound").isNil());  // registration lasts one process
}

// Each row stores one value under "k" and reads it through every typed getter. Text converts by
// its leading number: "12abc" gives 12, "  007" skips the blanks and gives 7, "3.75" gives integer
// 3 and real 3.75. Words such as YES and true are true as flags yet 0 as numbers. Arrays,
// dictionaries and data read as empty text and zero, even data whose single byte is the character
// 1.
TEST_F(DefaultsTest, ReadingsFollowThePlatform) {
    struct Case {
        const char* what;
        Value stored;
        std::string text;
        long integer;
        bool flag;
        double real;
    };
    const Case cases[] = {
        {"numeric text with a tail", "12abc", "12abc", 12, true, 12},
        {"text YES", "YES", "YES", 0, true, 0},
        {"text true", "true", "true", 0, true, 0},
        {"text no", "no", "no", 0, false, 0},
        {"text with blanks and zeros", "  007", "  007", 7, true, 7},
        {"text 0", "0", "0", 0, false, 0},
        {"real text", "3.75", "3.75", 3, true, 3.75},
        {"integer", 5, "5", 5, true, 5},
        {"real", 2.5, "2.5", 2, true, 2.5},
        {"true", true, "1", 1, true, 1},
        {"false", false, "0", 0, false, 0},
        {"array", Value::array({1}), "", 0, false, 0},
        {"dictionary", Value::dictionary({{"a", 1}}), "", 0, false, 0},
        {"data", Value(Bytes{'1'}), "", 0, false, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(UserDefaults::standard()->setObject(c.stored, "k").ok()) << c.what;
        auto d = restart();  // stored texts read the same after a restart
        EXPECT_EQ(d->stringForKey("k"), c.text) << c.what;
        EXPECT_EQ(d->integerForKey("k"), c.integer) << c.what;
        EXPECT_EQ(d->boolForKey("k"), c.flag) << c.what;
        EXPECT_DOUBLE_EQ(d->doubleForKey("k"), c.real) << c.what;
        // The container getters return their own kind or something that is not that kind; no other
        // stored value is turned into an array or dictionary.
        EXPECT_EQ(d->arrayForKey("k").isArray(), c.stored.isArray()) << c.what;
        EXPECT_EQ(d->dictionaryForKey("k").isDictionary(), c.stored.isDictionary()) << c.what;
    }
    auto d = UserDefaults::standard();
    EXPECT_EQ(d->stringForKey("absent"), "");
    EXPECT_EQ(d->integerForKey("absent"), 0);
    EXPECT_FALSE(d->boolForKey("absent"));
    EXPECT_TRUE(d->arrayForKey("absent").isNil());
}

TEST_F(DefaultsTest, ALeftoverOrHalfWrittenTemporaryFileLosesNothing) {
    auto defaults = UserDefaults::standard();
    ASSERT_TRUE(defaults->setObject("kept", "phone").ok());
    // A write killed before its rename leaves a partial temporary file beside
    // the real one: half of a newer file, then plain garbage.
    auto newer = kv::writePropertyList(Value::dictionary({{"phone", "newer"}, {"more", 1}}),
                                       kv::PropertyListFormat::Binary);
    ASSERT_TRUE(newer.ok());
    std::string folder = home_ + "/Library/Preferences/";
    // The folder must already exist for this write, and the setObject call above has made it.
    ASSERT_TRUE(kv::FileManager::writeAtomically(folder + ".com.kovanto.client.plist.tmp-1-0-0",
                                                 Bytes(newer->begin(), newer->begin() + newer->size() / 2))
                    .ok());
    ASSERT_TRUE(kv::FileManager::writeAtomically(folder + ".com.kovanto.client.plist.tmp-2-0-0",
                                                 std::string_view("\x01garbage"))
                    .ok());

    auto fresh = restart();
    // Had the leftover been picked up, this would read "newer", or nothing at all.
    EXPECT_EQ(fresh->stringForKey("phone"), "kept");
    ASSERT_TRUE(fresh->setObject("later", "phone").ok());  // and writing goes on beside the leftovers
    EXPECT_EQ(restart()->stringForKey("phone"), "later");
}

TEST_F(DefaultsTest, ADamagedFileReadsAsEmptyAndIsReplaced) {
    const std::string damaged[] = {"", "not a property list", "<?xml version=\"1.0\"?><plist><dict><key>a",
                                   "bplist00\x01\x02"};
    for (const std::string& content : damaged) {
        // The previous round left a loaded store and a good file. The store is dropped first, so
        // the damaged content is what the next one loads.
        UserDefaults::resetStandard();
        // Goes through AppHome::preferences() because that call makes the folder, which does not
        // exist yet in the first round.
        ASSERT_TRUE(kv::FileManager::writeAtomically(kv::AppHome::preferences() + "/com.kovanto.client.plist",
                                                     std::string_view(content))
                        .ok());
        // Has to exist before the store is created, or the error logged while loading would be
        // missed. Being local to the loop, it counts the lines of one round only.
        kv::LogCapture capture;
        auto d = UserDefaults::standard();
        EXPECT_TRUE(d->objectForKey("a").isNil()) << content;
        ASSERT_EQ(capture.lines().size(), 1u) << content;
        EXPECT_NE(capture.lines()[0].find("[ERROR] User defaults"), std::string::npos) << capture.lines()[0];
        ASSERT_TRUE(d->setObject("fresh", "a").ok());
        EXPECT_EQ(restart()->stringForKey("a"), "fresh") << content;
    }
    // A file that is a property list but no dictionary.
    ASSERT_TRUE(kv::writePropertyListFile(prefsFile(), Value::array({1, 2})).ok());
    kv::LogCapture capture;
    EXPECT_TRUE(restart()->objectForKey("a").isNil());
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST_F(DefaultsTest, AValueWithoutAPropertyListFormIsRefusedAndTheOldOneKept) {
    auto d = UserDefaults::standard();
    ASSERT_TRUE(d->setObject(Value::dictionary({{"id", "1"}}), "shareDic").ok());
    kv::LogCapture capture;
    // A null inside the dictionary has no property list form. The whole value is refused, with one
    // log line, and neither memory nor file loses the earlier dictionary.
    kv::Status refused = d->setObject(Value::dictionary({{"id", Value::null()}}), "shareDic");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, kv::kPropertyListWriteInvalidError);
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(d->dictionaryForKey("shareDic")["id"].asString(), "1");
    EXPECT_EQ(restart()->dictionaryForKey("shareDic")["id"].asString(), "1");
}

}  // namespace

// The member's home columns: a new tag list from the service against the
// stored columns (same list: the member's order; changed list: hidden tags
// still sent stay hidden, gone ones vanish, new ones show, the service's
// order), and the per-tag caches whose names no tag text can turn into
// another file's.
#include <gtest/gtest.h>

#include <string>

#include "Foundation/CFileOperate.h"
#include "Home/HomeColumns.h"
#include "Home/HomeDonadtionsViewController.h"
#include "foundation/FileManager.h"

namespace kv::test {
namespace {

Value tags(std::initializer_list<const char*> names) {
    Value list = Value::array();
    for (const char* name : names) list.append(HomeColumns::entry(name, std::string(name) == "推荐" ? "unchanged" : "canchange"));
    return list;
}

TEST(HomeColumns, ANewServiceListIsReconciledWithTheMembersColumns) {
    struct Case {
        const char* name;
        Value shownBefore, hiddenBefore, service;
        Value shown, hidden;
    };
    const Case cases[] = {
        {"the same list keeps the member's order", tags({"推荐", "图书", "数码"}), tags({"家居"}),
         tags({"推荐", "数码", "图书", "家居"}), tags({"推荐", "图书", "数码"}), tags({"家居"})},
        {"a changed list keeps hidden what is still sent, shows new tags in the service's order",
         tags({"推荐", "图书", "数码"}), tags({"家居", "服饰"}), tags({"推荐", "运动", "数码", "图书", "家居"}),
         tags({"推荐", "运动", "数码", "图书"}), tags({"家居"})},
        {"nothing hidden shows the whole new list", tags({"推荐", "数码"}), Value::array(), tags({"推荐", "母婴"}),
         tags({"推荐", "母婴"}), Value::array()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stored state: the list the service sent before, and the member's columns.
        CFileOperate files;
        files.saveArrayToFile(tags({"推荐", "数码", "图书", "家居"}), Value(kHomeAllItemFile));
        HomeColumns::save(c.shownBefore, c.hiddenBefore);
        const HomeColumns columns = HomeColumns::reconcile(c.service);
        EXPECT_EQ(columns.shown, c.shown);
        EXPECT_EQ(columns.hidden, c.hidden);
        EXPECT_EQ(HomeColumns::stored().shown, c.shown) << "what shows is what is stored";
    }
}

TEST(HomeColumns, MissingFilesReadAsTheServicesListAndNothingHidden) {
    EXPECT_TRUE(HomeColumns::stored().shown.empty());
    CFileOperate().saveArrayToFile(tags({"推荐", "数码"}), Value(kHomeAllItemFile));
    EXPECT_EQ(HomeColumns::stored().shown, tags({"推荐", "数码"}));
    EXPECT_TRUE(HomeColumns::stored().hidden.empty());
}

TEST(HomeColumns, HostileTagNamesKeepTheirCachesInTheirOwnFolder) {
    CFileOperate files;
    FileManager::createDirectory(files.dataFilePath(Value("HomeTagCache")).stringValue(), true);
    const Value columns = tags({"推荐"});
    files.saveArrayToFile(columns, Value(kHomeAllItemFile));
    const std::string documents = files.dataFilePath(Value("")).stringValue();
    for (const char* hostile : {"allitem", "../x", "a/b", "homepagetopData.plist", ""}) {
        SCOPED_TRACE(hostile);
        const std::string name = HomeDonadtionsViewController::tagCacheName(hostile);
        EXPECT_EQ(name.rfind("HomeTagCache/", 0), 0u);
        EXPECT_EQ(name.find('/', 13), std::string::npos) << "one folder deep";
        EXPECT_EQ(name.find(".."), std::string::npos);
        ASSERT_TRUE(files.saveArrayToFile(Value::array({Value::dictionary({{"title", hostile}})}), Value(name)));
        EXPECT_EQ(HomeDonadtionsViewController::cachedPage(hostile).size(), 1u);
    }
    EXPECT_EQ(files.getArrayFromFile(Value(kHomeAllItemFile)), columns) << "the column file is untouched";
    EXPECT_FALSE(FileManager::exists(documents + "/../x"));
    EXPECT_FALSE(FileManager::exists(documents + "/a/b"));
    // Two tags never share a file.
    EXPECT_NE(HomeDonadtionsViewController::tagCacheName("ab"), HomeDonadtionsViewController::tagCacheName("a/b"));
}

}  // namespace
}  // namespace kv::test

/*
 * Takes the share database through launches that find its file in different states: absent,
 * current, from another version, of an older schema, unreadable, locked, or with no seed to copy.
 * A test prepares the file, calls launch(), which leaves the opened manager in db_, and then
 * checks which rows survived and whether the current version was marked. That mark in the user
 * defaults decides whether a later launch renews the file, so many tests check it along with the
 * rows. installNewVersion() between two launches makes the second one act as an upgrade.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/SqliteConnection.h"
#include "db_support.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"

namespace {

namespace fs = std::filesystem;
using kv::Array;
using kv::ShareDatabaseManager;
using kv::Value;
using kv::test::installNewVersion;
using kv::test::launch;
using kv::test::versionMarkerKey;

// The helpers that query go through db_, so launch() must have filled it first.
class DatabaseLaunchTest : public ::testing::Test {
  protected:
    std::string shareDirectory() const { return kv::AppHome::documents() + "/Share_DB"; }
    std::string databasePath() const { return shareDirectory() + "/Lindoval.sqlite"; }
    bool currentVersionMarked() {
        return kv::UserDefaults::standard()->boolForKey(versionMarkerKey(kv::Bundle::main().shortVersion()));
    }
    // The name is compared exactly, case included, against SQLite's own list of tables.
    bool hasTable(const std::string& name) {
        return !db_->queryEntity("sqlite_master", "where type = 'table' and name = " + kv::sqlQuote(name))
                    .empty();
    }
    // The member's own rows, and rows of caches the service fills again.
    void writeMemberAndCacheRows() {
        ASSERT_TRUE(
            db_->insert("User", Value::dictionary({{"userId", "7"}, {"loginName", "li"}, {"ticket", "T"}})));
        ASSERT_TRUE(db_->insert("MessageHistory", Value::dictionary({{"masterUserId", "7"},
                                                                     {"messageBody", "你好"},
                                                                     {"timeStamp", "20240101000000000"}})));
        ASSERT_TRUE(
            db_->insert("KvTeamMassage", Value::dictionary({{"kvteamId", "1"}, {"messageContent", "欢迎"}})));
        ASSERT_TRUE(db_->insert("KvTeamPush", Value::dictionary({{"kvteamId", "2"}, {"isSendSucceed", 1}})));
        ASSERT_TRUE(db_->insert("MyFriends", Value::dictionary({{"jidStr", "a@k"}, {"masterUserId", "7"}})));
        // This share and the next differ in is_draft_item, which decides whether a renewal keeps
        // them: 101 is the member's draft, 202 a cached copy.
        ASSERT_TRUE(db_->insert(
            "Item",
            Value::dictionary(
                {{"local_id", "101"}, {"is_draft_item", 1}, {"is_donation_item", 1}, {"title", "旧衣"}})));
        ASSERT_TRUE(db_->insert(
            "Item",
            Value::dictionary(
                {{"local_id", "202"}, {"is_draft_item", 0}, {"is_donation_item", 1}, {"title", "cached"}})));
        // Two photos for the draft and one for the cached share, so a renewal that keeps only
        // draft photos leaves two of three.
        for (const char* id : {"101", "101", "202"}) {
            ASSERT_TRUE(db_->insert("ItemImages", Value::dictionary({{"item_id", id}, {"image_url", "/p"}})));
        }
        ASSERT_TRUE(db_->insert("StoreInfo", Value::dictionary({{"store_id", 3}, {"store_detail", "{}"}})));
        ASSERT_TRUE(db_->insert("FriendNewsFeed", Value::dictionary({{"feedId", "f"}})));
        // The seed has no such table; the insert creates it, which is why a renewal removes the
        // table and not just its row.
        ASSERT_TRUE(db_->insert("share_table_person", Value::dictionary({{"shareid", 1}})));
    }

    std::shared_ptr<ShareDatabaseManager> db_;
};

TEST_F(DatabaseLaunchTest, FirstLaunchEverCopiesTheSeedOnceAndMarksTheVersion) {
    launch(db_);
    EXPECT_TRUE(kv::FileManager::exists(databasePath()));
    EXPECT_TRUE(currentVersionMarked());
    EXPECT_TRUE(hasTable("User"));
    EXPECT_EQ(db_->getRecordCount("User"), 0);
    auto entries = kv::FileManager::contentsOfDirectory(shareDirectory());
    ASSERT_TRUE(entries.ok());
    // The name need only begin this way, because SQLite may keep its log and shared-memory files
    // beside the database.
    for (const std::string& entry : *entries) EXPECT_EQ(entry.rfind("Lindoval.sqlite", 0), 0u) << entry;
}

// The rows counted are ones a renewal would drop, so their presence shows that the file was left
// alone.
TEST_F(DatabaseLaunchTest, ASecondLaunchOfTheSameVersionKeepsEveryRow) {
    launch(db_);
    writeMemberAndCacheRows();
    launch(db_);
    EXPECT_EQ(db_->getRecordCount("StoreInfo"), 1);
    EXPECT_EQ(db_->getRecordCount("Item"), 2);
    EXPECT_EQ(db_->getRecordCount("share_table_person"), 1);
}

TEST_F(DatabaseLaunchTest, ANewVersionRenewsTheSeedAndKeepsTheMembersOwnRows) {
    launch(db_);
    writeMemberAndCacheRows();
    installNewVersion();
    launch(db_);

    Array users = db_->queryEntity("User");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]["ticket"], Value("T"));
    EXPECT_EQ(users[0]["loginName"], Value("li"));
    EXPECT_EQ(db_->queryEntity("MessageHistory")[0]["messageBody"], Value("你好"));
    EXPECT_EQ(db_->getRecordCount("KvTeamMassage"), 1);
    EXPECT_EQ(db_->getRecordCount("KvTeamPush"), 1);
    EXPECT_EQ(db_->getRecordCount("MyFriends"), 1);
    // Drafts with their photos; the cached share and its photo go.
    Array items = db_->queryEntity("Item");
    ASSERT_EQ(items.size(), 1u);
    // The id was inserted as the text "101" and comes back as a number, converted by the column's
    // type.
    EXPECT_EQ(items[0]["local_id"], Value(101));
    EXPECT_EQ(items[0]["title"], Value("旧衣"));
    // The count for 101 and the count of the whole table are both two, so the photo of 202 is gone
    // and none was carried twice.
    EXPECT_EQ(db_->getRecordCount("ItemImages", "where item_id = '101'"), 2);
    EXPECT_EQ(db_->getRecordCount("ItemImages"), 2);
    // Caches are back to the seed's content.
    EXPECT_EQ(db_->getRecordCount("StoreInfo"), 0);
    EXPECT_EQ(db_->getRecordCount("FriendNewsFeed"), 0);
    EXPECT_FALSE(hasTable("share_table_person"));

    EXPECT_TRUE(currentVersionMarked());
    // Marks are kept per version: the new one is added and the old one stays.
    EXPECT_TRUE(kv::UserDefaults::standard()->boolForKey(versionMarkerKey("0.9.old")));
    // No side file of the renewal may be left beside the database.
    EXPECT_FALSE(kv::FileManager::exists(databasePath() + ".renew"));
}

TEST_F(DatabaseLaunchTest, AnUpgradeFromAnOlderSchemaCarriesTheColumnsBothHave) {
    // A database of an earlier version, with tables of another shape.
    ASSERT_TRUE(kv::FileManager::createDirectory(shareDirectory(), true).ok());
    {
        auto old = kv::SqliteConnection::open(databasePath());
        ASSERT_TRUE(old);
        // Each table differs from the seed's on purpose: TICKET in other case, a column the seed
        // lacks, loginName missing, a draft flag held as text, and a photo's item_id held as a
        // number.
        for (const char* sql : {
                 "create table User (userId TEXT, TICKET TEXT, dropped TEXT)",
                 "insert into User values ('7', 'T', 'gone')",
                 "create table MessageHistory (timeStamp, messageBody, masterUserId, isOutGoing)",
                 "insert into MessageHistory values ('20230101000000000', 'old chat', '7', 1)",
                 "create table Item (local_id INTEGER, is_draft_item TEXT, title TEXT)",
                 "insert into Item values (5, '1', 'draft'), (6, '0', 'cache')",
                 "create table ItemImages (item_id INTEGER, image_url TEXT)",
                 "insert into ItemImages values (5, '/a'), (6, '/b')",
                 "create table Obsolete (x)",
                 "insert into Obsolete values (1)",
             }) {
            ASSERT_TRUE(old->execute(sql)) << sql;
        }
    }
    // No version was ever marked here, yet the file found is treated as an old one to carry over,
    // not as a first launch.
    launch(db_);

    Array users = db_->queryEntity("User");
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0]["userId"], Value("7"));
    // Columns are matched by name without regard to case, so TICKET fills ticket. loginName had no
    // source and is null, and dropped has no place in the new table.
    EXPECT_EQ(users[0]["ticket"], Value("T"));
    EXPECT_TRUE(users[0]["loginName"].isNull());
    EXPECT_FALSE(users[0].contains("dropped"));
    Array messages = db_->queryEntity("MessageHistory");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["isOutGoing"], Value(1));
    Array items = db_->queryEntity("Item");
    // The flag is the text '1' for share 5 and '0' for share 6, and still only the draft is
    // carried, along with its photo.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]["title"], Value("draft"));
    Array photos = db_->queryEntity("ItemImages");
    ASSERT_EQ(photos.size(), 1u);
    EXPECT_EQ(photos[0]["item_id"], Value("5"));  // the new column's text affinity
    // The result has the seed's set of tables: one known only to the old file goes, and one the
    // old file lacked appears.
    EXPECT_FALSE(hasTable("Obsolete"));
    EXPECT_TRUE(hasTable("KvTeamPush"));
    EXPECT_TRUE(currentVersionMarked());
}

TEST_F(DatabaseLaunchTest, AFileThatIsNoDatabaseIsReplacedBySeed) {
    ASSERT_TRUE(kv::FileManager::createDirectory(shareDirectory(), true).ok());
    ASSERT_TRUE(kv::FileManager::writeAtomically(databasePath(), std::string(4096, 'x')).ok());
    launch(db_);
    // The User table comes from the seed, so a successful insert shows that the seed took the
    // place of the unreadable file.
    EXPECT_TRUE(db_->insert("User", Value::dictionary({{"userId", "1"}})));
    EXPECT_TRUE(currentVersionMarked());
}

TEST_F(DatabaseLaunchTest, ABusyOldFileIsKeptAndRenewedAtTheNextLaunch) {
    launch(db_);
    writeMemberAndCacheRows();
    installNewVersion();
    db_.reset();
    {
        // Another process holds the file.
        auto other = kv::SqliteConnection::open(databasePath());
        ASSERT_TRUE(other);
        // An exclusive transaction takes its lock at once, without waiting for a first write, so
        // the launch below finds the file busy.
        ASSERT_TRUE(other->execute("begin exclusive"));
        launch(db_);
        // The version must stay unmarked when the renewal could not be done; this is what makes
        // the next launch try again.
        EXPECT_FALSE(currentVersionMarked());
        db_.reset();
        ASSERT_TRUE(other->execute("rollback"));
    }
    launch(db_);
    EXPECT_TRUE(currentVersionMarked());
    // The member's row was carried over and the cache row was not, so the delayed renewal did the
    // same work as a prompt one.
    EXPECT_EQ(db_->getRecordCount("User"), 1);
    EXPECT_EQ(db_->getRecordCount("StoreInfo"), 0);
}

// Offers an empty resource folder but does not switch to it in SetUp, because one test needs its
// first launch to find the seed.
class MissingSeedTest : public DatabaseLaunchTest {
  protected:
    void SetUp() override {
        emptyResources_ = kv::AppHome::tmp() + "/no-resources";
        ASSERT_TRUE(kv::FileManager::createDirectory(emptyResources_, true).ok());
    }
    std::string emptyResources_;
};

TEST_F(MissingSeedTest, WithoutASeedTheFirstWriteMakesAnEmptyDatabase) {
    kv::test::ResourcePathGuard guard(emptyResources_);
    launch(db_);
    EXPECT_TRUE(currentVersionMarked());
    // Querying a table that does not exist answers an empty list, while inserting into it fails.
    // share_table_person is the exception, since its insert makes the table.
    EXPECT_TRUE(db_->queryEntity("User").empty());
    EXPECT_FALSE(db_->insert("User", Value::dictionary({{"userId", "1"}})));
    EXPECT_TRUE(db_->insert("share_table_person", Value::dictionary({{"shareid", 1}})));
    EXPECT_TRUE(kv::FileManager::exists(databasePath()));
}

TEST_F(MissingSeedTest, ANewVersionWithoutASeedKeepsTheOldFile) {
    launch(db_);
    writeMemberAndCacheRows();
    installNewVersion();
    // Set only now, so that the first launch still copied the seed and there is an old file to
    // keep.
    kv::test::ResourcePathGuard guard(emptyResources_);
    launch(db_);
    EXPECT_EQ(db_->getRecordCount("StoreInfo"), 1);
    EXPECT_EQ(db_->getRecordCount("User"), 1);
    // Unlike with a busy file, the version is marked although nothing was renewed; the StoreInfo
    // row shows that the old content stayed whole.
    EXPECT_TRUE(currentVersionMarked());
}

// The question has a side effect: a yes also marks the version, so asking again answers no. The
// first answer here is already no because launch() has used up this version's yes.
TEST_F(DatabaseLaunchTest, ThePerVersionTestAnswersYesOncePerVersion) {
    launch(db_);
    EXPECT_FALSE(db_->shouldDeleteOldSQLiteFile());
    installNewVersion();
    EXPECT_TRUE(db_->shouldDeleteOldSQLiteFile());
    EXPECT_TRUE(currentVersionMarked());
    EXPECT_FALSE(db_->shouldDeleteOldSQLiteFile());
}

}  // namespace

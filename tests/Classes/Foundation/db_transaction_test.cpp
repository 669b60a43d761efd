// Work written as one transaction of the local database, seen from a second
// connection to the same file (as a second process would see it), and tails
// with bound arguments.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "Foundation/ShareDatabaseManager.h"

namespace {

using kv::ShareDatabaseManager;
using kv::Value;

class DatabaseTransaction : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = ShareDatabaseManager::sharedDBManager();
        ASSERT_EQ(sqlite3_open(db_->dbPath().c_str(), &other_), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(other_); }

    // Users as the other connection counts them: only committed rows.
    int committedUsers() {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(other_, "select count(*) from User", -1, &count, nullptr);
        const int n = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : -1;
        sqlite3_finalize(count);
        return n;
    }
    bool insertUser(const std::string& id) { return db_->insert("User", Value::dictionary({{"userId", id}})); }

    std::shared_ptr<ShareDatabaseManager> db_;
    sqlite3* other_ = nullptr;
};

TEST_F(DatabaseTransaction, ABodyIsCommittedAtItsEndOrNotAtAll) {
    struct Case {
        const char* name;
        bool keep;
        int usersAfter;
    };
    for (const Case& c : {Case{"kept", true, 2}, Case{"dropped", false, 0}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db_->executeDeleteSQLString("delete from User"));
        int seenInside = -1;
        const bool committed = db_->inTransaction([&] {
            EXPECT_TRUE(insertUser("a"));
            EXPECT_TRUE(insertUser("b"));
            EXPECT_EQ(db_->getRecordCount("User"), 2);  // the body reads its own rows
            seenInside = committedUsers();
            return c.keep;
        });
        EXPECT_EQ(committed, c.keep);
        EXPECT_EQ(seenInside, 0);  // nothing reached the file before the end
        EXPECT_EQ(committedUsers(), c.usersAfter);
        EXPECT_EQ(db_->getRecordCount("User"), c.usersAfter);
    }
}

TEST_F(DatabaseTransaction, ABodyInsideAnotherJoinsIt) {
    const bool committed = db_->inTransaction([&] {
        EXPECT_TRUE(insertUser("outer"));
        // The inner body's answer does not end the outer transaction.
        EXPECT_FALSE(db_->inTransaction([&] {
            EXPECT_TRUE(insertUser("inner"));
            return false;
        }));
        EXPECT_EQ(committedUsers(), 0);
        return true;
    });
    EXPECT_TRUE(committed);
    EXPECT_EQ(committedUsers(), 2);

    // A throwing body leaves nothing behind and the next one begins afresh.
    EXPECT_THROW(db_->inTransaction([&]() -> bool {
        insertUser("thrown");
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    EXPECT_EQ(db_->getRecordCount("User", "where userId = 'thrown'"), 0);
    EXPECT_TRUE(db_->inTransaction([&] { return insertUser("after"); }));
    EXPECT_EQ(committedUsers(), 3);
}

TEST_F(DatabaseTransaction, BoundArgumentsMatchAsQuotedLiteralsDid) {
    ASSERT_TRUE(db_->insert("Item", Value::dictionary({{"local_id", "42"}, {"title", "数字"}})));
    ASSERT_TRUE(db_->insert("Item", Value::dictionary({{"local_id", "7' or '1'='1"}, {"title", "引号"}})));
    struct Case {
        Value id;
        std::size_t rows;
    };
    // Text that reads as a number finds the integer column's number; a quote
    // stays inside the value; null matches nothing.
    for (const Case& c : {Case{Value("42"), 1}, Case{Value(42), 1}, Case{Value("7' or '1'='1"), 1},
                          Case{Value("43"), 0}, Case{Value::null(), 0}}) {
        const Value arguments[] = {c.id};
        const auto rows = db_->queryEntity("Item", "where local_id = ?", arguments);
        EXPECT_EQ(rows.size(), c.rows) << c.id.description();
        EXPECT_EQ(db_->queryEntity("Item", Value("where local_id = " + kv::sqlQuote(c.id))).size(), c.rows);
    }
    const Value tooMany[] = {Value(1), Value(2)};
    EXPECT_TRUE(db_->queryEntity("Item", "where local_id = ?", tooMany).empty());
}

}  // namespace

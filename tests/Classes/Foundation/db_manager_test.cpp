/*
 * Exercises the shared database manager against its SQLite file, writing through its insert,
 * update and delete calls and reading the rows back through its queries. The fixture fetches the
 * manager before a test, and the test keeps to that one connection, asking sqlite_master which
 * tables exist. Exact row counts rely on the tables being empty when a test begins. Two concerns
 * run through the tests: values and column names must survive the trip into SQLite and back, and a
 * refused call must show in its answer, as false, zero or an empty array.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "Foundation/ShareDatabaseManager.h"
#include "db_support.h"
#include "foundation/Format.h"
#include "foundation/Paths.h"

namespace {

using kv::Array;
using kv::Bytes;
using kv::Date;
using kv::ShareDatabaseManager;
using kv::Value;

class DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override { db_ = ShareDatabaseManager::sharedDBManager(); }

    // Looks the name up in SQLite's own catalogue, where the type filter keeps indexes out of the
    // count. A query that fails counts 0, so it reads as "no such table" here.
    bool tableExists(const std::string& name) {
        return db_->getRecordCount("sqlite_master", kv::format("where type = 'table' and name = %@",
                                                               kv::sqlQuote(Value(name)))) == 1;
    }
    // A table without column types, so every value keeps the kind it was bound as.
    void makeUntypedTable() { ASSERT_TRUE(db_->executeDeleteSQLString("create table Kinds (v, tag)")); }

    // This is the test's own share of the manager. kv::test::launch drops it before resetting the
    // singleton, since a share still held here would keep the old manager alive.
    std::shared_ptr<ShareDatabaseManager> db_;
};

TEST_F(DatabaseTest, TheFileLivesInShareDBOfTheDocuments) {
    EXPECT_EQ(db_->dbPath(), kv::AppHome::documents() + "/Share_DB/Lindoval.sqlite");
    // No write has happened yet, so these tables must already be there once the manager is handed
    // out.
    for (const char* table : {"User", "Item", "ItemImages", "SuccessfulSharedItem", "SuccessfulGetItemUser",
                              "MyFocusedItems", "TM_ADDRESS", "StoreInfo", "HistoryStoreInfo", "MyFriends",
                              "FriendNewsFeed", "MessageHistory", "KvTeamMassage", "KvTeamPush"}) {
        EXPECT_TRUE(tableExists(table)) << table;
    }
    // The manager makes this one itself, when a write first needs it.
    EXPECT_FALSE(tableExists("share_table_person"));
}

// For reads, a missing tail, an empty one and a null one all mean "no restriction". Writes are
// stricter: update and deleteRecord refuse a nil condition, while an empty string deletes every
// row.
TEST_F(DatabaseTest, EmptyAndAbsentTailsSelectEveryRow) {
    for (const char* name : {"b", "a", "c"}) {
        ASSERT_TRUE(db_->insert("User", Value::dictionary({{"userId", name}})));
    }
    EXPECT_EQ(db_->queryEntity("User").size(), 3u);
    EXPECT_EQ(db_->queryEntity("User", "").size(), 3u);
    EXPECT_EQ(db_->queryEntity("User", Value::null()).size(), 3u);
    EXPECT_EQ(db_->queryEntityMessage("User").size(), 3u);
    EXPECT_EQ(db_->getRecordCount("User"), 3);
    EXPECT_EQ(db_->getRecordCount("User", ""), 3);

    // The tail is the whole end of the statement and not just a condition, so it may start with
    // "order by" as well as "where".
    Array sorted = db_->queryEntity("User", "order by userId desc");
    ASSERT_EQ(sorted.size(), 3u);
    EXPECT_EQ(sorted[0]["userId"], Value("c"));
    EXPECT_EQ(sorted[2]["userId"], Value("a"));
    EXPECT_EQ(db_->getRecordCount("User", "where userId > 'a'"), 2);
}

// Columns left out of the insert come back as keys holding null, so contains() tells an unset
// column from one the table does not have. The expected size follows the table's definition and
// changes with it.
TEST_F(DatabaseTest, ANullColumnIsTheNullValueNotAMissingKey) {
    ASSERT_TRUE(db_->insert("User", Value::dictionary({{"userId", "7"}})));
    Array rows = db_->queryEntity("User");
    ASSERT_EQ(rows.size(), 1u);
    const Value& row = rows[0];
    EXPECT_EQ(row.size(), 14u);  // every column of the table
    EXPECT_TRUE(row.contains("ticket"));
    EXPECT_TRUE(row["ticket"].isNull());
    EXPECT_EQ(row["userId"], Value("7"));
}

// queryEntityMessage names the outer table "a", which lets the subquery compare each row with
// others of the same table. For x@k the row ending in 001 is dropped because 003 is later, and 003
// stays; y@k has a single row, which stays. The time stamps all have 17 digits, so comparing them
// as text also orders them by time.
TEST_F(DatabaseTest, AliasedQueryLetsTheTailNameTheOuterRow) {
    struct Message {
        const char* jid;
        const char* time;
    };
    for (Message m : {Message{"x@k", "20240101000000001"}, Message{"x@k", "20240101000000003"},
                      Message{"y@k", "20240101000000002"}}) {
        ASSERT_TRUE(db_->insert("MessageHistory",
                                Value::dictionary({{"masterUserJidStr", m.jid}, {"timeStamp", m.time}})));
    }
    Array newest = db_->queryEntityMessage(
        "MessageHistory",
        "where not exists(select  * from MessageHistory where "
        "masterUserJidStr=a.masterUserJidStr and timeStamp>a.timeStamp) order by masterUserJidStr");
    ASSERT_EQ(newest.size(), 2u);
    EXPECT_EQ(newest[0]["timeStamp"], Value("20240101000000003"));
    EXPECT_EQ(newest[1]["timeStamp"], Value("20240101000000002"));
}

TEST_F(DatabaseTest, EveryValueKindIsBoundAsItsOwnKind) {
    makeUntypedTable();
    struct Case {
        const char* tag;
        Value written;
        Value expected;
        Value::Type type;
    };
    const Bytes blob = {0, 1, 2, 255};
    // Several kinds change on the way: nil comes back as null, a date as its seconds in a real,
    // true as the integer 1, and a dictionary as the text of its description. Empty data must not
    // turn into null, which is what SQLite binds when a blob is given by a null pointer. 1 << 40
    // does not fit 32 bits, so a narrowed binding would show, and .25 is exact in binary, so the
    // date can be compared for equality.
    const std::vector<Case> cases = {
        {"nil", Value(), Value::null(), Value::Type::Null},
        {"null", Value::null(), Value::null(), Value::Type::Null},
        {"data", Value(blob), Value(blob), Value::Type::Data},
        {"empty data", Value(Bytes{}), Value(Bytes{}), Value::Type::Data},
        {"date", Value(Date{1'700'000'000.25}), Value(1'700'000'000.25), Value::Type::Real},
        {"true", Value(true), Value(1), Value::Type::Integer},
        {"int", Value(42), Value(42), Value::Type::Integer},
        {"int64", Value(std::int64_t{1} << 40), Value(std::int64_t{1} << 40), Value::Type::Integer},
        {"real", Value(2.5), Value(2.5), Value::Type::Real},
        {"text", Value("分享 O'Brien 😀"), Value("分享 O'Brien 😀"), Value::Type::String},
        {"empty text", Value(""), Value(""), Value::Type::String},
        {"dictionary", Value::dictionary({{"a", 1}}), Value(Value::dictionary({{"a", 1}}).description()),
         Value::Type::String},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db_->insert("Kinds", Value::dictionary({{"v", c.written}, {"tag", c.tag}}))) << c.tag;
    }
    // Reading starts after every case is stored, so each value is found by its tag among rows of
    // all the other kinds.
    for (const Case& c : cases) {
        Array rows = db_->queryEntity("Kinds", kv::format("where tag = %@", kv::sqlQuote(Value(c.tag))));
        ASSERT_EQ(rows.size(), 1u) << c.tag;
        EXPECT_EQ(rows[0]["v"].type(), c.type) << c.tag;
        EXPECT_EQ(rows[0]["v"], c.expected) << c.tag;
    }
}

TEST_F(DatabaseTest, InsertNamesEveryKeyAndUpdateSetsThemUnderTheCondition) {
    ASSERT_TRUE(db_->insert(
        "MyFriends",
        Value::dictionary({{"jidStr", "a@k"}, {"masterUserId", "1"}, {"unreadMessageCount", "0"}})));
    ASSERT_TRUE(db_->insert("MyFriends", Value::dictionary({{"jidStr", "b@k"}, {"masterUserId", "1"}})));
    // Sets one column that already had a value and one that was null. The row b@k, whose signature
    // must stay null, shows that the condition limited the change.
    EXPECT_TRUE(db_->update("MyFriends", Value::dictionary({{"unreadMessageCount", 3}, {"signature", "hi"}}),
                            "where jidStr='a@k'"));
    Array rows = db_->queryEntity("MyFriends", "order by jidStr");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["unreadMessageCount"], Value(3));
    EXPECT_EQ(rows[0]["signature"], Value("hi"));
    EXPECT_TRUE(rows[1]["signature"].isNull());
    // A stored count compares equal to its quoted text, as conditions write it.
    EXPECT_EQ(db_->getRecordCount("MyFriends", "where unreadMessageCount = '3'"), 1);
}

TEST_F(DatabaseTest, RowsOfManyShapesInterleavedKeepTheirOwnColumns) {
    // The same columns in another order, fewer columns, another table, and
    // more shapes than the manager keeps texts for, then the first ones again:
    // each row gets its own values under its own column names.
    makeUntypedTable();
    ASSERT_TRUE(db_->executeDeleteSQLString("create table Shapes (a, b, c, tag)"));
    struct Row {
        const char* table;
        Value values;
    };
    std::vector<Row> rows = {
        {"Shapes", Value::dictionary({{"a", "1"}, {"b", "2"}, {"tag", "ab"}})},
        {"Shapes", Value::dictionary({{"b", "2"}, {"a", "1"}, {"tag", "ba"}})},
        {"Kinds", Value::dictionary({{"v", 7}, {"tag", "kinds"}})},
        {"Shapes", Value::dictionary({{"tag", "tag only"}})},
    };
    // The remainders decide which columns a row has, giving all eight combinations of a, b and c.
    // Row 0 has only its tag, row 6 only c besides it, and row 7 has all three.
    for (int i = 0; i < 40; ++i) {
        Value values = Value::dictionary({{"tag", "many " + std::to_string(i)}});
        if (i % 2) values.set("a", Value(i));
        if (i % 3) values.set("b", Value(i));
        if (i % 5) values.set("c", Value(i));
        rows.push_back({"Shapes", values});
    }
    // Repeats the first four shapes after the forty others, at indexes 44 to 47. Pushing an
    // element of the vector onto itself is allowed even when the vector has to grow.
    for (int i = 0; i < 4; ++i) rows.push_back(rows[static_cast<std::size_t>(i)]);
    // Every row told apart by its tag.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].values.set("tag", Value(rows[i].values["tag"].asString() + " #" + std::to_string(i)));
    long long lastId = 0;
    for (const Row& row : rows) {
        const auto id = db_->insertReturningRowId(row.table, row.values);
        ASSERT_TRUE(id) << row.values.description();
        // Row ids grow within one table, so ids from Kinds are left out of the comparison.
        if (std::string(row.table) == "Shapes") {
            EXPECT_GT(*id, lastId);
            lastId = *id;
        }
    }
    for (const Row& row : rows) {
        const std::string table = row.table;
        Array stored = db_->queryEntity(table, kv::format("where tag = %@", kv::sqlQuote(row.values["tag"])));
        ASSERT_EQ(stored.size(), 1u) << row.values.description();
        const auto columns = table == "Kinds" ? std::vector<const char*>{"v"} : std::vector<const char*>{"a", "b", "c"};
        for (const char* column : columns) {
            // A column the row was not given reads as nil here and must be null in the table. A
            // value landing in the wrong column, or left over from an earlier row, fails one of
            // the two checks.
            const Value& given = row.values[column];
            if (given.isNil()) EXPECT_TRUE(stored[0][column].isNull()) << column << " of " << row.values.description();
            else EXPECT_EQ(stored[0][column], given) << column << " of " << row.values.description();
        }
    }
}

// Rows written many to a statement: which were written, under which keys.
// A row the table refuses ends its statement (written all or not at all) and
// the rest are left to the caller; keys about to run out write nothing.
TEST_F(DatabaseTest, RowsWrittenTogetherSayWhichWereWrittenAndTheirKeys) {
    struct Case {
        const char* what;
        long long largestKeyBefore;  // of the one row already stored
        int refusedRow;              // the row repeating the stored tag; -1: none
        std::size_t written;
    };
    // SQLite's largest row id. With 37 rows to write after key kLast - 37, the last one gets
    // exactly kLast; after kLast - 36 it would need kLast + 1, so nothing may be written.
    const long long kLast = std::numeric_limits<long long>::max();
    // The expected counts follow from statements of 16 rows: 37 rows are 16 + 16 and then 5
    // written singly. Refusing row 20 loses the whole second statement and leaves 16, while
    // refusing row 34 still keeps the 32 before the single rows plus rows 32 and 33.
    const Case cases[] = {
        {"all of them, after the largest key", 41, -1, 37},
        {"a row refused in the first statement", 41, 3, 0},
        {"a row refused in the second statement", 41, 20, 16},
        {"a row refused among the last, written one to a statement", 41, 34, 34},
        {"keys close to the last one", kLast - 36, -1, 0},
        {"keys up to the last one", kLast - 37, -1, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(db_->executeDeleteSQLString("drop table if exists Tags"));
        // An integer primary key is SQLite's row id itself, so k can be compared with the returned
        // firstRowId. The unique tag is what makes a repeated "stored" fail.
        ASSERT_TRUE(db_->executeDeleteSQLString("create table Tags (k integer primary key, tag unique, n)"));
        ASSERT_TRUE(db_->executeDeleteSQLString(kv::format("insert into Tags (k, tag) values (%lld, 'stored')",
                                                           c.largestKeyBefore)));
        std::vector<std::string> tags;
        for (int i = 0; i < 37; ++i) tags.push_back(i == c.refusedRow ? "stored" : "tag " + std::to_string(i));
        std::vector<kv::RowColumn> cells;
        // The cells lie flat, row after row, two to a row. They are given views into tags, so tags
        // is complete before this loop and must not change until insertRows returns.
        for (std::size_t i = 0; i < tags.size(); ++i) {
            cells.push_back({"tag", std::string_view(tags[i])});
            cells.push_back({"n", static_cast<std::int64_t>(i)});
        }
        const auto done = db_->insertRows("Tags", cells, 2);
        EXPECT_EQ(done.count, c.written);
        // Leaves out the row stored beforehand, so index i of the result is the i-th row handed to
        // insertRows.
        Array rows = db_->queryEntity("Tags", "where k <> " + std::to_string(c.largestKeyBefore) + " order by k");
        ASSERT_EQ(rows.size(), c.written);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]["k"].longLongValue(), done.firstRowId + static_cast<long long>(i));
            EXPECT_EQ(rows[i]["k"].longLongValue(), c.largestKeyBefore + 1 + static_cast<long long>(i));
            EXPECT_EQ(rows[i]["tag"], Value(tags[i]));
            EXPECT_EQ(rows[i]["n"], Value(static_cast<std::int64_t>(i)));
        }
    }
    ASSERT_TRUE(db_->executeDeleteSQLString("drop table Tags"));
}

TEST_F(DatabaseTest, RefusedWritesReportFailureAndChangeNothing) {
    ASSERT_TRUE(db_->insert("User", Value::dictionary({{"userId", "1"}, {"ticket", "t"}})));
    struct Case {
        const char* what;
        bool result;
    };
    // The calls run while this list is being built, in the order written, and the loop below only
    // looks at their answers. Each one would do damage or differ in a single point: the unknown
    // column, for instance, comes with a condition that does match the stored row.
    const std::vector<Case> cases = {
        {"update without columns", db_->update("User", Value::dictionary(), "where userId='1'")},
        {"update without condition", db_->update("User", Value::dictionary({{"ticket", "x"}}), Value())},
        {"update of an unknown column",
         db_->update("User", Value::dictionary({{"nope", "x"}}), "where userId='1'")},
        {"insert of an unknown column", db_->insert("User", Value::dictionary({{"nope", "x"}}))},
        {"insert into a missing table", db_->insert("Missing", Value::dictionary({{"a", 1}}))},
        {"delete without condition", db_->deleteRecord("User", Value())},
        {"delete from a missing table", db_->deleteRecord("Missing", "")},
        {"a second statement in a tail", db_->deleteRecord("User", "where userId='2'; delete from User")},
        {"a second complete statement", db_->executeDeleteSQLString("delete from Item; drop table User")},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.result) << c.what;
    // Had the second statement of either text run, the row or the whole User table would be gone.
    Array rows = db_->queryEntity("User");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["ticket"], Value("t"));
    EXPECT_TRUE(tableExists("Item"));
}

// A failed read looks the same as a table without rows, so callers cannot tell the two apart by
// the answer.
TEST_F(DatabaseTest, QueriesOfAMissingTableAnswerEmpty) {
    EXPECT_TRUE(db_->queryEntity("Missing").empty());
    EXPECT_TRUE(db_->queryEntityMessage("Missing", "where 1").empty());
    EXPECT_EQ(db_->getRecordCount("Missing"), 0);
    EXPECT_EQ(db_->getRecordCount("Missing", "where a = 1"), 0);
    EXPECT_TRUE(db_->executeQuerySQLString("select * from Missing").empty());
}

// Having no columns to write must be noticed before the share table is made, so a refused insert
// has no side effect.
TEST_F(DatabaseTest, AnEmptyInsertLeavesTheShareTableUncreated) {
    EXPECT_FALSE(db_->insert("User", Value::dictionary()));
    EXPECT_FALSE(db_->insert("User", Value()));
    EXPECT_FALSE(tableExists("share_table_person"));
}

TEST_F(DatabaseTest, InsertAndDeleteOnAnyTableMakeTheShareTableFirst) {
    // Matching no row still counts as success; true means that the statement ran.
    ASSERT_TRUE(db_->deleteRecord("User", "where userId = '1'"));
    EXPECT_TRUE(tableExists("share_table_person"));

    // Continues with a fresh manager on the same file, so the insert below is its first one and
    // has to make the dropped table again.
    kv::test::launch(db_);
    ASSERT_TRUE(db_->executeDeleteSQLString("drop table share_table_person"));
    ASSERT_TRUE(db_->insert("User", Value::dictionary({{"userId", "1"}})));
    EXPECT_TRUE(tableExists("share_table_person"));
    // Asking for a table that is already there is also a success.
    EXPECT_TRUE(db_->createShareTable());

    // The table is made with its 38 columns; only shareid is required.
    Array columns = db_->executeQuerySQLString("pragma table_info(share_table_person)");
    EXPECT_EQ(columns.size(), 38u);
    EXPECT_FALSE(db_->insert("share_table_person", Value::dictionary({{"msg", "x"}})));
    EXPECT_TRUE(db_->insert("share_table_person", Value::dictionary({{"shareid", 5}, {"statetag", "0"}})));
    EXPECT_EQ(db_->getRecordCount("share_table_person", "where statetag='0'"), 1);
}

TEST_F(DatabaseTest, AnEmptyConditionDeletesEveryRow) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(db_->insert("KvTeamPush", Value::dictionary({{"kvteamId", i}})));
    ASSERT_TRUE(db_->deleteRecord("KvTeamPush", "where kvteamId = '1'"));
    EXPECT_EQ(db_->getRecordCount("KvTeamPush"), 2);
    ASSERT_TRUE(db_->deleteRecord("KvTeamPush", ""));
    EXPECT_EQ(db_->getRecordCount("KvTeamPush"), 0);
}

TEST_F(DatabaseTest, ATeamMessageFetchedAgainIsStoredOnce) {
    Value message = Value::dictionary({{"timeStamp", "20240101000000000"},
                                       {"messageContent", "欢迎"},
                                       {"kvteamId", "12"},
                                       {"masterUserId", "tok7"},
                                       {"isSendSucceed", 1}});
    EXPECT_TRUE(db_->insert("KvTeamMassage", message));
    // The repeat is refused with the same false as any failed insert, so false alone does not mean
    // that the message is absent.
    EXPECT_FALSE(db_->insert("KvTeamMassage", message));
    EXPECT_EQ(db_->getRecordCount("KvTeamMassage"), 1);
    // Stored as a number, it still matches the quoted '1' of the delete.
    EXPECT_TRUE(db_->deleteRecord("KvTeamMassage", "where isSendSucceed='1'"));
    EXPECT_EQ(db_->getRecordCount("KvTeamMassage"), 0);
}

TEST_F(DatabaseTest, ManyDifferentStatementsEachGetTheirOwnAnswer) {
    // More distinct statement texts than the connection keeps prepared.
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(db_->insert("FriendNewsFeed",
                                Value::dictionary({{"feedId", std::to_string(i)}, {"praise", i % 2}})));
    }
    for (int i = 0; i < 150; ++i) {
        // The id is written into the text instead of being bound, which makes each of the 150
        // queries a different statement.
        Array rows =
            db_->queryEntity("FriendNewsFeed", kv::format("where feedId = %@", kv::sqlQuote(Value(i))));
        ASSERT_EQ(rows.size(), 1u) << i;
        EXPECT_EQ(rows[0]["praise"], Value(i % 2)) << i;
    }
    // Half of the numbers 0 to 149 are odd.
    EXPECT_EQ(db_->getRecordCount("FriendNewsFeed", "where praise = 1"), 75);
}

TEST_F(DatabaseTest, WritersOnSeveralThreadsAreServedOneAfterAnother) {
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t) {
        // Captures t by value because the loop goes on changing it. Ids start at t * 100, so the
        // ranges 0-49, 100-149, 200-249 and 300-349 never meet.
        writers.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i) {
                // The answers are not checked here; a write refused or lost on any thread leaves
                // the final count below 4 * 50 = 200.
                db_->insert("KvTeamPush",
                            Value::dictionary({{"kvteamId", t * 100 + i}, {"isSendSucceed", 1}}));
                db_->getRecordCount("KvTeamPush");
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(db_->getRecordCount("KvTeamPush"), 200);
}

}  // namespace

/*
 * Checks that sqlQuote turns a value into a literal that can be placed in a statement's tail
 * without ending early. The first test compares the quoted texts directly; the others store three
 * users and run query, count, update and delete with tails built by where().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/ShareDatabaseManager.h"
#include "foundation/Format.h"

namespace {

using kv::sqlQuote;
using kv::Value;

// Numbers are quoted as text too, and both nil and null become the bare word NULL, without quotes.
TEST(SqlQuote, DoublesSingleQuotesAndMakesMissingValuesMatchNothing) {
    struct Case {
        Value value;
        std::string quoted;
    };
    const std::vector<Case> cases = {
        {"O'Brien", "'O''Brien'"}, {"' OR 1=1 --", "''' OR 1=1 --'"},
        {"''", "''''''"},          {"", "''"},
        {"分享", "'分享'"},        {12, "'12'"},
        {Value(), "NULL"},         {Value::null(), "NULL"},
    };
    for (const Case& c : cases) EXPECT_EQ(sqlQuote(c.value), c.quoted) << c.value.description();
}

// Each user's name is stored in both loginName and userId, so a row found by one can be recognised
// by the other.
class QuotedTailTest : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = kv::ShareDatabaseManager::sharedDBManager();
        for (const char* name : {"O'Brien", "li", "wang"}) {
            ASSERT_TRUE(db_->insert("User", Value::dictionary({{"loginName", name}, {"userId", name}})));
        }
    }
    std::string where(const Value& name) { return kv::format("where loginName = %@", sqlQuote(name)); }

    std::shared_ptr<kv::ShareDatabaseManager> db_;
};

TEST_F(QuotedTailTest, ANameWithAQuoteFindsItsRow) {
    auto rows = db_->queryEntity("User", where("O'Brien"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["userId"], Value("O'Brien"));
    EXPECT_TRUE(db_->update("User", Value::dictionary({{"ticket", "t"}}), where("O'Brien")));
    EXPECT_EQ(db_->getRecordCount("User", "where ticket = 't'"), 1);
}

// Each text is just a name nobody has: reads find nothing, while update and delete succeed without
// touching a row.
TEST_F(QuotedTailTest, CraftedTextsStayTextInEveryOperation) {
    for (const char* crafted :
         {"' OR 1=1 --", "x' OR '1'='1", "li'; delete from User; --", "\\' OR 1=1 --"}) {
        EXPECT_TRUE(db_->queryEntity("User", where(crafted)).empty()) << crafted;
        EXPECT_EQ(db_->getRecordCount("User", where(crafted)), 0) << crafted;
        EXPECT_TRUE(db_->update("User", Value::dictionary({{"ticket", "stolen"}}), where(crafted)))
            << crafted;
        EXPECT_TRUE(db_->deleteRecord("User", where(crafted))) << crafted;
    }
    EXPECT_EQ(db_->getRecordCount("User"), 3);
    EXPECT_EQ(db_->getRecordCount("User", "where ticket = 'stolen'"), 0);
}

// In SQL "= NULL" is not true even for a column that is null, so the added user without a login
// name is not matched either and all 3 + 1 rows remain.
TEST_F(QuotedTailTest, AMissingIdSelectsAndDeletesNothing) {
    ASSERT_TRUE(db_->insert("User", Value::dictionary({{"userId", "x"}})));  // no login name: NULL
    EXPECT_TRUE(db_->queryEntity("User", where(Value())).empty());
    EXPECT_TRUE(db_->deleteRecord("User", where(Value::null())));
    EXPECT_EQ(db_->getRecordCount("User"), 4);
}

}  // namespace

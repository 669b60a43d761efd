// The region table as the seed database ships it, the pickers' conditions on
// it, the rows an update answer writes, and the readings of the address value
// (share and store shapes, same city, the narrow record).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Addresses/AddressModel.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "foundation/Format.h"

namespace kv {
namespace {

// The order of the rows is kept, so comparing a whole list of names also checks the order of the
// answer.
std::vector<std::string> namesOf(const std::vector<std::shared_ptr<AddressModel>>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) names.push_back(AddressModel::text(row->addrName));
    return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Conditions go in as the text of an SQL where clause. Both "=" and "==" and either case of the
// column names have to work, as the cases mix them.
TEST(RegionTable, PickerConditionsWalkTheSeedTable) {
    struct Case {
        const char* condition;
        const char* mustHave;
        size_t atLeast;
    };
    // The codes form a path downwards: level 1 code 44 is the parent of the level 2 rows, and 4401
    // among those is the parent of level 3. A municipality keeps all levels, so 11 has a level 2
    // row of its own name. The counts are lower bounds, not exact sizes.
    const Case cases[] = {
        {"where ADDR_LEVEL = '1'", "广东", 31},
        {"where parent_code == '44' and addr_level='2'", "广州", 21},
        {"where parent_code == '4401' and addr_level='3'", "越秀区", 11},
        {"where parent_code == '11' and addr_level='2'", "北京", 1},
        {"where addr_level='2'", "杭州", 300},
        {"where ADDR_CODE='3301'", "杭州", 1},
        {"where ADDR_NAME == '杭州'", "杭州", 1},
    };
    for (const Case& c : cases) {
        const auto names = namesOf(AddressModel::getAddressModelsWithCondition(c.condition));
        EXPECT_GE(names.size(), c.atLeast) << c.condition;
        EXPECT_TRUE(contains(names, c.mustHave)) << c.condition;
    }
    // A city without districts of its own: its one row is the city itself, with nothing under it.
    EXPECT_EQ(namesOf(AddressModel::getAddressModelsWithCondition("where parent_code = '4419'  and addr_level='3'")),
              std::vector<std::string>{"东莞市"});
    EXPECT_TRUE(AddressModel::getAddressModelsWithCondition("where parent_code = '441900'  and addr_level='3'").empty());
}

// The three regions are dropped from the answers, not from the table. Asking for them by name must
// not bring them back either, so the second condition does just that.
TEST(RegionTable, LeavesOutThreeRegionsButKeepsTheirRows) {
    auto db = ShareDatabaseManager::sharedDBManager();
    // Counted through the database itself, past the model's filter, so that the same count
    // afterwards shows the queries removed nothing.
    const long before = db->getRecordCount("TM_ADDRESS", Value(""));
    for (const char* condition : {"where ADDR_LEVEL = '1'", "where ADDR_NAME in ('香港','澳门','台湾')"}) {
        const auto names = namesOf(AddressModel::getAddressModelsWithCondition(condition));
        for (const char* leftOut : {"香港", "澳门", "台湾"}) EXPECT_FALSE(contains(names, leftOut)) << condition;
    }
    // The rows and their children stay in the table.
    EXPECT_EQ(db->getRecordCount("TM_ADDRESS", Value("")), before);
    EXPECT_EQ(db->getRecordCount("TM_ADDRESS", Value("where ADDR_NAME = '香港'")), 1);
    // Only the regions themselves are held back: a query for the children of 81 still answers
    // rows.
    EXPECT_FALSE(AddressModel::getAddressModelsWithCondition("where parent_code == '81' and addr_level='2'").empty());
}

TEST(RegionTable, UpdateRowsUpsertDeleteOrAreIgnored) {
    auto db = ShareDatabaseManager::sharedDBManager();
    // The table is emptied first, so the fallback time and the exact row count below depend on
    // nothing from the seed.
    ASSERT_TRUE(db->executeDeleteSQLString("delete from TM_ADDRESS"));
    // With no rows to take a time from, the answer is a fixed starting time and not an empty
    // string.
    EXPECT_EQ(AddressModel::getLastestAddressUpdateTime(), "20130718000000000");
    // Row 7 is there to be updated and carries a language that the update answer does not mention;
    // row 8 is there to be deleted.
    ASSERT_TRUE(db->insert("TM_ADDRESS", Value::dictionary({{"ID", "7"}, {"ADDR_NAME", "旧名"}, {"LANG_CODE", "zh_CN"},
                                                            {"OP_TM", "20150101000000000"}})));
    ASSERT_TRUE(db->insert("TM_ADDRESS", Value::dictionary({{"ID", "8"}, {"ADDR_NAME", "要删"}})));
    // The answer spells its keys differently from the columns (addrName against ADDR_NAME), so the
    // update has to map them. The id serves as the code too.
    auto change = [](const char* op, const char* id, const char* name, const char* time) {
        return Value::dictionary({{"opCode", op}, {"id", id}, {"addrCode", id}, {"addrName", name},
                                  {"opTm", time}, {"addrLevel", "2"}, {"parentCode", "44"}});
    };
    // Traced through: "I" on the existing 7 overwrites it, "D" removes 8, "U" for 9 writes
    // nothing, "I" for an unknown id inserts, and the element that is no dictionary is passed
    // over. Two rows remain.
    AddressModel::applyRegionUpdate(Value::dictionary(
        {{"res", Value::array({change("I", "7", "新名", "20160101000000000"), change("D", "8", "", ""),
                               change("U", "9", "不写", "20170101000000000"), change("I", "香港", "香港", "20160102000000000"),
                               Value("not a row")})}}));
    // Ordering by ID fixes the indexes used below: "7" sorts before the id written in Chinese
    // characters.
    const Array rows = db->queryEntity("TM_ADDRESS", Value("order by ID"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["ADDR_NAME"], Value("新名"));
    EXPECT_EQ(rows[0]["LANG_CODE"], Value("zh_CN"));  // an update keeps the language
    EXPECT_EQ(rows[1]["ADDR_NAME"], Value("香港"));
    EXPECT_TRUE(rows[1]["LANG_CODE"].isNilOrNull());
    // The latest time comes from the inserted row, although queries leave that region out. Had the
    // ignored "U" row been written, its 2017 time would have won.
    EXPECT_EQ(AddressModel::getLastestAddressUpdateTime(), "20160102000000000");
    // Written, yet never answered.
    EXPECT_EQ(namesOf(AddressModel::getAddressModelsWithCondition("")), std::vector<std::string>{"新名"});
}

// The three columns are the ID, the name and OP_TM. Without an operate time OP_TM holds a date
// value; once one is set, that text goes in unchanged.
TEST(RegionTable, ColumnDictionaryLeavesUnsetFieldsOutButAlwaysHasTheTime) {
    AddressModel region;
    region.ID = "1";
    region.addrName = "杭州";
    const Value row = region.convertToDictionay();
    EXPECT_EQ(row.size(), 3u);
    EXPECT_TRUE(row["OP_TM"].isDate());
    region.operateTime = "20160101000000000";
    EXPECT_EQ(region.convertToDictionay()["OP_TM"], Value("20160101000000000"));
}

// Name, level and parent must all fit. The long and the short form of a province both find code
// 44, while a district that exists under 4401 is not found under 3301. An empty name, an unknown
// one and a left-out region give no match.
TEST(RegionTable, RegionNamedMatchesTheGeocodersSpelling) {
    struct Case {
        const char* name;
        const char* level;
        const char* parent;
        const char* code;  // "" when none
    };
    const Case cases[] = {
        {"广东省", "1", "", "44"},      {"广东", "1", "", "44"},       {"广州市", "2", "44", "4401"},
        {"越秀区", "3", "4401", "440104"}, {"越秀区", "3", "3301", ""}, {"北京市", "2", "11", "1101"},
        {"内蒙古自治区", "1", "", "15"}, {"香港特别行政区", "1", "", ""}, {"", "1", "", ""},
        {"火星市", "2", "44", ""},
    };
    for (const Case& c : cases) {
        auto region = AddressModel::regionNamed(c.name, c.level, c.parent);
        // A null result is turned into an empty string, so "" in the table of cases means no
        // region was found.
        EXPECT_EQ(region ? AddressModel::text(region->addrCode) : std::string(), c.code) << c.name;
    }
}

// The answer's city name is empty, so it is looked up by city id: 3301 gives 杭州. The province gets
// no such help: its null name becomes an empty string even though its id is present. The numeric
// store id is read as text, and the address comes from the nested dictionary, not from
// virtualAddr.
TEST(AddressValue, StoreShapeNamesTheCityFromTheTable) {
    const Value store = Value::dictionary(
        {{"store_id", Value(17)},
         {"store_name", "文三路店"},
         {"virtualAddr", "杭州西湖区文三路90号"},
         {"detailAddress", Value::dictionary({{"address", "文三路90号"}, {"cityid", "3301"}, {"cityname", ""},
                                              {"countyid", "330106"}, {"countyname", "西湖区"},
                                              {"provinceid", "33"}, {"provincename", Value::null()}})}});
    auto address = ItemAddressModel::allocWithStorePlatformNetDict(store);
    EXPECT_EQ(address->cityName, "杭州");
    EXPECT_EQ(address->storeId, "17");
    EXPECT_EQ(address->provinceName, "");
    EXPECT_EQ(address->address, "文三路90号");
    EXPECT_EQ(address->districtId, "330106");
    // An unknown code leaves the name empty.
    Value unknown = store;
    unknown.setValueForKeyPath("detailAddress.cityid", Value("999999"));
    EXPECT_EQ(ItemAddressModel::allocWithStorePlatformNetDict(unknown)->cityName, "");
}

// Two empty ids are equal as strings but say nothing about the city, so they must not count as the
// same one.
TEST(AddressValue, SameCityNeedsTwoEqualIds) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    for (const Case& c : {Case{"3301", "3301", true}, Case{"3301", "4401", false}, Case{"", "", false},
                          Case{"", "3301", false}, Case{"3301", "", false}}) {
        ItemAddressModel a, b;
        a.cityId = c.a;
        b.cityId = c.b;
        EXPECT_EQ(a.isTheSameCityAddress(b), c.same) << c.a << "/" << c.b;
    }
}

TEST(AddressValue, FreshPublishDictionaryAndNarrowRecord) {
    // An address with nothing set still publishes all twelve keys, with 0.0 or empty text in the
    // two checked here, unlike the region's column dictionary, which drops unset fields.
    const Value publish = ItemAddressModel().convertToPublishDictionary();
    EXPECT_EQ(publish.size(), 12u);
    EXPECT_EQ(publish["lng"], Value(0.0));
    EXPECT_EQ(publish["storeName"], Value(""));

    // A nil value yields no record at all, whereas a dictionary with missing keys yields one with
    // empty fields.
    EXPECT_EQ(DetailAddressModel::initWithDic(Value()), nullptr);
    auto narrow = DetailAddressModel::initWithDic(
        Value::dictionary({{"cityId", "3301"}, {"provinceId", Value(33)}, {"cityName", "杭州"}}));
    ASSERT_NE(narrow, nullptr);
    // The ids are integers in this record, read alike from the text "3301" and the number 33.
    EXPECT_EQ(narrow->cityId, 3301);
    EXPECT_EQ(narrow->provinceId, 33);
    EXPECT_EQ(narrow->cityName, "杭州");
    EXPECT_EQ(narrow->address, "");
}

}  // namespace
}  // namespace kv

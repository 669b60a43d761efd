/*
 * Moves region records between the local table and the service, and sends the location requests of
 * the address forms. Rows become records of optional strings through readColumn and go back
 * through convertToDictionay, so a column a row lacked stays unset and, apart from OP_TM, is left
 * out again. An update takes two calls that the caller joins: upgradeLocalAddressFinished posts
 * the newest stored time and hands over the answer, then applyRegionUpdate turns that answer into
 * writes keyed by ID. The two location requests touch no table. Records share only the database
 * and network singletons.
 */
#include "Addresses/AddressModel.h"

#include <array>

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Shell/UserModel.h"
#include "foundation/DateFormatter.h"
#include "foundation/Format.h"

namespace kv {

namespace {

// The regions the service lists but the pickers never offer.
constexpr std::array<std::string_view, 3> kLeftOutRegions = {"香港", "澳门", "台湾"};

// Longest first, so "壮族自治区" is not cut to "壮族".
constexpr std::array<std::string_view, 7> kRegionEndings = {"壮族自治区", "回族自治区", "维吾尔自治区", "自治区",
                                                            "特别行政区", "省",         "市"};

// Builds the whole clause, "where" included, that picks one row. The id passes through sqlQuote
// because it becomes part of the SQL text; an unset id is compared as empty text.
Value whereId(const std::optional<std::string>& id) {
    return Value(kv::format("where ID = %@", sqlQuote(Value(AddressModel::text(id)))));
}

// Keeps two cases apart: a column the row does not have leaves the field unset, while a column
// holding null sets it to empty text. convertToDictionay relies on this to decide what to write.
void readColumn(const Value& row, std::string_view column, std::optional<std::string>& field) {
    const Value& value = row[column];
    if (value.isNil()) return;
    field = value.isNull() ? std::string() : value.stringValue();
}

}  // namespace

// Returns a reference, so the empty case needs a static string that outlives the call. Otherwise
// the reference is into the field itself and lasts only as long as that field.
const std::string& AddressModel::text(const std::optional<std::string>& field) {
    static const std::string empty;
    return field ? *field : empty;
}

// Cuts at most one ending, the first that matches: "广西壮族自治区" gives "广西". The name must be longer
// than the ending, so "市" alone comes back whole instead of empty. Sizes are in bytes, which suits
// ends_with and substr alike.
std::string shortRegionName(const std::string& name) {
    for (std::string_view ending : kRegionEndings) {
        if (name.size() > ending.size() && name.ends_with(ending)) return name.substr(0, name.size() - ending.size());
    }
    return name;
}

std::shared_ptr<AddressModel> AddressModel::allocWithDatabaseDict(const Value& row) {
    auto model = std::make_shared<AddressModel>();
    readColumn(row, "ID", model->ID);
    readColumn(row, "ADDR_CODE", model->addrCode);
    readColumn(row, "ADDR_LEVEL", model->addrLevel);
    readColumn(row, "ADDR_NAME", model->addrName);
    readColumn(row, "LANG_CODE", model->langCode);
    readColumn(row, "OP_TM", model->operateTime);
    readColumn(row, "PARENT_CODE", model->parentCode);
    return model;
}

std::vector<std::shared_ptr<AddressModel>> AddressModel::getAddressModelsWithCondition(const std::string& tail) {
    std::vector<std::shared_ptr<AddressModel>> models;
    for (const Value& row : ShareDatabaseManager::sharedDBManager()->queryEntity(kTableName, Value(tail))) {
        // The filter runs after the query, so a limit in the tail also counts rows dropped here.
        // Only an exact name is dropped.
        const Value& name = row["ADDR_NAME"];
        if (name.isString() && std::find(kLeftOutRegions.begin(), kLeftOutRegions.end(), name.asString()) !=
                                   kLeftOutRegions.end()) {
            continue;
        }
        models.push_back(allocWithDatabaseDict(row));
    }
    return models;
}

std::string AddressModel::getLastestAddressUpdateTime() {
    // One row: the table holds every region (thousands), and only the newest is read.
    const Array rows =
        ShareDatabaseManager::sharedDBManager()->queryEntity(kTableName, " order by OP_TM desc limit 1");
    if (rows.empty()) return kOldestAddressUpdateTime;
    const Value& time = rows.front()["OP_TM"];
    if (time.isNilOrNull()) return kOldestAddressUpdateTime;
    return time.stringValue();
}

// Asks for both spellings in one query: "广州市" looks for "广州市" or "广州", so it does not matter which
// one the table holds. With several matches the first in the store's order wins, and the left-out
// regions give null.
std::shared_ptr<AddressModel> AddressModel::regionNamed(const std::string& name, const std::string& level,
                                                        const std::string& parentCode) {
    if (name.empty()) return nullptr;
    std::string tail = kv::format("where ADDR_LEVEL = %@ and ADDR_NAME in (%@, %@)", sqlQuote(Value(level)),
                                  sqlQuote(Value(name)), sqlQuote(Value(shortRegionName(name))));
    // Different parents can have regions of the same name; the parent code tells them apart.
    if (!parentCode.empty()) tail += kv::format(" and PARENT_CODE = %@", sqlQuote(Value(parentCode)));
    const auto found = getAddressModelsWithCondition(tail);
    return found.empty() ? nullptr : found.front();
}

// Applies the changes in the order of the answer, so a later change to the same ID acts on the
// result of an earlier one. Entries that are not dictionaries are skipped, and langCode is never
// set here.
void AddressModel::applyRegionUpdate(const Value& answer) {
    const Value& changes = answer["res"];
    if (!changes.isArray()) return;
    for (const Value& change : changes.asArray()) {
        if (!change.isDictionary()) continue;
        AddressModel region;
        region.ID = change["id"].stringValue();
        region.addrCode = change["addrCode"].stringValue();
        region.addrName = change["addrName"].stringValue();
        region.operateTime = change["opTm"].stringValue();
        region.addrLevel = change["addrLevel"].stringValue();
        region.parentCode = change["parentCode"].stringValue();
        const Value& code = change["opCode"];
        if (code == Value("I")) {
            region.insertIntoDatabase();
        } else if (code == Value("D")) {
            region.deleteInDatabase();
        }
    }
}

Value AddressModel::convertToDictionay() const {
    Value row = Value::dictionary();
    const std::pair<const char*, const std::optional<std::string>*> columns[] = {
        {"ID", &ID},           {"ADDR_CODE", &addrCode}, {"ADDR_LEVEL", &addrLevel},   {"ADDR_NAME", &addrName},
        {"LANG_CODE", &langCode}, {"OP_TM", &operateTime}, {"PARENT_CODE", &parentCode}};
    for (const auto& [column, field] : columns) {
        if (*field) row.set(column, **field);
    }
    // The fallback is a Date, while a set time is written as the text it was read as. It is parsed
    // once, on first use.
    if (!operateTime) {
        static const Date kFirstDay =
            DateFormatter("yyyy-MM-dd HH:mm:ss").date("2013-08-15 00:00:00").value_or(Date{});
        row.set("OP_TM", Value(kFirstDay));
    }
    return row;
}

// Looks the ID up first, so that applying the same change twice updates the row instead of adding
// a second one.
bool AddressModel::insertIntoDatabase() const {
    auto db = ShareDatabaseManager::sharedDBManager();
    if (!db->queryEntity(kTableName, whereId(ID)).empty()) return updateInDatabase();
    return db->insert(kTableName, convertToDictionay());
}

bool AddressModel::updateInDatabase() const {
    return ShareDatabaseManager::sharedDBManager()->update(kTableName, convertToDictionay(), whereId(ID));
}

bool AddressModel::deleteInDatabase() const {
    return ShareDatabaseManager::sharedDBManager()->deleteRecord(kTableName, whereId(ID));
}

// Only fetches: the answer reaches the completion unwritten, and applyRegionUpdate has to be
// called with it to change the table.
void AddressModel::upgradeLocalAddressFinished(Finished finished) const {
    const Value parameters = Value::dictionary(
        {{"addr_max_tm", getLastestAddressUpdateTime()}, {"addr_type", Value(1)}, {"stp_flg", Value(1)}});
    NetController::sharedNetController()->postType(
        ApiType::RegionUpdates, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finished) return;
            if (operation->error()) {
                finished(false, Value());
                return;
            }
            const Value& answer = result.value();
            finished(answer["flg"].boolValue(), answer);
        });
}

void AddressModel::getLocationFromNetWithCoordinate(double latitude, double longitude, const Value& pois,
                                                    Finished finished) const {
    const Value parameters = Value::dictionary({{"lng", longitude}, {"lat", latitude}, {"pois", pois}});
    NetController::sharedNetController()->postType(
        ApiType::ReverseGeocode, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finished) return;
            if (operation->error()) {
                // Unlike the region update, an error here still passes on the delivered value.
                finished(false, result.value());
                return;
            }
            finished(result.value()["flg"].boolValue(), result.value());
        });
}

// Without a user id the completion runs before this method returns, so a caller must be ready for
// an answer during the call itself.
void AddressModel::getStoreListWithPageCount(long page, double latitude, double longitude, Finished finished) const {
    const std::string userId = UserModel::sharedUser()->userId().value_or("");
    if (userId.empty()) {
        if (finished) finished(false, Value());
        return;
    }
    const Value parameters = Value::dictionary(
        {{"latitude", latitude}, {"longitude", longitude}, {"cur_page", Value(page)}, {"userId", userId}});
    NetController::sharedNetController()->postType(
        ApiType::NearbyStores, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finished) return;
            // Success means only that no error came back; "flg" is not read here, unlike in the
            // other two requests.
            finished(!operation->error(), operation->error() ? Value() : result.value());
        });
}

}  // namespace kv

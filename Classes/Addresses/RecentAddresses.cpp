/*
 * Stores the receiver addresses of several members in one property list and picks out the current
 * member's by the user id in each entry. Nothing is cached: reads and saves load the file again,
 * and a save writes it whole. The picked row lives apart from the file, in the user defaults, so
 * changing the entries does not move it.
 */
#include "Addresses/RecentAddresses.h"

#include <algorithm>

#include "Foundation/USerDefalut.h"
#include "Shell/UserModel.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"

namespace kv {

namespace {

std::string filePath() { return AppHome::documents() + "/" + RecentAddresses::kFileName; }

// Without a user id the empty text stands in, so entries and picked rows made in that state are
// kept together under it.
std::string currentMember() { return UserModel::sharedUser()->userId().value_or(""); }

// A missing file, an unreadable one and one whose root is no array all count as no entries, so the
// next save starts the list anew.
Array allEntries() {
    auto read = readPropertyListFile(filePath());
    if (!read || !read->isArray()) return {};
    return read->asArray();
}

bool isMine(const Value& entry, const std::string& member) {
    return entry.isDictionary() && entry["userId"] == Value(member);
}

}  // namespace

Array RecentAddresses::entriesOfCurrentMember() {
    Array mine;
    const std::string member = currentMember();
    for (const Value& entry : allEntries())
        if (isMine(entry, member)) mine.push_back(entry);
    return mine;
}

bool RecentAddresses::saveEntriesOfCurrentMember(const Array& entries) {
    const std::string member = currentMember();
    // The given entries go first and the others' follow in their old order. With A1, B1, A2 in the
    // file, member A saving A3, A1 leaves A3, A1, B1. The old file must be read before the write
    // replaces it.
    Array all = entries;
    for (const Value& entry : allEntries())
        if (!isMine(entry, member)) all.push_back(entry);
    return writePropertyListFile(filePath(), Value(all)).ok();
}

Value RecentAddresses::entryFor(const ItemAddressModel& a, const std::string& regionText, const std::string& detail) {
    return Value::dictionary({{"provinceName", a.provinceName},
                              {"cityName", a.cityName},
                              {"districtName", a.districtName},
                              {"provinceId", a.provinceId},
                              {"cityId", a.cityId},
                              {"districtId", a.districtId},
                              {"storeName", a.storeName},
                              {"storeId", a.storeId},
                              {"virtualAddr", a.virtualAddr},
                              {"AddressTextField", regionText},
                              {"DetailTextView", detail},
                              {"userId", currentMember()}});
}

// The two shown texts and the user id have no place in the address value; a caller who needs them
// reads the entry itself.
ItemAddressModel RecentAddresses::addressOf(const Value& entry) {
    ItemAddressModel a;
    a.provinceName = entry["provinceName"].stringValue();
    a.cityName = entry["cityName"].stringValue();
    a.districtName = entry["districtName"].stringValue();
    a.provinceId = entry["provinceId"].stringValue();
    a.cityId = entry["cityId"].stringValue();
    a.districtId = entry["districtId"].stringValue();
    a.storeName = entry["storeName"].stringValue();
    a.storeId = entry["storeId"].stringValue();
    a.virtualAddr = entry["virtualAddr"].stringValue();
    return a;
}

bool RecentAddresses::replaceEntryOfCurrentMember(const Value& old, const Value& updated) {
    Array mine = entriesOfCurrentMember();
    // The whole entry is compared, so one that differs in a single field from the stored copy is
    // not found.
    const auto at = std::find(mine.begin(), mine.end(), old);
    if (at == mine.end()) return false;
    *at = updated;
    return saveEntriesOfCurrentMember(mine);
}

// One "cellstr" for the whole device would mark another member's row, or a
// row of the other list: the row is kept under the member and the list.
std::optional<long> RecentAddresses::pickedRow(const std::string& list) {
    const Value stored = USerDefalut::shareInstance()->cellstr();
    const Value& row = stored.isDictionary() ? stored[currentMember() + "/" + list] : Value();
    // Rows are kept as text so that row 0 differs from no pick: "0" gives 0, while a missing or
    // empty text gives nothing.
    if (!row.isString() || row.asString().empty()) return std::nullopt;
    return row.integerValue();
}

void RecentAddresses::setPickedRow(const std::string& list, std::optional<long> row) {
    Value stored = USerDefalut::shareInstance()->cellstr();
    if (!stored.isDictionary()) stored = Value::dictionary();
    const std::string key = currentMember() + "/" + list;
    // Only this member's key for this list changes. Member "7" picking row 3 of list "a" stores
    // "3" under "7/a"; passing no row removes that key and leaves the rest of the dictionary.
    if (row) {
        stored.set(key, std::to_string(*row));
    } else {
        stored.remove(key);
    }
    USerDefalut::shareInstance()->setCellstr(stored);
}

}  // namespace kv

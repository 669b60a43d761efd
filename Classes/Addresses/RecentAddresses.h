// The recent receiver addresses of "history.plist" in the documents folder:
// an array of dictionaries, newest first, every value text ("provinceName",
// "cityName", "districtName", "provinceId", "cityId", "districtId",
// "storeName", "storeId", "virtualAddr", "AddressTextField",
// "DetailTextView", "userId"). The file holds every member's entries; a
// member sees and changes only their own, and writing keeps the others'.
#pragma once

#include <string>

#include "Addresses/ItemAddressModel.h"
#include "foundation/Value.h"

namespace kv {

class RecentAddresses {
  public:
    static constexpr const char* kFileName = "history.plist";

    // The current member's entries, newest first (empty for a missing or unreadable file).
    static Array entriesOfCurrentMember();
    // Writes the member's entries in place of their old ones, others' kept.
    static bool saveEntriesOfCurrentMember(const Array& entries);
    // An entry of the current member for an address value and the texts shown.
    static Value entryFor(const ItemAddressModel& address, const std::string& regionText, const std::string& detail);

    // The address value an entry holds.
    static ItemAddressModel addressOf(const Value& entry);
    // Puts `updated` in place of the member's first entry equal to `old`;
    // false when there is none (nothing written).
    static bool replaceEntryOfCurrentMember(const Value& old, const Value& updated);

    // The row of the recent address picked last, kept per member and list ("cellstr").
    static std::optional<long> pickedRow(const std::string& list);
    static void setPickedRow(const std::string& list, std::optional<long> row);
};

}  // namespace kv

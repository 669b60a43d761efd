// The member's home columns (tags): the service's tag list as last received
// ("allitem"), the shown columns in tag-bar order ("homepagetopData.plist")
// and the hidden ones ("homepagecancel.plist"), with the reconciliation of a
// new service list against them. Entries are {"tagName", "flag"}; the one
// reader and writer of these files for every screen that edits columns.
#pragma once

#include <string>

#include "foundation/Value.h"

namespace kv {

inline constexpr const char kHomeAllItemFile[] = "allitem";
inline constexpr const char kHomeShownColumnsFile[] = "homepagetopData.plist";
inline constexpr const char kHomeHiddenColumnsFile[] = "homepagecancel.plist";

struct HomeColumns {
    Value shown = Value::array();
    Value hidden = Value::array();

    // The stored columns: shown ones (the service's last list when none are
    // stored) and hidden ones; missing files read as empty lists.
    static HomeColumns stored();
    // A new service list against the stored columns: the same list keeps the
    // member's order; a changed one is stored, keeps hidden what is still
    // sent (same name and flag), drops hidden tags no longer sent, shows new
    // tags, and takes the service's order.
    static HomeColumns reconcile(const Value& serviceList);
    // Both column files rewritten with entries of "tagName" and "flag" only.
    static void save(const Value& shown, const Value& hidden);
    // An entry as the editor writes it.
    static Value entry(const std::string& tagName, const std::string& flag);
};

}  // namespace kv

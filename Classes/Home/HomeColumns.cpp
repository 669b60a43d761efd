/*
 * Keeps the shown and hidden home columns in files and merges a new service list into them. The
 * raw service list is stored beside them, so reconcile can tell an unchanged list, which leaves
 * the stored columns alone, from a changed one, which is sorted afresh into shown and hidden.
 */
#include "Home/HomeColumns.h"

#include "Foundation/CFileOperate.h"

namespace kv {
namespace {

Value readList(const char* name) {
    const Value list = CFileOperate().getArrayFromFile(Value(name));
    return list.isArray() ? list : Value::array();
}

bool sameEntry(const Value& a, const Value& b) {
    return a["tagName"].stringValue() == b["tagName"].stringValue() && a["flag"].stringValue() == b["flag"].stringValue();
}

}  // namespace

Value HomeColumns::entry(const std::string& tagName, const std::string& flag) {
    return Value::dictionary({{"tagName", tagName}, {"flag", flag}});
}

HomeColumns HomeColumns::stored() {
    HomeColumns columns;
    columns.shown = readList(kHomeShownColumnsFile);
    // An empty shown list counts as none stored, so a member can't end up without columns while
    // the service list has some.
    if (columns.shown.empty()) columns.shown = readList(kHomeAllItemFile);
    columns.hidden = readList(kHomeHiddenColumnsFile);
    return columns;
}

HomeColumns HomeColumns::reconcile(const Value& serviceList) {
    const Value list = serviceList.isArray() ? serviceList : Value::array();
    CFileOperate files;
    const Value storedList = readList(kHomeAllItemFile);
    const Value hidden = readList(kHomeHiddenColumnsFile);
    if (list == storedList) return stored();
    files.saveArrayToFile(list, Value(kHomeAllItemFile));
    HomeColumns columns;
    for (const Value& tag : list.asArray()) {
        bool keepHidden = false;
        // With B hidden, a new list A, B, C gives shown A, C and hidden B. A tag sent under the
        // same name but another flag doesn't match and is shown again.
        for (const Value& gone : hidden.asArray()) keepHidden = keepHidden || sameEntry(tag, gone);
        (keepHidden ? columns.hidden : columns.shown).append(tag);
    }
    files.saveArrayToFile(columns.shown, Value(kHomeShownColumnsFile));
    // Hidden tags the service no longer sends are dropped with the rest.
    if (!hidden.empty()) files.saveArrayToFile(columns.hidden, Value(kHomeHiddenColumnsFile));
    return columns;
}

void HomeColumns::save(const Value& shown, const Value& hidden) {
    auto clean = [](const Value& list) {
        Value entries = Value::array();
        if (!list.isArray()) return entries;
        // Each entry is rebuilt from its two strings, so other keys don't reach the files.
        for (const Value& e : list.asArray()) entries.append(entry(e["tagName"].stringValue(), e["flag"].stringValue()));
        return entries;
    };
    CFileOperate files;
    files.saveArrayToFile(clean(shown), Value(kHomeShownColumnsFile));
    files.saveArrayToFile(clean(hidden), Value(kHomeHiddenColumnsFile));
}

}  // namespace kv

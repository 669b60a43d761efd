/*
 * Looks up record classes by name or by C++ type and reads or writes their properties through the
 * stored setters and getters. A lookup starts from the record's runtime type, then follows base
 * names from one registration to the next until a property or name matches. The mutex guards the
 * two maps and the owning list, not the records themselves.
 */
#include "Foundation/RecordRegistry.h"

#include "foundation/Text.h"

namespace kv {

namespace {

// Base chains are short; a cycle in the registrations must not hang a lookup.
constexpr int kMaxDepth = 32;

}  // namespace

// Allocated once and never deleted, so lookups still work while other static objects are being
// destroyed at exit.
RecordRegistry& RecordRegistry::shared() {
    static RecordRegistry* registry = new RecordRegistry;
    return *registry;
}

void RecordRegistry::add(std::type_index type, std::unique_ptr<ClassInfo> info) {
    std::lock_guard lock(mutex_);
    // Taken before the move, which leaves info null; both maps then point at the object all_ owns.
    const ClassInfo* raw = info.get();
    all_.push_back(std::move(info));
    byName_.insert_or_assign(raw->name, raw);
    byType_.insert_or_assign(type, raw);
}

const RecordRegistry::ClassInfo* RecordRegistry::classOf(const Record& record) const {
    std::lock_guard lock(mutex_);
    // typeid gives the runtime type, so an unregistered subclass is not found even if its base is
    // registered.
    auto it = byType_.find(std::type_index(typeid(record)));
    return it == byType_.end() ? nullptr : it->second;
}

const RecordRegistry::ClassInfo* RecordRegistry::classNamed(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// The nearest class wins, so a subclass property hides a base property with the same key. Must be
// called without mutex_ held, because classNamed locks it and it is not recursive.
const RecordRegistry::Property* RecordRegistry::property(const ClassInfo* info, std::string_view key) const {
    for (int depth = 0; info && depth < kMaxDepth; ++depth) {
        if (auto it = info->properties.find(std::string(key)); it != info->properties.end())
            return &it->second;
        info = info->baseName.empty() ? nullptr : classNamed(info->baseName);
    }
    return nullptr;
}

bool RecordRegistry::isRegistered(std::string_view className) const {
    return classNamed(className) != nullptr;
}

std::shared_ptr<Record> RecordRegistry::make(std::string_view className) const {
    const ClassInfo* info = classNamed(className);
    return info ? info->factory() : nullptr;
}

std::string RecordRegistry::classNameOf(const Record& record) const {
    const ClassInfo* info = classOf(record);
    return info ? info->name : std::string();
}

bool RecordRegistry::isKindOf(const Record& record, std::string_view className) const {
    const ClassInfo* info = classOf(record);
    for (int depth = 0; info && depth < kMaxDepth; ++depth) {
        // A base counts by its name even before (or without) its own registration.
        if (info->name == className || info->baseName == className) return true;
        info = info->baseName.empty() ? nullptr : classNamed(info->baseName);
    }
    return false;
}

RecordRegistry::SetResult RecordRegistry::setValueForKey(Record& record, std::string_view key,
                                                         const MappedValue& value) const {
    const Property* found = property(classOf(record), key);
    // An unregistered record class also ends here, as its null class info yields no property.
    if (!found || !found->set) return SetResult::NoSuchKey;
    return found->set(record, value) ? SetResult::Set : SetResult::NotAcceptable;
}

RecordRegistry::SetResult RecordRegistry::setValueForKeyPath(Record& record, std::string_view keyPath,
                                                             const MappedValue& value) const {
    const auto dot = keyPath.find('.');
    if (dot == std::string_view::npos) return setValueForKey(record, keyPath, value);
    // For "owner.userName" this fetches the record under "owner", and the recursive call sets
    // "userName" on it in place. An owner property that holds no record gives NoSuchKey, the same
    // as an unknown key.
    auto nested = valueForKey(record, keyPath.substr(0, dot)).record();
    if (!nested) return SetResult::NoSuchKey;
    return setValueForKeyPath(*nested, keyPath.substr(dot + 1), value);
}

MappedValue RecordRegistry::valueForKey(const Record& record, std::string_view key) const {
    const Property* found = property(classOf(record), key);
    if (!found || !found->get) return {};
    return found->get(record);
}

MappedValue RecordRegistry::valueForKeyPath(const Record& record, std::string_view keyPath) const {
    const auto dot = keyPath.find('.');
    if (dot == std::string_view::npos) return valueForKey(record, keyPath);
    auto nested = valueForKey(record, keyPath.substr(0, dot)).record();
    if (!nested) return {};
    return valueForKeyPath(*nested, keyPath.substr(dot + 1));
}

}  // namespace kv

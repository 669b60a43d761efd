// Response-mapping properties for the optional texts of the item records:
// a text or a number is taken as text, null as the empty text.
#pragma once

#include <optional>
#include <string>

#include "Foundation/RecordRegistry.h"

namespace kv::items {

template <class T, class M>
void optionalText(RecordClassBuilder<T>& builder, std::string key, std::optional<std::string> M::*member) {
    static_assert(std::is_base_of_v<M, T>);
    RecordRegistry::Property property;
    property.set = [member](Record& target, const MappedValue& v) {
        T* t = dynamic_cast<T*>(&target);
        if (!t || v.isRecord() || v.isList()) return false;
        const Value& value = v.value();
        if (value.isNull()) {
            t->*member = std::string();
            return true;
        }
        if (!value.isString() && !value.isNumber()) return false;
        t->*member = value.stringValue();
        return true;
    };
    property.get = [member](const Record& target) {
        const T* t = dynamic_cast<const T*>(&target);
        if (!t || !(t->*member)) return MappedValue();
        return MappedValue(Value(*(t->*member)));
    };
    builder.property(std::move(key), std::move(property));
}

}  // namespace kv::items

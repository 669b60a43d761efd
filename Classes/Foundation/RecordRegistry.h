// The stand-in for the platform's reflection that the response mapping needs:
// record classes registered by name, made by name, and their properties set
// by name with a type check (a value the property cannot take is refused, and
// the mapping then tries its truth value). Any thread may use it.
//
// A record class registers once, in its own source file:
//
//   const kv::RecordRegistration<DonationModel> kDonationRecord(
//       "DonationModel", "ItemModel", [](kv::RecordClassBuilder<DonationModel>& c) {
//           c.text("maxAppCount", &DonationModel::maxAppCount);
//           c.number("isFaceToFaceShareInHelpList", &DonationModel::isFaceToFaceShareInHelpList);
//       });
//
// Properties of the base class named second are found through it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "Foundation/Record.h"
#include "foundation/Value.h"

namespace kv {

template <class T>
class RecordClassBuilder;

class RecordRegistry {
  public:
    enum class SetResult { Set, NoSuchKey, NotAcceptable };

    struct Property {
        // False when the property cannot take the value.
        std::function<bool(Record&, const MappedValue&)> set;
        std::function<MappedValue(const Record&)> get;
    };

    // The process's one registry; registrations last for the whole process.
    static RecordRegistry& shared();

    template <class T>
    void registerClass(std::string name, std::string baseName,
                       const std::function<void(RecordClassBuilder<T>&)>& describe);

    bool isRegistered(std::string_view className) const;
    // A new record of the class; nullptr for a name nobody registered.
    std::shared_ptr<Record> make(std::string_view className) const;
    // The registered name of the record's class; empty when unregistered.
    std::string classNameOf(const Record& record) const;
    // True when the record's class is the named one or derives from it (by registration).
    bool isKindOf(const Record& record, std::string_view className) const;

    SetResult setValueForKey(Record& record, std::string_view key, const MappedValue& value) const;
    // "owner.userName": each key but the last must name a record property that holds a record.
    SetResult setValueForKeyPath(Record& record, std::string_view keyPath, const MappedValue& value) const;
    // Nil for an unknown key.
    MappedValue valueForKey(const Record& record, std::string_view key) const;
    MappedValue valueForKeyPath(const Record& record, std::string_view keyPath) const;

  private:
    struct ClassInfo {
        std::string name;
        std::string baseName;
        std::function<std::shared_ptr<Record>()> factory;
        std::unordered_map<std::string, Property> properties;
    };

    RecordRegistry() = default;
    void add(std::type_index type, std::unique_ptr<ClassInfo> info);
    const ClassInfo* classOf(const Record& record) const;
    const ClassInfo* classNamed(std::string_view name) const;
    const Property* property(const ClassInfo* info, std::string_view key) const;

    mutable std::mutex mutex_;
    // Replaced registrations stay alive: a mapping on another thread may still read them.
    std::vector<std::unique_ptr<ClassInfo>> all_;
    std::map<std::string, const ClassInfo*, std::less<>> byName_;
    std::map<std::type_index, const ClassInfo*> byType_;
};

// Describes the properties of a record class T. A member may belong to T or
// to one of its bases.
template <class T>
class RecordClassBuilder {
  public:
    // Text: takes texts as they are and numbers as their decimal text.
    template <class M>
    RecordClassBuilder& text(std::string key, std::string M::*member) {
        return add(std::move(key), member, [](std::string& field, const MappedValue& v) {
            if (!v.value().isString() && !v.value().isNumber()) return false;
            field = v.value().stringValue();
            return true;
        });
    }
    // A number object: takes numbers (and booleans) only.
    template <class M>
    RecordClassBuilder& number(std::string key, Value M::*member) {
        return add(std::move(key), member, [](Value& field, const MappedValue& v) {
            if (!v.value().isNumber()) return false;
            field = v.value();
            return true;
        });
    }
    // Flags and scalars: take numbers and texts, read the platform's way.
    template <class M>
    RecordClassBuilder& boolean(std::string key, bool M::*member) {
        return add(std::move(key), member, [](bool& field, const MappedValue& v) {
            if (!v.value().isNumber() && !v.value().isString()) return false;
            field = v.value().boolValue();
            return true;
        });
    }
    template <class M>
    RecordClassBuilder& integer(std::string key, long M::*member) {
        return add(std::move(key), member, [](long& field, const MappedValue& v) {
            if (!v.value().isNumber() && !v.value().isString()) return false;
            field = v.value().integerValue();
            return true;
        });
    }
    template <class M>
    RecordClassBuilder& real(std::string key, double M::*member) {
        return add(std::move(key), member, [](double& field, const MappedValue& v) {
            if (!v.value().isNumber() && !v.value().isString()) return false;
            field = v.value().doubleValue();
            return true;
        });
    }
    // Any plain value; dictionaries only; arrays only.
    template <class M>
    RecordClassBuilder& value(std::string key, Value M::*member) {
        return add(std::move(key), member, [](Value& field, const MappedValue& v) {
            if (v.isRecord() || v.isList()) return false;
            field = v.value();
            return true;
        });
    }
    template <class M>
    RecordClassBuilder& dictionary(std::string key, Value M::*member) {
        return add(std::move(key), member, [](Value& field, const MappedValue& v) {
            if (!v.value().isDictionary()) return false;
            field = v.value();
            return true;
        });
    }
    template <class M>
    RecordClassBuilder& array(std::string key, Value M::*member) {
        return add(std::move(key), member, [](Value& field, const MappedValue& v) {
            if (!v.value().isArray()) return false;
            field = v.value();
            return true;
        });
    }
    // A nested record of class R (or derived).
    template <class R, class M>
    RecordClassBuilder& record(std::string key, std::shared_ptr<R> M::*member) {
        static_assert(std::is_base_of_v<M, T>);
        RecordRegistry::Property property;
        property.set = [member](Record& target, const MappedValue& v) {
            auto nested = v.recordAs<R>();
            T* t = dynamic_cast<T*>(&target);
            if (!nested || !t) return false;
            t->*member = std::move(nested);
            return true;
        };
        property.get = [member](const Record& target) {
            const T* t = dynamic_cast<const T*>(&target);
            return t ? MappedValue(std::static_pointer_cast<Record>(t->*member)) : MappedValue();
        };
        properties_[std::move(key)] = std::move(property);
        return *this;
    }
    // A list of records of class R (elements of other kinds are left out).
    template <class R, class M>
    RecordClassBuilder& records(std::string key, std::vector<std::shared_ptr<R>> M::*member) {
        static_assert(std::is_base_of_v<M, T>);
        RecordRegistry::Property property;
        property.set = [member](Record& target, const MappedValue& v) {
            T* t = dynamic_cast<T*>(&target);
            if (!v.isList() || !t) return false;
            t->*member = v.recordsAs<R>();
            return true;
        };
        property.get = [member](const Record& target) {
            std::vector<MappedValue> elements;
            const T* t = dynamic_cast<const T*>(&target);
            if (!t) return MappedValue();
            for (const auto& r : t->*member) {
                elements.emplace_back(std::static_pointer_cast<Record>(r));
            }
            return MappedValue::list(std::move(elements));
        };
        properties_[std::move(key)] = std::move(property);
        return *this;
    }
    // A property with its own rules.
    RecordClassBuilder& property(std::string key, RecordRegistry::Property property) {
        properties_[std::move(key)] = std::move(property);
        return *this;
    }

  private:
    friend class RecordRegistry;

    template <class F, class M, class Assign>
    RecordClassBuilder& add(std::string key, F M::*member, Assign assign) {
        static_assert(std::is_base_of_v<M, T>, "the member must belong to the class or a base");
        RecordRegistry::Property property;
        property.set = [member, assign](Record& target, const MappedValue& v) {
            // A registration may name a base the class does not derive from:
            // check the record's real type rather than trust the name.
            T* t = dynamic_cast<T*>(&target);
            return t && assign(t->*member, v);
        };
        property.get = [member](const Record& target) {
            const T* t = dynamic_cast<const T*>(&target);
            return t ? MappedValue(Value(t->*member)) : MappedValue();
        };
        properties_[std::move(key)] = std::move(property);
        return *this;
    }

    std::unordered_map<std::string, RecordRegistry::Property> properties_;
};

template <class T>
void RecordRegistry::registerClass(std::string name, std::string baseName,
                                   const std::function<void(RecordClassBuilder<T>&)>& describe) {
    static_assert(std::is_base_of_v<Record, T>, "records derive from kv::Record");
    RecordClassBuilder<T> builder;
    if (describe) describe(builder);
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    info->baseName = std::move(baseName);
    info->factory = [] { return std::static_pointer_cast<Record>(std::make_shared<T>()); };
    info->properties = std::move(builder.properties_);
    add(std::type_index(typeid(T)), std::move(info));
}

// Registers a record class when the program starts (see the top of this file).
template <class T>
struct RecordRegistration {
    RecordRegistration(std::string name, std::string baseName, void (*describe)(RecordClassBuilder<T>&)) {
        RecordRegistry::shared().registerClass<T>(std::move(name), std::move(baseName), describe);
    }
};

}  // namespace kv

// Records that the response mapping makes by class name, and the mapped
// value an API answer turns into: a plain value, a record, or a list of
// mapped values.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "foundation/Value.h"

namespace kv {

// Base of every record class that the request table's response mapping may
// name; register the class with RecordRegistry (RecordRegistry.h).
class Record {
  public:
    virtual ~Record() = default;
};

class MappedValue {
  public:
    MappedValue() = default;
    MappedValue(Value value) : value_(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    MappedValue(std::shared_ptr<Record> record)             // NOLINT(google-explicit-constructor)
        : record_(std::move(record)) {}
    static MappedValue list(std::vector<MappedValue> elements) {
        MappedValue mapped;
        mapped.isList_ = true;
        mapped.elements_ = std::move(elements);
        return mapped;
    }

    bool isNil() const { return !isList_ && !record_ && value_.isNil(); }
    bool isRecord() const { return record_ != nullptr; }
    bool isList() const { return isList_; }

    // The plain value; nil for a record or a mapped list.
    const Value& value() const { return value_; }
    const std::shared_ptr<Record>& record() const { return record_; }
    template <class T>
    std::shared_ptr<T> recordAs() const {
        return std::dynamic_pointer_cast<T>(record_);
    }
    const std::vector<MappedValue>& elements() const { return elements_; }
    // The elements that are records of class T (or derived), in order.
    template <class T>
    std::vector<std::shared_ptr<T>> recordsAs() const {
        std::vector<std::shared_ptr<T>> out;
        for (const MappedValue& element : elements_) {
            if (auto record = element.recordAs<T>()) out.push_back(std::move(record));
        }
        return out;
    }

  private:
    Value value_;
    std::shared_ptr<Record> record_;
    bool isList_ = false;
    std::vector<MappedValue> elements_;
};

}  // namespace kv

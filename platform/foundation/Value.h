// The dynamic value of the platform: dictionaries, arrays, strings, numbers,
// booleans, data, dates and null. Nil (absent) is distinct from null, and a
// number from numeric text. Dictionaries keep their keys in insertion order.
// Copies are cheap: arrays and dictionaries are shared until one side changes.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace kv {

using Bytes = std::vector<std::uint8_t>;

// A moment as seconds since 1970-01-01 00:00:00 UTC.
struct Date {
    double timeIntervalSince1970 = 0;

    static Date fromSeconds(double s) { return Date{s}; }
    Date addingSeconds(double s) const { return Date{timeIntervalSince1970 + s}; }
    double secondsSince(Date other) const { return timeIntervalSince1970 - other.timeIntervalSince1970; }
    auto operator<=>(const Date&) const = default;
};

class Value;
class Dictionary;
using Array = std::vector<Value>;

class Value {
  public:
    enum class Type : std::uint8_t { Nil, Null, Bool, Integer, Real, String, Data, Date, Array, Dictionary };

    // Construction. A default value is nil; `Value::null()` is the null value.
    Value() noexcept = default;
    static Value null();
    Value(bool b) : storage_(b) {}  // NOLINT(google-explicit-constructor)
    template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
    Value(T n) : storage_(static_cast<std::int64_t>(n)) {}  // NOLINT(google-explicit-constructor)
    template <class T, std::enable_if_t<std::is_floating_point_v<T>, int> = 0>
    Value(T n) : storage_(static_cast<double>(n)) {}         // NOLINT(google-explicit-constructor)
    Value(const char* s);                                    // NOLINT(google-explicit-constructor)
    Value(std::string s) : storage_(std::move(s)) {}         // NOLINT(google-explicit-constructor)
    Value(std::string_view s) : storage_(std::string(s)) {}  // NOLINT(google-explicit-constructor)
    Value(Bytes data);                                       // NOLINT(google-explicit-constructor)
    Value(Date d) : storage_(d) {}                           // NOLINT(google-explicit-constructor)
    Value(Array a);                                          // NOLINT(google-explicit-constructor)
    Value(Dictionary d);                                     // NOLINT(google-explicit-constructor)
    template <class T>
    Value(T*) = delete;  // no accidental pointer-to-bool conversions

    // An empty or filled dictionary / array.
    static Value dictionary(std::initializer_list<std::pair<std::string_view, Value>> entries = {});
    static Value array(std::initializer_list<Value> elements = {});

    Type type() const { return static_cast<Type>(storage_.index()); }
    bool isNil() const { return type() == Type::Nil; }
    bool isNull() const { return type() == Type::Null; }
    bool isNilOrNull() const { return isNil() || isNull(); }
    bool isBool() const { return type() == Type::Bool; }
    // True for booleans too, as the platform's boxed numbers are.
    bool isNumber() const { return type() == Type::Bool || type() == Type::Integer || type() == Type::Real; }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }

    // Member lookup. Absent keys, out-of-range indexes and lookups on values of
    // another kind give nil, never a crash.
    const Value& operator[](std::string_view key) const;
    const Value& operator[](const char* key) const { return (*this)[std::string_view(key)]; }
    const Value& operator[](const std::string& key) const { return (*this)[std::string_view(key)]; }
    const Value& operator[](std::size_t index) const;
    const Value& operator[](int index) const;
    bool contains(std::string_view key) const;
    // "res.actionProps": each component is a dictionary key, or an index when the value there is an array.
    const Value& valueForKeyPath(std::string_view path) const;

    // Count of elements or entries; 0 for other kinds.
    std::size_t size() const;
    bool empty() const { return size() == 0; }

    // Whole containers; an empty one when the value is of another kind.
    const Array& asArray() const;
    const Dictionary& asDictionary() const;
    // The text when the value is a string, else empty.
    const std::string& asString() const;
    const Bytes& asData() const;
    Date asDate() const;

    // Mutation. A nil value becomes the container on first use. Mutating a value
    // of another kind is ignored.
    Array& mutableArray();
    Dictionary& mutableDictionary();
    void set(std::string_view key, Value v);  // replaces in place or appends
    void remove(std::string_view key);
    void append(Value v);
    void insert(std::size_t index, Value v);
    void removeAt(std::size_t index);
    void setValueForKeyPath(std::string_view path, Value v);

    // The platform's readings. Texts are read from their leading number
    // ("12abc" -> 12); booleans are true for non-zero numbers and for texts
    // whose first character after blanks, sign and zeros is 1-9, Y, y, T or t.
    int intValue() const;
    long integerValue() const;
    long long longLongValue() const;
    double doubleValue() const;
    float floatValue() const { return static_cast<float>(doubleValue()); }
    bool boolValue() const;
    // Strings as they are, numbers as the platform prints them ("12", "0.5",
    // "1" for true); empty for nil, null and containers.
    std::string stringValue() const;
    // What "%@" prints: like stringValue, with "(null)" for nil, "<null>" for
    // null and a readable form of containers, data and dates.
    std::string description() const;

    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

  private:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };
    void detach();

    std::variant<std::monostate, NullTag, bool, std::int64_t, double, std::string, std::shared_ptr<Bytes>,
                 Date, std::shared_ptr<Array>, std::shared_ptr<Dictionary>>
        storage_;
};

// A dictionary that keeps its keys in insertion order (the server's order).
class Dictionary {
  public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;
    using iterator = std::vector<Entry>::iterator;

    Dictionary() = default;
    Dictionary(std::initializer_list<std::pair<std::string_view, Value>> entries);

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);
    const Value& get(std::string_view key) const;
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    void set(std::string_view key, Value v);
    bool remove(std::string_view key);
    void clear() { entries_.clear(); }
    void reserve(std::size_t n) { entries_.reserve(n); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<std::string> keys() const;
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }

    // Appends without looking for an existing key; for builders that know keys are new.
    void appendUnchecked(std::string key, Value v) { entries_.emplace_back(std::move(key), std::move(v)); }

    bool operator==(const Dictionary& other) const;

  private:
    std::vector<Entry> entries_;
};

// A shared nil, for functions that return a reference to a missing value.
const Value& nilValue();

}  // namespace kv

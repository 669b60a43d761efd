/*
 * Implements a variant-based dynamic value and the ordered dictionary it can hold. Type is read
 * straight from the variant's index, so the enum and the variant's alternatives must stay in the
 * same order. Arrays, dictionaries and data sit behind shared pointers: copying a Value shares
 * them, and the mutators go through mutableArray or mutableDictionary, which detach first. Readers
 * never fail on a wrong kind but return nil, zero or a shared empty object. Nested containers are
 * handled by recursion in description, comparison and key-path writes.
 */
#include "foundation/Value.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kv {

namespace {

// These empty objects live as long as the program, so the as... readers can return a reference
// even when the value is of another kind.
const Array& emptyArray() {
    static const Array a;
    return a;
}
const Dictionary& emptyDictionary() {
    static const Dictionary d;
    return d;
}
const std::string& emptyString() {
    static const std::string s;
    return s;
}
const Bytes& emptyBytes() {
    static const Bytes b;
    return b;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The leading integer of a text, as the platform reads it: blanks, an optional
// sign, then digits; saturates instead of overflowing.
long long leadingInteger(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    unsigned long long n = 0;
    bool overflow = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Tests before multiplying: up to (ULLONG_MAX - 9) / 10, n * 10 plus any digit still fits.
        // Once overflow is set, the remaining digits are skipped and n is no longer used.
        if (n > (ULLONG_MAX - 9) / 10) overflow = true;
        if (!overflow) n = n * 10 + static_cast<unsigned>(s[i] - '0');
    }
    if (negative) {
        // The negative range reaches one further than the positive, so a magnitude of LLONG_MAX +
        // 1 is valid here. It is returned as LLONG_MIN directly, since that magnitude cannot be
        // held as a positive long long and then negated.
        if (overflow || n > static_cast<unsigned long long>(LLONG_MAX) + 1) return LLONG_MIN;
        return n == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN : -static_cast<long long>(n);
    }
    if (overflow || n > static_cast<unsigned long long>(LLONG_MAX)) return LLONG_MAX;
    return static_cast<long long>(n);
}

// The leading decimal number of a text; no hex, no inf/nan.
double leadingDouble(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    std::size_t start = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    // Counts digits on both sides of the point, so ".5" and "5." are numbers while "." and "-"
    // give 0.
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        // The exponent is taken only if a digit follows it: "3e2x" reads as 300, but "3e" and
        // "3e+" read as 3.
        if (j < s.size() && s[j] >= '0' && s[j] <= '9') {
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            i = j;
        }
    }
    // strtod sees only the span scanned above, as a terminated copy. That keeps it from reading
    // hex itself: "0x10" is cut to "0".
    std::string text(s.substr(start, i - start));
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    return std::strtod(text.c_str(), nullptr);
}

// Looks at one character after blanks, a sign and zeros: "-007" is true because of the 7, "000"
// runs out and is false, and "0.5" stops at the point and is false.
bool leadingTruth(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    if (i >= s.size()) return false;
    char c = s[i];
    return (c >= '1' && c <= '9') || c == 'Y' || c == 'y' || c == 'T' || c == 't';
}

std::string realText(double d) {
    if (std::isnan(d)) return "nan";
    if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, res.ptr);
}

void describe(const Value& v, std::string& out, int indent);

void appendIndent(std::string& out, int indent) {
    out.append(static_cast<std::size_t>(indent) * 4, ' ');
}

// Containers are written here and all else goes to Value::description, which calls back only for
// containers, so the two cannot loop. The opening bracket is not indented because the caller has
// already placed it, after an indent or after "key = ".
void describe(const Value& v, std::string& out, int indent) {
    switch (v.type()) {
        case Value::Type::Array: {
            out += "(\n";
            const Array& a = v.asArray();
            for (std::size_t i = 0; i < a.size(); ++i) {
                appendIndent(out, indent + 1);
                describe(a[i], out, indent + 1);
                out += i + 1 < a.size() ? ",\n" : "\n";
            }
            appendIndent(out, indent);
            out += ")";
            break;
        }
        case Value::Type::Dictionary: {
            out += "{\n";
            for (const auto& [k, val] : v.asDictionary()) {
                appendIndent(out, indent + 1);
                out += k;
                out += " = ";
                describe(val, out, indent + 1);
                out += ";\n";
            }
            appendIndent(out, indent);
            out += "}";
            break;
        }
        default:
            out += v.description();
    }
}

}  // namespace

// Lookups return this one object by reference for anything missing, so its address says nothing
// about which lookup failed.
const Value& nilValue() {
    static const Value v;
    return v;
}

Value Value::null() {
    Value v;
    v.storage_ = NullTag{};
    return v;
}

// A null pointer leaves the value nil, where building a std::string from it would be undefined.
Value::Value(const char* s) {
    if (s) storage_ = std::string(s);
}
Value::Value(Bytes data) : storage_(std::make_shared<Bytes>(std::move(data))) {}
Value::Value(Array a) : storage_(std::make_shared<Array>(std::move(a))) {}
Value::Value(Dictionary d) : storage_(std::make_shared<Dictionary>(std::move(d))) {}

Value Value::dictionary(std::initializer_list<std::pair<std::string_view, Value>> entries) {
    return Value(Dictionary(entries));
}

Value Value::array(std::initializer_list<Value> elements) {
    return Value(Array(elements));
}

// Must run before any write to a shared container, or the change would show in every copy. The
// copy is one level deep: nested containers stay shared with the old one until they are themselves
// changed through their own Value.
void Value::detach() {
    if (auto* a = std::get_if<std::shared_ptr<Array>>(&storage_)) {
        if (a->use_count() > 1) *a = std::make_shared<Array>(**a);
    } else if (auto* d = std::get_if<std::shared_ptr<Dictionary>>(&storage_)) {
        if (d->use_count() > 1) *d = std::make_shared<Dictionary>(**d);
    } else if (auto* b = std::get_if<std::shared_ptr<Bytes>>(&storage_)) {
        if (b->use_count() > 1) *b = std::make_shared<Bytes>(**b);
    }
}

const Value& Value::operator[](std::string_view key) const {
    if (auto* d = std::get_if<std::shared_ptr<Dictionary>>(&storage_)) return (*d)->get(key);
    return nilValue();
}

const Value& Value::operator[](std::size_t index) const {
    if (auto* a = std::get_if<std::shared_ptr<Array>>(&storage_)) {
        if (index < (*a)->size()) return (**a)[index];
    }
    return nilValue();
}

// With this overload v[0] is an exact match; otherwise the literal 0 would fit both the size_t and
// the const char* versions.
const Value& Value::operator[](int index) const {
    if (index < 0) return nilValue();
    return (*this)[static_cast<std::size_t>(index)];
}

bool Value::contains(std::string_view key) const {
    if (auto* d = std::get_if<std::shared_ptr<Dictionary>>(&storage_)) return (*d)->contains(key);
    return false;
}

// Walks by pointer without copying, so the result refers into this value and lasts only while that
// part is unchanged. For "list.1.name" it takes key "list", then index 1 because an array is found
// there, then key "name".
const Value& Value::valueForKeyPath(std::string_view path) const {
    const Value* current = this;
    while (true) {
        std::size_t dot = path.find('.');
        std::string_view part = path.substr(0, dot);
        if (current->isArray()) {
            std::size_t index = 0;
            auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), index);
            // The whole component must be a number in range, so "1a", "-1" and an empty component
            // give nil on an array.
            if (ec != std::errc() || ptr != part.data() + part.size()) return nilValue();
            current = &(*current)[index];
        } else {
            current = &(*current)[part];
        }
        // Stops at the first missing part, whatever remains of the path.
        if (dot == std::string_view::npos || current->isNil()) return *current;
        path.remove_prefix(dot + 1);
    }
}

std::size_t Value::size() const {
    if (auto* a = std::get_if<std::shared_ptr<Array>>(&storage_)) return (*a)->size();
    if (auto* d = std::get_if<std::shared_ptr<Dictionary>>(&storage_)) return (*d)->size();
    return 0;
}

const Array& Value::asArray() const {
    if (auto* a = std::get_if<std::shared_ptr<Array>>(&storage_)) return **a;
    return emptyArray();
}

const Dictionary& Value::asDictionary() const {
    if (auto* d = std::get_if<std::shared_ptr<Dictionary>>(&storage_)) return **d;
    return emptyDictionary();
}

const std::string& Value::asString() const {
    if (auto* s = std::get_if<std::string>(&storage_)) return *s;
    return emptyString();
}

const Bytes& Value::asData() const {
    if (auto* b = std::get_if<std::shared_ptr<Bytes>>(&storage_)) return **b;
    return emptyBytes();
}

Date Value::asDate() const {
    if (auto* d = std::get_if<Date>(&storage_)) return *d;
    return Date{};
}

// Finish writing through the returned reference before copying the Value: a copy made meanwhile
// shares the same array and would see the later writes.
Array& Value::mutableArray() {
    if (isNil()) storage_ = std::make_shared<Array>();
    if (auto* a = std::get_if<std::shared_ptr<Array>>(&storage_)) {
        detach();
        return **a;
    }
    // Another kind: hand out a scratch container so the caller's change is dropped.
    static thread_local Array scratch;
    // Each thread has one scratch array, emptied here so that an earlier dropped change does not
    // show up in the next.
    scratch.clear();
    return scratch;
}

// Works as mutableArray does, including the rule about copies and the scratch object for other
// kinds.
Dictionary& Value::mutableDictionary() {
    if (isNil()) storage_ = std::make_shared<Dictionary>();
    if (auto* d = std::get_if<std::shared_ptr<Dictionary>>(&storage_)) {
        detach();
        return **d;
    }
    static thread_local Dictionary scratch;
    scratch.clear();
    return scratch;
}

// Nil passes the check and becomes a dictionary; other kinds return early and stay as they are. A
// nil v is stored as an entry, not taken as a removal, so contains(key) is then true.
void Value::set(std::string_view key, Value v) {
    if (!isNil() && !isDictionary()) return;
    mutableDictionary().set(key, std::move(v));
}

void Value::remove(std::string_view key) {
    // Without this check a nil value would turn into an empty dictionary just by having a key
    // removed.
    if (!isDictionary()) return;
    mutableDictionary().remove(key);
}

void Value::append(Value v) {
    if (!isNil() && !isArray()) return;
    mutableArray().push_back(std::move(v));
}

void Value::insert(std::size_t index, Value v) {
    if (!isNil() && !isArray()) return;
    Array& a = mutableArray();
    // An index past the end appends, so inserting at 9 in a list of 2 puts the element at 2.
    if (index > a.size()) index = a.size();
    a.insert(a.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
}

void Value::removeAt(std::size_t index) {
    // Checked before mutableArray, so an index out of range does not copy a shared array for
    // nothing.
    if (!isArray() || index >= size()) return;
    Array& a = mutableArray();
    a.erase(a.begin() + static_cast<std::ptrdiff_t>(index));
}

// Sets one component per call and recurses on the rest. On a nil value, "a.b" with 1 first makes
// this a dictionary, adds an empty dictionary under "a", then sets "b" to 1 in it. Unlike
// valueForKeyPath it does not index arrays: an array or other non-dictionary on the way leaves the
// write without effect.
void Value::setValueForKeyPath(std::string_view path, Value v) {
    std::size_t dot = path.find('.');
    if (dot == std::string_view::npos) {
        set(path, std::move(v));
        return;
    }
    if (!isNil() && !isDictionary()) return;
    std::string_view head = path.substr(0, dot);
    Dictionary& d = mutableDictionary();
    Value* child = d.find(head);
    if (!child) {
        d.set(head, Value::dictionary());
        // Looked up again because set may have moved the entries to new storage.
        child = d.find(head);
    }
    child->setValueForKeyPath(path.substr(dot + 1), std::move(v));
}

long long Value::longLongValue() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(storage_) ? 1 : 0;
        case Type::Integer:
            return std::get<std::int64_t>(storage_);
        case Type::Real: {
            double d = std::get<double>(storage_);
            // Casting NaN or a value outside the range to an integer is undefined, so these cases
            // are settled first. The bounds are 2^63 and its negative, as LLONG_MAX itself has no
            // exact double. What remains is cut toward zero: -2.7 gives -2.
            if (std::isnan(d)) return 0;
            if (d >= 9.2233720368547758e18) return LLONG_MAX;
            if (d <= -9.2233720368547758e18) return LLONG_MIN;
            return static_cast<long long>(d);
        }
        case Type::String:
            return leadingInteger(std::get<std::string>(storage_));
        default:
            return 0;
    }
}

long Value::integerValue() const {
    return static_cast<long>(longLongValue());
}

// Saturates rather than wrapping: 3000000000 gives INT_MAX, where a plain cast would usually give
// a negative number.
int Value::intValue() const {
    long long n = longLongValue();
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

double Value::doubleValue() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(storage_) ? 1 : 0;
        case Type::Integer:
            return static_cast<double>(std::get<std::int64_t>(storage_));
        case Type::Real:
            return std::get<double>(storage_);
        case Type::String:
            return leadingDouble(std::get<std::string>(storage_));
        default:
            return 0;
    }
}

bool Value::boolValue() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(storage_);
        case Type::Integer:
            return std::get<std::int64_t>(storage_) != 0;
        case Type::Real:
            return std::get<double>(storage_) != 0;
        case Type::String:
            return leadingTruth(std::get<std::string>(storage_));
        default:
            return false;
    }
}

std::string Value::stringValue() const {
    switch (type()) {
        case Type::Bool:
            return std::get<bool>(storage_) ? "1" : "0";
        case Type::Integer:
            return std::to_string(std::get<std::int64_t>(storage_));
        case Type::Real:
            return realText(std::get<double>(storage_));
        case Type::String:
            return std::get<std::string>(storage_);
        default:
            return {};
    }
}

std::string Value::description() const {
    switch (type()) {
        case Type::Nil:
            return "(null)";
        case Type::Null:
            return "<null>";
        case Type::Data: {
            static const char* hex = "0123456789abcdef";
            std::string out = "<";
            const Bytes& b = asData();
            for (std::size_t i = 0; i < b.size(); ++i) {
                // Bytes are grouped in fours, with the space put before a group so that none
                // trails: five bytes 1 to 5 give "<01020304 05>".
                if (i && i % 4 == 0) out += ' ';
                out += hex[b[i] >> 4];
                out += hex[b[i] & 15];
            }
            return out + ">";
        }
        case Type::Date: {
            char buf[64];
            // Floor, not a cast, so that moments before 1970 fall in the right second: -0.5
            // becomes -1, printed as 23:59:59 on 1969-12-31.
            auto t = static_cast<std::time_t>(std::floor(asDate().timeIntervalSince1970));
            std::tm tm{};
            gmtime_r(&t, &tm);
            std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
            return buf;
        }
        case Type::Array:
        case Type::Dictionary: {
            std::string out;
            describe(*this, out, 0);
            return out;
        }
        default:
            return stringValue();
    }
}

// Numbers compare by value across kinds, so true, 1 and 1.0 are equal, but the text "1" equals
// none of them. Two whole numbers are compared as integers, because large ones that differ could
// round to the same double.
bool Value::operator==(const Value& other) const {
    if (isNumber() && other.isNumber()) {
        if ((type() == Type::Real) || (other.type() == Type::Real))
            return doubleValue() == other.doubleValue();
        return longLongValue() == other.longLongValue();
    }
    if (type() != other.type()) return false;
    switch (type()) {
        case Type::Nil:
        case Type::Null:
            return true;
        case Type::String:
            return asString() == other.asString();
        case Type::Data:
            return asData() == other.asData();
        case Type::Date:
            return asDate() == other.asDate();
        case Type::Array:
            return asArray() == other.asArray();
        case Type::Dictionary:
            return asDictionary() == other.asDictionary();
        default:
            return false;
    }
}

// Goes through set, so for a repeated key the last value wins but the first position is kept.
Dictionary::Dictionary(std::initializer_list<std::pair<std::string_view, Value>> entries) {
    entries_.reserve(entries.size());
    for (const auto& [k, v] : entries) set(k, v);
}

namespace {
// Rows of forty columns are looked up key by key: most keys differ from the
// one asked for in length or in their first letter, which settles them
// without calling memcmp.
bool sameKey(const std::string& entry, std::string_view key) {
    // The empty check comes before key[0], which an empty string_view does not allow.
    return entry.size() == key.size() && (key.empty() || (entry[0] == key[0] && entry.compare(key) == 0));
}
}  // namespace

// A linear scan in insertion order. The pointer holds only until entries are added or removed,
// since the vector may then move them.
const Value* Dictionary::find(std::string_view key) const {
    for (const auto& e : entries_)
        if (sameKey(e.first, key)) return &e.second;
    return nullptr;
}

Value* Dictionary::find(std::string_view key) {
    for (auto& e : entries_)
        if (sameKey(e.first, key)) return &e.second;
    return nullptr;
}

const Value& Dictionary::get(std::string_view key) const {
    const Value* v = find(key);
    return v ? *v : nilValue();
}

// Replacing a value keeps the key's place in the order; only a new key goes to the end.
void Dictionary::set(std::string_view key, Value v) {
    if (Value* existing = find(key)) {
        *existing = std::move(v);
    } else {
        entries_.emplace_back(std::string(key), std::move(v));
    }
}

bool Dictionary::remove(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first == key) {
            // Erasing shifts the later entries down, which keeps their order at the cost of moving
            // them.
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

std::vector<std::string> Dictionary::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

// Order does not matter: {a, b, c} equals {a, c, b} if the values agree. The first loop settles
// the common leading keys, here just a, and stops where the keys differ.
bool Dictionary::operator==(const Dictionary& other) const {
    if (size() != other.size()) return false;
    // Copies keep the order: compared side by side, a wide dictionary is not quadratic.
    std::size_t same = 0;
    while (same < size() && entries_[same].first == other.entries_[same].first) {
        if (!(entries_[same].second == other.entries_[same].second)) return false;
        ++same;
    }
    if (same == size()) return true;
    // With equal sizes and unique keys, finding every entry of this one in the other is enough;
    // the reverse need not be checked.
    for (const auto& [k, v] : entries_) {
        const Value* o = other.find(k);
        if (!o || !(*o == v)) return false;
    }
    return true;
}

}  // namespace kv

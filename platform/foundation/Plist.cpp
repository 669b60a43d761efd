/*
 * Converts between kv::Value trees and property-list bytes by way of the file library. Reading
 * runs from parse through a shape check for the format and the library's parser to toValue, which
 * copies the nodes into a Value; the check must come first, because the library is to be kept from
 * input that is too deep, cyclic or huge once expanded. Writing runs from serialise through toNode
 * to the library's writer, and storable applies the same rules as toNode without building nodes.
 * ReadMode and WriteMode carry what sets archives apart from plain property lists: null travels as
 * the reference 0.
 */
#include "foundation/Plist.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/Text.h"

namespace kv {
namespace {

// Seconds from 1970-01-01 to 2001-01-01, the epoch of property-list dates.
constexpr double kSecondsFrom1970To2001 = 978307200.0;
// The file library parses recursively and expands shared objects, so nesting
// and the expanded size are bounded before it sees the data.
constexpr std::size_t kMaxDepth = 512;
constexpr std::uint64_t kMaxExpandedObjects = 8'000'000;

// Frees a node together with everything below it. A node that already has a parent must not be
// held by a PlistPtr, because the parent frees it too.
struct PlistFree {
    void operator()(void* node) const {
        if (node) plist_free(node);
    }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

Error readError(const std::string& message) {
    return Error(kFoundationErrorDomain, kPropertyListReadCorruptError,
                 "The property list is damaged: " + message);
}

Error writeError(const std::string& message) {
    return Error(kFoundationErrorDomain, kPropertyListWriteInvalidError,
                 "The value cannot be written as a property list: " + message);
}

// The size test comes first, so memcmp does not read past the end of short input.
bool isBinary(const std::uint8_t* data, std::size_t size) {
    return size >= 6 && std::memcmp(data, "bplist", 6) == 0;
}

// --- Shape checks done before the library parses ---------------------------

bool startsWithAt(std::string_view s, std::size_t i, std::string_view word) {
    // compare clamps at the end of the text, so a word cut short there is merely unequal.
    if (s.compare(i, word.size(), word) != 0) return false;
    std::size_t after = i + word.size();
    // The next character must end the tag name, so "<arrays>" does not count as "<array". With
    // nothing after the word the answer is false.
    return after < s.size() && (s[after] == '>' || s[after] == '/' || s[after] == ' ' || s[after] == '\t' ||
                                s[after] == '\n' || s[after] == '\r');
}

// Nesting of <array> and <dict>, and a closing </plist>: a file cut short
// loses it, and the library would otherwise accept what came before.
bool checkXmlShape(std::string_view xml, std::string& why) {
    std::size_t depth = 0;
    for (std::size_t i = xml.find('<'); i != std::string_view::npos; i = xml.find('<', i + 1)) {
        if (startsWithAt(xml, i, "<array") || startsWithAt(xml, i, "<dict")) {
            std::size_t close = xml.find('>', i);
            // Leaving the loop here does not let the text through: with no '>' left it cannot end
            // in "</plist>", so the check below rejects it.
            if (close == std::string_view::npos) break;
            // A self-closing "<array/>" holds nothing and has no closing tag, so it must not raise
            // the depth.
            if (xml[close - 1] != '/' && ++depth > kMaxDepth) {
                why = "nested too deeply";
                return false;
            }
        } else if ((startsWithAt(xml, i, "</array") || startsWithAt(xml, i, "</dict")) && depth > 0) {
            // The depth > 0 test above keeps a stray closing tag from wrapping the unsigned
            // counter round to a huge value.
            --depth;
        }
    }
    // Blanks, line ends and NUL padding may follow the closing tag; anything else after it makes
    // the text count as cut short.
    std::size_t end = xml.size();
    while (end > 0 && (xml[end - 1] == ' ' || xml[end - 1] == '\t' || xml[end - 1] == '\n' ||
                       xml[end - 1] == '\r' || xml[end - 1] == '\0')) {
        --end;
    }
    constexpr std::string_view kClose = "</plist>";
    if (end < kClose.size() || xml.substr(end - kClose.size(), kClose.size()) != kClose) {
        why = "no closing </plist>";
        return false;
    }
    return true;
}

// Takes widths up to 8 bytes: 01 2C with width 2 gives 1 * 256 + 44 = 300. The caller must have
// checked that the bytes exist.
std::uint64_t readBigEndian(const std::uint8_t* p, std::size_t width) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v = (v << 8) | p[i];
    return v;
}

// Walks the object table of a binary file: every reference in range, no
// cycles, bounded depth and a bounded size once shared objects are expanded.
bool checkBinaryShape(const std::uint8_t* data, std::size_t size, std::string& why) {
    constexpr std::size_t kHeader = 8, kTrailer = 32;
    // At least one byte must lie between header and trailer, so 41 bytes is the minimum. This also
    // makes the trailer reads below stay inside the data.
    if (size < kHeader + kTrailer + 1) {
        why = "too short";
        return false;
    }
    // The trailer holds the two field widths at bytes 6 and 7, then three 8-byte numbers at 8, 16
    // and 24.
    const std::uint8_t* trailer = data + size - kTrailer;
    const std::size_t offsetSize = trailer[6];
    const std::size_t refSize = trailer[7];
    const std::uint64_t objectCount = readBigEndian(trailer + 8, 8);
    const std::uint64_t top = readBigEndian(trailer + 16, 8);
    const std::uint64_t tableOffset = readBigEndian(trailer + 24, 8);
    const std::uint64_t tableEnd = size - kTrailer;
    // The object count is compared with a quotient, not multiplied by offsetSize, since a huge
    // count could overflow the product and slip through. Once this passes, every entry of the
    // offset table can be read, and the count is no larger than the file, which bounds the vectors
    // below.
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objectCount == 0 ||
        top >= objectCount || tableOffset < kHeader || tableOffset > tableEnd ||
        objectCount > (tableEnd - tableOffset) / offsetSize) {
        why = "bad trailer";
        return false;
    }

    // Children of object i: count and where their references start (0 for scalars).
    struct Node {
        std::uint64_t childCount = 0;
        std::uint64_t refsAt = 0;
    };
    std::vector<Node> nodes(objectCount);
    for (std::uint64_t i = 0; i < objectCount; ++i) {
        std::uint64_t offset = readBigEndian(data + tableOffset + i * offsetSize, offsetSize);
        // Objects lie between the header and the offset table. With this settled, later passes can
        // read the marker byte of each object without checking again.
        if (offset < kHeader || offset >= tableOffset) {
            why = "object outside the file";
            return false;
        }
        std::uint8_t marker = data[offset];
        std::uint8_t kind = marker >> 4;
        // Arrays (0xA), sets (0xC) and dictionaries (0xD) hold references. Other kinds keep a
        // child count of 0 and are leaves in the walk.
        if (kind != 0xA && kind != 0xC && kind != 0xD) continue;
        std::uint64_t count = marker & 0x0F;
        std::uint64_t pos = offset + 1;
        // A low nibble of 15 means that the count follows as an integer object, whose marker 0x1n
        // announces 2^n bytes. For DF 11 01 2C the width is 2, the count 300, and the references
        // start 4 bytes after the marker.
        if (count == 0x0F) {
            if (pos >= tableOffset || (data[pos] >> 4) != 0x1 || (data[pos] & 0x0F) > 3) {
                why = "bad count";
                return false;
            }
            std::size_t width = std::size_t{1} << (data[pos] & 0x0F);
            if (pos + 1 + width > tableOffset) {
                why = "bad count";
                return false;
            }
            count = readBigEndian(data + pos + 1, width);
            pos += 1 + width;
        }
        // A dictionary stores all its key references first and then as many value references,
        // hence twice the count.
        std::uint64_t refs = kind == 0xD ? count * 2 : count;
        // The first test catches counts so large that doubling them wraps: 2^63 would give refs =
        // 0 and pass the second one. pos is at most tableOffset here, so the subtraction cannot go
        // below zero.
        if (count > tableOffset || refs > (tableOffset - pos) / refSize) {
            why = "container outside the file";
            return false;
        }
        nodes[i] = Node{refs, pos};
    }

    // Reads the k-th reference of object i. k must be below childCount; the result comes straight
    // from the file and needs a check against objectCount before it is used as an index.
    auto child = [&](std::uint64_t i, std::uint64_t k) {
        return readBigEndian(data + nodes[i].refsAt + k * refSize, refSize);
    };
    // Dictionary keys are texts without NUL characters: the file library
    // aborts on any other key when the dictionary is read.
    auto isKeyText = [&](std::uint64_t object) {
        // The keys are examined before the walk has looked at their references, so the range is
        // tested here as well.
        if (object >= objectCount) return false;
        const std::uint64_t offset = readBigEndian(data + tableOffset + object * offsetSize, offsetSize);
        const std::uint8_t kind = data[offset] >> 4;
        // Kind 0x5 is ASCII text with one byte per character, 0x6 is UTF-16 with two; the length
        // counts characters or units, not bytes.
        if (kind != 0x5 && kind != 0x6) return false;
        std::uint64_t length = data[offset] & 0x0F;
        std::uint64_t pos = offset + 1;
        if (length == 0x0F) {
            if (pos >= tableOffset || (data[pos] >> 4) != 0x1 || (data[pos] & 0x0F) > 3) return false;
            const std::size_t width = std::size_t{1} << (data[pos] & 0x0F);
            if (pos + 1 + width > tableOffset) return false;
            length = readBigEndian(data + pos + 1, width);
            pos += 1 + width;
        }
        const std::uint64_t unit = kind == 0x6 ? 2 : 1;
        if (length > (tableOffset - pos) / unit) return false;
        for (std::uint64_t k = 0; k < length; ++k) {
            const std::uint8_t* at = data + pos + k * unit;
            // In UTF-16 only a unit with both bytes zero is a NUL; "A" is 00 41 and must pass.
            if (at[0] == 0 && (unit == 1 || at[1] == 0)) return false;
        }
        return true;
    };
    for (std::uint64_t i = 0; i < objectCount; ++i) {
        const std::uint64_t offset = readBigEndian(data + tableOffset + i * offsetSize, offsetSize);
        if ((data[offset] >> 4) != 0xD) continue;
        // Half of the children are keys, and they come first.
        for (std::uint64_t k = 0; k < nodes[i].childCount / 2; ++k) {
            if (!isKeyText(child(i, k))) {
                why = "a key that is no text";
                return false;
            }
        }
    }
    // An open object is on the stack, so meeting it again means a cycle. A done one is merely
    // shared: its size is known, and it is not walked a second time, which keeps the work in
    // proportion to the number of references.
    enum : std::uint8_t { kUnseen, kOpen, kDone };
    std::vector<std::uint8_t> state(objectCount, kUnseen);
    // Each object counts itself, hence the 1; the sizes of its children are added when it is
    // finished.
    std::vector<std::uint64_t> expanded(objectCount, 1);
    struct Frame {
        std::uint64_t object;
        std::uint64_t next;
    };
    // The walk keeps its own stack instead of recursing, so the depth of the input cannot exhaust
    // the call stack before the limit is tested.
    std::vector<Frame> stack{{top, 0}};
    state[top] = kOpen;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        std::uint64_t i = frame.object;
        if (frame.next < nodes[i].childCount) {
            // next moves on before anything is pushed, because push_back may reallocate the stack
            // and leave frame dangling.
            std::uint64_t c = child(i, frame.next++);
            if (c >= objectCount) {
                why = "reference outside the file";
                return false;
            }
            if (state[c] == kOpen) {
                why = "an object contains itself";
                return false;
            }
            if (state[c] == kUnseen) {
                if (stack.size() >= kMaxDepth) {
                    why = "nested too deeply";
                    return false;
                }
                state[c] = kOpen;
                stack.push_back({c, 0});
            }
            continue;
        }
        // By now every child is in range and done, so its total is final. Shared objects count
        // once per reference: an array of 10 scalars has size 11, and an array naming it 10 times
        // has 111. Doubling grows fast: 22 arrays, each naming the next one twice down to a
        // scalar, come to 8,388,607 and are refused.
        for (std::uint64_t k = 0; k < nodes[i].childCount; ++k) {
            expanded[i] += expanded[child(i, k)];
            // Testing after each addition keeps both terms within the limit, so the 64-bit sum
            // cannot overflow.
            if (expanded[i] > kMaxExpandedObjects) {
                why = "too many objects";
                return false;
            }
        }
        state[i] = kDone;
        stack.pop_back();
    }
    return true;
}

// --- Library nodes to values -----------------------------------------------

struct ReadMode {
    bool uidZeroIsNull = false;  // archives keep null as the reference 0
};

// Copies a node and all below it into a Value, recursing once per level. The nodes stay with the
// caller, and the first failure below ends the whole conversion. The root has depth 0, so 512
// nested containers with a scalar inside still pass.
Result<Value> toValue(plist_t node, const ReadMode& mode, std::size_t depth) {
    if (depth > kMaxDepth) return readError("nested too deeply");
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            std::uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            std::uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<std::int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            std::uint64_t length = 0;
            // The pointer leads into the node, which parse frees on return, so the text is copied.
            // The explicit length avoids searching for the end.
            const char* s = plist_get_string_ptr(node, &length);
            return Value(std::string(s ? s : "", s ? length : 0));
        }
        case PLIST_DATA: {
            std::uint64_t length = 0;
            const char* p = plist_get_data_ptr(node, &length);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
            return Value(p ? Bytes(bytes, bytes + length) : Bytes());
        }
        case PLIST_DATE: {
            std::int32_t sec = 0, usec = 0;
            plist_get_date_val(node, &sec, &usec);
            // The library gives the whole seconds rounded toward zero and the
            // fraction without its sign.
            double since2001 = sec < 0 ? sec - usec / 1e6 : sec + usec / 1e6;
            // Shifts the epoch: 0 seconds since 2001 becomes 978307200 since 1970.
            return Value(Date{since2001 + kSecondsFrom1970To2001});
        }
        case PLIST_UID: {
            std::uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            // Only archives read the reference 0 as null. In a plain property list it becomes a
            // dictionary with the key CF$UID, like any other reference.
            if (mode.uidZeroIsNull && uid == 0) return Value::null();
            return Value::dictionary({{"CF$UID", Value(static_cast<std::int64_t>(uid))}});
        }
        case PLIST_ARRAY: {
            Array out;
            std::uint32_t n = plist_array_get_size(node);
            out.reserve(n);
            for (std::uint32_t i = 0; i < n; ++i) {
                Result<Value> item = toValue(plist_array_get_item(node, i), mode, depth + 1);
                if (!item) return item;
                out.push_back(std::move(item).value());
            }
            return Value(std::move(out));
        }
        case PLIST_DICT: {
            Dictionary out;
            plist_dict_iter it = nullptr;
            plist_dict_new_iter(node, &it);
            // The iterator is allocated by the library with malloc; the guard releases it on the
            // early return for a bad value too.
            std::unique_ptr<void, decltype(&std::free)> iterGuard(it, &std::free);
            for (;;) {
                char* key = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, it, &key, &item);
                // The key is a fresh copy on each round and belongs to this code, whereas the item
                // still belongs to the dictionary node and must not be freed.
                std::unique_ptr<char, decltype(&std::free)> keyGuard(key, &std::free);
                // A null item marks the end of the dictionary.
                if (!item) break;
                Result<Value> value = toValue(item, mode, depth + 1);
                if (!value) return value;
                out.set(key ? key : "", std::move(value).value());
            }
            return Value(std::move(out));
        }
        default:
            return readError("unknown element");
    }
}

// The one way in for both formats. Whatever lacks the binary header is treated as XML, so
// arbitrary bytes end up in checkXmlShape and fail there for want of a closing tag.
Result<Value> parse(const std::uint8_t* data, std::size_t size, const ReadMode& mode) {
    if (size == 0) return readError("empty");
    // The library takes the length as 32 bits; a longer input would be cut by the casts below.
    if (size > std::numeric_limits<std::uint32_t>::max()) return readError("too large");
    std::string why;
    plist_t root = nullptr;
    const char* chars = reinterpret_cast<const char*>(data);
    if (isBinary(data, size)) {
        if (!checkBinaryShape(data, size, why)) return readError(why);
        plist_from_bin(chars, static_cast<std::uint32_t>(size), &root);
    } else {
        if (!checkXmlShape(std::string_view(chars, size), why)) return readError(why);
        plist_from_xml(chars, static_cast<std::uint32_t>(size), &root);
    }
    PlistPtr guard(root);
    // The library's status is not consulted: a root that is still null is the sign of failure.
    if (!root) return readError("not a property list");
    return toValue(root, mode, 0);
}

// --- Values to library nodes -----------------------------------------------

struct WriteMode {
    bool nullAsUidZero = false;
    // XML holds whole seconds, and its writer cuts toward 2001; flooring first
    // keeps a date before 2001 from moving forward.
    bool wholeSeconds = false;
};

// The library takes texts and keys as C strings, so a NUL inside one would silently cut off the
// rest.
bool validText(const std::string& s) {
    return s.find('\0') == std::string::npos && isValidUtf8(s);
}

// The file library keeps whole seconds since 2001 in 32 bits.
bool dateFits(double since2001) {
    // The upper bound is exclusive for a reason: the whole second is then at most 2147483646, and
    // the carry from rounding microseconds in toNode still fits 32 bits. Infinities and NaN fail
    // the first test.
    return std::isfinite(since2001) && since2001 >= std::numeric_limits<std::int32_t>::min() &&
           since2001 < static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

// Builds the node tree for a value. A null result means failure, with the reason in why; the
// PlistPtrs on the way up then free what was built so far. Limits and refusals here must stay in
// step with storable.
PlistPtr toNode(const Value& value, const WriteMode& mode, std::size_t depth, std::string& why) {
    if (depth > kMaxDepth) {
        why = "nested too deeply";
        return nullptr;
    }
    switch (value.type()) {
        case Value::Type::Nil:
            why = "nil";
            return nullptr;
        case Value::Type::Null:
            // Null can be written just for an archive, as the reference that toValue turns back
            // into null under uidZeroIsNull.
            if (mode.nullAsUidZero) return PlistPtr(plist_new_uid(0));
            why = "null";
            return nullptr;
        case Value::Type::Bool:
            return PlistPtr(plist_new_bool(value.boolValue() ? 1 : 0));
        case Value::Type::Integer:
            return PlistPtr(plist_new_uint(static_cast<std::uint64_t>(value.longLongValue())));
        case Value::Type::Real:
            return PlistPtr(plist_new_real(value.doubleValue()));
        case Value::Type::String:
            if (!validText(value.asString())) {
                why = "text that is not UTF-8";
                return nullptr;
            }
            return PlistPtr(plist_new_string(value.asString().c_str()));
        case Value::Type::Data: {
            const Bytes& b = value.asData();
            return PlistPtr(plist_new_data(reinterpret_cast<const char*>(b.data()), b.size()));
        }
        case Value::Type::Date: {
            double since2001 = value.asDate().timeIntervalSince1970 - kSecondsFrom1970To2001;
            if (!dateFits(since2001)) {
                why = "a date out of range";
                return nullptr;
            }
            // Flooring keeps the microseconds from being negative: -0.25 splits into second -1 and
            // 750000 microseconds.
            double whole = std::floor(since2001);
            auto sec = static_cast<std::int64_t>(whole);
            auto usec =
                mode.wholeSeconds ? 0 : static_cast<std::int64_t>(std::llround((since2001 - whole) * 1e6));
            // Rounding can fill up the second: 1.9999997 gives 1 and 1000000, which the carry
            // turns into 2 and 0.
            if (usec >= 1'000'000) {
                ++sec;
                usec -= 1'000'000;
            }
            return PlistPtr(plist_new_date(static_cast<std::int32_t>(sec), static_cast<std::int32_t>(usec)));
        }
        case Value::Type::Array: {
            PlistPtr node(plist_new_array());
            for (const Value& item : value.asArray()) {
                PlistPtr child = toNode(item, mode, depth + 1, why);
                if (!child) return nullptr;
                // The array takes ownership of the appended node, hence release(); keeping the
                // PlistPtr would free it twice. The same goes for the dictionary below.
                plist_array_append_item(node.get(), child.release());
            }
            return node;
        }
        case Value::Type::Dictionary: {
            PlistPtr node(plist_new_dict());
            for (const auto& [key, item] : value.asDictionary()) {
                if (!validText(key)) {
                    why = "a key that is not UTF-8";
                    return nullptr;
                }
                PlistPtr child = toNode(item, mode, depth + 1, why);
                if (!child) return nullptr;
                plist_dict_set_item(node.get(), key.c_str(), child.release());
            }
            return node;
        }
    }
    why = "unknown value";
    return nullptr;
}

Result<Bytes> serialise(const Value& value, PropertyListFormat format, WriteMode mode) {
    // The format alone decides this, whatever the caller's mode says.
    mode.wholeSeconds = format == PropertyListFormat::Xml;
    std::string why;
    PlistPtr root = toNode(value, mode, 0, why);
    if (!root) return writeError(why);
    char* out = nullptr;
    std::uint32_t length = 0;
    if (format == PropertyListFormat::Binary) {
        plist_to_bin(root.get(), &out, &length);
    } else {
        plist_to_xml(root.get(), &out, &length);
    }
    // The buffer starts as null, so it is still null when the writer produced nothing.
    if (!out) return writeError("the writer failed");
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(out);
    // The bytes are copied out because the buffer belongs to the library and has to go back
    // through the free function that matches its writer.
    Bytes result(bytes, bytes + length);
    if (format == PropertyListFormat::Binary) {
        plist_to_bin_free(out);
    } else {
        plist_to_xml_free(out);
    }
    return result;
}

constexpr const char* kArchiverKey = "$archiver";
constexpr const char* kArchiverName = "KVArchiver";
constexpr const char* kVersionKey = "$version";
constexpr const char* kTopKey = "$top";

// Mirrors toNode with plain property-list rules: the same depth limit, text check and date range,
// and no null. Change the two together, or isPropertyList will promise what writePropertyList
// refuses.
bool storable(const Value& value, std::size_t depth) {
    if (depth > kMaxDepth) return false;
    switch (value.type()) {
        case Value::Type::Nil:
        case Value::Type::Null:
            return false;
        case Value::Type::String:
            return validText(value.asString());
        case Value::Type::Date:
            return dateFits(value.asDate().timeIntervalSince1970 - kSecondsFrom1970To2001);
        case Value::Type::Array:
            for (const Value& item : value.asArray()) {
                if (!storable(item, depth + 1)) return false;
            }
            return true;
        case Value::Type::Dictionary:
            for (const auto& [key, item] : value.asDictionary()) {
                if (!validText(key) || !storable(item, depth + 1)) return false;
            }
            return true;
        default:
            return true;
    }
}

}  // namespace

// Starts at depth 0 as serialise does, so the nesting limit falls on the same level. A value
// holding null is refused here though archive can store it.
bool isPropertyList(const Value& value) {
    return storable(value, 0);
}

Result<Value> readPropertyList(const Bytes& data) {
    return parse(data.data(), data.size(), ReadMode{});
}

Result<Value> readPropertyList(std::string_view data) {
    return parse(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), ReadMode{});
}

Result<Bytes> writePropertyList(const Value& value, PropertyListFormat format) {
    return serialise(value, format, WriteMode{});
}

Result<Value> readPropertyListFile(const std::string& path) {
    Result<Bytes> bytes = FileManager::readBytes(path);
    // A failed read passes on FileManager's own error; the path is added below just for damaged
    // content.
    if (!bytes) return bytes.error();
    Result<Value> value = readPropertyList(*bytes);
    if (!value) {
        Error error = value.error();
        error.userInfo = Value::dictionary({{"NSFilePath", path}});
        return error;
    }
    return value;
}

Status writePropertyListFile(const std::string& path, const Value& value, PropertyListFormat format,
                             unsigned mode) {
    // The bytes are complete before the file is touched, so a value that cannot be written leaves
    // an existing file as it was.
    Result<Bytes> bytes = writePropertyList(value, format);
    if (!bytes) return bytes.error();
    return FileManager::writeAtomically(path, *bytes, mode);
}

Result<Bytes> archive(const Value& root) {
    // The wrapper takes up one level of nesting, so the root starts at depth 1 and may be one
    // level less deep than in a plain property list.
    Value wrapper = Value::dictionary({{kArchiverKey, kArchiverName}, {kVersionKey, 1}, {kTopKey, root}});
    return serialise(wrapper, PropertyListFormat::Binary, WriteMode{true});
}

Result<Value> unarchive(const Bytes& data) {
    // parse would accept XML as well, so the binary header is demanded first.
    if (!isBinary(data.data(), data.size())) return readError("not an archive");
    Result<Value> wrapper = parse(data.data(), data.size(), ReadMode{true});
    if (!wrapper) return wrapper;
    const Value& w = *wrapper;
    // contains() is asked because null is a legitimate root: its presence, not its value, shows
    // that the archive has one.
    if (w[kArchiverKey].asString() != kArchiverName || !w.contains(kTopKey))
        return readError("not an archive");
    return w[kTopKey];
}

}  // namespace kv

/*
 * Writes values as XML and binary property lists, reads them back and checks that kind, content
 * and key order survive. Hand-built and truncated files check that bad input ends in an error
 * within bounded time. Values with no property list form must be refused by the writer and by
 * isPropertyList alike. The file tests repeat this on disk, and the archive tests cover the
 * variant that also accepts nulls. Most comparisons go through sameValue, which is stricter than
 * the == of Value.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/Plist.h"

namespace {

namespace fs = std::filesystem;
using kv::Bytes;
using kv::Date;
using kv::PropertyListFormat;
using kv::Value;

// Value's == lets 1, 1.0 and true meet; a property list must keep them apart.
::testing::AssertionResult sameValue(const Value& a, const Value& b, const std::string& at = "root") {
    // Comparing kinds first is what tells 1, 1.0 and true apart, since == alone would accept them
    // as equal.
    if (a.type() != b.type()) return ::testing::AssertionFailure() << at << ": kinds differ";
    if (a.isArray()) {
        if (a.size() != b.size()) return ::testing::AssertionFailure() << at << ": lengths differ";
        for (std::size_t i = 0; i < a.size(); ++i) {
            // The path grows with the recursion, so a failure names the exact spot, for example
            // "root.list[2]".
            if (auto r = sameValue(a[i], b[i], at + "[" + std::to_string(i) + "]"); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a.isDictionary()) {
        // Key lists are compared in order, so a reordered dictionary fails here. Once they agree,
        // every key looked up in `b` below is known to exist.
        if (a.asDictionary().keys() != b.asDictionary().keys())
            return ::testing::AssertionFailure() << at << ": keys or their order differ";
        for (const auto& [key, value] : a.asDictionary()) {
            if (auto r = sameValue(value, b[key], at + "." + key); !r) return r;
        }
        return ::testing::AssertionSuccess();
    }
    if (a != b)
        return ::testing::AssertionFailure() << at << ": " << a.description() << " vs " << b.description();
    return ::testing::AssertionSuccess();
}

// Writes and reads back one value. A failure on either side is recorded here and gives a nil
// Value, so the caller's comparison can still run instead of reading a missing result.
Value roundTrip(const Value& v, PropertyListFormat format) {
    auto bytes = kv::writePropertyList(v, format);
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().localizedDescription);
    if (!bytes.ok()) return Value();
    auto back = kv::readPropertyList(*bytes);
    EXPECT_TRUE(back.ok()) << (back.ok() ? "" : back.error().localizedDescription);
    return back.ok() ? *back : Value();
}

std::string text(const Bytes& b) {
    return std::string(b.begin(), b.end());
}
Bytes bytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

const PropertyListFormat kFormats[] = {PropertyListFormat::Xml, PropertyListFormat::Binary};
const char* name(PropertyListFormat f) {
    return f == PropertyListFormat::Xml ? "xml" : "binary";
}

TEST(PlistTest, EveryKindRoundTripsInBothFormats) {
    struct Case {
        const char* what;
        Value value;
    };
    // The cases sit where a format could lose something. 2.0 must come back as a real and not as
    // the integer 2, "]]>" and "&" need escaping in XML, and 631152000 is 1990-01-01, which lies
    // 347155200 seconds before the 2001 epoch and so is a negative offset.
    const Case cases[] = {
        {"ascii text", "hello"},
        {"markup characters", "a<b>&\"' ]]>"},
        {"Chinese text", "简体中文，发布物品"},
        {"emoji outside the basic plane", "送你 😀👍🏽"},
        {"empty text", ""},
        {"integer", 42},
        {"zero", 0},
        {"negative integer", -7},
        {"largest integer", std::numeric_limits<std::int64_t>::max()},
        {"smallest integer", std::numeric_limits<std::int64_t>::min()},
        {"real", 3.25},
        {"real without a short form", 0.1},
        {"negative real", -1.5e-7},
        {"real with an integer value", 2.0},
        {"true", true},
        {"false", false},
        {"data", Value(Bytes{0x00, 0xFF, 0x10, 0x80, 0x00})},
        {"empty data", Value(Bytes{})},
        {"date", Value(Date{1393999628})},
        {"date before 2001", Value(Date{631152000})},
        {"empty array", Value::array()},
        {"empty dictionary", Value::dictionary()},
        {"mixed array", Value::array({1, 1.0, true, "1", Value(Bytes{1}), Value(Date{1e9})})},
        {"nested dictionary keeps key order",
         Value::dictionary(
             {{"zeta", 1},
              {"alpha", Value::dictionary({{"m", "x"}, {"b", Value::array({"y", 2})}, {"a", false}})},
              {"districtId;", "odd key"},
              {"中文键", 0.5},
              {"", "empty key"}})},
    };
    for (PropertyListFormat format : kFormats) {
        for (const Case& c : cases) {
            EXPECT_TRUE(sameValue(roundTrip(c.value, format), c.value))
                << c.what << " (" << name(format) << ")";
            // And inside a dictionary, where the app keeps almost everything.
            Value wrapped = Value::dictionary({{"k", c.value}});
            EXPECT_TRUE(sameValue(roundTrip(wrapped, format), wrapped))
                << c.what << " (" << name(format) << ")";
        }
    }
}

TEST(PlistTest, DatesCountFrom2001InTheFileAndFrom1970InValues) {
    // There are 978307200 seconds between the starts of 1970 and 2001 in UTC, so these two values
    // sit exactly on the two epochs.
    auto xml = kv::writePropertyList(Value::array({Value(Date{978307200}), Value(Date{0})}),
                                     PropertyListFormat::Xml);
    ASSERT_TRUE(xml.ok());
    EXPECT_NE(text(*xml).find("<date>2001-01-01T00:00:00Z</date>"), std::string::npos) << text(*xml);
    EXPECT_NE(text(*xml).find("<date>1970-01-01T00:00:00Z</date>"), std::string::npos) << text(*xml);

    auto read = kv::readPropertyList(
        std::string_view("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n"
                         "<dict><key>when</key><date>2014-03-05T06:07:08Z</date></dict>\n</plist>\n"));
    ASSERT_TRUE(read.ok());
    // 2014-03-05 is day 16134 after 1970-01-01, or 1393977600 seconds, and 06:07:08 adds 22028,
    // which gives 1393999628.
    EXPECT_EQ((*read)["when"].asDate().timeIntervalSince1970, 1393999628.0);
}

TEST(PlistTest, BinaryKeepsFractionsOfASecondAndXmlKeepsWholeSeconds) {
    for (double t : {1700000000.125, 1700000000.9996, 900000000.25, 978307200.5}) {
        Value binary = roundTrip(Value(Date{t}), PropertyListFormat::Binary);
        // The tolerance leaves room for floating-point rounding when the epoch is shifted; doubles
        // of this size are about 2.4e-7 apart.
        EXPECT_NEAR(binary.asDate().timeIntervalSince1970, t, 2e-6) << std::fixed << t;
        Value xml = roundTrip(Value(Date{t}), PropertyListFormat::Xml);
        EXPECT_NEAR(xml.asDate().timeIntervalSince1970, t, 1.0) << std::fixed << t;
        // Fractions are dropped downwards, so 1700000000.9996 reads back as 1700000000. The value
        // 900000000.25 lies before 2001, where its offset is -78307199.75; cutting that towards
        // zero would give 900000001 instead of 900000000.
        EXPECT_EQ(xml.asDate().timeIntervalSince1970, std::floor(t)) << std::fixed << t;
    }
}

TEST(PlistTest, XmlKeepsKeysInTheOrderGiven) {
    auto xml =
        kv::writePropertyList(Value::dictionary({{"z", 1}, {"a", 2}, {"m", 3}}), PropertyListFormat::Xml);
    ASSERT_TRUE(xml.ok());
    std::string s = text(*xml);
    // The order z, a, m is not alphabetical, so a writer that sorted its keys would fail here.
    EXPECT_LT(s.find("<key>z</key>"), s.find("<key>a</key>"));
    EXPECT_LT(s.find("<key>a</key>"), s.find("<key>m</key>"));
}

// The header takes 8 bytes, so the first object of a hand-built file starts at offset 8.
Bytes binaryHeader() {
    return bytes("bplist00");
}

// A binary file of `count` arrays, each holding the next one twice: tiny on
// disk, 2^count objects once shared references are expanded.
Bytes sharedReferenceBomb(int count) {
    Bytes b = binaryHeader();
    // Holds where each object starts, one byte per entry, so the offsets must stay below 256. With
    // 40 arrays the objects end at 8 + 39 * 3 + 1 = 126, which is also where the table begins.
    std::vector<std::uint8_t> offsets;
    for (int i = 0; i < count; ++i) {
        offsets.push_back(static_cast<std::uint8_t>(b.size()));
        if (i == count - 1) {
            // An empty array ends the chain, so the file has no cycle and only its expansion is
            // too large.
            b.push_back(0xA0);
        } else {
            // 0xA2 marks an array of two elements, and both references name the next object.
            // Object 0 is thus the bytes A2 01 01.
            b.insert(b.end(), {0xA2, static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(i + 1)});
        }
    }
    auto table = static_cast<std::uint8_t>(b.size());
    b.insert(b.end(), offsets.begin(), offsets.end());
    // The trailer's counts and offsets are 8-byte big-endian numbers, so setting the last byte of
    // a field is enough for small values. The top object's index stays zero, which makes the first
    // array the root.
    Bytes trailer(32, 0);
    trailer[6] = 1;  // offset size
    trailer[7] = 1;  // reference size
    trailer[15] = static_cast<std::uint8_t>(count);
    trailer[31] = table;
    b.insert(b.end(), trailer.begin(), trailer.end());
    return b;
}

TEST(PlistTest, MalformedInputGivesAnErrorNeverACrash) {
    Bytes selfContaining = binaryHeader();
    // At offset 8, A1 00 is an array of one element that refers to object 0, which is the array
    // itself. The 08 after it, at offset 10, is the whole offset table, hence the 10 in
    // trailer[31].
    selfContaining.insert(selfContaining.end(), {0xA1, 0x00, 0x08});
    Bytes trailer(32, 0);
    trailer[6] = 1, trailer[7] = 1, trailer[15] = 1, trailer[31] = 10;
    selfContaining.insert(selfContaining.end(), trailer.begin(), trailer.end());

    std::string deep = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // Openers and closers balance, so nesting depth is the only thing wrong with this text. A
    // parser that recursed without a limit could run out of stack on it.
    for (int i = 0; i < 100000; ++i) deep += "<array>";
    for (int i = 0; i < 100000; ++i) deep += "</array>";
    deep += "</plist>";

    struct Case {
        const char* what;
        Bytes data;
    };
    const Case cases[] = {
        {"empty", {}},
        {"plain text", bytes("just some text")},
        {"JSON", bytes("{\"a\": 1}")},
        {"XML cut inside a dictionary",
         bytes("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>")},
        {"XML without its closing tag",
         bytes("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key><string>x</string></dict>")},
        {"mismatched tags",
         bytes("<plist version=\"1.0\"><dict><key>a</key><string>x</array></dict></plist>")},
        {"header only", binaryHeader()},
        {"binary header and junk",
         bytes("bplist00\x01\x02\x03 not really a property list at all, no trailer")},
        {"an array that contains itself", selfContaining},
        {"shared references expanding to 2^40 objects", sharedReferenceBomb(40)},
        {"XML nested 100000 deep", bytes(deep)},
    };
    for (const Case& c : cases) {
        auto start = std::chrono::steady_clock::now();
        auto result = kv::readPropertyList(c.data);
        // This has to stop the test on failure, because the next lines read error(), which a
        // successful result does not have.
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.error().code, kv::kPropertyListReadCorruptError) << c.what;
        EXPECT_EQ(result.error().domain, kv::kFoundationErrorDomain) << c.what;
        // No parse may run away; a generous bound, far from the normal microseconds.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    }
}

TEST(PlistTest, EveryTruncationOfAFileIsAnError) {
    Value v = Value::dictionary({{"name", "张三"},
                                 {"list", Value::array({1, 2.5, true, Value(Bytes{1, 2, 3})})},
                                 {"when", Value(Date{1393999628})}});
    for (PropertyListFormat format : kFormats) {
        auto full = kv::writePropertyList(v, format);
        ASSERT_TRUE(full.ok());
        // XML may lose its final newline and still be whole.
        std::size_t whole = full->size();
        while (whole > 0 && (*full)[whole - 1] == '\n') --whole;
        // Starts with the empty file and ends one byte short of the meaningful content, so each
        // prefix cut is shorter than a whole file.
        for (std::size_t n = 0; n < whole; ++n) {
            Bytes cut(full->begin(), full->begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_FALSE(kv::readPropertyList(cut).ok())
                << name(format) << " cut at " << n << " of " << whole;
        }
        EXPECT_TRUE(kv::readPropertyList(*full).ok()) << name(format);
    }
}

TEST(PlistTest, ValuesWithoutAPropertyListFormAreRefused) {
    struct Case {
        const char* what;
        Value value;
    };
    // 0xFF cannot occur in UTF-8, and a lone 0xC3 is a lead byte without its continuation. The NUL
    // case passes the length 3 explicitly, as the string would otherwise end after "a".
    const Case cases[] = {
        {"nil", Value()},
        {"null", Value::null()},
        {"null inside a dictionary", Value::dictionary({{"a", 1}, {"b", Value::null()}})},
        {"null inside an array", Value::array({1, Value::null()})},
        {"text that is not UTF-8", Value(std::string("\xff\xfe"))},
        {"key that is not UTF-8", Value::dictionary({{std::string_view("\xc3"), 1}})},
        {"text with a NUL", Value(std::string("a\0b", 3))},
        {"date past what the file can hold", Value(Date{4e9})},
    };
    for (const Case& c : cases) {
        // The check and the writer must agree, so callers can ask beforehand whether a write would
        // be refused for its content.
        EXPECT_FALSE(kv::isPropertyList(c.value)) << c.what;
        for (PropertyListFormat format : kFormats) {
            auto result = kv::writePropertyList(c.value, format);
            ASSERT_FALSE(result.ok()) << c.what << " (" << name(format) << ")";
            EXPECT_EQ(result.error().code, kv::kPropertyListWriteInvalidError) << c.what;
        }
    }
    // A nested value that is allowed shows that isPropertyList does not simply answer no.
    EXPECT_TRUE(kv::isPropertyList(Value::dictionary({{"a", Value::array({1, "b", Value(Bytes{})})}})));
}

// Gives a test an empty directory of its own, so that a listing shows just what the test wrote.
class PlistFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kv-plist-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string dir_;
};

TEST_F(PlistFileTest, FilesRoundTripAndLeaveNoTemporaryFilesBehind) {
    Value v = Value::dictionary({{"choosePlate", Value::array({"家居", "数码"})}, {"count", 3}});
    for (PropertyListFormat format : kFormats) {
        std::string path = dir_ + "/info-" + name(format) + ".plist";
        ASSERT_TRUE(kv::writePropertyListFile(path, v, format).ok());
        ASSERT_TRUE(kv::writePropertyListFile(path, v, format).ok());  // over the old file
        auto back = kv::readPropertyListFile(path);
        ASSERT_TRUE(back.ok());
        EXPECT_TRUE(sameValue(*back, v)) << name(format);
    }
    auto names = kv::FileManager::contentsOfDirectory(dir_);
    ASSERT_TRUE(names.ok());
    // The exact listing rules out leftover temporary files. It is expected in name order, although
    // the XML file was written first.
    EXPECT_EQ(*names, (std::vector<std::string>{"info-binary.plist", "info-xml.plist"}));
}

TEST_F(PlistFileTest, MissingOrDamagedFilesAreErrors) {
    // A missing file has its own error code, so callers can tell it from a damaged one.
    auto missing = kv::readPropertyListFile(dir_ + "/none.plist");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, kv::kFileNoSuchFileError);

    ASSERT_TRUE(
        kv::FileManager::writeAtomically(dir_ + "/bad.plist", std::string_view("<plist><dict>")).ok());
    auto damaged = kv::readPropertyListFile(dir_ + "/bad.plist");
    ASSERT_FALSE(damaged.ok());
    EXPECT_EQ(damaged.error().code, kv::kPropertyListReadCorruptError);
    // The error from reading a file also carries its path, which the bytes alone could not supply.
    EXPECT_EQ(damaged.error().userInfo["NSFilePath"].asString(), dir_ + "/bad.plist");

    // A refused value leaves the old file as it was.
    ASSERT_TRUE(kv::writePropertyListFile(dir_ + "/keep.plist", Value::array({1})).ok());
    EXPECT_FALSE(kv::writePropertyListFile(dir_ + "/keep.plist", Value::array({Value::null()})).ok());
    auto kept = kv::readPropertyListFile(dir_ + "/keep.plist");
    ASSERT_TRUE(kept.ok());
    EXPECT_TRUE(sameValue(*kept, Value::array({1})));
}

TEST(ArchiveTest, ADictionaryWithNullsRoundTrips) {
    // Nulls, which the property list writer refuses, must survive here at the top level of the
    // dictionary and inside an array. The half second in the date would be lost if the archive
    // used the XML form.
    Value address = Value::dictionary({{"receiveName", "李四"},
                                       {"phone", "13800000000"},
                                       {"street", Value::null()},
                                       {"extra", Value::array({Value::null(), 1, Value::dictionary()})},
                                       {"when", Value(Date{1393999628.5})}});
    auto data = kv::archive(address);
    ASSERT_TRUE(data.ok());
    auto back = kv::unarchive(*data);
    ASSERT_TRUE(back.ok()) << back.error().localizedDescription;
    EXPECT_TRUE(sameValue(*back, address));
    // A nil Value is not the same as null and is still refused, even inside a dictionary.
    EXPECT_FALSE(kv::archive(Value::dictionary({{"a", Value()}})).ok());
}

TEST(ArchiveTest, DataThatIsNoArchiveIsRefused) {
    auto plainBinary = kv::writePropertyList(Value::dictionary({{"a", 1}}), PropertyListFormat::Binary);
    // This carries archive-like keys but is written as XML, so looking for the keys alone is not
    // enough to accept it.
    auto xmlArchive =
        kv::writePropertyList(Value::dictionary({{"$archiver", "KVArchiver"}, {"$version", 1}, {"$top", 1}}),
                              PropertyListFormat::Xml);
    ASSERT_TRUE(plainBinary.ok() && xmlArchive.ok());
    auto archived = kv::archive(Value::dictionary({{"a", 1}}));
    ASSERT_TRUE(archived.ok());
    // Dropping the last 5 bytes leaves the beginning of a real archive intact and damages only its
    // end.
    Bytes truncated(archived->begin(), archived->end() - 5);
    for (const Bytes& data : {Bytes{}, bytes("garbage"), *plainBinary, *xmlArchive, truncated}) {
        EXPECT_FALSE(kv::unarchive(data).ok()) << data.size();
    }
}

}  // namespace

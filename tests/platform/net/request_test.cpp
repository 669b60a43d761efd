/*
 * Checks the pieces a request is built from: parameters flattened to name and value pairs, the
 * encoded query string, header fields, and form parts read from files. The file cases write their
 * own files to the temporary folder first, since a part can only be made from a file that exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "net/HttpRequest.h"

namespace {

using kv::Value;

TEST(HttpRequest, FlattensNestedParametersInCaseInsensitiveKeyOrder) {
    Value params = Value::dictionary({
        {"b", "2"},
        {"A", 1},
        {"user", Value::dictionary({{"name", "小明"}, {"Age", 7}})},
        {"tags", Value::array({"x", "y"})},
        {"empty", Value::null()},
    });
    std::vector<std::string> names;
    for (const auto& [name, value] : kv::flattenParameters(params))
        names.push_back(name + "=" + value.stringValue());
    // A nested key goes in brackets after its parent's name. Array elements share the name tags[]
    // and keep their order, and a null keeps its name with an empty value.
    const std::vector<std::string> expected = {"A=1",      "b=2",         "empty=",         "tags[]=x",
                                               "tags[]=y", "user[Age]=7", "user[name]=小明"};
    EXPECT_EQ(names, expected);
    EXPECT_TRUE(kv::flattenParameters(Value("not a dictionary")).empty());
}

TEST(HttpRequest, QueryStringEncodesNamesAndValues) {
    Value params = Value::dictionary({{"q", "a&b=c d"}, {"n", 5}, {"z", Value::null()}});
    // The & and = inside the value are escaped, so "a&b=c d" stays one value. The space becomes
    // %20, not a plus.
    EXPECT_EQ(kv::queryString(params), "n=5&q=a%26b%3Dc%20d&z=");
}

TEST(HttpRequest, HeaderFieldsAreCaseInsensitiveAndNoValueRemoves) {
    kv::HeaderFields fields;
    kv::setHeaderValue(fields, "userId", "7");
    // Another spelling of the same name replaces the value instead of adding a second field.
    kv::setHeaderValue(fields, "USERID", "8");
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(kv::headerValue(fields, "userid"), "8");
    kv::setHeaderValue(fields, "UserId", std::nullopt);
    EXPECT_TRUE(fields.empty());
}

TEST(HttpRequest, FilePartsTakeNameAndTypeFromTheFile) {
    const std::string dir = kv::AppHome::tmp();
    const kv::Bytes jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'};
    ASSERT_TRUE(kv::FileManager::writeAtomically(dir + "/photo.jpg", jpeg));
    ASSERT_TRUE(kv::FileManager::writeAtomically(dir + "/noext", jpeg));
    ASSERT_TRUE(kv::FileManager::writeAtomically(dir + "/note.bin", std::string_view("hello")));

    // With no extension to go by, noext still gets image/jpeg for its JPEG opening bytes. The text
    // in note.bin gets the general binary type.
    const struct {
        const char* file;
        const char* type;
    } cases[] = {
        {"photo.jpg", "image/jpeg"}, {"noext", "image/jpeg"}, {"note.bin", "application/octet-stream"}};
    for (const auto& c : cases) {
        auto part = kv::FormPart::filePart("0", dir + "/" + c.file);
        ASSERT_TRUE(part) << c.file;
        EXPECT_EQ(part->kind, kv::FormPart::Kind::File);
        EXPECT_EQ(part->fileName, c.file);
        EXPECT_EQ(part->contentType, c.type) << c.file;
    }
    EXPECT_FALSE(kv::FormPart::filePart("0", dir + "/missing.jpg"));
    EXPECT_FALSE(kv::FormPart::filePart("0", dir));  // a folder is not a file
}

}  // namespace

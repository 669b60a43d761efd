/*
 * Checks how an answer from the server becomes records. parseAnswer reads the text and turns null
 * members into empty text; mappingData then walks the value beside a mapping node, which names the
 * record class and says where keys go. The result is a MappedValue that holds a record, a list or
 * a plain value, and the tests unwrap it as the type they expect. The classes named in the nodes
 * must be registered beforehand, which the fixture does before each mapping test.
 */
#include <gtest/gtest.h>

#include <string>

#include "Foundation/NetConnection.h"
#include "api_test_support.h"
#include "foundation/Json.h"

namespace {

using kv::MappedValue;
using kv::NetConnection;
using kv::Value;
using kv::test::ApiTestOwner;
using kv::test::ApiTestRequest;
using kv::test::ApiTestShare;

// For literals in these tests only: the result is dereferenced unchecked, so the text must be
// valid JSON.
Value json(const char* text) {
    return *kv::parseJSON(text);
}

TEST(ApiAnswer, NullMembersBecomeEmptyTextAtEveryDepthAndTextsStayAsTheyAre) {
    // Only a null that is the value of a key changes. In the second row "a" and "d" become "",
    // while the bare null inside the list "c" stays null, and so does an answer that is nothing
    // but null.
    const struct {
        const char* answer;
        const char* expected;
    } cases[] = {
        {R"({"flg":1,"res":{"name":null}})", R"({"flg":1,"res":{"name":""}})"},
        {R"({"a": null, "b":{"c":[{"d" :null}, null, 3]}})", R"({"a":"","b":{"c":[{"d":""},null,3]}})"},
        // The characters of a null inside a text are the member's own words.
        {R"({"story":"x:null y","q":"\":null"})", R"({"story":"x:null y","q":"\":null"})"},
        {R"([null,{"k":null}])", R"([null,{"k":""}])"},
        {"null", "null"},
    };
    for (const auto& c : cases) {
        auto parsed = NetConnection::parseAnswer(c.answer);
        ASSERT_TRUE(parsed) << c.answer;
        // Both sides go through the same writer, so the odd spacing in some answers makes no
        // difference.
        EXPECT_EQ(*kv::writeJSON(*parsed), *kv::writeJSON(json(c.expected))) << c.answer;
    }
    EXPECT_FALSE(NetConnection::parseAnswer("<html>502</html>"));
    // An answer cut off in the middle is refused whole; the "flg" already read is not handed out.
    EXPECT_FALSE(NetConnection::parseAnswer(R"({"flg":1,"res":{"a":)"));
}

class ApiMapping : public ::testing::Test {
  protected:
    void SetUp() override { kv::test::registerApiTestRecords(); }
};

TEST_F(ApiMapping, MapsKeysToPropertiesWithRenamesTypeChecksAndNestedRecords) {
    // A plain text beside a key renames it, so "id" lands in itemLocalID. A nested node carries
    // its own class, and "@key" names the property it fills; "helpers" has no "@key" and keeps its
    // name.
    const Value node = json(R"({
        "@modelClassName": "ApiTestShare",
        "id": "itemLocalID",
        "owner": {"@modelClassName": "ApiTestOwner", "@key": "itemOwner", "nick": "nickName"},
        "helpers": {"@modelClassName": "ApiTestOwner"}
    })");
    // The values are mostly of the wrong type on purpose: a number for a text, texts for a number
    // and for truth values, a text for a dictionary, and one list element that is no record.
    const Value answer = json(R"({
        "id": 12, "title": "闲置的书", "praiseNum": "7", "unknownKey": "skipped",
        "isPraised": "true", "isFaceToFaceShareInHelpList": "1", "extra": "not a dictionary",
        "owner": {"userId": "u9", "nick": "小明"},
        "helpers": [{"userId": "h1"}, "not a record", {"userId": "h2"}]
    })");
    MappedValue mapped = NetConnection::mappingData(answer, node, nullptr);
    auto share = mapped.recordAs<ApiTestShare>();
    ASSERT_TRUE(share);
    EXPECT_EQ(share->itemLocalID, "12");  // a number becomes its decimal text
    EXPECT_EQ(share->title, "闲置的书");
    EXPECT_EQ(share->praiseNum, 7);
    EXPECT_TRUE(share->isPraised);
    // A text where a number object belongs: refused, then taken as its truth value.
    EXPECT_EQ(share->isFaceToFaceShareInHelpList, Value(true));
    // Neither the text nor its truth value fits a dictionary: left as it was.
    EXPECT_TRUE(share->extra.isNil());
    EXPECT_EQ(share->itemOwner->userId, "u9");
    EXPECT_EQ(share->itemOwner->nickName, "小明");
    // Three elements came in and two records come out: the text between them is left out, so "h2"
    // moves from index 2 to index 1.
    ASSERT_EQ(share->helpers.size(), 2u);
    EXPECT_EQ(share->helpers[1]->userId, "h2");
}

TEST_F(ApiMapping, ANestedKeyFillsTheObjectTheParentAlreadyHolds) {
    const Value node = json(R"({"@modelClassName": "ApiTestShare",
                                "owner": {"@modelClassName": "ApiTestOwner", "@key": "itemOwner"}})");
    // The fresh share's initialiser made its owner; mapping fills that very object.
    MappedValue mapped =
        NetConnection::mappingData(json(R"({"title":"t","owner":{"userId":"u1"}})"), node, nullptr);
    auto share = mapped.recordAs<ApiTestShare>();
    ASSERT_TRUE(share);
    EXPECT_EQ(share->itemOwner->userId, "u1");

    // The second half maps the owner alone and passes the parent by hand, which shows the step a
    // nested key takes inside a larger mapping.
    ApiTestShare parent;
    auto before = parent.itemOwner;
    MappedValue owner =
        NetConnection::mappingData(json(R"({"userId":"u2"})"),
                                   json(R"({"@modelClassName":"ApiTestOwner","@key":"itemOwner"})"), &parent);
    // Compares the objects themselves, not their contents. Had mapping made a new owner, other
    // holders of the old one would never see "u2".
    EXPECT_EQ(owner.record(), before);
    EXPECT_EQ(before->userId, "u2");
}

TEST_F(ApiMapping, ShareAndRequestRulesAlsoFillTheirExtraFields) {
    // The node has no entry for "isOrder", yet the value reaches isFaceToFaceShareInHelpList: this
    // rule belongs to the record's kind, not to the mapping node.
    auto share = NetConnection::mappingData(json(R"({"isOrder":"1"})"),
                                            json(R"({"@modelClassName":"ApiTestShare"})"), nullptr)
                     .recordAs<ApiTestShare>();
    ASSERT_TRUE(share);
    EXPECT_EQ(share->isFaceToFaceShareInHelpList, Value(true));

    auto request = NetConnection::mappingData(
                       json(R"({"id":"r1","extAppUserInfo":{"level":3}})"),
                       json(R"({"@modelClassName":"ApiTestRequest","id":"itemLocalID"})"), nullptr)
                       .recordAs<ApiTestRequest>();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->itemLocalID, "r1");
    // One key of the answer fills two fields: level 3 is found in applyUserLevelDetail and in
    // extAppUserInfo alike.
    EXPECT_EQ(request->applyUserLevelDetail["level"].intValue(), 3);
    EXPECT_EQ(request->extAppUserInfo["level"].intValue(), 3);
}

TEST_F(ApiMapping, ListsScalarsAndUnknownClasses) {
    const Value node = json(R"({"@modelClassName":"ApiTestOwner"})");
    MappedValue list =
        NetConnection::mappingData(json(R"([{"userId":"a"},7,{"userId":"b"}])"), node, nullptr);
    ASSERT_TRUE(list.isList());
    // The 7 passes through as a plain value and keeps its place between the two records; recordsAs
    // then picks out only the records, hence 2 of 3.
    ASSERT_EQ(list.elements().size(), 3u);
    EXPECT_EQ(list.elements()[1].value(), Value(7));
    EXPECT_EQ(list.recordsAs<ApiTestOwner>().size(), 2u);

    // A value that is neither a dictionary nor a list comes back unchanged, and the node's class
    // is not used.
    EXPECT_EQ(NetConnection::mappingData(Value("text"), node, nullptr).value(), Value("text"));
    // A class nobody registered makes nothing; a list leaves such elements out.
    const Value unknown = json(R"({"@modelClassName":"NoSuchModel"})");
    EXPECT_TRUE(NetConnection::mappingData(json(R"({"a":1})"), unknown, nullptr).isNil());
    EXPECT_TRUE(NetConnection::mappingData(json(R"([{"a":1}])"), unknown, nullptr).elements().empty());
}

}  // namespace

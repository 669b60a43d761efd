// Member records: built from an answer, turned back into a dictionary, and
// compared by member id with a hash that agrees.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Shell/BasicUserModel.h"
#include "Shell/UserModel.h"

namespace {

using kv::applicationUserInfoModel;
using kv::BasicUserModel;
using kv::UserModel;
using kv::Value;

// The answer and the record use different names for the same things: the answer's "userid",
// "usr_img" and "declaration" become userId, userImage and signature, and convertToDictionary
// writes the record's names. A key added on one side therefore needs its counterpart checked on
// the other. Here "nick" in the answer leaves nickName empty.
TEST(SessionMemberRecord, AnAnswerFillsTheEightFieldsAsTheyArrive) {
    const Value answer = Value::dictionary({{"username", "xiaoming"},
                                            {"userid", 1024},  // a number becomes its text
                                            {"true_name", "小明"},
                                            {"phone", Value::null()},
                                            {"email", "xm@example.com"},
                                            {"usr_img", "http://img/a.png"},
                                            {"rank", "3"},
                                            {"nick", "not read"}});
    auto record = BasicUserModel::allocWithNetDictionary(answer);
    EXPECT_EQ(record->userName(), "xiaoming");
    EXPECT_EQ(record->userId(), "1024");
    EXPECT_EQ(record->true_name, "小明");
    EXPECT_FALSE(record->phone);  // null is absent
    EXPECT_EQ(record->email, "xm@example.com");
    EXPECT_EQ(record->userImage, "http://img/a.png");
    EXPECT_EQ(record->rank, "3");
    EXPECT_FALSE(record->signature);  // no "declaration"
    EXPECT_FALSE(record->nickName);

    // Absent fields are left out of the dictionary instead of being written as null, whether the
    // answer lacked the key ("declaration") or held a null ("phone"). isFriend is the exception:
    // it comes out as false though nothing set it.
    const Value dictionary = record->convertToDictionary();
    EXPECT_FALSE(dictionary.contains("signature"));
    EXPECT_FALSE(dictionary.contains("phone"));
    EXPECT_EQ(dictionary["userId"], Value("1024"));
    EXPECT_EQ(dictionary["userImage"], Value("http://img/a.png"));
    EXPECT_EQ(dictionary["isFriend"], Value(false));

    // Called on the current-user class it yields that class.
    auto member = UserModel::allocWithNetDictionary(Value::dictionary({{"declaration", "分享快乐"}}));
    EXPECT_EQ(member->signature, "分享快乐");
    EXPECT_EQ(member->convertToDictionary()["signature"], Value("分享快乐"));
}

TEST(SessionMemberRecord, AFreshRecordTurnsIntoIsFriendAlone) {
    // The size check catches a field that starts to be written while it is still empty.
    const Value dictionary = BasicUserModel().convertToDictionary();
    ASSERT_EQ(dictionary.size(), 1u);
    EXPECT_EQ(dictionary["isFriend"], Value(false));
    EXPECT_TRUE(Value(BasicUserModel().description()).isString());
}

// Returns the base pointer for both classes, so the equality test calls isEqual through
// BasicUserModel and the object's real class has to decide the outcome. Passing std::nullopt gives
// a record without an id.
std::shared_ptr<BasicUserModel> member(bool current, std::optional<std::string> id) {
    std::shared_ptr<BasicUserModel> record =
        current ? std::make_shared<UserModel>() : std::make_shared<BasicUserModel>();
    record->setUserId(std::move(id));
    return record;
}

// Equality has a direction: the other record must be of the receiver's class or derived from it.
// With id "7" on both sides, a BasicUserModel equals a UserModel, but the same pair asked the
// other way round does not. A record without an id equals nothing here, not even another one
// without an id.
TEST(SessionMemberRecord, EqualityGoesByIdAndClassAndTheHashAgrees) {
    struct Case {
        const char* what;
        bool receiverIsCurrentUserClass;
        std::optional<std::string> receiverId;
        bool otherIsCurrentUserClass;
        std::optional<std::string> otherId;
        bool equal;
    };
    const std::vector<Case> cases = {
        {"same class, same id", false, "7", false, "7", true},
        {"other derived from the receiver's class", false, "7", true, "7", true},
        {"receiver derived from the other's class", true, "7", false, "7", false},
        {"both current-user class", true, "7", true, "7", true},
        {"different ids", false, "7", false, "8", false},
        {"ids differing only in case", false, "a", false, "A", false},
        {"receiver without id", false, std::nullopt, false, "7", false},
        {"both without id", false, std::nullopt, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        auto receiver = member(c.receiverIsCurrentUserClass, c.receiverId);
        auto other = member(c.otherIsCurrentUserClass, c.otherId);
        EXPECT_EQ(receiver->isEqual(*other), c.equal) << c.what;
        // Unequal records may share a hash, so only equal pairs are compared. Both hash() and
        // std::hash are checked, because a container may use either and would lose an equal record
        // if they disagreed.
        if (c.equal) {
            EXPECT_EQ(receiver->hash(), other->hash()) << c.what;
            EXPECT_EQ(std::hash<BasicUserModel>()(*receiver), std::hash<BasicUserModel>()(*other)) << c.what;
        }
    }
}

TEST(SessionMemberRecord, AHashedSetHoldsEachMemberOnce) {
    // The set holds pointers, whose default hash and comparison go by address and would keep all
    // five records. Hash and Equal look at the records instead, so the ids 1, 2, 1, 3, 2 leave
    // three entries.
    std::unordered_set<std::shared_ptr<const BasicUserModel>, BasicUserModel::Hash, BasicUserModel::Equal>
        members;
    for (const char* id : {"1", "2", "1", "3", "2"}) {
        auto record = std::make_shared<BasicUserModel>();
        record->setUserId(std::string(id));
        record->true_name = std::string("member ") + id;
        members.insert(record);
    }
    EXPECT_EQ(members.size(), 3u);
    auto probe = std::make_shared<BasicUserModel>();
    probe->setUserId(std::string("2"));
    // The probe is a separate object without a true_name, so it can be found only by its id.
    EXPECT_EQ(members.count(probe), 1u);
}

TEST(SessionMemberRecord, ApplicationUserInfoTakesItsEightKeys) {
    // A null Value yields no object at all, whereas a dictionary with keys missing, such as
    // "phone" below, yields one with those fields empty.
    EXPECT_FALSE(applicationUserInfoModel::initWithDic(Value()));
    auto info = applicationUserInfoModel::initWithDic(Value::dictionary(
        {{"userid", "9"}, {"username", "li"}, {"usr_img", "u.png"}, {"declaration", "d"}, {"email", "e"}}));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->userid, "9");
    EXPECT_EQ(info->username, "li");
    EXPECT_EQ(info->usr_img, "u.png");
    EXPECT_EQ(info->declaration, "d");
    EXPECT_FALSE(info->phone);
}

}  // namespace

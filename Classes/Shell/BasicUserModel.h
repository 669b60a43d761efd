// The record of any member the client shows or talks to (the logged-in user,
// an item's owner, an applicant, a friend): texts built from an API answer,
// turned back into a dictionary, and compared by member id.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "foundation/Value.h"

namespace kv {

class BasicUserModel {
  public:
    using Text = std::optional<std::string>;

    BasicUserModel() = default;
    virtual ~BasicUserModel() = default;
    BasicUserModel(const BasicUserModel&) = default;
    BasicUserModel& operator=(const BasicUserModel&) = default;

    // A record of the class T (BasicUserModel or one derived from it) with
    // userName, userId, true_name, phone, email, userImage, rank and
    // signature read from "username", "userid", "true_name", "phone",
    // "email", "usr_img", "rank" and "declaration". A number becomes its
    // decimal text; a missing key or null leaves the field absent.
    template <class T = BasicUserModel>
    static std::shared_ptr<T> allocWithNetDictionary(const Value& dictionary) {
        auto record = std::make_shared<T>();
        record->readNetDictionary(dictionary);
        return record;
    }

    // The fields under the keys the app stores and shows; an absent field
    // leaves its key out, "isFriend" is always there.
    virtual Value convertToDictionary() const;
    std::string description() const;

    // Equal when `other` is of this record's class (or derived from it) and
    // both ids are present and the same. Agrees with hash().
    bool isEqual(const BasicUserModel& other) const;
    // The hash of the member id (0 when absent).
    std::size_t hash() const;

    // For hashed sets and maps of shared records.
    struct Hash {
        std::size_t operator()(const std::shared_ptr<const BasicUserModel>& record) const {
            return record ? record->hash() : 0;
        }
    };
    struct Equal {
        bool operator()(const std::shared_ptr<const BasicUserModel>& a,
                        const std::shared_ptr<const BasicUserModel>& b) const {
            return a && b ? a->isEqual(*b) : a == b;
        }
    };

    // The member's id and account name: plain here; the shared current user
    // (UserModel) reloads them from its stored row when they are absent.
    virtual const Text& userId() { return userId_; }
    const Text& userId() const { return userId_; }
    void setUserId(Text userId) { userId_ = std::move(userId); }
    virtual const Text& userName() { return userName_; }
    const Text& userName() const { return userName_; }
    void setUserName(Text userName) { userName_ = std::move(userName); }

    Text true_name;
    Text nickName;
    Text symbol;
    Text phone;
    Text email;
    Text rank;
    Text userImage;
    Text jidStr;
    Text signature;
    Text repution;
    Text checkId;
    bool isFriend = false;
    Text declaration;
    Text successIsOrder;
    Text CreatScoreText;
    Text starsOwner;
    Text flowers;
    Text sharePoints;
    Text userLevel;
    Text receiverTrueName;
    Text masterUserId;

  protected:
    // True when `other` is a record of this record's class or derived from it.
    // Each class deriving from this one overrides it with sameKind<Itself>().
    virtual bool isKindOfMyClass(const BasicUserModel& other) const {
        return sameKind<BasicUserModel>(other);
    }
    template <class Self>
    static bool sameKind(const BasicUserModel& other) {
        if constexpr (std::is_same_v<Self, BasicUserModel>) {
            return true;
        } else {
            return dynamic_cast<const Self*>(&other) != nullptr;
        }
    }

    void readNetDictionary(const Value& dictionary);

    Text userId_;
    Text userName_;
};

// A value of an answer or a row as a field: text as it is, a number as its
// decimal text, anything else (missing, null, a list) absent.
BasicUserModel::Text textField(const Value& value);

// The eight member fields of an answer, named after their keys.
class applicationUserInfoModel {
  public:
    // nullptr for a value that is no dictionary.
    static std::shared_ptr<applicationUserInfoModel> initWithDic(const Value& dictionary);

    BasicUserModel::Text declaration;
    BasicUserModel::Text email;
    BasicUserModel::Text phone;
    BasicUserModel::Text rank;
    BasicUserModel::Text true_name;
    BasicUserModel::Text userid;
    BasicUserModel::Text username;
    BasicUserModel::Text usr_img;
};

}  // namespace kv

template <>
struct std::hash<kv::BasicUserModel> {
    std::size_t operator()(const kv::BasicUserModel& record) const { return record.hash(); }
};

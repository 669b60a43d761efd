#include "Shell/BasicUserModel.h"

#include <utility>

namespace kv {

BasicUserModel::Text textField(const Value& value) {
    if (value.isString()) return value.asString();
    if (value.isNumber()) return value.stringValue();
    return std::nullopt;
}

void BasicUserModel::readNetDictionary(const Value& dictionary) {
    auto read = [&dictionary](const char* key, Text& field) {
        if (dictionary.isDictionary() && dictionary.contains(key)) field = textField(dictionary[key]);
    };
    read("username", userName_);
    read("userid", userId_);
    read("true_name", true_name);
    read("phone", phone);
    read("email", email);
    read("usr_img", userImage);
    read("rank", rank);
    read("declaration", signature);
}

Value BasicUserModel::convertToDictionary() const {
    Value dictionary = Value::dictionary();
    auto put = [&dictionary](const char* key, const Text& field) {
        if (field) dictionary.set(key, *field);
    };
    put("true_name", true_name);
    put("nickName", nickName);
    put("rank", rank);
    put("email", email);
    put("userName", userName_);
    put("userId", userId_);
    put("phone", phone);
    put("userImage", userImage);
    put("jidStr", jidStr);
    put("masterUserId", masterUserId);
    put("signature", signature);
    dictionary.set("isFriend", isFriend);
    put("flowers", flowers);
    put("receiverTrueName", receiverTrueName);
    put("sharePoints", sharePoints);
    return dictionary;
}

std::string BasicUserModel::description() const {
    return convertToDictionary().description();
}

bool BasicUserModel::isEqual(const BasicUserModel& other) const {
    if (!userId_ || !other.userId_) return false;
    return isKindOfMyClass(other) && *userId_ == *other.userId_;
}

std::size_t BasicUserModel::hash() const {
    return userId_ ? std::hash<std::string>()(*userId_) : 0;
}

std::shared_ptr<applicationUserInfoModel> applicationUserInfoModel::initWithDic(const Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto record = std::make_shared<applicationUserInfoModel>();
    auto read = [&dictionary](const char* key, BasicUserModel::Text& field) {
        if (dictionary.contains(key)) field = textField(dictionary[key]);
    };
    read("declaration", record->declaration);
    read("email", record->email);
    read("phone", record->phone);
    read("rank", record->rank);
    read("true_name", record->true_name);
    read("userid", record->userid);
    read("username", record->username);
    read("usr_img", record->usr_img);
    return record;
}

}  // namespace kv

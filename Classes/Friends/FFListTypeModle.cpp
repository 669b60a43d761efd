/*
 * Turns the service's fan and follow entries into row objects and sends the requests for lists,
 * follow changes and letters. The public methods mostly pick a request number and pass it to
 * requestList or follow, which check the login, post the request and translate the answer for the
 * caller's block. Blocks may be empty, and without a logged-in user they are called at once,
 * before the method returns.
 */
#include "Friends/FFListTypeModle.h"

#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Friends/MyFriendsRecord.h"
#include "Items/DonationModel.h"
#include "Items/ItemModel.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"

namespace kv {

namespace {

// Nil and null both become an empty string, so a row can be built from an entry that lacks some of
// its keys.
std::string text(const Value& v) { return v.isNilOrNull() ? std::string() : v.stringValue(); }

void requestList(int type, FFListTypeModle::ListBlock block, const Value& parameters) {
    if (!UserModel::sharedUser()->userId()) {
        if (block) block(std::nullopt, false);
        return;
    }
    NetController::sharedNetController()->postType(
        type, parameters,
        [block = std::move(block)](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            if (!block) return;
            // A list counts as loaded only when the connection has no error and the answer's "flg"
            // is 1. Failure gives nullopt, which stays distinct from an empty list.
            if (operation->error() || answer.value()["flg"].intValue() != 1) {
                block(std::nullopt, false);
                return;
            }
            FFListTypeModle::List rows;
            const Value& fans = answer.value().valueForKeyPath("res.fans");
            // Both list types are read from "res.fans". If it is not an array, the block gets an
            // empty list and success.
            if (fans.isArray())
                for (const Value& entry : fans.asArray()) rows.push_back(FFListTypeModle::allocWithNetDictionary(entry));
            block(rows, true);
        });
}

void follow(int type, const std::string& userId, FFListTypeModle::FollowBlock block) {
    auto me = UserModel::sharedUser();
    if (!me->userId()) {
        if (block) block(friendsNotLoggedInError(), Value());
        return;
    }
    const Value parameters = Value::dictionary(
        {{"toUserId", userId}, {"userId", *me->userId()}, {"ticket", me->ticket().value_or("")}});
    NetController::sharedNetController()->postType(
        type, parameters,
        [block = std::move(block)](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            if (!block) return;
            if (auto error = operation->error()) {
                block(error, Value());
                return;
            }
            // Only a connection error is reported as an error here; otherwise the whole answer
            // goes to the block, with its content not examined.
            block(std::nullopt, answer.value());
        });
}

}  // namespace

std::shared_ptr<FFListTypeModle> FFListTypeModle::allocWithNetDictionary(const Value& entry) {
    auto r = std::make_shared<FFListTypeModle>();
    // The picture, name and id lie inside "userInfo", while "content" and "isFollowed" sit at the
    // top of the entry.
    r->userImageStingURL = text(entry.valueForKeyPath("userInfo.img"));
    r->userNameString = text(entry.valueForKeyPath("userInfo.nickName"));
    r->applyCounts = text(entry["content"]);
    r->isFollowed = text(entry["isFollowed"]);
    r->userId = text(entry.valueForKeyPath("userInfo.userId"));
    return r;
}

Value FFListTypeModle::convertToDictionary() const {
    // The result is flat and applyCounts goes under "content". It cannot be fed back to
    // allocWithNetDictionary, which looks for the picture, name and id under "userInfo".
    return Value::dictionary({{"userImageStingURL", userImageStingURL},
                              {"userNameString", userNameString},
                              {"content", applyCounts},
                              {"userId", userId},
                              {"isFollowed", isFollowed}});
}

std::string FFListTypeModle::description() const { return convertToDictionary().description(); }

void FFListTypeModle::requestFansListData(ListBlock block, const Value& parameters) {
    requestList(168, std::move(block), parameters);
}

void FFListTypeModle::requestFocusListData(ListBlock block, const Value& parameters) {
    requestList(171, std::move(block), parameters);
}

void FFListTypeModle::sendMessage(const std::string& message, const std::string& title, const std::string& toUserId,
                                  const std::shared_ptr<ItemModel>& item, LetterBlock block) const {
    auto me = UserModel::sharedUser();
    if (!me->userId()) {
        if (block) block(false, friendsNotLoggedInError());
        return;
    }
    std::string letterTitle = title;
    // A title given by the caller wins. With an empty one, an item titled "书" gives "[书]", and no
    // item or an untitled one gives "(无标题)".
    if (letterTitle.empty())
        letterTitle = item && !item->title.empty() ? kv::format("[%@]", item->title) : std::string("(无标题)");
    Value parameters = Value::dictionary({{"userId", *me->userId()},
                                          {"title", letterTitle},
                                          {"content", message},
                                          {"toUser", toUserId},
                                          {"ticket", me->ticket().value_or("")}});
    // A letter about an item also carries the item's id and its kind: "SHA" for a DonationModel or
    // a class derived from it, "REQ" for any other item.
    if (item) {
        parameters.set("key", Value(item->itemLocalID.value_or("")));
        parameters.set("type", Value(std::dynamic_pointer_cast<DonationModel>(item) ? "SHA" : "REQ"));
    }
    NetController::sharedNetController()->postType(
        22, parameters, [block = std::move(block)](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            if (!block) return;
            const auto error = operation->error();
            // The two arguments always agree: success is true exactly when there is no error.
            block(!error, error);
        });
}

void FFListTypeModle::sendMessage(const std::string& message, const std::string& title, const std::string& toUserId,
                                  LetterBlock block) const {
    // The null item leaves "key" and "type" out of the request.
    sendMessage(message, title, toUserId, nullptr, std::move(block));
}

void FFListTypeModle::addFollowWithUser(const std::string& userId, FollowBlock block) const {
    follow(169, userId, std::move(block));
}

void FFListTypeModle::cancelFollowWithUser(const std::string& userId, FollowBlock block) const {
    follow(170, userId, std::move(block));
}

}  // namespace kv

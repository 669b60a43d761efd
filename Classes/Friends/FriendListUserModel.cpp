#include "Friends/FriendListUserModel.h"

#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"

namespace kv {

namespace {

std::string localPart(const std::string& jid) { return jid.substr(0, jid.find('@')); }

}  // namespace

std::string FriendListUserModel::friendsTableJid(const std::string& jid) {
    const auto at = jid.find('@');
    if (at == std::string::npos) return toUpper(jid);
    return toUpper(jid.substr(0, at)) + jid.substr(at);
}

std::shared_ptr<FriendListUserModel> FriendListUserModel::allocWithDatabaseDict(const Value& row) {
    auto f = std::make_shared<FriendListUserModel>();
    f->setUserId(textField(row["userId"]));
    f->setUserName(textField(row["userName"]));
    f->true_name = textField(row["true_name"]);
    f->nickName = textField(row["nickName"]);
    f->phone = textField(row["phone"]);
    f->email = textField(row["email"]);
    f->rank = textField(row["rank"]);
    f->userImage = textField(row["userImage"]);
    f->checkId = textField(row["checkId"]);
    f->jidStr = textField(row["jidStr"]);
    f->symbol = textField(row["symbol"]);
    f->signature = textField(row["signature"]);
    f->unreadMessageCount = textField(row["unreadMessageCount"]);
    f->sessionTopLevel = textField(row["sessionTopLevel"]);
    f->lastestMessageTimeStamp = textField(row["lastestMessageTimeStamp"]);
    f->masterUserId = textField(row["masterUserId"]);
    return f;
}

std::shared_ptr<FriendListUserModel> FriendListUserModel::allocFromDatabaseWithJidStr(
    const std::string& jid, const std::string& masterUserId) {
    const auto rows = ShareDatabaseManager::sharedDBManager()->queryEntity(
        kTableName, kv::format("where jidStr=%@ and masterUserId=%@", sqlQuote(Value(friendsTableJid(jid))),
                               sqlQuote(Value(masterUserId))));
    if (rows.empty()) return nullptr;
    return allocWithDatabaseDict(rows.back());
}

std::shared_ptr<FriendListUserModel> FriendListUserModel::allocFromDatabaseWithUserId(
    const std::string& userId, const std::string& masterUserId) {
    const auto rows = ShareDatabaseManager::sharedDBManager()->queryEntity(
        kTableName,
        kv::format("where userId=%@ and masterUserId=%@", sqlQuote(Value(userId)), sqlQuote(Value(masterUserId))));
    if (rows.empty()) return nullptr;
    return allocWithDatabaseDict(rows.back());
}

Value FriendListUserModel::convertToDictionary() const {
    Value d = Value::dictionary();
    auto put = [&](const char* key, const Text& value) {
        if (value) d.set(key, Value(*value));
    };
    put("userId", userId());
    put("userName", userName());
    put("true_name", true_name);
    put("nickName", nickName);
    put("phone", phone);
    put("email", email);
    put("rank", rank);
    put("userImage", userImage);
    put("checkId", checkId);
    put("jidStr", jidStr);
    put("symbol", symbol);
    put("signature", signature);
    put("unreadMessageCount", unreadMessageCount);
    put("sessionTopLevel", sessionTopLevel);
    put("lastestMessageTimeStamp", lastestMessageTimeStamp);
    put("masterUserId", masterUserId);
    return d;
}

bool FriendListUserModel::insertOrUpdateInDatabase() {
    auto db = ShareDatabaseManager::sharedDBManager();
    const Value values = convertToDictionary();
    const std::string condition = kv::format("where jidStr=%@ and masterUserId=%@", sqlQuote(Value(jidStr.value_or(""))),
                                             sqlQuote(Value(masterUserId.value_or(""))));
    if (!db->queryEntity(kTableName, Value(condition)).empty()) return db->update(kTableName, values, Value(condition));
    return db->insert(kTableName, values);
}

bool FriendListUserModel::deleteSelfInDatabase() {
    auto db = ShareDatabaseManager::sharedDBManager();
    const std::string me = UserModel::sharedUser()->userId().value_or("");
    db->deleteRecord("FriendNewsFeed", Value(kv::format("where userId=%@ and masterUserId=%@",
                                                        sqlQuote(Value(userId().value_or(""))), sqlQuote(Value(me)))));
    db->deleteRecord(kTableName, Value(kv::format("where jidStr=%@ and masterUserId=%@",
                                                  sqlQuote(Value(jidStr.value_or(""))), sqlQuote(Value(me)))));
    return true;
}

void FriendListUserModel::getFriendInfoWithFinishedBlock(std::function<void(bool)> finished) {
    auto me = UserModel::sharedUser();
    if (!me->userId()) {
        if (finished) finished(false);
        return;
    }
    Value parameters = Value::dictionary();
    parameters.set("username", Value(localPart(jidStr.value_or(""))));
    parameters.set("userId", Value(*me->userId()));
    auto self = shared_from_this();
    NetController::sharedNetController()->postType(
        47, parameters,
        [self, finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation,
                                               const MappedValue& answer) {
            if (operation->error() || !answer.value()["res"].isDictionary()) {
                if (finished) finished(false);
                return;
            }
            const Value& res = answer.value()["res"];
            if (auto v = textField(res["userid"])) self->setUserId(v);
            if (auto v = textField(res["true_name"])) self->true_name = v;
            if (auto v = textField(res["phone"])) self->phone = v;
            if (auto v = textField(res["email"])) self->email = v;
            if (auto v = textField(res["usr_img"])) self->userImage = v;
            if (auto v = textField(res["rank"])) self->rank = v;
            if (auto v = textField(res["declaration"])) self->signature = v;
            if (finished) finished(true);
        });
}

void FriendListUserModel::getBuddiesAtFirstAppLaunch() {
    auto db = ShareDatabaseManager::sharedDBManager();
    if (db->getRecordCount(kTableName) > 0) return;
    auto me = UserModel::sharedUser();
    if (!me->userId()) return;
    Value parameters = Value::dictionary();
    parameters.set("userId", Value(*me->userId()));
    const std::string owner = *me->userId();
    NetController::sharedNetController()->postType(
        38, parameters, [owner](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            if (operation->error()) return;
            auto db2 = ShareDatabaseManager::sharedDBManager();
            // A second answer must not store the list twice.
            if (db2->getRecordCount(kTableName) > 0) return;
            const Value& list = answer.value()["res"];
            if (!list.isArray()) return;
            for (const auto& entry : list.asArray()) {
                auto f = BasicUserModel::allocWithNetDictionary<FriendListUserModel>(entry);
                f->jidStr = textField(entry["jid"]);
                f->nickName = textField(entry["nick"]);
                f->symbol = textField(entry["symbol"]);
                f->masterUserId = owner;
                f->insertOrUpdateInDatabase();
            }
        });
}

}  // namespace kv

// Pages of shares from the service: the home lists, a city's shares, a
// template's shares, a member's own shares, and deleting one of mine.
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Items/DonationModel.h"
#include "Items/ShareModel.h"
#include "Shell/UserModel.h"

namespace kv {

namespace {

// Common loader for the share lists. A failure gives nullopt with the error, while an answer
// without entries gives an empty list and no error, so callers can tell the two apart.
void requestShares(int apiType, const Value& parameters, DonationModel::SharesErrorBlock finish) {
    NetController::sharedNetController()->postType(
        apiType, parameters, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(std::nullopt, error);
                return;
            }
            std::vector<std::shared_ptr<DonationModel>> list;
            for (const Value& entry : result.value()["res"].asArray())
                list.push_back(ItemModel::allocWithNetDict<DonationModel>(entry));
            finish(list, std::nullopt);
        });
}

// Adapts a block that takes no error to the loader above; such a caller recognises a failure only
// by the absent list.
void requestShares(int apiType, const Value& parameters, DonationModel::SharesBlock finish) {
    // An empty block must not be wrapped: the lambda below would count as a valid block, pass the
    // loader's check and then throw std::bad_function_call when it called finish.
    if (!finish) return requestShares(apiType, parameters, DonationModel::SharesErrorBlock());
    // The lambda takes two arguments, so it fits only the SharesErrorBlock overload and this call
    // does not come back to itself.
    requestShares(apiType, parameters, [finish](const auto& list, const auto&) { finish(list); });
}

// An absent value leaves its key out of the request. An empty string is still a given value and is
// sent.
void putIfGiven(Value& parameters, const char* key, const items::Text& value) {
    if (value) parameters.set(key, *value);
}

}  // namespace

// Both time bounds are optional and independent. With only minTm given and a pageSize of 20, the
// request holds minTm and pageSize and no maxTm key.
void DonationModel::getAllDonationsFromNetWithMaxTm(const Text& maxTm, const Text& minTm, long pageSize,
                                                    SharesBlock finish) {
    Value p = Value::dictionary();
    putIfGiven(p, "maxTm", maxTm);
    putIfGiven(p, "minTm", minTm);
    p.set("pageSize", pageSize);
    requestShares(ApiType::TagShareList, p, std::move(finish));
}

void DonationModel::getAllDonationsFromCityNetWithMaxTm(const Text& maxTm, const Text& minTm, long pageSize,
                                                        const Text& lastTm, const Text& cityId, SharesBlock finish) {
    Value p = Value::dictionary();
    putIfGiven(p, "maxTm", maxTm);
    putIfGiven(p, "minTm", minTm);
    p.set("pageSize", pageSize);
    putIfGiven(p, "lastTm", lastTm);
    putIfGiven(p, "cityId", cityId);
    requestShares(ApiType::TagShareListPage, p, std::move(finish));
}

// The page size is fixed at 10, so callers control only the page number. The type of finish
// selects the loader that passes errors on.
void DonationModel::getDIYActivitysWithID(const Text& templateId, long page, SharesErrorBlock finish) {
    Value p = Value::dictionary({{"sPage", page}, {"pageSize", 10}, {"templateId", items::textValue(templateId)}});
    requestShares(ApiType::DIYActivityShares, p, std::move(finish));
}

// Deletes on the service only; the caller has to take the share out of its own lists. The login is
// tested first, so a call that lacks both login and share id reports the missing login.
void DonationModel::deleteMyShareWithType(const std::string& type, const Text& shareId,
                                          std::function<void(const std::optional<Error>& error, const Value& answer)> finish) {
    const auto userId = currentMemberId();
    if (!userId || !items::hasText(shareId)) {
        if (finish) finish(itemRefusal(!userId ? "没有登录" : "缺少分享编号"), Value());
        return;
    }
    Value p = Value::dictionary({{"type", type},
                                 {"donationId", *shareId},
                                 {"userId", *userId},
                                 {"ticket", UserModel::sharedUser()->ticket().value_or("")}});
    NetController::sharedNetController()->postType(
        ApiType::DeleteMyShare, p, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(error, Value());
            } else {
                finish(std::nullopt, result.value());
            }
        });
}

// Hands out the entries as ItemModel pointers built with allocWithModelDict, where the other lists
// here use allocWithNetDict. The state is sent with each call, and unlike
// getAllDonationsFromNetForUserID nothing is stored in the database.
void DonationModel::getMyDonationsFromNetForUserID(const Text& userId, long page, long pageSize, long state,
                                                   RecordsBlock finish) {
    Value p = Value::dictionary({{"pageSize", pageSize}, {"sPage", page}});
    putIfGiven(p, "userId", userId);
    p.set("state", state);
    NetController::sharedNetController()->postType(
        ApiType::MemberShares, p, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(std::nullopt, error);
                return;
            }
            std::vector<std::shared_ptr<ItemModel>> list;
            for (const Value& entry : result.value()["res"].asArray())
                list.push_back(ItemModel::allocWithModelDict<DonationModel>(entry));
            finish(list, std::nullopt);
        });
}

void DonationModel::getAllDonationsFromNetForUserID(const Text& userId, long page, long pageSize, SharesBlock finish) {
    Value p = Value::dictionary({{"pageSize", pageSize}, {"sPage", page}});
    putIfGiven(p, "userId", userId);
    NetController::sharedNetController()->postType(
        ApiType::MemberShares, p, [page, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            // This also skips the storing below: without a block the answer leaves the table
            // untouched.
            if (!finish) return;
            if (operation->error()) {
                finish(std::nullopt);
                return;
            }
            auto db = ShareDatabaseManager::sharedDBManager();
            // Page 1 starts the stored list afresh and later pages add to it; without this a
            // reload would insert its entries beside the old rows. The error check comes first, so
            // a failed reload keeps what was stored.
            if (page == 1) db->deleteRecord("share_table_person", Value("where statetag='0'"));
            std::vector<std::shared_ptr<DonationModel>> list;
            for (const Value& entry : result.value()["res"].asArray()) {
                // Each entry is used twice: converted to a table row and, separately, built into
                // the model handed to finish. The result of the insert is not looked at, so the
                // list is delivered whatever the table does.
                db->insert("share_table_person", ShareModel::shareConvertToDictionay(entry, 0));
                list.push_back(ItemModel::allocWithNetDict<DonationModel>(entry));
            }
            finish(list);
        });
}

}  // namespace kv

/*
 * Posts the goods and reward requests and turns their answers into models. The two list requests
 * map rows field by field and also store something on the way: the reputation in the user
 * defaults, and the "mark" value in CUserInfoDTO. The exchange and the share reward go through
 * post, which leaves the answer for the caller to read. Failures reach the finish block as an
 * error, before anything is stored.
 */
#include "Rewards/ExchangeModel.h"

#include <memory>
#include <utility>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Shell/UserModel.h"
#include "foundation/UserDefaults.h"

namespace kv {

namespace {

// Gives an empty string for anything but a dictionary, so a missing "res" or an odd row leads to
// empty fields instead of a failure.
std::string text(const Value& dictionary, std::string_view key) {
    if (!dictionary.isDictionary()) return {};
    return getRealString(dictionary[key]).stringValue();
}

// Reads leading digits as stol does: "12" gives 12 and "3.5" gives 3. Empty text, text without a
// number and a number too large for long all throw and give 0.
long integer(const std::string& value) {
    try {
        return std::stol(value);
    } catch (...) {
        return 0;
    }
}

// Posts and hands the envelope on unread.
void post(int type, const Value& parameters, ExchangeModel::FinishBlock finish) {
    NetController::sharedNetController()->postType(
        type, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            // On failure the caller gets an empty Value with the error, so the error has to be
            // looked at first.
            if (std::optional<Error> error = operation->error()) {
                finish(Value(), error);
                return;
            }
            finish(result.value(), std::nullopt);
        });
}

}  // namespace

// Keeps every field as text, the count too; a missing key leaves an empty string.
std::shared_ptr<ExtGoodsListModel> ExtGoodsListModel::fromEntry(const Value& entry) {
    auto group = std::make_shared<ExtGoodsListModel>();
    group->name = text(entry, "name");
    group->img = text(entry, "img");
    group->count = text(entry, "count");
    group->isCall = text(entry, "isCall");
    group->url = text(entry, "url");
    group->delUrl = text(entry, "delUrl");
    return group;
}

// Asks for one page of goods. Without a signed-in user id an empty one is sent, and the request
// still goes out.
void ExchangeModel::fetchDataFromServerWithPage(int page, int pageSize, GoodsBlock finish) {
    Value parameters = Value::dictionary(
        {{"sPage", page}, {"pageSize", pageSize}, {"userId", UserModel::sharedUser()->userId().value_or("")}});
    NetController::sharedNetController()->postType(
        ApiType::GoodsList, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            // Returns before the reputation is written, so a failed request leaves the last stored
            // number as it was.
            if (std::optional<Error> error = operation->error()) {
                if (finish) finish({}, error, std::string());
                return;
            }
            const Value& res = result.value()["res"];
            const std::string reputation = text(res, "reputation");
            // Stored on each successful answer, even without a finish block; a missing or
            // unreadable reputation is stored as 0 and replaces the earlier number.
            UserDefaults::standard()->setInteger(reputation.empty() ? 0 : integer(reputation), kReputionNumKey);
            UserDefaults::standard()->synchronize();
            std::vector<std::shared_ptr<ExchangeModel>> goods;
            // "bean" stands once beside the goods, not in each row, so the same text is copied
            // into every item's beans. beanCount is the row's own.
            const std::string beans = text(res, "bean");
            // Without a goods array the list stays empty and finish still reports success, with
            // the remark.
            if (res.isDictionary() && res["goods"].isArray()) {
                for (const Value& row : res["goods"].asArray()) {
                    auto item = std::make_shared<ExchangeModel>();
                    item->exchangeId = text(row, "id");
                    item->name = text(row, "name");
                    item->descriptionstr = text(row, "description");
                    item->count = text(row, "count");
                    item->price = text(row, "price");
                    item->beanCount = text(row, "beanCount");
                    item->img = text(row, "img");
                    item->isOrder = text(row, "isOrder");
                    item->createTm = text(row, "createTm");
                    item->updateTm = text(row, "updateTm");
                    item->remainCount = text(row, "remainCount");
                    item->beans = beans;
                    goods.push_back(std::move(item));
                }
            }
            if (finish) finish(goods, std::nullopt, text(res, "remark"));
        });
}

void ExchangeModel::exchangeGoodsWithParamters(const Value& parameters, FinishBlock finish) {
    post(ApiType::Exchange, parameters, std::move(finish));
}

void ExchangeModel::promotionRewardWithParamters(const Value& parameters, FinishBlock finishBlock) {
    post(ApiType::ShareReward, parameters, std::move(finishBlock));
}

// Asks for one page of the member's exchanged goods, sending the ticket along with the user id.
// The answer holds two lists, coupon groups and single goods, handed on together in one MyGoods.
void ExchangeModel::getGoodsWithPages(int page, int pageSize, MyGoodsBlock finish) {
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                          {"ticket", user->ticket().value_or("")},
                                          {"sPage", page},
                                          {"pageSize", pageSize}});
    NetController::sharedNetController()->postType(
        ApiType::ExchangedGoods, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (std::optional<Error> error = operation->error()) {
                if (finish) finish(std::nullopt, error);
                return;
            }
            const Value& res = result.value()["res"];
            // Done before the lists are read and whether or not there is a finish block. If "res"
            // is not a dictionary, an empty Value is passed in place of "mark".
            if (auto cache = CUserInfoDTO::instance()) cache->setSevicePhoneNum(res.isDictionary() ? res["mark"] : Value());
            MyGoods mine;
            // Groups that count nothing are left out: "2" is kept, while "0", an empty count and
            // an unreadable one all read as 0 and are dropped.
            if (res.isDictionary() && res["extGoodsList"].isArray()) {
                for (const Value& row : res["extGoodsList"].asArray())
                    if (integer(text(row, "count")) != 0) mine.groups.push_back(ExtGoodsListModel::fromEntry(row));
            }
            if (res.isDictionary() && res["userGoodsDetail"].isArray()) {
                for (const Value& row : res["userGoodsDetail"].asArray()) {
                    auto item = std::make_shared<ExchangeModel>();
                    // The two coupon counts come from "res", not from the row, so each item
                    // carries the same pair; with no goods rows they reach nobody.
                    item->mireloCouponCount = text(res, "mireloCouponCount");
                    item->kvCouponCount = text(res, "kvCouponCount");
                    // The address is set only when the row brings a dictionary for it, so readers
                    // must allow for an item without one.
                    if (row.isDictionary() && row["restAddress"].isDictionary())
                        item->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(row["restAddress"]);
                    // The goods entry is passed on as it came, without a check of its type; a row
                    // that is no dictionary gives an empty Value.
                    item->mGoodsDict = row.isDictionary() ? row["goods"] : Value();
                    item->beanCount = text(row, "beanCount");
                    item->count = text(row, "count");
                    item->createTm = text(row, "createTm");
                    item->exchangeId = text(row, "id");
                    item->name = text(row, "name");
                    mine.goods.push_back(std::move(item));
                }
            }
            // A successful answer with neither list still gives a MyGoods with both lists empty,
            // while a failure gives nullopt.
            if (finish) finish(mine, std::nullopt);
        });
}

}  // namespace kv

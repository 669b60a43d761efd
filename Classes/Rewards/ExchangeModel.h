// One goods item of the exchange shop or among the goods the member
// exchanged, and the gateway of the exchange requests: the shop's goods
// (API 93), an exchange (94), the member's exchanged goods and coupon groups
// (95) and the bean reward for a share sent out (99). ExtGoodsListModel is
// one coupon group of the member, with the addresses its coupon pages use.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class ItemAddressModel;

// The member's reputation as the last goods list told it.
inline constexpr const char kReputionNumKey[] = "reputionNum";

class ExtGoodsListModel {
  public:
    std::string name;
    std::string img;
    std::string count;
    std::string isCall;
    std::string url;
    std::string delUrl;
    static std::shared_ptr<ExtGoodsListModel> fromEntry(const Value& entry);
    // The group as a finger tells it from the next: the service sends no id,
    // its coupon list's address and name stand for it.
    std::string itemName() const { return "coupons:" + url + "|" + name; }
};

class ExchangeModel {
  public:
    std::string exchangeId;
    std::string name;
    std::string descriptionstr;
    std::string count;
    std::string price;
    std::string beanCount;
    std::string img;
    std::string isOrder;
    std::string createTm;
    std::string updateTm;
    std::string remainCount;
    std::string beans;
    std::string repution;
    Value mGoodsDict;
    std::shared_ptr<ItemAddressModel> addressModel;
    std::string mireloCouponCount;
    std::string kvCouponCount;

    // The parsed reply (nil on failure) and the error (none on success).
    using FinishBlock = std::function<void(const Value& result, const std::optional<Error>& error)>;
    using GoodsBlock = std::function<void(const std::vector<std::shared_ptr<ExchangeModel>>& goods,
                                          const std::optional<Error>& error, const std::string& remark)>;
    // Coupon groups first, then the exchanged goods.
    struct MyGoods {
        std::vector<std::shared_ptr<ExtGoodsListModel>> groups;
        std::vector<std::shared_ptr<ExchangeModel>> goods;
    };
    using MyGoodsBlock = std::function<void(const std::optional<MyGoods>& goods, const std::optional<Error>& error)>;

    // Every block runs once, on the main queue.
    static void fetchDataFromServerWithPage(int page, int pageSize, GoodsBlock finish);
    static void exchangeGoodsWithParamters(const Value& parameters, FinishBlock finish);
    static void getGoodsWithPages(int page, int pageSize, MyGoodsBlock finish);
    // Posts the share-out reward with the parameters as they are ("userId",
    // "id", "type").
    static void promotionRewardWithParamters(const Value& parameters, FinishBlock finishBlock);
};

}  // namespace kv

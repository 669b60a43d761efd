// The records of the bean lottery and their requests: the lotteries (API
// 100), one lottery with its prize goods (98), the draw (96), the address of
// a won prize (102), the member's prizes and goods entries (97) and the
// coupons behind a goods entry (103). Completions run once, on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "foundation/Value.h"

namespace kv {

class ExtGoodsListModel;

class RunGameGoodsListModel {
  public:
    std::string goodsListMsg, goodsListId, goodsListCode, goodsListTitle, goodsListeDescription, goodsListeBeanCount,
        goodsListeLotteryGoods;
    bool goodsListeState = false;

    using Completion = std::function<void(const std::vector<std::shared_ptr<RunGameGoodsListModel>>&, bool success)>;
    static void requestRunGameGoodsListDataSource(Completion completion, const Value& parameters);
    static std::shared_ptr<RunGameGoodsListModel> fromRow(const Value& row);
};

class RunGameDetailModel {
  public:
    bool isCanLottery = false;
    std::string runGameId, runGameCode, runGameTitle, runGameDescription, runGameUseBeanCount, runGameBeanCount;
    std::string awardId, awardName, awardDescription, awardCount, awardImg, awardicon, awardRetainCount, awardIsOrder,
        awardlotteryGoodsLevel, awardPrice, awardGoodsType;
    std::string lotteryMsg;
    bool lotteryIsLottery = false;
    std::string lotteryGoodsId;
    bool lotteryIsOrder = false;

    using Completion = std::function<void(const std::vector<std::shared_ptr<RunGameDetailModel>>&, bool success)>;
    static void requestRunGameDetailDataSource(Completion completion, const Value& parameters);
    // The draw: one record holding the draw's answer ("message", "isLottery",
    // "lotteryGoods"."id" and "isOrder").
    static void requestRunGameLotteryDataSource(Completion completion, const Value& parameters);
    // The parameters as given; the block gets whether the service accepted
    // the claim and its answer (nil on failure).
    using RequestBlock = std::function<void(bool success, const Value& answer)>;
    static void applyRunGameAddress(const Value& parameters, RequestBlock block);
};

class RunGameAwareSModel {
  public:
    std::string kvCouponCount, beanId, beanCount;
    bool awareLotteryStateBol = false;
    bool awareExchangeStateBol = false;
    std::string awareCreateTm, lotteryId, lotteryCode, lotteryTitle, lotteryDescription, lotteryBeanCount;
    Value LotteryGoodsArr;
    std::string lotteryState, lotteryGoodsId, lotteryGoodsName, lotteryGoodsDescription, lotteryGoodsCount,
        lotteryGoodsImg, lotteryGoodsRetainCount;
    bool isOrder = false;
    std::string lotteryGoodsPrice, lotteryGoodsType;

    // Goods entries first, then the prizes, each in the service's order.
    using Entry = std::variant<std::shared_ptr<ExtGoodsListModel>, std::shared_ptr<RunGameAwareSModel>>;
    using Completion = std::function<void(const std::vector<Entry>&, bool success)>;
    static void requestUserLotteryGoodsDetailDataSource(Completion completion, const Value& parameters);
};

class RunGameCouponModel {
  public:
    std::string couponMsg, couponID, couponImg;
    bool couponIsCanDeleteType = false;
    Value couponMapDict;

    using Completion = std::function<void(const std::vector<std::shared_ptr<RunGameCouponModel>>&, bool success)>;
    static void requestRunGameCouponDataSource(Completion completion, const Value& parameters);
};

}  // namespace kv

/*
 * Turns the service's answers into the records the reward pages show. Requests for lists, and the
 * draw, go through list(), which posts, reports a failure, or passes the answer's "res" to a
 * reader that builds the records. The readers check the kind of "res" themselves and use text()
 * and truth() for single fields. The address request posts directly, because its caller gets the
 * whole answer. Reading the won prizes also stores a value in the shared CUserInfoDTO, which the
 * pages show afterwards.
 */
#include "Rewards/RunGameDetailModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Rewards/ExchangeModel.h"

namespace kv {

namespace {

// The path may be dotted, as in "lottery.id", to reach into nested dictionaries. Anything but a
// dictionary gives an empty string, so a malformed row still makes a record, with blank fields.
std::string text(const Value& d, std::string_view path) {
    return d.isDictionary() ? getRealString(d.valueForKeyPath(path)).stringValue() : std::string();
}
// The kind is tested first, so the path is looked up only in a dictionary; anything else reads as
// false.
bool truth(const Value& d, std::string_view path) { return d.isDictionary() && d.valueForKeyPath(path).boolValue(); }

// Posts and hands the envelope's "res" to `read` on success.
template <class Completion, class Read>
void list(int type, const Value& parameters, Completion completion, Read read) {
    NetController::sharedNetController()->postType(
        type, parameters,
        [completion = std::move(completion), read = std::move(read)](const std::shared_ptr<NetConnection>& operation,
                                                                     const MappedValue& result) {
            // Without a completion the answer is not even read, so what a reader does on the side,
            // such as storing the phone number, does not happen either. The request itself has
            // been posted all the same.
            if (!completion) return;
            if (operation->error()) {
                // A failure comes as an empty list with false, which lets the caller tell it from
                // a list that is really empty and comes with true.
                completion({}, false);
                return;
            }
            completion(read(result.value()["res"]), true);
        });
}

}  // namespace

std::shared_ptr<RunGameGoodsListModel> RunGameGoodsListModel::fromRow(const Value& row) {
    auto lottery = std::make_shared<RunGameGoodsListModel>();
    lottery->goodsListId = text(row, "id");
    lottery->goodsListCode = text(row, "code");
    lottery->goodsListTitle = text(row, "title");
    lottery->goodsListeDescription = text(row, "description");
    lottery->goodsListeBeanCount = text(row, "beanCount");
    lottery->goodsListeLotteryGoods = text(row, "lotteryGoods");
    lottery->goodsListeState = truth(row, "state");
    return lottery;
}

void RunGameGoodsListModel::requestRunGameGoodsListDataSource(Completion completion, const Value& parameters) {
    list(ApiType::LotteryList, parameters, std::move(completion), [](const Value& res) {
        std::vector<std::shared_ptr<RunGameGoodsListModel>> lotteries;
        // A "res" that is not an array gives an empty list, still reported as a success.
        if (res.isArray())
            for (const Value& row : res.asArray()) lotteries.push_back(fromRow(row));
        return lotteries;
    });
}

// Flattens one lottery into a record per prize: the fields read from res are the lottery's and
// repeat in each record, those read from row are the prize's own. A lottery without goods
// therefore gives no records, and its title and counts do not reach the caller.
void RunGameDetailModel::requestRunGameDetailDataSource(Completion completion, const Value& parameters) {
    list(ApiType::LotteryDetail, parameters, std::move(completion), [](const Value& res) {
        std::vector<std::shared_ptr<RunGameDetailModel>> prizes;
        // The conditional makes a temporary Value, and binding it to a const reference keeps it
        // alive until the reader returns.
        const Value& goods = res.isDictionary() ? res.valueForKeyPath("lotteryDetail.lotteryGoods") : Value();
        if (!goods.isArray()) return prizes;
        for (const Value& row : goods.asArray()) {
            auto prize = std::make_shared<RunGameDetailModel>();
            prize->isCanLottery = truth(res, "isCanLottery");
            prize->runGameId = text(res, "lotteryDetail.id");
            prize->runGameCode = text(res, "lotteryDetail.code");
            prize->runGameTitle = text(res, "lotteryDetail.title");
            prize->runGameDescription = text(res, "lotteryDetail.description");
            // Two similar names with different sources: this one is the lottery's own "beanCount",
            // while runGameBeanCount is the "bean" at the top of the answer.
            prize->runGameUseBeanCount = text(res, "lotteryDetail.beanCount");
            prize->runGameBeanCount = text(res, "bean");
            prize->awardId = text(row, "id");
            prize->awardName = text(row, "name");
            prize->awardDescription = text(row, "description");
            prize->awardCount = text(row, "count");
            prize->awardImg = text(row, "img");
            prize->awardicon = text(row, "icon");
            prize->awardRetainCount = text(row, "retainCount");
            // Kept as text, whereas the draw's lotteryIsOrder is a bool, so the two cannot be
            // tested in the same way.
            prize->awardIsOrder = text(row, "awardIsOrder");
            prize->awardlotteryGoodsLevel = text(row, "lotteryGoodsLevel");
            prize->awardPrice = text(row, "awardPrice");
            prize->awardGoodsType = text(row, "awardGoodsType");
            prizes.push_back(std::move(prize));
        }
        return prizes;
    });
}

void RunGameDetailModel::requestRunGameLotteryDataSource(Completion completion, const Value& parameters) {
    list(ApiType::LotteryDraw, parameters, std::move(completion), [](const Value& res) {
        // A successful request gives exactly one record, even when "res" is not a dictionary; the
        // record then has blank text and false flags. A failed request gives none.
        auto draw = std::make_shared<RunGameDetailModel>();
        draw->lotteryMsg = text(res, "message");
        draw->lotteryIsLottery = truth(res, "isLottery");
        draw->lotteryGoodsId = text(res, "lotteryGoods.id");
        draw->lotteryIsOrder = truth(res, "lotteryGoods.isOrder");
        return std::vector<std::shared_ptr<RunGameDetailModel>>{draw};
    });
}

void RunGameDetailModel::applyRunGameAddress(const Value& parameters, RequestBlock block) {
    NetController::sharedNetController()->postType(
        ApiType::PrizeAddress, parameters,
        [block = std::move(block)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!block) return;
            if (operation->error()) {
                block(false, Value());
                return;
            }
            // The whole answer is passed on, not just its "res", so the block picks out the fields
            // it needs.
            block(true, result.value());
        });
}

void RunGameAwareSModel::requestUserLotteryGoodsDetailDataSource(Completion completion, const Value& parameters) {
    list(ApiType::WonPrizes, parameters, std::move(completion), [](const Value& res) {
        std::vector<Entry> entries;
        if (!res.isDictionary()) return entries;
        // Stored before the entries are built and thus before the completion runs, because the
        // prizes page reads it back first thing in its completion. It is stored even when both
        // lists are absent.
        if (auto cache = CUserInfoDTO::instance()) cache->setSevicePhoneNum(res["mark"]);
        // Goods entries whose count reads "0" are left out. A count of "3" is kept, and so is a
        // missing one, which reads as an empty string.
        if (res["extGoodsList"].isArray())
            for (const Value& row : res["extGoodsList"].asArray())
                if (text(row, "count") != "0") entries.emplace_back(ExtGoodsListModel::fromEntry(row));
        if (res["userLotteryGoodsDetail"].isArray()) {
            for (const Value& row : res["userLotteryGoodsDetail"].asArray()) {
                auto prize = std::make_shared<RunGameAwareSModel>();
                // Read from res, not from row, so the prizes of one answer share the same value.
                prize->kvCouponCount = text(res, "kvCouponCount");
                // This id stands for the won prize itself and is what the pages send to claim or
                // delete it; lotteryGoodsId below names the goods that were won.
                prize->beanId = text(row, "id");
                prize->beanCount = text(row, "beanCount");
                prize->awareLotteryStateBol = truth(row, "lotteryState");
                // The prizes page relies on this flag twice: true gives the prize a delete badge
                // and disables its claim button.
                prize->awareExchangeStateBol = truth(row, "exchangeState");
                prize->awareCreateTm = text(row, "createTm");
                prize->lotteryId = text(row, "lottery.id");
                prize->lotteryCode = text(row, "lottery.code");
                prize->lotteryTitle = text(row, "lottery.title");
                prize->lotteryDescription = text(row, "lottery.description");
                prize->lotteryBeanCount = text(row, "lottery.beanCount");
                prize->LotteryGoodsArr = row.valueForKeyPath("lottery.lotteryGoods");
                prize->lotteryState = text(row, "lottery.state");
                prize->lotteryGoodsId = text(row, "lotteryGoods.id");
                prize->lotteryGoodsName = text(row, "lotteryGoods.name");
                prize->lotteryGoodsDescription = text(row, "lotteryGoods.description");
                prize->lotteryGoodsCount = text(row, "lotteryGoods.count");
                prize->lotteryGoodsImg = text(row, "lotteryGoods.img");
                prize->lotteryGoodsRetainCount = text(row, "lotteryGoods.retainCount");
                prize->isOrder = truth(row, "lotteryGoods.isOrder");
                prize->lotteryGoodsPrice = text(row, "lotteryGoods.price");
                prize->lotteryGoodsType = text(row, "lotteryGoods.goodsType");
                entries.emplace_back(prize);
            }
        }
        return entries;
    });
}

void RunGameCouponModel::requestRunGameCouponDataSource(Completion completion, const Value& parameters) {
    list(ApiType::CouponList, parameters, std::move(completion), [](const Value& res) {
        std::vector<std::shared_ptr<RunGameCouponModel>> coupons;
        if (!res.isArray()) return coupons;
        for (const Value& row : res.asArray()) {
            auto coupon = std::make_shared<RunGameCouponModel>();
            coupon->couponID = text(row, "id");
            coupon->couponImg = text(row, "img");
            coupon->couponIsCanDeleteType = truth(row, "isCanDelete");
            // A missing or malformed "map" becomes an empty dictionary, so the code that lays the
            // coupon's lines can count on the kind.
            coupon->couponMapDict = row.isDictionary() && row["map"].isDictionary() ? row["map"] : Value::dictionary();
            coupons.push_back(std::move(coupon));
        }
        return coupons;
    });
}

}  // namespace kv

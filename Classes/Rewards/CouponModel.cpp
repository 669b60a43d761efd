/*
 * Builds coupons from server dictionaries and posts the coupon requests through NetController.
 * Both list requests run through fetchList, which makes each row of "res" a coupon with
 * fromListRow, while the deletion hands its answer on unread. A finish block gets either an error
 * or a result, never both.
 */
#include "Rewards/CouponModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"

namespace kv {

namespace {

// Anything but a dictionary reads as an empty string, so the callers need not check a row's type
// first.
std::string text(const Value& dictionary, std::string_view key) {
    return dictionary.isDictionary() ? getRealString(dictionary[key]).stringValue() : std::string();
}

// A failure gives no list at all (nullopt) with the error. An answer whose "res" is not an array
// counts as success with an empty list, so callers can tell "no coupons" from "not loaded".
void fetchList(int type, const Value& parameters, CouponModel::ListBlock finish) {
    NetController::sharedNetController()->postType(
        type, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(std::nullopt, error);
                return;
            }
            std::vector<std::shared_ptr<CouponModel>> coupons;
            const Value& res = result.value()["res"];
            if (res.isArray())
                for (const Value& row : res.asArray()) coupons.push_back(CouponModel::fromListRow(row));
            finish(coupons, std::nullopt);
        });
}

}  // namespace

// Reads the full set of fields and keeps "map" as it came, whatever its type; pictureDictionary
// copes with one that is not a dictionary.
std::shared_ptr<CouponModel> CouponModel::initWithDictionary(const Value& d) {
    auto coupon = std::make_shared<CouponModel>();
    coupon->couponId = text(d, "id");
    coupon->img = text(d, "img");
    // Pairs each text member with its key; a further text field needs one more pair here.
    for (auto [field, key] : std::initializer_list<std::pair<std::string CouponModel::*, const char*>>{
             {&CouponModel::couponNo, "couponNo"},
             {&CouponModel::checkCode, "checkCode"},
             {&CouponModel::price, "price"},
             {&CouponModel::couponType, "couponType"},
             {&CouponModel::createTm, "createTm"},
             {&CouponModel::expiredAt, "expiredAt"},
             {&CouponModel::couponState, "couponState"},
             {&CouponModel::descriptionCoupon, "descriptionCoupon"},
             {&CouponModel::isCanDelete, "isCanDelete"}})
        (*coupon).*field = text(d, key);
    // "isCanDelete" is kept twice: as text by the loop above and as a flag here.
    coupon->couponIsCanDeleteType = d.isDictionary() && d["isCanDelete"].boolValue();
    if (d.isDictionary()) coupon->map = d["map"];
    return coupon;
}

// Fills only the id, picture, deletion flag and map; the other texts stay empty. Here the map is
// always a dictionary, an empty one if the row has none.
std::shared_ptr<CouponModel> CouponModel::fromListRow(const Value& row) {
    auto coupon = std::make_shared<CouponModel>();
    coupon->couponId = text(row, "id");
    coupon->img = text(row, "img");
    coupon->couponIsCanDeleteType = row.isDictionary() && row["isCanDelete"].boolValue();
    coupon->map = row.isDictionary() && row["map"].isDictionary() ? row["map"] : Value::dictionary();
    return coupon;
}

// The id is set last, so it wins over an "id" in the map: a map with id "7" in coupon "12" gives
// "12".
Value CouponModel::pictureDictionary() const {
    Value dictionary = map.isDictionary() ? map : Value::dictionary();
    dictionary.set("id", couponId);
    return dictionary;
}

Value CouponModel::addressed(Value parameters, const std::string& address) {
    parameters.set(NetController::kRequestAddressParameter, address);
    return parameters;
}

void CouponModel::fetchCouponWithDict(const Value& parameters, int, ListBlock finish) {
    fetchList(ApiType::CouponList, parameters, std::move(finish));
}

void CouponModel::fetchBestCouponWithDict(const Value& parameters, int, ListBlock finish) {
    fetchList(ApiType::BestCoupon, parameters, std::move(finish));
}

// An error free of the connection does not mean the coupon is gone: the caller must read the
// answer for the server's verdict.
void CouponModel::delCouponWithDict(const Value& parameters, AnswerBlock finish) {
    NetController::sharedNetController()->postType(
        ApiType::DeleteCoupon, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(Value(), error);
                return;
            }
            finish(result.value(), std::nullopt);
        });
}

}  // namespace kv

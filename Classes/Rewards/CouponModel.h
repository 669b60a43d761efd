// One coupon of a coupon group and the coupon requests: the group's list
// (API 103), the best coupon (104) and the deletion of a coupon (105). Each
// group has its own addresses; a request names its address as the
// parameter NetController::kRequestAddressParameter, so it goes there alone
// and again there when it is resent after a re-login.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class CouponModel {
  public:
    std::string couponId;
    std::string img;
    bool couponIsCanDeleteType = false;
    Value map;
    std::string couponNo, checkCode, price, couponType, createTm, expiredAt, couponState, descriptionCoupon,
        isCanDelete;

    static std::shared_ptr<CouponModel> initWithDictionary(const Value& dictionary);
    // A row of a coupon list.
    static std::shared_ptr<CouponModel> fromListRow(const Value& row);
    // The strip's dictionary: every pair of the map and "id".
    Value pictureDictionary() const;

    using ListBlock = std::function<void(const std::optional<std::vector<std::shared_ptr<CouponModel>>>& coupons,
                                         const std::optional<Error>& error)>;
    using AnswerBlock = std::function<void(const Value& answer, const std::optional<Error>& error)>;
    // The parameters go out unchanged (with their request address); the type is not sent.
    static void fetchCouponWithDict(const Value& parameters, int type, ListBlock finish);
    static void fetchBestCouponWithDict(const Value& parameters, int type, ListBlock finish);
    static void delCouponWithDict(const Value& parameters, AnswerBlock finish);
    // The parameters with the address a group's request goes to.
    static Value addressed(Value parameters, const std::string& address);
};

}  // namespace kv

// One application waiting to be shipped, as the shipping list and the
// courier form hand it around: the applicant, the receiver's name, phone and
// address, the share, and whether a courier order or a waybill exists; with
// its two requests, the delivery data (API type 182) and the courier order
// of the hand-over (API type 23).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Addresses/ItemAddressModel.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class DonationModel;

class DeliverGoodsModel {
  public:
    // (yes, the answer) on success; (no, nil, the error) on failure and on a
    // refusal before sending.
    using DeliverBlock = std::function<void(bool success, const Value& answer, const std::optional<Error>& error)>;
    using DataBlock = std::function<void(const std::vector<std::shared_ptr<DeliverGoodsModel>>& records, bool success)>;

    // The courier order of the record's application for the share: "order"
    // "1" face to face, "0" by courier (which needs the share's complete
    // address, else the tip "地址填写不完整" and a refusal), the receiver's
    // address, the share's payer, phone and name, the booking keys, the
    // share's reason, and last the share's own address. Without a logged-in
    // member nothing is sent and the block gets NO with an error, once.
    static void deliverGoodsShareRequest(const std::string& shareId, const std::shared_ptr<DeliverGoodsModel>& record,
                                         const std::shared_ptr<DonationModel>& share,
                                         const std::optional<Date>& bookTime, DeliverBlock finish);
    // The delivery data of one application ("id", "applyId"): one record and
    // YES for an answer whose "flg" is 1; without a logged-in member nothing
    // is sent and the block gets (empty, NO), as for any failure.
    static void requestDeliverGoodsData(DataBlock finish, const Value& parameters);
    // A record from the "res" of a delivery-data answer.
    static std::shared_ptr<DeliverGoodsModel> allocWithDeliveryDict(const Value& res);

    // The fields that are set, under their own names; the address as its
    // publish dictionary.
    Value convertToDictionary() const;
    std::string description() const;

    Value applyInfo = Value::dictionary();
    std::string applyNickName, applyReason, applyStars, applyUserId;
    std::string addressName, addressTel;
    std::shared_ptr<ItemAddressModel> addressModel = std::make_shared<ItemAddressModel>();
    std::string hasOrdered = "0";
    std::string waybill;
    std::string applyId;
    std::string shareInfoId, shareInfoFirstImg, shareInfoSectionName, shareInfoShareType, shareInfoDonationType,
        shareInfoTitle, shareInfoUpdateTm, shareInfoCreateTm;
    // Never filled: a hand-over takes the payer from the share.
    std::string whoPays;
};

}  // namespace kv

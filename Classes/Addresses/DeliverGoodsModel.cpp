/*
 * Reads the service's delivery answer into a record, and sends the approval that releases a share
 * to an applicant. requestDeliverGoodsData fetches the answer and allocWithDeliveryDict unpacks
 * it; the resulting record then supplies deliverGoodsShareRequest with the application id and the
 * receiver's address. Both requests first check for a signed-in user and report a refusal through
 * the same callback that carries the answer. convertToDictionary turns a record back into a
 * dictionary, which description prints.
 */
#include "Addresses/DeliverGoodsModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/Tool.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"

namespace kv {

namespace {

constexpr const char* kPlaceholderPhone = "00797361896";
constexpr const char* kIncompleteAddressTip = "地址填写不完整";

// Whatever getRealString does not give back as a string becomes an empty text, so the record's
// fields need no null check.
std::string text(const Value& value) { return getRealString(value).isString() ? getRealString(value).asString() : ""; }

}  // namespace

std::shared_ptr<DeliverGoodsModel> DeliverGoodsModel::allocWithDeliveryDict(const Value& res) {
    auto record = std::make_shared<DeliverGoodsModel>();
    if (res["applicantInfo"].isDictionary()) record->applyInfo = res["applicantInfo"];
    const Value& share = res["shareInfo"];
    // Pairs each key with the member it fills, so one loop reads them all; a new text of shareInfo
    // needs only another entry here.
    const std::pair<const char*, std::string DeliverGoodsModel::*> shareKeys[] = {
        {"firstImg", &DeliverGoodsModel::shareInfoFirstImg},       {"id", &DeliverGoodsModel::shareInfoId},
        {"sectionName", &DeliverGoodsModel::shareInfoSectionName}, {"shareType", &DeliverGoodsModel::shareInfoShareType},
        {"donationType", &DeliverGoodsModel::shareInfoDonationType}, {"title", &DeliverGoodsModel::shareInfoTitle},
        {"updateTm", &DeliverGoodsModel::shareInfoUpdateTm},       {"createTm", &DeliverGoodsModel::shareInfoCreateTm}};
    for (const auto& [key, field] : shareKeys) (*record).*field = text(share[key]);
    const Value& applicant = record->applyInfo;
    // Without applicant data these fields and the address keep their initial values. The ids read
    // below come from the top level of the answer and are filled either way.
    if (!applicant.empty()) {
        record->applyNickName = text(applicant["nickName"]);
        record->applyReason = text(applicant["reason"]);
        record->applyStars = text(applicant["stars"]);
        record->applyUserId = text(applicant["userId"]);
        const Value& express = applicant["expressInfo"];
        record->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(express);
        record->addressName = text(express["name"]);
        record->addressTel = text(express["tel"]);
    }
    record->applyId = text(res["applyId"]);
    record->hasOrdered = text(res["hasOrdered"]);
    record->waybill = text(res["waybill"]);
    return record;
}

void DeliverGoodsModel::requestDeliverGoodsData(DataBlock finish, const Value& parameters) {
    if (UserModel::sharedUser()->userId().value_or("").empty()) {
        // Nothing is sent; the caller still hears back once.
        if (finish) finish({}, false);
        return;
    }
    NetController::sharedNetController()->postType(
        ApiType::DeliveryData, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            const Value& answer = result.value();
            // Success needs all three: no transport error, flg equal to 1 and a dictionary in res.
            // An answer with flg 1 but a list or null in res is reported as an empty result with
            // false.
            if (operation->error() || answer["flg"].integerValue() != 1 || !answer["res"].isDictionary())
                return finish({}, false);
            finish({allocWithDeliveryDict(result.value()["res"])}, true);
        });
}

void DeliverGoodsModel::deliverGoodsShareRequest(const std::string& shareId,
                                                 const std::shared_ptr<DeliverGoodsModel>& record,
                                                 const std::shared_ptr<DonationModel>& share,
                                                 const std::optional<Date>& bookTime, DeliverBlock finish) {
    // Checked first because everything below dereferences both the record and the share.
    if (!record || !share) {
        if (finish) finish(false, Value(), itemRefusal("没有可发货的申请"));
        return;
    }
    const std::string userId = UserModel::sharedUser()->userId().value_or("");
    if (userId.empty()) {
        // Nothing is sent; the caller still ends its wait once.
        if (finish) finish(false, Value(), itemRefusal("请先登录"));
        return;
    }
    // A share without an address is given an empty one here, and the const reference keeps that
    // temporary alive until the function ends.
    const ItemAddressModel& shareAddress = share->addressModel ? *share->addressModel : ItemAddressModel();
    Value p = Value::dictionary({{"userId", userId},
                                 {"donationId", shareId},
                                 {"id", record->applyId}});
    // A face-to-face share is sent with order 1 and its address is not checked. Any other share is
    // sent with order 0 and needs a complete address; otherwise the user sees the tip, the caller
    // gets the same text as a refusal, and nothing is posted.
    if (share->isFaceToFaceShare) {
        p.set("order", "1");
    } else if (shareAddress.isCompleteForCourier()) {
        p.set("order", "0");
    } else {
        Tool::showTipsOnViewWithText(kIncompleteAddressTip);
        if (finish) finish(false, Value(), itemRefusal(kIncompleteAddressTip));
        return;
    }
    // The order of the steps from here on matters, since entries set later replace earlier ones
    // with the same key: the receiver's address goes in first, then the share's own details, then
    // the sender's address.
    const Value receiverEntries = record->addressModel->convertToPublishDictionary();
    for (const auto& [key, value] : receiverEntries.asDictionary()) p.set(key, value);
    if (share->whoPays) p.set("whoPay", *share->whoPays);
    if (record->addressTel.empty())
        p.set("tel", kPlaceholderPhone);
    else if (share->contactPhone)
        p.set("tel", *share->contactPhone);
    if (share->receiveName) p.set("name", *share->receiveName);
    DonationModel::addBookingKeys(p, bookTime);
    if (share->shareReason && !share->shareReason->empty()) p.set("ShaReason", *share->shareReason);
    // The sender's address wins; the receiver's stays only for a share without one.
    if (share->addressModel) {
        const Value shareEntries = shareAddress.convertToPublishDictionary();
        for (const auto& [key, value] : shareEntries.asDictionary()) p.set(key, value);
    }
    NetController::sharedNetController()->postType(
        ApiType::ApproveApplication, p,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            // True means only that the request itself had no error. Unlike
            // requestDeliverGoodsData, this does not look at flg, so the caller has to read the
            // service's verdict from the answer it is handed.
            if (auto error = operation->error()) return finish(false, Value(), error);
            finish(true, result.value(), std::nullopt);
        });
}

Value DeliverGoodsModel::convertToDictionary() const {
    // Empty texts are left out, so a missing key stands for an empty field. The keys are the
    // record's own, such as shareInfoTitle rather than title within shareInfo, so
    // allocWithDeliveryDict cannot read the result back.
    Value d = Value::dictionary();
    const std::pair<const char*, const std::string*> texts[] = {
        {"shareInfoCreateTm", &shareInfoCreateTm},     {"shareInfoUpdateTm", &shareInfoUpdateTm},
        {"shareInfoTitle", &shareInfoTitle},           {"shareInfoShareType", &shareInfoShareType},
        {"shareInfoSectionName", &shareInfoSectionName}, {"shareInfoId", &shareInfoId},
        {"shareInfoFirstImg", &shareInfoFirstImg},     {"shareInfoDonationType", &shareInfoDonationType}};
    for (const auto& [key, field] : texts)
        if (!field->empty()) d.set(key, *field);
    if (addressModel) d.set("addressModel", addressModel->convertToPublishDictionary());
    const std::pair<const char*, const std::string*> rest[] = {
        {"addressName", &addressName}, {"hasOrdered", &hasOrdered}, {"applyId", &applyId}};
    for (const auto& [key, field] : rest)
        if (!field->empty()) d.set(key, *field);
    // The applicant's dictionary goes in whole, as it was received; nickname, reason, stars and
    // user id get no keys of their own.
    if (!applyInfo.empty()) d.set("applyInfo", applyInfo);
    if (!waybill.empty()) d.set("waybill", waybill);
    return d;
}

std::string DeliverGoodsModel::description() const { return convertToDictionary().description(); }

}  // namespace kv

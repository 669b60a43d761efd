// The owner's hand-over of a share: confirming the chosen application,
// approving an application, an organisation's request or a wish help, each
// with the courier order (address, payer, phone, booking time).
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "foundation/DateFormatter.h"

namespace kv {

namespace {

// Sent as "tel" by the three approving methods when contactPhone has no text, so that key is
// present in their requests either way.
constexpr const char* kPlaceholderPhone = "00797361896";
constexpr const char* kIncompleteAddressTip = "地址填写不完整";
constexpr const char* kOrganizationAddressTip = "请填写完整地址";

// Shared tail of the hand-over calls: it turns the network answer into the (ok, answer, error)
// form of HandOverBlock. The request is sent even when finish is empty; only the reporting is
// skipped. On failure the answer is an empty Value and the error is set, on success the error is
// nullopt.
void post(int apiType, const Value& parameters, DonationModel::HandOverBlock finish) {
    NetController::sharedNetController()->postType(
        apiType, parameters, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(false, Value(), error);
            } else {
                finish(true, result.value(), std::nullopt);
            }
        });
}

std::string phoneOrPlaceholder(const items::Text& phone) {
    return items::hasText(phone) ? *phone : std::string(kPlaceholderPhone);
}

// "order": "1" face to face; "0" by courier, which needs a complete address
// (else the tip, and the refusal to finish).
bool setOrder(Value& parameters, bool faceToFace, const ItemAddressModel& address,
              const DonationModel::HandOverBlock& finish) {
    // A face to face hand-over returns before the address is looked at, so an incomplete address
    // does not stop it.
    if (faceToFace) {
        parameters.set("order", "1");
        return true;
    }
    if (!address.isCompleteForCourier()) {
        Tool::showTipsOnViewWithText(kIncompleteAddressTip);
        // When this returns false, finish has already been called with the refusal. Callers must
        // just return: calling finish again would report the same attempt twice.
        if (finish) finish(false, Value(), itemRefusal(kIncompleteAddressTip));
        return false;
    }
    parameters.set("order", "0");
    return true;
}

}  // namespace

// isBooking is written in both cases, while reserveTime appears only with a date. A booking for 5
// March 2024 at 14:30 gives isBooking true and reserveTime "2024-03-05 14:30:00"; without a date
// the request holds isBooking false and no reserveTime.
void DonationModel::addBookingKeys(Value& parameters, const std::optional<Date>& bookTime) {
    parameters.set("isBooking", bookTime.has_value());
    if (bookTime) parameters.set("reserveTime", DateFormatter("yyyy-MM-dd HH:mm:ss").string(*bookTime));
}

void DonationModel::confirmApplyingAtBookTime(const std::optional<Date>& bookTime, HandOverBlock finish) {
    const auto ownerId = static_cast<const BasicUserModel&>(*owner()).userId();
    const auto current = currentMemberId();
    // Only the logged-in owner may confirm, and the share must be linked to a request that has an
    // id. This refusal shows no tip and carries no error, so a caller has to test the flag rather
    // than wait for an error.
    if (!current || ownerId != current || !belongToRequest || !items::hasText(belongToRequest->itemLocalID)) {
        if (finish) finish(false, Value(), std::nullopt);
        return;
    }
    // Both dereferences rely on the check above: current holds a value and ownerId equals it, and
    // the request's id has text. Loosening that check would make them read empty optionals.
    Value p = Value::dictionary({{"userId", *ownerId},
                                 {"requestId", *belongToRequest->itemLocalID},
                                 {"donationId", items::textValue(itemLocalID)}});
    addBookingKeys(p, bookTime);
    post(ApiType::ConfirmApplication, p, std::move(finish));
}

void DonationModel::confirmApplying(HandOverBlock finish) { confirmApplyingAtBookTime(std::nullopt, std::move(finish)); }

// Only the id is taken from the request; a null request is passed on as an absent id.
void DonationModel::approveRequest(const std::shared_ptr<RequestModel>& request, const std::optional<Date>& bookTime,
                                   HandOverBlock finish) {
    approveShareRequest(request ? request->itemLocalID : std::nullopt, bookTime, std::move(finish));
}

// Builds the approval in layers, and a later layer replaces equal keys of an earlier one: ids,
// order, address, payer, phone, booking, reason and finally extra. Moving a layer changes which
// value wins.
void DonationModel::approveShareRequest(const Text& requestId, const std::optional<Date>& bookTime,
                                        HandOverBlock finish, const Value& extra) {
    Value p = Value::dictionary({{"userId", items::textValue(currentMemberId())},
                                 {"donationId", items::textValue(itemLocalID)},
                                 {"id", items::textValue(requestId)}});
    // finish is lent to setOrder by reference and moved only in the last line, so it is still
    // usable for the refusal here.
    if (!setOrder(p, isFaceToFaceShare, *address(), finish)) return;
    // The address entries are added for face to face shares too, not only for courier orders. The
    // named local keeps the dictionary alive for the loop; before C++23 a range-for does not
    // prolong the life of a temporary on which asDictionary() is called.
    const Value entries = address()->convertToPublishDictionary();
    for (const auto& [key, value] : entries.asDictionary()) p.set(key, value);
    if (whoPays) p.set("whoPay", *whoPays);
    p.set("tel", phoneOrPlaceholder(contactPhone));
    addBookingKeys(p, bookTime);
    if (items::hasText(shareReason)) p.set("shareReason", *shareReason);
    // Merged last, so a caller can override any key set above, "order" and "tel" included. An
    // extra that is not a dictionary is ignored.
    if (extra.isDictionary())
        for (const auto& [key, value] : extra.asDictionary()) p.set(key, value);
    post(ApiType::ApproveApplication, p, std::move(finish));
}

// Answers an organisation's request, named by redirect_param, through the same service call as
// approveShareRequest. It does not consult isFaceToFaceShare: the order is fixed to "0", which is
// why the address is checked here and not through setOrder.
void DonationModel::submitRequestOrganizationDonation(const Value& parameters, const std::optional<Date>& bookTime,
                                                      HandOverBlock finish) {
    const ItemAddressModel& where = *address();
    // Province and city are needed with both id and name; district and street are not tested. An
    // address with province and city filled in but an empty districtId passes.
    if (where.provinceId.empty() || where.provinceName.empty() || where.cityId.empty() || where.cityName.empty()) {
        Tool::showTipsOnViewWithText(kOrganizationAddressTip);
        if (finish) finish(false, Value(), itemRefusal(kOrganizationAddressTip));
        return;
    }
    // The caller's dictionary is the base and the keys set below replace equal ones in it.
    // Anything other than a dictionary is replaced by an empty one, so the set calls have
    // something to write to.
    Value p = parameters.isDictionary() ? parameters : Value::dictionary();
    p.set("ticket", UserModel::sharedUser()->ticket().value_or(""));
    p.set("userId", items::textValue(currentMemberId()));
    addRegionKeys(p, where);
    p.set("order", "0");
    p.set("requestId", items::textValue(redirect_param));
    // A blank default that keeps the key in the request; it is overwritten further down when the
    // share has a reason.
    p.set("shareReason", "");
    p.set("name", "");
    p.set("tel", phoneOrPlaceholder(contactPhone));
    addBookingKeys(p, bookTime);
    if (items::hasText(shareReason)) p.set("shareReason", *shareReason);
    // Here the address entries go in last, unlike in approveShareRequest, so they win over equal
    // keys written before, including those from addRegionKeys and the caller.
    const Value entries = where.convertToPublishDictionary();
    for (const auto& [key, value] : entries.asDictionary()) p.set(key, value);
    post(ApiType::ApproveApplication, p, std::move(finish));
}

// Offers a share for another member's wish. It follows the order rule of approveShareRequest, but
// sends the logged-in member's user name, writes region and street key by key, and sends no share
// reason.
void DonationModel::approveHelpOtherWish(const Text& wishId, const std::optional<Date>& bookTime,
                                         HandOverBlock finish) {
    Value p = Value::dictionary({{"userId", items::textValue(currentMemberId())},
                                 {"wishId", items::textValue(wishId)},
                                 {"name", items::textValue(static_cast<const BasicUserModel&>(*UserModel::sharedUser()).userName())}});
    if (!setOrder(p, isFaceToFaceShare, *address(), finish)) return;
    if (whoPays) p.set("whoPay", *whoPays);
    p.set("tel", phoneOrPlaceholder(contactPhone));
    addBookingKeys(p, bookTime);
    const ItemAddressModel& where = *address();
    // Region and street are sent whichever order was chosen; setOrder has checked them only for
    // the courier case.
    addRegionKeys(p, where);
    p.set("address", where.address);
    post(ApiType::HelpWish, p, std::move(finish));
}

}  // namespace kv

// --- Applicants ----------------------------------------------------------------------

namespace kv {

namespace {

// Turns one entry of the applicants' list into a request with its applicant as owner. Values are
// spread over three levels: the entry itself, its "extAppUserInfo" and its "detailAddress", so a
// new field must be read from the right one.
std::shared_ptr<RequestModel> applicantRequest(const Value& e) {
    using items::readText;
    auto request = RequestModel::init();
    auto person = request->owner();
    const Value& ext = items::dictionaryAt(e, "extAppUserInfo");
    person->nickName = readText(e["nick_name"]);
    // The same id is stored twice: itemLocalID is what approveRequest sends later, and
    // setRequestId keeps it under the request's own id.
    request->itemLocalID = readText(e["requestId"]);
    request->setRequestId(readText(e["requestId"]));
    request->contactPhone = readText(e["tel"]);
    person->setUserId(readText(e["userId"]));
    person->userImage = readText(e["usr_img"]);
    request->isFaceToFaceShare = items::readTruth(e["isOrder"]);
    request->createTime = readText(e["createTime"]);
    const Value& where = items::dictionaryAt(e, "detailAddress");
    auto address = std::make_shared<ItemAddressModel>();
    using Field = std::string ItemAddressModel::*;
    // Pairs each key with the member it fills, so the loop below can copy them all alike. A
    // further address text needs one more row here, provided it comes from "detailAddress" and its
    // member is a std::string.
    const std::pair<const char*, Field> parts[] = {
        {"cityId", &ItemAddressModel::cityId},           {"cityName", &ItemAddressModel::cityName},
        {"districtId", &ItemAddressModel::districtId},   {"districtName", &ItemAddressModel::districtName},
        {"provinceId", &ItemAddressModel::provinceId},   {"provinceName", &ItemAddressModel::provinceName},
        {"address", &ItemAddressModel::address},         {"positionCityCode", &ItemAddressModel::positionCityCode},
        {"positionCityName", &ItemAddressModel::positionCityName}, {"virtualAddr", &ItemAddressModel::virtualAddr}};
    for (const auto& [key, field] : parts) (*address).*field = items::readTextOrEmpty(where[key]);
    // The store belongs to the entry, not to "detailAddress", so it cannot join the table above.
    address->storeId = items::readTextOrEmpty(e["storeId"]);
    address->storeName = items::readTextOrEmpty(e["storeName"]);
    person->setUserName(readText(e["username"]));
    person->flowers = readText(e["flowers"]);
    person->receiverTrueName = readText(e["name"]);
    person->sharePoints = readText(e["point"]);
    // The pointer is moved away here; address must be completely filled before this line and not
    // used after it.
    request->addressModel = std::move(address);
    person->signature = readText(ext["declaration"]);
    request->applyUserLevelDetail = ext;
    request->story = readText(e["story"]);
    request->state = readText(e["state"]);
    request->whoPays = readText(e["whoPays"]);
    request->recommendValue = readText(ext["recommendValue"]);
    return request;
}

// Loads one page of ten shares given to a request. The id is sent as a number, so "42" becomes 42,
// and minTm is added only when given. finish takes the error first, and gets nullopt instead of a
// list on failure.
void fetchGivenShares(const items::Text& requestId, const items::Text& minTm, DonationModel::GivenSharesBlock finish) {
    Value p = Value::dictionary({{"type", "2"}, {"pageSize", "10"},
                                 {"id", items::readInteger(Value(items::orEmpty(requestId)))}});
    if (minTm) p.set("minTm", *minTm);
    NetController::sharedNetController()->postType(
        ApiType::CampaignDonors, p, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            using items::readText;
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(error, std::nullopt);
                return;
            }
            std::vector<std::shared_ptr<DonationModel>> shares;
            for (const Value& e : result.value().valueForKeyPath("res.donationList").asArray()) {
                auto share = DonationModel::init();
                share->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(e["detailAddress"]);
                share->createTime = readText(e["createTm"]);
                share->donationId = readText(e["donationId"]);
                share->story = readText(e["story"]);
                share->title = items::readTextOrEmpty(e["title"]);
                auto person = share->owner();
                person->setUserId(readText(e["userId"]));
                person->setUserName(readText(e["username"]));
                person->userImage = readText(e["usr_img"]);
                person->nickName = readText(e["nick_name"]);
                share->whoPays = readText(e["whoPays"]);
                shares.push_back(std::move(share));
            }
            finish(std::nullopt, shares);
        });
}

}  // namespace

// Loads one page of applicants into requests. The share must be owned by a shared_ptr, as
// shared_from_this() needs it, and the captured self keeps it alive until the answer arrives.
void DonationModel::getUsersForCurrentDonationItemWithPageSize(long pageSize, const Value& page, FlagBlock finish) {
    auto self = std::static_pointer_cast<DonationModel>(shared_from_this());
    Value p = Value::dictionary({{"sPage", page}, {"pageSize", pageSize}, {"id", items::textValue(itemLocalID)}});
    NetController::sharedNetController()->postType(
        ApiType::Applicants, p, [self, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (operation->error()) {
                // A failed load leaves the requests of the previous load in place.
                if (finish) finish(false);
                return;
            }
            std::vector<std::shared_ptr<RequestModel>> page;
            for (const Value& entry : result.value().valueForKeyPath("res.requestList").asArray()) {
                auto request = applicantRequest(entry);
                request->belongToDonation = self;
                page.push_back(std::move(request));
            }
            // The page replaces the earlier list and is not appended to it, so a caller showing
            // several pages must keep the older ones itself.
            self->requests = std::move(page);
            if (finish) finish(true);
        });
}

void DonationModel::getUsersForCurrentDonationItemWithFinishBlock(FlagBlock finish) {
    getUsersForCurrentDonationItemWithPageSize(20, Value("1"), std::move(finish));
}

void DonationModel::fetchGetUsersByRequest(const Text& requestId, GivenSharesBlock finish) {
    fetchGivenShares(requestId, std::nullopt, std::move(finish));
}

// Continues the list with a time bound; when minTm is absent, the query is the same as that of
// fetchGetUsersByRequest.
void DonationModel::fetchMoreGetUsersByRequest(const Text& requestId, const Text& minTm, GivenSharesBlock finish) {
    fetchGivenShares(requestId, minTm, std::move(finish));
}

}  // namespace kv

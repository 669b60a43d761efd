/*
 * Fetches the bids of one share a page at a time and turns each entry of the answer into a bid
 * record. The request carries the share, the page and the signed-in member's credentials. Its
 * answer is checked first for an error, then for an empty body, and only then is each entry passed
 * to fromEntry with its page and position. The caller's finish gets the bids together with the
 * share's expected value, which is handed on unconverted.
 */
#include "Rewards/AuctionModel.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Shell/UserModel.h"

namespace kv {

namespace {

// Anything but a dictionary gives an empty string, so callers need not check the entry first. The
// path may be dotted, as in "userInfo.img", to reach into a nested dictionary.
std::string text(const Value& dictionary, std::string_view path) {
    if (!dictionary.isDictionary()) return {};
    return getRealString(dictionary.valueForKeyPath(path)).stringValue();
}

}  // namespace

std::shared_ptr<AuctionModel> AuctionModel::fromEntry(const Value& entry, long page, long index) {
    auto bid = std::make_shared<AuctionModel>();
    bid->userImageUrl = text(entry, "userInfo.img");
    bid->nickName = text(entry, "userInfo.nickName");
    bid->useID = text(entry, "userInfo.userId");
    bid->recommendValue = text(entry, "recommendValue");
    bid->applyInfoID = text(entry, "applyInfo.id");
    bid->createTm = text(entry, "createTm");
    bid->flag = text(entry, "applyInfo.flag");
    bid->auctionBean = text(entry, "auctionBean");
    bid->isClosest = text(entry, "isClosest");
    bid->supplyPhone = text(entry, "applyInfo.phone");
    bid->realName = text(entry, "applyInfo.realName");
    // One-based rank through the pages: page 1, index 0 gives 10 + 0 - 9 = 1, and page 2, index 3
    // gives 20 + 3 - 9 = 14. It holds only while the request asks for kPageSize entries a page.
    bid->supplyRank = std::to_string(page * kPageSize + index - (kPageSize - 1));
    // The address may be a dictionary or a plain value; only a filled dictionary yields an address
    // record.
    const Value& address = entry.isDictionary() ? entry.valueForKeyPath("applyInfo.detailAddress") : Value();
    if (address.isDictionary() && !address.empty()) {
        bid->detailAddress = text(address, "cityName");
        auto record = std::make_shared<ItemAddressModel>();
        // Each pair ties a field of the record to its key, so another address field needs just one
        // more pair here.
        for (auto [field, key] : std::initializer_list<std::pair<std::string ItemAddressModel::*, const char*>>{
                 {&ItemAddressModel::cityId, "cityId"},
                 {&ItemAddressModel::cityName, "cityName"},
                 {&ItemAddressModel::districtId, "districtId"},
                 {&ItemAddressModel::districtName, "districtName"},
                 {&ItemAddressModel::provinceId, "provinceId"},
                 {&ItemAddressModel::provinceName, "provinceName"},
                 {&ItemAddressModel::address, "address"},
                 {&ItemAddressModel::positionCityCode, "positionCityCode"},
                 {&ItemAddressModel::positionCityName, "positionCityName"}})
            (*record).*field = text(address, key);
        // The store belongs to the application and not to its address, so it is read from the
        // entry.
        record->storeId = text(entry, "applyInfo.storeId");
        record->storeName = text(entry, "applyInfo.storeName");
        bid->addressModel = record;
    } else {
        // A plain address is shown as it came, and addressModel stays null. An empty dictionary
        // takes this path too.
        bid->detailAddress = getRealString(address).stringValue();
    }
    return bid;
}

void AuctionModel::requestAuctionShareSupplyListData(const std::string& shareId, const std::string& page,
                                                     Finish finish) {
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary();
    parameters.set("id", shareId);
    parameters.set("pageSize", std::to_string(kPageSize));
    parameters.set("userId", user->userId().value_or(""));
    parameters.set("ticket", user->ticket().value_or(""));
    parameters.set("sPage", page);
    long pageNumber = 1;
    try {
        // Text that is no number, or one too large, makes stol throw. Ranks are then counted as on
        // page 1, while the request still sends the page as given.
        pageNumber = std::stol(page);
    } catch (...) {
    }
    NetController::sharedNetController()->postType(
        ApiType::AuctionBids, parameters,
        [finish = std::move(finish), pageNumber](const std::shared_ptr<NetConnection>& operation,
                                                 const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(error, {}, Value());
                return;
            }
            const Value& res = result.value()["res"];
            if (!res.isDictionary() || res.empty()) {
                // An empty body is no failure: the caller sees a page without bids and without an
                // expected value.
                finish(std::nullopt, {}, Value());
                return;
            }
            std::vector<std::shared_ptr<AuctionModel>> bids;
            const Value& applies = res["applies"];
            if (applies.isArray()) {
                long index = 0;
                for (const Value& entry : applies.asArray()) bids.push_back(fromEntry(entry, pageNumber, index++));
            }
            // The expected value is passed even if "applies" is no array and the list is therefore
            // empty.
            finish(std::nullopt, bids, res["expectedBean"]);
        });
}

}  // namespace kv

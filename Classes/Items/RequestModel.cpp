/*
 * Carries a member's request through its life: it is read from rows and answers, cached,
 * published, matched with a giver, or used to apply or bid for someone else's share. Applying and
 * bidding go through the share in belongToDonation, which is held weakly and may be gone, so it is
 * locked and tested first. Methods whose answer changes the record hold it alive until then and
 * update it before running the caller's block. Failures found before sending reach that same block
 * as a refusal.
 */
#include "Items/RequestModel.h"

#include <algorithm>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/RecordRegistry.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/StringValue.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemRecordFields.h"
#include "Items/PlainComment.h"
#include "Shell/UserModel.h"

namespace kv {

using items::readInteger;
using items::readText;
using items::readTextOrEmpty;
using items::readTruth;

namespace {

// Registers the record while the program's static objects are built; the object exists for what
// its constructor does. The names given here are the keys an answer is matched against.
const RecordRegistration<RequestModel> kRequestRecord("RequestModel", "ItemModel",
                                                      [](RecordClassBuilder<RequestModel>& c) {
                                                          items::optionalText(c, "auctionBean", &RequestModel::auctionBean);
                                                          items::optionalText(c, "recommendValue",
                                                                              &RequestModel::recommendValue);
                                                          c.dictionary("applyUserLevelDetail",
                                                                       &RequestModel::applyUserLevelDetail);
                                                      });

constexpr const char* kIncompleteAddressTip = "地址填写不完整";
constexpr const char* kPlaceholderPhone = "00797361896";

items::Text currentUserId() { return ItemModel::currentMemberId(); }

// "text" of the detail answers: null becomes "", a number its decimal text.
items::Text safeText(const Value& answer, std::string_view path) {
    return readText(stringValueForKeyPath(answer, path));
}

void readPhotos(RequestModel& record, const Value& paths) {
    // Cleared first, so reading a second answer replaces the photos instead of adding to them.
    record.itemImagesModelArray.clear();
    for (const Value& path : paths.asArray()) {
        if (!path.isString()) continue;
        // Each photo takes the record's id, so itemLocalID has to be set before this runs; both
        // readers below set it first. The same path serves as both picture addresses.
        record.itemImagesModelArray.push_back(
            ItemImageModel::allocWithNetItemId(record.itemLocalID, path.asString(), path.asString()));
    }
}

}  // namespace

std::string RequestModel::stateText() const {
    // Only 5 and 6 have a wording of their own for a request; every other code gets the base
    // record's text.
    switch (stateCode()) {
        case 5:
            return "等待确认";
        case 6:
            return "已确认";
        default:
            return ItemModel::stateText();
    }
}

// Null when no share was set or the share has since been released; the caller gets an owning
// pointer that keeps it alive meanwhile.
std::shared_ptr<ItemModel> RequestModel::belongTo() const { return belongToDonation.lock(); }

void RequestModel::readNetDict(const Value& dictionary) {
    setValuesWithRequestDictionary(dictionary);
    // Set after the read, so nothing in the dictionary can mark a request as a share.
    setIsDonationsItem(false);
}

void RequestModel::setValuesForKeysWithSuccessfulApplyDictionary(const Value& d) {
    // Read first because readPhotos below stamps this id on every photo.
    itemLocalID = readText(d["id"]);
    // A new address record replaces the old one. The store fields are written afterwards because
    // they live on that new record, though they come from the top level of the answer.
    addressModel = ItemAddressModel::allocWithSharePlatformNetDict(d["detailAddress"]);
    addressModel->storeId = readTextOrEmpty(d["storeId"]);
    addressModel->storeName = readTextOrEmpty(d["storeName"]);
    req_counts = readText(d["donation_num"]);
    state = readText(d["state"]);
    story = readText(d["story"]);
    title = readTextOrEmpty(d["title"]);
    isFocused = readTruth(d["isRelation"]);
    praise = readTruth(d["isPraise"]);
    canSendFlower = readTruth(d["canSendFlower"]);
    alreadySendFlower = readTruth(d["alreadySendFlower"]);
    praiseNum = readInteger(d["praiseNum"]);
    contactPhone = readText(d["tel"]);
    readPhotos(*this, d["imgs"]);
    // When "user" is missing or no dictionary this is nil, and the person's fields read below
    // become absent instead of keeping old values.
    const Value& user = items::dictionaryAt(d, "user");
    auto person = owner();
    person->setUserName(readText(user["true_name"]));
    person->true_name = readText(user["true_name"]);
    person->setUserId(readText(user["userid"]));
    person->email = readText(user["email"]);
    person->phone = readText(user["phone"]);
    person->rank = readText(user["rank"]);
    person->userImage = readText(user["usr_img"]);
    // The receiver's name comes from the entry itself, not from "user". confirmDonation sends it
    // later as the name to deliver to.
    person->receiverTrueName = readText(d["name"]);
}

void RequestModel::setValuesForKeysWithApplyingItemDetailDict(const Value& a) {
    // The detail answer spreads the record over three parts: requestInfo holds the request,
    // reqAction the counts and the member's flags, userInfo the person. As above, the id comes
    // before the photos.
    itemLocalID = safeText(a, "res.requestInfo.id");
    addressModel = ItemAddressModel::allocWithSharePlatformNetDict(a.valueForKeyPath("res.requestInfo.detailAddress"));
    addressModel->storeId = readTextOrEmpty(stringValueForKeyPath(a, "res.requestInfo.storeId"));
    addressModel->storeName = readTextOrEmpty(stringValueForKeyPath(a, "res.requestInfo.storeName"));
    state = safeText(a, "res.requestInfo.state");
    story = safeText(a, "res.requestInfo.story");
    title = readTextOrEmpty(stringValueForKeyPath(a, "res.requestInfo.title"));
    canSendFlower = readTruth(a.valueForKeyPath("res.reqAction.canSendFlower"));
    alreadySendFlower = readTruth(a.valueForKeyPath("res.reqAction.alreadySendFlower"));
    req_counts = safeText(a, "res.reqAction.donation_num");
    isFocused = readTruth(a.valueForKeyPath("res.reqAction.isRelation"));
    praise = readTruth(a.valueForKeyPath("res.reqAction.isPraise"));
    praiseNum = readInteger(a.valueForKeyPath("res.reqAction.praiseNum"));
    contactPhone = safeText(a, "res.requestInfo.tel");
    readPhotos(*this, a.valueForKeyPath("res.requestInfo.imgs"));
    auto person = owner();
    person->setUserName(safeText(a, "res.userInfo.true_name"));
    person->true_name = safeText(a, "res.userInfo.true_name");
    person->setUserId(safeText(a, "res.userInfo.userid"));
    person->email = safeText(a, "res.userInfo.email");
    person->phone = safeText(a, "res.userInfo.phone");
    person->rank = safeText(a, "res.userInfo.rank");
    person->userImage = safeText(a, "res.userInfo.usr_img");
    // The receiver's name is not part of this answer and is not touched, so a value read earlier
    // stays.
    person->declaration = safeText(a, "res.userInfo.declaration");
}

// --- Cache and list ------------------------------------------------------------------

std::vector<std::shared_ptr<RequestModel>> RequestModel::getAllNetApplyingItemModelsFromDatabaseCache() {
    std::vector<std::shared_ptr<RequestModel>> requests;
    // Drafts and share rows are kept out, and the newest request comes first.
    for (const Value& row : ShareDatabaseManager::sharedDBManager()->queryEntity(
             tableName(), Value("where is_draft_item = 0 and is_donation_item == 0 order by createTm Desc"))) {
        requests.push_back(allocWithDBDict<RequestModel>(row));
    }
    return requests;
}

bool RequestModel::deleteAllNetRequestItemModels() {
    // Uses the same filter as the cache read above, so clearing the cached requests leaves drafts
    // and shares in the table. Keep the two filters in step.
    return ShareDatabaseManager::sharedDBManager()->deleteRecord(
        tableName(), Value("where is_draft_item = 0 and is_donation_item = 0"));
}

void RequestModel::getAllApplyingFromNetWithMaxTm(const Text& maxTm, const Text& minTm, long pageSize,
                                                  RequestsBlock finish) {
    Value p = Value::dictionary();
    // A limit that is absent is left out of the request rather than sent empty.
    if (maxTm) p.set("maxTm", *maxTm);
    if (minTm) p.set("minTm", *minTm);
    p.set("pageSize", pageSize);
    NetController::sharedNetController()->postType(
        ApiType::MemberRequests, p, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (operation->error()) {
                // Nothing stands for a failed call; an empty list means the service answered but
                // had no entries.
                finish(std::nullopt);
                return;
            }
            std::vector<std::shared_ptr<RequestModel>> list;
            // The records are only handed over; this method does not write them to the cache.
            for (const Value& entry : result.value()["res"].asArray()) list.push_back(allocWithNetDict<RequestModel>(entry));
            finish(list);
        });
}

// Kind 1 selects the request type, for which publishParameters does not ask for a complete courier
// address.
void RequestModel::publishFinish(Block finish, ErrorBlock fail) { publishWithType(1, std::move(finish), std::move(fail)); }

// --- Confirming a giver --------------------------------------------------------------

void RequestModel::confirmDonation(const Text& donationId, ConfirmBlock finish) {
    // Three things are needed before anything is sent: the request is the member's own, the share
    // has an id, and someone is logged in. When several fail, the missing share id is the one
    // named.
    const auto userId = currentUserId();
    if (!isBelongsToCurrentUser() || !items::hasText(donationId) || !userId) {
        if (finish) finish(false, nullptr, itemRefusal(!items::hasText(donationId) ? "缺少分享编号" : "不是你的求助"));
        return;
    }
    Value p = Value::dictionary({{"donationId", *donationId}, {"userId", *userId}});
    if (itemLocalID) p.set("requestId", *itemLocalID);
    // The fixed number stands in only for an absent phone; a present but empty one is sent as it
    // is.
    p.set("tel", contactPhone ? *contactPhone : std::string(kPlaceholderPhone));
    p.set("name", itemOwner->receiverTrueName.value_or(""));
    const Value entries = address()->convertToPublishDictionary();
    // Written after the phone and the name, so an address entry with the same key would replace
    // them.
    for (const auto& [key, value] : entries.asDictionary()) p.set(key, value);
    // The giver sends to this address, so an incomplete one ends here, before any request goes
    // out.
    if (!addressModel->isCompleteForCourier()) {
        Tool::showTipsOnViewWithText(kIncompleteAddressTip);
        if (finish) finish(false, nullptr, itemRefusal(kIncompleteAddressTip));
        return;
    }
    auto self = std::static_pointer_cast<RequestModel>(shared_from_this());
    NetController::sharedNetController()->postType(
        ApiType::ConfirmOffer, p, [self, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                if (finish) finish(false, nullptr, error);
                return;
            }
            // Updated before finish, so the record handed over already carries the state the
            // service answered; it becomes absent if the answer has none.
            self->state = readText(result.value().valueForKeyPath("res.state"));
            if (finish) finish(true, self, std::nullopt);
        });
}

// Takes the share id from the share this request belongs to. The ownership and login checks are
// left to the other overload.
void RequestModel::confirmDonation(ConfirmBlock finish) {
    auto share = belongToDonation.lock();
    if (!share || !items::hasText(share->itemLocalID)) {
        if (finish) finish(false, nullptr, itemRefusal("缺少分享编号"));
        return;
    }
    confirmDonation(share->itemLocalID, std::move(finish));
}

// --- Applying and bidding -------------------------------------------------------------

std::string RequestModel::isNullUSDefault(const Value& text) {
    // Numbers and null become empty here, unlike readText, which would turn a number into its
    // decimal text. The address check in applyWithStoredAddress counts such an entry as missing.
    return text.isString() && !text.asString().empty() ? text.asString() : std::string();
}

void RequestModel::requestDonationItemWithStoreDict(const Value& store, ApplyBlock finish) {
    // A plain application carries no bid, so the "auctionBean" key stays out of the request.
    applyWithStore(store, ApiType::ApplyForShare, std::nullopt, std::move(finish));
}

void RequestModel::requestAuctionDonationItemWithStoreDict(const Value& store, ApplyBlock finish) {
    // The bid comes from the store dictionary. If it is missing there, the text is absent and the
    // request goes out without the key.
    applyWithStore(store, ApiType::BidForShare, readText(store["auctionBean"]), std::move(finish));
}

void RequestModel::requestDonationItemSubmit(const Value& receiver, ApplyBlock finish) {
    applyWithStoredAddress(receiver, ApiType::ApplyForShare, std::nullopt, std::move(finish));
}

void RequestModel::requestAuctionDonationItemWithDict(const Value& receiver, ApplyBlock finish) {
    // Here the bid travels in the receiver dictionary, while the address comes from the stored
    // defaults.
    applyWithStoredAddress(receiver, ApiType::BidForShare, readText(receiver["auctionBean"]), std::move(finish));
}

namespace {
void sendApplication(int apiType, const Value& parameters, RequestModel::ApplyBlock finish) {
    NetController::sharedNetController()->postType(
        apiType, parameters, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                // The error is the first argument here, the reverse of the comment block's order;
                // a successful answer comes with no error.
                finish(error, Value());
            } else {
                finish(std::nullopt, result.value());
            }
        });
}
}  // namespace

void RequestModel::applyWithStore(const Value& store, int apiType, const Text& bean, ApplyBlock finish) {
    // Locked once and held to the end, so the share cannot vanish between the test and the use of
    // its id.
    auto share = belongToDonation.lock();
    const auto userId = currentUserId();
    const auto& ticket = UserModel::sharedUser()->ticket();
    static const char* const kPaths[] = {"detailAddress.cityid",     "detailAddress.countyid",
                                         "detailAddress.address",    "detailAddress.provinceid",
                                         "detailAddress.cityname",   "detailAddress.countyname",
                                         "detailAddress.provincename"};
    // The order of the terms matters: the share is tested before its id is read. Everything
    // dereferenced while building the request below is proved present here.
    bool complete = userId && items::hasText(ticket) && !title.empty() && share && items::hasText(share->itemLocalID) &&
                    items::hasText(contactPhone);
    // Catches only paths that are missing. Entries that are there but empty are judged by the next
    // test.
    for (const char* path : kPaths) complete = complete && !store.valueForKeyPath(path).isNil();
    if (!complete) {
        if (finish) finish(itemRefusal("申请信息不完整"), Value());
        return;
    }
    auto text = [&store](const char* path) { return readTextOrEmpty(stringValueForKeyPath(store, path)); };
    // Province and city need both an id and a name. District and street may be empty: a store with
    // countyid "" passes, one with cityid "" is refused with the address tip.
    if (text("detailAddress.provinceid").empty() || text("detailAddress.cityname").empty() ||
        text("detailAddress.cityid").empty() || text("detailAddress.provincename").empty()) {
        Tool::showTipsOnViewWithText(kApplyAddressTip);
        if (finish) finish(itemRefusal(kApplyAddressTip), Value());
        return;
    }
    // The store's "county" entries are sent under the "district" names, so the keys on the two
    // sides differ.
    Value p = Value::dictionary({{"userId", *userId},
                                 {"ticket", *ticket},
                                 {"title", title},
                                 {"id", *share->itemLocalID},
                                 {"cityId", text("detailAddress.cityid")},
                                 {"districtId", text("detailAddress.countyid")},
                                 {"address", text("detailAddress.address")},
                                 {"provinceId", text("detailAddress.provinceid")},
                                 {"cityName", text("detailAddress.cityname")},
                                 {"districtName", text("detailAddress.countyname")},
                                 {"provinceName", text("detailAddress.provincename")},
                                 {"storeName", readTextOrEmpty(store["store_name"])},
                                 {"storeId", readTextOrEmpty(store["store_id"])},
                                 {"virtualAddr", readTextOrEmpty(store["virtualAddr"])}});
    // Without a reason the key is left out, not sent empty.
    if (applyReason) p.set("content", *applyReason);
    p.set("name", readTextOrEmpty(store["name"]));
    p.set("tel", readTextOrEmpty(store["tel"]));
    if (bean) p.set("auctionBean", *bean);
    sendApplication(apiType, p, std::move(finish));
}

// The delivery address is the one kept in the defaults; the receiver dictionary supplies the
// phone, the name and, for a bid, the beans.
void RequestModel::applyWithStoredAddress(const Value& receiver, int apiType, const Text& bean, ApplyBlock finish) {
    auto stored = USerDefalut::shareInstance();
    auto share = belongToDonation.lock();
    const std::string cityId = isNullUSDefault(stored->cityId());
    const std::string provinceId = isNullUSDefault(stored->provinceId());
    const std::string provinceName = isNullUSDefault(stored->provinceName());
    const std::string detail = isNullUSDefault(stored->detailAddress());
    const std::string cityName = isNullUSDefault(stored->cityName());
    // District, store and virtual address are not required and go out as empty texts when unset. A
    // missing share ends here as well and gets the same address tip.
    if (cityId.empty() || provinceId.empty() || provinceName.empty() || detail.empty() || cityName.empty() || !share ||
        !items::hasText(share->itemLocalID)) {
        Tool::showTipsOnViewWithText(kApplyAddressTip, apiType == ApiType::BidForShare ? 1.0 : 1.5);
        if (finish) finish(itemRefusal(kApplyAddressTip), Value());
        return;
    }
    // The member and the receiver are needed too: without them the service
    // could only refuse.
    const auto userId = currentUserId();
    // Only the presence of the two keys is tested. Their values are passed on below as they came,
    // so an empty phone is not caught here.
    if (!userId || !receiver.contains("tel") || !receiver.contains("name")) {
        if (finish) finish(itemRefusal("申请信息不完整"), Value());
        return;
    }
    Value p = Value::dictionary({{"userId", *userId},
                                 {"ticket", UserModel::sharedUser()->ticket().value_or("")},
                                 {"title", title},
                                 {"id", *share->itemLocalID},
                                 {"cityId", cityId},
                                 {"districtId", isNullUSDefault(stored->districtId())},
                                 {"provinceId", provinceId},
                                 {"cityName", cityName},
                                 {"districtName", isNullUSDefault(stored->districtName())},
                                 {"provinceName", provinceName},
                                 {"address", detail},
                                 {"storeName", isNullUSDefault(stored->storeName())},
                                 {"storeId", isNullUSDefault(stored->storeId())},
                                 {"virtualAddr", isNullUSDefault(stored->virtualAddress())},
                                 {"tel", receiver["tel"]},
                                 {"name", receiver["name"]}});
    if (applyReason) p.set("content", *applyReason);
    if (bean) p.set("auctionBean", *bean);
    sendApplication(apiType, p, std::move(finish));
}

// --- Offered shares, detail, comments -------------------------------------------------

void RequestModel::getUsersForCurrentApplyingItemWithFinishBlock(FlagBlock finish) {
    auto self = std::static_pointer_cast<RequestModel>(shared_from_this());
    NetController::sharedNetController()->postType(
        ApiType::RequestOffers, Value::dictionary({{"id", items::textValue(itemLocalID)}}),
        [self, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (operation->error()) {
                if (finish) finish(false);
                return;
            }
            // The answer may map to a list or to a single share; appending the single one lets the
            // rest handle both shapes alike.
            std::vector<std::shared_ptr<DonationModel>> shares = result.recordsAs<DonationModel>();
            if (auto single = result.recordAs<DonationModel>()) shares.push_back(single);
            // Times are compared as numbers: "100" is newer than "99".
            std::stable_sort(shares.begin(), shares.end(), [](const auto& a, const auto& b) {
                // Newest first. The sort is stable, so shares with equal times stay in the order
                // the service gave.
                return Value(items::orEmpty(a->createTime)).doubleValue() >
                       Value(items::orEmpty(b->createTime)).doubleValue();
            });
            // Each share names this request by a copy without the offered
            // shares: pointing back at the record that owns them would keep
            // both alive for ever.
            auto named = std::make_shared<RequestModel>(*self);
            // The copy shows the request as it is now. Clearing its list also keeps it from
            // holding the shares of an earlier answer.
            named->donations.clear();
            for (const auto& share : shares) share->belongToRequest = named;
            // Replaced only after a successful answer; a failed one leaves the earlier shares in
            // place. An empty answer still counts as success and empties the list.
            self->donations = std::move(shares);
            if (finish) finish(true);
        });
}

void RequestModel::getItemDetailFromNetFinish(DetailBlock finish) {
    const auto userId = currentUserId();
    if (!userId) {
        if (finish) finish(nullptr, itemRefusal("没有登录"));
        return;
    }
    auto self = std::static_pointer_cast<RequestModel>(shared_from_this());
    NetController::sharedNetController()->postType(
        ApiType::RequestDetail, Value::dictionary({{"userId", *userId}, {"requestId", items::textValue(itemLocalID)}}),
        [self, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                if (finish) finish(nullptr, error);
                return;
            }
            // An answer without the request's own entry would blank the
            // record's id and store a row under no id: it is unreadable.
            if (!result.value().valueForKeyPath("res.requestInfo").isDictionary()) {
                // The record and its row are left as they were; the error is marked as coming from
                // the client, since the service itself reported none.
                if (finish)
                    finish(nullptr, Error(kKovantoErrorDomain, kKovantoErrorUnreadableAnswer, "网络不给力哦，亲~",
                                          Value::dictionary({{kKovantoErrorOriginKey, Value("client")}})));
                return;
            }
            // Fields first, then the row, then the block: the row is written from the fresh
            // fields, and finish sees a record that has been through both steps.
            self->setValuesForKeysWithApplyingItemDetailDict(result.value());
            self->updateInDatabase();
            if (finish) finish(self, std::nullopt);
        });
}

void RequestModel::queryCommentsAtPage(long page, CommentsBlock finish) {
    // "REQ" is the same type postComment files its texts under; the two must agree for a posted
    // comment to be listed.
    queryRawCommentPage(ApiType::CommentList, page, "REQ", std::move(finish));
}

void RequestModel::postComment(const std::string& text, ResultErrorBlock finish) {
    // The missing login and the empty text are refused inside postPlainComment, so nothing is
    // tested here.
    items::postPlainComment("REQ", itemLocalID, text, 500, std::move(finish));
}

}  // namespace kv

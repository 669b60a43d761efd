/*
 * Builds finished shares from network answers or cached rows and keeps them in the database. A
 * list entry gives the share and its receivers, and a later detail request replaces the receivers
 * and adds the bask posts. The cache spreads a record over three tables: the share's Item row, a
 * receiver row keyed by member and application time, and a link row joining them. Reading starts
 * from a link or Item row and follows the links to the receivers. Storing writes the Item row
 * first, then each receiver followed by its link.
 */
#include "Items/SuccessfulSharedItemModel.h"

#include <map>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"

namespace kv {

using items::readText;

namespace {

std::shared_ptr<ShareDatabaseManager> db() { return ShareDatabaseManager::sharedDBManager(); }

// A missing text goes to sqlQuote as a nil Value, not as an empty string. The quoting is done
// here, so the condition templates write %@ without quotes of their own.
Value quoted(const items::Text& text) { return Value(sqlQuote(text ? Value(*text) : Value())); }

// Names the link of one member to one share. The application time is not part of it, so a second
// application by the same member for the same share meets the same link row.
std::string linkCondition(const items::Text& shareId, const items::Text& userId) {
    return kv::format("where itemId=%@ and userId=%@", quoted(shareId), quoted(userId));
}

// Selects the links of one share to all its receivers, restricted to rows stored with
// isDonationsItem 1.
std::string shareLinksCondition(const items::Text& shareId) {
    return kv::format("where itemId=%@ and isDonationsItem=1", quoted(shareId));
}

}  // namespace

// --- Receivers ---------------------------------------------------------------------

std::shared_ptr<SuccessfulGetShareItemUser> SuccessfulGetShareItemUser::allocWithNetDictionary(
    const Value& application) {
    // The base class fills the member's profile from the nested "applicationUserInfo"; the reason,
    // address and time belong to the application around it and are read from there.
    auto user = BasicUserModel::allocWithNetDictionary<SuccessfulGetShareItemUser>(
        items::dictionaryAt(application, "applicationUserInfo"));
    user->applyReasonText = readText(application["reason"]);
    user->applyAddressModel = ItemAddressModel::allocWithSharePlatformNetDict(application["detailAddress"]);
    user->applyCreateTm = readText(application["createTm"]);
    return user;
}

std::shared_ptr<SuccessfulGetShareItemUser> SuccessfulGetShareItemUser::allocWithDetailDictionary(
    const Value& application) {
    // The detail shape is the list shape plus two fields, so the list parser runs first. "tel" is
    // the number given with the application and takes the place of a phone the profile may have
    // supplied.
    auto user = allocWithNetDictionary(application);
    user->receiverTrueName = readText(application["name"]);
    user->phone = readText(application["tel"]);
    return user;
}

std::shared_ptr<SuccessfulGetShareItemUser> SuccessfulGetShareItemUser::allocWithDBDictionary(const Value& row) {
    auto user = std::make_shared<SuccessfulGetShareItemUser>();
    user->applyReasonText = readText(row["applyReason"]);
    user->applyAddressModel = ItemAddressModel::allocWithSharePlatformNetDict(row);
    // The row is flat, so the address parser gets the whole of it. The address text itself stands
    // in the "detailAddress" column, and is therefore set after the parser has run, replacing what
    // it left there.
    user->applyAddressModel->address = items::readTextOrEmpty(row["detailAddress"]);
    user->setUserName(readText(row["userName"]));
    user->setUserId(readText(row["userId"]));
    user->true_name = readText(row["true_name"]);
    user->phone = readText(row["phone"]);
    user->email = readText(row["email"]);
    user->userImage = readText(row["userImage"]);
    user->rank = readText(row["rank"]);
    user->signature = readText(row["signature"]);
    // The receiver's name and phone given with the application are read back too.
    user->receiverTrueName = readText(row["receiverTrueName"]);
    // convertToDictionary() writes the phone under "tel" as well. A "tel" with text wins over the
    // "phone" column, and an empty one leaves it alone: "phone" 111 with "tel" 222 gives 222, with
    // "tel" empty 111.
    if (const auto tel = readText(row["tel"]); items::hasText(tel)) user->phone = tel;
    user->applyCreateTm = readText(row["createTm"]);
    return user;
}

// Looks the receiver up by the same pair that keyCondition() uses. The result is never null, so a
// caller who must know whether a row was found has to test a field such as the user id.
std::shared_ptr<SuccessfulGetShareItemUser> SuccessfulGetShareItemUser::allocWithUserId(const Text& userId,
                                                                                     const Text& createTm) {
    const Array rows = db()->queryEntity(
        tableName(), Value(kv::format("where userId=%@ and createTm=%@", quoted(userId), quoted(createTm))));
    if (rows.empty()) return std::make_shared<SuccessfulGetShareItemUser>();
    return allocWithDBDictionary(rows.front());
}

Value SuccessfulGetShareItemUser::convertToDictionary() const {
    // Unset fields are left out of the row instead of being stored as empty text.
    Value row = BasicUserModel::convertToDictionary();
    if (applyReasonText) row.set("applyReason", *applyReasonText);
    if (applyCreateTm) row.set("createTm", *applyCreateTm);
    if (receiverTrueName) row.set("receiverTrueName", *receiverTrueName);
    if (phone) row.set("tel", *phone);
    const ItemAddressModel empty;
    const Value address = (applyAddressModel ? *applyAddressModel : empty).convertToDictionary();
    // The address columns are merged in last, so on a key that both sides use the address value
    // stands. Without an address model those of a default-built one are used.
    for (const auto& [key, value] : address.asDictionary()) row.set(key, value);
    return row;
}

Value SuccessfulGetShareItemUser::trimedDictionaryForInsert() const {
    Value row = convertToDictionary();
    // Both insert and update go through this method, so a key removed here is not written by
    // either of them.
    for (const char* key : {"nickName", "jidStr", "masterUserId", "isFriend", "latitude", "longtitude"}) row.remove(key);
    return row;
}

// A member may receive several shares, so the user id alone does not name a row; the application
// time completes the key. Changing either field on a stored receiver makes update and delete look
// for a different row.
std::string SuccessfulGetShareItemUser::keyCondition() const {
    return kv::format("where userId=%@ and createTm=%@", quoted(userId()), quoted(applyCreateTm));
}

bool SuccessfulGetShareItemUser::updateInfoDatabase() const {
    return db()->update(tableName(), trimedDictionaryForInsert(), Value(keyCondition()));
}

bool SuccessfulGetShareItemUser::insertIntoDatabase() const {
    // Looks before it writes: a receiver already stored under the same key is updated, so storing
    // the same share again adds no second row.
    if (!db()->queryEntity(tableName(), Value(keyCondition())).empty()) return updateInfoDatabase();
    return db()->insert(tableName(), trimedDictionaryForInsert());
}

bool SuccessfulGetShareItemUser::deleteFromDatabase() const {
    return db()->deleteRecord(tableName(), Value(keyCondition()));
}

// Presents the receiver as a request: the applicant becomes the item owner and the application
// reason the story.
std::shared_ptr<RequestModel> SuccessfulGetShareItemUser::requestModel() const {
    auto request = RequestModel::init();
    auto owner = std::make_shared<UserModel>();
    // SuccessfulGetShareItemUser and UserModel share only the BasicUserModel base, so just that
    // part is copied; fields that UserModel adds keep their defaults.
    static_cast<BasicUserModel&>(*owner) = static_cast<const BasicUserModel&>(*this);
    request->itemOwner = owner;
    request->story = applyReasonText;
    // The address object is shared with the receiver, not copied, so a change made through one
    // shows in the other. Without an address the request keeps the one init() gave it.
    if (applyAddressModel) request->addressModel = applyAddressModel;
    return request;
}

// --- Bask posts ----------------------------------------------------------------------

std::shared_ptr<SuccessfulDonationBaskUserModel> SuccessfulDonationBaskUserModel::allocWithNetDict(const Value& p) {
    auto post = std::make_shared<SuccessfulDonationBaskUserModel>();
    post->createTm = readText(p["createTm"]);
    post->baskType = readText(p["_type"]);
    post->baskContent = readText(p["content"]);
    post->baskShareId = readText(p["disShareId"]);
    // The service sends the item id as "key" and the type as "_type". convertToDict() writes them
    // as "itemId" and "type", so its result cannot be fed back into this parser.
    post->baskItemId = readText(p["key"]);
    post->baskItemTitle = readText(p["title"]);
    post->firstImageUrl = readText(p["firstImgUrl"]);
    post->imagesArray = Value(p["fileNames"].asArray());
    return post;
}

Value SuccessfulDonationBaskUserModel::convertToDict() const {
    Value d = Value::dictionary();
    const std::pair<const char*, const Text*> texts[] = {
        {"createTm", &createTm},         {"type", &baskType},          {"content", &baskContent},
        {"disShareId", &baskShareId},    {"itemId", &baskItemId},      {"itemTitle", &baskItemTitle},
        {"firstImageUrl", &firstImageUrl}};
    // The table holds pointers to the members, so the outer * reaches the optional and the second
    // its text; fields without a value are skipped.
    for (const auto& [key, text] : texts) {
        if (*text) d.set(key, **text);
    }
    d.set("images", imagesArray);
    return d;
}

std::string SuccessfulDonationBaskUserModel::description() const { return convertToDict().description(); }

// --- Finished shares -------------------------------------------------------------------

std::shared_ptr<SuccessfulSharedItemModel> SuccessfulSharedItemModel::allocWithNetDictionary(const Value& entry) {
    auto record = std::make_shared<SuccessfulSharedItemModel>();
    record->setValueForDict(entry);
    return record;
}

// Refills the record from a list entry: the share is built anew and the receivers are replaced, so
// calling it twice does not double them. currentUser and the bask posts are left as they were.
void SuccessfulSharedItemModel::setValueForDict(const Value& entry) {
    auto share = DonationModel::init();
    share->isDraftItem = false;
    const Value& info = items::dictionaryAt(entry, "donationInfo");
    share->itemLocalID = readText(info["id"]);
    share->title = items::readTextOrEmpty(info["title"]);
    share->story = readText(info["story"]);
    share->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(info["detailAddress"]);
    share->firstImageUrl = readText(info["icon"]);
    share->createTime = readText(info["createTm"]);
    share->whoPays = readText(info["whoPays"]);
    share->req_counts = readText(info["req_counts"]);
    share->state = readText(info["state"]);
    share->isFaceToFaceShare = items::readTruth(info["isOrder"]);
    share->praiseNum = items::readInteger(info["praiseNum"]);
    share->commentNum = items::readInteger(info["commentNum"]);
    share->praise = items::readTruth(info["isPraise"]);
    share->shareReason = readText(info["shareReason"]);
    share->itemOwner = UserModel::allocWithNetDictionary(items::dictionaryAt(entry, "shareUserInfo"));
    donatedItem = std::move(share);
    successfulApprovedUsers.clear();
    for (const Value& application : entry["applicationInfos"].asArray())
        successfulApprovedUsers.push_back(SuccessfulGetShareItemUser::allocWithNetDictionary(application));
}

// Share 12 with receiver 7 gives "handover:12/7". A record without currentUser, such as one built
// from an Item row, gives "handover:12/", so such names tell shares apart but not receivers.
std::string SuccessfulSharedItemModel::listItem() const {
    const auto text = [](const Text& t) { return t ? *t : std::string(); };
    return "handover:" + (donatedItem ? text(donatedItem->itemLocalID) : std::string()) + "/" +
           (currentUser ? text(currentUser->userId()) : std::string());
}

std::string SuccessfulSharedItemModel::description() const {
    std::string text = donatedItem ? donatedItem->description() : "(null)";
    for (const auto& user : successfulApprovedUsers) text += "\n" + user->description();
    return text;
}

std::vector<std::shared_ptr<SuccessfulGetShareItemUser>> SuccessfulSharedItemModel::cachedReceivers(
    const Text& shareId) {
    std::vector<std::shared_ptr<SuccessfulGetShareItemUser>> users;
    // One query finds the links and one more per link fetches its receiver. A link whose receiver
    // row is gone still yields an entry, an empty one, so the list is as long as the number of
    // links.
    for (const Value& link : db()->queryEntity(successfulSharedItemTableName(), Value(shareLinksCondition(shareId))))
        users.push_back(SuccessfulGetShareItemUser::allocWithUserId(readText(link["userId"]), readText(link["createTm"])));
    return users;
}

std::shared_ptr<SuccessfulSharedItemModel> SuccessfulSharedItemModel::allocWithSuccessfulSharedItemTableDBDict(
    const Value& row) {
    const Text shareId = readText(row["itemId"]);
    // The link row holds only ids, so the share is fetched from Item, where drafts and items that
    // are not donations are ruled out.
    const Array items = db()->queryEntity(
        "Item", Value(kv::format("where local_id=%@ and is_donation_item=1 and is_draft_item=0", quoted(shareId))));
    if (items.empty()) return nullptr;
    auto record = std::make_shared<SuccessfulSharedItemModel>();
    record->donatedItem = ItemModel::allocWithDBDict<DonationModel>(items.front());
    // currentUser is the one receiver this link row stands for, while successfulApprovedUsers
    // holds all receivers of the share, this one among them when the link is a donation link.
    record->currentUser = SuccessfulGetShareItemUser::allocWithUserId(readText(row["userId"]), readText(row["createTm"]));
    record->successfulApprovedUsers = cachedReceivers(shareId);
    return record;
}

// Starts from the share, not from a link, so currentUser stays null and the receivers come from
// the links alone.
std::shared_ptr<SuccessfulSharedItemModel> SuccessfulSharedItemModel::allocWithSuccessfulItemTableDBDict(
    const Value& itemRow) {
    auto record = std::make_shared<SuccessfulSharedItemModel>();
    record->donatedItem = ItemModel::allocWithDBDict<DonationModel>(itemRow);
    record->successfulApprovedUsers = cachedReceivers(record->donatedItem->itemLocalID);
    return record;
}

bool SuccessfulSharedItemModel::insertIntoSuccessfulSharedItemWithUser(
    const std::shared_ptr<SuccessfulGetShareItemUser>& user, const std::shared_ptr<DonationModel>& item) {
    // A receiver without an id or a time can form no link row.
    if (!user || !item || !items::hasText(user->userId()) || !items::hasText(user->applyCreateTm)) return false;
    const Value row = Value::dictionary({{"itemId", items::textValue(item->itemLocalID)},
                                         {"userId", *user->userId()},
                                         {"createTm", *user->applyCreateTm},
                                         {"isDonationsItem", item->isDonationsItem() ? 1 : 0}});
    // Share 12 given to member 7 with a new createTm finds the old link and updates its time,
    // while member 8 gets a link of their own. The time must equal that of the receiver row, since
    // reading back looks the receiver up by both.
    const std::string condition = linkCondition(item->itemLocalID, user->userId());
    if (!db()->queryEntity(successfulSharedItemTableName(), Value(condition)).empty())
        return db()->update(successfulSharedItemTableName(), row, Value(condition));
    return db()->insert(successfulSharedItemTableName(), row);
}

bool SuccessfulSharedItemModel::insertIntoDatabase() {
    // Stops at the first write that fails. Each receiver is stored before its link, so a link made
    // here has a receiver row to point to.
    if (!donatedItem || !donatedItem->insertIntoDatabase()) return false;
    for (const auto& user : successfulApprovedUsers) {
        if (!user->insertIntoDatabase()) return false;
        if (!insertIntoSuccessfulSharedItemWithUser(user, donatedItem)) return false;
    }
    return true;
}

std::vector<std::shared_ptr<SuccessfulSharedItemModel>>
SuccessfulSharedItemModel::getAllSuccessfulDonationItemModelsFromDatabaseCache() {
    std::vector<std::shared_ptr<SuccessfulSharedItemModel>> records;
    // A share with several receivers stands in a row for each; the rows hold
    // the one share, so a praise given on one row is the others' too.
    std::map<std::string, std::shared_ptr<DonationModel>> shares;
    for (const Value& row : db()->queryEntity(successfulSharedItemTableName())) {
        auto record = allocWithSuccessfulSharedItemTableDBDict(row);
        // A link whose share has no matching Item row gives nullptr and is left out of the list.
        if (!record) continue;
        if (record->donatedItem) {
            // emplace keeps the first share object seen for an id. With links (12, 7) and (12, 8)
            // the second emplace returns false, and that record drops its own copy for the object
            // the first one holds.
            const auto [known, first] = shares.emplace(record->donatedItem->itemLocalID.value_or(""), record->donatedItem);
            if (!first) record->donatedItem = known->second;
        }
        records.push_back(std::move(record));
    }
    return records;
}

// The links are removed only once deleting the Item row has succeeded; after a failure there they
// stay in place.
bool SuccessfulSharedItemModel::deleteFromDatabase() {
    if (!donatedItem || !donatedItem->deleteInDatabase()) return false;
    return db()->deleteRecord(successfulSharedItemTableName(), Value(shareLinksCondition(donatedItem->itemLocalID)));
}

bool SuccessfulSharedItemModel::deleteAllSuccessfulDonationItemModels() {
    for (const auto& record : getAllSuccessfulDonationItemModelsFromDatabaseCache()) {
        if (!record->deleteFromDatabase()) return false;
    }
    return true;
}

bool SuccessfulSharedItemModel::deleteTheOldestSuccessfulDonationItemModelsWithCount(long count) {
    // Only shares that are finished shares: other cached shares are not ours to trim.
    const Array rows = db()->queryEntity(
        "Item", Value(kv::format("where is_draft_item = 0 and is_donation_item = 1 and local_id in (select itemId "
                                 "from SuccessfulSharedItem where isDonationsItem = 1) order by createTm asc limit 0,%ld",
                                 std::max(0L, count))));
    for (const Value& row : rows) {
        if (!allocWithSuccessfulItemTableDBDict(row)->deleteFromDatabase()) return false;
    }
    return true;
}

// One ascending query serves both ends: the last row holds the newest time, the first the oldest.
// No value comes back when the cache has no link of the asked kind.
items::Text SuccessfulSharedItemModel::querySuccessfulItemForMaxCreateTm(bool newest, bool isDonationItemType) {
    const Array rows =
        db()->queryEntity(successfulSharedItemTableName(),
                          Value(kv::format("where isDonationsItem=%d order by createTm ASC", isDonationItemType ? 1 : 0)));
    if (rows.empty()) return std::nullopt;
    return readText((newest ? rows.back() : rows.front())["createTm"]);
}

long SuccessfulSharedItemModel::getSuccessfulDonationItemCount() {
    // Counts link rows, not shares: one share handed to two members counts as 2.
    return db()->getRecordCount(successfulSharedItemTableName());
}

void SuccessfulSharedItemModel::getAllSuccessfulDonationWithMaxTm(const Text& maxTm, const Text& minTm, long pageSize,
                                                                  ListBlock finish) {
    (void)pageSize;  // the service pages by 20 whatever the caller shows
    Value p = Value::dictionary();
    // Each bound is sent only when the caller has one, so a call with neither asks for the list
    // without a time limit.
    if (maxTm) p.set("maxTm", *maxTm);
    if (minTm) p.set("minTm", *minTm);
    p.set("pageSize", 20);
    NetController::sharedNetController()->postType(
        ApiType::SuccessfulShareList, p,
        [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (operation->error()) {
                // No value marks a failed request; an empty list is a successful page without
                // entries.
                finish(std::nullopt);
                return;
            }
            std::vector<std::shared_ptr<SuccessfulSharedItemModel>> list;
            for (const Value& entry : result.value()["res"].asArray()) list.push_back(allocWithNetDictionary(entry));
            finish(list);
        });
}

// Both lists are built in full before they replace the old ones. donatedItem is not touched, so
// the share keeps what the list entry or the cache gave it.
void SuccessfulSharedItemModel::setValuesForNetDetailDict(const Value& res) {
    std::vector<std::shared_ptr<SuccessfulGetShareItemUser>> users;
    for (const Value& application : res["applicationInfos"].asArray())
        users.push_back(SuccessfulGetShareItemUser::allocWithDetailDictionary(application));
    successfulApprovedUsers = std::move(users);
    // A null among the posts is skipped; the posts after it still count.
    std::vector<std::shared_ptr<SuccessfulDonationBaskUserModel>> posts;
    for (const Value& post : res["displayShareInfo"].asArray()) {
        if (!post.isDictionary()) continue;
        posts.push_back(SuccessfulDonationBaskUserModel::allocWithNetDict(post));
    }
    successfulBaskUserModels = std::move(posts);
}

void SuccessfulSharedItemModel::getItemDetail(ErrorBlock finish) {
    if (!donatedItem || !items::hasText(donatedItem->itemLocalID)) {
        // The refusal reaches the block before this method returns, unlike an answer from the
        // service, so the caller must be ready for it by then.
        if (finish) finish(itemRefusal("缺少分享编号"));
        return;
    }
    Value p = Value::dictionary({{"id", *donatedItem->itemLocalID}});
    // The user id is added only when there is a current member; otherwise the detail is asked for
    // by share id alone.
    if (const auto userId = ItemModel::currentMemberId()) p.set("userId", *userId);
    // Holding self in the callback keeps the record alive until the answer comes, even if the
    // caller lets go of it. The record must already be owned by a shared_ptr, as init() makes it,
    // or shared_from_this() throws.
    auto self = shared_from_this();
    NetController::sharedNetController()->postType(
        ApiType::DonationDetail, p, [self, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                if (finish) finish(error);
                return;
            }
            // The record is filled before the block runs, so the block can read the new receivers
            // and posts from it; on an error the old ones stay.
            self->setValuesForNetDetailDict(result.value()["res"]);
            if (finish) finish(std::nullopt);
        });
}

}  // namespace kv

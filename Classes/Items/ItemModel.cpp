/*
 * Fills an item record from the service's answers or from a cached row, and turns a record back
 * into a row. Two readers serve the four answer shapes, one for flat entries and one for nested
 * share answers, with flags choosing the parts that differ. Where the readShareFields hook runs,
 * it runs before the record's id is replaced, so a subclass still sees the old id there. The way
 * out goes through itemRowColumns, whose row points into the record instead of copying its texts.
 * The state, payer and ownership answers are worked out from the filled fields when asked.
 */
#include "Items/ItemModel.h"

#include <algorithm>
#include <cstdlib>

#include "Addresses/ItemAddressColumns.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/NetConnection.h"
#include "Foundation/RecordRegistry.h"
#include "Foundation/RowCursor.h"
#include "Foundation/Tool.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemRecordFields.h"
#include "Items/ItemRowColumns.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"

namespace kv {

using items::readInteger;
using items::readIsOrder;
using items::readText;
using items::readTextOrEmpty;
using items::readTruth;

namespace {

// Every field the service sends under the field's own name, so a response
// mapping reaches each of them.
const RecordRegistration<ItemModel> kItemRecord("ItemModel", "", [](RecordClassBuilder<ItemModel>& c) {
    items::optionalText(c, "itemLocalID", &ItemModel::itemLocalID);
    items::optionalText(c, "shareId", &ItemModel::shareId);
    // A plain string, unlike the optional texts around it: a missing title is "", not absent.
    c.text("title", &ItemModel::title);
    items::optionalText(c, "story", &ItemModel::story);
    items::optionalText(c, "firstImageUrl", &ItemModel::firstImageUrl);
    items::optionalText(c, "req_counts", &ItemModel::req_counts);
    items::optionalText(c, "channelId", &ItemModel::channelId);
    items::optionalText(c, "shareType", &ItemModel::shareType);
    items::optionalText(c, "degree", &ItemModel::degree);
    items::optionalText(c, "sectionCode", &ItemModel::sectionCode);
    items::optionalText(c, "repution", &ItemModel::repution);
    items::optionalText(c, "isAvoidAudit", &ItemModel::isAvoidAudit);
    items::optionalText(c, "usr_img", &ItemModel::usr_img);
    items::optionalText(c, "itemLabelText", &ItemModel::itemLabelText);
    items::optionalText(c, "state", &ItemModel::state);
    items::optionalText(c, "isApplication", &ItemModel::isApplication);
    items::optionalText(c, "whoPays", &ItemModel::whoPays);
    items::optionalText(c, "createTime", &ItemModel::createTime);
    items::optionalText(c, "updateTime", &ItemModel::updateTime);
    items::optionalText(c, "contactPhone", &ItemModel::contactPhone);
    items::optionalText(c, "receiveName", &ItemModel::receiveName);
    items::optionalText(c, "applyReason", &ItemModel::applyReason);
    items::optionalText(c, "templateId", &ItemModel::templateId);
    items::optionalText(c, "shaRedirectStatus", &ItemModel::shaRedirectStatus);
    items::optionalText(c, "reqRedirectStatus", &ItemModel::reqRedirectStatus);
    items::optionalText(c, "shaPutUrl", &ItemModel::shaPutUrl);
    items::optionalText(c, "reqPutUrl", &ItemModel::reqPutUrl);
    items::optionalText(c, "appState", &ItemModel::appState);
    items::optionalText(c, "redirect_param", &ItemModel::redirect_param);
    c.boolean("isFaceToFaceShare", &ItemModel::isFaceToFaceShare);
    c.boolean("isDraftItem", &ItemModel::isDraftItem);
    c.boolean("praise", &ItemModel::praise);
    c.boolean("isFocused", &ItemModel::isFocused);
    c.boolean("viewDonator", &ItemModel::viewDonator);
    c.boolean("canSendFlower", &ItemModel::canSendFlower);
    c.boolean("alreadySendFlower", &ItemModel::alreadySendFlower);
    c.integer("praiseNum", &ItemModel::praiseNum);
    c.integer("commentNum", &ItemModel::commentNum);
    c.integer("commentCounts", &ItemModel::commentCounts);
    c.integer("detailCommentNum", &ItemModel::detailCommentNum);
    c.array("donationTagArray", &ItemModel::donationTagArray);
    c.dictionary("storeInfoDict", &ItemModel::storeInfoDict);
    c.array("mArray", &ItemModel::mArray);
    c.array("collectionInfos", &ItemModel::collectionInfos);
    c.record("addressModel", &ItemModel::addressModel);
});

// The last id handed out in this process: two records made in the same
// second must not share an id, or the second draft overwrites the first.
long& lastItemLocalID() {
    static long last = 0;
    return last;
}

}  // namespace

// Domain and code are fixed, so a caller can tell a refusal by its code; only the reason varies.
Error itemRefusal(std::string reason) {
    return Error(kKovantoErrorDomain, kItemRequestRefused, std::move(reason));
}

std::string ItemModel::newItemLocalID() {
    long id = std::strtol(Tool::getUniqueSerialStringAsItemID().c_str(), nullptr, 10);
    long& last = lastItemLocalID();
    // Serials that repeat or run backwards are moved on: with 500 given last, another 500 (or a
    // 498) becomes 501, and the next 500 becomes 502. Text without leading digits reads as 0 and
    // takes the same path.
    if (id <= last) id = last + 1;
    last = id;
    return std::to_string(id);
}

// Uses up a local id for each record made this way, even when a reader replaces that id straight
// afterwards.
ItemModel::ItemModel()
    : itemLocalID(newItemLocalID()),
      itemOwner(std::make_shared<UserModel>()),
      addressModel(std::make_shared<ItemAddressModel>()),
      whoPays(std::string("1")) {}

// Leaves the id and the address absent; setValuesWithDBDict sets both. Until then, go through
// address() and not addressModel, which is still null.
ItemModel::ItemModel(FromRow) : itemOwner(std::make_shared<UserModel>()), whoPays(std::string("1")) {}

// Returns a reference to the member itself. The answer readers put a new owner in its place, so a
// caller that needs the same person across a refill must copy the pointer.
const std::shared_ptr<UserModel>& ItemModel::owner() {
    if (!itemOwner) itemOwner = std::make_shared<UserModel>();
    return itemOwner;
}

const std::shared_ptr<ItemAddressModel>& ItemModel::address() {
    if (!addressModel) addressModel = std::make_shared<ItemAddressModel>();
    return addressModel;
}

void ItemModel::setWhoPays(const Value& code) { whoPays = readText(code); }

// --- Readings of the answer shapes ---------------------------------------------

void ItemModel::setValuesWithRequestDictionary(const Value& d) { readFlatEntry(d, false); }

void ItemModel::setValuesDonationForDictionary(const Value& d) { readFlatEntry(d, true); }

void ItemModel::readFlatEntry(const Value& d, bool search) {
    // The two counts change only when the entry has their keys, so a shorter entry keeps the known
    // numbers. Most fields below are assigned without such a check, and a missing key replaces the
    // old value.
    if (d.contains("commentNum")) commentNum = readInteger(d["commentNum"]);
    if (d.contains("praiseNum")) praiseNum = readInteger(d["praiseNum"]);
    whoPays = readText(d["whoPays"]);
    state = readText(d["state"]);
    addressModel = ItemAddressModel::allocWithSharePlatformNetDict(d["detailAddress"]);
    firstImageUrl = readText(d["fisrtImgUrl"]);
    title = readTextOrEmpty(d["title"]);
    story = readText(d["story"]);
    req_counts = readText(d["req_counts"]);
    // A new owner instead of a refilled one: fields this shape does not bring, such as rank or
    // phone, cannot linger from the previous person, and other holders of the old owner see no
    // change.
    itemOwner = std::make_shared<UserModel>();
    itemOwner->setUserId(readText(d["userId"]));
    itemOwner->setUserName(readText(d["username"]));
    itemOwner->userImage = readText(d["usr_img"]);
    isDraftItem = false;
    // The search entry: the share's limit, and no update time or extras.
    if (search) readShareFields(d, true);
    // Replaced after the share hook has run; code in readShareFields that uses itemLocalID works
    // with the previous id.
    itemLocalID = readText(d["id"]);
    createTime = readText(d["createTm"]);
    if (!search) updateTime = readText(d["updateTime"]);
    isFocused = readTruth(d["isRelation"]);
    praise = readTruth(d["isPraise"]);
    // For a search entry these fields, like updateTime above, keep what the record already held.
    if (!search) {
        repution = readText(d.valueForKeyPath("extDonatorInfo.reputation"));
        isAvoidAudit = readText(d.valueForKeyPath("extDonatorInfo.isAvoidAudit"));
        if (d["applicantInfo"].isDictionary()) usr_img = readText(d["applicantInfo"]["usr_img"]);
    }
    // The present flag is passed in with the entry's value, so the outcome may depend on what the
    // record held before.
    isFaceToFaceShare = readIsOrder(d["isOrder"], isFaceToFaceShare);
}

void ItemModel::readShareAnswer(const Value& d, bool withPhotos, bool withExtras) {
    // Checked inside relateToSHA, one count at a time: an answer with only praiseNum 7 there sets
    // praiseNum to 7 and leaves commentNum alone.
    if (d.valueForKeyPath("relateToSHA").contains("commentNum"))
        commentNum = readInteger(d.valueForKeyPath("relateToSHA.commentNum"));
    if (d.valueForKeyPath("relateToSHA").contains("praiseNum"))
        praiseNum = readInteger(d.valueForKeyPath("relateToSHA.praiseNum"));
    whoPays = readText(d.valueForKeyPath("donationInfo.whoPays"));
    state = readText(d.valueForKeyPath("donationInfo.state"));
    addressModel = ItemAddressModel::allocWithSharePlatformNetDict(d.valueForKeyPath("donationInfo.detailAddress"));
    firstImageUrl = readText(d.valueForKeyPath("donationInfo.icon"));
    if (withPhotos) {
        // The photos carry the share's own id: the record's id is replaced
        // by it below, and photos kept under the old one would be lost.
        const Value& answerId = d.valueForKeyPath("donationInfo.id");
        // With "57" in the record and "2001" in the answer the photos get "2001"; without an id in
        // the answer they get "57".
        const Text photoItemId = answerId.isNilOrNull() ? itemLocalID : readText(answerId);
        // Emptied first, so that filling the record twice does not list its photos twice. Without
        // withPhotos the present list stays.
        itemImagesModelArray.clear();
        for (const Value& path : d.valueForKeyPath("donationInfo.imgs").asArray()) {
            // Entries that are not text are skipped, so the list can be shorter than imgs. The one
            // path serves as both full-size picture and thumbnail.
            if (!path.isString()) continue;
            itemImagesModelArray.push_back(
                ItemImageModel::allocWithNetItemId(photoItemId, path.asString(), path.asString()));
        }
    }
    title = readTextOrEmpty(d.valueForKeyPath("donationInfo.title"));
    story = readText(d.valueForKeyPath("donationInfo.story"));
    donationTagArray = d.valueForKeyPath("donationInfo.donationTag");
    req_counts = readText(d.valueForKeyPath("relateToSHA.req_counts"));
    itemOwner = std::make_shared<UserModel>();
    const Value& giver = items::dictionaryAt(d, "donatorInfo");
    // The key is "userid" here but "userId" in the flat entry; the two shapes cannot share their
    // key names.
    itemOwner->setUserId(readText(giver["userid"]));
    itemOwner->setUserName(readText(giver["username"]));
    itemOwner->userImage = readText(giver["usr_img"]);
    itemOwner->true_name = readText(giver["true_name"]);
    itemOwner->rank = readText(giver["rank"]);
    itemOwner->phone = readText(giver["phone"]);
    itemOwner->declaration = readText(giver["declaration"]);
    itemOwner->email = readText(giver["email"]);
    // Comes from extDonatorInfo but is read whatever withExtras says; the flag covers only the
    // reputation, audit and applicant fields further down.
    itemOwner->userLevel = readText(d.valueForKeyPath("extDonatorInfo.userLevelDetail.level"));
    isDraftItem = false;
    readShareFields(d, false);
    itemLocalID = readText(d.valueForKeyPath("donationInfo.id"));
    createTime = readText(d.valueForKeyPath("donationInfo.createTm"));
    updateTime = readText(d.valueForKeyPath("donationInfo.updateTm"));
    // Follow and praise flags stand at the top level of the answer, not inside donationInfo.
    isFocused = readTruth(d["isRelation"]);
    praise = readTruth(d["isPraise"]);
    if (withExtras) {
        repution = readText(d.valueForKeyPath("extDonatorInfo.reputation"));
        isAvoidAudit = readText(d.valueForKeyPath("extDonatorInfo.isAvoidAudit"));
        if (d["applicantInfo"].isDictionary()) usr_img = readText(d["applicantInfo"]["usr_img"]);
    }
    isFaceToFaceShare = readIsOrder(d.valueForKeyPath("donationInfo.isOrder"), isFaceToFaceShare);
}

// The general share answer: extras are read, and the photo list is left as it is.
void ItemModel::setValuesWithDonationDictionary(const Value& d) { readShareAnswer(d, false, true); }

// The member's own share entry: photos are rebuilt, while repution, isAvoidAudit and usr_img keep
// their values.
void ItemModel::setValuesWithMyDonationDictionary(const Value& d) { readShareAnswer(d, true, false); }

void ItemModel::setValuesWithDBDict(const Value& row) {
    // Read in the Item table's column order: a page read back fills hundreds
    // of records, and the cursor then finds each column without a search.
    RowCursor column(row);
    // The id goes through stringValue, so the field is text whatever type the column came back as;
    // a null column gives an absent id.
    const Value& localId = column["local_id"];
    itemLocalID = localId.isNilOrNull() ? Text() : Text(localId.stringValue());
    title = readTextOrEmpty(column["title"]);
    story = readText(column["share_story"]);
    // owner() makes an owner if there is none, which is what lets the lines below use itemOwner
    // directly. An owner already held is filled in place, so fields the row lacks, such as email,
    // stay.
    owner()->setUserId(readText(column["owner_id"]));
    itemOwner->setUserName(readText(column["owner_name"]));
    itemOwner->userImage = readText(column["owner_image"]);
    itemOwner->true_name = readText(column["owner_true_name"]);
    contactPhone = readText(column["contactPhone"]);
    state = readText(column["state"]);
    whoPays = readText(column["whoPays"]);
    praise = readTruth(column["isPraised"]);
    // Set before readShareColumns runs, so the hook can already rely on the kind of record.
    setIsDonationsItem(readTruth(column["is_donation_item"]));
    isDraftItem = readTruth(column["is_draft_item"]);
    praiseNum = readInteger(column["praiseCount"]);
    commentNum = readInteger(column["commentCount"]);
    readShareColumns(row);
    itemOwner->userLevel = readText(column["donatorLevel"]);
    // The row itself is handed over because its address parts are columns of their own. In the
    // service's answers detailAddress is what the address is built from, but in a row it is a
    // plain text, so the next line reads it separately. That line uses the result unchecked: the
    // factory must return a record for every row.
    addressModel = ItemAddressModel::allocWithSharePlatformNetDict(row);
    addressModel->address = readTextOrEmpty(column["detailAddress"]);
    firstImageUrl = readText(column["firstImageUrl"]);
    req_counts = readText(column["req_counts"]);
    itemLabelText = readText(column["tag_text"]);
    createTime = readText(column["createTm"]);
    updateTime = readText(column["updateTime"]);
}

RowColumns itemRowColumns(const ItemModel& item, const Value& shareColumns) {
    using items::orEmpty;
    // The row holds views of the item's texts and pointers to the values in shareColumns. Both
    // must outlive it and stay unchanged until it has been used.
    RowColumns row;
    row.reserve(40);
    // Takes a reference and stores a view, so pass a field or another lasting string; a temporary
    // would be gone before the row is read.
    auto text = [&row](const char* name, const std::string& value) { row.push_back({name, std::string_view(value)}); };
    auto number = [&row](const char* name, std::int64_t value) { row.push_back({name, value}); };
    // An absent id leaves the column out, as an absent updateTime does at the end. The other
    // absent texts are written as "".
    if (item.itemLocalID) text("local_id", *item.itemLocalID);
    // The owner's texts, "" without an owner.
    const UserModel* person = item.itemOwner.get();
    // Takes a pointer to the field so that a missing owner can be passed as null and still fill
    // the column.
    auto owned = [&row](const char* name, const BasicUserModel::Text* field) {
        row.push_back({name, field ? std::string_view(orEmpty(*field)) : std::string_view("")});
    };
    const BasicUserModel* basic = person;
    owned("owner_image", person ? &person->userImage : nullptr);
    text("title", item.title);
    owned("owner_id", basic ? &basic->userId() : nullptr);
    owned("owner_name", basic ? &basic->userName() : nullptr);
    owned("owner_true_name", person ? &person->true_name : nullptr);
    text("share_story", orEmpty(item.story));
    text("contactPhone", orEmpty(item.contactPhone));
    text("receiveName", orEmpty(item.receiveName));
    text("whoPays", orEmpty(item.whoPays));
    text("state", orEmpty(item.state));
    number("isPraised", item.praise ? 1 : 0);
    // Bound by reference on purpose: the address stored must be that of the value inside
    // shareColumns, not of a loop copy.
    for (const auto& [name, value] : shareColumns.asDictionary()) row.push_back({name, &value});
    // Without an address its columns are left out altogether, not written empty.
    if (item.addressModel) appendItemAddressColumns(*item.addressModel, row);
    text("firstImageUrl", orEmpty(item.firstImageUrl));
    text("req_counts", orEmpty(item.req_counts));
    text("tag_text", orEmpty(item.itemLabelText));
    text("createTm", orEmpty(item.createTime));
    number("item_create_type", item.itemCreateType);
    number("is_donation_item", item.isDonationsItem() ? 1 : 0);
    number("is_draft_item", item.isDraftItem ? 1 : 0);
    number("praiseCount", item.praiseNum);
    number("commentCount", item.commentNum);
    if (item.updateTime) text("updateTime", *item.updateTime);
    return row;
}

Value ItemModel::convertToDictionay() const {
    // The share record adds its own columns to the row.
    Value share = Value::dictionary();
    // Kept in a named local because the row points into it until rowDictionary has built the
    // result. The base hook adds nothing.
    addShareColumns(share);
    return rowDictionary(itemRowColumns(*this, share));
}

std::string ItemModel::description() const { return convertToDictionay().description(); }

// --- Derived answers ---------------------------------------------------------------

std::string ItemModel::stateText() const {
    // An absent state, or one without leading digits, reads as 0 and so shows the text of case 0,
    // not the default. "3" gives "已取消", and "7" falls to the default.
    switch (stateCode()) {
        case 0:
            return "审核中";
        case 1:
            return "进行中";
        case 2:
            return "已结束";
        case 3:
            return "已取消";
        case 4:
            return "审核未通过";
        case 5:
            return "求助确认中";
        case 6:
            return "求助已确认";
        default:
            return "未知状态";
    }
}

std::string ItemModel::whoPaysText() const {
    // An absent or empty code reads as 0 and falls to the default. The "1" that the constructors
    // set gives "物品接收者".
    switch (readInteger(Value(items::orEmpty(whoPays)))) {
        case 1:
            return "物品接收者";
        case 2:
            return "物品分享者";
        default:
            return "付费状态未知";
    }
}

bool ItemModel::isBelongsToCurrentUser() const {
    if (!itemOwner) return false;
    const auto& ownerId = static_cast<const BasicUserModel&>(*itemOwner).userId();
    // An owner without an id belongs to nobody; otherwise an empty owner id could match an empty
    // id of the current user.
    if (!items::hasText(ownerId)) return false;
    const auto& current = UserModel::sharedUser()->userId();
    // The current id may be absent, so it is tested before it is compared.
    return current && *current == *ownerId;
}

}  // namespace kv

#include "Items/ItemModel.h"

#include <algorithm>
#include <cstdlib>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/NetConnection.h"
#include "Foundation/RecordRegistry.h"
#include "Foundation/Tool.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemRecordFields.h"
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

Error itemRefusal(std::string reason) {
    return Error(kKovantoErrorDomain, kItemRequestRefused, std::move(reason));
}

std::string ItemModel::newItemLocalID() {
    long id = std::strtol(Tool::getUniqueSerialStringAsItemID().c_str(), nullptr, 10);
    long& last = lastItemLocalID();
    if (id <= last) id = last + 1;
    last = id;
    return std::to_string(id);
}

ItemModel::ItemModel()
    : itemLocalID(newItemLocalID()),
      itemOwner(std::make_shared<UserModel>()),
      addressModel(std::make_shared<ItemAddressModel>()),
      whoPays(std::string("1")) {}

ItemModel::ItemModel(FromRow) : itemOwner(std::make_shared<UserModel>()), whoPays(std::string("1")) {}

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
    if (d.contains("commentNum")) commentNum = readInteger(d["commentNum"]);
    if (d.contains("praiseNum")) praiseNum = readInteger(d["praiseNum"]);
    whoPays = readText(d["whoPays"]);
    state = readText(d["state"]);
    addressModel = ItemAddressModel::allocWithSharePlatformNetDict(d["detailAddress"]);
    firstImageUrl = readText(d["fisrtImgUrl"]);
    title = readTextOrEmpty(d["title"]);
    story = readText(d["story"]);
    req_counts = readText(d["req_counts"]);
    itemOwner = std::make_shared<UserModel>();
    itemOwner->setUserId(readText(d["userId"]));
    itemOwner->setUserName(readText(d["username"]));
    itemOwner->userImage = readText(d["usr_img"]);
    isDraftItem = false;
    // The search entry: the share's limit, and no update time or extras.
    if (search) readShareFields(d, true);
    itemLocalID = readText(d["id"]);
    createTime = readText(d["createTm"]);
    if (!search) updateTime = readText(d["updateTime"]);
    isFocused = readTruth(d["isRelation"]);
    praise = readTruth(d["isPraise"]);
    if (!search) {
        repution = readText(d.valueForKeyPath("extDonatorInfo.reputation"));
        isAvoidAudit = readText(d.valueForKeyPath("extDonatorInfo.isAvoidAudit"));
        if (d["applicantInfo"].isDictionary()) usr_img = readText(d["applicantInfo"]["usr_img"]);
    }
    isFaceToFaceShare = readIsOrder(d["isOrder"], isFaceToFaceShare);
}

void ItemModel::readShareAnswer(const Value& d, bool withPhotos, bool withExtras) {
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
        const Text photoItemId = answerId.isNilOrNull() ? itemLocalID : readText(answerId);
        itemImagesModelArray.clear();
        for (const Value& path : d.valueForKeyPath("donationInfo.imgs").asArray()) {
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
    itemOwner->setUserId(readText(giver["userid"]));
    itemOwner->setUserName(readText(giver["username"]));
    itemOwner->userImage = readText(giver["usr_img"]);
    itemOwner->true_name = readText(giver["true_name"]);
    itemOwner->rank = readText(giver["rank"]);
    itemOwner->phone = readText(giver["phone"]);
    itemOwner->declaration = readText(giver["declaration"]);
    itemOwner->email = readText(giver["email"]);
    itemOwner->userLevel = readText(d.valueForKeyPath("extDonatorInfo.userLevelDetail.level"));
    isDraftItem = false;
    readShareFields(d, false);
    itemLocalID = readText(d.valueForKeyPath("donationInfo.id"));
    createTime = readText(d.valueForKeyPath("donationInfo.createTm"));
    updateTime = readText(d.valueForKeyPath("donationInfo.updateTm"));
    isFocused = readTruth(d["isRelation"]);
    praise = readTruth(d["isPraise"]);
    if (withExtras) {
        repution = readText(d.valueForKeyPath("extDonatorInfo.reputation"));
        isAvoidAudit = readText(d.valueForKeyPath("extDonatorInfo.isAvoidAudit"));
        if (d["applicantInfo"].isDictionary()) usr_img = readText(d["applicantInfo"]["usr_img"]);
    }
    isFaceToFaceShare = readIsOrder(d.valueForKeyPath("donationInfo.isOrder"), isFaceToFaceShare);
}

void ItemModel::setValuesWithDonationDictionary(const Value& d) { readShareAnswer(d, false, true); }

void ItemModel::setValuesWithMyDonationDictionary(const Value& d) { readShareAnswer(d, true, false); }

void ItemModel::setValuesWithDBDict(const Value& row) {
    const Value& localId = row["local_id"];
    itemLocalID = localId.isNilOrNull() ? Text() : Text(localId.stringValue());
    title = readTextOrEmpty(row["title"]);
    story = readText(row["share_story"]);
    owner()->setUserId(readText(row["owner_id"]));
    itemOwner->setUserName(readText(row["owner_name"]));
    itemOwner->userImage = readText(row["owner_image"]);
    itemOwner->true_name = readText(row["owner_true_name"]);
    isDraftItem = readTruth(row["is_draft_item"]);
    contactPhone = readText(row["contactPhone"]);
    whoPays = readText(row["whoPays"]);
    state = readText(row["state"]);
    praiseNum = readInteger(row["praiseCount"]);
    praise = readTruth(row["isPraised"]);
    addressModel = ItemAddressModel::allocWithSharePlatformNetDict(row);
    addressModel->address = readTextOrEmpty(row["detailAddress"]);
    commentNum = readInteger(row["commentCount"]);
    readShareColumns(row);
    itemOwner->userLevel = readText(row["donatorLevel"]);
    firstImageUrl = readText(row["firstImageUrl"]);
    req_counts = readText(row["req_counts"]);
    itemLabelText = readText(row["tag_text"]);
    createTime = readText(row["createTm"]);
    updateTime = readText(row["updateTime"]);
    setIsDonationsItem(readTruth(row["is_donation_item"]));
}

Value ItemModel::convertToDictionay() const {
    using items::orEmpty;
    Value row = Value::dictionary();
    // A page writes this row for every share: room for every column at once,
    // and the record's own columns (none of which the share columns or the
    // address name) appended without looking for them first.
    Dictionary& columns = row.mutableDictionary();
    columns.reserve(40);
    auto put = [&columns](const char* key, Value value) { columns.appendUnchecked(key, std::move(value)); };
    if (itemLocalID) put("local_id", *itemLocalID);
    const UserModel* person = itemOwner.get();
    auto ownerText = [person](const BasicUserModel::Text& (BasicUserModel::*get)() const) {
        return person ? (person->*get)().value_or("") : std::string();
    };
    put("owner_image", person ? person->userImage.value_or("") : "");
    put("title", title);
    put("owner_id", ownerText(&BasicUserModel::userId));
    put("owner_name", ownerText(&BasicUserModel::userName));
    put("owner_true_name", person ? person->true_name.value_or("") : "");
    put("share_story", orEmpty(story));
    put("contactPhone", orEmpty(contactPhone));
    put("receiveName", orEmpty(receiveName));
    put("whoPays", orEmpty(whoPays));
    put("state", orEmpty(state));
    put("isPraised", praise ? 1 : 0);
    addShareColumns(row);
    if (addressModel) {
        Value entries = addressModel->convertToDictionary();
        for (auto& [key, value] : entries.mutableDictionary()) row.set(key, std::move(value));
    }
    put("firstImageUrl", orEmpty(firstImageUrl));
    put("req_counts", orEmpty(req_counts));
    put("tag_text", orEmpty(itemLabelText));
    put("createTm", orEmpty(createTime));
    put("item_create_type", itemCreateType);
    put("is_donation_item", isDonationsItem() ? 1 : 0);
    put("is_draft_item", isDraftItem ? 1 : 0);
    put("praiseCount", praiseNum);
    put("commentCount", commentNum);
    if (updateTime) put("updateTime", *updateTime);
    return row;
}

std::string ItemModel::description() const { return convertToDictionay().description(); }

// --- Derived answers ---------------------------------------------------------------

std::string ItemModel::stateText() const {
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
    if (!items::hasText(ownerId)) return false;
    const auto& current = UserModel::sharedUser()->userId();
    return current && *current == *ownerId;
}

}  // namespace kv

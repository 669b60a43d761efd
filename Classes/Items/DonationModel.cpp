/*
 * Moves a share between its outside forms and its fields: service answers and database rows are
 * read in, rows and publish parameters are written out. The key table is registered at program
 * start; the readers below it are handed an answer or a row and overwrite the fields they cover.
 * Owner details go to the attached user object, not to the share itself. One detail mapping
 * finishes at once, while the other fills its texts first and adds the pictures later, when their
 * sizes are known. The publish methods pick a route and a type number and pass the callbacks on to
 * inherited methods.
 */
#include "Items/DonationModel.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/RecordRegistry.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/StringValue.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemRecordFields.h"
#include "Items/PictureSizes.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"

namespace kv {

using items::readInteger;
using items::readIsOrder;
using items::readText;
using items::readTextOrEmpty;
using items::readTruth;

namespace {

// A namespace-scope object, so its constructor runs during static initialisation and nobody has to
// call it. A quoted key is independent of the member beside it: renaming the C++ field leaves the
// outside name alone, while editing the string changes that name.
const RecordRegistration<DonationModel> kDonationRecord(
    "DonationModel", "ItemModel", [](RecordClassBuilder<DonationModel>& c) {
        items::optionalText(c, "maxAppCount", &DonationModel::maxAppCount);
        items::optionalText(c, "cityName", &DonationModel::cityName);
        items::optionalText(c, "cityId", &DonationModel::cityId);
        items::optionalText(c, "donationId", &DonationModel::donationId);
        items::optionalText(c, "focusType", &DonationModel::focusType);
        items::optionalText(c, "focuseCreateTm", &DonationModel::focuseCreateTm);
        items::optionalText(c, "channelName", &DonationModel::channelName);
        items::optionalText(c, "sectionShareName", &DonationModel::sectionShareName);
        items::optionalText(c, "auctionDays", &DonationModel::auctionDays);
        items::optionalText(c, "auctionPrice", &DonationModel::auctionPrice);
        items::optionalText(c, "auctionEndTime", &DonationModel::auctionEndTime);
        items::optionalText(c, "donationType", &DonationModel::donationType);
        items::optionalText(c, "donationCount", &DonationModel::donationCount);
        items::optionalText(c, "userAppCountOneDay", &DonationModel::userAppCountOneDay);
        items::optionalText(c, "appSuccessNum", &DonationModel::appSuccessNum);
        items::optionalText(c, "applyNum", &DonationModel::applyNum);
        items::optionalText(c, "shareReason", &DonationModel::shareReason);
        items::optionalText(c, "participateNum", &DonationModel::participateNum);
        items::optionalText(c, "rejectShipmentsCount", &DonationModel::rejectShipmentsCount);
        c.boolean("isRequestPraised", &DonationModel::isRequestPraised);
        // Registered as a number although it holds a truth value, because the field is a Value
        // that may also be nil; a plain bool such as isRequestPraised has no third state.
        c.number("isFaceToFaceShareInHelpList", &DonationModel::isFaceToFaceShareInHelpList);
        c.record("belongToRequest", &DonationModel::belongToRequest);
        // A list answer may name the share's owner beside the share (the offers to a request
        // do): these keys fill the owner, which is no record of its own.
        using OwnerField = void (*)(UserModel&, const std::string&);
        // None of these lambdas captures anything, which is what lets them convert to the plain
        // OwnerField function pointer. The id goes through setUserId, while the other two are
        // direct assignments.
        const std::pair<const char*, OwnerField> ownerFields[] = {
            {"ownerNickName", [](UserModel& u, const std::string& v) { u.nickName = v; }},
            {"ownerImage", [](UserModel& u, const std::string& v) { u.userImage = v; }},
            {"ownerId", [](UserModel& u, const std::string& v) { u.setUserId(v); }},
        };
        for (const auto& [key, write] : ownerFields) {
            RecordRegistry::Property part;
            // The setter lives longer than this loop and its local table, so it copies the
            // function pointer (write = write); holding a reference to the table entry would
            // dangle once the registration lambda returns.
            part.set = [write = write](Record& target, const MappedValue& v) {
                auto* share = dynamic_cast<DonationModel*>(&target);
                // False tells the caller that nothing was written: either the target is not a
                // share, or the value is a record or list where a single value is expected.
                if (!share || v.isRecord() || v.isList()) return false;
                write(*share->owner(), items::readTextOrEmpty(v.value()));
                return true;
            };
            // Reading these keys back yields an empty value, so the owner's data is not given out
            // as properties of the share.
            part.get = [](const Record&) { return MappedValue(); };
            c.property(key, part);
        }
    });

// "as sent": a text or number as text, null as "", anything else absent.
items::Text sent(const Value& answer, std::string_view path) { return readText(answer.valueForKeyPath(path)); }
// "text": the null-safe key-path reader; a present number stays a number,
// which the field takes as its decimal text.
items::Text safeText(const Value& answer, std::string_view path) {
    return readText(stringValueForKeyPath(answer, path));
}

}  // namespace

// Builds a new share with a new owner from one flat entry: the user's id, name, picture and phone
// sit beside the share's own keys instead of in a nested dictionary. No picture list, city or
// request is read here, so those fields keep their initial values.
std::shared_ptr<DonationModel> DonationModel::allocWithMyDonationsDict(const Value& d) {
    auto share = std::make_shared<DonationModel>();
    share->itemLocalID = readText(d["id"]);
    share->title = readTextOrEmpty(d["title"]);
    share->itemOwner = std::make_shared<UserModel>();
    share->itemOwner->setUserId(readText(d["userId"]));
    share->itemOwner->setUserName(readText(d["username"]));
    share->itemOwner->userImage = readText(d["usr_img"]);
    share->itemOwner->phone = readText(d["tel"]);
    share->whoPays = readText(d["whoPays"]);
    // Keys are matched letter for letter, so this spelling has to be the one the entry carries.
    share->firstImageUrl = readText(d["fisrtImgUrl"]);
    share->req_counts = readText(d["req_counts"]);
    share->state = readText(d["state"]);
    share->story = readText(d["story"]);
    share->createTime = readText(d["createTm"]);
    share->updateTime = readText(d["updateTime"]);
    share->isFaceToFaceShare = readIsOrder(d["isOrder"], share->isFaceToFaceShare);
    share->praiseNum = readInteger(d["praiseNum"]);
    share->commentNum = readInteger(d["commentNum"]);
    // The address is the one nested part of the entry and gets a model of its own.
    share->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(d["detailAddress"]);
    share->maxAppCount = readText(d["maxAppCount"]);
    return share;
}

// Codes 5, 6 and 8 have wording of their own for shares; the rest fall back to the base class. So
// code 6 gives "已接受", while code 7 is answered by ItemModel::stateText().
std::string DonationModel::stateText() const {
    switch (stateCode()) {
        case 5:
            return "等待接受";
        case 6:
            return "已接受";
        case 8:
            return "资料待完善";
        default:
            return ItemModel::stateText();
    }
}

std::shared_ptr<ItemModel> DonationModel::belongTo() const { return belongToRequest; }

// Absent when no request is tied to the share, and also when the tied request has no local id yet.
items::Text DonationModel::requestId() const {
    if (!belongToRequest) return std::nullopt;
    return belongToRequest->itemLocalID;
}

// The two answer shapes differ. A search entry has maxAppCount at its top level and nothing else
// is taken from it, so donationCount and donationType keep what they held. Other answers nest the
// values under donationInfo and relateToSHA.
void DonationModel::readShareFields(const Value& d, bool search) {
    if (search) {
        maxAppCount = readText(d["maxAppCount"]);
        return;
    }
    // The first two fields use the reader that gives empty text in place of an absent value;
    // donationType below may become absent.
    maxAppCount = readTextOrEmpty(d.valueForKeyPath("donationInfo.maxAppCount"));
    donationCount = readTextOrEmpty(d.valueForKeyPath("relateToSHA.donationCount"));
    donationType = readText(d.valueForKeyPath("donationInfo.donationType"));
}

// Counterpart of addShareColumns: a column name changed in one must be changed in the other. The
// donatorLevel column is written there but not read back here.
void DonationModel::readShareColumns(const Value& row) {
    maxAppCount = readText(row["maxAppCount"]);
    donationType = readText(row["donationType"]);
    donationCount = readText(row["donationCount"]);
}

void DonationModel::addShareColumns(Value& row) const {
    row.set("maxAppCount", items::orEmpty(maxAppCount));
    row.set("donationType", items::orEmpty(donationType));
    // The level belongs to the owner, so both a share without an owner and an owner without a
    // level store "".
    row.set("donatorLevel", itemOwner ? itemOwner->userLevel.value_or("") : "");
    row.set("donationCount", items::orEmpty(donationCount));
}

// Expects parameters that may already hold address keys and adjusts them in place, so it has to
// run after the address was added. The optional groups follow the two flags: without withAuction,
// for example, neither auction key is touched.
void DonationModel::addSharePublishParameters(Value& parameters, bool withAppSuccessNum, bool withAuction) const {
    // The share's own city replaces the address's; an absent one removes it.
    auto put = [&parameters](const char* key, const Text& value) {
        if (value) {
            parameters.set(key, *value);
        } else {
            parameters.remove(key);
        }
    };
    put("maxAppCount", maxAppCount);
    put("cityId", cityId);
    put("cityName", cityName);
    put("donationCount", donationCount);
    // Once asked for, this key is sent even without a value, as empty text. The auction keys below
    // are left out when their fields are absent.
    if (withAppSuccessNum) parameters.set("appSuccessNum", items::orEmpty(appSuccessNum));
    if (withAuction) {
        if (auctionDays) parameters.set("auctionDays", *auctionDays);
        // The field auctionPrice travels under the shorter key "price".
        if (auctionPrice) parameters.set("price", *auctionPrice);
    }
}

// --- Detail answers ----------------------------------------------------------------

void DonationModel::setValuesForKeysWithDonationItemDetailDict(const Value& a) {
    // Takes the whole answer, so each path starts at "res". The mapping overwrites: a value
    // missing from this answer does not survive from an earlier load, except for the tied request
    // further down.
    addressModel = ItemAddressModel::allocWithSharePlatformNetDict(a.valueForKeyPath("res.donationInfo.detailAddress"));
    state = safeText(a, "res.donationInfo.state");
    title = readTextOrEmpty(stringValueForKeyPath(a, "res.donationInfo.title"));
    story = safeText(a, "res.donationInfo.story");
    req_counts = sent(a, "res.donationAction.req_num");
    shareId = sent(a, "res.donationInfo.id");
    // Emptied first, because the loop appends; a second load of the same share would otherwise
    // list its pictures twice.
    itemImagesModelArray.clear();
    for (const Value& path : a.valueForKeyPath("res.donationInfo.imgs").asArray()) {
        if (!path.isString()) continue;
        // A picture is kept with both its large and its original path. Entries that are no string,
        // or have no "/" to place the prefix after, are skipped, so the list can be shorter than
        // imgs. No size query is made here.
        if (auto large = largePicturePath(path.asString())) {
            itemImagesModelArray.push_back(ItemImageModel::allocWithNetItemId(itemLocalID, *large, path.asString()));
        }
    }
    const Value& user = items::dictionaryAt(a, "res.userInfo");
    // Fills the existing user object field by field, so fields this answer does not cover, such as
    // nickName, stay as they were.
    auto person = owner();
    person->setUserName(readText(user["username"]));
    person->setUserId(readText(user["userid"]));
    person->email = readText(user["email"]);
    person->phone = readText(user["phone"]);
    person->userImage = readText(user["usr_img"]);
    person->true_name = readText(user["true_name"]);
    person->rank = readText(user["rank"]);
    person->declaration = readText(user["declaration"]);
    person->userLevel = sent(a, "res.extDonatorInfo.userLevelDetail.level");
    praise = readTruth(a.valueForKeyPath("res.donationAction.isPraise"));
    praiseNum = readInteger(a.valueForKeyPath("res.donationAction.praiseNum"));
    reqPutUrl = sent(a, "res.donationAction.reqPutUrl");
    userAppCountOneDay = sent(a, "res.donationAction.userAppCountOneDay");
    repution = sent(a, "res.donationAction.reputation");
    isAvoidAudit = sent(a, "res.donationAction.isAvoidAudit");
    usr_img = sent(a, "res.applicantInfo.usr_img");
    reqRedirectStatus = sent(a, "res.donationAction.reqRedirectStatus");
    appState = sent(a, "res.donationAction.appState");
    shareReason = sent(a, "res.donationInfo.shareReason");
    isFocused = readTruth(a.valueForKeyPath("res.donationAction.isRelation"));
    canSendFlower = readTruth(a.valueForKeyPath("res.donationAction.canSendFlower"));
    maxAppCount = sent(a, "res.donationInfo.maxAppCount");
    cityId = sent(a, "res.donationInfo.cityId");
    cityName = sent(a, "res.donationInfo.cityName");
    donationCount = sent(a, "res.donationAction.donationCount");
    appSuccessNum = sent(a, "res.donationAction.appSuccessNum");
    mArray = Value(a.valueForKeyPath("res.applicationInfos").asArray());
    viewDonator = readTruth(a.valueForKeyPath("res.donationAction.viewDonator"));
    alreadySendFlower = readTruth(a.valueForKeyPath("res.donationAction.alreadySendFlower"));
    templateId = sent(a, "res.donationAction.templateId");
    const Value& requestDetail = a.valueForKeyPath("res.donationAction.requestDetail");
    // A new request is built when the answer carries one. Without it belongToRequest is left
    // alone, so a tie made earlier stays, and with it the result of requestId().
    if (!requestDetail.isNil()) {
        belongToRequest = std::make_shared<RequestModel>();
        belongToRequest->setValuesForKeysWithSuccessfulApplyDictionary(requestDetail);
    }
    collectionInfos = Value(a.valueForKeyPath("res.collectionInfos").asArray());
}

// Works in two stages. The text fields, counters and owner are set before this method returns; the
// pictures arrive in the sizing callback, which then runs done. A caller that needs the pictures
// must therefore wait for done.
void DonationModel::setValuesForKeysWithNewDonationDetailItemDetailDict(const Value& a, std::function<void()> done) {
    appState = safeText(a, "res.applyState");
    channelName = safeText(a, "res.channelName");
    appSuccessNum = safeText(a, "res.appSuccessNum");
    sectionShareName = safeText(a, "res.shareInfo.sectionName");
    applyNum = safeText(a, "res.applyNum");
    title = readTextOrEmpty(stringValueForKeyPath(a, "res.shareInfo.title"));
    story = safeText(a, "res.shareInfo.story");
    shareId = sent(a, "res.shareInfo.id");
    isFocused = readTruth(stringValueForKeyPath(a, "res.isRelation"));
    shareType = safeText(a, "res.shareInfo.shareType");
    updateTime = safeText(a, "res.shareInfo.updateTm");
    createTime = safeText(a, "res.shareInfo.createTm");
    donationCount = safeText(a, "res.shareInfo.donationCount");
    maxAppCount = safeText(a, "res.shareInfo.maxAppCount");
    cityName = safeText(a, "res.shareInfo.cityName");
    state = safeText(a, "res.shareInfo.state");
    donationType = safeText(a, "res.shareInfo.donationType");
    degree = safeText(a, "res.shareInfo.degree");
    auctionEndTime = safeText(a, "res.auctionEndTime");
    firstImageUrl = safeText(a, "res.shareInfo.firstImg");
    auto person = owner();
    person->ownerBean = safeText(a, "res.bean");
    participateNum = safeText(a, "res.participateNum");
    rejectShipmentsCount = safeText(a, "res.rejectShipmentsCount");
    praise = readTruth(a.valueForKeyPath("res.isPraise"));
    praiseNum = readInteger(a.valueForKeyPath("res.praiseNum"));
    detailCommentNum = readInteger(a.valueForKeyPath("res.commetNum"));
    person->nickName = sent(a, "res.donatorInfo.nickName");
    repution = sent(a, "res.donatorInfo.reputation");
    person->setUserId(sent(a, "res.donatorInfo.userId"));
    person->userImage = sent(a, "res.donatorInfo.img");
    person->declaration = sent(a, "res.donatorInfo.declaration");
    person->userLevel = sent(a, "res.donatorInfo.userLevelDetail.level");
    person->starsOwner = sent(a, "res.donatorInfo.stars");

    // Large paths are collected before any sizing starts, so that all sizes are asked for in one
    // call and the result comes back as one ordered list.
    std::vector<std::string> largePaths;
    for (const Value& path : a.valueForKeyPath("res.shareInfo.imgs").asArray()) {
        if (!path.isString()) continue;
        if (auto large = largePicturePath(path.asString())) largePaths.push_back(*large);
    }
    // From here until the sizes arrive the share has no pictures, so old pictures are not shown
    // beside the new texts.
    itemImagesModelArray.clear();
    // The callback holds the share weakly, so pending size queries alone do not keep it alive. If
    // the share is gone by then, the pictures are dropped but done still runs.
    std::weak_ptr<ItemModel> weak = weak_from_this();
    items::sizePictures(std::move(largePaths), [weak, done = std::move(done)](items::SizedPictures sized) {
        if (auto self = std::static_pointer_cast<DonationModel>(weak.lock())) {
            // Replaces the list instead of appending, so two overlapping loads leave the pictures
            // of the one that finished last, not both sets.
            self->itemImagesModelArray.assign(sized.pictures.begin(), sized.pictures.end());
            // The next detail load asks the server again for the sizes.
            if (sized.anyFailed) {
                if (auto cache = CUserInfoDTO::instance()) cache->deleteCacheArray(items::textValue(self->itemLocalID));
            }
        }
        if (done) done();
    });
}

items::Text DonationModel::largePicturePath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    // Splits after the last "/" and puts the prefix in between: for "a/b/c.jpg" the slash is at
    // index 3, which gives "a/b/" + "w_" + "c.jpg", that is "a/b/w_c.jpg".
    return path.substr(0, slash + 1) + "w_" + path.substr(slash + 1);
}

// --- Cache -------------------------------------------------------------------------

Array DonationModel::cachedShareRows(const std::string& table) {
    // State is compared as the text '1', and drafts are excluded, so a share being written locally
    // does not show up in the home list.
    return ShareDatabaseManager::sharedDBManager()->queryEntity(
        table, Value("where is_draft_item = 0 and is_donation_item = 1 and state='1' order by updateTime Desc"));
}

// Reaches further than cachedShareRows: with no condition on state, cached shares in other states
// are removed too. Drafts stay.
bool DonationModel::deleteAllNetDonationItemModels(const std::string& table) {
    return ShareDatabaseManager::sharedDBManager()->deleteRecord(
        table, Value("where is_draft_item = 0 and is_donation_item = 1"));
}

// --- Publishing routes -------------------------------------------------------------

void DonationModel::publishDonationFinish(Block finish, ErrorBlock fail) {
    // The plain route and the request route below differ in this type number alone: 0 here, 2 for
    // a share given to a request.
    publishWithType(0, std::move(finish), std::move(fail));
}

void DonationModel::publishDonationForRequestFinish(Block finish, ErrorBlock fail) {
    publishWithType(2, std::move(finish), std::move(fail));
}

void DonationModel::publishDonationAndStoryFinish(Block finish, ErrorBlock fail) {
    publishWithType_donationAndStory(0, std::move(finish), std::move(fail));
}

// Creation type 9 selects the request route; any other value publishes as a plain share.
void DonationModel::publishFinish(Block finish, ErrorBlock fail) {
    if (itemCreateType == 9) {
        publishDonationForRequestFinish(std::move(finish), std::move(fail));
    } else {
        publishDonationFinish(std::move(finish), std::move(fail));
    }
}

// Same split as publishFinish for type 9, but the remaining types take the combined
// share-and-story route.
void DonationModel::publishDonation_Finish(Block finish, ErrorBlock fail) {
    if (itemCreateType == 9) {
        publishDonationForRequestFinish(std::move(finish), std::move(fail));
    } else {
        publishDonationAndStoryFinish(std::move(finish), std::move(fail));
    }
}

void DonationModel::shareDIYFinish(ResultBlock finish, Block fail) {
    DIYShareWithType(0, std::move(finish), std::move(fail));
}

void DonationModel::reReleaseMyshareFinish(ResultBlock finish, ErrorBlock fail) {
    reReleaseShareWithType(0, std::move(finish), std::move(fail));
}

}  // namespace kv

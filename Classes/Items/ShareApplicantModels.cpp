/*
 * Handles the applications members make for a shared item: listing them, writing to a member,
 * approving one and confirming the pick. A page of applicants is fetched and turned into row
 * objects; a row chosen from it goes back into the approval call, which takes the application id
 * from the row and the delivery details from the share. Successful applications take another path:
 * they arrive already fetched and are only converted into records. The network calls go through
 * the shared NetController and report through a callback that may be empty. Nothing is kept
 * between calls, so the caller holds the rows and the page position.
 */
#include "Items/ShareApplicantModels.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Shell/UserModel.h"
#include "foundation/DateFormatter.h"

namespace kv {

using items::readText;
using items::readTextOrEmpty;

namespace {

// Goes out as tel when the share has no contactPhone, so an approval carries that key in either
// case.
constexpr const char* kPlaceholderPhone = "00797361896";
// Used twice for one refusal: as the tip on screen and as the error given to the callback.
constexpr const char* kIncompleteAddressTip = "地址填写不完整";

items::Text currentUserId() { return ItemModel::currentMemberId(); }

}  // namespace

// Builds one applicant from three levels of the answer: the row itself, its extAppUserInfo and its
// detailAddress. The row's requestId becomes applyLocalID, which approveShareRequest later sends
// back as id, so losing it here would leave an approval without its application.
std::shared_ptr<MoreDonationUserListModle> MoreDonationUserListModle::allocWithRow(const Value& row) {
    auto r = std::make_shared<MoreDonationUserListModle>();
    const Value& ext = items::dictionaryAt(row, "extAppUserInfo");
    r->applyUserNickName = readText(row["nick_name"]);
    r->applyUserName = readText(row["username"]);
    r->applyUserID = readText(row["userId"]);
    r->applyUserImg = readText(row["usr_img"]);
    r->applyName = readText(row["name"]);
    r->applyStory = readText(row["story"]);
    r->applyFromCity = readText(ext["fromCity"]);
    r->applyFromCreateTm = readText(row["createTm"]);
    r->applyTel = readText(row["tel"]);
    r->applyShaReason = readText(row["shaReason"]);
    r->applyState = readText(row["state"]);
    r->applyWhoPays = readText(row["whoPays"]);
    r->applyRecommendValue = readText(ext["recommendValue"]);
    r->applyStars = readText(ext["stars"]);
    // Read as a truth value here, while MoreShareModel keeps its isOrder as text; compare the two
    // with care.
    r->isFaceToFaceShare = items::readTruth(row["isOrder"]);
    r->applyLocalID = readText(row["requestId"]);
    const Value& where = items::dictionaryAt(row, "detailAddress");
    auto address = ItemAddressModel::allocWithSharePlatformNetDict(where);
    // These fields are set after the conversion, so they replace whatever it put there.
    // virtualAddr comes from the nested address, but storeId and storeName come from the row.
    address->virtualAddr = readTextOrEmpty(where["virtualAddr"]);
    address->coordinate = {};
    address->storeId = readTextOrEmpty(row["storeId"]);
    address->storeName = readTextOrEmpty(row["storeName"]);
    r->addressModel = std::move(address);
    return r;
}

// Unset texts print as empty strings, and so does a missing address. applyStars, applyLocalID and
// isFaceToFaceShare are not part of the output.
std::string MoreDonationUserListModle::description() const {
    using items::orEmpty;
    return Value::dictionary({{"applyUserNickName", orEmpty(applyUserNickName)},
                              {"applyUserName", orEmpty(applyUserName)},
                              {"applyUserID", orEmpty(applyUserID)},
                              {"applyUserImg", orEmpty(applyUserImg)},
                              {"applyName", orEmpty(applyName)},
                              {"applyStory", orEmpty(applyStory)},
                              {"applyFromCity", orEmpty(applyFromCity)},
                              {"applyFromCreateTm", orEmpty(applyFromCreateTm)},
                              {"applyTel", orEmpty(applyTel)},
                              {"applyShaReason", orEmpty(applyShaReason)},
                              {"applyState", orEmpty(applyState)},
                              {"applyWhoPays", orEmpty(applyWhoPays)},
                              {"applyRecommendValue", orEmpty(applyRecommendValue)},
                              {"addressModel", addressModel ? addressModel->description() : ""}})
        .description();
}

// The page value is passed on untouched as sPage, so the caller decides where the next page
// starts.
void MoreDonationUserListModle::getUsersForCurrentDonationItemWithPageSize(long pageSize, const Text& shareId,
                                                                          const Value& page, RowsBlock finish) {
    Value p = Value::dictionary({{"sPage", page}, {"pageSize", pageSize}, {"id", items::textValue(shareId)}});
    NetController::sharedNetController()->postType(
        ApiType::Applicants, p, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            // A failure gives an empty list with false, which lets the caller tell it from a page
            // that has no applicants.
            if (operation->error()) {
                finish({}, false);
                return;
            }
            std::vector<std::shared_ptr<MoreDonationUserListModle>> rows;
            for (const Value& row : result.value().valueForKeyPath("res.requestList").asArray())
                rows.push_back(allocWithRow(row));
            finish(rows, true);
        });
}

void MoreDonationUserListModle::sendMessage(const std::string& content, const std::string& title, const Text& userId,
                                            const std::shared_ptr<ItemModel>& item, FlagBlock finish) {
    std::string shown = title;
    // A title given by the caller wins. Otherwise the item's title is put in brackets, so an item
    // called Lamp gives [Lamp]; with no item, or an untitled one, the fixed text is used.
    if (shown.empty()) shown = item && !item->title.empty() ? "[" + item->title + "]" : "(无标题)";
    Value p = Value::dictionary({{"userId", items::textValue(currentUserId())},
                                 {"ticket", UserModel::sharedUser()->ticket().value_or("")},
                                 {"content", content},
                                 {"toUser", items::textValue(userId)},
                                 {"title", shown}});
    // The letter is tied to an item only when one is given: key names the record, and type tells
    // whether that id belongs to a share or a request. The two must be set together.
    if (item) {
        p.set("key", items::textValue(item->itemLocalID));
        p.set("type", item->isDonationsItem() ? "SHA" : "REQ");
    }
    NetController::sharedNetController()->postType(
        ApiType::SendLetter, p, [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            if (finish) finish(!operation->error());
        });
}

// Approves the applicant in row for the given share. Each refusal calls finish with false and an
// error before returning, and nothing is posted in that case.
void MoreDonationUserListModle::approveShareRequest(const Text& shareId,
                                                    const std::shared_ptr<MoreDonationUserListModle>& row,
                                                    const std::shared_ptr<DonationModel>& share,
                                                    const std::optional<Date>& bookTime, ApproveBlock finish) {
    const auto userId = currentUserId();
    // userId, shareId, row and share are dereferenced below, so this test has to come first.
    if (!userId || !row || !share || !items::hasText(shareId)) {
        if (finish) finish(false, Value(), itemRefusal("缺少申请信息"));
        return;
    }
    Value p = Value::dictionary(
        {{"userId", *userId}, {"donationId", *shareId}, {"id", items::textValue(row->applyLocalID)}});
    // A face-to-face share skips the courier check and goes out with order 1. Any other share
    // needs an address complete enough for a courier and goes out with order 0.
    if (share->isFaceToFaceShare) {
        p.set("order", "1");
    } else if (!share->address()->isCompleteForCourier()) {
        Tool::showTipsOnViewWithText(kIncompleteAddressTip);
        if (finish) finish(false, Value(), itemRefusal(kIncompleteAddressTip));
        return;
    } else {
        p.set("order", "0");
    }
    // The named copy keeps the dictionary alive while the loop runs over its entries. They are
    // added for face-to-face shares too, and before whoPay, tel and name, which are therefore
    // written last.
    const Value entries = share->address()->convertToPublishDictionary();
    for (const auto& [key, value] : entries.asDictionary()) p.set(key, value);
    if (share->whoPays) p.set("whoPay", *share->whoPays);
    p.set("tel", share->contactPhone ? *share->contactPhone : std::string(kPlaceholderPhone));
    if (share->receiveName) p.set("name", *share->receiveName);
    // reserveTime is sent only with a booking, while isBooking is sent either way. The pattern
    // uses the 24-hour clock, so five past nine in the evening ends in 21:05:00.
    if (bookTime) {
        p.set("isBooking", true);
        p.set("reserveTime", DateFormatter("yyyy-MM-dd HH:mm:ss").string(*bookTime));
    } else {
        p.set("isBooking", false);
    }
    // An empty reason is left out altogether. The key is spelled with a capital S here, unlike the
    // shaReason read from the rows.
    if (items::hasText(share->shareReason)) p.set("ShaReason", *share->shareReason);
    NetController::sharedNetController()->postType(
        ApiType::ApproveApplication, p,
        [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            // On failure the error is passed on with an empty value; on success the whole answer
            // is passed on with no error.
            if (auto error = operation->error()) {
                finish(false, Value(), error);
            } else {
                finish(true, result.value(), std::nullopt);
            }
        });
}

// --- Successful applications ------------------------------------------------------

std::shared_ptr<MoreShareModel> MoreShareModel::allocWithElement(const Value& e) {
    // The four nested dictionaries are stored whole and then also copied field by field. The
    // copies are taken once, so changing a dictionary later does not update them.
    auto m = std::make_shared<MoreShareModel>();
    m->createTm = readText(e["createTm"]);
    m->name = readText(e["name"]);
    m->reason = readText(e["reason"]);
    m->shaReason = readText(e["shaReason"]);
    m->tel = readText(e["tel"]);
    m->isOrder = readText(e["isOrder"]);
    m->whoPays = readText(e["whoPays"]);
    m->applicationUserInfo = items::dictionaryAt(e, "applicationUserInfo");
    m->detailAddress = items::dictionaryAt(e, "detailAddress");
    m->displayShaInfo = items::dictionaryAt(e, "displayShaInfo");
    m->extAppUserInfo = items::dictionaryAt(e, "extAppUserInfo");
    // The mirrors, which the detail screens read (name, city, the member to report).
    const Value& u = m->applicationUserInfo;
    m->declaration = readText(u["declaration"]);
    m->email = readText(u["email"]);
    m->phone = readText(u["phone"]);
    m->rank = readText(u["rank"]);
    m->true_name = readText(u["true_name"]);
    m->userid = readText(u["userid"]);
    m->username = readText(u["username"]);
    m->usr_img = readText(u["usr_img"]);
    const Value& a = m->detailAddress;
    m->address = readText(a["address"]);
    m->cityId = readText(a["cityId"]);
    m->cityName = readText(a["cityName"]);
    m->districtId = readText(a["districtId"]);
    m->districtName = readText(a["districtName"]);
    m->positionCityCode = readText(a["positionCityCode"]);
    m->positionCityName = readText(a["positionCityName"]);
    m->provinceId = readText(a["provinceId"]);
    m->provinceName = readText(a["provinceName"]);
    const Value& s = m->displayShaInfo;
    m->shaInfo_type = readText(s["_type"]);
    m->shaInfoContent = readText(s["content"]);
    // The share has its own createTm, kept apart from the application's createTm read above.
    m->shaInfoCreateTm = readText(s["createTm"]);
    m->shaInfoDisShareId = readText(s["disShareId"]);
    m->shaInfoFileNames = readText(s["fileNames"]);
    m->firstImgUrl = readText(s["firstImgUrl"]);
    m->shaInfoKey = readText(s["key"]);
    m->shaInfoTitle = readText(s["title"]);
    // Despite its name this holds the share's updateTm; the title is in shaInfoTitle.
    m->updateTmTitle = readText(s["updateTm"]);
    const Value& x = m->extAppUserInfo;
    // A declaration can also come with applicationUserInfo, so this one has a separate field and
    // neither overwrites the other.
    m->userInfoDeclaration = readText(x["declaration"]);
    m->userInfoFlowers = readText(x["flowers"]);
    m->userInfoPoints = readText(x["points"]);
    const Value& level = items::dictionaryAt(x, "userLevelDetail");
    // The level is kept as printed text, not as a dictionary. The nil test leaves the field unset
    // when there is no level, instead of storing the printed form of nil.
    m->userInfoUserLevelDetail = level.isNil() ? std::nullopt : items::Text(level.description());
    m->userInfoIntervalBeg = readText(level["intervalBeg"]);
    m->userInfoIntervalEnd = readText(level["intervalEnd"]);
    m->userInfoLevel = readText(level["level"]);
    m->userInfoLevelName = readText(level["levelName"]);
    m->userInfoLevelState = readText(level["levelState"]);
    return m;
}

// Makes no request: it converts the applications passed in, keeps their order, and calls finish
// before returning, always with true.
void MoreShareModel::requestMoreShareDataSource(ListBlock finish, const Value& applications) {
    std::vector<std::shared_ptr<MoreShareModel>> list;
    for (const Value& element : applications.asArray()) list.push_back(allocWithElement(element));
    if (finish) finish(list, true);
}

// The signed-in member is only checked for, not added, so parameters must already hold everything
// the request needs. The callback's first argument is always an empty value; only the flag carries
// the result, and the error itself is not passed on.
void succeedForShareModel::requestSucceedForShareData(std::function<void(const Value& none, bool success)> finish,
                                                      const Value& parameters) {
    if (!currentUserId()) {
        if (finish) finish(Value(), false);
        return;
    }
    NetController::sharedNetController()->postType(
        ApiType::ConfirmPickedApplicant, parameters,
        [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            if (finish) finish(Value(), !operation->error());
        });
}

}  // namespace kv

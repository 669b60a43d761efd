/*
 * Turns the answer to a deal-detail request into one record of text fields, and posts the letters
 * and shipping reminders that belong to the deal. An answer runs from NetController through
 * allocWithNetDict into the caller's block, with the operation's error deciding between one record
 * and none. Letters and reminders share postFlag, which reduces the outcome to a bool. The
 * member's id and ticket are read from UserModel when a call is made, so a record holds no login
 * state, and isSharer can change its answer when the login changes.
 */
#include "Personal/MyDealDetailsModle.h"

#include <utility>

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Items/ItemModel.h"
#include "Shell/UserModel.h"

namespace kv {

namespace {

// Reads a nested field by key path, such as "shareInfo.title", and gives an empty string when the
// answer is not a dictionary at all.
std::string at(const Value& res, std::string_view path) {
    if (!res.isDictionary()) return {};
    return getRealString(res.valueForKeyPath(path)).stringValue();
}

// Success here means that the operation ended without an error; the mapped result is ignored, so
// nothing in the answer's body reaches the caller. finish may be empty.
void postFlag(int type, Value parameters, MyDealDetailsModle::FlagBlock finish) {
    NetController::sharedNetController()->postType(
        type, std::move(parameters),
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            if (finish) finish(!operation->error());
        });
}

// An empty string stands for nobody logged in; requestMyDealDetailsListData and isSharer test for
// it.
std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }
std::string currentTicket() { return UserModel::sharedUser()->ticket().value_or(""); }

}  // namespace

std::shared_ptr<MyDealDetailsModle> MyDealDetailsModle::allocWithNetDict(const Value& res) {
    auto record = init();
    record->shareInfoFirstImg = at(res, "shareInfo.firstImg");
    record->shareInfoSectionName = at(res, "shareInfo.sectionName");
    record->shareInfoId = at(res, "shareInfo.id");
    record->shareInfoUpdateTm = at(res, "shareInfo.updateTm");
    record->shareInfoCreateTm = at(res, "shareInfo.createTm");
    record->shareInfoShareType = at(res, "shareInfo.shareType");
    record->shareInfoDonationType = at(res, "shareInfo.donationType");
    record->shareInfoTitle = at(res, "shareInfo.title");
    record->sharerImg = at(res, "donator.img");
    record->sharerNickName = at(res, "donator.nickName");
    record->sharerStars = at(res, "donator.stars");
    record->sharerUserId = at(res, "donator.userId");
    record->sharerUserType = at(res, "donator.userType");
    // applicants() calls asArray() on this field, so it keeps its default empty array unless the
    // answer really brings an array.
    if (res.isDictionary() && res["applicants"].isArray()) record->applysArray = res["applicants"];
    record->applyNum = at(res, "applyNum");
    record->commentNum = at(res, "commentNum");
    record->shareState = at(res, "state");
    record->auctionEndTime = at(res, "auctionEndTime");
    record->waybills = at(res, "waybills");
    record->flag = at(res, "flag");
    record->applyState = at(res, "applyState");
    record->isOrder = at(res, "isOrder");
    record->hasReminded = at(res, "hasReminded");
    return record;
}

void MyDealDetailsModle::requestMyDealDetailsListData(ListBlock finish, const Value& parameters) {
    // The id is just checked here, not added: the caller puts userId and ticket into parameters
    // itself. On this path finish runs before the method returns, so the caller must be ready for
    // it by then.
    if (currentUserId().empty()) {
        // Refused without sending, but the caller still hears of it.
        if (finish) finish({}, false);
        return;
    }
    NetController::sharedNetController()->postType(
        ApiType::DealDetail, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (operation->error()) {
                finish({}, false);
                return;
            }
            finish({allocWithNetDict(result.value()["res"])}, true);
        });
}

void MyDealDetailsModle::sendMyDetailMessage(const std::string& text, const std::string& title,
                                             const std::string& userId, FlagBlock finish) {
    sendMessage(text, title, userId, nullptr, std::move(finish));
}

void MyDealDetailsModle::sendMessage(const std::string& text, const std::string& title, const std::string& userId,
                                     const std::shared_ptr<ItemModel>& item, FlagBlock finish) {
    std::string shownTitle = title;
    if (shownTitle.empty()) shownTitle = item ? "[" + item->title + "]" : "(无标题)";
    Value parameters = Value::dictionary({{"userId", currentUserId()},
                                          {"title", shownTitle},
                                          {"content", text},
                                          {"toUser", userId},
                                          {"ticket", currentTicket()}});
    // Has to happen before parameters is moved into postFlag. An item without an id still sends
    // "key", as an empty string.
    if (item) {
        parameters.set("key", item->itemLocalID.value_or(""));
        parameters.set("type", item->isDonationsItem() ? "SHA" : "REQ");
    }
    postFlag(ApiType::SendLetter, std::move(parameters), std::move(finish));
}

// Neither reads nor updates hasReminded; the caller checks it first and sets it after a success.
void MyDealDetailsModle::RemindDeliverGoods(const std::string& shareId, FlagBlock finish) {
    postFlag(ApiType::RemindToShip,
             Value::dictionary({{"userId", currentUserId()}, {"id", shareId}, {"ticket", currentTicket()}}),
             std::move(finish));
}

bool MyDealDetailsModle::isSharer() const {
    const std::string me = currentUserId();
    // Without the empty test, a record lacking donator.userId would match a visitor who is not
    // logged in, since both ids are then empty.
    return !me.empty() && sharerUserId == me;
}

Value MyDealDetailsModle::convertToDictionary() const {
    Value dictionary = Value::dictionary();
    // The table holds pointers to the members, so nothing is copied until a field is set. Keys are
    // the field names used here, not the answer's: its "state" comes out as "shareState". Empty
    // fields are left out, so a record with just applyNum "3" gives one entry.
    const std::pair<const char*, const std::string*> fields[] = {
        {"sharerUserType", &sharerUserType},   {"sharerUserId", &sharerUserId},
        {"sharerNickName", &sharerNickName},   {"sharerImg", &sharerImg},
        {"sharerStars", &sharerStars},         {"shareInfoFirstImg", &shareInfoFirstImg},
        {"shareInfoSectionName", &shareInfoSectionName}, {"shareInfoId", &shareInfoId},
        {"shareInfoUpdateTm", &shareInfoUpdateTm}, {"shareInfoCreateTm", &shareInfoCreateTm},
        {"shareInfoShareType", &shareInfoShareType}, {"shareInfoDonationType", &shareInfoDonationType},
        {"shareInfoTitle", &shareInfoTitle}};
    for (const auto& [key, field] : fields)
        if (!field->empty()) dictionary.set(key, *field);
    if (!applysArray.empty()) dictionary.set("applysArray", applysArray);
    const std::pair<const char*, const std::string*> tail[] = {
        {"applyNum", &applyNum}, {"commentNum", &commentNum}, {"shareState", &shareState},
        {"auctionEndTime", &auctionEndTime}, {"waybills", &waybills}, {"flag", &flag},
        {"applyState", &applyState}, {"isOrder", &isOrder}, {"hasReminded", &hasReminded}};
    for (const auto& [key, field] : tail)
        if (!field->empty()) dictionary.set(key, *field);
    return dictionary;
}

std::string MyDealDetailsModle::description() const { return convertToDictionary().description(); }

}  // namespace kv

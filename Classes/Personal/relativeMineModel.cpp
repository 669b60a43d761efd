/*
 * Builds records from the service's answers and sends the requests that fill, confirm or clear
 * them. The two list requests hand each row to a matching factory, which copies fields by key and
 * leaves the others at their defaults. The confirm and clear requests share postFlag, because they
 * report just success or an error. All of them take the user id from the shared UserModel and post
 * through the shared NetController, so the caller's block runs when the connection answers.
 */
#include "Personal/relativeMineModel.h"

#include <utility>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Shell/UserModel.h"
#include "foundation/UserDefaults.h"

namespace kv {

namespace {

// Gives an empty string when the value is no dictionary, so a nested entry can be passed in
// without testing it first.
std::string text(const Value& dictionary, const char* key) {
    if (!dictionary.isDictionary()) return {};
    return getRealString(dictionary[key]).stringValue();
}

// An empty dictionary counts as absent here, and the record's fields for that part then keep their
// defaults.
bool filled(const Value& dictionary) { return dictionary.isDictionary() && !dictionary.asDictionary().empty(); }

// Without a user id this is an empty string, so "userId" is still present in the parameters, with
// no text in it.
std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }

// Without "userInfo" in the entry the record's itemOwner is left as it was.
void readOwner(relativeMineModel& record, const Value& entry) {
    if (entry.isDictionary() && entry.contains("userInfo"))
        record.itemOwner = UserModel::allocWithNetDictionary(entry["userInfo"]);
}

// A stored last-seen time, when it is a text of at least one character.
std::optional<std::string> lastSeen(const char* key) {
    const Value stored = UserDefaults::standard()->objectForKey(key);
    if (!stored.isString() || stored.asString().empty()) return std::nullopt;
    return stored.asString();
}

// Success means that the connection carries no error; the body of the answer is not read. The
// request goes out even when finish is empty, as the block is tested on the answer.
void postFlag(int type, Value parameters, relativeMineModel::FlagBlock finish) {
    NetController::sharedNetController()->postType(
        type, std::move(parameters),
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            if (!finish) return;
            if (auto error = operation->error())
                finish(false, error);
            else
                finish(true, std::nullopt);
        });
}

}  // namespace

// The fields of a notice and those of the content it refers to come from two levels: the entry
// itself and its "shareInfo".
std::shared_ptr<relativeMineModel> relativeMineModel::allocWithNoticeDict(const Value& entry) {
    auto record = std::make_shared<relativeMineModel>();
    readOwner(*record, entry);
    record->content = text(entry, "content");
    record->keyWord = text(entry, "keyWord");
    record->replyType = text(entry, "replyType");
    record->createTime = text(entry, "createTm");
    const Value& share = entry["shareInfo"];
    if (filled(share)) {
        record->shareInfo_ID = text(share, "id");
        record->shareInfo_title = text(share, "title");
        record->shareInfo_story = text(share, "story");
        record->shareInfo_firstImg = text(share, "firstImg");
        // Kept as the raw Value, while the other share fields are turned into text.
        record->shareInfo_imgs = share["imgs"];
        // The type is read from "sectionName", so a search for the field's own name in the answer
        // finds nothing.
        record->shareInfo_shareType = text(share, "sectionName");
        record->shareInfo_createTm = text(share, "createTm");
        record->shareInfo_updateTm = text(share, "updateTm");
    }
    return record;
}

// Here createTime is filled from "updateTm", whereas a notice fills it from "createTm"; code that
// shows or sorts by it gets a different time for the two kinds of record.
std::shared_ptr<relativeMineModel> relativeMineModel::allocWithHandOverDict(const Value& entry) {
    auto record = std::make_shared<relativeMineModel>();
    record->sendModelId = text(entry, "id");
    record->wayBill = text(entry, "waybill");
    record->donationType = text(entry, "donationType");
    record->sendTitle = text(entry, "title");
    record->firstImg = text(entry, "firstImg");
    readOwner(*record, entry);
    record->content = text(entry, "content");
    record->createTime = text(entry, "updateTm");
    const Value& detail = entry["detailInfo"];
    if (filled(detail)) {
        record->detailInfo_Id = text(detail, "id");
        record->detailInfo_realName = text(detail, "realName");
        record->detailInfo_phone = text(detail, "phone");
        // Needs no test of its own: if it is no dictionary, text() makes every address field below
        // empty.
        const Value& address = detail["detailAddress"];
        // Written through directly, so a new record must already hold an address object.
        auto& to = *record->addressModel;
        to.cityId = text(address, "cityId");
        to.cityName = text(address, "cityName");
        to.districtId = text(address, "districtId");
        to.districtName = text(address, "districtName");
        to.provinceId = text(address, "provinceId");
        to.address = text(address, "address");
        to.provinceName = text(address, "provinceName");
        to.positionCityCode = text(address, "positionCityCode");
        to.positionCityName = text(address, "positionCityName");
    }
    return record;
}

// Copies from paging just the keys that are present, so a first page can leave out "minTm". The
// flag travels as the text "true" or "false", not as a boolean.
void relativeMineModel::requestRelativeMineDataWithDictionay(const Value& paging, bool relative, NoticeBlock finish) {
    Value parameters = Value::dictionary({{"userId", currentUserId()}});
    for (const char* key : {"pageSize", "minTm"})
        if (paging.contains(key)) parameters.set(key, paging[key]);
    parameters.set("isRelated", relative ? "true" : "false");
    for (const char* key : {"relatedTm", "atMeTm"})
        if (paging.contains(key)) parameters.set(key, paging[key]);
    NetController::sharedNetController()->postType(
        ApiType::NoticeList, std::move(parameters),
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                // On failure the block gets an empty list and two empty counts, so the error has
                // to be looked at before the counts.
                finish({}, error, Value(), Value());
                return;
            }
            const Value& res = result.value()["res"];
            Records list;
            // These stay empty when "res" is no dictionary; finish is then still called, with an
            // empty list and no error.
            Value atMe, related;
            if (res.isDictionary()) {
                atMe = res["atMeNum"];
                related = res["relatedNum"];
                if (res["replies"].isArray())
                    for (const Value& entry : res["replies"].asArray()) list.push_back(allocWithNoticeDict(entry));
            }
            finish(list, std::nullopt, atMe, related);
        });
}

void relativeMineModel::requestWaitForDonationDataWithType(const std::string& queryType, const std::string& sPage,
                                                           ListBlock finish) {
    Value parameters = Value::dictionary({{"userId", currentUserId()}, {"sPage", sPage.empty() ? "1" : sPage}});
    // Left out altogether when empty, rather than sent as an empty text.
    if (!queryType.empty()) parameters.set("queryType", queryType);
    parameters.set("pageSize", "20");
    NetController::sharedNetController()->postType(
        ApiType::HandOverList, std::move(parameters),
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish({}, error);
                return;
            }
            Records list;
            const Value& res = result.value()["res"];
            // "res" is itself the array of rows here, while in the notices' answer the rows lie
            // under "replies".
            if (res.isArray())
                for (const Value& entry : res.asArray()) list.push_back(allocWithHandOverDict(entry));
            finish(list, std::nullopt);
        });
}

void relativeMineModel::requestConfirmForDonationDataWithType(const std::string& type, const std::string& cheakId,
                                                              const std::string& wayBill, FlagBlock finish) {
    if (type.empty() || cheakId.empty()) {
        // Nothing to confirm; the caller still hears of it and ends its loading.
        if (finish) finish(false, itemRefusal("缺少发货记录"));
        return;
    }
    Value parameters = Value::dictionary({{"userId", currentUserId()}, {"type", type}, {"id", cheakId}});
    // A waybill that fails the test does not stop the confirmation; it is sent without one.
    if (Tool::isWayBill(wayBill)) parameters.set("waybill", wayBill);
    postFlag(ApiType::ConfirmHandOver, std::move(parameters), std::move(finish));
}

void relativeMineModel::removeNotificationAllDataFromViewWith(bool relative, FlagBlock finish) {
    Value parameters = Value::dictionary({{"userId", currentUserId()}, {"isRelated", relative ? "true" : "false"}});
    // Both stored times are sent whatever the value of relative, and a time that was not stored is
    // left out.
    if (auto atMe = lastSeen("replyMineNotificationCreatTm")) parameters.set("atMeTm", *atMe);
    if (auto related = lastSeen("replyRelativeNotificationCreatTm")) parameters.set("relatedTm", *related);
    postFlag(ApiType::ClearNotices, std::move(parameters), std::move(finish));
}

}  // namespace kv

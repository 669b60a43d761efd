/*
 * Sends the two list requests and the deletion, and turns list answers into records. Both list
 * requests go through one sender that posts the parameters, applies the reader it was handed to
 * "res", and calls the block with either the records or an error. The two readers share one loop
 * over "shares" and differ in where they find the other party and in the fail flag. Deletion
 * bypasses that path and hands back the whole answer. The user id comes from the shared user at
 * the moment of sending.
 */
#include "Personal/MyshareAndSupplyModel.h"

#include <utility>

#include "Foundation/ApiTypes.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Items/ItemModel.h"
#include "Shell/UserModel.h"

namespace kv {

namespace {

// A value that is no dictionary gives an empty string, so nested values can be passed in without a
// check first.
std::string text(const Value& dictionary, const char* key) {
    if (!dictionary.isDictionary()) return {};
    return getRealString(dictionary[key]).stringValue();
}

// Without usable info the share fields keep their empty defaults. The row itself still goes into
// the page, with its deal fields filled.
void readShareInfo(MyshareAndSupplyModel& record, const Value& info) {
    if (!info.isDictionary() || info.asDictionary().empty()) return;
    record.shareID = text(info, "id");
    record.shareTitle = text(info, "title");
    record.firstImg = text(info, "firstImg");
    record.createTm = text(info, "createTm");
    record.sectionName = text(info, "sectionName");
    record.donationType = text(info, "donationType");
    record.shareType = text(info, "shareType");
    record.approvaReason = text(info, "approvaReason");
}

// These fields sit on the entry beside "shareInfo", not inside it, so the entry itself must be
// passed here.
void readDealFields(MyshareAndSupplyModel& record, const Value& entry) {
    record.auctionEndTime = text(entry, "auctionEndTime");
    record.state = text(entry, "state");
    record.extraState = text(entry, "flag");
    record.applyId = text(entry, "applyId");
}

// Keeps two outcomes apart: nullopt for an answer that can't be read, and an empty vector for a
// page without rows. Callers report the first as an error and the second as a normal page.
template <class Read>
std::optional<MyshareAndSupplyModel::Records> readPage(const Value& res, Read read) {
    if (!res.isDictionary()) return std::nullopt;
    MyshareAndSupplyModel::Records records;
    const Value& shares = res["shares"];
    // A "res" without a "shares" array counts as an empty page, not as an error.
    if (!shares.isArray()) return records;
    for (const Value& entry : shares.asArray()) {
        auto record = MyshareAndSupplyModel::init();
        readShareInfo(*record, entry["shareInfo"]);
        // The list's own reader gets the whole entry, because "applicant" and "donator" are
        // siblings of "shareInfo".
        read(*record, entry);
        readDealFields(*record, entry);
        records.push_back(std::move(record));
    }
    return records;
}

Error unreadableAnswer() {
    return Error(kKovantoErrorDomain, kKovantoErrorUnreadableAnswer, "服务器返回数据有误");
}

// Sends a list request and hands over its page; an answer without a "res"
// object is reported as an unreadable answer, so the list ends its loading.
void requestPage(int type, Value parameters,
                 std::optional<MyshareAndSupplyModel::Records> (*read)(const Value&),
                 MyshareAndSupplyModel::ListBlock finish) {
    // The reader is a plain function pointer, so the closure can copy it freely; the block is
    // moved in because it is needed just once.
    NetController::sharedNetController()->postType(
        type, std::move(parameters),
        [read, finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation,
                                           const MappedValue& result) {
            // Calling an empty std::function would throw, so without a block the answer is
            // dropped.
            if (!finish) return;
            // The connection's error is checked before the result is read, so a failed request
            // reports its own error and not an unreadable answer.
            if (auto error = operation->error()) {
                finish({}, error);
                return;
            }
            std::optional<MyshareAndSupplyModel::Records> records = read(result.value()["res"]);
            if (!records) {
                finish({}, unreadableAnswer());
                return;
            }
            finish(*records, std::nullopt);
        });
}

// A missing id becomes an empty string; the list requests are still sent with it.
std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }

}  // namespace

std::optional<MyshareAndSupplyModel::Records> MyshareAndSupplyModel::recordsOfMyShares(const Value& res) {
    return readPage(res, [](MyshareAndSupplyModel& record, const Value& entry) {
        const Value& applicants = entry["applicant"];
        // With no applicants yet, the name and id stay empty and moreThanOne stays false.
        if (applicants.isArray() && !applicants.asArray().empty()) {
            record.nickName = text(applicants.asArray().front(), "nickName");
            record.userId = text(applicants.asArray().front(), "userId");
            // The row carries the first applicant alone; this flag tells that there are others.
            // One applicant gives false, two or more give true.
            record.moreThanOne = applicants.asArray().size() >= 2;
        }
        record.auctionFailState = text(entry, "failFlag");
    });
}

std::optional<MyshareAndSupplyModel::Records> MyshareAndSupplyModel::recordsOfMyApplications(const Value& res) {
    return readPage(res, [](MyshareAndSupplyModel& record, const Value& entry) {
        const Value& donator = entry["donator"];
        // No check on "donator" is needed: if it is missing or no dictionary, both texts come out
        // empty.
        record.nickName = text(donator, "nickName");
        record.userId = text(donator, "userId");
    });
}

void MyshareAndSupplyModel::requestMyShareListDataType(const std::string& type, const std::string& sPage,
                                                       ListBlock finish) {
    requestPage(ApiType::MyShareRows,
                Value::dictionary(
                    {{"userId", currentUserId()}, {"type", type}, {"pageSize", "10"}, {"sPage", sPage}}),
                &recordsOfMyShares, std::move(finish));
}

void MyshareAndSupplyModel::requestMySupplyListDataTypeSPage(const std::string& sPage, ListBlock finish) {
    requestPage(ApiType::MyApplicationRows,
                Value::dictionary({{"userId", currentUserId()}, {"pageSize", "10"}, {"sPage", sPage}}),
                &recordsOfMyApplications, std::move(finish));
}

void MyshareAndSupplyModel::deleteShareWithType(const std::string& /*type*/, const std::string& shareId,
                                                DeleteBlock finish) {
    // An empty id is refused without a request. The block then runs before this function returns,
    // unlike the answer of a sent request.
    if (shareId.empty()) {
        if (finish) finish(itemRefusal("缺少分享编号"), Value());
        return;
    }
    // Unlike the list requests, the deletion also carries the user's ticket.
    Value parameters = Value::dictionary({{"type", "SHA"},
                                          {"donationId", shareId},
                                          {"userId", currentUserId()},
                                          {"ticket", UserModel::sharedUser()->ticket().value_or("")}});
    NetController::sharedNetController()->postType(
        ApiType::DeleteMyShare, std::move(parameters),
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(error, Value());
            } else {
                finish(std::nullopt, result.value());
            }
        });
}

Value MyshareAndSupplyModel::convertToDictionary() const {
    Value dictionary = Value::dictionary();
    // The table points at the record's own strings, so nothing is copied until a non-empty field
    // is set. A field missing from this table, such as applyId or extraState, doesn't show in
    // description() either.
    const std::pair<const char*, const std::string*> fields[] = {
        {"shareTitle", &shareTitle}, {"state", &state},       {"createTm", &createTm},
        {"approvaReason", &approvaReason}, {"shareID", &shareID}, {"firstImg", &firstImg},
        {"nickName", &nickName},     {"userId", &userId},     {"auctionEndTime", &auctionEndTime},
        {"sectionName", &sectionName}};
    for (const auto& [key, field] : fields)
        if (!field->empty()) dictionary.set(key, *field);
    return dictionary;
}

std::string MyshareAndSupplyModel::description() const { return convertToDictionary().description(); }

}  // namespace kv

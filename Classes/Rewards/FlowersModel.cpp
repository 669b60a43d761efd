/*
 * Turns answers of the board services into FlowersModel rows. Each public request hands request()
 * a small build function; the envelope's "res" goes through it once the post has succeeded, and
 * the rows reach the caller's completion with true, while a failed post gives an empty list and
 * false. The builders rest on fill(), which copies the keys it is told to copy, so two requests
 * can map the same field from different keys. No state is kept between calls.
 */
#include "Rewards/FlowersModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/RecordRegistry.h"

namespace kv {

namespace {

// Set up during static initialization, before main() uses the model. It names just two fields,
// apart from the key tables that the requests below pass to fill().
const RecordRegistration<FlowersModel> kFlowersRecord("FlowersModel", "",
                                                      [](RecordClassBuilder<FlowersModel>& c) {
                                                          c.text("flowers", &FlowersModel::flowers);
                                                          c.text("point", &FlowersModel::point);
                                                      });

using Field = std::string FlowersModel::*;

// Reads one key as a string. A row that is not a dictionary gives an empty string instead of being
// indexed, so callers may pass whatever the service put in a row's place.
std::string text(const Value& row, std::string_view key) {
    return row.isDictionary() ? getRealString(row[key]).stringValue() : std::string();
}

// Builds a record from pairs of member pointer and key. Fields left out of the list stay empty,
// and isFriends stays false unless withFriend is set. The result is never null: a row of the wrong
// shape still yields a blank record.
std::shared_ptr<FlowersModel> fill(const Value& row, std::initializer_list<std::pair<Field, const char*>> fields,
                                   bool withFriend) {
    auto record = std::make_shared<FlowersModel>();
    for (auto [field, key] : fields) (*record).*field = text(row, key);
    if (withFriend) record->isFriends = row.isDictionary() && row["isFriend"].boolValue();
    return record;
}

// The points and carbon boards share this mapping. LeaderBoardScreen sends the last row's rank and
// userCount back when it asks for a later page, so dropping either key here would break its
// paging.
std::shared_ptr<FlowersModel> boardRow(const Value& row) {
    return fill(row,
                {{&FlowersModel::userId, "userId"},
                 {&FlowersModel::nickName, "nickName"},
                 {&FlowersModel::usrImg, "usr_img"},
                 {&FlowersModel::fromCity, "fromCity"},
                 {&FlowersModel::userCount, "userCount"},
                 {&FlowersModel::rank, "rank"}},
                true);
}

// Posts and builds the list from a successful envelope.
void request(int type, const Value& parameters, FlowersModel::Completion completion,
             std::function<FlowersModel::List(const Value& res)> build) {
    // The callback owns both functions, since it can run after request() has returned.
    NetController::sharedNetController()->postType(
        type, parameters,
        [completion = std::move(completion), build = std::move(build)](const std::shared_ptr<NetConnection>& operation,
                                                                       const MappedValue& result) {
            // Without a completion there is nobody to receive the rows, so the answer is dropped
            // before anything is built.
            if (!completion) return;
            if (operation->error()) {
                completion({}, false);
                return;
            }
            // Success means that the post had no error, not that rows came: a "res" of an
            // unexpected shape still reports true, with whatever the builder makes of it.
            completion(build(result.value()["res"]), true);
        });
}

// Builds one page of the points or carbon board. A first page with 10 ranked rows gives 11
// records, the member's own row at index 0; a later page with 10 rows gives 10.
FlowersModel::List rankedPage(const Value& res, bool firstRequest) {
    FlowersModel::List list;
    if (!res.isDictionary()) return list;
    // The own row is added even when "currUserRankInfo" is no dictionary; it is then a blank
    // record. Callers can therefore count on index 0 being the member's row whenever a first page
    // has any rows.
    if (firstRequest) list.push_back(boardRow(res["currUserRankInfo"]));
    if (res["userRankInfo"].isArray())
        for (const Value& row : res["userRankInfo"].asArray()) list.push_back(boardRow(row));
    return list;
}

}  // namespace

// Maps the widest set of keys. "count" goes to count here, unlike in requestFlowersAndRanking,
// where it goes to flowers.
std::shared_ptr<FlowersModel> FlowersModel::initWithDictionary(const Value& d) {
    return fill(d,
                {{&FlowersModel::userId, "userId"},
                 {&FlowersModel::userName, "userName"},
                 {&FlowersModel::nickName, "nickName"},
                 {&FlowersModel::usrImg, "usr_img"},
                 {&FlowersModel::createAt, "createAt"},
                 {&FlowersModel::updateAt, "updateAt"},
                 {&FlowersModel::flowers, "flowers"},
                 {&FlowersModel::point, "point"},
                 {&FlowersModel::count, "count"},
                 {&FlowersModel::currUserRank, "currUserRank"},
                 {&FlowersModel::fromCity, "fromCity"},
                 {&FlowersModel::userCount, "userCount"},
                 {&FlowersModel::rank, "rank"}},
                true);
}

// Here "res" is itself the array of rows, with no separate row for the member. Any other shape
// gives an empty list that still counts as a success.
void FlowersModel::requestFlowersDataSource(Completion completion, const Value& parameters) {
    request(ApiType::FlowerBoard, parameters, std::move(completion), [](const Value& res) {
        List list;
        if (res.isArray()) {
            for (const Value& row : res.asArray())
                list.push_back(fill(row,
                                    {{&FlowersModel::userId, "userId"},
                                     {&FlowersModel::userName, "userName"},
                                     {&FlowersModel::nickName, "nickName"},
                                     {&FlowersModel::usrImg, "usr_img"},
                                     {&FlowersModel::flowers, "flowers"},
                                     {&FlowersModel::currUserRank, "currUserRank"},
                                     {&FlowersModel::createAt, "createAt"},
                                     {&FlowersModel::updateAt, "updateAt"},
                                     {&FlowersModel::fromCity, "fromCity"},
                                     {&FlowersModel::rank, "rank"}},
                                    true));
        }
        return list;
    });
}

// The lambda keeps a copy of firstRequest, because the answer does not say which page it is and
// rankedPage needs to know.
void FlowersModel::requestRankingDataSource(Completion completion, const Value& parameters, bool firstRequest) {
    request(ApiType::PointsBoard, parameters, std::move(completion),
            [firstRequest](const Value& res) { return rankedPage(res, firstRequest); });
}

void FlowersModel::requestCarbonDischargeDataSource(Completion completion, const Value& parameters,
                                                    bool firstRequest) {
    request(ApiType::CarbonBoard, parameters, std::move(completion),
            [firstRequest](const Value& res) { return rankedPage(res, firstRequest); });
}

// The list holds exactly one record, blank if "res" is no dictionary, so a caller may read the
// first element after a success but not after a failure, when the list is empty. isFriends stays
// false.
void FlowersModel::requestFlowersAndRanking(const Value& parameters, Completion completion) {
    request(ApiType::MyBoardPlace, parameters, std::move(completion), [](const Value& res) {
        return List{fill(res,
                         {{&FlowersModel::userId, "userId"},
                          {&FlowersModel::userName, "userName"},
                          {&FlowersModel::nickName, "nickName"},
                          {&FlowersModel::usrImg, "usr_img"},
                          {&FlowersModel::flowers, "count"},
                          {&FlowersModel::currUserRank, "currUserRank"},
                          {&FlowersModel::createAt, "createAt"},
                          {&FlowersModel::updateAt, "updateAt"}},
                         false)};
    });
}

}  // namespace kv

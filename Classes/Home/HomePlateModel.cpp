/*
 * Turns the channel-list answer into records and handles two local files: the raw answer and the
 * member's chosen channel. A request passes through two wrappers: postHomeRequest reduces the
 * outcome to an answer or an error, and postChannelRequest reduces the error to a yes or no.
 * requestHomePlateList caches a good answer before it builds the list from it. A choice can be
 * made from a cached element or from a record, and store() and stored() must agree on its five
 * keys.
 */
#include "Home/HomePlateModel.h"

#include <utility>

#include "Foundation/ApiTypes.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/NetController.h"
#include "Items/ItemReadings.h"
#include "Shell/UserModel.h"

namespace kv {
// The channel's own texts come from the element, but the six counters come from "res" and belong
// to the member. With three channels and an "atMeNum" of 5, all three records hold 5, so adding
// them up over the list would count the same items three times.
std::shared_ptr<HomePlateModel> HomePlateModel::allocWithNetDict(const Value& element, const Value& res) {
    auto plate = std::make_shared<HomePlateModel>();
    plate->code = items::readText(element["code"]);
    plate->channelColor = items::readText(element["color"]);
    plate->icon = items::readText(element["icon"]);
    plate->channelId = items::readText(element["id"]);
    plate->name = items::readText(element["name"]);
    plate->introduce = items::readText(element["introduce"]);
    plate->innerImg = items::readText(element["innerImg"]);
    plate->detailInfo = items::readText(element["detailInfo"]);
    // The member's counters, the same in every channel of one answer.
    plate->atMeNum = items::readText(res["atMeNum"]);
    plate->unreadMsgNum = items::readText(res["unreadMsgNum"]);
    plate->waitStarNum = items::readText(res["waitStarNum"]);
    plate->waitToSendNum = items::readText(res["waitToSendNum"]);
    plate->applyStarNum = items::readText(res["applyStarNum"]);
    plate->waitShareNum = items::readText(res["waitShareNum"]);
    return plate;
}

void HomePlateModel::requestHomePlateList(const std::string& atMeTm, const std::string& relatedTm, Finish finish) {
    // A user without an id is sent as an empty "userId"; the request still goes out.
    const Value parameters = Value::dictionary({{"atMeTm", atMeTm},
                                                {"relatedTm", relatedTm},
                                                {"userId", UserModel::sharedUser()->userId().value_or("")}});
    postChannelRequest(ApiType::ChannelList, parameters, [finish = std::move(finish)](const Value& answer, bool ok) {
            if (!ok) {
                if (finish) finish({}, false);
                return;
            }
            // The whole answer is saved before the list is built, so cachedChannelList can later
            // read the channels under the service's own keys.
            CFileOperate().saveDictionaryToFile(answer, Value(kChannelInfoCacheFile));
            std::vector<std::shared_ptr<HomePlateModel>> list;
            const Value& res = answer["res"];
            // A "channelInfo" that is not an array still ends in yes with an empty list. Elements
            // that are not dictionaries are skipped, so the list can be shorter than the array.
            if (res["channelInfo"].isArray()) {
                for (const Value& element : res["channelInfo"].asArray()) {
                    if (element.isDictionary()) list.push_back(allocWithNetDict(element, res));
                }
            }
            if (finish) finish(list, true);
        });
}

Value HomePlateModel::convertToDictionary() const {
    Value dictionary = Value::dictionary();
    // The keys are the field names, not the service's: "color" and "id" become "channelColor" and
    // "channelId", so the result does not read back fully through allocWithNetDict. A new field
    // must be added to this table to show up in description().
    const std::pair<const char*, const std::optional<std::string>*> fields[] = {
        {"code", &code},
        {"channelColor", &channelColor},
        {"icon", &icon},
        {"channelId", &channelId},
        {"name", &name},
        {"introduce", &introduce},
        {"innerImg", &innerImg},
        {"atMeNum", &atMeNum},
        {"detailInfo", &detailInfo},
        {"unreadMsgNum", &unreadMsgNum},
        {"waitStarNum", &waitStarNum},
        {"waitToSendNum", &waitToSendNum},
        {"applyStarNum", &applyStarNum},
        {"waitShareNum", &waitShareNum},
    };
    for (const auto& [key, field] : fields) {
        if (*field) dictionary.set(key, **field);
    }
    return dictionary;
}

std::optional<ChannelChoice> ChannelChoice::stored() {
    const Value file = CFileOperate().getDctionaryFromFile(Value(kChoosePlateInfoFile));
    if (!file.isDictionary() || file.empty()) return std::nullopt;
    ChannelChoice choice;
    choice.channelCode = file["channelCode"].stringValue();
    choice.channelId = file["channelId"].stringValue();
    choice.channelName = file["channelName"].stringValue();
    choice.channelIntroduce = file["channelIntroduce"].stringValue();
    choice.channelImg = file["channelImg"].stringValue();
    return choice;
}

ChannelChoice ChannelChoice::fromCacheElement(const Value& element) {
    auto text = [&](const char* key) { return items::readText(element[key]).value_or(""); };
    // The values are matched to the members by position and all are strings, so a changed member
    // order in ChannelChoice would mix them up without a compile error.
    return ChannelChoice{text("code"), text("id"), text("name"), text("introduce"), text("innerImg")};
}

ChannelChoice ChannelChoice::fromRecord(const HomePlateModel& plate) {
    return ChannelChoice{plate.code.value_or(""), plate.channelId.value_or(""), plate.name.value_or(""),
                         plate.introduce.value_or(""), plate.innerImg.value_or("")};
}

bool ChannelChoice::store() const {
    return CFileOperate().saveDictionaryToFile(Value::dictionary({{"channelCode", channelCode},
                                                                  {"channelId", channelId},
                                                                  {"channelName", channelName},
                                                                  {"channelIntroduce", channelIntroduce},
                                                                  {"channelImg", channelImg}}),
                                               Value(kChoosePlateInfoFile));
}

void postHomeRequest(int type, const Value& parameters,
                     std::function<void(const Value& answer, const std::optional<Error>& error)> answered) {
    NetController::sharedNetController()->postType(
        type, parameters,
        [answered = std::move(answered)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!answered) return;
            const Value& answer = result.value();
            // The connection's error is tested before the body, so a failed request hands on no
            // part of its answer.
            if (std::optional<Error> error = operation->error()) {
                answered(Value(), error);
                return;
            }
            // A reply that arrived but is not a dictionary becomes an error too, so an answer
            // passed on without an error is always a dictionary.
            if (!answer.isDictionary()) {
                answered(Value(), Error("KovantoErrorDomain", 1000, "数据解析失败"));
                return;
            }
            answered(answer, std::nullopt);
        });
}

void postChannelRequest(int type, const Value& parameters, std::function<void(const Value& answer, bool ok)> answered) {
    postHomeRequest(type, parameters,
                    [answered = std::move(answered)](const Value& answer, const std::optional<Error>& error) {
                        if (answered) answered(answer, !error);
                    });
}

Value cachedChannelList() {
    const Value cache = CFileOperate().getDctionaryFromFile(Value(kChannelInfoCacheFile));
    const Value& list = cache.valueForKeyPath("res.channelInfo");
    // The list is returned by value, since the cache it comes from ends with this function.
    return list.isArray() ? list : Value::array();
}

}  // namespace kv

/*
 * Turns a channel header answer into a flat record, sends the two channel requests and writes a
 * record back to a dictionary. requestPlateChannelInfo passes the answer's "res" to allocWithRes
 * and hands the record over as a list of one, while requestSignInResult passes its answer on
 * unread. Text fields are optional, and convertToDictionary leaves the unset ones out. Both
 * requests take the login state from the shared UserModel at the moment of the call.
 */
#include "Home/PlateChannelModel.h"

#include <utility>

#include "Foundation/ApiTypes.h"
#include "Home/HomePlateModel.h"
#include "Items/ItemReadings.h"
#include "Shell/UserModel.h"

namespace kv {
std::shared_ptr<PlateChannelModel> PlateChannelModel::allocWithRes(const Value& res) {
    auto model = std::make_shared<PlateChannelModel>();
    model->hasSigned = items::readText(res["hasSigned"]);
    model->donationNum = items::readText(res["donationNum"]);
    model->hotCondition = items::readText(res["hotCondition"]);
    model->relationNum = items::readText(res["relationNum"]);
    model->simpleTemplates = res["simpleTemplates"];
    model->activeNum = items::readText(res["activeNum"]);
    model->hotNum = items::readText(res["hotNum"]);
    model->starNum = items::readText(res["starNum"]);
    const Value& managers = res["boardManagerInfo"];
    // The first manager alone is read. With a missing or empty list the moderator's fields stay
    // unset, so a reader must expect them without a value.
    if (managers.isArray() && !managers.empty()) {
        const Value& user = managers[std::size_t{0}]["simpleUserInfo"];
        model->img = items::readText(user["img"]);
        model->nickName = items::readText(user["nickName"]);
        model->userId = items::readText(user["userId"]);
        const Value& level = user["userLevelDetail"];
        model->intervalBeg = items::readText(level["intervalBeg"]);
        model->intervalEnd = items::readText(level["intervalEnd"]);
        model->level = items::readText(level["level"]);
        model->levelName = items::readText(level["levelName"]);
        model->levelState = items::readText(level["levelState"]);
    }
    // The channel's id is under "id" here but kept as channelId, apart from userId, which is the
    // moderator's and not the logged-in member's.
    const Value& info = res["modelInfo"];
    if (info.isDictionary()) {
        model->ChannelCode = items::readText(info["ChannelCode"]);
        model->collection = items::readText(info["collection"]);
        model->channelId = items::readText(info["id"]);
        model->master = items::readText(info["master"]);
        model->sectionLabelInfo = info["sectionLabelInfo"];
        model->wishShow = items::readText(info["wishShow"]);
    }
    return model;
}

const Array& PlateChannelModel::sections() const {
    // The method returns a reference, so the empty list must outlive the call; a local one would
    // leave the caller with a dangling reference. The other branch refers into this record and is
    // good only while the record lives and its labels stay in place.
    static const Array kNone;
    return sectionLabelInfo.isArray() ? sectionLabelInfo.asArray() : kNone;
}

void PlateChannelModel::requestPlateChannelInfo(const std::string& channelCode, const std::string& userId,
                                                Finish finish) {
    const bool member = UserModel::sharedUser()->userId().has_value();
    const Value parameters =
        Value::dictionary({{"channelCode", channelCode}, {"userId", member ? userId : std::string()}});
    postChannelRequest(ApiType::ChannelHeader, parameters, [finish = std::move(finish)](const Value& answer, bool ok) {
        if (!finish) return;
        if (!ok) {
            finish({}, false);
            return;
        }
        finish({allocWithRes(answer["res"])}, true);
    });
}

void PlateChannelModel::requestSignInResult(const std::string& channelId, const std::string& userId,
                                            SignInFinish finish) {
    // Unlike the header request, this one sends userId as passed, without a login check. With no
    // ticket the empty text goes out.
    const Value parameters =
        Value::dictionary({{"channelId", channelId},
                           {"userId", userId},
                           {"ticket", UserModel::sharedUser()->ticket().value_or("")}});
    postChannelRequest(ApiType::ChannelSignIn, parameters, [finish = std::move(finish)](const Value& answer, bool ok) {
        if (finish) finish(answer, ok);
    });
}

// The result is flat, with the record's own field names as keys. It can't be fed back to
// allocWithRes, which looks for "modelInfo" and "boardManagerInfo" and reads the channel's id
// under "id".
Value PlateChannelModel::convertToDictionary() const {
    Value dictionary = Value::dictionary();
    // The table holds pointers to the fields, so no text is copied until it is written.
    const std::pair<const char*, const std::optional<std::string>*> texts[] = {
        {"hasSigned", &hasSigned},     {"img", &img},
        {"nickName", &nickName},       {"userId", &userId},
        {"intervalBeg", &intervalBeg}, {"intervalEnd", &intervalEnd},
        {"level", &level},             {"levelName", &levelName},
        {"levelState", &levelState},   {"ChannelCode", &ChannelCode},
        {"collection", &collection},   {"channelId", &channelId},
        {"master", &master},           {"wishShow", &wishShow},
        {"donationNum", &donationNum}, {"hotCondition", &hotCondition},
        {"activeNum", &activeNum},     {"hotNum", &hotNum},
        {"starNum", &starNum},         {"relationNum", &relationNum},
    };
    for (const auto& [key, field] : texts) {
        // The test asks whether a value is set, not whether it has content: an empty text is still
        // written.
        if (*field) dictionary.set(key, **field);
    }
    if (!sectionLabelInfo.isNilOrNull()) dictionary.set("sectionLabelInfo", sectionLabelInfo);
    if (!simpleTemplates.isNilOrNull()) dictionary.set("simpleTemplates", simpleTemplates);
    return dictionary;
}

}  // namespace kv

/*
 * Flattens nested list entries into one-level rows and sends three report and black-list requests.
 * Both row converters run the same loop and differ only in the table of column names and key paths
 * they hand it, so a new column is a new pair in a table. The requests go through the shared
 * NetController and answer through the caller's block, which may be empty; the request is sent all
 * the same. No state is kept here between calls.
 */
#include "Items/ShareModel.h"

#include <mutex>
#include <utility>

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Items/ItemReadings.h"
#include "Shell/UserModel.h"

namespace kv {

namespace {

using Column = std::pair<const char*, const char*>;  // column, key path of the entry

// Paths for an entry that carries its fields at the top level, with only the place fields nested
// under "detailAddress". The column names match those of shareColumns(), which has "donationType"
// besides, so rows of both kinds can be read by the same names.
const std::vector<Column>& requestColumns() {
    // Built once on the first call and then shared, so the returned reference stays valid and must
    // not be changed.
    static const std::vector<Column> columns = {
        {"commentNum", "commentNum"},
        {"createTm", "createTm"},
        {"address", "detailAddress.address"},
        {"cityId", "detailAddress.cityId"},
        {"cityName", "detailAddress.cityName"},
        {"districtId", "detailAddress.districtId"},
        {"districtName", "detailAddress.districtName"},
        {"positionCityCode", "detailAddress.positionCityCode"},
        {"positionCityName", "detailAddress.positionCityName"},
        {"provinceId", "detailAddress.provinceId"},
        {"donationCount", "detailAddress.donationCount"},
        {"provinceName", "detailAddress.provinceName"},
        {"fisrtImgUrl", "fisrtImgUrl"},
        {"id", "id"},
        {"isOrder", "isOrder"},
        {"praiseNum", "praiseNum"},
        {"req_counts", "req_counts"},
        {"state", "state"},
        {"story", "story"},
        {"tel", "tel"},
        {"title", "title"},
        {"tm", "tm"},
        {"userId", "userId"},
        {"username", "username"},
        {"usr_img", "usr_img"},
        {"whoPays", "whoPays"},
        {"applicantId", "applicantId"},
        {"applyState", "applyState"},
        {"applyStateText", "applyStateText"},
        {"donationId", "donationId"},
        {"reason", "reason"},
    };
    return columns;
}

// Paths for an entry that splits its data: counters under "relateToSHA", the item under
// "donationInfo", its giver under "donatorInfo". Several columns therefore take a differently
// named source, such as "createTm" from "donationInfo.updateTm" and "fisrtImgUrl" from
// "donationInfo.icon". The spelling "fisrtImgUrl" is a column name in both tables, so it has to
// change in both or in neither.
const std::vector<Column>& shareColumns() {
    static const std::vector<Column> columns = {
        {"commentNum", "relateToSHA.commentNum"},
        {"donationCount", "relateToSHA.donationCount"},
        {"praiseNum", "relateToSHA.praiseNum"},
        {"req_counts", "relateToSHA.req_counts"},
        {"createTm", "donationInfo.updateTm"},
        {"address", "donationInfo.detailAddress.address"},
        {"cityId", "donationInfo.detailAddress.cityId"},
        {"cityName", "donationInfo.detailAddress.cityName"},
        {"districtId", "donationInfo.detailAddress.districtId"},
        {"districtName", "donationInfo.detailAddress.districtName"},
        {"positionCityCode", "donationInfo.detailAddress.positionCityCode"},
        {"positionCityName", "donationInfo.detailAddress.positionCityName"},
        {"provinceId", "donationInfo.detailAddress.provinceId"},
        {"provinceName", "donationInfo.detailAddress.provinceName"},
        {"fisrtImgUrl", "donationInfo.icon"},
        {"id", "donationInfo.id"},
        {"isOrder", "donationInfo.isOrder"},
        {"state", "donationInfo.state"},
        {"story", "donationInfo.story"},
        {"tel", "donationInfo.tel"},
        {"title", "donationInfo.title"},
        {"whoPays", "donationInfo.whoPays"},
        {"donationType", "donationInfo.donationType"},
        {"userId", "donatorInfo.userid"},
        {"username", "donatorInfo.username"},
        {"usr_img", "donatorInfo.usr_img"},
        {"tm", "tm"},
        {"applicantId", "applicantId"},
        {"applyState", "applyState"},
        {"applyStateText", "applyStateText"},
        {"donationId", "donationId"},
        {"reason", "reason"},
    };
    return columns;
}

// Each row is built from its own entry alone, so nothing of one row can
// reach the next.
Value convert(const Value& entry, int type, const std::vector<Column>& columns) {
    // With requestColumns() and type 1, {"id": 5, "detailAddress": {"cityId": "3"}} becomes {"id":
    // 5, "cityId": "3", "shareid": "", "statetag": "1"}.
    Value row = Value::dictionary();
    for (const auto& [column, path] : columns) {
        const Value& value = entry.valueForKeyPath(path);
        // A nil value sets no key, so a reader of the row has to expect that a column may be
        // absent.
        if (!value.isNil()) row.set(column, value);
    }
    row.set("shareid", "");
    // The tag is stored as text, "0" to "2"; a type such as 3 or -1 leaves the row without
    // "statetag" instead of failing.
    if (type >= 0 && type <= 2) row.set("statetag", std::to_string(type));
    return row;
}

}  // namespace

std::shared_ptr<ShareModel> ShareModel::sharedInstance() {
    // call_once lets threads that arrive together on the first call wait for one construction and
    // then share that object.
    static std::once_flag once;
    static std::shared_ptr<ShareModel> instance;
    std::call_once(once, [] { instance = std::make_shared<ShareModel>(); });
    return instance;
}

Value ShareModel::convertToDictionay(const Value& entry, int type) { return convert(entry, type, requestColumns()); }

Value ShareModel::shareConvertToDictionay(const Value& entry, int type) {
    return convert(entry, type, shareColumns());
}

void ShareModel::complainUpload(const Value& parameters, std::function<void(const Value& answer)> block) {
    NetController::sharedNetController()->postType(
        ApiType::ReportUpload, parameters,
        [block](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!block) return;
            if (operation->error()) {
                // Every failure reads the same, so the caller can always test "flg"
                // and show "msg".
                block(Value::dictionary({{"msg", "举报失败"}, {"flg", "0"}}));
            } else {
                // The answer is passed on unread, so what the service says about the report is for
                // the caller to find in it.
                block(result.value());
            }
        });
}

// The block tells two cases apart: no value means the request failed, while an empty vector means
// it succeeded and listed nobody.
void ShareModel::getBlackFriendsList(
    const Value& parameters,
    std::function<void(const std::optional<std::vector<std::shared_ptr<UserModel>>>& members)> block) {
    NetController::sharedNetController()->postType(
        ApiType::BlackList, parameters,
        [block](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!block) return;
            if (operation->error()) {
                block(std::nullopt);
                return;
            }
            std::vector<std::shared_ptr<UserModel>> members;
            for (const Value& element : result.value()["res"].asArray()) {
                auto member = std::make_shared<UserModel>();
                // The member's own fields sit one level down under "blackUser", while the time
                // "createAt" belongs to the entry itself and is read from there.
                const Value& blocked = element["blackUser"];
                member->setUserName(items::readTextOrEmpty(blocked["username"]));
                member->setUserId(items::readTextOrEmpty(blocked["userid"]));
                member->true_name = items::readTextOrEmpty(blocked["true_name"]);
                member->email = items::readTextOrEmpty(blocked["email"]);
                member->userImage = items::readTextOrEmpty(blocked["usr_img"]);
                member->createTm = textField(element["createAt"]);
                members.push_back(std::move(member));
            }
            block(members);
        });
}

// The flag reports only that the request ended without a connection error; the content of the
// answer is not examined, so a caller who needs the service's verdict must read it.
void ShareModel::deleBlackFriends(const Value& parameters, std::function<void(const Value& answer, bool success)> block) {
    NetController::sharedNetController()->postType(
        ApiType::Unblock, parameters, [block](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!block) return;
            if (operation->error()) {
                block(Value(), false);
            } else {
                block(result.value(), true);
            }
        });
}

}  // namespace kv

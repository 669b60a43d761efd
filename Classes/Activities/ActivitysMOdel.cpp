/*
 * Fills an activity record from a list row, a bare id or the detail answer, and sends its detail
 * and comment requests. The first element of activityArray ties these together: rows and
 * withActivityId set it, and the detail and comment requests take their key from it. A fetched
 * detail is written into the same record that asked for it. Fetching the detail and posting a
 * comment need a signed-in member; without one, the callback gets a refusal and no request is
 * sent.
 */
#include "Activities/ActivitysMOdel.h"

#include <mutex>

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/StringValue.h"
#include "Items/ItemImageModel.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"

namespace kv {

namespace {

using items::readText;

constexpr std::size_t kCommentLengthLimit = 500;

// Ids may arrive as strings or as numbers; both become text, and other kinds of value become an
// empty string, which the callers treat as no id.
std::string idText(const Value& id) {
    if (id.isString()) return id.asString();
    if (id.isNumber()) return readText(id).value_or("");
    return {};
}

}  // namespace

std::shared_ptr<ActivitysMOdel> ActivitysMOdel::shareInstance() {
    static std::once_flag once;
    static std::shared_ptr<ActivitysMOdel> instance;
    // call_once makes the first callers share one instance even when they arrive on different
    // threads.
    std::call_once(once, [] { instance = init(); });
    return instance;
}

// Returns null for anything but a dictionary, so callers must check before use. Keys missing from
// the row leave their fields as init made them.
std::shared_ptr<ActivitysMOdel> ActivitysMOdel::initWithDic(const Value& row) {
    if (!row.isDictionary()) return nullptr;
    auto record = init();
    if (row.contains("activityIds")) {
        record->activityArray = Value::array();
        for (const Value& id : row["activityIds"].asArray()) record->activityArray.append(id);
    }
    auto take = [&row](const char* key, Text& field) {
        if (row.contains(key)) field = readText(row[key]);
    };
    take("icon", record->icon);
    take("sumApp", record->sumApp);
    take("appCount", record->appCount);
    take("approvaReason", record->shareReason);
    take("beginTm", record->beginTm);
    take("count", record->count);
    take("createAt", record->createAt);
    take("endTm", record->endTm);
    take("introduction", record->introduction);
    take("state", record->state);
    take("themeId", record->themeId);
    if (row.contains("title")) record->title = items::readTextOrEmpty(row["title"]);
    // These addresses stay raw values in imgurelArr, which firstPicture reads. The detail answer
    // fills itemImagesModelArray instead.
    if (row.contains("imgUrls")) {
        record->imgurelArr = Value::array();
        for (const Value& url : row["imgUrls"].asArray()) record->imgurelArr.append(url);
    }
    if (row.contains("hasMoreCategory"))
        record->hasMoreCategory = static_cast<float>(std::strtod(items::readTextOrEmpty(row["hasMoreCategory"]).c_str(), nullptr));
    return record;
}

// Makes the smallest record that can fetch its own detail: one id in activityArray, from which
// detailKey takes the request's key.
std::shared_ptr<ActivitysMOdel> ActivitysMOdel::withActivityId(const std::string& id) {
    auto record = init();
    record->activityArray = Value::array();
    record->activityArray.append(Value(id));
    return record;
}

std::string ActivitysMOdel::firstActivityId() const {
    if (!activityArray.isArray() || activityArray.asArray().empty()) return {};
    return idText(activityArray.asArray().front());
}

// Prefers the first activity id and hands it on as the service sent it, so a number stays a
// number. Without a usable id the theme id takes its place, and with neither the result is nil.
// With ids [301] and theme "12" the key is 301; with an empty list it is "12".
Value ActivitysMOdel::detailKey() const {
    if (!firstActivityId().empty()) return activityArray.asArray().front();
    if (themeId) return Value(*themeId);
    return Value();
}

// Unlike detailKey, this gives the id as text and has no fallback to the theme id. No value means
// the list is empty.
items::Text ActivitysMOdel::actionKey() const {
    if (!activityArray.isArray() || activityArray.asArray().empty()) return std::nullopt;
    return firstActivityId();
}

std::string ActivitysMOdel::firstPicture() const {
    if (!imgurelArr.isArray() || imgurelArr.asArray().empty()) return {};
    return idText(imgurelArr.asArray().front());
}

void ActivitysMOdel::getItemDetailFromNetFinish(DetailBlock finish) {
    const auto member = currentMemberId();
    if (!member) {
        if (finish) finish(nullptr, itemRefusal("没有登录"));
        return;
    }
    Value parameters = Value::dictionary({{"userId", *member}, {"ticket", UserModel::sharedUser()->ticket().value_or("")}});
    // A nil key is left out of the request altogether.
    if (const Value key = detailKey(); !key.isNil()) parameters.set("activityId", key);
    // The completion holds the record strongly, so it survives until the answer arrives even if
    // the caller lets go of it.
    auto self = std::static_pointer_cast<ActivitysMOdel>(shared_from_this());
    NetController::sharedNetController()->postType(
        ApiType::CalendarActivityDetail, parameters,
        [self, finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (auto error = operation->error()) {
                if (finish) finish(nullptr, error);
                return;
            }
            // The record is filled before the callback runs, so the callback can read the new
            // values at once.
            self->setValuesForKeysWithDonationItemDetailDict(result.value());
            if (finish) finish(self, std::nullopt);
        });
}

// Assigns its fields without first checking that the key is present, unlike initWithDic, so values
// taken from a list row do not outlast the detail answer. activityArray is left alone, which keeps
// the keys for later requests the same.
void ActivitysMOdel::setValuesForKeysWithDonationItemDetailDict(const Value& a) {
    auto text = [&a](const char* path) { return readText(stringValueForKeyPath(a, path)); };
    themeId = text("res.themeId");
    title = items::readTextOrEmpty(stringValueForKeyPath(a, "res.title"));
    state = readText(a.valueForKeyPath("res.state"));
    // Emptied first, so fetching the detail again does not add the same pictures twice.
    itemImagesModelArray.clear();
    for (const Value& url : a.valueForKeyPath("res.imgUrls").asArray()) {
        if (url.isString())
            itemImagesModelArray.push_back(ItemImageModel::allocWithNetItemId(itemLocalID, url.asString(), url.asString()));
    }
    story = text("res.introduction");
    count = text("res.count");
    appCount = text("res.appCount");
    remainCount = a.valueForKeyPath("res.remainCount");
    update_at = text("res.update_at");
    beginTm = text("res.beginTm");
    endTm = text("res.endTm");
    isApplication = text("res.isApplication");
    userId = text("res.userId");
    // The publisher is the page's owner header: its picture and name when the
    // answer carries them, so the header shows who organises the activity.
    auto owner = std::make_shared<UserModel>();
    owner->setUserId(userId);
    owner->userImage = text("res.usr_img");
    owner->true_name = text("res.true_name");
    owner->setUserName(text("res.username"));
    itemOwner = owner;
    activityId = items::readTextOrEmpty(stringValueForKeyPath(a, "res.activityId"));
    commentCount = text("res.commentCount");
}

void ActivitysMOdel::queryCommentsAtPage(long page, CommentsBlock finish) {
    queryRawCommentPage(ApiType::CommentList, page, "ACTIVITY", std::move(finish));
}

void ActivitysMOdel::postComment(const std::string& text, ResultErrorBlock finish) {
    const auto member = currentMemberId();
    if (!member || text.empty()) {
        if (finish) finish(Value(), itemRefusal(!member ? "没有登录" : "评论内容为空"));
        return;
    }
    std::string content = text;
    // The limit counts UTF-16 units and the dots come on top: a comment of 600 units is sent as
    // 500 plus "...", 503 in all. One of exactly 500 goes unchanged.
    if (utf16Length(content) > kCommentLengthLimit) content = cutToUtf16Length(content, kCommentLengthLimit) + "...";
    Value parameters = Value::dictionary({{"type", "ACTIVITY"}});
    // A record without activity ids sends the comment without a key.
    if (const auto key = actionKey()) parameters.set("key", *key);
    parameters.set("content", content);
    parameters.set("userId", *member);
    NetController::sharedNetController()->postType(ApiType::PostComment, parameters, answerOrError(std::move(finish)));
}

}  // namespace kv

/*
 * Sends the circle's requests and turns the answers into records. A request first passes
 * loginRefusal or refusal, which end it on the spot with an error; what gets through goes to the
 * net controller, and for single-snapshot requests postForAnswer or postForDone shapes the reply.
 * Service objects are stored nested, while the plain comment fields go through textOf. The
 * parameters carry the id and ticket of the shared user at the moment of sending.
 */
#include "Friends/FriendFeedinfoModel.h"

#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Friends/MyFriendsRecord.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"

namespace kv {

namespace {

// Keeps three cases apart: a missing key gives nullopt, an explicit null gives an empty string,
// anything else its text. convertToDictionary relies on this to leave out what was never sent.
std::optional<std::string> textOf(const Value& object, const char* key) {
    const Value& v = object[key];
    if (v.isNil()) return std::nullopt;
    return v.isNull() ? std::string() : v.stringValue();
}

// The error of a request refused for want of the member's id or ticket.
std::optional<Error> loginRefusal() {
    // An absent or empty ticket counts as not logged in, even when the id is there.
    auto me = UserModel::sharedUser();
    if (!me->userId() || me->userId()->empty() || me->ticket().value_or("").empty()) return friendsNotLoggedInError();
    return std::nullopt;
}

// ... or of the snapshot id.
std::optional<Error> refusal(const std::string& snapshotId) {
    // Login is checked first, so a member who is not logged in gets the login error even if the
    // snapshot id is empty too.
    if (auto error = loginRefusal()) return error;
    if (snapshotId.empty()) return FriendFeedinfoModel::refusedError("这条动态已不存在");
    return std::nullopt;
}

// The parameters shared by praising (36) and withdrawing a praise (37). Deleting (115) names the
// snapshot "id" and builds its own.
Value snapshotParameters(const std::string& snapshotId) {
    auto me = UserModel::sharedUser();
    return Value::dictionary({{"type", "SNAPSHOT"},
                              {"key", snapshotId},
                              {"userId", me->userId().value_or("")},
                              {"ticket", me->ticket().value_or("")}});
}

void postForAnswer(int type, const Value& parameters, FriendFeedinfoModel::AnswerBlock finish) {
    NetController::sharedNetController()->postType(
        type, parameters,
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            if (!finish) return;
            // An error wins over whatever answer came with it: the caller then gets an empty
            // Value.
            if (auto error = operation->error()) {
                finish(Value(), error);
                return;
            }
            finish(answer.value(), std::nullopt);
        });
}

void postForDone(int type, const Value& parameters, FriendFeedinfoModel::DoneBlock finish) {
    postForAnswer(type, parameters, [finish = std::move(finish)](const Value&, const std::optional<Error>& error) {
        // The wrapper handed to postForAnswer is never empty, so its check there cannot cover an
        // empty `finish`; it has to be tested again here.
        if (finish) finish(!error, error);
    });
}

}  // namespace

Error FriendFeedinfoModel::refusedError(const std::string& message) {
    return Error(kKovantoErrorDomain, kKovantoErrorGeneric, message);
}

bool FriendFeedinfoModel::praised() const {
    return relateToSnapshotInfo.valueForKeyPath("praises.isPraise").stringValue() != "false";
}

long FriendFeedinfoModel::praiseCount() const {
    return relateToSnapshotInfo.valueForKeyPath("praises.praiseCount").integerValue();
}

const Array& FriendFeedinfoModel::snapshotComments() const {
    // Static, so that the reference returned for a missing or malformed list stays valid after the
    // call.
    static const Array none;
    const Value& list = relateToSnapshotInfo.valueForKeyPath("comments.comments");
    return list.isArray() ? list.asArray() : none;
}

std::shared_ptr<FriendFeedinfoModel> FriendFeedinfoModel::commentWithDictionary(const Value& object) {
    auto r = std::make_shared<FriendFeedinfoModel>();
    r->_type = textOf(object, "_type");
    r->content = textOf(object, "content");
    r->createTm = textOf(object, "createTm");
    r->flowers = textOf(object, "flowers");
    r->_key = textOf(object, "_key");
    r->tm = textOf(object, "tm");
    r->true_name = textOf(object, "true_name");
    r->userLevelDetail = object["userLevelDetail"];
    r->userid = textOf(object, "userid");
    r->usr_img = textOf(object, "usr_img");
    return r;
}

std::shared_ptr<FriendFeedinfoModel> FriendFeedinfoModel::pendingComment(const std::string& name,
                                                                         const std::string& userId,
                                                                         const std::string& text) {
    auto r = std::make_shared<FriendFeedinfoModel>();
    r->true_name = name;
    r->userid = userId;
    r->content = text;
    return r;
}

Value FriendFeedinfoModel::convertToDictionary() const {
    Value d = Value::dictionary();
    // Nil objects and unset texts are left out rather than written as empty. hasSnapshot and
    // commentsArr are not written at all.
    auto put = [&d](const char* key, const Value& v) {
        if (!v.isNil()) d.set(key, v);
    };
    auto putText = [&d](const char* key, const std::optional<std::string>& v) {
        if (v) d.set(key, *v);
    };
    put("snapshotInfo", snapshotInfo);
    put("relateToSnapshotInfo", relateToSnapshotInfo);
    put("comments", comments);
    put("extDonatorInfo", extDonatorInfo);
    put("user", user);
    put("userLevelDetail", userLevelDetail);
    putText("flowers", flowers);
    putText("_key", _key);
    putText("_type", _type);
    putText("content", content);
    putText("createTm", createTm);
    putText("true_name", true_name);
    putText("userid", userid);
    putText("usr_img", usr_img);
    putText("tm", tm);
    return d;
}

Value FriendFeedinfoModel::commentLine() const {
    // The three keys are set even when the record lacks the values, so a reader finds them as
    // empty text.
    return Value::dictionary(
        {{"userid", userid.value_or("")}, {"true_name", true_name.value_or("")}, {"content", content.value_or("")}});
}

void FriendFeedinfoModel::requestExhibitionAllBaskShareData(ListBlock block, const Value& parameters) {
    if (auto error = loginRefusal()) {
        if (block) block({}, false, error);
        return;
    }
    NetController::sharedNetController()->postType(
        113, parameters,
        [block = std::move(block)](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            if (!block) return;
            if (auto error = operation->error()) {
                block({}, false, error);
                return;
            }
            const Value& res = answer.value()["res"];
            const Value& flag = res["hasSnapshot"];
            // A missing flag stays nullopt, which does not equal "true" below, so the caller is
            // told the circle holds no snapshots.
            const std::optional<std::string> has =
                flag.isNil() ? std::nullopt : std::optional<std::string>(flag.stringValue());
            List records;
            const Value& snapshots = res["snapshots"];
            // A "snapshots" that is not an array is not an error: the block gets no records and no
            // error.
            if (snapshots.isArray())
                for (const Value& entry : snapshots.asArray()) {
                    auto r = std::make_shared<FriendFeedinfoModel>();
                    r->snapshotInfo = entry["snapshotInfo"];
                    r->relateToSnapshotInfo = entry["relateToSnapshotInfo"];
                    r->comments = entry["comments"];
                    r->extDonatorInfo = entry["extDonatorInfo"];
                    r->user = entry["user"];
                    r->tm = textOf(entry, "tm");
                    r->hasSnapshot = has;
                    records.push_back(std::move(r));
                }
            block(records, has == "true", std::nullopt);
        });
}

// The flag passed to the block is true even when `comments` is not an array; the list is then just
// empty.
void FriendFeedinfoModel::allBaskShareComment(const std::function<void(const List&, bool)>& block,
                                              const Value& comments) const {
    List records;
    if (comments.isArray())
        for (const Value& object : comments.asArray()) records.push_back(commentWithDictionary(object));
    if (block) block(records, true);
}

void FriendFeedinfoModel::postBaskComment(const std::string& text, const std::string& snapshotId,
                                          AnswerBlock finish) const {
    std::optional<Error> error = refusal(snapshotId);
    // Runs only if nothing was refused before, so the first reason is the one reported. Trimming
    // serves the test alone: " hi " is sent with its spaces.
    if (!error && trimWhitespaceAndNewlines(text).empty()) error = refusedError("评论内容不能为空");
    if (error) {
        if (finish) finish(Value(), error);
        return;
    }
    postForAnswer(41,
                  Value::dictionary({{"type", "SNAPSHOT"},
                                     {"key", snapshotId},
                                     {"content", text},
                                     {"userId", UserModel::sharedUser()->userId().value_or("")}}),
                  std::move(finish));
}

void FriendFeedinfoModel::postGoodComment(const std::string& snapshotId, AnswerBlock finish) const {
    if (auto error = refusal(snapshotId)) {
        if (finish) finish(Value(), error);
        return;
    }
    postForAnswer(36, snapshotParameters(snapshotId), std::move(finish));
}

void FriendFeedinfoModel::postDeleteInfo(const std::string& snapshotId, DoneBlock finish) const {
    if (auto error = refusal(snapshotId)) {
        if (finish) finish(false, error);
        return;
    }
    postForDone(37, snapshotParameters(snapshotId), std::move(finish));
}

void FriendFeedinfoModel::postOutGoodComment(const std::string& snapshotId, DoneBlock finish) const {
    if (auto error = refusal(snapshotId)) {
        if (finish) finish(false, error);
        return;
    }
    auto me = UserModel::sharedUser();
    postForDone(115,
                Value::dictionary({{"id", snapshotId},
                                   {"userId", me->userId().value_or("")},
                                   {"ticket", me->ticket().value_or("")}}),
                std::move(finish));
}

}  // namespace kv

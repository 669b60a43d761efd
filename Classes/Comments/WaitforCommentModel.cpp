/*
 * Exchanges evaluations with the service: it builds request parameters, posts them through
 * NetController and turns the answers into records. Requests about the member's own deals start
 * from memberParameters, while the list of received evaluations uses the caller's parameters
 * unchanged. Submitting runs in two stages, first the photo upload and then the evaluation
 * carrying the resulting URLs. A record's photos, thumbnails and photo ids are parallel lists,
 * which addPhoto and removePhoto change together.
 */
#include "Comments/WaitforCommentModel.h"

#include "Comments/CommentPosting.h"
#include "Comments/PhotoIds.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ImageModel.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Items/ItemModel.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Text.h"

namespace kv {

namespace {

// Stored as the answer gives them: a number becomes its text; a missing key stays absent.
const auto& textAt = answerText;

// An absent value leaves its key out of the request, whereas an empty string is still sent as an
// empty value.
void setText(Value& parameters, const char* key, const WaitforCommentModel::Text& value) {
    if (value) parameters.set(key, *value);
}

// Starts a fresh dictionary for each request. Without a stored user id or ticket the key is simply
// missing; the request is not held back here.
Value memberParameters() {
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary();
    if (auto id = user->userId()) parameters.set("userId", *id);
    if (auto ticket = user->ticket()) parameters.set("ticket", *ticket);
    return parameters;
}

}  // namespace

// Reads the member's fields from the nested userInfo and the deal's from the entry itself. The
// evaluation's own fields, such as starRank and commentContent, stay absent, and so does
// commmentType.
std::shared_ptr<WaitforCommentModel> WaitforCommentModel::fromWaitingEntry(const Value& entry) {
    auto record = std::make_shared<WaitforCommentModel>();
    record->img = textAt(entry, "userInfo.img");
    record->userId = textAt(entry, "userInfo.userId");
    record->userType = textAt(entry, "userInfo.userType");
    record->nickName = textAt(entry, "userInfo.nickName");
    record->modelTitle = textAt(entry, "title");
    record->doneTm = textAt(entry, "doneTm");
    record->model_type = textAt(entry, "_type");
    record->donationId = textAt(entry, "donationId");
    record->applyId = textAt(entry, "applyId");
    return record;
}

// Loads ten deals per page. The callback tells three endings apart: records, no records with an
// error, and neither of them when the page holds nothing.
void WaitforCommentModel::requestWaitforCommentListDataPage(long page, ListBlock finish) {
    Value parameters = memberParameters();
    parameters.set("pageSize", "10");
    parameters.set("sPage", std::to_string(page));
    NetController::sharedNetController()->postType(
        ApiType::AwaitingEvaluation, parameters,
        [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(std::nullopt, error);
                return;
            }
            const Value list = result.value().valueForKeyPath("res.scoreStars");
            // An answer without a usable list is reported like an empty page, so the caller never
            // receives an empty vector.
            if (!list.isArray() || list.empty()) {
                finish(std::nullopt, std::nullopt);
                return;
            }
            std::vector<std::shared_ptr<WaitforCommentModel>> records;
            for (const Value& entry : list.asArray()) records.push_back(fromWaitingEntry(entry));
            finish(records, std::nullopt);
        });
}

// Fetches the facts of one deal. The requestId goes out under the key "id"; the evaluation form
// passes its donationId for it.
void WaitforCommentModel::requestWaitforCommentDetailData(const Text& type, const Text& requestId, const Text& applyId,
                                                          ListBlock finish) {
    Value parameters = memberParameters();
    setText(parameters, "id", requestId);
    setText(parameters, "type", type);
    setText(parameters, "applyId", applyId);
    NetController::sharedNetController()->postType(
        ApiType::EvaluationFacts, parameters,
        [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(std::nullopt, error);
                return;
            }
            const Value& answer = result.value();
            // One record is delivered for any answer without an error, even if fields are missing
            // in it. A caller should therefore expect absent texts, model_type included.
            auto record = std::make_shared<WaitforCommentModel>();
            const Value& user = answer["userInfo"];
            if (user.isDictionary() && !user.empty()) {
                record->img = textAt(user, "img");
                record->userId = textAt(user, "userId");
                record->userType = textAt(user, "userType");
                record->nickName = textAt(user, "nickName");
            }
            const Value& res = answer["res"];
            record->modelTitle = textAt(res, "title");
            record->doneTm = textAt(res, "doneTm");
            record->model_type = textAt(res, "_type");
            record->donationId = textAt(res, "donationId");
            record->applyId = textAt(res, "applyId");
            // Wrapped in a list of one so that the same block type serves this request and the
            // paged one.
            finish(std::vector<std::shared_ptr<WaitforCommentModel>>{record}, std::nullopt);
        });
}

// Collects the parameters at once and posts them only after the upload has answered. Changes made
// to the record in between do not reach this submission.
void WaitforCommentModel::submitCommentDataWith(const std::shared_ptr<WaitforCommentModel>& record,
                                                SubmitBlock finish) {
    Value parameters = memberParameters();
    setText(parameters, "star", record->starRank);
    setText(parameters, "content", record->commentContent);
    // Sends model_type, which the form takes from the facts request, and not the commmentType that
    // request was made with.
    setText(parameters, "type", record->model_type);
    setText(parameters, "applyId", record->applyId);
    // The form sets an empty reason for four or five stars; the key is then left out altogether.
    if (record->reason && !record->reason->empty()) parameters.set("reason", *record->reason);
    setText(parameters, "key", record->donationId);
    // Remembered for the comparison after the upload, when the photo list has already been moved
    // away.
    const std::size_t chosen = record->imageArr.size();
    std::vector<UploadItem> photos(record->imageArr.begin(), record->imageArr.end());
    // The parameters are captured as a copy, and the lambda is mutable so that imgUrl can still be
    // added to that copy.
    ImageModel::uploadQNImages(std::move(photos), [parameters, chosen, finish](const Value& result) mutable {
        const Value urls = result["imageURLs"];
        const std::size_t stored = urls.isArray() ? urls.asArray().size() : 0;
        // With three photos chosen and two URLs returned, 2 < 3 ends the submission with the
        // upload error. Without photos 0 < 0 is false, and the evaluation goes out without imgUrl.
        if (stored < chosen) {
            // An evaluation never goes out without a photo the member attached.
            if (finish) finish(false, itemRefusal(kEvaluationPhotoFailed));
            return;
        }
        if (stored > 0) {
            std::vector<std::string> parts;
            for (const Value& url : urls.asArray()) parts.push_back(url.asString());
            // All URLs travel in one comma-separated string, in the order of the upload's answer.
            parameters.set("imgUrl", join(parts, ","));
        }
        NetController::sharedNetController()->postType(
            ApiType::SubmitEvaluation, parameters,
            [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
                if (!finish) return;
                auto error = operation->error();
                // Success here means only that the operation carries no error; the content of the
                // answer is not looked at.
                finish(!error, error);
            });
    });
}

// Missing texts stay absent, and listArray stays empty unless starDetails is an array.
// isNoComments is set to "false" regardless of what the list holds.
std::shared_ptr<EvaluateListModle> EvaluateListModle::fromAnswer(const Value& answer) {
    auto page = std::make_shared<EvaluateListModle>();
    const Value& res = answer["res"];
    page->userImageStr = textAt(res, "myInfo.img");
    page->userNameStr = textAt(res, "myInfo.nickName");
    page->userId = textAt(res, "myInfo.userId");
    page->userStarStr = textAt(res, "myInfo.stars");
    page->participatedCounts = textAt(res, "participateNum");
    page->badRapCounts = textAt(res, "lowStarTimes");
    page->registerTm = textAt(res, "registerTm");
    page->isNoComments = "false";
    if (res["starDetails"].isArray()) page->listArray = res["starDetails"].asArray();
    return page;
}

void EvaluateListModle::requestEvaluateListData(PageBlock finish, const Value& parameters) {
    // The id only decides whether to send. It is not added to the parameters, so the caller has to
    // name the member it asks about.
    const auto& id = UserModel::sharedUser()->userId();
    if (!id || id->empty()) {
        // Nobody logged in: nothing is sent, and the caller still hears of it.
        dispatch::main([finish] {
            if (finish) finish(std::nullopt, false);
        });
        return;
    }
    NetController::sharedNetController()->postType(
        ApiType::MemberEvaluations, parameters,
        [finish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            // An error and a flg other than 1 are reported alike, as no pages and false, so the
            // caller cannot tell them apart.
            if (operation->error() || result.value()["flg"].integerValue() != 1) {
                finish(std::nullopt, false);
                return;
            }
            finish(std::vector<std::shared_ptr<EvaluateListModle>>{fromAnswer(result.value())}, true);
        });
}

// Absent texts get no key, while listArray is always present, even when empty. userId, registerTm
// and isNoComments are not part of the result, so they do not appear in description() either.
Value EvaluateListModle::convertToDictionary() const {
    Value out = Value::dictionary();
    auto put = [&out](const char* key, const Text& value) {
        if (value) out.set(key, *value);
    };
    put("userImageStr", userImageStr);
    put("userNameStr", userNameStr);
    put("userStarStr", userStarStr);
    put("participatedCounts", participatedCounts);
    put("badRapCounts", badRapCounts);
    out.set("listArray", Value(listArray));
    return out;
}

std::string EvaluateListModle::description() const {
    return convertToDictionary().description();
}

// Appends one element to each list, which keeps the indexes aligned. It sets no upper limit; the
// caller compares with kMaxPhotos first.
void WaitforCommentModel::addPhoto(ImagePtr photo, ImagePtr thumbnail) {
    imageArr.push_back(std::move(photo));
    displayThumImage.push_back(std::move(thumbnail));
    photoIds.push_back(newPhotoId());
}

// Later photos move up by one: after removing index 1 of three, the former index 2 is found at 1.
// Indexes taken before the call are then out of date.
void WaitforCommentModel::removePhoto(long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= imageArr.size()) return;
    imageArr.erase(imageArr.begin() + index);
    // The lists are public and could differ in length, so each of the other two is checked against
    // its own size before erasing.
    if (static_cast<std::size_t>(index) < displayThumImage.size())
        displayThumImage.erase(displayThumImage.begin() + index);
    if (static_cast<std::size_t>(index) < photoIds.size()) photoIds.erase(photoIds.begin() + index);
}

}  // namespace kv

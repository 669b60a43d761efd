// Evaluations of finished deals. `WaitforCommentModel`: one deal waiting for
// the member's evaluation, and the evaluation being written for it (stars,
// text, photos, dissatisfaction category); its class operations load the
// waiting deals (API type 175), the facts of one deal (184) and submit an
// evaluation (176, after its photos are stored). `EvaluateListModle`: one page
// of a member's received evaluations (177).
//
// Every operation completes exactly once on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/Image.h"

namespace kv {

class WaitforCommentModel {
  public:
    using Text = std::optional<std::string>;
    using Records = std::optional<std::vector<std::shared_ptr<WaitforCommentModel>>>;
    using ListBlock = std::function<void(const Records& records, const std::optional<Error>& error)>;
    using SubmitBlock = std::function<void(bool success, const std::optional<Error>& error)>;

    static constexpr std::size_t kMaxPhotos = 3;
    static std::shared_ptr<WaitforCommentModel> init() { return std::make_shared<WaitforCommentModel>(); }

    static void requestWaitforCommentListDataPage(long page, ListBlock finish);
    static void requestWaitforCommentDetailData(const Text& type, const Text& requestId, const Text& applyId,
                                                ListBlock finish);
    // Photos first: when one of them is not stored, nothing is submitted and
    // the block gets the upload's failure.
    static void submitCommentDataWith(const std::shared_ptr<WaitforCommentModel>& record, SubmitBlock finish);
    // The record of one element of a waiting-deals answer.
    static std::shared_ptr<WaitforCommentModel> fromWaitingEntry(const Value& entry);

    Text img, userId, reason, nickName, userType, modelTitle, doneTm, starRank, model_type, donationId, applyId,
        commmentType, commentContent;
    std::vector<ImagePtr> displayThumImage;  // thumbnails, same order and count as imageArr
    std::vector<ImagePtr> imageArr;          // the photos themselves; these are uploaded
    std::vector<std::string> photoIds;       // each photo's own name, same order and count
    // A picked photo and its thumbnail, named anew.
    void addPhoto(ImagePtr photo, ImagePtr thumbnail);
    // The photo at `index` and its thumbnail; nothing for an index past them.
    void removePhoto(long index);
    bool isShareComment = false;
};

// The error a submit ends with when a photo did not reach the store.
inline constexpr const char kEvaluationPhotoFailed[] = "图片上传失败,请重新提交";

class EvaluateListModle {
  public:
    using Text = std::optional<std::string>;
    using PageBlock = std::function<void(const std::optional<std::vector<std::shared_ptr<EvaluateListModle>>>& pages,
                                         bool success)>;

    // API type 177 with the caller's parameters; without a member it reports
    // failure without sending.
    static void requestEvaluateListData(PageBlock finish, const Value& parameters);
    static std::shared_ptr<EvaluateListModle> fromAnswer(const Value& answer);

    Value convertToDictionary() const;
    std::string description() const;

    Text userImageStr, userNameStr, userId, userStarStr, participatedCounts, badRapCounts, registerTm, isNoComments;
    Array listArray;
};

}  // namespace kv

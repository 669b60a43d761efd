/*
 * Sends the comment, praise and donation requests of an item under the type "INFO", leaving the
 * sending to base classes and the shared NetController. Posting a comment and submitting a
 * donation check their input first; a refusal goes straight to finish, so a caller handles it like
 * a failed request. Praising picks its request from the current praise state.
 */
#include "Home/InformationHomePageTemplateModel.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Items/ItemReadings.h"
#include "foundation/Text.h"

namespace kv {

void InformationHomePageTemplateModel::queryCommentsAtPage(long page, CommentsBlock finish) {
    queryRawCommentPage(ApiType::CommentList, page, "INFO", std::move(finish), 10);
}

void InformationHomePageTemplateModel::postComment(const std::string& text, ResultErrorBlock finish) {
    const auto userId = currentMemberId();
    if (!userId || text.empty()) {
        if (finish) finish(Value(), itemRefusal(!userId ? "没有登录" : "评论内容为空"));
        return;
    }
    constexpr std::size_t kLimit = 500;
    // Length is counted in UTF-16 units: 500 units go out unchanged, while 501 become at most 500
    // plus the three dots, 503 in all.
    const std::string content = utf16Length(text) > kLimit ? cutToUtf16Length(text, kLimit) + "..." : text;
    NetController::sharedNetController()->postType(
        ApiType::PostComment,
        Value::dictionary(
            {{"type", "INFO"}, {"key", items::textValue(redirect_param)}, {"content", content}, {"userId", *userId}}),
        answerOrError(std::move(finish)));
}

void InformationHomePageTemplateModel::praiseAction(FlagErrorBlock finish) {
    ItemModel::praiseAction(praise ? ApiType::WithdrawPraise : ApiType::Praise, "INFO", std::move(finish));
}

void InformationHomePageTemplateModel::submitRequestDonation(
    const Value& gift, std::vector<std::shared_ptr<Record>> photos,
    std::function<void(const std::optional<Error>& error, const Value& answer)> finish) {
    if (!address()->isCompleteForCourier()) {
        Tool::showTipsOnViewWithText(kIncompleteAddress);
        // The error comes first here, unlike in postComment, where the value does.
        if (finish) finish(itemRefusal(kIncompleteAddress), Value());
        return;
    }
    HomePageTemplateModel::submitRequestDonation(gift, std::move(photos), std::move(finish));
}

}  // namespace kv

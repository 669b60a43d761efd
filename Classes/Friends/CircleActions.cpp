/*
 * Asks for confirmation before a shared post is deleted and settles the view once a change to a
 * post has been answered. Both functions work on the caller's view and keep no state.
 */
#include "Friends/CircleActions.h"

#include <memory>

#include "Comments/CommentPosting.h"
#include "Foundation/SimplifyAlertView.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"
#include "ui/View.h"

namespace kv {

void confirmSnapshotDelete(View& view, std::function<void()> confirmed) {
    // The sheet is shown through a callback, so the view is held weakly and nothing is shown if it
    // has gone by then.
    std::weak_ptr<View> where = view.shared_from_this();
    SimplifyActionSheet::actionSheetWithTitle(
        std::string("确定删除此条分享？"), std::string("取消"),
        [where](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto v = where.lock()) sheet->showInView(*v);
        },
        [confirmed = std::move(confirmed)](long index, const std::string&) {
            if (index == 0 && confirmed) confirmed();
        },
        std::string("确定"));
}

bool settleCircleChange(View& view, const std::optional<Error>& error, const Value& answer, bool praise) {
    ProgressOverlay::hideAllFor(view, true);
    if (error) {
        // The service's own reason, not a guess.
        if (praise) Toast::show(view, error->localizedDescription, 1.5, ToastPosition::Center);
        // A failed change that is not a praise returns false without a message, leaving any notice
        // to the caller.
        return false;
    }
    bool rewarded = false;
    const std::string text = rewardMessage("", answer, &rewarded);
    if (praise && rewarded) Toast::show(view, text.substr(1), 1.5, ToastPosition::Center);
    return true;
}

}  // namespace kv

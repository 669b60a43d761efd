/*
 * Reports failed board loads and loads member avatars with one retry. A board failure off screen
 * is held as a flag until boardShown() is called; an avatar's progress overlay stays up across
 * both attempts.
 */
#include "Rewards/RewardsLook.h"

#include "Foundation/ErrorText.h"
#include "Foundation/Tool.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/ProgressOverlay.h"

namespace kv::rewards {

void BoardFailureTip::loadFailed(const View& board) {
    if (board.window()) {
        Tool::showTipsOnViewWithText(kGeneralErrorText);
    } else {
        // A flag, not a counter: three failures off screen still give one tip when the board is
        // shown.
        held_ = true;
    }
}

void BoardFailureTip::boardShown() {
    if (!held_) return;
    held_ = false;
    Tool::showTipsOnViewWithText(kGeneralErrorText);
}

void loadAvatar(const std::shared_ptr<ImageView>& avatar, const std::string& url,
                std::function<void(ImageView&)> firstEnded) {
    ProgressOverlay::showAddedTo(*avatar, true);
    // Weak, so a pending load does not keep the avatar of a discarded row alive.
    std::weak_ptr<ImageView> weak = avatar;
    setImageWithURL(avatar, url, Image::named("portrait"), ImageLoadOptions::None, {},
                    [weak, url, firstEnded](ImagePtr, const std::optional<Error>& error, ImageCacheType, bool) {
                        auto view = weak.lock();
                        if (!view) return;
                        if (error) {
                            // One more try; its end takes the overlay away.
                            setImageWithURL(view, url, Image::named("portrait"), ImageLoadOptions::None, {},
                                            [weak](ImagePtr, const std::optional<Error>&, ImageCacheType, bool) {
                                                if (auto again = weak.lock()) ProgressOverlay::hideAllFor(*again, true);
                                            });
                        } else {
                            ProgressOverlay::hideAllFor(*view, true);
                        }
                        // After a failed first attempt this runs with the retry already started
                        // and the overlay still up, so firstEnded must not take the picture as
                        // final.
                        if (firstEnded) firstEnded(*view);
                    });
}

}  // namespace kv::rewards

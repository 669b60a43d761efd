/*
 * Supplies the pieces that the detail screens share: the viewer's picture source, the praise heart
 * and its request, the letter prompt, the owner's cancel and confirm steps, and the alert after a
 * failed load. These are free functions that keep no state between calls, so whatever must outlive
 * a call travels inside its callbacks. Those callbacks hold screens and views weakly and lock them
 * when the answer arrives, so a screen that has gone is skipped rather than kept alive. A share
 * being praised or cancelled is held strongly until its answer is in.
 */
#include "ItemDetail/DetailViews.h"

#include "Foundation/ComonWebViewController.h"
#include "Addresses/RecevicerInfoViewController.h"
#include "Comments/BaseCommentViewController.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/SizeImageModel.h"
#include "Foundation/Tool.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Personal/InSiteLetter.h"
#include "Shell/UserModel.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "ui/ProgressOverlay.h"
#include "foundation/Dispatch.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/Toast.h"
#include "ui/ViewController.h"

namespace kv::detail_views {

namespace {

// Reads the share anew for each question instead of copying its photos, so the viewer follows a
// share whose photos were reloaded. Once the share is gone the count is 0 and no index finds a
// record.
class PhotoSource : public LumenImageViewerDatasource {
  public:
    explicit PhotoSource(std::weak_ptr<ItemModel> share) : share_(std::move(share)) {}
    long numberImagesForImageViewer(LumenImageViewer&) override {
        auto share = share_.lock();
        return share ? static_cast<long>(share->itemImagesModelArray.size()) : 0;
    }
    std::string imageURLAtIndex(long index, LumenImageViewer&) override {
        const auto* photo = at(index);
        return photo ? photo->imageUrl : std::string();
    }
    // Decides by the same lookup as the address: a found record gets no default picture, even if
    // its address is empty, and a missing one gets the logo.
    ImagePtr imageDefaultAtIndex(long index, LumenImageViewer&) override {
        return at(index) ? nullptr : Image::named("logo_default_share");
    }

  private:
    // With three photos, indexes 0 to 2 find a record while -1 and 3 give null, as does a record
    // that is no SizeImageModel. The returned pointer is borrowed: the lock taken here ends with
    // the call, so use it at once and don't store it.
    const SizeImageModel* at(long index) const {
        auto share = share_.lock();
        if (!share || index < 0 || index >= static_cast<long>(share->itemImagesModelArray.size())) return nullptr;
        return dynamic_cast<const SizeImageModel*>(share->itemImagesModelArray[static_cast<std::size_t>(index)].get());
    }
    std::weak_ptr<ItemModel> share_;
};

}  // namespace

std::shared_ptr<LumenImageViewerDatasource> photoSource(std::weak_ptr<ItemModel> share) {
    return std::make_shared<PhotoSource>(std::move(share));
}

std::shared_ptr<View> showPraiseHeart(ViewController& screen, Button& button) {
    auto heart = std::make_shared<ImageView>(Rect{0, 0, 30, 27});
    heart->setImage(Image::named("haveSupport"));
    heart->setAccessibilityLabel("haveSupport");
    // The heart becomes a child of the screen's view, not of the button's parent, so the button's
    // bounds are converted to that view first. The heart then starts centred on the middle of the
    // button's top edge.
    const Rect from = button.convertRectTo(button.bounds(), screen.view().get());
    heart->setCenter({from.midX(), from.minY()});
    screen.view()->addSubview(heart);
    heart->setTransform(AffineTransform::scale(0.85, 0.85));
    // Scaling leaves the centre where it was, so the rise can be computed after it: a centre at y
    // 400 ends at y 280.
    const Point rise{heart->center().x, heart->center().y - 120};
    std::weak_ptr<ImageView> weakHeart = heart;
    View::animate(
        1.2,
        [heart, rise] {
            heart->setTransform(AffineTransform::scale(1.3, 1.3));
            heart->setCenter(rise);
            heart->setAlpha(0);
        },
        [weakHeart](bool) {
            // The flag is ignored, so the heart leaves its parent even if the animation was cut
            // short.
            if (auto done = weakHeart.lock()) done->removeFromSuperview();
        });
    return heart;
}

void sendPraise(BaseCommentViewController& screen, const std::shared_ptr<DonationModel>& share,
                const std::shared_ptr<Button>& button, double seconds,
                std::function<void(BaseCommentViewController&, const std::optional<Error>&)> answered) {
    // Disabled before the request goes out, so a second tap cannot send the praise twice while the
    // first is pending.
    button->setEnabled(false);
    std::weak_ptr<ViewController> weak = screen.weak_from_this();
    std::weak_ptr<Button> weakButton = button;
    share->praiseAction([weak, weakButton, share, seconds, answered = std::move(answered)](
                            bool, const std::optional<Error>& error) {
        auto self = std::dynamic_pointer_cast<BaseCommentViewController>(weak.lock());
        if (!self) return;
        if (auto shown = weakButton.lock()) shown->setEnabled(true);
        // Runs before the error check, because a failure must reach the caller too; the steps
        // below are for a success.
        if (answered) answered(*self, error);
        if (error) return;
        self->reloadData();
        self->layoutView();
        if (auto cache = CUserInfoDTO::instance()) cache->deleteCacheArray(items::textValue(share->itemLocalID));
        const std::string reward = items::orEmpty(share->displayPariseMessage);
        if (!reward.empty()) Toast::show(*self->view(), reward, seconds, ToastPosition::Center);
        // The text lives on the share object, which outlasts this answer. Clearing it keeps a
        // later praise that brings no new text from showing the old one again.
        share->displayPariseMessage = std::nullopt;
    });
}

std::shared_ptr<Label> addLabel(View& parent, const Rect& frame, double fontSize, const Color& color) {
    auto made = std::make_shared<Label>(frame);
    made->setFont(Font::system(fontSize));
    made->setTextColor(color);
    made->setBackgroundColor(Color::clear());
    parent.addSubview(made);
    return made;
}

// The default for `dimmed` is an expired pointer, so its lock fails and the overlay steps are
// skipped; the tips still appear.
void writeLetterAbout(const std::string& title, const std::string& nickName, const std::string& userId,
                      const std::string& shareId, std::weak_ptr<View> dimmed) {
    InSiteLetter letter;
    letter.alertTitle = "关于[" + title + "]";
    letter.nickName = nickName;
    letter.toUserId = userId;
    letter.letterTitle = "[" + title + "]";
    letter.requireText = true;
    letter.aboutKey = shareId;
    letter.aboutType = "SHA";
    // Both outcomes end here: the overlay goes first, then the tip is shown. `dimmed` is captured
    // by value because the answer comes after this function has returned.
    const auto answered = [dimmed](const char* tip) {
        if (auto view = dimmed.lock()) ProgressOverlay::hideAllFor(*view, true);
        Tool::showTipsOnViewWithText(tip);
    };
    letter.onSending = [dimmed] {
        if (auto view = dimmed.lock()) ProgressOverlay::showAddedTo(*view, true)->setDimBackground(true);
    };
    letter.onSent = [answered] { answered("站内信已发送"); };
    letter.onFailed = [answered] { answered("站内信发送失败"); };
    showLetterPrompt(std::move(letter));
}

void returnToRequestDetail(NavigationController* navigation) {
    if (!navigation) return;
    const auto& stack = navigation->viewControllers();
    if (stack.size() < 2) {
        navigation->popToRootViewControllerAnimated(true);
        return;
    }
    // Held by its own pointer because `stack` refers to the controller's list, which the pop
    // changes. Index 0 is the root, so index 1 is the first screen opened from it.
    auto second = stack[1];
    navigation->popToViewController(second.get(), true);
    if (auto request = std::dynamic_pointer_cast<ApplyingDetailViewController>(second)) request->refreshData();
}

void cancelShare(ViewController& screen, const std::shared_ptr<ItemModel>& share, const std::string& message,
                 std::function<void()> reloaded) {
    if (!share) return;
    std::weak_ptr<ViewController> weak = screen.weak_from_this();
    SimplifyAlertView::alertWithTitle(
        std::string("取消分享"), message,
        [weak, share, reloaded = std::move(reloaded)](long index) {
            auto self = weak.lock();
            // Index 0 is "取消" and 1 is "确定", so anything but 1 leaves the share as it is.
            if (!self || index != 1) return;
            ProgressOverlay::showAddedTo(*self->view(), true);
            share->cancelMySharesWithFinishBlock([weak, reloaded](bool success) {
                // The screen may have been left during the request, so it is locked again. The
                // overlay then goes before either result is told, or it would stay after a
                // failure.
                auto screen = weak.lock();
                if (!screen) return;
                ProgressOverlay::hideAllFor(*screen->view(), true);
                if (!success) {
                    Tool::alertWithTitle("取消分享", "取消分享失败", "好", std::nullopt);
                    return;
                }
                if (reloaded) reloaded();
                NotificationCenter::defaultCenter().post("kUpdateHomeViewControllerNotification");
                Tool::alertWithTitle("取消分享", "成功取消分享", "好", std::nullopt);
            });
        },
        std::string("取消"), {Value("确定")});
}

// The "?" is added unconditionally, so `address` must come without a query of its own. A missing
// value leaves its name with nothing after the "=", and an id such as "a&b" goes in as "a%26b".
// The shared user must exist.
std::string dataPageAddress(const ItemModel& share, const std::string& address) {
    auto user = UserModel::sharedUser();
    // Every value is encoded: the ticket and ids must not change the query.
    const std::string query = "shareId=" + percentEncodeQueryValue(items::orEmpty(share.shareId)) +
                              "&templateId=" + percentEncodeQueryValue(items::orEmpty(share.templateId)) +
                              "&userid=" + percentEncodeQueryValue(items::orEmpty(user->userId())) +
                              "&ticket=" + percentEncodeQueryValue(items::orEmpty(user->ticket()));
    return address + "?" + query;
}

void openDataPage(ViewController& screen, const ItemModel& share, const std::string& address) {
    auto page = std::make_shared<ActivitysReleaseToHtmlVC>();
    page->urlstr = dataPageAddress(share, address);
    if (auto navigation = screen.navigationController()) navigation->pushViewController(page, true);
}

void confirmOrder(ViewController& screen, const std::shared_ptr<ItemModel>& share) {
    auto receiver = RecevicerInfoViewController::init();
    receiver->setDonation(std::dynamic_pointer_cast<DonationModel>(share));
    std::weak_ptr<RecevicerInfoViewController> weakReceiver = receiver;
    // The form owns this block, so a strong pointer to the form inside it would be a cycle that
    // keeps the form alive for good.
    receiver->confirmBlock = [weakReceiver] {
        if (auto form = weakReceiver.lock()) form->confirmDonationWithBookDate(std::nullopt);
    };
    if (auto navigation = screen.navigationController()) navigation->pushViewController(receiver, true);
}

void showLoadFailureAndLeave(ViewController& screen, const Error& error) {
    std::weak_ptr<ViewController> weak = screen.weak_from_this();
    SimplifyAlertView::alertWithTitle(
        std::string("服务器异常"), error.localizedDescription,
        [weak](long) {
            // The pop is handed to the main queue instead of running inside the alert's own
            // handler. The screen is looked up there, since it may have left the stack by then.
            dispatch::main([weak] {
                auto shown = weak.lock();
                if (shown && shown->navigationController()) shown->navigationController()->popViewControllerAnimated(true);
            });
        },
        std::string("好"));
}

}  // namespace kv::detail_views

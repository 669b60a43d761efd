// The wish detail's actions: helping a wish (by courier or face to face,
// through the hand-over screens), the frozen-bean toast that follows,
// handing the reward out, cancelling the wish, and the "更多" menu (sharing
// out, following, reporting).
#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/USerDefalut.h"
#include "Items/DonationModel.h"
#include "Items/ItemModel.h"
#include "Items/RequestModel.h"
#include "Personal/MyFocusedItemsViewController.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "Wishes/WishMoreSheet.h"
#include "Wishes/detailWishViewController.h"
#include "foundation/Format.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char* kHelpWarning =
    "一旦您确定帮助他，我们将会冻结数颗分享豆，在您成功帮助该用户后，连同悬赏豆一并返回到您的帐号，如果违反约定，则该分享豆则自动消除!";
constexpr const char* kShareTitle = "快来Kovanto发心愿吧";

// Turns a callback's weak reference back into the detail screen. The result is null once the
// screen is gone, so callers test it before touching any member.
std::shared_ptr<detailWishViewController> lockScreen(const std::weak_ptr<ViewController>& weak) {
    return std::dynamic_pointer_cast<detailWishViewController>(weak.lock());
}

}  // namespace

// --- Helping ------------------------------------------------------------------------------------

void detailWishViewController::clickHelpBtn() {
    // Warns about the frozen beans, then fills a donation from the wish and pushes the courier
    // form with it. No help is sent to the server here; the form's confirm block leads on to
    // helpConfirmed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        std::string("提示"), std::string(kHelpWarning),
        [weak](long index) {
            auto self = lockScreen(weak);
            if (!self || index != 1) return;
            const auto& wish = *self->itemModel;
            // A fresh donation for each confirmed start, so a hand-over choice left from an
            // abandoned attempt doesn't carry over.
            self->wishModel = DonationModel::init();
            self->wishModel->itemLocalID = wish.requestId;
            self->wishModel->owner()->setUserName(wish.true_name);
            // The hand-over screens name and show what is handed over.
            self->wishModel->title = wish.title.empty() ? wish.story : wish.title;
            if (const auto pictures = wish.pictureAddresses(); !pictures.empty()) self->wishModel->firstImageUrl = pictures.front();
            // The wisher takes the part of the requester here, giving the form a name and an
            // avatar to work with.
            auto request = RequestModel::init();
            request->owner()->true_name = wish.true_name;
            request->owner()->userImage = wish.usr_img;
            const std::vector<std::shared_ptr<RequestModel>> requests{request};
            auto form = ExpressInfoViewController::init();
            form->setDonationModel(self->wishModel);
            // Asking for the view makes the form load it now, since faceShareButton is used right
            // below, before the push. The donation is set first so that it is there when the view
            // loads.
            form->view();
            if (requests.size() == 1) {
                if (form->faceShareButton) form->faceShareButton->setEnabled(true);
                self->wishModel->belongToRequest = request;
            } else if (form->faceShareButton) {
                form->faceShareButton->setEnabled(false);
            }
            form->setConfirmBlock([weak] {
                if (auto screen = lockScreen(weak)) screen->helpConfirmed();
            });
            if (auto* navigation = self->navigationController()) navigation->pushViewController(form, true);
        },
        std::string("取消"), {Value("确认")});
}

// Runs when the courier form is confirmed, with wishModel as clickHelpBtn left it. A face-to-face
// hand-over is sent at once from here; otherwise the receiver screen is pushed to collect the
// rest.
void detailWishViewController::helpConfirmed() {
    auto* navigation = navigationController();
    if (!navigation || !wishModel) return;
    auto top = navigation->topViewController();
    const std::string wishId = itemModel->requestId;
    std::weak_ptr<ViewController> weak = weak_from_this();
    if (wishModel->isFaceToFaceShare) {
        // Without a ticket nothing is sent, which keeps a repeated confirmation from helping the
        // same wish twice.
        auto ticket = helpGuard_.begin();
        if (!ticket) return;
        // The overlay sits on the screen that was on top when the request began, so that screen is
        // remembered and not looked up again when the answer arrives.
        std::weak_ptr<ViewController> weakTop = top;
        if (top) ProgressOverlay::showAddedTo(*top->view(), true);
        wishModel->approveHelpOtherWish(
            wishId, std::nullopt,
            [weak, weakTop, ticket = *ticket](bool ok, const Value& answer, const std::optional<Error>& error) {
                // The ticket is finished and the overlay removed before the early returns below.
                // Otherwise a failed request, or a detail that has gone, would leave the form
                // covered.
                ticket.finish(ok);
                auto self = lockScreen(weak);
                if (auto shown = weakTop.lock()) ProgressOverlay::hideAllFor(*shown->view(), true);
                if (!self) return;
                if (!ok) {
                    if (error) NetController::showAlertForError(*error);
                    return;
                }
                // A string "5" gives a toast naming 5 beans and an empty string one naming 0. An
                // answer that isn't a string skips showAddBean, and with it the change of state,
                // but the stack still returns to the detail.
                const Value& frozen = answer.valueForKeyPath("res.helpWishFrozen");
                if (frozen.isString()) self->showAddBean(frozen.asString().empty() ? "0" : frozen.asString());
                if (auto* nav = self->navigationController()) nav->popToViewController(self.get(), true);
            });
        return;
    }
    auto receiver = MoreRecevicerInfoViewController::init();
    receiver->helpType = "WISH";
    receiver->donationLocalIDStr = wishId;
    receiver->donation = wishModel;
    receiver->requestModelArr = {wishModel};
    // The receiver stores this block, so capturing it strongly would make it own itself and stay
    // alive after it is popped.
    std::weak_ptr<ViewController> weakReceiver = receiver;
    receiver->confirmBlock = [weakReceiver] {
        if (auto screen = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(weakReceiver.lock()))
            screen->moreWishHelpWithBookTime(std::nullopt);
    };
    navigation->pushViewController(receiver, true);
}

// Only the wish that was helped acts: the notification names it by "wishId".
// Another detail on the stack (one whose help was begun and abandoned
// included) stays as it is.
bool detailWishViewController::acceptsHelpNotification(const Notification& notification) const {
    // A missing, non-string or empty id is refused before the comparison, so a detail whose own
    // requestId is empty can't match a notification without an id.
    const Value& wishId = notification.userInfo["wishId"];
    return wishId.isString() && !wishId.asString().empty() && wishId.asString() == itemModel->requestId;
}

void detailWishViewController::notifitionShowAddBean(const Notification& notification) {
    // The flag lets one matching notification through, so a repeated one doesn't show the toast
    // again. It is set after the id check, so a notification for another wish doesn't use it up.
    if (isFinishNotification_ || !acceptsHelpNotification(notification)) return;
    isFinishNotification_ = true;
    // A missing or empty count becomes no number at all here, while the face-to-face path turns an
    // empty string into "0".
    const Value& beans = notification.userInfo["wishBeanStr"];
    showAddBean(beans.isString() && !beans.asString().empty() ? std::optional<std::string>(beans.asString())
                                                               : std::nullopt);
}

void detailWishViewController::showAddBean(const std::optional<std::string>& beans) {
    // Without a number the toast names none rather than a made-up one.
    const std::string text = beans ? kv::format("     已帮助\n成功冻结%@颗分享豆", *beans) : "     已帮助\n成功冻结分享豆";
    Toast::show(*view(), text, 1.3, ToastPosition::Center);
    // The state is changed locally, without fetching the wish again, and has to be set before
    // refreshHeader so that the header is drawn from it.
    itemModel->state = "10";
    // Raised for this one refresh and lowered right after, so later refreshes don't find it set.
    itemModel->falseHeadImageShow = true;
    refreshHeader();
    itemModel->falseHeadImageShow = false;
}

// --- The reward and cancelling ------------------------------------------------------------------

// Asks, then finishes (state "2") or cancels (state "3") the wish; one at a
// time. A failure shows its error and leaves state and bar as they were.
void detailWishViewController::confirmWishState(const std::string& message, const std::string& state,
                                                std::function<void(detailWishViewController&)> done) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        std::string("提示"), message,
        [weak, state, done = std::move(done)](long index) {
            auto self = lockScreen(weak);
            if (!self || index != 1) return;
            // The ticket is taken after the confirmation, so dismissing the alert leaves the guard
            // untouched.
            auto ticket = self->stateGuard_.begin();
            if (!ticket) return;
            // The record is held strongly: a success still writes its state if the screen has
            // closed meanwhile, and only the screen update in done is dropped.
            auto wish = self->itemModel;
            wish->cancelPublicType(
                "WISH", state, wish->requestId,
                [weak, wish, state, done, ticket = *ticket](bool ok, const std::optional<Error>& error) {
                    ticket.finish(ok);
                    if (!ok) {
                        if (error) NetController::showAlertForError(*error);
                        return;
                    }
                    // Set before done runs, because the callbacks reload the table and need the
                    // new state by then.
                    wish->state = state;
                    if (auto screen = lockScreen(weak)) done(*screen);
                });
        },
        std::string("取消"), {Value("确认")});
}

void detailWishViewController::comfirmSendBean() {
    // Without a helpInfoModel the helper's name is empty and the question is asked without one.
    const std::string helper =
        itemModel->helpInfoModel ? items::orEmpty(itemModel->helpInfoModel->owner()->true_name) : std::string();
    confirmWishState(kv::format("确认将分享豆给%@吗？", helper), "2", [](detailWishViewController& screen) {
        Toast::show(*screen.view(), "悬赏豆已派发!", 1.5, ToastPosition::Center);
        // The header is adjusted by hand for state "2"; the table reload then covers the rows.
        screen.headView->helpDetailCover->setHidden(true);
        screen.headView->helpState->setText("已帮助");
        screen.detailWishTableView->reloadData();
    });
}

void detailWishViewController::clickcancelBtn() {
    // After a successful cancellation the screen stays open and redraws its table with state "3".
    confirmWishState("取消该条心愿将不可恢复，且不再\n心愿列表里显示\n确定要取消吗？", "3",
                     [](detailWishViewController& screen) { screen.detailWishTableView->reloadData(); });
}

// --- "更多" ----------------------------------------------------------------------------------------

void detailWishViewController::shareThirdPlatform(unsigned systemMajorVersion) {
    // The shared item is built at the first opening and reused. Later changes to the wish's story
    // or pictures don't reach it, and its follow state is kept up by focuseButtonDidPressed.
    if (!shareItem) {
        shareItem = ItemModel::init();
        shareItem->story = itemModel->story;
        const auto pictures = itemModel->pictureAddresses();
        // A wish without pictures is shared with the default image under the web base address.
        shareItem->firstImageUrl =
            pictures.empty() ? ItemModel::webBaseAddress() + "images/default.png" : pictures.front();
        shareItem->title = kShareTitle;
        shareItem->isFocused = itemModel->isFocused;
    }
    // The screen keeps the sheet in moreSheet, so handlers that held the screen strongly could
    // keep both alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    WishMoreSheet::Handlers handlers;
    handlers.share = [weak](long index) {
        if (auto self = lockScreen(weak)) self->DidTapOnItemAtIndex(index);
    };
    handlers.follow = [weak] {
        if (auto self = lockScreen(weak)) self->focuseButtonDidPressed();
    };
    handlers.report = [weak] {
        if (auto self = lockScreen(weak)) self->reportWish();
    };
    moreSheet = WishMoreSheet::show(*this, ShareOutSheet::installedTargets(), std::move(handlers), systemMajorVersion);
}

// Needs shareItem, which shareThirdPlatform creates before the sheet can report a tap. The wish's
// id and type are stored before sharing starts, and each tap overwrites what the one before
// stored.
void detailWishViewController::DidTapOnItemAtIndex(long index) {
    if (auto cache = CUserInfoDTO::instance())
        cache->setShareDic(Value::dictionary({{"id", itemModel->requestId}, {"type", "WISH"}}));
    USerDefalut::shareInstance()->setShareBeansType("WISH");
    USerDefalut::shareInstance()->setBeansTypeId("111");
    ShareOutSheet::shareItem(shareItem, index, &shareV);
}

void detailWishViewController::focuseButtonDidPressed() {
    // Serves both following and unfollowing. No ticket means no request, so quick taps can't send
    // the two against each other.
    auto ticket = followGuard_.begin();
    if (!ticket) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto wish = itemModel;
    wish->focuseActiontype("WISH", wish->requestId, wish->userid,
                           [weak, wish, ticket = *ticket](bool ok, const std::optional<Error>& error) {
        ticket.finish(ok);
        auto self = lockScreen(weak);
        // The failure is handled before the screen is checked, so its error is shown even when the
        // detail has closed.
        if (!ok) {
            if (error) NetController::showAlertForError(*error);
            return;
        }
        if (!self) return;
        // The toast and the shared item both take the state the record holds after the request.
        // Without this copy a sheet opened again would start from the old state.
        if (self->shareItem) self->shareItem->isFocused = wish->isFocused;
        Toast::show(*self->view(), wish->isFocused ? "已经关注该物品" : "已经取消关注", 3.0, ToastPosition::Center);
        // Posted after following as well as unfollowing. The object is null if no shared item was
        // built, so the wish id in "item" is the dependable way to tell which wish changed.
        NotificationCenter::defaultCenter().post(kRemoveFocuseOnItemNotification, self->shareItem.get(),
                                                 Value::dictionary({{"item", Value(wish->requestId)}}));
        // The sheet offers the other way now.
        self->followGuard_.rearm();
    });
}

void detailWishViewController::reportWish() {
    // The form is told what is reported (the wish id under type "WISH") and whom it concerns
    // before it is pushed. Without a navigation controller it is dropped.
    auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
    form->index = ComplainViewController::kWishIndex;
    form->key = itemModel->requestId;
    form->type = "WISH";
    form->buserid = itemModel->userid;
    form->bturename = itemModel->true_name;
    form->turename = itemModel->true_name;
    form->bcontent = itemModel->story;
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

}  // namespace kv

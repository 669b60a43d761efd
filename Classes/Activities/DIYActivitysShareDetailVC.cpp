/*
 * Shows one share's detail on top of the inherited item page and turns taps into the flows for its
 * owner or a visitor. The record is itemModel seen through share(), which is null for an item of
 * another type, so null has to be ruled out before its fields are read. The action button's label
 * and its effect are decided separately, in actionButtonState and applyButtonAction, from the same
 * owner, state and appState values; a change to one needs the matching change in the other.
 * Callbacks carry a weak reference to the page and lock it when they run.
 */
#include "Activities/DIYActivitysShareDetailVC.h"

#include "Activities/ActivityPicturePager.h"
#include "Activities/ActivitysReleaseVC.h"
#include "Activities/CalendarApplication.h"
#include "Activities/CalendarDetailViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/RecevicerInfoViewController.h"
#include "Comments/ShareOutSheet.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "ItemDetail/MoreDonationUserListViewController.h"
#include "ItemDetail/ShareDetailParts.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemReadings.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "Wishes/WishMoreSheet.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/PopupContainer.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"

namespace kv {

namespace {

// The 62 below the pictures holds a text line and the control row: the row starts 32 down and is
// 28 high, so it ends at 60 and leaves 2 spare.
constexpr double kStripHeight = DIYActivitysShareDetailVC::kPicturesHeight + 62;

std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

// A missing value is read as an empty string, so absent and empty counts come out alike.
long number(const std::optional<std::string>& value) { return items::readInteger(Value(text(value))); }

// The cast is unchecked, so pass only a reference made from one of these pages. The result is null
// once the page is gone, and callers must test for that.
std::shared_ptr<DIYActivitysShareDetailVC> lockPage(const std::weak_ptr<ViewController>& weak) {
    return std::static_pointer_cast<DIYActivitysShareDetailVC>(weak.lock());
}

}  // namespace

std::shared_ptr<DIYActivitysShareDetailVC> DIYActivitysShareDetailVC::initWithItemModel(std::shared_ptr<DonationModel> share) {
    auto screen = std::make_shared<DIYActivitysShareDetailVC>();
    screen->itemModel = std::move(share);
    return screen;
}

std::shared_ptr<DonationModel> DIYActivitysShareDetailVC::share() const {
    return std::dynamic_pointer_cast<DonationModel>(itemModel);
}

// --- The page --------------------------------------------------------------------------------------

void DIYActivitysShareDetailVC::viewDidLoad() {
    // The base goes first because actionButton, used unchecked below, is inherited and not made
    // here. If the base calls the overrides meanwhile, they find titleView and top_ still null,
    // and their guards leave only the base's work done.
    ItemDetailViewController::viewDidLoad();
    setTitle("分享详情");
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Wraps a member function as a tap handler. The page owns the buttons, so the handler holds it
    // weakly to avoid a cycle.
    auto tapped = [weak](void (DIYActivitysShareDetailVC::*action)()) {
        return [weak, action](Control&) {
            if (auto self = lockPage(weak)) ((*self).*action)();
        };
    };
    rightBarButton = std::make_shared<Button>(Rect{0, 0, 70, 30});
    rightBarButton->setTitleColor(Color::white());
    rightBarButton->addTarget(tapped(&DIYActivitysShareDetailVC::reviewUserListButtonAction), ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(rightBarButton));
    actionButton->setBackgroundImage(Image::withColor(Color::rgb(134, 168, 41)), ControlState::Normal);
    actionButton->addTarget(tapped(&DIYActivitysShareDetailVC::applyButtonAction), ControlEvents::TouchUpInside);

    // Pictures, then the count and the sending city, then flowers, sharing and the report.
    top_ = std::make_shared<View>(Rect{0, 0, 320, kStripHeight});
    top_->setBackgroundColor(Color::white());
    titleView = std::make_shared<ActivityPicturePager>(Rect{0, 0, 320, kPicturesHeight});
    titleView->reportPicture = [weak](long, const std::string& url) {
        if (auto self = lockPage(weak)) self->reportPicture(url);
    };
    top_->addSubview(titleView);
    auto line = [&](const Rect& frame) {
        auto label = std::make_shared<Label>(frame);
        label->setFont(Font::system(13));
        label->setTextColor(Color::rgb(102, 102, 102));
        top_->addSubview(label);
        return label;
    };
    goodsNumLbl = line({10, kPicturesHeight + 6, 140, 20});
    sendPlaceLbl = line({150, kPicturesHeight + 6, 160, 20});
    auto record = share();
    goodsNumLbl->setText(format("物品数量:%s", text(record ? record->donationCount : std::nullopt).c_str()));
    sendPlaceLbl->setText(format("发货地:%s",
                                 record && record->addressModel ? record->addressModel->cityName.c_str() : ""));

    const double row = kPicturesHeight + 32;
    sendFlowersImg = std::make_shared<ImageView>(Rect{10, row + 3, 22, 22});
    sendFlowersImg->setImage(Image::named("flower_flower"));
    top_->addSubview(sendFlowersImg);
    sendFlowersLabel = line({36, row + 4, 60, 20});
    sendFlowersLabel->setText("送花");
    // Spans 6 to 96 and is added after the icon and the label, so it lies over both and takes
    // their taps. Its enabled state is what blocks sending; the icon and label only show it.
    sendFlowersButton = std::make_shared<Button>(Rect{6, row, 90, 28});
    sendFlowersButton->setAccessibilityLabel("送小红花");
    sendFlowersButton->addTarget(tapped(&DIYActivitysShareDetailVC::shareSendFlowerOnClick), ControlEvents::TouchUpInside);
    top_->addSubview(sendFlowersButton);
    auto small = [&](const Rect& frame, const std::string& title, void (DIYActivitysShareDetailVC::*action)()) {
        auto button = std::make_shared<Button>(frame);
        button->setTitle(title);
        button->setTitleColor(Color::rgb(102, 102, 102));
        button->titleLabel()->setFont(Font::system(13));
        button->layer()->setBorderColor(Color::white(0.8));
        button->layer()->setBorderWidth(0.5);
        button->layer()->setCornerRadius(3);
        button->addTarget(tapped(action), ControlEvents::TouchUpInside);
        top_->addSubview(button);
        return button;
    };
    shareButton = small({180, row, 60, 28}, "分享", &DIYActivitysShareDetailVC::shareOut);
    complainButton = small({250, row, 60, 28}, "举报", &DIYActivitysShareDetailVC::complaintClicked);
    complainButton->setTag(kComplainTag);
    // layoutView places the strip only if top_ exists, so this call has to come after its
    // creation.
    layoutView();
}

// The owner's path ignores `applied`. States 1, 6 and 8 are the ones the owner can tap, and the
// same three are handled in applyButtonAction; any other state shows its own text on a disabled
// button.
std::pair<std::string, bool> DIYActivitysShareDetailVC::actionButtonState(const DonationModel& share, bool applied) {
    const long state = share.stateCode();
    if (share.isBelongsToCurrentUser()) {
        switch (state) {
            case 1: return {"取消分享", true};
            case 6: return {"确认下单", true};
            case 8: return {"资料待完善", true};
            default: return {share.stateText(), false};
        }
    }
    std::pair<std::string, bool> button;
    if (applied) {
        button = {"已经申请", false};
    } else if (number(share.maxAppCount) > number(share.req_counts)) {
        // Data still to complete is offered whatever the share's state.
        if (number(share.appState) == 4) return {"资料待完善", true};
        button = {"立即申请", true};
    } else {
        button = {"超过人数上限", false};
    }
    // The state has the last word on what was chosen above: state 1 keeps it, state 2 replaces the
    // title and disables the button, and any other state keeps the title but disables the button.
    // With room left, state 3 thus shows "立即申请" that cannot be tapped.
    if (state != 1) button.second = false;
    if (state == 2) button.first = "已经结束";
    return button;
}

bool DIYActivitysShareDetailVC::hasApplied() const {
    auto record = share();
    const auto& me = UserModel::sharedUser()->userId();
    // The ids are optionals, and two missing ones would compare equal. Requiring the member's own
    // id first keeps a request whose owner has no id from passing as theirs.
    if (!record || !me) return false;
    for (const auto& request : record->requests)
        if (request && request->itemOwner && request->itemOwner->userId() == me) return true;
    return false;
}

// An own application counts only once the requests are loaded, so the button has to be updated
// again after they arrive.
void DIYActivitysShareDetailVC::updateActivityButtonStatus() {
    auto record = share();
    if (!record || !actionButton) return;
    const auto [title, enabled] = actionButtonState(*record, hasApplied());
    actionButton->setHidden(false);
    actionButton->setTitle(title);
    actionButton->setEnabled(enabled);
}

void DIYActivitysShareDetailVC::reloadData() {
    ItemDetailViewController::reloadData();
    auto record = share();
    // Also covers a call made before viewDidLoad has built the pager and the controls that are
    // written below.
    if (!record || !titleView) return;
    std::vector<std::string> pages;
    std::vector<std::string> large;
    // Both lists grow together, so one index means the same picture in each. Entries of another
    // type are left out of both: three entries with one such give two and two. A picture without a
    // thumbnail shows its original in the strip.
    for (const auto& entry : record->itemImagesModelArray) {
        auto picture = std::dynamic_pointer_cast<ItemImageModel>(entry);
        if (!picture) continue;
        pages.push_back(picture->imageThumbPath.empty() ? picture->imageOrignalPath : picture->imageThumbPath);
        large.push_back(picture->imageOrignalPath);
    }
    titleView->reloadImages(pages, large);
    // A record that only knows the share's id (its detail refused) has no count to tell.
    const std::string applicants = text(record->req_counts);
    rightBarButton->setTitle(applicants.empty() ? std::string() : format("%s人申请", applicants.c_str()));
    rightBarButton->setHidden(applicants.empty());
    updateFlowerControl();
}

// Needs a non-null share(), which is read unchecked. A flower already sent overrides
// canSendFlower: with both true the icon is grey, the text "已送" and the button disabled; with
// canSendFlower alone the flower is red and can be tapped.
void DIYActivitysShareDetailVC::updateFlowerControl() {
    auto record = share();
    const bool sent = record->alreadySendFlower;
    const bool can = record->canSendFlower && !sent;
    sendFlowersImg->setImage(Image::named(can ? "flower_flower" : "flower_gray@2x"));
    sendFlowersLabel->setTextColor(can ? Color::rgb(199, 82, 103) : Color::gray());
    sendFlowersLabel->setText(sent ? "已送" : "送花");
    sendFlowersButton->setEnabled(can);
}

void DIYActivitysShareDetailVC::layoutView() {
    ItemDetailViewController::layoutView();
    // Comes after the base layout, so the strip is placed against a header that is already laid
    // out.
    if (top_ && headerView) CalendarDetailViewController::placeAboveItemHeader(*activityTableView, top_, headerView);
}

void DIYActivitysShareDetailVC::refreshUsers() {
    auto record = share();
    if (!record || !isViewLoaded()) return;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    record->getUsersForCurrentDonationItemWithFinishBlock([weak](bool success) {
        auto self = lockPage(weak);
        if (!self) return;
        // Removed before the result is looked at, so a failed load does not leave the overlay up.
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (!success) return;
        // The table is reloaded on the main queue, where UI work belongs. The page is locked again
        // because it can go away before the queued block runs.
        dispatch::main([weak] {
            if (auto page = lockPage(weak)) {
                page->activityTableView->reloadData();
                page->refreshView();
            }
        });
    });
}

// --- The action button --------------------------------------------------------------------------------

void DIYActivitysShareDetailVC::applyButtonAction() {
    auto record = share();
    if (!record) return;
    // The cases mirror the owner's enabled states in actionButtonState. The state is read again at
    // the tap, so if it changed after the title was set, the newer state decides what happens.
    if (record->isBelongsToCurrentUser()) {
        switch (record->stateCode()) {
            case 1: return cancelDonation();
            case 6: return confirmDonation();
            case 8: return gotoActivitysHtmlButtonAction(text(record->reqPutUrl));
            default: return;
        }
    }
    // For a visitor only the data still to complete is singled out. Room, state and an earlier
    // application are not tested here; the disabled button holds those taps back, which is why
    // updateActivityButtonStatus has to follow each change of the record.
    if (number(record->appState) == 4) return gotoActivitysHtmlButtonAction(text(record->reqPutUrl));
    PopupContainer::shared()->showWithContentView(confirmView(), true);
}

// Built on first use and kept, so its title is the item's title at that moment. The page owns the
// card, hence the weak reference in the card's callback.
const std::shared_ptr<View>& DIYActivitysShareDetailVC::confirmView() {
    if (!confirmView_) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        confirmView_ = CalendarDetailViewController::makeConfirmCard(itemModel ? itemModel->title : std::string(), [weak] {
            if (auto self = lockPage(weak)) self->countinueApplying();
        });
    }
    return confirmView_;
}

void DIYActivitysShareDetailVC::countinueApplying() {
    // The card is closed first, so it does not cover what the login gate shows over this page's
    // view.
    PopupContainer::shared()->hide(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak](bool passed) {
            if (!passed) return;
            dispatch::main([weak] {
                auto self = lockPage(weak);
                auto record = self ? self->share() : nullptr;
                // Page, record and navigation stack are checked only now, as each may have gone
                // while the login ran.
                if (!record || !self->navigationController()) return;
                auto reason = ActivitysReleaseApplyReasonVC::initWithDonationItem(record);
                // These are filled in before the push, so the reason step has them when its view
                // loads. Absent values become empty strings.
                reason->reqPutUrl = text(record->reqPutUrl);
                reason->reqRedirectStatus = text(record->reqRedirectStatus);
                reason->templateId = text(record->templateId);
                reason->shareId = text(record->shareId);
                self->navigationController()->pushViewController(reason, true);
            });
        },
        view());
}

// Serves the owner's state 8 and the visitor's appState 4. The given address is not opened as it
// stands: the share's and the template's ids go into the final one.
void DIYActivitysShareDetailVC::gotoActivitysHtmlButtonAction(const std::string& pageAddress) {
    auto record = share();
    if (!record) return;
    auto page = std::make_shared<ActivitysReleaseToHtmlVC>();
    page->urlstr = activityWebPageAddress(pageAddress, text(record->shareId), text(record->templateId));
    if (auto* navigation = navigationController()) navigation->pushViewController(page, true);
}

void DIYActivitysShareDetailVC::cancelDonation() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        std::string("取消分享"), std::string("确定取消本次分享吗？\n取消后不能恢复"),
        [weak](long index) {
            auto self = lockPage(weak);
            // Only index 1, the confirming button, goes on; any other index leaves the share as it
            // is.
            if (!self || index != 1 || !self->itemModel) return;
            ProgressOverlay::showAddedTo(*self->view(), true)->setDimBackground(true);
            self->itemModel->cancelMySharesWithFinishBlock([weak](bool success) {
                auto page = lockPage(weak);
                if (!page) return;
                ProgressOverlay::hideAllFor(*page->view(), true);
                if (!success) return Tool::alertWithTitle("取消分享", "取消分享失败", "好", std::nullopt);
                // Reached only on success. The page refreshes its own item, and the notification
                // reaches screens that this page holds no reference to.
                page->refreshItemInfo();
                NotificationCenter::defaultCenter().post("kUpdateHomeViewControllerNotification");
                Tool::alertWithTitle("取消分享", "成功取消分享", "好", std::nullopt);
            });
        },
        std::string("取消"), {Value("确定")});
}

void DIYActivitysShareDetailVC::confirmDonation() {
    auto receiver = RecevicerInfoViewController::init();
    receiver->setDonation(share());
    // The form owns confirmBlock, so a strong capture of the form inside it would make the form
    // keep itself alive.
    std::weak_ptr<RecevicerInfoViewController> weakReceiver = receiver;
    receiver->confirmBlock = [weakReceiver] {
        if (auto form = weakReceiver.lock()) form->confirmDonationWithBookDate(std::nullopt);
    };
    if (auto* navigation = navigationController()) navigation->pushViewController(receiver, true);
}

void DIYActivitysShareDetailVC::reviewUserListButtonAction() {
    auto record = share();
    if (!record) return;
    if (auto* navigation = navigationController())
        navigation->pushViewController(MoreDonationUserListViewController::initWithItemModel(record), true);
}

// --- Reports ----------------------------------------------------------------------------------------

void DIYActivitysShareDetailVC::complaintClicked() {
    auto record = share();
    if (!record) return;
    auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
    form->itemModel = record;
    form->type = "DONATION";
    form->key = text(record->shareId);
    form->bcontent = text(record->story);
    // The button's tag, 8001, becomes the form's index, with the content index in its place while
    // the button is not built. The sheet's report entry in shareButtonDidBut ends here too, so
    // both routes open the same form.
    form->index = complainButton ? complainButton->tag() : ComplainViewController::kContentIndex;
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

// Reports a single picture instead of the share's story: the picture's address is the content, and
// the picture index tells the form which kind it is. It reads only general item fields, so it does
// not need share() to succeed.
void DIYActivitysShareDetailVC::reportPicture(const std::string& url) {
    if (!itemModel) return;
    const auto& owner = itemModel->owner();
    auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
    form->type = "DONATION";
    form->key = text(itemModel->itemLocalID);
    form->bconentid = text(itemModel->itemLocalID);
    form->buserid = text(owner->userId());
    form->bturename = text(owner->true_name);
    form->turename = "";
    form->bcontent = url;
    form->index = ComplainViewController::kPictureIndex;
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

// --- Sharing out ------------------------------------------------------------------------------------

void DIYActivitysShareDetailVC::shareButtonDidBut() {
    // One sheet serves three routes: a platform's index goes to DidTapOnItemAtIndex, following to
    // the inherited handler and reporting to complaintClicked. The page keeps the sheet in
    // moreSheet, so the handlers given to it hold the page weakly.
    std::weak_ptr<ViewController> weak = weak_from_this();
    WishMoreSheet::Handlers handlers;
    handlers.share = [weak](long index) {
        if (auto self = lockPage(weak)) self->DidTapOnItemAtIndex(index);
    };
    handlers.follow = [weak] {
        if (auto self = lockPage(weak)) self->focuseButtonDidPressed();
    };
    handlers.report = [weak] {
        if (auto self = lockPage(weak)) self->complaintClicked();
    };
    moreSheet = WishMoreSheet::show(*this, ShareOutSheet::installedTargets(), std::move(handlers));
}

void DIYActivitysShareDetailVC::shareOut() { shareButtonDidBut(); }

void DIYActivitysShareDetailVC::DidTapOnItemAtIndex(long index) {
    if (!itemModel) return;
    // The id and the type "ACT" go to two places, the user cache if there is one and the defaults.
    // Both are written before sharing starts, so its result cannot meet the id of a previous
    // share.
    const std::string id = text(itemModel->itemLocalID);
    // The bean reward of a successful share names this share.
    if (auto cache = CUserInfoDTO::instance()) cache->setShareDic(Value::dictionary({{"id", id}, {"type", "ACT"}}));
    auto defaults = USerDefalut::shareInstance();
    defaults->setShareBeansType(Value("ACT"));
    defaults->setBeansTypeId(Value(id));
    ShareOutSheet::shareItem(itemModel, index, &shareV);
}

// --- Small red flowers ------------------------------------------------------------------------------

void DIYActivitysShareDetailVC::shareSendFlowerOnClick() {
    // Disabled before the request, so a second tap cannot send another flower while the first is
    // under way. After a failure the button is enabled again when the alert is dismissed; after a
    // success it stays off.
    sendFlowersButton->setEnabled(false);
    helpSendflowsRequest();
}

void DIYActivitysShareDetailVC::helpSendflowsRequest() {
    if (!itemModel) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    share_flower::send(*itemModel, [weak](const std::optional<Error>& error) {
        auto self = lockPage(weak);
        if (!self) return;
        if (error) {
            // The service says why (already sent, one's own share, not received).
            SimplifyAlertView::alertWithTitle(
                std::string("提示"), error->localizedDescription,
                [weak](long) {
                    if (auto page = lockPage(weak)) page->sendFlowersButton->setEnabled(true);
                },
                std::string("确定"));
            return;
        }
        // Has to be set before updateFlowerControl runs at the end, which reads it to show "已送"
        // and keep the button disabled without a reload.
        if (auto record = self->share()) record->alreadySendFlower = true;
        // The card is built on the first success and reused. Its cover starts 13 above the card
        // and is 233 high, so both end at 220, and the button's centre, 78 + 104 / 2 = 130, is the
        // middle of the 260 width.
        if (!self->sendFlowersView) {
            auto card = std::make_shared<View>(Rect{0, 0, 260, 220});
            card->setBackgroundColor(Color::white());
            card->layer()->setCornerRadius(260 * 0.02);
            auto cover = std::make_shared<ImageView>(Rect{0, -13, 260, 233});
            cover->setImage(Image::named("flower_cover"));
            card->addSubview(cover);
            auto message = std::make_shared<MarkupLabel>(Rect{50, 120, 180, 20});
            message->setTag(6969669);
            message->setText("<font size=18 color=black>成功送出小红花一朵</font>");
            card->addSubview(message);
            auto ok = std::make_shared<Button>(Rect{78, 160, 104, 36});
            ok->setTitle(std::string("确定"));
            ok->setTitleColor(Color::white());
            ok->setBackgroundImage(Image::named("buttonflower_flower"), ControlState::Normal);
            ok->addTarget(
                [weak](Control&) {
                    if (auto page = lockPage(weak)) page->disSendFlower();
                },
                ControlEvents::TouchUpInside);
            card->addSubview(ok);
            self->sendFlowersView = card;
        }
        // This card closes only through its own button; other cards keep theirs.
        auto container = PopupContainer::shared();
        // The container is shared, so its setting is saved and put back. The order matters: the
        // close button is off during the show call and restored right after it.
        const bool closeButton = container->showCloseButton();
        container->setShowCloseButton(false);
        container->showWithContentView(self->sendFlowersView, true);
        container->setShowCloseButton(closeButton);
        self->updateFlowerControl();
    });
}

// Hides whatever the shared container is showing; the card itself stays in sendFlowersView for
// reuse.
void DIYActivitysShareDetailVC::disSendFlower() { PopupContainer::shared()->hide(true); }

}  // namespace kv

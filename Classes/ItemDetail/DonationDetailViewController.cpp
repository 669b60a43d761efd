/*
 * Puts one share's detail on top of the base detail screen: a photo strip above the base's header,
 * the applicants button, the flower and the main button. viewDidLoad builds these parts and the
 * apply rules, and reloadData and updateActivityButtonStatus then fill them from the current
 * share. A tap on the main button branches in applyButtonAction: an owner acts by the share's
 * state, while a visitor may first wait for the rules, after which applyWithRules picks a page, a
 * tip, an alert or the card. The alert and the card both continue in countinueApplying. Callbacks
 * hold the screen weakly and do nothing once it is gone.
 */
#include "ItemDetail/DonationDetailViewController.h"

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/systemArgumentModel.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "ItemDetail/DetailViews.h"
#include "ItemDetail/MoreDonationUserListViewController.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/PopupContainer.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"

namespace kv {

namespace {

std::string memberId() { return UserModel::sharedUser()->userId().value_or(""); }

// Gives an empty string both for a share without an owner and for an owner without an id.
std::string ownerId(const ItemModel& share) {
    return share.itemOwner ? static_cast<const BasicUserModel&>(*share.itemOwner).userId().value_or("") : std::string();
}

// An empty owner id must not count as a match: a share without an owner and a member without an id
// would both read "" and the visitor would get the owner's actions.
bool ownedByMember(const ItemModel& share) {
    const std::string owner = ownerId(share);
    return !owner.empty() && owner == memberId();
}

}  // namespace

std::shared_ptr<DonationDetailViewController> DonationDetailViewController::initWithItemModel(
    std::shared_ptr<ItemModel> itemModel) {
    return std::make_shared<DonationDetailViewController>(std::move(itemModel));
}

// Null when there is no item or it is not a DonationModel, so callers test the result before using
// it.
std::shared_ptr<DonationModel> DonationDetailViewController::donation() const {
    return std::dynamic_pointer_cast<DonationModel>(itemModel);
}

// --- Loading --------------------------------------------------------------------------------------

void DonationDetailViewController::viewDidLoad() {
    // The base goes first because the header, table and buttons used below are expected to exist
    // by now.
    ItemDetailViewController::viewDidLoad();
    setTitle("分享详情");
    // The photos head the header; what the base laid out moves below them.
    const double stripHeight = DetailPhotoStrip::kHeight;
    // Has to run before the strip is added, or the strip would be pushed down as well. With a
    // strip of height h, a part at y 10 moves to h + 10.
    for (const auto& part : headerView->subviews()) {
        Rect frame = part->frame();
        frame.origin.y += stripHeight;
        part->setFrame(frame);
    }
    headerTop = stripHeight;
    Rect header = headerView->frame();
    header.size.height += stripHeight;
    headerView->setFrame(header);
    photoStrip_ = DetailPhotoStrip::make({0, 0, header.size.width, stripHeight}, itemModel);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The screen owns the strip and the strip owns this callback, so the screen is captured weakly
    // to avoid a cycle.
    photoStrip_->onReport = [weak](long index, View* shown) {
        if (auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock())) self->reportPicture(index, shown);
    };
    headerView->addSubview(photoStrip_);
    // Given to the table after the height has grown by the strip, so the table receives the final
    // size.
    activityTableView->setTableHeaderView(headerView);

    // The flower's picture and label stay hidden until applyFlowerLook has read from the share
    // whether they are to be shown.
    sendFlowersImg->setHidden(true);
    sendFlowersLabel->setHidden(true);
    sendFlowersImg->setImage(Image::named("flower_flower.png"));
    sendFlowersButton->setEnabled(true);

    rightBarButton = std::make_shared<Button>(Rect{0, 0, 80, 30});
    rightBarButton->setTitleColor(Color::white());
    rightBarButton->titleLabel()->setFont(Font::system(14));
    rightBarButton->setHidden(true);  // until the share's count is known
    rightBarButton->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock()))
                self->reviewUserListButtonAction();
        },
        ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(rightBarButton));

    actionButton->setHidden(false);
    actionButton->setBackgroundImage(Image::named("shareDonationPariseBV"));
    actionButton->titleLabel()->setFont(Font::system(14));
    actionButton->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock())) self->applyButtonAction();
        },
        ControlEvents::TouchUpInside);

    // The rules are asked for once in the screen's life, not on every appearance.
    applyRules_ = std::make_shared<ShareApplyRules>();
    // The rules object is made in either case, but a screen that applies no rules never asks for
    // them here.
    if (appliesRules()) requestSystemData();
}

// Needs the rules object, so it may be called only after viewDidLoad has made it.
void DonationDetailViewController::requestSystemData() { applyRules_->fetch(); }

// Null before viewDidLoad, as the rules object does not exist until then.
std::shared_ptr<systemArgumentModel> DonationDetailViewController::systemModel() const {
    return applyRules_ ? applyRules_->rules() : nullptr;
}

bool DonationDetailViewController::isrequestFinist() const { return applyRules_ && applyRules_->answered(); }

void DonationDetailViewController::viewWillAppear(bool animated) {
    // The flag is up just while the base handles the appearance, so that a refreshData call made
    // from there is not counted as a requested refresh.
    appearing_ = true;
    ItemDetailViewController::viewWillAppear(animated);
    appearing_ = false;
}

void DonationDetailViewController::refreshData() {
    // Counts refreshes asked for outside an appearance. This comes before the check for a loaded
    // view, so a request made earlier than that is counted although nothing is reloaded.
    if (!appearing_) ++refreshCount_;
    if (!isViewLoaded()) return;
    ItemDetailViewController::refreshData();
}

// Fetches the applicants again under an overlay. The overlay goes before the result is checked, so
// a failure removes it too and leaves the list as it was.
void DonationDetailViewController::refreshUsers() {
    auto share = donation();
    if (!share) return;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    share->getUsersForCurrentDonationItemWithFinishBlock([weak](bool success) {
        auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (!success) return;
        self->activityTableView->reloadData();
        self->refreshView();
    });
}

// --- Rendering ------------------------------------------------------------------------------------

void DonationDetailViewController::reloadData() {
    ItemDetailViewController::reloadData();
    auto share = donation();
    // The strip stands for the rest of the set-up here: viewDidLoad makes rightBarButton after it,
    // so without the strip the button below may not exist yet.
    if (!share || !photoStrip_) return;
    reloadImages();
    // A record that only knows the share's id (its detail not yet in, or
    // refused) has no count to tell: the button waits for one.
    const std::string applicants = items::orEmpty(share->req_counts);
    // A count of "12" reads "12人申请". A count of "0" is still text and is shown; an empty one hides
    // the button.
    rightBarButton->setTitle(applicants.empty() ? std::string() : format("%s人申请", applicants.c_str()));
    rightBarButton->setHidden(applicants.empty());
    applyFlowerLook();
}

void DonationDetailViewController::reloadImages() {
    if (photoStrip_) photoStrip_->reloadImages();
}

share_detail::FlowerLook DonationDetailViewController::flowerLook(const DonationModel& share) const {
    return share_detail::flowerLook(share.canSendFlower, share.alreadySendFlower);
}

// Brings the flower's button, picture and label in line with the share in one go. All three take
// the same `shown`, so no part is left on screen without the others.
void DonationDetailViewController::applyFlowerLook() {
    auto share = donation();
    if (!share || !sendFlowersButton) return;
    const auto look = flowerLook(*share);
    sendFlowersImg->setImage(Image::named(look.image));
    sendFlowersLabel->setTextColor(look.red ? Color::rgb(199, 82, 103) : Color::gray());
    sendFlowersLabel->setText(look.label);
    sendFlowersButton->setEnabled(look.enabled);
    sendFlowersButton->setHidden(!look.shown);
    sendFlowersImg->setHidden(!look.shown);
    sendFlowersLabel->setHidden(!look.shown);
}

void DonationDetailViewController::keyboardWillHide(const Notification& notification) {
    ItemDetailViewController::keyboardWillHide(notification);
    applyFlowerLook();  // the bar's idle parts come back as the share allows
}

// --- The main button -----------------------------------------------------------------------------

share_detail::ButtonLook DonationDetailViewController::visitorButtonLook(const DonationModel& share) const {
    return share_detail::visitorButton(share, memberId(), false);
}

// Sets the text and the enabled state but not the action; applyButtonAction reads the share again
// at the tap, so a change to the states in one must be matched in the other.
void DonationDetailViewController::updateActivityButtonStatus() {
    auto share = donation();
    if (!share || !actionButton) return;
    const auto look = share->isBelongsToCurrentUser() ? share_detail::ownerButton(*share) : visitorButtonLook(*share);
    actionButton->setTitle(look.text);
    actionButton->setEnabled(look.enabled);
}

// For the owner, state 1 cancels, 4 and 8 open the data page, 6 confirms the order, and other
// states do nothing. A visitor goes on to the data page, the card or the rules.
void DonationDetailViewController::applyButtonAction() {
    auto share = donation();
    if (!share) return;
    if (ownedByMember(*share)) {
        switch (share->stateCode()) {
            case 1: cancelDonation(); break;
            case 4:
            case 8: gotoActivitysHtmlButtonAction(items::orEmpty(share->reqPutUrl)); break;
            case 6: confirmDonation(); break;
            default: break;
        }
        return;
    }
    const bool completeDetails = items::readInteger(Value(items::orEmpty(share->appState))) == 4;
    // A screen that answers false here still opens the page for an appState of 4, but in
    // applyWithRules, once the rules have arrived.
    if (completeDetails && opensDataPageBeforeRules()) {
        gotoActivitysHtmlButtonAction(items::orEmpty(share->reqPutUrl));
        return;
    }
    if (!appliesRules()) {
        PopupContainer::shared()->showWithContentView(confirmView(), true);
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The rules may still be on their way at the tap, so the rest of the work waits in this
    // callback. If they could not be had, the visitor gets a tip and no application starts.
    applyRules_->whenReady([weak](bool present) {
        auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock());
        if (!self) return;
        if (!present) {
            self->showTip("暂时无法获取申请规则，请稍后再试");
            return;
        }
        self->applyWithRules();
    });
}

// Called once the rules are present. The share is read anew, since it may have changed while the
// tap was waiting.
void DonationDetailViewController::applyWithRules() {
    auto share = donation();
    if (!share) return;
    if (items::readInteger(Value(items::orEmpty(share->appState))) == 4) {
        gotoActivitysHtmlButtonAction(items::orEmpty(share->reqPutUrl));
        return;
    }
    const std::string credit = items::orEmpty(repution);
    // Without a known credit there is nothing to hold against the limits, so the tap ends here.
    if (credit.empty()) return;
    const auto limits = applyRules_->limits();
    const long today = items::readInteger(Value(items::orEmpty(share->userAppCountOneDay)));
    // Takes the member's credit, today's number of applications and the limits, and returns the
    // one step to take. The first two steps end with a tip, while the other two let the member go
    // on.
    switch (share_detail::applyStep(items::readInteger(Value(credit)), today, limits)) {
        case share_detail::ApplyStep::CreditTooLow:
            // With lowRPCannotLE at 60 the tip says that a credit of 60 is needed.
            showTip(format("亲，信用达到%li才能够申请此物品哦", limits.lowRPCannotLE));
            return;
        case share_detail::ApplyStep::DailyLimit: showTip("您已经达到今天的申请上限，请明天在申请"); return;
        case share_detail::ApplyStep::BeanCost: {
            std::weak_ptr<ViewController> weak = weak_from_this();
            SimplifyAlertView::alertWithTitle(
                std::string("拒收提醒"),
                format("亲，您今天的申请次数已经用完，继续申请将扣除%s分享豆哦", applyRules_->beanForMaxApplyText().c_str()),
                [weak](long index) {
                    // Index 1 is "确认". It goes straight to the application, without showing the
                    // card as well.
                    if (index != 1) return;
                    if (auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock()))
                        self->countinueApplying();
                },
                std::string("取消"), {Value("确认")});
            return;
        }
        case share_detail::ApplyStep::Card: PopupContainer::shared()->showWithContentView(confirmView(), true); return;
    }
}

void DonationDetailViewController::showTip(const std::string& text) { Tool::showTipsOnViewWithText(text); }

// Built at the first use and then kept, so it carries the title the share had at that moment. The
// screen holds the card, hence the weak pointer in its callback.
const std::shared_ptr<View>& DonationDetailViewController::confirmView() {
    if (!confirmView_) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        confirmView_ = ApplyReasonViewController::confirmCard(itemModel ? itemModel->title : std::string(), "：", [weak] {
            if (auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock())) self->countinueApplying();
        }, "申请该物品可能会产生");
    }
    return confirmView_;
}

// The card's button and the bean alert's "确认" meet here, so a change to how an application
// proceeds covers both ways.
void DonationDetailViewController::countinueApplying() {
    ApplyReasonViewController::continueApplying(*this, itemModel);
}

// --- Owner's actions -----------------------------------------------------------------------------------

std::string DonationDetailViewController::cancelMessage() const {
    return "确定取消本次分享吗？\n取消分享将减少您的信用积分值\n取消后不能恢复";
}

// After a successful cancellation the share is fetched again, so that the buttons follow its new
// state.
void DonationDetailViewController::cancelDonation() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    detail_views::cancelShare(*this, itemModel, cancelMessage(), [weak] {
        if (auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock())) self->refreshItemInfo();
    });
}

void DonationDetailViewController::confirmDonation() { detail_views::confirmOrder(*this, itemModel); }

void DonationDetailViewController::gotoActivitysHtmlButtonAction(const std::string& address) {
    if (itemModel) detail_views::openDataPage(*this, *itemModel, address);
}

// Without a navigation controller there is nowhere to push the list, so the tap is ignored.
void DonationDetailViewController::reviewUserListButtonAction() {
    auto share = donation();
    if (!share || !navigationController()) return;
    navigationController()->pushViewController(MoreDonationUserListViewController::initWithItemModel(share), true);
}

// The owner's own page is not opened from here; for other owners the base does the work.
void DonationDetailViewController::gotoPersonalCenterButtonAction() {
    if (!itemModel || ownedByMember(*itemModel)) return;
    ItemDetailViewController::gotoPersonalCenterButtonAction();
}

// --- Sharing and reports -------------------------------------------------------------------------------

std::vector<ShareSheetAction> DonationDetailViewController::shareSheetActions(bool) {
    // The order matters to whoever addresses the actions by position: "关注" comes first, then "举报".
    // The bool argument makes no difference here.
    std::weak_ptr<ViewController> weak = weak_from_this();
    return {{"关注",
             [weak] {
                 if (auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock()))
                     self->focuseButtonDidPressed();
             }},
            {"举报", [weak] {
                 if (auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock()))
                     self->complaintClicked(ComplainViewController::kContentIndex);
             }}};
}

void DonationDetailViewController::DidTapOnItemAtIndex(long index) {
    // Only an index among the share targets is noted: with five targets, 0 to 4 store the share's
    // id and type, 5 does not. The note is written before the base acts on the tap, so it is in
    // place when the sharing starts.
    if (itemModel && index >= 0 && index < static_cast<long>(shareTargets().size())) {
        if (auto cache = CUserInfoDTO::instance())
            cache->setShareDic(Value::dictionary({{"id", items::orEmpty(itemModel->itemLocalID)}, {"type", "SHA"}}));
    }
    ItemDetailViewController::DidTapOnItemAtIndex(index);
}

// Reports the share as a whole, by its shareId and story; reportPicture instead sends the
// itemLocalID and the address of one picture.
void DonationDetailViewController::complaintClicked(long index) {
    if (!itemModel || !navigationController()) return;
    auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
    form->itemModel = itemModel;
    form->key = items::orEmpty(itemModel->shareId);
    form->type = "DONATION";
    form->bcontent = items::orEmpty(itemModel->story);
    form->index = index;
    navigationController()->pushViewController(form, true);
}

// Shows the sheet in the viewer's own view, as the viewer covers this screen. `viewerView` is a
// plain pointer that nobody here keeps alive, so it must still be valid when the sheet is shown.
void DonationDetailViewController::reportPicture(long index, View* viewerView) {
    if (!itemModel || !viewerView) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyActionSheet::actionSheetWithTitle(
        std::string("您正在举报当前图片"), std::string("取消"),
        [viewerView](const std::shared_ptr<ActionSheet>& sheet) { sheet->showInView(*viewerView); },
        [weak, index](long chosen, const std::string&) {
            auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock());
            // Choice 0 is "举报". The item and the navigation controller are checked again because
            // the member may take a while to choose.
            if (!self || chosen != 0 || !self->itemModel || !self->navigationController()) return;
            const auto& share = *self->itemModel;
            auto form = ComplainViewController::init();
            form->type = "DONATION";
            form->bconentid = items::orEmpty(share.itemLocalID);
            form->key = items::orEmpty(share.itemLocalID);
            form->buserid = ownerId(share);
            form->bturename = share.itemOwner ? share.itemOwner->true_name.value_or("") : std::string();
            form->turename = "";
            // The reported content is the address of the full-size picture at the index the viewer
            // was showing when the sheet was opened.
            form->bcontent = self->photoStrip_ ? self->photoStrip_->fullSizeAddress(index) : std::string();
            form->index = ComplainViewController::kPictureIndex;
            self->navigationController()->pushViewController(form, true);
            // Posted after the push, so that the form is already on the stack when the viewer is
            // asked to close.
            NotificationCenter::defaultCenter().post(kManualCloseLumenImageViewerNotification);
        },
        std::string("举报"), {});
}

// --- The small red flower -------------------------------------------------------------------------------

void DonationDetailViewController::shareSendFlowerOnClick() {
    // Disabled before the request, so a second tap cannot send another flower while the first is
    // pending.
    sendFlowersButton->setEnabled(false);
    helpSendflowsRequest();
}

void DonationDetailViewController::helpSendflowsRequest() {
    if (!itemModel) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    share_flower::send(*itemModel, [weak](const std::optional<Error>& error) {
        auto self = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock());
        if (!self) return;
        if (error) {
            // The service says why (already sent, one's own share, ...): its text is shown.
            std::weak_ptr<ViewController> again = weak;
            // The button comes back when the alert is answered, not when the error arrives, so no
            // new attempt can start underneath the alert.
            SimplifyAlertView::alertWithTitle(
                std::string("提示"), error->localizedDescription,
                [again](long) {
                    if (auto screen = std::dynamic_pointer_cast<DonationDetailViewController>(again.lock()))
                        screen->sendFlowersButton->setEnabled(true);
                },
                std::string("确定"));
            return;
        }
        // The card is made at the first success and reused. Its callback is weak because the
        // screen holds the card.
        if (!self->sendFlowersView_) {
            self->sendFlowersView_ = share_flower::card([weak] {
                if (auto screen = std::dynamic_pointer_cast<DonationDetailViewController>(weak.lock())) screen->disSendFlower();
            });
        }
        // The popup container is shared with the confirm card, so hiding its close button affects
        // that one too until disSendFlower switches it on again. The flower card has to be left
        // through its own callback.
        PopupContainer::shared()->setShowCloseButton(false);
        PopupContainer::shared()->showWithContentView(self->sendFlowersView_, true);
        // The sent look is set by hand, without waiting for the share to be loaded again.
        self->sendFlowersImg->setImage(Image::named("flower_gray@2x.png"));
        self->sendFlowersLabel->setTextColor(Color::gray());
        self->sendFlowersLabel->setText("已送");
        self->sendFlowersButton->setEnabled(false);
        self->flowerSent();
    });
}

// Undoes the container setting made for the flower card; without the second call, later cards
// would appear without their close button.
void DonationDetailViewController::disSendFlower() {
    PopupContainer::shared()->hide(true);
    PopupContainer::shared()->setShowCloseButton(true);
}

}  // namespace kv

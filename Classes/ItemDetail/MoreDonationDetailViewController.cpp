// The multi-piece share detail: what it does differently from the one-piece
// screen, and what it adds below the header.
#include "Activities/CalendarApplication.h"
#include "Activities/PublicWelfareListVC.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/MoreExhibitionDonationsAddressViewController.h"
#include "Foundation/ShareDate.h"
#include "ItemDetail/DetailViews.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/SuccessDonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Items/ShareApplicantModels.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "foundation/Dispatch.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/PopupContainer.h"
#include "ui/TableView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

using detail_views::addLabel;

// Cards are tagged from here upward by their place in the list: the third gets 10088. That stays
// clear of the range 2220 to 2223, which removeSubView leaves in place.
constexpr long kCardTagBase = 10086;
// With the card at x 10 this leaves 10 points on either side of the 320-point header. Inner widths
// follow from it: the bubble takes 284, its text 264.
constexpr double kCardWidth = 300;

std::string text(const std::optional<std::string>& value) { return items::orEmpty(value); }


}  // namespace

std::shared_ptr<MoreDonationDetailViewController> MoreDonationDetailViewController::initWithItemModel(
    std::shared_ptr<ItemModel> item) {
    return std::make_shared<MoreDonationDetailViewController>(std::move(item));
}

// A null model is accepted and gives a screen with no item. donatedItem has to be read before the
// model is moved into the screen; the stored record is what receiverCard later searches for bask
// posts.
std::shared_ptr<MoreDonationDetailViewController> MoreDonationDetailViewController::initWithSuccessfulSharedItemModel(
    std::shared_ptr<SuccessfulSharedItemModel> model) {
    auto screen = initWithItemModel(model ? model->donatedItem : nullptr);
    screen->sharedItemModel = std::move(model);
    return screen;
}

// The base call comes first because headerView and the flower controls are used below without a
// null test. The frames given here are provisional: layoutView sets the real positions and heights
// once there is a share.
void MoreDonationDetailViewController::viewDidLoad() {
    DonationDetailViewController::viewDidLoad();
    // The screen owns the button and the button owns its handler, so a strong capture would form a
    // cycle and the screen would never be released.
    std::weak_ptr<ViewController> weak = weak_from_this();
    commentCountView = std::make_shared<View>(Rect{0, 0, 320, 60});
    donationAddressAndDonationCountView = std::make_shared<View>(Rect{10, 0, 240, 52});
    donationAddressAndDonationCountView->setBackgroundColor(Color::rgb(246, 246, 240));
    donationAddressAndDonationCountView->layer()->setCornerRadius(3);
    donationCountf = addLabel(*donationAddressAndDonationCountView, {10, 6, 220, 18}, 13, Color::rgb(85, 85, 85));
    donationDressf = addLabel(*donationAddressAndDonationCountView, {10, 28, 220, 18}, 13, Color::rgb(85, 85, 85));
    commentCountView->addSubview(donationAddressAndDonationCountView);
    // It starts at 67 and is 30 high, so it ends at 97, the container height layoutView uses when
    // this button shows. Move one and the other must follow.
    foundationBtn = std::make_shared<Button>(Rect{175, 67, 145, 30});
    auto badge = std::make_shared<ImageView>(Rect{0, 7, 16, 16});
    badge->setImage(Image::named("image_gongyizz_title1"));
    foundationBtn->addSubview(badge);
    auto caption = addLabel(*foundationBtn, {18, 0, 112, 30}, 14, Color::rgb(199, 52, 67));
    caption->setText("分享给公益组织");
    auto arrow = std::make_shared<ImageView>(Rect{132, 9, 8, 12});
    arrow->setImage(Image::named("image_gongyizz_arrow"));
    foundationBtn->addSubview(arrow);
    foundationBtn->setAccessibilityLabel("分享给公益组织");
    foundationBtn->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<MoreDonationDetailViewController>(weak.lock())) self->foundationDidBut();
        },
        ControlEvents::TouchUpInside);
    foundationBtn->setHidden(true);
    commentCountView->addSubview(foundationBtn);
    headerView->addSubview(commentCountView);
    // Hidden and without height until successRequstMessage puts the first card in; layoutView
    // makes room for it only when it is no longer hidden.
    moreReceiverInfoView = std::make_shared<View>(Rect{0, 0, 320, 0});
    moreReceiverInfoView->setHidden(true);
    headerView->addSubview(moreReceiverInfoView);
    // Until the share says otherwise no flower is offered here.
    sendFlowersButton->setEnabled(false);
    // The flower's picture and words are fields apart from the button, so they are hidden here in
    // addition to disabling it. The list's type is spelled out because an image view and a label
    // share only the View base.
    for (const auto& part : std::initializer_list<std::shared_ptr<View>>{sendFlowersImg, sendFlowersLabel}) part->setHidden(true);
}

// --- Differences from the one-piece screen --------------------------------------------------------

share_detail::ButtonLook MoreDonationDetailViewController::visitorButtonLook(const DonationModel& share) const {
    return share_detail::visitorButton(share, UserModel::sharedUser()->userId().value_or(""), true);
}

share_detail::FlowerLook MoreDonationDetailViewController::flowerLook(const DonationModel& share) const {
    return share_detail::flowerLook(share.canSendFlower, share.alreadySendFlower, alreadySendOFF);
}

std::string MoreDonationDetailViewController::cancelMessage() const {
    return "确定取消本次分享吗？\n取消分享将减少您的信用积分值\n 取消后不能恢复";
}

// Only a DIY share takes its own path: the popup is closed, the user's authorization is checked,
// and the reason form is pushed. Other shares are left wholly to the base.
void MoreDonationDetailViewController::countinueApplying() {
    if (!isDIY) {
        DonationDetailViewController::countinueApplying();
        return;
    }
    PopupContainer::shared()->hide(true);
    PopupContainer::shared()->setShouldRotate(false);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The item is held by its own pointer, so the form opens for the share that was tapped even if
    // itemModel is replaced while the check is running. The screen itself is held only weakly.
    auto share = itemModel;
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, share](bool passed) {
            if (!passed || !share) return;
            // The push is queued on the main thread, and the screen is looked up again there,
            // since it may have been closed or taken off its navigation stack in the meantime.
            dispatch::main([weak, share] {
                auto self = weak.lock();
                if (!self || !self->navigationController()) return;
                auto reason = ActivitysReleaseApplyReasonVC::initWithDonationItem(share);
                reason->reqPutUrl = text(share->reqPutUrl);
                reason->reqRedirectStatus = text(share->reqRedirectStatus);
                reason->templateId = text(share->templateId);
                reason->shareId = text(share->shareId);
                self->navigationController()->pushViewController(reason, true);
            });
        },
        view());
}

// --- Header ---------------------------------------------------------------------------------------

void MoreDonationDetailViewController::layoutView() {
    // The base has to lay out first: the rows below are placed from the frame of its comment count
    // label, and the header height it leaves is then replaced.
    DonationDetailViewController::layoutView();
    auto share = donation();
    // Without a share, or before viewDidLoad has made these views, the base's layout stands.
    // moreReceiverInfoView is made last, so once it exists the labels and the button used below do
    // too.
    if (!share || !commentCountView || !moreReceiverInfoView) return;
    donationCountf->setText("物品数量:" + text(share->donationCount));
    donationDressf->setText("发货地:" + (share->addressModel ? share->addressModel->cityName : std::string()));
    foundationBtn->setHidden(!share->viewDonator);
    // Example: a count label at y 200, 20 high, gives top 230. With the foundation button the
    // container is 97 high, so bottom is 337; a card box of 150 takes it to 487, and the header
    // becomes 497 high.
    const double top = commentCountLabel->frame().origin.y + commentCountLabel->frame().size.height + 10;
    const double containerHeight = share->viewDonator ? 97 : 52;
    commentCountView->setFrame({0, top, 320, containerHeight});
    // Must run before the box is measured below, because it rebuilds the cards and sets both the
    // box's visibility and its height.
    successRequstMessage();
    double bottom = top + containerHeight + 10;
    if (!moreReceiverInfoView->isHidden()) {
        Rect box = moreReceiverInfoView->frame();
        box.origin.y = bottom;
        moreReceiverInfoView->setFrame(box);
        bottom += box.size.height;
    }
    Rect header = headerView->frame();
    header.size.height = bottom + 10;
    headerView->setFrame(header);
    // The header is handed to the table only after its height is final, so the table gets the
    // finished frame.
    activityTableView->setTableHeaderView(headerView);
}

// Builds the list anew from the share's mArray on every call; no share gives an empty list. Both
// the layout and the card buttons use it, so a card's number means the same receiver as long as
// mArray is unchanged.
std::vector<std::shared_ptr<MoreShareModel>> MoreDonationDetailViewController::receivers() const {
    std::vector<std::shared_ptr<MoreShareModel>> made;
    auto share = donation();
    if (!share) return made;
    // The callback writes into a local by reference and the list is returned straight afterwards,
    // so this depends on the answer arriving before the call returns.
    MoreShareModel::requestMoreShareDataSource(
        [&made](const std::vector<std::shared_ptr<MoreShareModel>>& list, bool) { made = list; }, share->mArray);
    return made;
}

void MoreDonationDetailViewController::removeSubView() {
    const auto cards = moreReceiverInfoView->subviews();  // a copy: removing changes the list
    for (const auto& card : cards) {
        if (card->tag() < 2220 || card->tag() > 2223) card->removeFromSuperview();
    }
}

// Every layout throws the old cards away and builds new ones; without the removal, repeated
// layouts would stack cards on each other. Cards of 180 and 200 points start at 10 and 200, and
// the box ends up 410 high.
void MoreDonationDetailViewController::successRequstMessage() {
    removeSubView();
    const auto list = receivers();
    double height = 10;
    for (std::size_t i = 0; i < list.size(); ++i) {
        moreReceiverInfoView->setHidden(false);
        auto card = receiverCard(*list[i], static_cast<long>(i), height);
        card->setTag(kCardTagBase + static_cast<long>(i));
        moreReceiverInfoView->addSubview(card);
        height += card->frame().size.height + 10;
    }
    Rect box = moreReceiverInfoView->frame();
    box.size.height = list.empty() ? box.size.height : height;
    moreReceiverInfoView->setFrame(box);
}

// Lays the card out from top to bottom with y as the running edge; the height of 100 is a
// placeholder until the end. number is the receiver's index in receivers(), which the owner's
// buttons pass back when tapped.
std::shared_ptr<View> MoreDonationDetailViewController::receiverCard(const MoreShareModel& receiver, long number,
                                                                     double top) {
    const Value& user = receiver.applicationUserInfo;
    auto card = std::make_shared<View>(Rect{10, top, kCardWidth, 100});
    card->setBackgroundColor(Color::white());
    card->layer()->setBorderColor(Color::rgb(230, 230, 225));
    card->layer()->setBorderWidth(0.5);
    card->layer()->setCornerRadius(3);
    auto avatar = std::make_shared<ImageView>(Rect{8, 8, 40, 40});
    avatar->layer()->setCornerRadius(20);
    avatar->setClipsToBounds(true);
    setImageWithURL(avatar, user["usr_img"].stringValue(), Image::named("default_avatar"));
    avatar->setUserInteractionEnabled(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The handler outlives the receiver list this card is built from, so it keeps its own Value,
    // not the reference above.
    const Value person = user;
    avatar->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, person](GestureRecognizer&) {
        if (auto self = std::dynamic_pointer_cast<MoreDonationDetailViewController>(weak.lock()))
            self->gotoReceiverUserCenter(person);
    }));
    avatar->setAccessibilityLabel("收件人头像");
    card->addSubview(avatar);
    auto name = addLabel(*card, {56, 8, 140, 18}, 14, Color::rgb(51, 51, 51));
    name->setText(user["true_name"].stringValue());
    auto date = addLabel(*card, {180, 8, 112, 16}, 12, Color::gray());
    date->setTextAlignment(TextAlignment::Right);
    date->setText(ShareDate::messageListFormattedFromTimeString(Value(text(receiver.createTm))).value_or(""));
    auto reason = std::make_shared<MarkupLabel>(Rect{56, 28, 236, 20});
    reason->setText(success_detail::reasonMarkup(text(receiver.cityName), text(receiver.reason)));
    reason->setFrame({56, 28, 236, reason->sizeThatFits({236, 10000}).height});
    card->addSubview(reason);
    // The avatar ends at 48, so the bubble never starts above 56. A reason 20 high would give 54
    // and is raised to 56; one 40 high gives 74.
    double y = std::max(56.0, reason->frame().origin.y + reason->frame().size.height + 6);
    auto bubble = std::make_shared<ImageView>(Rect{8, y, kCardWidth - 16, 30});
    if (auto image = Image::named("bg_share_reason_tip.png")) bubble->setImage(image->resizable({13, 29, 13, 29}));
    bubble->layer()->setShadowColor(Color::lightGray());
    card->addSubview(bubble);
    auto ownerReason = std::make_shared<MarkupLabel>(Rect{18, y + 6, kCardWidth - 36, 20});
    const auto share = donation();
    const std::string ownerName = share && share->itemOwner ? share->itemOwner->true_name.value_or("") : std::string();
    ownerReason->setText(success_detail::shareReasonMarkup(ownerName, text(receiver.shaReason)));
    const double reasonHeight = ownerReason->sizeThatFits({kCardWidth - 36, 10000}).height;
    ownerReason->setFrame({18, y + 6, kCardWidth - 36, reasonHeight});
    // The bubble is sized only now that its text has been measured: 6 points of padding above and
    // below. Text 40 high makes a bubble of 52, and y moves on by 58, leaving a gap of 6. The text
    // is added after the bubble so that it lies on top.
    bubble->setFrame({8, y, kCardWidth - 16, reasonHeight + 12});
    card->addSubview(ownerReason);
    y += reasonHeight + 18;

    // Adds one 30-point row at y and moves y on by 34. It captures this function's locals by
    // reference, so it may only be called in here; the tap action is moved into the button, and an
    // empty one makes a row that does nothing.
    auto addLine = [&](const std::string& caption, std::function<void()> tap) {
        auto line = std::make_shared<Button>(Rect{8, y, kCardWidth - 16, 30});
        if (auto image = Image::named("setting_text_bk")) line->setBackgroundImage(image);
        line->setBackgroundColor(Color::rgb(250, 250, 248));
        line->setTag(number);
        auto words = addLabel(*line, {10, 0, kCardWidth - 50, 30}, 13, Color::rgb(85, 85, 85));
        words->setText(caption);
        auto indicator = std::make_shared<ImageView>(Rect{kCardWidth - 32, 9, 8, 12});
        indicator->setImage(Image::named("cell_indicator"));
        line->addSubview(indicator);
        line->setAccessibilityLabel(caption);
        line->addTarget(
            [tap = std::move(tap)](Control&) {
                if (tap) tap();
            },
            ControlEvents::TouchUpInside);
        card->addSubview(line);
        y += 34;
    };
    // The receiver's own bask post, when the finished share's record has posts.
    if (sharedItemModel && !sharedItemModel->successfulBaskUserModels.empty()) {
        std::string bask = text(receiver.shaInfoContent);
        for (const auto& post : sharedItemModel->successfulBaskUserModels) {
            // The receiver's own content wins; otherwise the first post with the same share id and
            // some text is used. The test for an empty id keeps a receiver without one from
            // matching a post that has none either.
            if (bask.empty() && post && !text(receiver.shaInfoDisShareId).empty() &&
                text(post->baskShareId) == text(receiver.shaInfoDisShareId))
                bask = text(post->baskContent);
        }
        if (!bask.empty()) addLine("#晒分享#" + bask, {});
    }
    // Only the share's owner gets the address and report rows; to others the card ends after the
    // texts above.
    if (share && share->isBelongsToCurrentUser()) {
        addLine(success_detail::addressLineText(text(receiver.isOrder) == "1", text(receiver.whoPays)), [weak, number] {
            if (auto self = std::dynamic_pointer_cast<MoreDonationDetailViewController>(weak.lock()))
                self->reviewDetailAddressForSuccessfulApprovedUser(number);
        });
        addLine("举报他", [weak, number] {
            if (auto self = std::dynamic_pointer_cast<MoreDonationDetailViewController>(weak.lock()))
                self->informForSuccessfulApprovedUser(number);
        });
    }
    // Only the height changes. successRequstMessage reads it back to place the next card, so it
    // must cover every row added; the last row's gap of 4 and these 4 leave 8 points below it.
    Rect frame = card->frame();
    frame.size.height = y + 4;
    card->setFrame(frame);
    return card;
}

// --- Receiver actions -----------------------------------------------------------------------------

void MoreDonationDetailViewController::gotoReceiverUserCenter(const Value& receiver) {
    // A record without a user id opens nothing. The member passed on is put together from the
    // record's few fields, with true_name serving as both the real name and the nickname.
    if (!navigationController() || receiver["userid"].stringValue().empty()) return;
    auto member = std::make_shared<UserModel>();
    member->setUserName(receiver["username"].stringValue());
    member->setUserId(receiver["userid"].stringValue());
    member->true_name = receiver["true_name"].stringValue();
    member->nickName = receiver["true_name"].stringValue();
    member->userImage = receiver["usr_img"].stringValue();
    navigationController()->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
}

void MoreDonationDetailViewController::reviewDetailAddressForSuccessfulApprovedUser(long number) {
    const auto list = receivers();
    // The number was fixed when the card was built, while the list is made again at the tap, so it
    // is checked against the present length; a number past the end does nothing.
    if (number < 0 || number >= static_cast<long>(list.size()) || !navigationController()) return;
    navigationController()->pushViewController(
        MoreExhibitionDonationsAddressViewController::initWithSuccessfulItem(list[static_cast<std::size_t>(number)]), true);
}

void MoreDonationDetailViewController::informForSuccessfulApprovedUser(long number) {
    const auto list = receivers();
    if (number < 0 || number >= static_cast<long>(list.size()) || !navigationController()) return;
    const auto& receiver = *list[static_cast<std::size_t>(number)];
    const Value& user = receiver.applicationUserInfo;
    auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
    form->type = "USER";
    form->bcontent = ComplainViewController::kMemberReportContent;
    form->key = "0";
    // The subject of the report is the member, so the content id and the reported user's id are
    // the same.
    form->bconentid = user["userid"].stringValue();
    form->buserid = user["userid"].stringValue();
    // The name on the receiver's own record is preferred; the account's true_name stands in when
    // that is empty.
    form->bturename = text(receiver.name).empty() ? user["true_name"].stringValue() : text(receiver.name);
    form->turename = UserModel::sharedUser()->userName().value_or("");
    navigationController()->pushViewController(form, true);
}

void MoreDonationDetailViewController::foundationDidBut() {
    auto share = donation();
    if (!share || !navigationController()) return;
    auto list = PublicWelfareListVC::initWithNibName("PublicWelfareListVC");
    // The list is given the share before it is pushed, so it already has it when it comes on
    // screen.
    list->setDonationModel(share);
    navigationController()->pushViewController(list, true);
}

}  // namespace kv

/*
 * Leads a member from a list of organisations to a finished gift of one share. The list loads its
 * rows, remembers the tapped row in chosenRow, collects a reason in a popup panel and pushes the
 * sender form. When that form confirms, senderConfirmed() either approves the share at once, for a
 * face-to-face gift, or pushes DonOrganizationSenderInfoVC, which posts the courier request. Both
 * ways end in returnToShareDetail(), which unwinds the navigation stack. The share object is
 * handed from screen to screen, and a guard around each of the two requests keeps one gift from
 * going out twice.
 */
#include "Activities/PublicWelfareListVC.h"
#include "Foundation/ErrorText.h"
#include "Activities/FlowReturn.h"

#include "Activities/CommunityOrgVC.h"
#include "Activities/OrganizeModel.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/ReceiverRegionText.h"
#include "Addresses/OrderDateViewController.h"
#include "Addresses/OrganizationExpressInfoVC.h"
#include "Foundation/ActionPropModel.h"
#include "Foundation/NetController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ItemDetail/ItemDetailViewController.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/PopupContainer.h"
#include "ui/ProgressOverlay.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

// "分享成功" and the rewards the service granted, run together.
std::string rewardsText(const Value& answer, const char* head) {
    std::string text = head;
    for (const Value& entry : answer.valueForKeyPath("res.actionProps").asArray())
        text += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
    return text;
}

bool hasRewards(const Value& answer) {
    const Value& rewards = answer.valueForKeyPath("res.actionProps");
    // Anything but a filled array counts as no rewards, so both callers skip the toast rather than
    // show a bare head.
    return rewards.isArray() && !rewards.asArray().empty();
}

// After a gift: back to the share detail the organisation list was opened
// from, reloaded; the screen above the root when that is not on the stack.
void returnToShareDetail(ViewController& screen, const std::string& message) {
    auto* navigation = screen.navigationController();
    if (!navigation) return;
    const auto stack = navigation->viewControllers();
    std::shared_ptr<ViewController> start;
    // Starts at 1 because the wanted screen is the one below the list, and index 0 has nothing
    // below it. With root, detail, list and form on the stack, the list is found at 2 and start
    // becomes the detail at 1. Without a list, start stays null.
    for (std::size_t i = 1; i < stack.size() && !start; ++i) {
        if (std::dynamic_pointer_cast<PublicWelfareListVC>(stack[i])) start = stack[i - 1];
    }
    const auto target = popToFlowStart(screen, std::move(start));
    // The reload lets a detail screen show the share as it is after the gift; any other target is
    // left as it stands.
    if (auto share = std::dynamic_pointer_cast<DonationDetailViewController>(target)) share->refreshData();
    else if (auto detail = std::dynamic_pointer_cast<ItemDetailViewController>(target)) detail->refreshData();
    Tool::alertWithTitle("分享成功", message, "确定", std::nullopt);
}

std::shared_ptr<Label> plainLabel(const Rect& frame, double size, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(Font::system(size));
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    return label;
}

}  // namespace

// --- The row ----------------------------------------------------------------------------------------

PublicOrganiCell::PublicOrganiCell() : TableViewCell(TableViewCellStyle::Default, "ShareCell") {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    auto* content = contentView().get();
    publicHeadImgView = std::make_shared<ImageView>(Rect{12, 12, 52, 52});
    publicHeadImgView->layer()->setCornerRadius(26);
    publicHeadImgView->layer()->setBorderWidth(0);
    publicHeadImgView->setClipsToBounds(true);
    publicHeadImgView->setUserInteractionEnabled(true);
    content->addSubview(publicHeadImgView);
    publicNameLbl = plainLabel({74, 16, 150, 22}, 15, Color::rgb(51, 51, 51));
    publicNameLbl->setUserInteractionEnabled(true);
    content->addSubview(publicNameLbl);
    publicAddressLbl = plainLabel({74, 40, 150, 18}, 12, Color::gray());
    content->addSubview(publicAddressLbl);
    shareToSBtn = std::make_shared<Button>(Rect{226, 22, 82, 32});
    shareToSBtn->layer()->setCornerRadius(3);
    shareToSBtn->setClipsToBounds(true);
    shareToSBtn->setBackgroundImage(Image::withColor(Color(0.56, 0.65, 0.22, 1)), ControlState::Normal);
    shareToSBtn->titleLabel()->setFont(Font::system(14));
    content->addSubview(shareToSBtn);
    shareToSBtn->addTarget(
        [this](Control&) { publicShareToSbTaped(); }, ControlEvents::TouchUpInside);
    for (const auto& area : {std::static_pointer_cast<View>(publicHeadImgView), std::static_pointer_cast<View>(publicNameLbl)})
        area->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer&) { gotoOrganizationTaped(); }));
}

// Overwrites everything a reused row shows, with a default picture and an empty name for missing
// values, and keeps the shared flag so that a later tap needs no access to the model.
void PublicOrganiCell::setOrganisation(const OrganizeModel& org) {
    setImageWithURL(publicHeadImgView, org.usr_img.value_or(""), Image::named("home_cell_image_default"));
    hasShared = org.alreadyShared();
    shareToSBtn->setTitle(hasShared ? "已分享过" : "分享给他");
    publicAddressLbl->setText(org.cityLine());
    publicNameLbl->setText(org.true_name.value_or(""));
}

void PublicOrganiCell::publicShareToSbTaped() {
    if (hasShared) {
        Tool::showTipsOnViewWithText("您该分享已分享过");
        return;
    }
    // superVC is weak because the list owns the table and the table holds its rows; a strong
    // pointer back could keep the whole screen alive. With the list gone, the tap does nothing.
    if (auto list = superVC.lock()) list->publicShareToSbWithCell(*this);
}

void PublicOrganiCell::gotoOrganizationTaped() {
    if (auto list = superVC.lock()) list->publicGoToOrganizetionCenterWithCell(*this);
}

// --- The list ---------------------------------------------------------------------------------------

PublicWelfareListVC::~PublicWelfareListVC() {
    // The table and the text view are given a plain pointer to this controller, yet they are
    // shared objects that can outlive it, for instance while the popup container still holds the
    // panel. Clearing the pointers keeps late callbacks from reaching a destroyed object. Both are
    // null if their views were never built.
    if (publicTableView) {
        publicTableView->setDataSource(nullptr);
        publicTableView->setDelegate(nullptr);
    }
    if (shareReasonTextView) shareReasonTextView->setDelegate(nullptr);
}

void PublicWelfareListVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("分享给公益组织");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    publicTableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    publicTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    publicTableView->setDataSource(this);
    publicTableView->setDelegate(this);
    view()->addSubview(publicTableView);
    // Registered defaults answer only while nothing is stored, so a member's earlier choice to
    // skip the question survives this call.
    UserDefaults::standard()->registerDefaults(Value::dictionary({{kNoReminderKey, false}}));
    ProgressOverlay::showAddedTo(*view(), true);
    const std::string shareId = donationModel ? donationModel->itemLocalID.value_or("") : std::string();
    const Value parameters = Value::dictionary({{"userId", UserModel::sharedUser()->userId().value_or("")}, {"donationId", shareId}});
    // The answer may arrive after the member has left. The closure holds the screen weakly, so the
    // screen can be freed meanwhile and the answer is then dropped.
    std::weak_ptr<ViewController> weak = weak_from_this();
    OrganizeModel::fetchOrganizeWithDict(parameters, [weak](const auto& list, const auto& error) {
        auto self = std::static_pointer_cast<PublicWelfareListVC>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        // A null list means failure: the alert's button then leads back to the previous screen, as
        // there is nothing to choose from. An empty list is a success and gives an empty table.
        if (!list) {
            SimplifyAlertView::alertWithTitle(
                "", errorText(error),
                [weak](long) {
                    auto screen = weak.lock();
                    if (screen && screen->navigationController()) screen->navigationController()->popViewControllerAnimated(true);
                },
                "确定");
            return;
        }
        self->orgDataArray = *list;
        self->publicTableView->reloadData();
    });
}

std::shared_ptr<TableViewCell> PublicWelfareListVC::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<PublicOrganiCell>(table.dequeueReusableCell("ShareCell"));
    if (!cell) cell = std::make_shared<PublicOrganiCell>();
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(orgDataArray.size()))
        cell->setOrganisation(*orgDataArray[static_cast<std::size_t>(indexPath.row)]);
    // rowOf() reads this tag when a button is tapped, so a reused row needs its new number each
    // time: a cell that served row 1 and now shows row 7 would otherwise give to the organisation
    // of row 1.
    cell->setTag(indexPath.row);
    cell->superVC = std::static_pointer_cast<PublicWelfareListVC>(shared_from_this());
    return cell;
}

std::string PublicWelfareListVC::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(orgDataArray.size())) return {};
    return "organisation:" + orgDataArray[static_cast<std::size_t>(indexPath.row)]->userId.value_or("");
}

void PublicWelfareListVC::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
}

long PublicWelfareListVC::rowOf(const PublicOrganiCell& cell) const { return cell.tag(); }

void PublicWelfareListVC::publicShareToSbWithCell(const PublicOrganiCell& cell) {
    // Remembered here because the reason panel and the sender form run later, without the cell;
    // dismissShareReasonView() and senderConfirmed() use it as the index into orgDataArray.
    chosenRow = rowOf(cell);
    welfareshareReasonView()->setTag(chosenRow);
    if (UserDefaults::standard()->boolForKey(kNoReminderKey)) {
        showReasonPanel();
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        "分享提醒", "您是否要免费分享这个物品给他",
        [weak](long index) {
            auto self = std::static_pointer_cast<PublicWelfareListVC>(weak.lock());
            if (!self) return;
            // Index 1 is the first of the other buttons, "确认". Index 2, "不在提醒", stores the choice
            // without opening the panel, so it takes effect at the next tap on a give button.
            // Cancelling matches neither and changes nothing.
            if (index == 1) self->showReasonPanel();
            if (index == 2) {
                auto defaults = UserDefaults::standard();
                (void)defaults->setBool(true, kNoReminderKey);
                if (!defaults->synchronize()) defaults->synchronize();
            }
        },
        "取消", {Value("确认"), Value("不在提醒")});
}

// Builds the panel on first use and returns the same one afterwards, so text typed earlier is
// still there when it opens again. shareReasonTextView and confirmShareButton exist only once this
// has run.
const std::shared_ptr<View>& PublicWelfareListVC::welfareshareReasonView() {
    if (!reasonView_) {
        // The confirm button sits beside the caption, above the keyboard.
        reasonView_ = std::make_shared<View>(Rect{0, 0, 280, 150});
        reasonView_->setBackgroundColor(Color::white());
        reasonView_->layer()->setCornerRadius(3);
        reasonView_->setClipsToBounds(true);
        auto caption = plainLabel({12, 10, 180, 24}, 15, Color::rgb(51, 51, 51));
        caption->setText("分享理由");
        reasonView_->addSubview(caption);
        shareReasonTextView = PlaceHolderTextView::initWithFrame({12, 42, 256, 96});
        UIViewDraw::drawCommonBorderStyle(*shareReasonTextView);
        shareReasonTextView->setFont(Font::system(14));
        shareReasonTextView->setPlaceholder("说说为什么分享给他吧...");
        shareReasonTextView->setDelegate(this);
        reasonView_->addSubview(shareReasonTextView);
        confirmShareButton = std::make_shared<Button>(Rect{208, 8, 60, 28});
        confirmShareButton->setTitle("确定");
        confirmShareButton->layer()->setCornerRadius(3);
        confirmShareButton->setClipsToBounds(true);
        confirmShareButton->setBackgroundImage(Image::withColor(Color(0.56, 0.65, 0.22, 1)), ControlState::Normal);
        confirmShareButton->setBackgroundImage(Image::withColor(Color::lightGray()), ControlState::Disabled);
        // Starts disabled because the text is empty; textViewDidChange() switches it on with the
        // first character.
        confirmShareButton->setEnabled(false);
        // The screen owns the button through a member, so a strong pointer to the screen in the
        // closure would form a cycle and neither would be freed.
        std::weak_ptr<ViewController> weak = weak_from_this();
        confirmShareButton->addTarget(
            [weak](Control&) {
                if (auto self = std::static_pointer_cast<PublicWelfareListVC>(weak.lock())) self->dismissShareReasonView();
            },
            ControlEvents::TouchUpInside);
        reasonView_->addSubview(confirmShareButton);
        // A touch on the panel beside the text puts the keyboard away; the
        // panel stays with the reason until 确定 or a touch outside it.
        endTypingOnTouch(*reasonView_);
    }
    return reasonView_;
}

void PublicWelfareListVC::showReasonPanel() {
    // welfareshareReasonView() has to run before the next line, because it creates the text view
    // that line focuses. The panel is also shown first, since a view that is not on screen cannot
    // take the keyboard.
    PopupContainer::shared()->showWithContentView(welfareshareReasonView(), true);
    shareReasonTextView->becomeFirstResponder();
}

void PublicWelfareListVC::textViewDidChange(TextView& textView) {
    if (donationModel) donationModel->shareReason = textView.text();
    confirmShareButton->setEnabled(!textView.text().empty());
}

// The panel's confirm step: it goes on to the sender form rather than merely closing. Without a
// share or a valid chosen row it returns at once and leaves the panel open.
void PublicWelfareListVC::dismissShareReasonView() {
    if (!donationModel || chosenRow < 0 || chosenRow >= static_cast<long>(orgDataArray.size())) return;
    shareReasonTextView->resignFirstResponder();
    PopupContainer::shared()->hide(true);
    // Replaced, not appended to, so that going back and choosing another organisation still leaves
    // one share in the list.
    welfareDataSourceModelAll = {donationModel};
    (void)UserDefaults::standard()->setObject(Value(donationModel->itemLocalID.value_or("")), kShareIdsKey);
    auto form = OrganizationExpressInfoVC::init();
    form->setDonationModel(donationModel);
    form->organizeModel = orgDataArray[static_cast<std::size_t>(chosenRow)];
    if (form->faceShareButton) form->faceShareButton->setEnabled(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    form->confirmBlock = [weak] {
        if (auto self = std::static_pointer_cast<PublicWelfareListVC>(weak.lock())) self->senderConfirmed();
    };
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

void PublicWelfareListVC::senderConfirmed() {
    auto* navigation = navigationController();
    if (!navigation || !donationModel || chosenRow < 0) return;
    auto org = orgDataArray[static_cast<std::size_t>(chosenRow)];
    if (!donationModel->isFaceToFaceShare) {
        auto sender = DonOrganizationSenderInfoVC::init();
        sender->donationLocalIDStr = UserDefaults::standard()->objectForKey(kShareIdsKey).stringValue();
        sender->donation = donationModel;
        sender->requestModelArr = welfareDataSourceModelAll;
        sender->organizeModel = org;
        // The limit of 200 counts UTF-16 units, so a character outside the basic plane, such as
        // most emoji, uses two of them. If the panel was never built, the reason is empty.
        sender->shareReason = cutToUtf16Length(shareReasonTextView ? shareReasonTextView->text() : "", kReasonLimit);
        // The block is stored in the sender itself; a strong capture would make the sender own
        // itself and never be freed.
        std::weak_ptr<DonOrganizationSenderInfoVC> weakSender = sender;
        sender->confirmBlock = [weakSender] {
            if (auto s = weakSender.lock()) s->moreApproveRequestWithBookTime();
        };
        navigation->pushViewController(sender, true);
        return;
    }
    // Face to face: one hand-over, told to the organisation by its id.
    auto ticket = handOverGuard_.begin();
    // No ticket means that a hand-over is under way or has already gone through, so a repeated
    // confirmation ends here.
    if (!ticket) return;
    // The member is looking at whatever screen is on top, usually the form pushed over the list,
    // so overlay and toast go there and not on the list's own view. The screen is remembered
    // weakly, so the overlay is taken off that same screen even if another is on top by then.
    auto top = navigation->topViewController();
    ProgressOverlay::showAddedTo(*top->view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<ViewController> weakTop = top;
    donationModel->approveShareRequest(
        donationModel->itemLocalID, std::nullopt,
        [weak, weakTop, ticket = *ticket](bool success, const Value& answer, const std::optional<Error>& error) {
            // Comes before the early return below, so that a failed request also ends its ticket
            // and the member can try again.
            ticket.finish(success);
            auto shown = weakTop.lock();
            if (shown) ProgressOverlay::hideAllFor(*shown->view(), true);
            if (!success) {
                if (error) NetController::showAlertForError(*error);
                return;
            }
            if (shown && hasRewards(answer))
                Toast::show(*shown->view(), rewardsText(answer, "分享成功"), 1.5, ToastPosition::Center);
            // The wait of 2.0 seconds outlasts the 1.5-second toast by half a second before the
            // stack is popped; it applies without rewards too.
            RunLoop::main().performAfter(2.0, [weak] {
                if (auto list = std::static_pointer_cast<PublicWelfareListVC>(weak.lock())) list->pushToSuccessVC();
            });
        },
        Value::dictionary({{"ngoUserId", org->userId.value_or("")}}));
}

void PublicWelfareListVC::pushToSuccessVC() {
    auto* navigation = navigationController();
    if (!navigation) return;
    returnToShareDetail(*navigation->topViewController(), "对方已收到你的当面分享邀请，请及时查看站内信。");
}

void PublicWelfareListVC::publicGoToOrganizetionCenterWithCell(const PublicOrganiCell& cell) {
    const long row = rowOf(cell);
    if (row < 0 || row >= static_cast<long>(orgDataArray.size())) return;
    const auto& org = *orgDataArray[static_cast<std::size_t>(row)];
    // The page takes a UserModel, so the organisation's fields are copied into a fresh one;
    // writing them into UserModel::sharedUser() would overwrite the member's own data.
    auto member = std::make_shared<UserModel>();
    member->setUserId(org.userId);
    member->declaration = org.declaration;
    member->userImage = org.usr_img;
    member->true_name = org.true_name;
    auto page = CommunityOrgVC::initWithUserModel(member);
    page->organiAddresStr = org.cityLine();
    if (auto* navigation = navigationController()) navigation->pushViewController(page, true);
}

// --- The courier gift -------------------------------------------------------------------------------

void DonOrganizationSenderInfoVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("收件信息");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    const double width = view()->bounds().size.width;
    // The boxes are stacked with gaps of 12: the first ends at 12 + 44 = 56 and the next starts at
    // 68, which ends at 178 before the third at 190. Full-width labels are 20 narrower than their
    // box: with a view width of 320, a box has 300 and its labels 280.
    auto area = [&](double y, double height) {
        auto box = std::make_shared<View>(Rect{10, y, width - 20, height});
        box->setBackgroundColor(Color::white());
        box->layer()->setBorderColor(Color::lightGray());
        box->layer()->setBorderWidth(0.5);
        view()->addSubview(box);
        return box;
    };
    auto titleView = area(12, 44);
    titleLabel = plainLabel({10, 10, width - 40, 24}, 15, Color::rgb(51, 51, 51));
    titleView->addSubview(titleLabel);
    auto receiver = area(68, 110);
    recevicerNameLabel = plainLabel({10, 8, width - 40, 22}, 15, Color::rgb(51, 51, 51));
    phoneNumberLabel = plainLabel({10, 32, width - 40, 20}, 13, Color::gray());
    addressLabel = plainLabel({10, 54, width - 40, 48}, 13, Color::gray());
    addressLabel->setNumberOfLines(2);
    for (const auto& label : {recevicerNameLabel, phoneNumberLabel, addressLabel}) receiver->addSubview(label);
    auto payment = area(190, 44);
    auto caption = plainLabel({10, 10, 80, 24}, 14, Color::rgb(51, 51, 51));
    caption->setText("运费");
    payment->addSubview(caption);
    paymentStyleLabel = plainLabel({90, 10, width - 120, 24}, 14, Color::rgb(232, 58, 22));
    payment->addSubview(paymentStyleLabel);
    sendButton = std::make_shared<Button>(Rect{10, 254, width - 20, 40});
    sendButton->setTitle("确认分享");
    sendButton->layer()->setCornerRadius(3);
    sendButton->setClipsToBounds(true);
    sendButton->setBackgroundImage(Image::withColor(Color(0.78, 0.32, 0.40, 1)), ControlState::Normal);
    std::weak_ptr<ViewController> weak = weak_from_this();
    sendButton->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<DonOrganizationSenderInfoVC>(weak.lock())) self->sendButtonDidPressed();
        },
        ControlEvents::TouchUpInside);
    view()->addSubview(sendButton);
    reloadData();
}

void DonOrganizationSenderInfoVC::reloadData() {
    // The labels exist only once the view is loaded. A caller that sets the data earlier loses
    // nothing, because viewDidLoad() calls this again as its last step.
    if (!isViewLoaded()) return;
    titleLabel->setText(donation ? donation->title : std::string());
    recevicerNameLabel->setText(organizeModel ? organizeModel->true_name.value_or("") : std::string());
    phoneNumberLabel->setText(organizeModel ? organizeModel->phone.value_or("") : std::string());
    const ItemAddressModel none;
    const ItemAddressModel& where = organizeModel && organizeModel->addressModel ? *organizeModel->addressModel : none;
    // The organisation receives the share here: its region reads as every receiver's does.
    addressLabel->setText("地址：" + receiverRegionText(where) + where.address);
    // Exactly "1" shows "到付"; a missing value or any other text shows "寄付".
    const bool organisationPays = organizeModel && organizeModel->whoPays == std::optional<std::string>("1");
    paymentStyleLabel->setText(organisationPays ? "到付" : "寄付");
}

void DonOrganizationSenderInfoVC::sendButtonDidPressed() {
    // senderConfirmed() sets this block to call moreApproveRequestWithBookTime(), so the tap leads
    // on to submit(); without a block nothing is sent.
    if (confirmBlock) confirmBlock();
}

void DonOrganizationSenderInfoVC::moreApproveRequestWithBookTime() { submit(std::nullopt); }

void DonOrganizationSenderInfoVC::approveRequestWithBookTime(const std::optional<Date>& bookTime) { submit(bookTime); }

// Posts the gift and sorts the answer. Success shows the rewards and returns to the share. A
// refusal that asks for a pick-up time opens the picker, whose choice comes back here as bookTime,
// where the first attempt had none. Other failures leave the screen open for another try.
void DonOrganizationSenderInfoVC::submit(const std::optional<Date>& bookTime) {
    // One gift: a second tap while it is out, or after it went, would give twice.
    if (!donation || !organizeModel) return;
    auto ticket = sendGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    // Address, name and phone are taken from the share; the organisation adds its id and its payer
    // rule. Missing optional texts are sent as empty strings.
    const Value parameters = Value::dictionary(
        {{"donationId", donation->itemLocalID.value_or("")},
         {"whoPay", organizeModel->whoPays.value_or("")},
         {"shareReason", shareReason},
         {"address", donation->address()->address},
         {"name", donation->owner()->true_name.value_or("")},
         {"tel", donation->contactPhone.value_or("")},
         {"ngoUserId", organizeModel->userId.value_or("")}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    const bool booked = bookTime.has_value();
    donation->submitRequestOrganizationDonation(
        parameters, bookTime, [weak, booked, ticket = *ticket](bool success, const Value& answer,
                                                               const std::optional<Error>& error) {
            // A pick-up time asked for is no gift yet: the chosen time takes the guard anew.
            ticket.finish(success);
            auto self = std::static_pointer_cast<DonOrganizationSenderInfoVC>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (!success) {
                if (!error) return;
                if (auto booking = OrderDateViewController::bookingAnswer(*error)) {
                    auto picker = OrderDateViewController::initWithOrderInfo(*booking);
                    // The picker stores the closure, so a strong pointer to the picker inside it
                    // would form a cycle. The screen is captured weakly for the same reason, as it
                    // holds the picker in orderPicker.
                    std::weak_ptr<OrderDateViewController> weakPicker = picker;
                    picker->orderDateViewControllerDismissBlock = [weak, weakPicker](const std::optional<Date>& date) {
                        if (auto shown = weakPicker.lock()) shown->removeFromHost();
                        auto screen = std::static_pointer_cast<DonOrganizationSenderInfoVC>(weak.lock());
                        if (!screen) return;
                        screen->orderPicker.reset();
                        // Closing the picker without a date sends nothing. With a date submit()
                        // runs anew, and its answer may open another picker.
                        if (date) screen->approveRequestWithBookTime(date);
                    };
                    self->orderPicker = picker;
                    picker->embedIn(*self);
                    return;
                }
                // The record told the member itself about an incomplete address.
                if (error->code != kItemRequestRefused) NetController::showAlertForError(*error);
                return;
            }
            const bool rewards = hasRewards(answer);
            if (rewards) Toast::show(*self->view(), rewardsText(answer, "分享成功\n"), 1.5, ToastPosition::Center);
            // A first attempt waits 3.0 seconds. One with a chosen time waits 2.0 when there are
            // rewards, enough for the 1.5-second toast, and otherwise closes at once.
            const double delay = booked ? (rewards ? 2.0 : 0.0) : 3.0;
            auto close = [weak] {
                if (auto screen = std::static_pointer_cast<DonOrganizationSenderInfoVC>(weak.lock())) screen->pushToSuccessVC();
            };
            if (delay > 0) RunLoop::main().performAfter(delay, close);
            else close();
        });
}

void DonOrganizationSenderInfoVC::pushToSuccessVC() {
    returnToShareDetail(*this, "请保持电话通畅，Velkor的快递员会尽快上门取件");
}

}  // namespace kv

/*
 * Takes a gift to a campaign through two pushed screens. The first collects photos, a count and a
 * story on a draft gift, and its done button runs the checks and hands copies of the results to a
 * new second screen. That screen keeps a small record that the embedded sender form fills, checks
 * it, sends the gift and goes back to the campaign page. The draft must exist before the first
 * screen loads, while the campaign may reach the second screen before or after loading. Handlers
 * that can outlive a screen hold it weakly and do nothing to it once it is gone.
 */
#include "Activities/CampaignDonation.h"
#include "Activities/FlowReturn.h"

#include "Activities/CampaignDonationsMainVC.h"
#include "Addresses/DonSenderInfoVC.h"
#include "Addresses/HandOverLook.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Items/DonationModel.h"
#include "Items/HomePageTemplateModel.h"
#include "Publishing/ItemPhotoStrip.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TableViewCell.h"
#include "ui/TextView.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

// Used by both the story field and its row: the field starts at y 5 and ends at 125, and
// heightForRow gives the row 135, which leaves 10 points beneath it.
constexpr double kStoryHeight = 120;

// What the member should know before giving; the service gives no text for it.
constexpr const char* kDonationTips =
    "温馨提示：\n1. 请拍清物品全貌，照片会给受助方看到。\n2. 捐赠的物品需完好、干净、可直接使用。\n"
    "3. 提交后由公益机构审核，审核通过后请按约定寄出。";

// The label keeps 15 points free on both sides, so a 320-point width gives 290 for the text. Line
// count 0 means no limit, which the numbered tips with their own line breaks need. It ends at y
// 114, inside the 170-point view that holds it.
std::shared_ptr<Label> tipsLabel(double width) {
    auto label = std::make_shared<Label>(Rect{15, 10, width - 30, 104});
    label->setNumberOfLines(0);
    label->setFont(Font::system(12));
    label->setTextColor(Color::white(0.4));
    label->setText(kDonationTips);
    return label;
}

}  // namespace

// --- The gift ---------------------------------------------------------------------------------------

std::shared_ptr<CompaignDSReceiveVC> CompaignDSReceiveVC::init() {
    // The draft is made here and not in viewDidLoad because viewDidLoad passes it to the photo
    // strip and viewWillAppear reads its pictures without a null test. A screen built without init
    // would need creatingModel set before it is shown.
    auto screen = std::make_shared<CompaignDSReceiveVC>();
    auto gift = DonationModel::init();
    gift->setIsDonationsItem(true);
    gift->isFaceToFaceShare = false;
    gift->owner()->setUserId(UserModel::sharedUser()->userId());
    gift->whoPays = "1";
    screen->creatingModel = gift;
    return screen;
}

// The table and the two fields were given plain pointers to this screen, so they are cleared in
// case one of them outlives it. The null tests cover a screen that is destroyed before its view
// ever loaded.
CompaignDSReceiveVC::~CompaignDSReceiveVC() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
    if (goodsTextField) goodsTextField->setDelegate(nullptr);
    if (itemStoryTextView) itemStoryTextView->setDelegate(nullptr);
}

void CompaignDSReceiveVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("我要捐赠");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    const double width = view()->bounds().size.width;
    tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    tableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    tableView->setBackgroundColor(Color::clear());
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
    // Weak, because the strip and the buttons made below belong to this screen and keep these
    // handlers; a strong pointer would form a cycle and the screen would never be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    photoStrip = ItemPhotoStrip::make(shared_from_this(), creatingModel, width, PhotoAreaLook::activityForms(),
                                      PhotoCellOwner::CampaignDonation);
    photoStrip->willTakePhoto = [weak] {
        if (auto self = weak.lock()) self->view()->endEditing(true);
    };
    tableView->setTableHeaderView(photoStrip->takePhotoView);

    // The story field, the count field and the tips view are made once here as members, and
    // cellForRow merely places them. The typed text therefore does not depend on a cell, and the
    // checks can read it without the table.
    itemStoryTextView = PlaceHolderTextView::initWithFrame({10, 5, 300, kStoryHeight});
    UIViewDraw::drawCommonBorderStyle(*itemStoryTextView);
    itemStoryTextView->setFont(Font::system(15));
    itemStoryTextView->setPlaceholder("写下你的捐赠故事吧");
    itemStoryTextView->setReturnKeyType(ReturnKeyType::Done);
    itemStoryTextView->setDelegate(this);
    goodsTextField = std::make_shared<TextField>(Rect{95, 5, 210, 38});
    // The count starts at 1, so a member giving a single item passes the count check without
    // touching the field.
    goodsTextField->setText("1");
    goodsTextField->setPlaceholder("请输入物品数量");
    goodsTextField->setKeyboardType(KeyboardType::NumberPad);
    goodsTextField->setDelegate(this);
    applyLimitView = std::make_shared<View>(Rect{0, 0, width, 170});
    applyLimitView->setBackgroundColor(Color::clear());
    applyLimitView->addSubview(tipsLabel(width));

    // The static cast holds because the weak pointer was taken from this very object. The result
    // is null once the screen is gone, so the handlers test it before use.
    auto self = [weak] { return std::static_pointer_cast<CompaignDSReceiveVC>(weak.lock()); };
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        [self](Control&) { if (auto s = self()) s->rightBarButtonItemAction(); }, "nav_bar_btn_done", "nav_fliter_line",
        true));
    // Added after the table so that it lies on top and catches touches over the whole form. It
    // starts hidden, and the two should-begin-editing callbacks reveal it.
    fullScreenButton = makeTypingEndButton(view()->bounds(), [self] {
        if (auto s = self()) s->fullScreenButtonAction();
    });
    fullScreenButton->setHidden(true);
    hideWhenTypingEnds(fullScreenButton);
    view()->addSubview(fullScreenButton);
}

void CompaignDSReceiveVC::fullScreenButtonAction() {
    endTyping(*view());
    fullScreenButton->setHidden(true);
    // Undoes the scroll that textFieldShouldBeginEditing made to bring the count row into view.
    tableView->setContentOffset({0, 0}, true);
}

void CompaignDSReceiveVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The strip and this screen share the draft, so pictures added to it while another screen was
    // on top show up on return. With no pictures there is nothing to redraw.
    if (!creatingModel->itemImagesModelArray.empty()) photoStrip->refreshImageArray();
}

void CompaignDSReceiveVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Limited to the story field, so typing in another text view does not run the check.
    // Registration is paired with viewDidDisappear; without that removal, coming back from the
    // sender step would leave two handlers for one change.
    textObserver_.observe(
        kTextViewTextDidChangeNotification,
        [weak](const Notification&) {
            if (auto self = std::static_pointer_cast<CompaignDSReceiveVC>(weak.lock())) self->storyDidChange();
        },
        itemStoryTextView.get());
}

void CompaignDSReceiveVC::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    textObserver_.removeAll();
}

void CompaignDSReceiveVC::storyDidChange() {
    // The gift carries 200 characters of story: say so as the member reaches them rather than cut unseen.
    if (utf16Length(itemStoryTextView->text()) <= kStoryLimit) return;
    // Length is counted in UTF-16 units, so an emoji outside the basic plane takes two. A text of
    // exactly 200 returned above with no message, while 201 is cut to 200; if setting the text
    // raises the notification again, that second pass stops at the length test.
    itemStoryTextView->setText(cutToUtf16Length(itemStoryTextView->text(), kStoryLimit));
    Toast::show(*view(), format("请限制字符在%d字以内", static_cast<int>(kStoryLimit)), 1.0, ToastPosition::Center);
}

std::shared_ptr<TableViewCell> CompaignDSReceiveVC::cellForRow(TableView& table, const IndexPath& indexPath) {
    // The row number is part of the identifier, so a reused cell comes back to the row it was
    // built for with its views already in place. One shared identifier could give the count row
    // the cell that holds the story.
    const std::string id = "RequestCell" + std::to_string(indexPath.row);
    auto cell = table.dequeueReusableCell(id);
    if (cell) return cell;
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, id);
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::clear());
    auto box = std::make_shared<View>(Rect{10, 5, 300, indexPath.row == 0 ? kStoryHeight + 5 : 38});
    box->setBackgroundColor(Color::white());
    UIViewDraw::drawCommonBorderStyle(*box);
    switch (indexPath.row) {
        case 0:
            itemStoryTextView->setBackgroundColor(Color::white());
            cell->contentView()->addSubview(itemStoryTextView);
            break;
        case 1: {
            // The box goes in first so that the caption and the field are drawn over it. It spans
            // x 10 to 310, with the caption from 10 to 91 and the field from 95 to 305.
            cell->contentView()->addSubview(box);
            auto caption = std::make_shared<Label>(Rect{10, 5, 81, 38});
            caption->setText("物品数量");
            caption->setTextAlignment(TextAlignment::Center);
            caption->setBackgroundColor(Color::rgb(236, 240, 226));
            cell->contentView()->addSubview(caption);
            cell->contentView()->addSubview(goodsTextField);
            break;
        }
        default:
            cell->contentView()->addSubview(applyLimitView);
    }
    return cell;
}

std::string CompaignDSReceiveVC::itemForRow(TableView&, const IndexPath& indexPath) {
    static const char* const kRows[] = {"form:故事", "form:物品数量", "form:申请限制"};
    // The names follow the row order of cellForRow and must change with it. The range test returns
    // an empty string instead of reading outside the array.
    return indexPath.row >= 0 && indexPath.row < 3 ? kRows[indexPath.row] : std::string();
}

// These heights have to fit what cellForRow places: the count row's controls run from y 5 to 43
// within 47, and the last row is as high as applyLimitView.
double CompaignDSReceiveVC::heightForRow(TableView&, const IndexPath& indexPath) {
    switch (indexPath.row) {
        case 0: return kStoryHeight + 15;
        case 1: return 47;
        default: return 170;
    }
}

bool CompaignDSReceiveVC::textViewShouldBeginEditing(TextView&) {
    fullScreenButton->setHidden(false);
    return true;
}

// The story's return key reads "Done": it ends typing and adds no line break.
bool CompaignDSReceiveVC::textViewShouldChangeTextInRange(TextView&, Range, const std::string& text) {
    // Only a change that is exactly one line break counts as the return key. Refusing it keeps the
    // break out of the story; any other text goes through here, and storyDidChange deals with the
    // length.
    if (text != "\n") return true;
    endTyping(*view());
    return false;
}

bool CompaignDSReceiveVC::textFieldShouldBeginEditing(TextField&) {
    fullScreenButton->setHidden(false);
    // Shorter screens scroll further to keep the count field above the number pad. A height of 568
    // gives 548 and an offset of 95; a height of 480 gives 460 and an offset of 180.
    const double offset = Screen::bounds().size.height - 20 > 500 ? 95 : 180;
    tableView->setContentOffset({0, offset}, true);
    return true;
}

bool CompaignDSReceiveVC::textFieldShouldChangeCharactersInRange(TextField& field, Range range, const std::string&) {
    // The length is the one before the change, so at 19 one more digit is accepted and at 20 it is
    // refused. A one-character range still passes at the limit, otherwise backspace would stop
    // working. The tighter limit of five digits is applied in verfiyFailure.
    return utf16Length(field.text()) < kCountFieldLimit || range.length == 1;
}

// The order decides which tip is shown when several things are missing: photos, then the count,
// then the story. A count of "0" or one that does not start with a number parses below 1 and
// fails, and "100000" fails for having six characters.
std::optional<std::string> CompaignDSReceiveVC::verfiyFailure() const {
    if (creatingModel->itemImagesModelArray.empty()) return std::string("您还没有添加物品的照片呢");
    const std::string count = goodsTextField->text();
    if (count.empty()) return std::string("您还没有设置物品数量呢");
    if (std::strtol(count.c_str(), nullptr, 10) < 1 || utf16Length(count) > 5)
        return std::string("请设置物品数量:1-99999之间的数字");
    if (itemStoryTextView->text().empty()) return std::string("您还没有捐献故事内容呢");
    return std::nullopt;
}

void CompaignDSReceiveVC::rightBarButtonItemAction() {
    view()->endEditing(false);
    if (auto failure = verfiyFailure()) {
        Tool::showTipsOnViewWithText(*failure);
        return;
    }
    // A new sender screen is made for each accepted tap and receives copies of the picture list,
    // the story and the count, so later typing here does not reach it. The campaign is set before
    // the push because the screen's viewDidLoad looks for it.
    auto sender = DonExpressInfoVC::init();
    sender->itemImagesModelArray = creatingModel->itemImagesModelArray;
    sender->setDonationModel(donationModel);
    sender->story = cutToUtf16Length(itemStoryTextView->text(), kStoryLimit);
    sender->donationCount = goodsTextField->text();
    if (auto* navigation = navigationController()) navigation->pushViewController(sender, true);
}

// --- The sender -------------------------------------------------------------------------------------

void DonExpressInfoVC::setDonationModel(std::shared_ptr<HomePageTemplateModel> campaign) {
    // The sender's phone and address belong to this gift alone: written into
    // the campaign's record they would become the campaign's place.
    donationModel = nullptr;
    // Only redirect_param is carried over, which is what ties the gift to its campaign. A null
    // campaign leaves no record at all, and verfiyFailure then stops the gift at its first test.
    if (campaign) {
        donationModel = HomePageTemplateModel::init();
        donationModel->redirect_param = campaign->redirect_param;
    }
    // The form exists only once the view has loaded; before that, viewDidLoad does the same
    // handing over. Both places give the form its record first and ask for the cached sender data
    // second.
    if (addressViewController) {
        addressViewController->setCreatingModel(donationModel);
        addressViewController->fetchCachedAddressData();
        addressViewController->reloadData();
    }
}

void DonExpressInfoVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("发件信息");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<DonExpressInfoVC>(weak.lock())) self->confirmButtonDidPressed();
        },
        "nav_bar_btn_done", "nav_fliter_line", true));
    // As high as the sender form's fields: the keyboard lifts the page by
    // what it covers of this view, so a full-height view would lift the
    // phone field out of sight.
    addressView = std::make_shared<View>(Rect{0, 0, view()->bounds().width(), kSenderFormHeight});
    addressView->setClipsToBounds(true);
    view()->addSubview(addressView);
    if (!addressViewController) {
        addressViewController = DonSenderInfoVC::init();
        if (donationModel) {
            addressViewController->setCreatingModel(donationModel);
            addressViewController->fetchCachedAddressData();
        }
        // The usual container order: the child is attached first, its view is sized and added
        // next, and the child is told last that the move is complete.
        addChildViewController(addressViewController);
        addressViewController->view()->setFrame(addressView->bounds());
        addressView->addSubview(addressViewController->view());
        addressViewController->didMoveToParentViewController(this);
    }
    // A touch on the page beside the sender's fields puts the keyboard away.
    endTypingOnTouch(*view());
    // The keyboard lifts the page until the sender form clears it.
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    keyboardObservers_.observe(kKeyboardWillShowNotification, [weakSelf](const Notification& n) {
        auto self = std::static_pointer_cast<DonExpressInfoVC>(weakSelf.lock());
        if (self && self->addressViewController)
            handover::keyboardShown(*self->view(), self->originalFrame, *self->addressViewController->view(), n);
    });
    keyboardObservers_.observe(kKeyboardWillHideNotification, [weakSelf](const Notification& n) {
        if (auto self = std::static_pointer_cast<DonExpressInfoVC>(weakSelf.lock()))
            handover::keyboardDismiss(*self->view(), self->originalFrame, n);
    });
    // The shared cache may still hold the share record that the campaign page writes when a share
    // target is tapped; it is dropped as this step opens.
    if (auto cache = CUserInfoDTO::instance()) cache->clearShareDic();
}

void DonExpressInfoVC::didMoveToParentViewController(ViewController* parent) {
    ViewController::didMoveToParentViewController(parent);
    // The parent is null when the screen is being removed, and the frame is then left alone. The
    // keyboard handlers measure from this stored frame, so it has to be taken before the keyboard
    // moves the view.
    if (parent) originalFrame = view()->frame();
}

void DonExpressInfoVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (donationModel) donationModel->isFaceToFaceShare = false;
}

std::optional<std::string> DonExpressInfoVC::verfiyFailure() const {
    if (!donationModel) return std::string("请输入联系电话");
    const std::string phone = trimWhitespaceAndNewlines(donationModel->contactPhone.value_or(""));
    if (phone.empty()) return std::string("请输入联系电话");
    // The trimmed copy serves the emptiness test alone; the number is checked as it was typed.
    // Reading the optional is sound here because a missing phone has already returned above.
    if (!Tool::isCommenPhoneNumber(*donationModel->contactPhone)) return std::string("请输入正确的联系电话");
    const auto& where = donationModel->addressModel;
    // The record may have no address part yet, so that is tested before its fields.
    // confirmButtonDidPressed relies on this when it reads addressModel without a test of its own.
    if (!where || where->cityId.empty()) return std::string("请选择地址");
    if (where->address.empty()) return std::string("请输入详细地址");
    // The sender form takes up to 40 characters: only a longer line is wrong.
    if (utf16Length(where->address) > 40) return std::string("您输入的地址有误");
    return std::nullopt;
}

bool DonExpressInfoVC::verfiy() const {
    if (auto failure = verfiyFailure()) {
        Tool::showTipsOnViewWithText(*failure);
        return false;
    }
    return true;
}

void DonExpressInfoVC::confirmButtonDidPressed() {
    // One gift: a second tap while it is out, or after it went, would give twice.
    if (sendGuard_.held()) return;
    view()->endEditing(false);
    // The checks come before the guard is taken, so a failed check does not block the next tap.
    // The sender's details are cached only after they have passed.
    if (!verfiy()) return;
    addressViewController->cacheSenderInfoToUserDefaults();
    auto ticket = sendGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    const Value gift = Value::dictionary({{"title", "捐赠"},
                                          {"label", ""},
                                          {"whoPay", "2"},
                                          {"story", story},
                                          {"donationCount", donationCount},
                                          {"address", donationModel->addressModel->address},
                                          {"tel", donationModel->contactPhone.value_or("")},
                                          {"donationType", 4},
                                          {"newCreatedSpecified", 1}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    donationModel->submitRequestDonation(gift, itemImagesModelArray, [weak, ticket = *ticket](const std::optional<Error>& error,
                                                                                          const Value&) {
        // The ticket is a copy held by the handler and is answered before the screen is looked up,
        // so the guard learns the outcome even when the member has already left.
        ticket.finish(!error);
        auto self = std::static_pointer_cast<DonExpressInfoVC>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (error) {
            NetController::showAlertForError(*error);
            return;
        }
        // The local strong pointer keeps this screen alive through the pop, which takes it off the
        // stack while its own handler is still running.
        self->popToCampaign();
        Tool::alertWithTitle("募捐成功", "请等待审核", "确定", std::nullopt);
    });
}

void DonExpressInfoVC::popToCampaign() {
    // The page is reloaded only if it was found on the stack; otherwise the pop is all that
    // happens.
    if (auto campaign = popBackTo<CampaignDonationsMainVC>(*this)) campaign->refreshData();
}

}  // namespace kv

/*
 * Shows the shares to be shipped and carries each one from waybill to confirmed shipment. The
 * screen loads its records once in `viewDidLoad`; `cellForRow` gives a row its record and a set of
 * callbacks, so the row itself knows nothing of the screen. A typed or scanned waybill is written
 * into the record, from which `setItem` fills the field again whenever a row is reused. A
 * confirmation passes through a question, the in-flight guard and the request, and a shipment that
 * succeeds takes its record off the list. Callbacks hold the screen and the record weakly, as
 * answers can come after either is gone.
 */
#include "Personal/WaitSendViewController.h"

#include <algorithm>

#include "Addresses/ItemAddressModel.h"
#include "Addresses/RootViewController.h"
#include "Foundation/ErrorText.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Personal/InSiteLetter.h"
#include "Personal/PersonalLook.h"
#include "Personal/WaitForSendDonationCellTableViewCell.h"
#include "Shell/UserModel.h"
#include "device/Analytics.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextLayout.h"
#include "ui/Toast.h"
#include "ui/Window.h"

namespace kv {

namespace {

constexpr const char kCellIdentifier[] = "HomePlateTableTap";
// Begin and end of the page log must use the same name to form a pair.
constexpr const char kPageName[] = "WaitSendView";

using personal::addLabel;

std::shared_ptr<View> addLine(View& parent, const Rect& frame) {
    return personal::addBox(parent, frame, Color::rgb(219, 219, 219));
}

// True for the two sending types. It chooses the words of the result message and decides whether a
// confirmed record leaves the list.
bool shipping(const std::string& type) { return type == kSendToApplicant || type == kSendToWish; }

}  // namespace

// --- The row ------------------------------------------------------------------------------------

WaitSendTableViewCell::WaitSendTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    // The cell owns its controls: their actions never outlive it.
    setSelectionStyle(TableViewCellSelectionStyle::None);
    // Clear, so that the page background shows around the card.
    setBackgroundColor(Color::clear());
    auto& content = *contentView();
    // The card is 206 - 12 = 194 high: 8 are left above it and 4 below, which makes the gap
    // between rows 12. It is added first, so the other controls draw on top of it.
    backView = std::make_shared<View>(Rect{10, 8, 300, kHeight - 12});
    backView->setBackgroundColor(Color::rgb(250, 247, 245));
    backView->layer()->setBorderWidth(0.5);
    backView->layer()->setBorderColor(Color::rgb(219, 219, 219));
    content.addSubview(backView);
    headImage = std::make_shared<ImageView>(Rect{20, 20, 60, 60});
    headImage->layer()->setMasksToBounds(true);
    content.addSubview(headImage);
    const Color grey = Color::rgb(124, 124, 124);
    titleLabel = addLabel(content, {90, 20, 210, 18}, 14, Color::rgb(36, 36, 36));
    timeLabel = addLabel(content, {90, 42, 210, 14}, 11, grey);
    applyerLabel = addLabel(content, {90, 60, 200, 16}, 12, grey);
    messageIcon = std::make_shared<ImageView>(Image::named("img_waitsend_message"));
    // The icon is only a picture; the larger `messageBtn` around it takes the tap.
    messageIcon->setUserInteractionEnabled(false);
    content.addSubview(messageIcon);
    // The x of 0 holds only until `setItem` moves the button to the end of the applicant's name.
    messageBtn = std::make_shared<Button>(Rect{0, 32, 55, 55});
    messageBtn->setAccessibilityLabel("联系申请者");
    messageBtn->addTarget([this](auto&&...) { messageBtnAction(); }, ControlEvents::TouchUpInside);
    content.addSubview(messageBtn);
    addLine(content, {20, 92, 280, 0.5});
    receiverLabel = addLabel(content, {20, 100, 170, 16}, 12, grey);
    phoneLabel = addLabel(content, {190, 100, 110, 16}, 12, grey);
    phoneLabel->setTextAlignment(TextAlignment::Right);
    addressLabel = addLabel(content, {20, 118, 280, 32}, 12, grey);
    // No limit on lines: a long address wraps within the fixed 32 points, as the row does not
    // grow.
    addressLabel->setNumberOfLines(0);
    addLine(content, {20, 154, 280, 0.5});
    billtextField = std::make_shared<TextField>(Rect{20, 162, 150, 30});
    billtextField->setBackgroundColor(Color::white());
    billtextField->setFont(personal::font(13));
    // An empty left view 12 wide keeps the text off the field's edge.
    auto margin = std::make_shared<View>(Rect{0, 0, 12, 43});
    margin->setBackgroundColor(Color::clear());
    billtextField->setLeftView(margin);
    billtextField->setLeftViewMode(TextFieldViewMode::Always);
    billtextField->setPlaceholder("输入12位运单号");
    billtextField->setKeyboardType(KeyboardType::NumberPad);
    billtextField->setDelegate(this);
    content.addSubview(billtextField);
    photoBtn = std::make_shared<Button>(Rect{176, 162, 44, 30});
    photoBtn->setTitle(std::string("扫码"));
    photoBtn->setTitleColor(grey);
    photoBtn->titleLabel()->setFont(personal::font(13));
    photoBtn->addTarget([this](auto&&...) { photoButtonClick(); }, ControlEvents::TouchUpInside);
    content.addSubview(photoBtn);
    sendBtn = std::make_shared<Button>(Rect{226, 162, 74, 30});
    sendBtn->setTitle(std::string("确认发货"));
    sendBtn->setTitleColor(personal::accent());
    sendBtn->setTitleColor(Color::rgb(189, 189, 189), ControlState::Disabled);
    sendBtn->titleLabel()->setFont(Font::system(14));
    sendBtn->layer()->setCornerRadius(4);
    sendBtn->layer()->setBorderWidth(1);
    sendBtn->layer()->setBorderColor(personal::accent());
    sendBtn->addTarget([this](auto&&...) { ConfirmButtonClick(); }, ControlEvents::TouchUpInside);
    content.addSubview(sendBtn);
}

void WaitSendTableViewCell::enableSend(bool on) { sendBtn->setEnabled(on); }

void WaitSendTableViewCell::setItem(const std::shared_ptr<relativeMineModel>& record) {
    // Kept even when null: the old texts stay, while confirm, scan and letter all stop at a
    // missing item.
    item = record;
    if (!record) return;
    billtextField->setText(record->wayBill);
    // Sets the button both ways, so a reused row does not keep the state of its former record.
    enableSend(!record->wayBill.empty());
    titleLabel->setText(record->sendTitle);
    timeLabel->setText("分享时间:  " + ShareDate::ymdTmFormated(Value(record->createTime.value_or(""))).value_or(""));
    const std::string name = record->itemOwner ? record->itemOwner->true_name.value_or("") : "";
    const std::string applicant = "申请者:  " + name;
    applyerLabel->setText(applicant);
    // 90 is the left edge of `applyerLabel`. A text 100 wide ends at 190, which puts the icon at
    // 200 to 213 and the button at 175 to 230, so the touch area reaches past the icon on both
    // sides.
    const double nameEnd = 90 + measureText(applicant, applyerLabel->font()).width;
    messageIcon->setFrame({nameEnd + 10, 63, 13, 13});
    messageBtn->setFrame({nameEnd - 15, 32, 55, 55});
    receiverLabel->setText("收货人: " + record->detailInfo_realName);
    const auto& address = *record->addressModel;
    // The region is worded by the other hand-over row's `regionOf`, so both name a city that is
    // its own province once.
    addressLabel->setText(record->detailInfo_realName + "，" + WaitForSendDonationCellTableViewCell::regionOf(address) +
                          address.address + "，电话：" + record->detailInfo_phone);
    phoneLabel->setText(record->detailInfo_phone);
    personal::loadSquarePicture(headImage, record->firstImg, "img_sharing_loading");
}

void WaitSendTableViewCell::textFieldDidBeginEditing(TextField& field) {
    if (textFieldBeginEdit) textFieldBeginEdit(field);
}

void WaitSendTableViewCell::textFieldDidEndEditing(TextField& field) {
    const std::string text = field.text();
    if (text.empty()) return;
    // Any text turns the button on, even an invalid one: `ConfirmButtonClick` checks it again and
    // can then tell the member what is wrong.
    enableSend(true);
    // Only a valid waybill is stored. The empty type and id with `true` mark the call as "keep
    // this", which the screen passes to `handleModel`.
    if (Tool::isWayBill(text) && confirmAccept) confirmAccept({}, {}, text, true);
}

void WaitSendTableViewCell::ConfirmButtonClick() {
    const std::string text = billtextField->text();
    // Needed although the button is on, because the end of editing enables it for any text.
    if (!Tool::isWayBill(text)) {
        if (auto window = Application::shared()->keyWindow())
            Toast::show(*window, "请输入12位有效的运单号", 1.0, ToastPosition::Center);
        return;
    }
    if (!confirmAccept || !item) return;
    // The waybill goes along for the two applicant types; for other types it is sent empty. This
    // screen sets `kSendToApplicant`, so its rows take the first branch.
    if (type == kSendToApplicant || type == kApplicationReceive)
        confirmAccept(type, item->detailInfo_Id, text, false);
    else
        confirmAccept(type, item->detailInfo_Id, {}, false);
}

void WaitSendTableViewCell::photoButtonClick() {
    if (photoBtnAction && item) photoBtnAction(type, item->detailInfo_Id);
}

void WaitSendTableViewCell::messageBtnAction() {
    if (!messageBtnActionBlock || !item || !item->itemOwner) return;
    // A missing user id is passed on as empty text, and the screen's `messageBtnAction` then opens
    // no letter.
    messageBtnActionBlock(item->itemOwner->userId().value_or(""), item->itemOwner->true_name.value_or(""));
}

// --- The screen ---------------------------------------------------------------------------------

WaitSendViewController::~WaitSendViewController() {
    // The table holds plain pointers to this screen and may be kept alive by others, so both are
    // cleared. There is no table if the view was never loaded.
    if (_waitSendTable) {
        _waitSendTable->setDataSource(nullptr);
        _waitSendTable->setDelegate(nullptr);
    }
}

void WaitSendViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("待发货");
    view()->setBackgroundColor(personal::pageBackground());
    const Rect bounds = view()->bounds();
    _waitSendTable = std::make_shared<TableView>(Rect{0, 0, bounds.width(), bounds.height() - 66}, TableViewStyle::Plain);
    _waitSendTable->setBackgroundColor(Color::clear());
    _waitSendTable->setSeparatorStyle(TableViewSeparatorStyle::None);
    _waitSendTable->setDataSource(this);
    _waitSendTable->setDelegate(this);
    _waitSendTable->registerCellClass<WaitSendTableViewCell>(kCellIdentifier);
    view()->addSubview(_waitSendTable);

    // A clear cover over the whole page, hidden until a row's field is edited; a tap on it ends
    // the editing.
    _fullScreenBtn = std::make_shared<Button>(bounds);
    _fullScreenBtn->setHidden(true);
    _fullScreenBtn->addTarget(weakCall(*this, &WaitSendViewController::keyBoardShouldMiss), ControlEvents::TouchUpInside);
    view()->addSubview(_fullScreenBtn);

    ProgressOverlay::showAddedTo(*view(), true);
    // `shared_from_this` needs a screen owned by a `shared_ptr`, as `init` makes it. The weak
    // pointer lets the answer arrive after the screen has closed.
    auto weak = std::weak_ptr<WaitSendViewController>(
        std::static_pointer_cast<WaitSendViewController>(shared_from_this()));
    relativeMineModel::requestWaitForDonationDataWithType(
        kSendToApplicant, "1",
        [weak](const relativeMineModel::Records& list, const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            // An empty table alone would read as nothing to ship.
            if (error) Tool::showTipsOnViewWithText(errorText(error));
            // Records that came with the answer are shown even beside an error; an empty list adds
            // nothing.
            self->_listArray.insert(self->_listArray.end(), list.begin(), list.end());
            self->_waitSendTable->reloadData();
        });
}

void WaitSendViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    Analytics::shared()->beginLogPageView(kPageName);
}

void WaitSendViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    Analytics::shared()->endLogPageView(kPageName);
}

std::shared_ptr<TableViewCell> WaitSendViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<WaitSendTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    // An index past the list gives a row that is not filled, instead of a read beyond the end.
    if (!cell || indexPath.row >= static_cast<long>(_listArray.size())) return cell;
    // The blocks carry the row's record, not its index: a confirmation that
    // ends after another row left still acts on its own record.
    const auto record = _listArray[static_cast<std::size_t>(indexPath.row)];
    // Weak, so that a callback does not keep a record alive; when the record is gone the callback
    // does nothing.
    std::weak_ptr<relativeMineModel> weakRecord = record;
    auto weak = std::weak_ptr<WaitSendViewController>(
        std::static_pointer_cast<WaitSendViewController>(shared_from_this()));
    cell->setItem(record);
    cell->setType(kSendToApplicant);
    // All callbacks are set anew at each call, since a reused row still holds those of its former
    // record.
    cell->confirmAccept = [weak, weakRecord](const std::string& type, const std::string& id, const std::string& wayBill,
                                             bool storeOnly) {
        auto self = weak.lock();
        auto row = weakRecord.lock();
        if (!self || !row) return;
        // The end of editing sends an empty id with `storeOnly` true and lands in `handleModel`; a
        // tap on the button sends `storeOnly` false and goes on to the question.
        if (!storeOnly || !id.empty())
            self->confirmAcceptDonationWithID(id, type, wayBill, row);
        else
            self->handleModel(row, wayBill);
    };
    cell->photoBtnAction = [weak, weakRecord](const std::string&, const std::string&) {
        auto self = weak.lock();
        if (auto row = weakRecord.lock(); self && row) self->phontBtnAction(row);
    };
    cell->textFieldBeginEdit = [weak, indexPath](TextField& field) {
        auto self = weak.lock();
        if (!self) return;
        self->_fullScreenBtn->setHidden(false);
        // The cover must lie above the table, or a tap beside the field would reach a row instead
        // of ending the edit.
        self->view()->bringSubviewToFront(self->_fullScreenBtn.get());
        // Remembered without ownership, for `keyBoardShouldMiss` to close and clear.
        self->_cellEditTextField = &field;
        // Uses the index the row had when it was filled; `reloadData` fills the rows again after a
        // record has left.
        self->_waitSendTable->scrollToRow(indexPath, TableViewScrollPosition::Top, true);
    };
    cell->messageBtnActionBlock = [weak](const std::string& userId, const std::string& name) {
        if (auto self = weak.lock()) self->messageBtnAction(userId, name);
    };
    return cell;
}

void WaitSendViewController::keyBoardShouldMiss() {
    _fullScreenBtn->setHidden(true);
    // Giving up the focus ends the editing, and with it `textFieldDidEndEditing` stores a valid
    // waybill in the record.
    if (_cellEditTextField) _cellEditTextField->resignFirstResponder();
    _cellEditTextField = nullptr;
    view()->endEditing(true);
}

void WaitSendViewController::handleModel(const std::shared_ptr<relativeMineModel>& record, const std::string& wayBill) {
    // No reload is needed: the field already shows the text, and `setItem` reads it from the
    // record next time.
    if (record) record->wayBill = wayBill;
}

// Only asks at first; the request goes out from the answer. Type, id and waybill are copied into
// the callback, so later typing does not change what was confirmed.
void WaitSendViewController::confirmAcceptDonationWithID(const std::string& id, const std::string& type,
                                                         const std::string& wayBill,
                                                         const std::shared_ptr<relativeMineModel>& record) {
    auto weak = std::weak_ptr<WaitSendViewController>(
        std::static_pointer_cast<WaitSendViewController>(shared_from_this()));
    std::weak_ptr<relativeMineModel> weakRecord = record;
    SimplifyAlertView::alertWithTitle(
        std::string("请确认您的运单信息是否正确!"), std::nullopt,
        [weak, weakRecord, id, type, wayBill](long buttonIndex) {
            auto owner = weak.lock();
            // Index 1 is "是", the first button after the cancel button "否".
            if (buttonIndex != 1 || !owner) return;
            // Without a ticket, as while another confirmation is running, the answer is dropped
            // and no second request is sent.
            auto ticket = owner->confirmGuard_.begin();
            if (!ticket) return;
            relativeMineModel::requestConfirmForDonationDataWithType(
                type, id, wayBill, [weak, weakRecord, type, ticket = *ticket](bool success, const std::optional<Error>&) {
                    // Done before the check on the screen, so the ticket is finished even when the
                    // screen has closed.
                    ticket.finish(success);
                    auto self = weak.lock();
                    if (!self) return;
                    const bool ship = shipping(type);
                    if (!success) {
                        // A shipment that failed says so in the words of shipping.
                        Toast::show(*self->view(), ship ? "发货失败，请重新再试" : "收货失败，请重新再试", 1.5,
                                    ToastPosition::Center);
                        return;
                    }
                    Toast::show(*self->view(), ship ? "确认发货成功" : "确认收货成功", 1.5, ToastPosition::Center);
                    // The confirmed row changes: another can be confirmed.
                    self->confirmGuard_.rearm();
                    // A confirmed receipt is only announced; its record stays on the list.
                    if (!ship) return;
                    auto row = weakRecord.lock();
                    // Found by pointer, not by index, as the list may have changed since the
                    // question. If the record is already gone, `row` is null and nothing is
                    // removed.
                    std::erase_if(self->_listArray, [&](const auto& each) { return each == row; });
                    self->_waitSendTable->reloadData();
                });
        },
        std::string("否"), {Value("是")});
}

void WaitSendViewController::phontBtnAction(const std::shared_ptr<relativeMineModel>& record) {
    auto scanner = RootViewController::init();
    auto weak = std::weak_ptr<WaitSendViewController>(
        std::static_pointer_cast<WaitSendViewController>(shared_from_this()));
    std::weak_ptr<relativeMineModel> weakRecord = record;
    scanner->setGetWayBillBlock([weak, weakRecord](const std::string& code) {
        auto self = weak.lock();
        auto row = weakRecord.lock();
        if (!self || !row) return;
        // The code is taken as scanned, without a check here; after the reload `setItem` shows it
        // and turns the button on, and `ConfirmButtonClick` checks it.
        row->wayBill = code;
        self->_waitSendTable->reloadData();
    });
    if (auto* navigation = navigationController()) navigation->pushViewController(scanner, true);
}

void WaitSendViewController::messageBtnAction(const std::string& userId, const std::string& trueName) {
    // A letter needs a receiver, so without a user id nothing opens.
    if (userId.empty()) return;
    showLetterPrompt(InSiteLetter{"站内信", trueName, userId, "无主题", "", {}});
}

}  // namespace kv

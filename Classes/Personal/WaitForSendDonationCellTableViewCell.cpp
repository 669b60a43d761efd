/*
 * Builds, fills and lays out one hand-over row, and reports the member's taps and typing to
 * `cellDelegate`. The constructor makes the controls once; `setType` then picks an entry of
 * `kLooks` for the button title and the waybill field, and `setModel` writes a record's texts.
 * `setModel` reads the type when it decides whether the button is on, so a reused row needs its
 * type before its record. As the address can take several lines, `layOutCellView` moves the
 * controls below it after each fill, and `cellHeightForSendDonationAddress` measures the same text
 * with the same font and width.
 */
#include "Personal/WaitForSendDonationCellTableViewCell.h"

#include <algorithm>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/NullHandle.h"
#include "Foundation/Tool.h"
#include "Personal/PersonalLook.h"
#include "Shell/UserModel.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"

namespace kv {

namespace {

// The row as laid out before it is filled: the address label's height and the row's.
constexpr double kLabelTop = 56;
constexpr double kNibLabelHeight = 20;
constexpr double kNibHeight = 108;
constexpr double kFieldHeight = 34;
// The confirm button takes what the field leaves of the row: 320 - 20 - 236 = 64 wide, starting at
// 10 + 236 = 246.
constexpr double kFieldWidth = 236;
constexpr double kMargin = 10;
constexpr double kRowWidth = 320;

const Color kEnabledTitle = Color::rgb(232, 58, 22);
const Color kDisabledTitle = Color::rgb(153, 153, 153);

// The name, the phone and each part of the address pass through here before they are joined into
// the address text.
std::string real(const std::string& text) { return getRealString(Value(text)).stringValue(); }

// The address label as the row shows it, for measuring and for showing.
void fillAddress(MarkupLabel& label, const std::string& address) {
    label.setFont(personal::font(14));
    label.setTextColor(Color::rgb(86, 86, 86));
    // The label reads markup, so characters such as "<" in an address must be escaped to show as
    // typed.
    label.setText(MarkupLabel::escape(address));
}

// How a row looks for one hand-over type. A false `buttonAlwaysOn` does not turn the button off:
// it leaves the state to `setModel` and to the end of editing.
struct TypeLook {
    const char* type;
    const char* button;
    bool scan;
    const char* placeholder;
    bool fieldEnabled;
    bool fieldShown;
    bool buttonAlwaysOn;
};

// Wish types hide the field and keep the button on. The scan button sits in the field's right
// view, so for `kSendToWish` it is hidden along with the field although `scan` is true.
constexpr TypeLook kLooks[] = {
    {kSendToApplicant, "确认发货", true, "输入12位运单号", true, true, false},
    {kSendToWish, "确认发货", true, "输入12位运单号", true, false, true},
    {kApplicationReceive, "确认收货", false, "暂未发货,与分享人沟通一下", false, true, false},
    {kWishReceive, "确认收货", false, "暂未发货,与分享人沟通一下", false, false, true},
};

const TypeLook* lookOf(const std::string& type) {
    for (const auto& look : kLooks)
        if (type == look.type) return &look;
    // An unknown type, the empty one of a new row included, has no look; `setType` then leaves the
    // controls as they were.
    return nullptr;
}

}  // namespace

WaitForSendDonationCellTableViewCell::WaitForSendDonationCellTableViewCell(TableViewCellStyle style,
                                                                           std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::white());
    auto& content = *contentView();
    TitleLaber = personal::addLabel(content, {kMargin, 10, kRowWidth - 2 * kMargin, 20}, 15, Color::rgb(36, 36, 36));
    SupplyLaber = personal::addLabel(content, {kMargin, 33, kRowWidth - 2 * kMargin, 18}, 13, Color::rgb(124, 124, 124));
    AddressMessageRTLaber = std::make_shared<MarkupLabel>(Rect{kMargin, kLabelTop, kRowWidth - 2 * kMargin, kNibLabelHeight});
    AddressMessageRTLaber->setUserInteractionEnabled(false);
    fillAddress(*AddressMessageRTLaber, "");
    content.addSubview(AddressMessageRTLaber);

    waybillTextField = std::make_shared<TextField>(Rect{kMargin, kLabelTop + kNibLabelHeight + 10, kFieldWidth, kFieldHeight});
    // An empty view 12 wide keeps the text off the field's left edge.
    auto margin = std::make_shared<View>(Rect{0, 0, 12, 30});
    margin->setBackgroundColor(Color::clear());
    waybillTextField->setLeftView(margin);
    waybillTextField->setLeftViewMode(TextFieldViewMode::Always);
    waybillTextField->setDelegate(this);
    waybillTextField->setBackgroundColor(Color::rgb(240, 240, 240));
    waybillTextField->setKeyboardType(KeyboardType::NumberPad);
    waybillTextField->setFont(personal::font(17));
    waybillTextField->setText("");
    textFildRighView = std::make_shared<View>(Rect{0, 0, 44, kFieldHeight});
    textFildRighView->setBackgroundColor(Color::clear());
    photoBtn = std::make_shared<Button>(Rect{0, 0, 44, kFieldHeight});
    photoBtn->setTitle(std::string("扫码"));
    photoBtn->setTitleColor(Color::rgb(124, 124, 124));
    photoBtn->titleLabel()->setFont(personal::font(13));
    // Capturing plain `this` works because the row owns the button, here and for `ConfimButton`.
    photoBtn->addTarget([this](auto&&...) { photoButtonClick(); }, ControlEvents::TouchUpInside);
    textFildRighView->addSubview(photoBtn);
    waybillTextField->setRightView(textFildRighView);
    waybillTextField->setRightViewMode(TextFieldViewMode::Always);
    content.addSubview(waybillTextField);

    ConfimButton = std::make_shared<Button>(Rect{kMargin + kFieldWidth, waybillTextField->frame().origin.y,
                                                 kRowWidth - 2 * kMargin - kFieldWidth, kFieldHeight});
    ConfimButton->setBackgroundColor(Color::clear());
    ConfimButton->setTitle(std::string("确认发货"));
    ConfimButton->setTitleColor(kEnabledTitle);
    ConfimButton->setTitleColor(kDisabledTitle, ControlState::Disabled);
    ConfimButton->titleLabel()->setFont(personal::font(13));
    ConfimButton->addTarget([this](auto&&...) { ConfirmButtonClick(); }, ControlEvents::TouchUpInside);
    content.addSubview(ConfimButton);
    // Off until `setModel` brings a waybill, a valid one is typed, or the type is a wish type.
    enableConfirm(false);

    separtorLineView = personal::addBox(content, {0, 0, kRowWidth, 8}, personal::pageBackground());
    // Moves the separator from y 0 to its place: with the label at its least height of 20 the
    // field starts at 56 + 20 + 10 = 86 and the separator at 86 + 34 + 10 = 130.
    layOutCellView();
}

bool WaitForSendDonationCellTableViewCell::wishType() const { return type == kSendToWish || type == kWishReceive; }

void WaitForSendDonationCellTableViewCell::enableConfirm(bool on) { ConfimButton->setEnabled(on); }

void WaitForSendDonationCellTableViewCell::setType(const std::string& value) {
    if (value == type) return;
    // Kept before the look is searched, as the delegate is handed this type with a confirmation or
    // a scan.
    type = value;
    const TypeLook* look = lookOf(type);
    if (!look) return;
    ConfimButton->setTitle(std::string(look->button));
    textFildRighView->setHidden(!look->scan);
    photoBtn->setHidden(!look->scan);
    // Without the scan button its room goes to the text: the receive hint
    // shows whole.
    waybillTextField->setRightViewMode(look->scan ? TextFieldViewMode::Always : TextFieldViewMode::Never);
    waybillTextField->setPlaceholder(look->placeholder);
    waybillTextField->setEnabled(look->fieldEnabled);
    waybillTextField->setHidden(!look->fieldShown);
    // This only switches on; `setModel` sets the state anew for each record.
    if (look->buttonAlwaysOn) enableConfirm(true);
}

std::string WaitForSendDonationCellTableViewCell::regionOf(const ItemAddressModel& a) {
    // A city that is its own province (北京, 上海) is named once.
    return real(a.provinceName) == real(a.cityName) ? real(a.cityName) + "市"
                                                    : real(a.provinceName) + "省" + real(a.cityName) + "市";
}

std::string WaitForSendDonationCellTableViewCell::addreeMessageStr(const relativeMineModel& record) {
    // A record without an address reads from one shared empty address, so the parts below need no
    // null checks.
    static const ItemAddressModel kNone;
    const ItemAddressModel& a = record.addressModel ? *record.addressModel : kNone;
    const std::string where = regionOf(a) + real(a.districtName) + real(a.address);
    return "地址信息:" + real(record.detailInfo_realName) + "," + real(record.detailInfo_phone) + "," + where + "。";
}

// Adds to the designed height only what the label grows beyond its designed 20: a text measuring
// 54 gives 108 + 34 + 23 = 165. Pass the text of `addreeMessageStr`, since that is what the row
// shows.
double WaitForSendDonationCellTableViewCell::cellHeightForSendDonationAddress(const std::string& address) {
    if (address.empty()) return kNibHeight + 23;
    MarkupLabel measure(Rect{0, 0, kRowWidth - 2 * kMargin, kNibLabelHeight});
    fillAddress(measure, address);
    return kNibHeight + (measure.optimumSize().height - kNibLabelHeight) + 23;
}

void WaitForSendDonationCellTableViewCell::setModel(const std::shared_ptr<relativeMineModel>& record) {
    // Stored even when null: the old texts then stay on the row, but the confirm and scan buttons
    // do nothing without a record.
    model = record;
    if (!record) return;
    TitleLaber->setText(record->sendTitle);
    SupplyLaber->setText(record->itemOwner ? record->itemOwner->true_name.value_or("") : "");
    fillAddress(*AddressMessageRTLaber, addreeMessageStr(*record));
    waybillTextField->setText(record->wayBill);
    // The receiver can confirm once the sender's waybill came with the row.
    enableConfirm(!record->wayBill.empty());
    // A wish record may carry no waybill, and the line above would then have turned its button
    // off.
    if (wishType()) enableConfirm(true);
    // The new address may need another height, so everything below it has to move.
    layOutCellView();
}

// Works from top to bottom, each control placed from the one above. An address 54 high puts the
// field at 56 + 54 + 10 = 120 and the separator at 120 + 34 + 10 = 164.
void WaitForSendDonationCellTableViewCell::layOutCellView() {
    Rect label = AddressMessageRTLaber->frame();
    label.size.height = std::max(kNibLabelHeight, AddressMessageRTLaber->optimumSize().height);
    AddressMessageRTLaber->setFrame(label);
    Rect field = waybillTextField->frame();
    field.origin.y = label.maxY() + 10;
    waybillTextField->setFrame(field);
    Rect button = ConfimButton->frame();
    button.origin = {field.maxX(), field.origin.y};
    ConfimButton->setFrame(button);
    Rect line = separtorLineView->frame();
    line.origin.y = button.maxY() + 10;
    separtorLineView->setFrame(line);
}

void WaitForSendDonationCellTableViewCell::textFieldDidBeginEditing(TextField& field) {
    if (cellDelegate) cellDelegate->textFieldBeginEdit(field, cellIndexPath);
}

void WaitForSendDonationCellTableViewCell::textFieldDidEndEditing(TextField& field) {
    const std::string text = field.text();
    if (text.empty()) return;
    if (!Tool::isWayBill(text)) {
        enableConfirm(false);
        return;
    }
    enableConfirm(true);
    // Type and id stay empty as nothing is confirmed yet; the record tells the delegate which row
    // the waybill belongs to.
    if (cellDelegate) cellDelegate->confirmAcceptWithType({}, {}, text, true, cellIndexPath, model);
}

void WaitForSendDonationCellTableViewCell::ConfirmButtonClick() {
    if (!cellDelegate || !model) return;
    // Wish rows hide the field, so whatever text it holds is not sent.
    const std::string wayBill = wishType() ? std::string() : waybillTextField->text();
    cellDelegate->confirmAcceptWithType(type, model->detailInfo_Id, wayBill, false, cellIndexPath, model);
}

void WaitForSendDonationCellTableViewCell::photoButtonClick() {
    if (cellDelegate && model) cellDelegate->photoBtnActionType(type, model->detailInfo_Id, cellIndexPath, model);
}

}  // namespace kv

/*
 * Shows one application for a shared item, lets the user order a courier or enter a waybill, and
 * confirms the shipment. viewDidLoad asks for the delivery data, and loaded builds the header, the
 * table and the keyboard observer only once a record has arrived. Everything on the page works on
 * the first record of dataArray: typing and scanning write its waybill, cellForRow shows it and
 * ConfirmButtonAction sends it. Rebuilding the cell replaces the field and buttons held as
 * members. A confirmed shipment runs refreshData and pops the screen after a short delay.
 */
#include "Addresses/DeliverGoodsViewController.h"

#include <algorithm>
#include <cmath>

#include "Addresses/DeliverGoodsModel.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/ReceiverRegionText.h"
#include "Addresses/RootViewController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Personal/PersonalLook.h"
#include "Personal/relativeMineModel.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TableViewCell.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"
#include "ui/Window.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
const Color kPage = Color::rgb(245, 240, 235);
const Color kCard = Color::rgb(250, 247, 245);
const Color kLine = Color::white(208.0 / 255);

// Adds the label to the parent and returns it for further settings. The grey runs from 0 (black)
// to 255 (white); 74 becomes about 0.29 for Color::white.
std::shared_ptr<Label> label(View& parent, const Rect& frame, const std::string& text, double size, int grey) {
    auto l = std::make_shared<Label>(frame);
    l->setText(text);
    l->setFont(Font::named(kFontName, size));
    l->setTextColor(Color::white(grey / 255.0));
    parent.addSubview(l);
    return l;
}

// The receiver's address, on as many lines as it needs (two at the least).
std::shared_ptr<Label> addressLabel(const DeliverGoodsModel& record, double width) {
    // The label gets no parent here, because heightForRow builds one only to measure it, while
    // cellForRow adds its own to the receiver card.
    const ItemAddressModel& a = *record.addressModel;
    auto where = std::make_shared<Label>(Rect{12, 62, width - 24, 36});
    where->setText("收件地址: " + receiverRegionText(a) + a.address);
    where->setFont(Font::named(kFontName, 12));
    where->setTextColor(Color::white(124 / 255.0));
    where->setNumberOfLines(0);
    // Measured at the width of the final frame, or the line count could differ. Rounding up keeps
    // a fractional height from clipping the last line: 49.2 becomes 50.
    const double needed = std::ceil(where->sizeThatFits({width - 24, kTextUnbounded}).height);
    where->setFrame(Rect{12, 62, width - 24, std::max(36.0, needed)});
    return where;
}

// How much further down a long address puts everything below it.
double addressOverflow(const Label& where) { return where.frame().height() - 36; }

void hairline(View& parent, double y) {
    auto line = std::make_shared<View>(Rect{0, y, parent.frame().width(), 0.5});
    line->setBackgroundColor(kLine);
    parent.addSubview(line);
}

}  // namespace

DeliverGoodsViewController::DeliverGoodsViewController() { setTitle("我要发货"); }

// The table and the waybill field were given this screen as a plain pointer, so the links are cut
// here in case either outlives it. Both may still be null if no data was loaded.
DeliverGoodsViewController::~DeliverGoodsViewController() {
    RunLoop::main().cancelPerforms(this);
    if (deliverGoodsTableView) {
        deliverGoodsTableView->setDataSource(nullptr);
        deliverGoodsTableView->setDelegate(nullptr);
    }
    if (waybillField) waybillField->setDelegate(nullptr);
}

// A null parent means the screen has left its container, for example because the user went back
// during the wait after a confirmed shipment.
void DeliverGoodsViewController::didMoveToParentViewController(ViewController* parent) {
    ViewController::didMoveToParentViewController(parent);
    // Off the stack: the delayed pop is not this screen's any more.
    if (!parent) RunLoop::main().cancelPerforms(this);
}

void DeliverGoodsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(kPage);
    model = DonationModel::init();
    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"userId", user->userId().value_or("")}, {"ticket", user->ticket().value_or("")}});
    if (!shareId.empty()) parameters.set("id", shareId);
    if (!applyId.empty()) parameters.set("applyId", applyId);
    std::weak_ptr<ViewController> weak = weak_from_this();
    DeliverGoodsModel::requestDeliverGoodsData(
        [weak](const std::vector<std::shared_ptr<DeliverGoodsModel>>& records, bool success) {
            if (auto self = std::dynamic_pointer_cast<DeliverGoodsViewController>(weak.lock()))
                self->loaded(records, success);
        },
        parameters);
}

std::string DeliverGoodsViewController::itemForRow(TableView&, const IndexPath&) {
    return dataArray.empty() ? std::string() : "application:" + dataArray.front()->applyId;
}

// Ends the wait started in viewDidLoad and builds the page. On a failure or an empty answer it
// stops after the toast, so no header, table or keyboard observer exists.
void DeliverGoodsViewController::loaded(const std::vector<std::shared_ptr<DeliverGoodsModel>>& records, bool success) {
    ProgressOverlay::hideAllFor(*view(), true);
    if (!success || records.empty()) {
        Toast::show(*view(), "网络有问题，请稍候再试", 1.5, ToastPosition::Center);
        return;
    }

    dataArray.insert(dataArray.end(), records.begin(), records.end());
    buildTopView();
    const Rect bounds = view()->bounds();
    deliverGoodsTableView = std::make_shared<TableView>(
        Rect{0, kTopHeight, bounds.width(), bounds.height() - kTopHeight}, TableViewStyle::Plain);
    deliverGoodsTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    deliverGoodsTableView->setBackgroundColor(kPage);
    deliverGoodsTableView->setDataSource(this);
    deliverGoodsTableView->setDelegate(this);
    view()->addSubview(deliverGoodsTableView);
    // The header was added before the table, so it is raised again to cover the table when
    // keepWaybillAboveKeys slides it up.
    view()->bringSubviewToFront(topView.get());
    // Added last, so that while typing it lies over header and table alike; the field's delegate
    // methods show and hide it.
    fullScreenBtn = makeTypingEndButton(bounds, weakCall(*this, &DeliverGoodsViewController::keyBoardShouldMiss));
    fullScreenBtn->setHidden(true);
    view()->addSubview(fullScreenBtn);
    deliverGoodsTableView->reloadData();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Registered only now that the table exists. The block keeps a weak pointer, so the observer
    // does not hold the screen alive.
    keyboardObservers_.observe(kKeyboardWillShowNotification, [weak](const Notification& n) {
        if (auto self = std::dynamic_pointer_cast<DeliverGoodsViewController>(weak.lock()))
            self->keepWaybillAboveKeys(n);
    });
}

void DeliverGoodsViewController::buildTopView() {
    if (topView) return;
    const auto& record = dataArray.front();
    topView = std::make_shared<View>(Rect{0, 0, view()->bounds().width(), kTopHeight});
    topView->setBackgroundColor(kCard);
    auto picture = std::make_shared<ImageView>(Rect{14, 19, 55, 55});
    personal::loadSquarePicture(picture, record->shareInfoFirstImg, "img_sharing_loading");
    topView->addSubview(picture);
    auto title = label(*topView, Rect{84, 34, topView->frame().width() - 84 - 12, 20}, record->shareInfoTitle, 16, 0);
    title->setNumberOfLines(0);
    hairline(*topView, 93);
    view()->addSubview(topView);
}

// --- Table ---------------------------------------------------------------------------------

long DeliverGoodsViewController::numberOfSections(TableView&) {
    // The row appears only when the first record's applyInfo is a dictionary with something in it;
    // a loaded record without it leaves the table empty.
    const bool shown = !dataArray.empty() && dataArray.front()->applyInfo.isDictionary() &&
                       !dataArray.front()->applyInfo.empty();
    return shown ? 1 : 0;
}

long DeliverGoodsViewController::numberOfRows(TableView& table, long) { return numberOfSections(table); }

double DeliverGoodsViewController::heightForRow(TableView&, const IndexPath&) {
    const double height = view()->bounds().height();
    // On a screen 568 points high the header's 94 are taken off, so a page of 504 gives a row of
    // 410; other screens use the full page height.
    const double screenful = Screen::bounds().height() == 568 ? height - kTopHeight : height;
    if (dataArray.empty()) return screenful;
    // A long address pushes the row past the screen: it scrolls to its button.
    const double below = addressOverflow(*addressLabel(*dataArray.front(), view()->bounds().width()));
    // With a page giving 410, an address 14 points over two lines needs 365 + 14 = 379, so the row
    // stays 410; at 60 over it grows to 425.
    return std::max(screenful, kRowBottom + below);
}

// Builds a fresh cell on each call and points the members at its controls. The sections stack by
// fixed offsets, which a long address shifts by below: the receiver card runs from 16 to 120, the
// order row to 170, the waybill card from 189 to 273, the note starts at 285 and the button ends
// at 349. A change to one height must be carried to the offsets after it and to kRowBottom.
std::shared_ptr<TableViewCell> DeliverGoodsViewController::cellForRow(TableView&, const IndexPath&) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "DeliverGoodsCell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(kPage);
    if (dataArray.empty()) return cell;
    const auto& record = dataArray.front();
    View& content = *cell->contentView();
    const double width = view()->bounds().width();

    auto where = addressLabel(*record, width);
    const double below = addressOverflow(*where);
    auto receiver = std::make_shared<View>(Rect{0, 16, width, 104 + below});
    receiver->setBackgroundColor(kCard);
    label(*receiver, Rect{12, 8, 150, 20}, record->applyNickName, 13, 86);
    auto badge = std::make_shared<View>(Rect{165, 12, 30, 12});
    badge->setBackgroundColor(Color::rgb(208, 2, 27));
    auto stars = label(*badge, Rect{0, 0, 18, 12}, record->applyStars, 10, 255);
    stars->setTextAlignment(TextAlignment::Center);
    auto star = std::make_shared<ImageView>(Image::named("img_appraisewhitestar"));
    star->setFrame(Rect{18, 1, 10, 10});
    badge->addSubview(star);
    receiver->addSubview(badge);
    hairline(*receiver, 34);
    label(*receiver, Rect{12, 40, 180, 20}, "收件人: " + record->addressName, 13, 74);
    auto tel = label(*receiver, Rect{190, 40, width - 202, 20}, record->addressTel, 13, 74);
    tel->setTextAlignment(TextAlignment::Right);
    receiver->addSubview(where);
    hairline(*receiver, 103.5 + below);
    content.addSubview(receiver);

    auto order = std::make_shared<View>(Rect{0, 120 + below, width, 50});
    order->setBackgroundColor(kCard);
    const bool ordered = record->hasOrdered == "1";
    orderLabel = label(*order, Rect{12, 0, 200, 50}, ordered ? "您的本次分享已有下单记录" : "需要快递上门收件?", 13, 74);
    // Drops the button of an earlier cell, so that after an order the member is null rather than
    // pointing at a control no longer shown.
    expressButton.reset();
    if (!ordered) {
        expressButton = std::make_shared<Button>(Rect{width - 12 - 105, 8, 105, 33});
        expressButton->setTitle("一键快递下单");
        expressButton->setTitleColor(Color::white(74 / 255.0));
        expressButton->titleLabel()->setFont(Font::named(kFontName, 12));
        expressButton->layer()->setBorderWidth(0.8);
        expressButton->layer()->setBorderColor(Color::white(74 / 255.0));
        expressButton->layer()->setCornerRadius(5);
        expressButton->addTarget(weakCall(*this, &DeliverGoodsViewController::expressViewControlAction),
                                 ControlEvents::TouchUpInside);
        order->addSubview(expressButton);
    }
    hairline(*order, 49.5);
    content.addSubview(order);

    auto bill = std::make_shared<View>(Rect{0, 189 + below, width, 84});
    bill->setBackgroundColor(kCard);
    waybillField = std::make_shared<TextField>(Rect{19, 19, 282, 46});
    waybillField->setBackground(Image::named("img_waitsend_field"));
    waybillField->setLeftView(std::make_shared<View>(Rect{0, 0, 12, 46}));
    waybillField->setLeftViewMode(TextFieldViewMode::Always);
    waybillField->setFont(Font::system(13));
    waybillField->setKeyboardType(KeyboardType::NumberPad);
    waybillField->setDelegate(this);
    waybillField->setPlaceholder("输入12位运单号");
    // The number lives in the record, not in the field: a reload replaces the field, and this line
    // brings the typed or scanned number back.
    if (!record->waybill.empty()) waybillField->setText(record->waybill);
    auto scan = std::make_shared<Button>(Rect{230, 7, 46, 33});
    scan->setImage(Image::named("img_home_barcode"));
    scan->addTarget(weakCall(*this, &DeliverGoodsViewController::phontBtnAction), ControlEvents::TouchUpInside);
    waybillField->addSubview(scan);
    bill->addSubview(waybillField);
    content.addSubview(bill);

    // Wide enough for the whole note; the button keeps its place below it.
    label(content, Rect{15, 285 + below, width - 30, 20}, "*一键快递下单功能默认使用Velkor快递", 11, 124);
    confirmButton = std::make_shared<Button>(Rect{205, 316 + below, 105, 33});
    confirmButton->setTitle("确认单号");
    confirmButton->setTitleColor(Color::white());
    confirmButton->titleLabel()->setFont(Font::named(kFontName, 15));
    confirmButton->setBackgroundColor(Color::rgb(232, 58, 22));
    confirmButton->layer()->setCornerRadius(5);
    confirmButton->addTarget(weakCall(*this, &DeliverGoodsViewController::ConfirmButtonAction),
                             ControlEvents::TouchUpInside);
    content.addSubview(confirmButton);
    return cell;
}

// --- Waybill -------------------------------------------------------------------------------

// The table moves up only as far as the waybill field needs to stand whole
// above the keys, and never so far that the field goes under the share's
// header, which stays in front.
void DeliverGoodsViewController::keepWaybillAboveKeys(const Notification& notification) {
    if (!waybillField || !waybillField->isFirstResponder() || !deliverGoodsTableView) return;
    const auto info = KeyboardInfo::from(notification);
    if (!info) return;
    const double keysTop = view()->convertRectFrom(info->endFrame, nullptr).minY();
    // Where the field stands with the table at rest.
    const Rect table = deliverGoodsTableView->frame();
    // Undoes a shift already made, so that a second notice gives the same answer: with the table
    // at 26 instead of 94, restShift is 68, and a field now at 234 is reckoned at 302 again.
    const double restShift = kTopHeight - table.minY();
    Rect field = waybillField->convertRectTo(waybillField->bounds(), view().get());
    field.origin.y += restShift;
    // need is how far the field must rise, room how far it may. For a field from 302 to 348 and
    // keys starting at 288, need is 348 + 8 - 288 = 68 and room is 302 - 94 - 8 = 200, so the
    // table goes to 94 - 68 = 26. If the field is already clear of the keys, need is 0 and the
    // table rests at 94.
    const double need = std::max(0.0, field.maxY() + kWaybillGap - keysTop);
    const double room = std::max(0.0, field.minY() - kTopHeight - kWaybillGap);
    moveTableTo(kTopHeight - std::min(need, room));
}

// Does nothing when the table is missing or already in place, so repeated notices start no
// needless animation.
void DeliverGoodsViewController::moveTableTo(double y) {
    auto table = deliverGoodsTableView;
    if (!table || table->frame().minY() == y) return;
    View::animate(0.25, [table, y] {
        Rect f = table->frame();
        f.origin.y = y;
        table->setFrame(f);
    });
}

bool DeliverGoodsViewController::textFieldShouldBeginEditing(TextField& textField) {
    fullScreenBtn->setHidden(false);
    if (!dataArray.empty()) dataArray.front()->waybill = textField.text();
    return true;
}

// Stores what was typed in the record, which is where the confirmation reads the number from.
void DeliverGoodsViewController::textFieldDidEndEditing(TextField& textField) {
    fullScreenBtn->setHidden(true);
    if (!dataArray.empty()) dataArray.front()->waybill = textField.text();
    // Back to its place however far it went.
    moveTableTo(kTopHeight);
}

bool DeliverGoodsViewController::textFieldShouldReturn(TextField& textField) {
    fullScreenBtn->setHidden(true);
    textField.resignFirstResponder();
    return true;
}

void DeliverGoodsViewController::keyBoardShouldMiss() { endTyping(*view()); }

void DeliverGoodsViewController::phontBtnAction() {
    auto scanner = RootViewController::init();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The scanned code goes into the record, and the reload then builds a new field showing it.
    // Its form is not tested here; ConfirmButtonAction does that before anything is sent.
    scanner->setGetWayBillBlock([weak](const std::string& code) {
        auto self = std::dynamic_pointer_cast<DeliverGoodsViewController>(weak.lock());
        if (!self || self->dataArray.empty()) return;
        self->dataArray.front()->waybill = code;
        self->deliverGoodsTableView->reloadData();
    });
    if (auto* navigation = navigationController()) navigation->pushViewController(scanner, true);
}

void DeliverGoodsViewController::expressViewControlAction() {
    if (dataArray.empty()) return;
    auto form = ExpressInfoViewController::init();
    form->setDonationModel(model);
    form->setDeliverModle(dataArray.front());
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

void DeliverGoodsViewController::ConfirmButtonAction() {
    // Ending the edit first makes textFieldDidEndEditing store the field's text, so the checks
    // below see the latest number.
    view()->endEditing(true);
    if (dataArray.empty() || confirmGuard_.held()) return;
    const auto record = dataArray.front();
    // The model's hasOrdered starts as "0", so an application without a recorded courier order is
    // stopped here, before the number is looked at.
    if (record->hasOrdered == "0") {
        Toast::show(*view(), "需要快递下单发货,才能确认单号", 2.0, ToastPosition::Center);
        return;
    }
    if (!Tool::isWayBill(record->waybill)) {
        auto window = Application::shared()->keyWindow();
        Toast::show(window ? static_cast<View&>(*window) : *view(), "请输入12位有效的运单号", 1.0, ToastPosition::Center);
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        "请确认您的运单信息是否正确!", std::nullopt,
        [weak, record](long index) {
            auto self = std::dynamic_pointer_cast<DeliverGoodsViewController>(weak.lock());
            if (!self || index != 1) return;
            // The guard is taken only after "是" (index 1), so declining the alert leaves it free.
            // If two alerts were answered in a row, the second would get no ticket while the first
            // request is under way.
            auto ticket = self->confirmGuard_.begin();
            if (!ticket) return;
            relativeMineModel::requestConfirmForDonationDataWithType(
                "SENDTOAPP", record->applyId, record->waybill,
                [weak, ticket = *ticket](bool success, const std::optional<Error>& error) {
                    // Finished before the screen is looked up, so the ticket is closed even when
                    // the screen is gone.
                    ticket.finish(success);
                    auto self = std::dynamic_pointer_cast<DeliverGoodsViewController>(weak.lock());
                    if (!self) return;
                    if (!success) {
                        Toast::show(*self->view(), error ? error->localizedDescription : "发货失败，请重新再试", 1.5,
                                    ToastPosition::Center);
                        return;
                    }
                    if (self->refreshData) self->refreshData();
                    Toast::show(*self->view(), "确认发货成功", 0.8, ToastPosition::Center);
                    // The pop waits 1.0 second, longer than the toast's 0.8, so the message can be
                    // read. Passing self.get() as the owner lets cancelPerforms(this) withdraw it
                    // in the destructor or on removal; the block itself holds only a weak pointer.
                    RunLoop::main().performAfter(
                        kPopDelay,
                        [weak] {
                            auto s = std::dynamic_pointer_cast<DeliverGoodsViewController>(weak.lock());
                            if (s && s->navigationController()) s->navigationController()->popViewControllerAnimated(true);
                        },
                        self.get());
                });
        },
        "否", {Value("是")});
}

}  // namespace kv

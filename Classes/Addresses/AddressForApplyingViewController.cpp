/*
 * Runs the receiver form from first display to the end of an application. Typed text flows from
 * the two fields into `requestModel`, while a store arrives from the store list or a history row
 * and both end in `chooseStore`, which sets the `lastPickedStoreDict` that the rows, the checks,
 * the card and the application read. Done validates the fields, caches the name and phone and
 * shows the card; confirming it writes the address and hands over to `confirmBlock`. Sending is a
 * separate step, `applyDonation`, whose answer goes through `applied` to an alert or back along
 * the navigation stack. Asynchronous callbacks hold the form weakly, so one that comes late does
 * nothing to a form already gone.
 */
#include "Addresses/AddressForApplyingViewController.h"

#include "Addresses/HandOverLook.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/ReceiverInfoViewController.h"
#include "Addresses/StoreInfoModel.h"
#include "Foundation/NetConnection.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "Support/SupportScreens.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/PopupContainer.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
constexpr const char kFieldCell[] = "ApplyFieldCell";
constexpr const char kStoreCell[] = "ApplyStoreCell";
constexpr const char kDetailCell[] = "ApplyStoreDetailCell";

// Store dictionaries and cached defaults may hold a string or a number, so an id of 12 reads as
// "12"; every other kind of value becomes an empty string.
std::string text(const Value& v) { return v.isString() ? v.asString() : v.isNumber() ? v.stringValue() : ""; }
// For values placed inside markup, where a "<" in a store name would otherwise be taken as the
// start of a tag.
std::string escaped(const Value& v) { return MarkupLabel::escape(text(v)); }

// A text field in a bordered white box, as the form's first two rows have it.
std::shared_ptr<TextField> boxedField(const std::string& placeholder) {
    // Sized for the 40-point rows of `heightForRow`: 5 above, 30 of field and 5 below, with 20
    // free on each side of a 320-point row.
    auto field = std::make_shared<TextField>(Rect{20, 5, 280, 30});
    field->setPlaceholder(placeholder);
    field->setFont(Font::named(kFontName, 15));
    field->setBackgroundColor(Color::white());
    field->layer()->setBorderWidth(0.5);
    field->layer()->setBorderColor(Color::rgb(208, 208, 208));
    // A one-line field's return ends the typing.
    endTypingOnReturn(*field);
    return field;
}

// The record's payer mapping: "2" the sharer pays, anything else the receiver.
const char* payerName(const std::optional<std::string>& whoPays) {
    // A record that has no payer set falls to the receiver as well.
    return whoPays.value_or("") == "2" ? "分享者" : "接收者";
}

}  // namespace

// --- History row --------------------------------------------------------------------------

HistoryStoreListTableViewCell::HistoryStoreListTableViewCell()
    : TableViewCell(TableViewCellStyle::Default, kIdentifier) {
    auto background = std::make_shared<ImageView>(Rect{0, 0, 320, 60});
    background->setImage(Image::named("store_cell_bk_n"));
    setBackgroundView(background);
    // Logo and name share the middle line of the 60-point row: 15.75 + 28.5 / 2 = 30 for the logo,
    // 15 + 30 / 2 = 30 for the name.
    logoView = std::make_shared<ImageView>(Rect{20, 15.75, 28.5, 28.5});
    logoView->setContentMode(ContentMode::ScaleAspectFit);
    contentView()->addSubview(logoView);
    nameLabel = std::make_shared<Label>(Rect{53.5, 15, 150, 30});
    nameLabel->setFont(Font::system(14));
    nameLabel->setTextColor(Color::black());
    contentView()->addSubview(nameLabel);
}

// Sets both views on every call, because `cellForRow` passes in recycled cells that last showed
// another store.
void HistoryStoreListTableViewCell::setStore(const Value& store) {
    setImageWithURL(logoView, text(store["store_imageUrl"]));
    nameLabel->setText(text(store["store_name"]));
}

// --- Building -----------------------------------------------------------------------------

std::shared_ptr<AddressForApplyingViewController> AddressForApplyingViewController::init() {
    // Leaves `requestModel` null, which is why the methods below test it before they touch the
    // record.
    return std::make_shared<AddressForApplyingViewController>();
}

std::shared_ptr<AddressForApplyingViewController> AddressForApplyingViewController::initWithRequestModel(
    std::shared_ptr<RequestModel> model, std::function<void()> block) {
    auto form = init();
    form->requestModel = std::move(model);
    form->confirmBlock = std::move(block);
    return form;
}

AddressForApplyingViewController::~AddressForApplyingViewController() {
    // Drops the delayed return that `applied` may have queued under this object as its key.
    RunLoop::main().cancelPerforms(this);
    // The fields and the table are shared objects that were given this form as a plain `this`, so
    // they could outlive it and call into freed memory. All of them are null if the view never
    // loaded, hence the tests.
    for (const auto& f : {receiverNameTextField, phoneTextField})
        if (f) f->setDelegate(nullptr);
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void AddressForApplyingViewController::didMoveToParentViewController(ViewController* parent) {
    ViewController::didMoveToParentViewController(parent);
    // Gone from the stack: the delayed return is not this form's any more.
    if (!parent) RunLoop::main().cancelPerforms(this);
}

void AddressForApplyingViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("信息确认");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &AddressForApplyingViewController::doneButtonDidTapped), "nav_bar_btn_done",
        "nav_fliter_line", true));
    handover::addCancelWhenPresented(*this);
    // The fields are made before the table and live as long as the form, since `cellForRow` moves
    // these same two objects into its cells instead of making new ones.
    receiverNameTextField = boxedField("留下您的收件姓名");
    receiverNameTextField->setDelegate(this);
    phoneTextField = boxedField("留下您的联系方式");
    phoneTextField->setKeyboardType(KeyboardType::PhonePad);
    phoneTextField->setDelegate(this);
    // The delegate's end-of-editing call comes once typing is over; this target also reports each
    // change, so the record can follow the phone as it is typed.
    phoneTextField->addTarget(weakCall(*this, &AddressForApplyingViewController::phoneTextChanged),
                              ControlEvents::EditingChanged);
    tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    tableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView->setBackgroundColor(Color::clear());
    tableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
    // A tap outside the fields ends editing (a row tap does too, and keeps its own work).
    endTypingOnTouch(*view());
    // Loaded after the table has its data source, which works because `viewWillAppear` reloads the
    // table before the form shows. It is read once per view load: nothing in this class refills
    // the list after a choice or a clear empties it.
    historyPickedStoreList = StoreInfoModel::getHistoryStoreList();
}

void AddressForApplyingViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The phone alone decides. A record with a phone keeps both of its values; one without takes
    // phone and name together from the cache, the cached name replacing whatever name it had. With
    // nothing cached, both become empty strings.
    if (requestModel && requestModel->contactPhone.value_or("").empty()) {
        auto defaults = UserDefaults::standard();
        const std::string phone = text(defaults->objectForKey(kCachedPhoneKey));
        const std::string name = text(defaults->objectForKey(kCachedNameKey));
        requestModel->contactPhone = phone;
        phoneTextField->setText(phone);
        requestModel->owner()->receiverTrueName = name;
        receiverNameTextField->setText(name);
    }
    // Runs on every appearance, so coming back from the store list also redraws the rows from the
    // record and the current choice.
    tableView->reloadData();
}

// --- Rows ---------------------------------------------------------------------------------

long AddressForApplyingViewController::numberOfSections(TableView&) { return historyPickedStoreList.empty() ? 1 : 2; }

// The fourth row holds the store's details and exists once a store is chosen. Without a choice the
// first section is 40 + 40 + 35 = 115 points high, with one it is 265.
long AddressForApplyingViewController::numberOfRows(TableView&, long section) {
    if (section == 1) return static_cast<long>(historyPickedStoreList.size());
    return lastPickedStoreDict.isDictionary() ? 4 : 3;
}

// The 150 of the details row is the 130-point label with 10 above and below. These cases must stay
// in step with the row order in `cellForRow`.
double AddressForApplyingViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == 1) return 60;
    switch (indexPath.row) {
        case 0:
        case 1:
            return 40;
        case 2:
            return 35;
        default:
            return 150;
    }
}

// Section 1 is the history; its 40 points match the height of the view built in `viewForHeader`.
double AddressForApplyingViewController::heightForHeader(TableView&, long section) { return section == 1 ? 40 : 0; }

std::shared_ptr<View> AddressForApplyingViewController::viewForHeader(TableView&, long section) {
    if (section != 1) return nullptr;
    // Built on first request and kept, so reloads reuse one header and one clear button.
    if (!historyHeader_) {
        historyHeader_ = std::make_shared<View>(Rect{0, 0, 320, 40});
        historyHeader_->setBackgroundColor(Color::rgb(245, 240, 235));
        auto label = std::make_shared<Label>(Rect{20, 5, 150, 30});
        label->setText("历史选择");
        label->setFont(Font::named(kFontName, 15));
        historyHeader_->addSubview(label);
        auto clear = std::make_shared<Button>(Rect{240, 5, 60, 30});
        clear->setTitle("清空");
        clear->setTitleColor(Color::rgb(232, 58, 22));
        clear->titleLabel()->setFont(Font::named(kFontName, 14));
        // The weak call keeps the button, which the form owns through the header, from owning the
        // form in turn.
        clear->addTarget(weakCall(*this, &AddressForApplyingViewController::clearHistoryButtonDidTapped),
                         ControlEvents::TouchUpInside);
        historyHeader_->addSubview(clear);
    }
    return historyHeader_;
}

std::shared_ptr<TableViewCell> AddressForApplyingViewController::cellForRow(TableView& table,
                                                                            const IndexPath& indexPath) {
    if (indexPath.section == 1) {
        auto cell = std::dynamic_pointer_cast<HistoryStoreListTableViewCell>(
            table.dequeueReusableCell(HistoryStoreListTableViewCell::kIdentifier));
        if (!cell) cell = std::make_shared<HistoryStoreListTableViewCell>();
        // A row beyond the list leaves the cell without new content instead of reading past the
        // end of the array.
        if (indexPath.row >= 0 && indexPath.row < static_cast<long>(historyPickedStoreList.size()))
            cell->setStore(historyPickedStoreList[static_cast<std::size_t>(indexPath.row)]);
        return cell;
    }
    // The fields show the record whenever a row of the first section shows.
    if (requestModel) {
        receiverNameTextField->setText(requestModel->owner()->receiverTrueName.value_or(""));
        phoneTextField->setText(requestModel->contactPhone.value_or(""));
    }
    if (indexPath.row <= 1) {
        // Made anew each time and not dequeued: a recycled cell could still contain the other
        // field, and there are just two of these rows.
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kFieldCell);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
        auto field = indexPath.row == 0 ? receiverNameTextField : phoneTextField;
        // The field may still sit in the cell of an earlier reload, so it is taken out of there
        // before it moves to the new one.
        field->removeFromSuperview();
        cell->contentView()->addSubview(field);
        return cell;
    }
    if (indexPath.row == 2) {
        // Safe to recycle, because the accessory, font and text below are all set again on each
        // pass.
        auto cell = table.dequeueReusableCell(kStoreCell);
        if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kStoreCell);
        cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
        cell->textLabel()->setFont(Font::named(kFontName, 15));
        const std::string name = text(lastPickedStoreDict["store_name"]);
        cell->textLabel()->setText(lastPickedStoreDict.isDictionary() ? name : "选择收件的门店");
        return cell;
    }
    auto cell = table.dequeueReusableCell(kDetailCell);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kDetailCell);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
    }
    // One label serves every pass. It is created with the first details row and then moved between
    // cells like the text fields, with its markup rebuilt from the current choice.
    if (!selectedStoreDetailInfoView) {
        selectedStoreDetailInfoView = std::make_shared<MarkupLabel>(Rect{20, 10, 280, 130});
        selectedStoreDetailInfoView->setBackgroundColor(Color::white());
        selectedStoreDetailInfoView->layer()->setBorderWidth(0.5);
        selectedStoreDetailInfoView->layer()->setBorderColor(Color::rgb(208, 208, 208));
    }
    selectedStoreDetailInfoView->removeFromSuperview();
    cell->contentView()->addSubview(selectedStoreDetailInfoView);
    const Value& store = lastPickedStoreDict;
    selectedStoreDetailInfoView->setText(
        handover::storeDetailMarkup(store, "black", selectedStoreDetailInfoView->frame().width() - 4));
    return cell;
}

// The "history:" and "form:" prefixes keep the two sections' identifiers apart, and an index
// outside the handled range yields an empty string. The order of `kRows` follows the rows in
// `cellForRow`.
std::string AddressForApplyingViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == 1) {
        if (indexPath.row < 0 || indexPath.row >= static_cast<long>(historyPickedStoreList.size())) return {};
        return "history:" + text(historyPickedStoreList[static_cast<std::size_t>(indexPath.row)]["store_id"]);
    }
    static const char* const kRows[] = {"form:收件人", "form:电话", "form:门店", "form:门店信息"};
    return indexPath.row >= 0 && indexPath.row < 4 ? kRows[indexPath.row] : std::string();
}

void AddressForApplyingViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    // Ending the edit first lets `textFieldDidEndEditing` store the typed text before a choice
    // reloads the table and refills the fields from the record.
    view()->endEditing(true);
    if (indexPath.section == 0 && indexPath.row == 2) return gotoSelectStoreModalViewController();
    if (indexPath.section == 1 && indexPath.row >= 0 &&
        indexPath.row < static_cast<long>(historyPickedStoreList.size()))
        chooseStore(historyPickedStoreList[static_cast<std::size_t>(indexPath.row)]);
}

// --- Editing ------------------------------------------------------------------------------

void AddressForApplyingViewController::textFieldDidEndEditing(TextField& field) {
    // The name reaches the record here or in `gotoSelectStoreModalViewController`, not with each
    // keystroke. The text is stored as typed; `verfiyWithTipsShow` judges it later.
    if (!requestModel) return;
    if (&field == receiverNameTextField.get()) requestModel->owner()->receiverTrueName = field.text();
    if (&field == phoneTextField.get()) requestModel->contactPhone = field.text();
}

void AddressForApplyingViewController::phoneTextChanged() {
    if (!requestModel) return;
    const std::string typed = phoneTextField->text();
    // Up to 12 UTF-16 units are accepted unchecked, since a number half typed cannot be valid yet:
    // ten digits go straight to the record, while a thirteenth character brings in the phone
    // check. The full check waits for the done button.
    if (utf16Length(typed) > 12 && !Tool::isPhoneNumber(typed)) {
        // The record keeps the last good number until the text is one again.
        Toast::show(*view(), "请输入正确的联系方式", kTipTime, ToastPosition::Center);
        return;
    }
    requestModel->contactPhone = typed;
}

// --- Choosing a store ---------------------------------------------------------------------

void AddressForApplyingViewController::gotoSelectStoreModalViewController() {
    view()->endEditing(true);
    // Both fields are copied to the record now because the reload on return writes the record's
    // values back into them; text left out here would be lost.
    if (requestModel) {
        requestModel->contactPhone = phoneTextField->text();
        requestModel->owner()->receiverTrueName = receiverNameTextField->text();
    }
    auto defaults = UserDefaults::standard();
    // Cached without a validity check, so even an unfinished entry is offered again the next time
    // a record comes without a phone.
    defaults->setObject(Value(phoneTextField->text()), kCachedPhoneKey);
    defaults->setObject(Value(receiverNameTextField->text()), kCachedNameKey);
    defaults->synchronize();
    auto list = StoreListViewController::initWithCreatingModel(requestModel);
    // A weak link, so the list does not keep the form alive; the chosen store comes back through
    // `storeDidPicked`.
    list->parentVC = weak_from_this();
    presentViewController(list->wrappedForPresenting(), true);
}

void AddressForApplyingViewController::storeDidPicked(const Value& store) { chooseStore(store); }

void AddressForApplyingViewController::chooseStore(const Value& store) {
    // Anything but a dictionary is ignored and the earlier choice stands.
    if (!store.isDictionary()) return;
    // The order matters: when a history row was tapped, `store` refers to an element of
    // `historyPickedStoreList`, so it must be assigned before the list is cleared and not be used
    // afterwards. The empty list then removes section 1, and the reload shows the details row
    // instead.
    lastPickedStoreDict = store;
    historyPickedStoreList.clear();
    tableView->reloadData();
}

void AddressForApplyingViewController::clearHistoryButtonDidTapped() {
    // The alert may outlast the form, so its handler gets a weak pointer and checks it. Index 1 is
    // the confirm button; any other answer leaves the history alone. The list on screen is emptied
    // after the stored picks are deleted, so a failed deletion leaves both as they were.
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        std::nullopt, "是否确认删除",
        [weak](long index) {
            auto self = std::dynamic_pointer_cast<AddressForApplyingViewController>(weak.lock());
            if (!self || index != 1) return;
            // Only this member's picks go; others' on the same phone stay.
            if (!StoreInfoModel::deleteHistoryStoreInfoTable()) return;
            self->historyPickedStoreList.clear();
            self->tableView->reloadData();
        },
        "取消", {Value("确认")});
}

// --- Checks, card and confirm -------------------------------------------------------------

bool AddressForApplyingViewController::verfiyWithTipsShow(bool show) {
    // The tests run in a fixed order and the first failure wins: with no store chosen and an
    // eleven-letter name, the tip is about the store. They read the fields, not the record. Length
    // counts UTF-16 units, so ten Chinese characters pass, while six emoji of two units each make
    // 12 and fail.
    std::string problem;
    const std::string name = receiverNameTextField->text();
    if (!lastPickedStoreDict.isDictionary())
        problem = "请选择收件门店";
    else if (!Tool::isPhoneNumber(phoneTextField->text()))
        problem = "请输入正确的联系电话";
    else if (name.empty())
        problem = "收件人姓名不能为空";
    else if (utf16Length(name) > 10)
        problem = "收件人姓名长度不能超过10个字符";
    if (problem.empty()) return true;
    if (show) Toast::show(*view(), problem, kTipTime, ToastPosition::Center);
    return false;
}

void AddressForApplyingViewController::doneButtonDidTapped() {
    // Must come first: it lets the end-of-editing call put the last typed text into the record,
    // which the cache lines and the card's text read below.
    view()->endEditing(true);
    // The check runs before the record is tested, so the member gets the tip even when the form
    // has no record.
    if (!verfiyWithTipsShow(true) || !requestModel) return;
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value(requestModel->contactPhone.value_or("")), kCachedPhoneKey);
    defaults->setObject(Value(requestModel->owner()->receiverTrueName.value_or("")), kCachedNameKey);
    defaults->synchronize();
    // Cleared here and set again by `uploadConfirmView`, which also rewrites the card's text for
    // the present choice.
    confirmLabel = nullptr;
    const auto& card = uploadConfirmView();
    auto popup = PopupContainer::shared();
    popup->setShouldRotate(false);
    popup->showWithContentView(card, true);
}

std::string AddressForApplyingViewController::confirmText() const {
    // An empty record stands in when the form has none, so the text can still be built. A missing
    // owner likewise gives an empty receiver name.
    const RequestModel empty;
    const RequestModel& record = requestModel ? *requestModel : empty;
    const auto owner = requestModel ? requestModel->itemOwner : nullptr;
    return "<font size=13>请确认以下信息后提交\n</font><font size=18 color='#86a829'>" +
           std::string(record.isDonationsItem() ? "我要申请" : "我要求助") +
           "\n</font><font size=13>物品名称：" + MarkupLabel::escape(record.title) +
           "\n</font><font size=13>运费承担：" + payerName(record.whoPays) +
           "\n</font><font size=13>取件门店：" + escaped(lastPickedStoreDict["store_name"]) +
           "\n</font><font size=13>联系电话：" + MarkupLabel::escape(record.contactPhone.value_or("")) +
           "\n收件人：" + MarkupLabel::escape(owner ? owner->receiverTrueName.value_or("") : "") + "\n</font>";
}

const std::shared_ptr<View>& AddressForApplyingViewController::uploadConfirmView() {
    if (!uploadConfirmView_) {
        uploadConfirmView_ = std::make_shared<View>(Rect{0, 0, 260, 220});
        auto card = std::make_shared<ImageView>(Rect{0, 0, 260, 220});
        card->setImage(Image::named("ios_confirm_small"));
        uploadConfirmView_->addSubview(card);
        auto label = std::make_shared<MarkupLabel>(Rect{20, 30, 220, 140});
        label->setTextAlignment(TextAlignment::Center);
        label->setTag(1);
        uploadConfirmView_->addSubview(label);
        // The form owns the card and the card owns this button, so a strong capture would form a
        // cycle and neither would be freed.
        auto button = UIViewDraw::buttonWithOrigin(
            {80, 176}, [weak = weak_from_this()](Control&) {
                if (auto self = std::dynamic_pointer_cast<AddressForApplyingViewController>(weak.lock()))
                    self->confirmButtonDidTapped();
            },
            "banner_button_2", "", "");
        button->setAccessibilityLabel("确认提交");
        uploadConfirmView_->addSubview(button);
    }
    // Refreshed each time the card shows.
    for (const auto& sub : uploadConfirmView_->subviews())
        if (auto label = std::dynamic_pointer_cast<MarkupLabel>(sub)) {
            // The label is found by its type among the card's direct subviews. A second
            // `MarkupLabel` added there would receive the same text and take over `confirmLabel`.
            label->setText(confirmText());
            confirmLabel = label;
        }
    return uploadConfirmView_;
}

void AddressForApplyingViewController::confirmButtonDidTapped() {
    view()->endEditing(true);
    // The address is written before `confirmBlock` runs, so the opener's action finds the store
    // already in the request. Without a record or a store this step is skipped, yet the card still
    // closes and the block still runs.
    if (requestModel && lastPickedStoreDict.isDictionary())
        requestModel->address()->setAddressWithStoreDictionary(lastPickedStoreDict);
    PopupContainer::shared()->hide(true);
    if (confirmBlock) confirmBlock();
}

// --- Applying -----------------------------------------------------------------------------

void AddressForApplyingViewController::applyDonation() {
    if (!requestModel) return;
    // No ticket means an application is still under way, and the call ends before anything is sent
    // or any overlay shown.
    auto ticket = applyGuard_.begin();
    if (!ticket) return;
    // The chosen store's fields travel together with the receiver's name and phone, both taken
    // from the text fields. With no store chosen, the dictionary holds just "name" and "tel".
    Value store = lastPickedStoreDict.isDictionary() ? lastPickedStoreDict : Value::dictionary();
    store.set("name", receiverNameTextField->text());
    store.set("tel", phoneTextField->text());
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    requestModel->requestDonationItemWithStoreDict(store, [weak, ticket = *ticket](const std::optional<Error>& error,
                                                                                  const Value& answer) {
        // Finished before the form is looked up, so the ticket is closed with its outcome even if
        // the form has gone in the meantime.
        ticket.finish(!error);
        if (auto self = std::dynamic_pointer_cast<AddressForApplyingViewController>(weak.lock()))
            self->applied(error, answer);
    });
}

void AddressForApplyingViewController::applied(const std::optional<Error>& error, const Value& answer) {
    // Takes down the overlay from `applyDonation` on success and failure alike, before any alert
    // or toast appears.
    ProgressOverlay::hideAllFor(*view(), true);
    const std::string title = requestModel ? requestModel->title : std::string();
    if (error) {
        // A refusal before sending is told like a failure; only the service's
        // own 1000 leads on to the appeal form.
        const bool appeal = ReceiverInfoViewController::opensAppeal(*error);
        std::weak_ptr<ViewController> weak = weak_from_this();
        SimplifyAlertView::alertWithTitle(
            "申请" + title, error->localizedDescription,
            [weak, appeal](long index) {
                auto self = weak.lock();
                if (!appeal || index != 1 || !self || !self->navigationController()) return;
                self->navigationController()->pushViewController(AppealViewController::initWithNibName(), true);
            },
            "取消", {Value("确定")});
        return;
    }
    // Recorded after a successful application, so a store that was merely picked, or whose
    // application failed, does not enter the history from here.
    StoreInfoModel::insertIntoDatabaseAsHistoryPick(lastPickedStoreDict);
    NotificationCenter::defaultCenter().post("kUpdateHomeViewControllerNotification");
    const Value& props = answer.valueForKeyPath("res.actionProps");
    if (props.isArray() && !props.empty()) {
        // Rewards are shown as a toast for 1.5 seconds and the return waits 2.0, so the member can
        // read them before the screen changes.
        Toast::show(*view(), "申请成功\n" + handover::actionPropsText(answer), kRewardTipTime, ToastPosition::Center);
        std::weak_ptr<ViewController> weak = weak_from_this();
        RunLoop::main().performAfter(
            kReturnDelay,
            [weak] {
                if (auto self = std::dynamic_pointer_cast<AddressForApplyingViewController>(weak.lock()))
                    self->returnToDetail();
            },
            this);
        return;
    }
    // With no rewards to read there is no wait: the alert has one button and no handler, and the
    // return follows at once.
    SimplifyAlertView::alertWithTitle("申请" + title, "申请成功", nullptr, "好");
    returnToDetail();
}

void AddressForApplyingViewController::returnToDetail() {
    // A form that is no longer in a navigation stack has no controller, and the return is then
    // skipped.
    if (auto* navigation = navigationController()) handover::returnToShareDetail(*navigation);
}

}  // namespace kv

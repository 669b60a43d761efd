/*
 * Lets a member settle a receiver address, either by picking a region and typing the detail or by
 * tapping a recent address, and hands the result back through addressBlock. addressModel carries
 * the region's data, while chosenLine_ overrides the shown text after a row was tapped, until the
 * next region pick. The rows come from arryContainer, a working list of the entries
 * RecentAddresses stores: changes are saved there, and showRecentAddresses replaces the list with
 * what is stored. rowItems_ and namedEntries_ run parallel to give rows lasting names. The views
 * have to exist before loadRecentAddresses runs, because its result goes straight into them.
 */
#include "Addresses/ReceiverAddressViewController.h"

#include "Foundation/ErrorText.h"
#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/HandOverLook.h"
#include "Addresses/DetailAddressLimit.h"
#include "Addresses/DirectionModel.h"
#include "Addresses/RecentAddresses.h"
#include "Addresses/StoreAddressEditViewController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

}  // namespace

// --- Cell ----------------------------------------------------------------------------------

std::shared_ptr<ReceiveAddressCell> ReceiveAddressCell::ReceiveAddressCellNib() {
    return std::make_shared<ReceiveAddressCell>();
}

ReceiveAddressCell::ReceiveAddressCell() : TableViewCell(TableViewCellStyle::Default, kIdentifier) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    shortAddressLbl = std::make_shared<Label>(Rect{15, 10, 240, 22});
    shortAddressLbl->setFont(Font::named(kFontName, 15));
    detailAddressLbl = std::make_shared<Label>(Rect{15, 34, 240, 40});
    detailAddressLbl->setFont(Font::named(kFontName, 13));
    detailAddressLbl->setTextColor(Color::rgb(110, 110, 110));
    detailAddressLbl->setNumberOfLines(2);
    // One builder serves both buttons: the member pointer `step` decides which delegate call a tap
    // makes. The handler keeps a plain pointer to the cell, which owns the button.
    const auto action = [this](const Rect& frame, const std::string& title, void (cellEditAndDeleDelegate::*step)(ReceiveAddressCell&)) {
        auto button = std::make_shared<Button>(frame);
        button->setTitle(title);
        button->setTitleColor(Color::rgb(232, 58, 22));
        button->titleLabel()->setFont(Font::named(kFontName, 13));
        button->addTarget(
            [this, step](Control&) {
                if (delegate) (delegate->*step)(*this);
            },
            ControlEvents::TouchUpInside);
        contentView()->addSubview(button);
        return button;
    };
    contentView()->addSubview(shortAddressLbl);
    contentView()->addSubview(detailAddressLbl);
    editButton = action(Rect{15, 78, 52, 24}, "编辑", &cellEditAndDeleDelegate::dataEdit);
    deleteButton = action(Rect{75, 78, 52, 24}, "删除", &cellEditAndDeleDelegate::dataDele);
}

// --- Screen --------------------------------------------------------------------------------

std::shared_ptr<ReceiverAddressViewController> ReceiverAddressViewController::initWithNibName() {
    return std::make_shared<ReceiverAddressViewController>();
}

std::shared_ptr<View> ReceiverAddressViewController::ReceiveAddressNib() {
    // Room under the last row, so that it scrolls clear of the screen's
    // bottom edge. The footer floats over the rows while the list scrolls:
    // it is see-through and lets taps reach the rows' buttons.
    auto footer = std::make_shared<View>(Rect{0, 0, 320, kFooterHeight});
    footer->setBackgroundColor(Color::clear());
    footer->setUserInteractionEnabled(false);
    return footer;
}

// The table and the text view were given this screen as a plain pointer and are shared objects
// that may outlive it, so they are told to let go. The null checks cover a screen whose view was
// never loaded.
ReceiverAddressViewController::~ReceiverAddressViewController() {
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
    if (detailTextView) detailTextView->setDelegate(nullptr);
}

void ReceiverAddressViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("收件地址");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &ReceiverAddressViewController::rightBarButtonDidTapped), "nav_bar_btn_done",
        "nav_fliter_line", true));
    handover::addCancelWhenPresented(*this);

    auto head = std::make_shared<View>(Rect{0, 0, 320, 150});
    head->setBackgroundColor(Color::white());
    addressButton = std::make_shared<Button>(Rect{7, 5, 306, 36});
    addressButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    addressButton->titleLabel()->setFont(Font::named(kFontName, 15));
    addressButton->setTitleColor(Color::rgb(190, 190, 190));
    addressButton->setTitle("选择所在地区");
    addressButton->addTarget(weakCall(*this, &ReceiverAddressViewController::addressBtClicked),
                             ControlEvents::TouchUpInside);
    detailTextView = PlaceHolderTextView::initWithFrame(Rect{7, 47, 304, 90});
    UIViewDraw::drawCommonBorderStyle(*detailTextView);
    detailTextView->setFont(Font::system(14));
    detailTextView->setTextColor(Color::white(0.2));
    detailTextView->setPlaceholder(kDetailPlaceholder);
    detailTextView->setDelegate(this);
    counterLabel = std::make_shared<Label>(Rect{7, 107, 300, 30});
    counterLabel->setTextAlignment(TextAlignment::Right);
    counterLabel->setTextColor(Color::rgb(190, 190, 190));
    counterLabel->setText(std::to_string(kDetailMaxLength));
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{addressButton, detailTextView, counterLabel})
        head->addSubview(v);
    view()->addSubview(head);

    historyLbl = std::make_shared<Label>(Rect{12, 155, 300, 24});
    historyLbl->setText("最近使用的地址");
    historyLbl->setFont(Font::named(kFontName, 14));
    view()->addSubview(historyLbl);
    tableView = std::make_shared<TableView>(Rect{0, 180, 320, view()->bounds().height() - 180}, TableViewStyle::Plain);
    tableView->setAutoresizingMask(Autoresizing::FlexibleHeight);
    tableView->setRowHeight(120);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
    endTypingOnTouch(*view(), weakCall(*this, &ReceiverAddressViewController::textViewFirstResign));

    // The heading stays hidden until showRecentAddresses finds entries, so a failed or empty load
    // shows no title above an empty table.
    historyLbl->setHidden(true);
    // Comes last because the loader is virtual: one that reads stored entries at once calls into
    // the heading and the table within this call.
    loadRecentAddresses();
}

// Before the first successful load this changes nothing, so entries stored by an earlier visit are
// not shown while the address book is still being fetched.
void ReceiverAddressViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // An entry edited meanwhile shows its new text.
    if (recentLoaded_) showRecentAddresses();
}

// Replaces arryContainer with the stored entries, so a change that was not saved first is lost
// here. Setting recentLoaded_ makes later appearances of the screen read the store again.
void ReceiverAddressViewController::showRecentAddresses() {
    recentLoaded_ = true;
    arryContainer = RecentAddresses::entriesOfCurrentMember();
    historyLbl->setHidden(arryContainer.empty());
    tableView->reloadData();
}

void ReceiverAddressViewController::loadRecentAddresses() {
    ProgressOverlay::showAddedTo(*view(), true);
    auto user = UserModel::sharedUser();
    const Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                                {"ticket", user->ticket().value_or("")},
                                                {"sPage", "1"},
                                                {"pageSize", "20"}});
    // The answer can arrive after the screen has gone; then it is dropped whole and the stored
    // entries are not rewritten.
    std::weak_ptr<ViewController> weak = weak_from_this();
    DirectionModel::getUserAddressListDict(parameters, [weak](const auto& list, const auto& error) {
        auto self = std::dynamic_pointer_cast<ReceiverAddressViewController>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        // A missing list counts as a failure even without an error, which keeps the stored entries
        // from being replaced by nothing.
        if (error || !list) {
            // The list stays empty and the file as it was.
            Tool::alertWithTitle("", errorText(error), "确定", std::nullopt);
            return;
        }
        Array entries;
        for (const auto& book : *list) {
            const ItemAddressModel& a = *book->addressModel;
            // A municipality has the same province and city name and is written once: 北京 and 北京
            // give 北京市, while 浙江 and 杭州 give 浙江省杭州市.
            const std::string region = a.provinceName == a.cityName ? a.provinceName + "市"
                                                                    : a.provinceName + "省" + a.cityName + "市";
            Value entry = RecentAddresses::entryFor(a, region, a.address);
            entry.set("UserName", book->directionRealName);
            entry.set("UserPhoneNum", book->directionPhone);
            entries.push_back(entry);
        }
        // Saving comes first because showRecentAddresses reads the stored entries back instead of
        // taking this array.
        RecentAddresses::saveEntriesOfCurrentMember(entries);
        self->showRecentAddresses();
    });
}

// An empty result means that no region is chosen, and both reloadData and the confirm button test
// for that. The line of a tapped row wins over the model's names; the names are joined behind one
// blank, so 浙江, 杭州 and 西湖 give " 浙江杭州西湖".
std::string ReceiverAddressViewController::regionText() const {
    if (chosenLine_) return *chosenLine_;
    const std::string names = addressModel.provinceName + addressModel.cityName + addressModel.districtName;
    return names.empty() ? "" : " " + names;
}

void ReceiverAddressViewController::reloadData() {
    const std::string text = regionText();
    addressButton->setTitle(text.empty() ? "选择所在地区" : text);
    addressButton->setTitleColor(text.empty() ? Color::rgb(190, 190, 190) : Color::black());
}

void ReceiverAddressViewController::cacheAddressIntoUserDefaults(const ItemAddressModel& a, const std::string& detail) {
    DirectionModel::rememberReceiverAddress(a, detail);
}

void ReceiverAddressViewController::addressBtClicked() {
    DeliverAddressPickViewController::pickFor(*this, [this](const ItemAddressModel& address, bool typedByHand) {
        addressModel = address;
        cacheAddressIntoUserDefaults(address, detailTextView->text());
        // A row tapped earlier would otherwise keep its line in regionText and hide the new pick,
        // so this has to precede reloadData.
        chosenLine_.reset();
        reloadData();
        // The district is to be typed into the detail.
        if (typedByHand) {
            std::weak_ptr<ViewController> weak = weak_from_this();
            dispatch::main([weak] {
                if (auto self = std::dynamic_pointer_cast<ReceiverAddressViewController>(weak.lock()))
                    self->detailTextView->becomeFirstResponder();
            });
        }
    });
}

void ReceiverAddressViewController::textViewDidChange(TextView& textView) {
    counterLabel->setText(std::to_string(holdDetailAddress(textView, *view(), kDetailMaxLength)));
}

void ReceiverAddressViewController::showCounter() {
    // Counts UTF-16 units, so 12 Chinese characters leave 28 and an emoji outside the basic plane
    // takes two. The signed casts matter for an entry longer than the limit: 45 units give -5,
    // which is shown as 0, where unsigned arithmetic would wrap.
    const long left = static_cast<long>(kDetailMaxLength) - static_cast<long>(utf16Length(detailTextView->text()));
    counterLabel->setText(std::to_string(std::max(0L, left)));
}

// Both checks come before anything is stored, so a refused confirmation leaves the cache, the
// recent list and the opener untouched. The region is tested first, so with both missing only its
// tip appears.
void ReceiverAddressViewController::rightBarButtonDidTapped() {
    view()->endEditing(true);
    std::string detail = detailTextView->text();
    // Used for the empty test alone: a detail of blanks and line breaks is refused, while an
    // accepted one is stored and handed over as typed.
    std::string bare = trimWhitespaceAndNewlines(detail);
    bare.erase(std::remove(bare.begin(), bare.end(), '\n'), bare.end());
    bare.erase(std::remove(bare.begin(), bare.end(), '\r'), bare.end());
    if (regionText().empty()) return Tool::showTipsOnViewWithText("请选择所在区");
    if (bare.empty()) return Tool::showTipsOnViewWithText("请输入详细地址");
    // The region and detail the application's address path reads.
    cacheAddressIntoUserDefaults(addressModel, detail);
    // An entry counts as known when its detail matches exactly; the region is not compared.
    // Confirming a tapped row unchanged therefore adds nothing.
    bool known = false;
    for (const Value& entry : arryContainer) known = known || entry["DetailTextView"] == Value(detail);
    if (!known) {
        arryContainer.insert(arryContainer.begin(), RecentAddresses::entryFor(addressModel, regionText(), detail));
        RecentAddresses::saveEntriesOfCurrentMember(arryContainer);
    }
    if (addressBlock) {
        auto cache = USerDefalut::shareInstance();
        // After a tapped row these are the values didSelectRow cached from it. Anything that is
        // not a string is passed on as an empty one.
        const Value phone = cache->phone();
        const Value name = cache->nickName();
        addressBlock(regionText(), detail, name.isString() ? name.asString() : "",
                     phone.isString() ? phone.asString() : "");
    }
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

long ReceiverAddressViewController::numberOfRows(TableView&, long) { return static_cast<long>(arryContainer.size()); }

std::shared_ptr<TableViewCell> ReceiverAddressViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ReceiveAddressCell>(table.dequeueReusableCell(ReceiveAddressCell::kIdentifier));
    if (!cell) cell = ReceiveAddressCell::ReceiveAddressCellNib();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(arryContainer.size())) return cell;
    const Value& entry = arryContainer[static_cast<std::size_t>(indexPath.row)];
    cell->shortAddressLbl->setText(entry["AddressTextField"].stringValue());
    cell->detailAddressLbl->setText(entry["DetailTextView"].stringValue());
    cell->delegate = this;
    // Rewritten at each use, because a dequeued cell still carries the number of the row it showed
    // before, and dataEdit and dataDele act on it.
    cell->row = indexPath.row;
    const bool marked = RecentAddresses::pickedRow(pickedRowList) == indexPath.row;
    if (marked) {
        auto check = std::make_shared<ImageView>(Image::named("check_image_07"));
        check->setFrame(Rect{0, 0, 15, 15});
        cell->setAccessoryView(check);
    } else {
        // A reused cell may still carry the check mark of another row.
        cell->setAccessoryView(nullptr);
    }
    return cell;
}

// Carries row names over from namedEntries_ to the present arryContainer by matching equal
// entries. If A and B are named recent:1 and recent:2 and the list becomes C, A, B, then C gets
// recent:3 while A and B keep theirs. itemForRow and dataDele call it before they use the names.
void ReceiverAddressViewController::nameRows() {
    if (namedEntries_ == arryContainer) return;
    // An entry the list held already keeps its name; a new one gets its own.
    std::vector<bool> claimed(namedEntries_.size(), false);
    std::vector<std::string> items;
    for (const Value& entry : arryContainer) {
        std::string item;
        for (std::size_t j = 0; j < namedEntries_.size(); ++j) {
            // Each old name is handed out once, in order, so two identical entries never share
            // one.
            if (claimed[j] || !(namedEntries_[j] == entry)) continue;
            claimed[j] = true;
            item = rowItems_[j];
            break;
        }
        // The counter only goes up, so the name of a deleted entry is not given to another
        // address.
        if (item.empty()) item = "recent:" + std::to_string(++nextRowItem_);
        items.push_back(std::move(item));
    }
    rowItems_ = std::move(items);
    namedEntries_ = arryContainer;
}

std::string ReceiverAddressViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    nameRows();
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rowItems_.size())) return {};
    return rowItems_[static_cast<std::size_t>(indexPath.row)];
}

void ReceiverAddressViewController::textViewFirstResign() { endTyping(*view()); }

void ReceiverAddressViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(arryContainer.size())) return;
    const Value& entry = arryContainer[static_cast<std::size_t>(indexPath.row)];
    // The entry's own region becomes the address confirmed next.
    addressModel = RecentAddresses::addressOf(entry);
    // The field shows the entry's own line; lines saved here already begin
    // with the blank, which is not doubled.
    const std::string line = entry["AddressTextField"].stringValue();
    const auto first = line.find_first_not_of(' ');

    // Leading blanks shrink to one, so two blanks before 浙江省杭州市 become one. A line of blanks alone
    // becomes empty, which confirming treats as no region.
    chosenLine_ = first == std::string::npos ? "" : " " + line.substr(first);
    detailTextView->setText(entry["DetailTextView"].stringValue());
    // The counter follows the chosen text too, not only typing.
    showCounter();
    // Stored at the tap already, so the choice lasts even if the screen is left without
    // confirming.
    cacheAddressIntoUserDefaults(addressModel, detailTextView->text());
    // Has to be set before the table reloads, because cellForRow reads it to place the check mark.
    RecentAddresses::setPickedRow(pickedRowList, indexPath.row);
    if (rowsNameTheReceiver()) {
        auto cache = USerDefalut::shareInstance();
        const std::string name = entry["UserName"].stringValue();
        cache->setPhone(Value(entry["UserPhoneNum"].stringValue()));
        cache->setNickName(Value(name));
        // The row's receiver goes with its address: the receiver forms show
        // this name beside the row's phone.
        if (!name.empty()) cache->setReceiveName(Value(name));
    }
    reloadData();
    table.reloadData();
}

// Follows the same test as viewForFooter, so an empty list has neither footer height nor footer
// view.
double ReceiverAddressViewController::heightForFooter(TableView&, long) {
    return arryContainer.empty() ? 0 : kFooterHeight;
}

std::shared_ptr<View> ReceiverAddressViewController::viewForFooter(TableView&, long) {
    return arryContainer.empty() ? nullptr : ReceiveAddressNib();
}

void ReceiverAddressViewController::dataEdit(ReceiveAddressCell& cell) {
    if (cell.row < 0 || cell.row >= static_cast<long>(arryContainer.size())) return;
    auto screen = StoreAddressEditViewController::initWithEntry(arryContainer[static_cast<std::size_t>(cell.row)]);
    if (auto* navigation = navigationController()) navigation->pushViewController(screen, true);
}

void ReceiverAddressViewController::dataDele(ReceiveAddressCell& cell) {
    // Copied out now, because the cell may show another row by the time the question is answered.
    const long row = cell.row;
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        "提示", "确定要删除该收货地址吗?",
        [weak, row](long index) {
            auto self = std::dynamic_pointer_cast<ReceiverAddressViewController>(weak.lock());
            // Index 1 is the confirm button 确定. The row is checked again because the list can
            // change while the question is open.
            if (!self || index != 1 || row < 0 || row >= static_cast<long>(self->arryContainer.size())) return;
            // Brings the names in line with the list first; the same index is then erased from all
            // three arrays. Left to the next nameRows, deleting the first of two identical entries
            // would drop the wrong name.
            self->nameRows();
            self->arryContainer.erase(self->arryContainer.begin() + row);
            // The entries after it keep their names, though one alike may remain.
            self->rowItems_.erase(self->rowItems_.begin() + row);
            self->namedEntries_.erase(self->namedEntries_.begin() + row);
            RecentAddresses::saveEntriesOfCurrentMember(self->arryContainer);
            // The mark follows its entry: later rows move up by one.
            const auto picked = RecentAddresses::pickedRow(self->pickedRowList);
            // With row 3 marked, deleting row 1 moves the mark to 2, deleting row 3 clears it, and
            // deleting row 5 leaves it alone.
            if (picked == row) RecentAddresses::setPickedRow(self->pickedRowList, std::nullopt);
            else if (picked && *picked > row) RecentAddresses::setPickedRow(self->pickedRowList, *picked - 1);
            self->historyLbl->setHidden(self->arryContainer.empty());
            self->tableView->reloadData();
        },
        "取消", {Value("确定")});
}

}  // namespace kv

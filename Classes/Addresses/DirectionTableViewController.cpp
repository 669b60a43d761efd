/*
 * Shows the member's saved addresses as a paged table and carries out what the row buttons ask
 * for. Page loads go through requestPage(), which runs one request at a time and fills
 * getAddressModelArr, the list that the table callbacks and row actions read. A tap arrives as an
 * index path and is turned into an entry object at once, because a reload can move or replace rows
 * before the answer comes; rowOf() looks the row up again afterwards. Answers hold the controller
 * weakly, so one that arrives after it has gone changes no rows.
 */
#include "Addresses/DirectionTableViewController.h"

#include <algorithm>

#include "Addresses/DirectionFormViewController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/WeakCall.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv {

namespace {
constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
}

// The controller has to be owned by a shared_ptr: the requests take weak_from_this(), which would
// be empty otherwise, and each answer would then be dropped.
std::shared_ptr<DirectionTableViewController> DirectionTableViewController::init() {
    return std::make_shared<DirectionTableViewController>();
}

// The table and the pulling helper were given this object as a raw pointer. Both are shared
// objects that may outlive the controller, so the pointers are cleared here. The null checks cover
// a controller whose view never loaded.
DirectionTableViewController::~DirectionTableViewController() {
    if (directionTableView) {
        directionTableView->setDataSource(nullptr);
        directionTableView->setDelegate(nullptr);
    }
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
}

void DirectionTableViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("地址簿");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    auto add = std::make_shared<Button>(Rect{0, 0, 50, 29});
    add->setTitle("添加");
    add->setTitleColor(Color::white());
    add->titleLabel()->setFont(Font::named(kFontName, 15));
    add->setBackgroundColor(Color::clear());
    add->addTarget(weakCall(*this, &DirectionTableViewController::pushAddDirectionTableView),
                   ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(add));

    directionTableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    directionTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    directionTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    directionTableView->setSeparatorColor(Color::clear());
    directionTableView->setSectionIndexBackgroundColor(Color::clear());
    directionTableView->setBackgroundColor(Color::clear());
    directionTableView->setBackgroundView(nullptr);
    directionTableView->setAllowsSelection(false);
    directionTableView->setDataSource(this);
    directionTableView->setDelegate(this);
    view()->addSubview(directionTableView);
    // Called for its side effect: the first call creates the helper around the table, so the table
    // must already exist.
    pullingDelegate();
    // Added after the table so that it lies on top of it. It starts hidden, and numberOfRows()
    // decides when it shows.
    view()->addSubview(searchEmptyAddressView());
}

// This also runs on return from the add and edit forms, which is how a saved change reaches the
// list without a callback from those forms.
void DirectionTableViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // The rows shown stay until the answer replaces them.
    uploadData();
}

// Built on first use and kept, since numberOfRows() may ask for it before viewDidLoad() has added
// it to the view.
const std::shared_ptr<View>& DirectionTableViewController::searchEmptyAddressView() {
    if (!searchEmptyAddressView_) {
        searchEmptyAddressView_ = std::make_shared<View>(Rect{17, 20, 288, 77});
        searchEmptyAddressView_->setBackgroundColor(Color::white());
        searchEmptyTipsLabel = std::make_shared<Label>(Rect{20, 5, 253, 30});
        searchEmptyTipsLabel->setText("还没有收货地址哦，赶紧去添加吧～");
        searchEmptyTipsLabel->setFont(Font::system(15));
        searchEmptyTipsLabel->setBackgroundColor(Color::clear());
        searchEmptyTipsLabel->setShadowColor(Color::white());
        searchEmptyTipsLabel->setShadowOffset({0, 1});
        searchEmptyAddressAddBtn = std::make_shared<Button>(Rect{105, 40, 80, 30});
        searchEmptyAddressAddBtn->setTitle("立即添加");
        searchEmptyAddressAddBtn->setTitleColor(Color::white());
        searchEmptyAddressAddBtn->setBackgroundColor(Color::rgb(137, 169, 53));
        searchEmptyAddressAddBtn->addTarget(
            weakCall(*this, &DirectionTableViewController::pushAddDirectionTableView), ControlEvents::TouchUpInside);
        searchEmptyAddressView_->addSubview(searchEmptyTipsLabel);
        searchEmptyAddressView_->addSubview(searchEmptyAddressAddBtn);
        searchEmptyAddressView_->setHidden(true);
    }
    return searchEmptyAddressView_;
}

// The first call fixes the table and currentPullingDelegateDirection for good; changing either
// field later does not reach the helper.
const std::shared_ptr<PullingDelegate>& DirectionTableViewController::pullingDelegate() {
    if (!pullingDelegate_) {
        pullingDelegate_ = PullingDelegate::initWithTableView(directionTableView, currentPullingDelegateDirection);
        pullingDelegate_->setDelegate(this);
    }
    return pullingDelegate_;
}

// --- Pages ---------------------------------------------------------------------------------

Value DirectionTableViewController::pageParameters(int page) const {
    auto user = UserModel::sharedUser();
    // A missing user id or ticket is sent as empty text. The first page goes out as the text "1"
    // and later ones as numbers, so page 2 is the number 2, while the page size is the text "20".
    return Value::dictionary({{"userId", user->userId().value_or("")},
                              {"ticket", user->ticket().value_or("")},
                              {"sPage", page == 1 ? Value("1") : Value(page)},
                              {"pageSize", std::to_string(kPageSize)}});
}

void DirectionTableViewController::uploadData() { requestPage(1); }

// reportPageNum moves on only after a successful load, so a failed page is asked for again by the
// next pull. With pages 1 and 2 loaded this asks for 3; with nothing loaded it asks for 0 + 1 = 1,
// which fills the list from the start.
void DirectionTableViewController::getReportList() { requestPage(reportPageNum + 1); }

void DirectionTableViewController::requestPage(int page) {
    // One page at a time; a pull meanwhile just ends its loading look.
    if (pageLoading_) return reloadData();
    // Set before the request starts and cleared first thing in the answer, ahead of its early
    // returns. A path that left it set would block all further loading.
    pageLoading_ = true;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    DirectionModel::getUserAddressListDict(
        pageParameters(page),
        [weak, page](const std::optional<DirectionModel::List>& list, const std::optional<Error>& error) {
            auto self = std::dynamic_pointer_cast<DirectionTableViewController>(weak.lock());
            // With the controller gone there is no flag, overlay or table left to update.
            if (!self) return;
            self->pageLoading_ = false;
            ProgressOverlay::hideFor(*self->view(), true);
            if (error || !list) {
                // A failed first page says why; a failed next page is silent.
                if (page == 1 && error) {
                    SimplifyAlertView::alertWithTitle("", error->localizedDescription, nullptr, "确定");
                }
                // Needed on failure too: besides redrawing, reloadData() tells the pulling helper
                // that loading has finished. The rows and the page number stay as they were.
                self->reloadData();
                return;
            }
            // The old rows are dropped only here, once the new first page has arrived. Later pages
            // are appended: 20 rows from page 1 and 7 from page 2 make 27, with reportPageNum at
            // 2.
            if (page == 1) {
                self->getAddressModelArr.clear();
                self->bookAnswered_ = true;
            }
            self->getAddressModelArr.insert(self->getAddressModelArr.end(), list->begin(), list->end());
            self->reportPageNum = page;
            self->reloadData();
        });
}

// Type 0 reloads from page 1 and type 1 fetches the next page. Other types start nothing, yet the
// result is still true.
bool DirectionTableViewController::reloadWithPullingType(int type) {
    if (type == 0) {
        refreshData();
    } else if (type == 1) {
        loadMoreData();
    }
    return true;
}

void DirectionTableViewController::refreshData() { uploadData(); }

void DirectionTableViewController::loadMoreData() { getReportList(); }

// The work is queued on the main thread, so the controller is looked up again when the block runs,
// as it may have gone in between.
void DirectionTableViewController::reloadData() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    dispatch::main([weak] {
        auto self = std::dynamic_pointer_cast<DirectionTableViewController>(weak.lock());
        if (!self) return;
        self->directionTableView->reloadData();
        self->pullingDelegate()->dataSourceDidFinishedLoading();
    });
}

// --- Rows ----------------------------------------------------------------------------------

long DirectionTableViewController::numberOfRows(TableView&, long) {
    // Each count of the rows also settles the empty-book notice, so every table reload keeps it in
    // step. It shows when a first page has arrived and the list is empty, including after the last
    // entry is deleted.
    searchEmptyAddressView()->setHidden(!bookAnswered_ || !getAddressModelArr.empty());
    return static_cast<long>(getAddressModelArr.size());
}

double DirectionTableViewController::heightForRow(TableView&, const IndexPath&) {
    return DirectionTableViewCell::kCellHeight;
}

std::shared_ptr<TableViewCell> DirectionTableViewController::cellForRow(TableView& tableView,
                                                                       const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<DirectionTableViewCell>(
        tableView.dequeueReusableCell(DirectionTableViewCell::kIdentifier));
    if (!cell) cell = DirectionTableViewCell::DirectionTableViewCellNib();
    // A dequeued cell still carries the state of its former row, so path, delegate, entry and mark
    // are all set again. The path is what the buttons report back.
    cell->setIndexPath(indexPath);
    cell->setCellDelegate(this);
    cell->setDirectionModel(entryAt(indexPath));
    // The mark follows the position, not directionFlag: row 0 counts as the default. This is why a
    // new default has to be moved to the front of the list.
    cell->setChecked(indexPath.row == 0);
    return cell;
}

// The id is taken from the address rather than the row number, so it stays the same when the entry
// moves. A row outside the list gives empty text.
std::string DirectionTableViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    const auto entry = entryAt(indexPath);
    return entry ? "address:" + entry->directionId : std::string();
}

void DirectionTableViewController::scrollViewDidScroll(ScrollView& scrollView) {
    pullingDelegate()->scrollViewDidScroll(scrollView);
}

void DirectionTableViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    pullingDelegate()->scrollViewDidEndDragging(scrollView, willDecelerate);
}

// Cells can report a path that the list no longer has, so a row outside 0 to size - 1 gives null
// and the callers then do nothing.
std::shared_ptr<DirectionModel> DirectionTableViewController::entryAt(const IndexPath& indexPath) const {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(getAddressModelArr.size())) return nullptr;
    return getAddressModelArr[static_cast<std::size_t>(indexPath.row)];
}

// Compares pointers, not address ids. If a reload has put a new object in the list for the same
// address, the old entry is no longer found and the result is nullopt.
std::optional<std::size_t> DirectionTableViewController::rowOf(const std::shared_ptr<DirectionModel>& entry) const {
    auto it = std::find(getAddressModelArr.begin(), getAddressModelArr.end(), entry);
    if (it == getAddressModelArr.end()) return std::nullopt;
    return static_cast<std::size_t>(it - getAddressModelArr.begin());
}

// --- Actions -------------------------------------------------------------------------------

void DirectionTableViewController::cellEditDirectionCellWithIndex(const IndexPath& indexPath) {
    if (auto entry = entryAt(indexPath)) pushEditDirectionTableViewCell(entry);
}

void DirectionTableViewController::cellSetDefaultAddressWithIndex(const IndexPath& indexPath) {
    if (auto entry = entryAt(indexPath)) defaultDirectionTableViewCell(entry);
}

void DirectionTableViewController::cellDeleteDirectionCellWithIndex(const IndexPath& indexPath) {
    if (auto entry = entryAt(indexPath)) deleteDirectionTableViewCell(entry);
}

void DirectionTableViewController::pushAddDirectionTableView() {
    if (auto* navigation = navigationController()) navigation->pushViewController(AddDirectionViewController::init(), true);
}

void DirectionTableViewController::pushEditDirectionTableViewCell(const std::shared_ptr<DirectionModel>& entry) {
    if (auto* navigation = navigationController())
        navigation->pushViewController(EditDirectionViewController::editDirectionModel(entry), true);
}

void DirectionTableViewController::defaultDirectionTableViewCell(const std::shared_ptr<DirectionModel>& entry) {
    // No ticket means that the guard refuses another request, and the tap is dropped.
    auto ticket = defaultGuard_.begin();
    if (!ticket) return;
    const Value parameters = DirectionModel::entryParameters(entry->directionId);
    std::weak_ptr<ViewController> weak = weak_from_this();
    DirectionModel::editUserDefaultAddressDict(
        parameters, entry, [weak, entry, ticket = *ticket](const auto&, const std::optional<Error>& error) {
            // Finished before the controller is looked up, so the ticket is settled on every path,
            // with the controller gone or the request failed.
            ticket.finish(!error);
            auto self = std::dynamic_pointer_cast<DirectionTableViewController>(weak.lock());
            if (!self) return;
            if (error) {
                Toast::show(*self->view(), "设置默认地址失败", 0.3, ToastPosition::Center);
                return;
            }
            auto& rows = self->getAddressModelArr;
            const auto row = self->rowOf(entry);
            if (!row || rows.empty()) return;
            // The flag is cleared before it is set because the chosen entry may already be first:
            // both lines then write to the same object, which must end up true.
            rows.front()->directionFlag = false;
            entry->directionFlag = true;
            // The two rows trade places and the others stay put: choosing C in A, B, C gives C, B,
            // A. No request is made for the new order.
            std::swap(rows.front(), rows[*row]);
            self->directionTableView->reloadData();
            // The rows show the new default: another row can be made default,
            // once the new order has stood in sight (the old default now lies
            // under the finger that chose the new one).
            self->defaultGuard_.rearm();
        });
}

void DirectionTableViewController::deleteDirectionTableViewCell(const std::shared_ptr<DirectionModel>& entry) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyAlertView::alertWithTitle(
        std::nullopt, "是否确认删除",
        [weak, entry](long index) {
            auto self = std::dynamic_pointer_cast<DirectionTableViewController>(weak.lock());
            // Index 0 is the confirming button; any other choice leaves the entry alone.
            if (index != 0 || !self) return;
            // The ticket is taken after the confirmation, so a cancelled question does not hold up
            // a later delete.
            auto ticket = self->deleteGuard_.begin();
            if (!ticket) return;
            const Value parameters = DirectionModel::entryParameters(entry->directionId);
            DirectionModel::deleteUserAddressDict(parameters, [weak, entry, ticket = *ticket](const auto&, const std::optional<Error>& error) {
                ticket.finish(!error);
                // Shown before the check on the controller, so the member learns the outcome even
                // after leaving the address book.
                SimplifyAlertView::alertWithTitle(error ? "删除失败!" : "删除成功!", std::nullopt, nullptr, "确定");
                auto self = std::dynamic_pointer_cast<DirectionTableViewController>(weak.lock());
                if (error || !self) return;
                // The deleted row leaves below: another row can be deleted.
                self->deleteGuard_.rearm();
                // The entry's row now: the list may have been reloaded meanwhile.
                const auto row = self->rowOf(entry);
                // The entry is no longer in the list, so there is no row to animate away and a
                // plain redraw is enough.
                if (!row) return self->directionTableView->reloadData();
                // The list shrinks before the table is told, because the table asks numberOfRows()
                // during the update and the new count must match the removed row.
                self->getAddressModelArr.erase(self->getAddressModelArr.begin() + static_cast<long>(*row));
                self->directionTableView->deleteRows({IndexPath{0, static_cast<long>(*row)}},
                                                     TableViewRowAnimation::Automatic);
                // Rows below the deleted one keep their old index paths until cellForRow() sets
                // them again. After deleting row 1 of 0 to 3, the cell that moved up from row 2
                // would still report 2, which is now the entry after it. The redraw also moves the
                // default mark if row 0 was deleted.
                self->directionTableView->reloadData();
            });
        },
        "确认", {Value("取消")});
}

}  // namespace kv

/*
 * Runs the tabbed lists: per-tab vectors, all indexed by tab number, hold the rows, table, header,
 * footer and pending flags. viewDidLoad sizes them, builds the tab bar and asks for tab 0; the
 * tables themselves wait for the first answer. Loads go through request, which sets a pending flag
 * and calls the subclass's requestPage, and come back through answered, which clears the flag,
 * changes the rows and updates the views. Taps and swipes meet in selectTab, and scroll events of
 * a table are passed to the header and footer of the current tab.
 */
#include "Wishes/WishTabsViewController.h"

#include <algorithm>

#include "Wishes/WishTableListTableViewCell.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {
const Color kSelected = Color::rgb(232, 58, 22);
}

// The views are shared and may outlive the controller, while their delegates point back to it;
// clearing them prevents calls into a destroyed object. Entries are null for tabs whose views were
// not built yet.
WishTabsViewController::~WishTabsViewController() {
    for (auto& table : tables_) {
        if (!table) continue;
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    for (auto& header : headers_)
        if (header) header->setDelegate(nullptr);
    for (auto& footer : footers_)
        if (footer) footer->setDelegate(nullptr);
    if (pagingView_) pagingView_->setDelegate(nullptr);
}

void WishTabsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    const std::size_t count = tabSpecs().size();
    // The vectors need their size before anything is requested, because request and answered index
    // them unchecked.
    rows_.assign(count, {});
    tables_.assign(count, nullptr);
    headers_.assign(count, nullptr);
    footers_.assign(count, nullptr);
    firstPending_.assign(count, false);
    morePending_.assign(count, false);
    currentTab_ = 0;
    buildTabs();
    // Shown before the request, so that even an answer delivered within the call finds the overlay
    // to hide.
    if (showsOverlay()) ProgressOverlay::showAddedTo(*view(), true);
    loadFirstPage(0);
}

void WishTabsViewController::buildTabs() {
    const auto specs = tabSpecs();
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        auto button = std::make_shared<Button>(specs[i].button);
        button->setBackgroundColor(Color::clear());
        button->setTitle(specs[i].title, ControlState::Normal);
        button->setTitleColor(i == 0 ? kSelected : Color::black(), ControlState::Normal);
        button->titleLabel()->setFont(Font::system(15));
        const long tab = static_cast<long>(i);
        button->addTarget([weak, tab](Control&) {
            if (auto self = std::dynamic_pointer_cast<WishTabsViewController>(weak.lock())) self->selectTab(tab, true);
        }, ControlEvents::TouchUpInside);
        view()->addSubview(button);
        tabButtons_.push_back(button);
    }
    // Needs at least one tab. The line fills the bar's last 3 points: 32 + 3 is kTabBarHeight,
    // where the paging view begins.
    underline_ = std::make_shared<View>(Rect{specs[0].underlineX, 32, specs[0].underlineWidth, 3});
    underline_->setBackgroundColor(kSelected);
    view()->addSubview(underline_);
    const double width = view()->bounds().size.width;
    pagingView_ = std::make_shared<ScrollView>(Rect{0, kTabBarHeight, width, pagingHeight()});
    // One page width per tab: three tabs on a 320-point view make 960.
    pagingView_->setContentSize(Size{width * static_cast<double>(specs.size()), pagingHeight()});
    pagingView_->setPagingEnabled(true);
    pagingView_->setBounces(false);
    pagingView_->setShowsHorizontalScrollIndicator(false);
    pagingView_->setBackgroundColor(Color::clear());
    pagingView_->setDelegate(this);
    view()->addSubview(pagingView_);
}

void WishTabsViewController::buildTables() {
    // Each first-page answer calls this, but the first one builds the tables of all tabs, so later
    // calls must leave them and their rows alone.
    if (tablesBuilt()) return;
    const double width = view()->bounds().size.width;
    for (std::size_t i = 0; i < tables_.size(); ++i) {
        auto table = std::make_shared<TableView>(
            Rect{width * static_cast<double>(i), 0, width, tableHeight()}, TableViewStyle::Plain);
        table->setBackgroundColor(Color::clear());
        table->setSeparatorStyle(TableViewSeparatorStyle::None);
        // The tag is how the shared data source and delegate methods find the tab again through
        // tabOf.
        table->setTag(kFirstTableTag + static_cast<long>(i));
        table->setDataSource(this);
        table->setDelegate(this);
        pagingView_->addSubview(table);
        tables_[i] = table;
    }
}

void WishTabsViewController::placeFooter(long tab) {
    const auto i = static_cast<std::size_t>(tab);
    auto& table = tables_[i];
    if (!table) return;
    // The old footer is detached before it is replaced; otherwise it would stay in the table and
    // keep reporting to this controller.
    if (footers_[i]) {
        footers_[i]->setDelegate(nullptr);
        footers_[i]->removeFromSuperview();
    }
    const double height = table->frame().size.height;
    // The footer starts below the last row, but not above the table's lower edge. With a 500-point
    // table, two rows (338) put it at 500 and three rows (507) at 507.
    const double y = std::max(static_cast<double>(rows_[i].size()) * WishTableListTableViewCell::kCellHeight, height);
    footers_[i] = CPullFooterViewController::initWithFrame(Rect{0, y, view()->bounds().size.width, height});
    footers_[i]->setDelegate(this);
    table->addSubview(footers_[i]);
}

void WishTabsViewController::setUpHeaderAndFooter(long tab) {
    const auto i = static_cast<std::size_t>(tab);
    auto& table = tables_[i];
    if (!table) return;
    if (headers_[i]) {
        headers_[i]->setDelegate(nullptr);
        headers_[i]->removeFromSuperview();
    }
    const double height = table->frame().size.height;
    // A full table height above the content, so it shows only when the list is pulled down.
    headers_[i] = CPullHeaderViewController::initWithFrame(Rect{0, -height, view()->bounds().size.width, height});
    headers_[i]->setDelegate(this);
    table->addSubview(headers_[i]);
    placeFooter(tab);
}

// --- Tabs -----------------------------------------------------------------------------------------

long WishTabsViewController::tabForOffset(double x) const {
    // The limits are the midpoints between 320-point pages at 0, 320 and 640, so the tab changes
    // once a swipe is half way.
    if (x < 160) return 0;
    if (x < 480) return 1;
    return 2;
}

void WishTabsViewController::selectTab(long tab, bool scroll) {
    const auto specs = tabSpecs();
    if (tab < 0 || static_cast<std::size_t>(tab) >= specs.size()) return;
    currentTab_ = tab;
    const TabSpec& entry = specs[static_cast<std::size_t>(tab)];
    // The animation holds the line and a copy of the entry, not the controller.
    auto line = underline_;
    View::animate(1.0, [line, entry] { line->setFrame(Rect{entry.underlineX, 32, entry.underlineWidth, 3}); });
    for (std::size_t i = 0; i < tabButtons_.size(); ++i)
        tabButtons_[i]->setTitleColor(static_cast<long>(i) == tab ? kSelected : Color::black(), ControlState::Normal);
    // Swipes pass false: they already move the paging view, and setting the offset here would work
    // against the finger.
    if (scroll) pagingView_->setContentOffset(Point{view()->bounds().size.width * static_cast<double>(tab), 0});
    // Tab 0 is left out because viewDidLoad asks for it. A tab that is still empty asks again each
    // time it is selected; while a swipe calls this repeatedly, the pending flag holds back
    // duplicates.
    if (tab != 0 && rows_[static_cast<std::size_t>(tab)].empty()) loadFirstPage(tab);
}

// --- Loading --------------------------------------------------------------------------------------

void WishTabsViewController::request(long tab, Load load, const std::string& minTm) {
    const auto i = static_cast<std::size_t>(tab);
    // The type here is vector<bool>'s proxy, not bool, so the assignment below writes into the
    // vector. With another element type, auto would make a copy and the flag would be lost. First
    // and Refresh share one flag because both replace the rows.
    auto pending = (load == Load::More ? morePending_ : firstPending_)[i];
    if (pending) return;
    pending = true;
    // The answer may arrive after the controller is gone; it is then dropped.
    std::weak_ptr<ViewController> weak = weak_from_this();
    requestPage(tab, minTm, load == Load::First, [weak, tab, load](const WishTableListModel::Records& records, bool ok) {
        if (auto self = std::dynamic_pointer_cast<WishTabsViewController>(weak.lock())) self->answered(tab, load, records, ok);
    });
}

void WishTabsViewController::loadFirstPage(long tab) { request(tab, Load::First, ""); }

void WishTabsViewController::refrashWishList(long tab) { request(tab, Load::Refresh, ""); }

void WishTabsViewController::loadMoreWishList(long tab) {
    const auto i = static_cast<std::size_t>(tab);
    if (rows_[i].empty() || morePending_[i]) {
        // Nothing to page from: the footer must not stay loading.
        doneLoadingTableViewData(tab);
        return;
    }
    // The last row's time marks where the next page continues, so the rows must stay in the order
    // the service gave them.
    request(tab, Load::More, rows_[i].back()->updateTm);
}

void WishTabsViewController::answered(long tab, Load load, const WishTableListModel::Records& records, bool ok) {
    const auto i = static_cast<std::size_t>(tab);
    (load == Load::More ? morePending_ : firstPending_)[i] = false;
    // A reference, so the changes below go into rows_ itself. Refresh and More use the table
    // unchecked and therefore need a First answer to have built it.
    auto& list = rows_[i];
    switch (load) {
        case Load::First:
            if (showsOverlay()) ProgressOverlay::hideAllFor(*view(), true);
            if (ok) list = records;
            // Even a failed first answer builds the tables, so they can be pulled.
            buildTables();
            // Only the answered tab gets its header and footer; the others get theirs with their
            // own first answer.
            setUpHeaderAndFooter(tab);
            tables_[i]->reloadData();
            break;
        case Load::Refresh:
            if (ok) {
                list = records;
                tables_[i]->reloadData();
                // A replaced list may be shorter or longer, so the footer has to move with it. A
                // failed refresh keeps both rows and footer.
                placeFooter(tab);
            } else {
                refreshFailed();
            }
            doneLoadingTableViewData(tab);
            break;
        case Load::More:
            if (ok) list.insert(list.end(), records.begin(), records.end());
            // The footer is replaced before loading is ended, so that the call below reaches the
            // new one.
            placeFooter(tab);
            doneLoadingTableViewData(tab);
            tables_[i]->reloadData();
            break;
    }
}

void WishTabsViewController::doneLoadingTableViewData(long tab) {
    const auto i = static_cast<std::size_t>(tab);
    // A negative tab becomes a huge unsigned number and fails the same bound. Before the tables
    // exist there is nothing to end.
    if (i >= tables_.size() || !tables_[i]) return;
    if (headers_[i]) headers_[i]->quvoRefreshScrollViewDataSourceDidFinishedLoading(*tables_[i]);
    if (footers_[i]) footers_[i]->quvoRefreshScrollViewDataSourceDidFinishedLoading(*tables_[i]);
}

// --- Table ----------------------------------------------------------------------------------------

long WishTabsViewController::tabOf(const ScrollView& table) const {
    // A table tagged 10003 gives 10003 - 10001 = 2, the third tab.
    return table.tag() - kFirstTableTag;
}

long WishTabsViewController::numberOfRows(TableView& table, long) {
    const long tab = tabOf(table);
    if (tab < 0 || static_cast<std::size_t>(tab) >= rows_.size()) return 0;
    return static_cast<long>(rows_[static_cast<std::size_t>(tab)].size());
}

std::string WishTabsViewController::itemForRow(TableView& table, const IndexPath& indexPath) {
    const long tab = tabOf(table);
    if (tab < 0 || static_cast<std::size_t>(tab) >= rows_.size()) return {};
    const auto& rows = rows_[static_cast<std::size_t>(tab)];
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(rows.size())) return {};
    return "wish:" + rows[static_cast<std::size_t>(indexPath.row)]->requestId;
}

std::shared_ptr<TableViewCell> WishTabsViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<WishTableListTableViewCell>(
        table.dequeueReusableCell(WishTableListTableViewCell::kReuseIdentifier));
    if (!cell) cell = WishTableListTableViewCell::WishTableListTableViewCellNib();
    const auto& list = rows_[static_cast<std::size_t>(tabOf(table))];
    // A row beyond the list leaves the cell as it was dequeued. For a cell that already shows this
    // record setItem returns at once.
    if (static_cast<std::size_t>(indexPath.row) < list.size()) cell->setItem(list[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

double WishTabsViewController::heightForRow(TableView&, const IndexPath&) {
    return WishTableListTableViewCell::kCellHeight;
}

void WishTabsViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const long tab = tabOf(table);
    if (tab < 0 || static_cast<std::size_t>(tab) >= rows_.size()) return;
    const auto& list = rows_[static_cast<std::size_t>(tab)];
    // The cast also turns a negative row away, as it becomes larger than any list size.
    if (static_cast<std::size_t>(indexPath.row) < list.size()) openRecord(list[static_cast<std::size_t>(indexPath.row)]);
}

void WishTabsViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (&scrollView == pagingView_.get()) {
        // Runs on each movement, so the tab follows the swipe and loads its first page before the
        // swipe ends.
        selectTab(tabForOffset(scrollView.contentOffset().x), false);
        return;
    }
    const auto i = static_cast<std::size_t>(currentTab_);
    // Whatever is not the paging view is taken to be the current tab's table. Both entries are
    // null until that tab's first answer.
    if (headers_[i]) headers_[i]->quvoRefreshScrollViewDidScroll(scrollView);
    if (footers_[i]) footers_[i]->quvoRefreshScrollViewDidScroll(scrollView);
}

void WishTabsViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
    // A swipe between tabs must not release a header or footer into loading.
    if (&scrollView == pagingView_.get()) return;
    const auto i = static_cast<std::size_t>(currentTab_);
    if (headers_[i]) headers_[i]->quvoRefreshScrollViewDidEndDragging(scrollView);
    if (footers_[i]) footers_[i]->quvoRefreshScrollViewDidEndDragging(scrollView);
}

void WishTabsViewController::quvoRefreshTableHeaderDidTriggerRefresh(CPullHeaderViewController&) {
    // The header passed in is not consulted; the refresh goes to the tab current at that moment.
    refrashWishList(currentTab_);
}

void WishTabsViewController::loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController&) {
    // As with the header, the current tab decides which list grows; loadMoreWishList ends the
    // footer's loading state itself when there is no row to continue from.
    loadMoreWishList(currentTab_);
}

}  // namespace kv

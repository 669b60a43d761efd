/*
 * Runs two lists of texts, current and history, each with its own table on its own page under the
 * tabs. The lists are read from the user defaults at first use and from then on the copies in
 * memory count, written back by saveCouponsRecord. A tapped tab and a finished swipe both end in
 * searchDonationBtn or searchPeopleBtn, which tell the enclosing search screen the kind of search
 * and show the page. This object is data source and delegate of both tables and delegate of the
 * pages' scroll view, so the callbacks tell them apart by address.
 */
#include "Rewards/CouponsViewController.h"

#include <algorithm>

#include "Support/SearchViewController.h"
#include "foundation/UserDefaults.h"
#include "ui/Color.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace kv {

CouponsTableViewCell::CouponsTableViewCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
    setBackgroundColor(Color::clear());
}

CouponsViewController::CouponsViewController() = default;

// The tables and the scroll view are shared objects that may outlive this screen, so their
// pointers back to it are cleared. If the view never loaded, the tables and tabs are null and are
// passed over.
CouponsViewController::~CouponsViewController() {
    for (auto* table : {couponsTableView.get(), couponsPopleTableView.get()}) {
        if (!table) continue;
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    if (tabs) tabs->scrollView->setDelegate(nullptr);
}

// Loads at the first call only; later changes to the stored list are not seen here. Callers get
// the list itself and may change it in place.
std::vector<std::string>& CouponsViewController::coupons() {
    if (!coupons_) coupons_ = loadKeywords(kHistoryRecordsKey);
    return *coupons_;
}

std::vector<std::string>& CouponsViewController::couponsPople() {
    if (!couponsPople_) couponsPople_ = loadKeywords(kHistoryPopleRecordsKey);
    return *couponsPople_;
}

void CouponsViewController::addCouponsRecord(const std::string& text, const std::string& kind) {
    addKeyword(kind == kSearchPeople ? couponsPople() : coupons(), text);
    saveCouponsRecord(kind);
    reloadData();
}

// Must choose the list by the same test as addCouponsRecord, or the list just changed would not be
// the one stored.
void CouponsViewController::saveCouponsRecord(const std::string& kind) {
    if (kind == kSearchPeople) saveKeywords(couponsPople(), kHistoryPopleRecordsKey);
    else saveKeywords(coupons(), kHistoryRecordsKey);
}

// Both copies must go: with only the stored one removed, the list in memory would be written back
// at the next save. The tables change only at the next reloadData.
void CouponsViewController::clearCoupons() {
    coupons().clear();
    UserDefaults::standard()->removeObjectForKey(kHistoryRecordsKey);
}

void CouponsViewController::clearPopleCoupons() {
    couponsPople().clear();
    UserDefaults::standard()->removeObjectForKey(kHistoryPopleRecordsKey);
}

// Before the view loads there are no tables, so it returns; viewDidLoad calls it again once they
// exist. An empty list hides its table, which would otherwise still have its end row.
void CouponsViewController::reloadData() {
    if (!isViewLoaded()) return;
    couponsTableView->setHidden(coupons().empty());
    couponsPopleTableView->setHidden(couponsPople().empty());
    couponsTableView->reloadData();
    couponsPopleTableView->reloadData();
}

void CouponsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::clear());
    const Rect bounds = view()->bounds();
    tabs = std::make_unique<PagedTabs>(std::vector<std::string>{"当前优惠券", "历史优惠券"}, Rect{0, 0, 320, 32},
                                       Rect{0, 32, 320, bounds.size.height - 32});
    tabs->scrollView->setDelegate(this);
    tabs->tabTapped = [this](int page) {
        if (page == kCurrentPage) searchDonationBtn();
        else searchPeopleBtn();
    };
    tabs->addTo(*view());
    // Leaves 85 points free below the lists and never goes under zero: a scroll view 448 high
    // gives lists of 363, one 60 high gives 0.
    const double listHeight = std::max(tabs->scrollView->frame().size.height - 85, 0.0);
    for (auto* table : {&couponsTableView, &couponsPopleTableView}) {
        *table = std::make_shared<TableView>(Rect{0, 0, 320, listHeight}, TableViewStyle::Plain);
        (*table)->setBackgroundColor(Color::clear());
        (*table)->setSeparatorStyle(TableViewSeparatorStyle::None);
        (*table)->setDataSource(this);
        (*table)->setDelegate(this);
    }
    tabs->place(couponsTableView, kCurrentPage, Rect{0, 0, 320, listHeight});
    tabs->place(couponsPopleTableView, kHistoryPage, Rect{0, 0, 320, listHeight});
    reloadData();
}

// The cast gives null for a parent of another class as well as for none, and the search buttons
// then only turn the page. The pointer does not own the screen.
void CouponsViewController::didMoveToParentViewController(ViewController* parent) {
    _searchViewController = dynamic_cast<SearchViewController*>(parent);
}

// One row more than there are entries: three entries give rows 0 to 3, and row 3 is the end row.
long CouponsViewController::numberOfRows(TableView& table, long) {
    const auto& list = &table == couponsPopleTableView.get() ? couponsPople() : coupons();
    return static_cast<long>(list.size()) + 1;
}

// The "entry:" prefix keeps an entry whose text is "end" apart from the end row. A negative row
// gives an empty string.
std::string CouponsViewController::itemForRow(TableView& table, const IndexPath& indexPath) {
    const auto& list = &table == couponsPopleTableView.get() ? couponsPople() : coupons();
    if (indexPath.row < 0) return {};
    if (indexPath.row >= static_cast<long>(list.size())) return "end";
    return "entry:" + list[static_cast<std::size_t>(indexPath.row)];
}

std::shared_ptr<TableViewCell> CouponsViewController::cellForRow(TableView& table, const IndexPath&) {
    auto cell = table.dequeueReusableCell("CouponsTableViewCell");
    if (!cell) return std::make_shared<CouponsTableViewCell>("CouponsTableViewCell");
    // A reused row starts blank again.
    const auto content = cell->contentView()->subviews();
    for (const auto& subview : content) subview->removeFromSuperview();
    return cell;
}

double CouponsViewController::heightForRow(TableView&, const IndexPath&) { return kRowHeight; }

// Scrolls of the two lists are ignored. The page is clamped so that pulling past either edge still
// gives 0 or 1.
void CouponsViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (!tabs || &scrollView != tabs->scrollView.get()) return;
    currentPage = std::clamp(tabs->pageShowing(), kCurrentPage, kHistoryPage);
}

void CouponsViewController::scrollViewWillBeginDragging(ScrollView& scrollView) {
    if (tabs && &scrollView == tabs->scrollView.get() && closeKeyBoBlock) closeKeyBoBlock();
}

void CouponsViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    if (tabs && &scrollView == tabs->scrollView.get()) btnActionShow();
}

// Brings the tab into line with the page the swipe stopped on, then runs the same step as a tap on
// that tab.
void CouponsViewController::btnActionShow() {
    if (tabs) currentPage = tabs->selectTabOfShowingPage();
    if (currentPage == kHistoryPage) searchPeopleBtn();
    else searchDonationBtn();
}

// Works without a search screen or before the tabs exist; each part is skipped on its own.
void CouponsViewController::searchDonationBtn() {
    if (_searchViewController) _searchViewController->setSearchType(kCurrentlyCoupons);
    if (tabs) tabs->showPage(kCurrentPage);
}

void CouponsViewController::searchPeopleBtn() {
    if (_searchViewController) _searchViewController->setSearchType(kCouponsHistory);
    if (tabs) tabs->showPage(kHistoryPage);
}

}  // namespace kv

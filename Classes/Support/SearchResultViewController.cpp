/*
 * Runs the search results screen: two side-by-side pages, one listing shares or wishes, the other
 * members. The base class builds the tabs, the items table, the count header, the empty label and
 * the pull control; SearchResultViewController sends the requests and fills the rows. The members'
 * table belongs to a separate controller, which is kept alive and whose table is placed on the
 * second page when that page is first needed. A keyword goes through search to a paged request,
 * and the answer replaces or extends a list before the table is reloaded on the main queue. The
 * view must be loaded before a search, because the tabs are created in viewDidLoad.
 */
#include "Support/SearchResultViewController.h"

#include <algorithm>

#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Home/ChannelPlateListModel.h"
#include "Home/SharePlateTableViewCell.h"
#include "ItemDetail/SellShareVC.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Personal/MyFocusedItemsViewController.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Shell/UserModel.h"
#include "Wishes/WishTableListModel.h"
#include "Wishes/WishTableListTableViewCell.h"
#include "Wishes/detailWishViewController.h"
#include "foundation/Dispatch.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"

namespace kv {

namespace {
// Page numbers follow the order of the titles given to PagedTabs in viewDidLoad, so reordering the
// titles means changing these as well.
constexpr int kItemsPage = 0;
constexpr int kPeoplePage = 1;
constexpr const char kListFont[] = "FZLTXHJW--GB1-0";
// The service's word for "every share" is the empty keyword.
std::string keywordSent(const std::string& keyword) { return keyword == "全部" ? std::string() : keyword; }
// The channel whose search entry was opened last; none before the first.
std::string searchId() {
    // Read anew for each share request, so a later page uses whatever channel is set at that
    // moment; without a cache the id sent is an empty string.
    auto cache = CUserInfoDTO::instance();
    return cache ? cache->getSearchId().stringValue() : std::string();
}
}  // namespace

// --- ItemTableViewDonationOrPeople --------------------------------------------------

ItemTableViewDonationOrPeople::ItemTableViewDonationOrPeople(int pullingDirection)
    : currentPullingDelegateDirection(pullingDirection) {}

// The table and the tabs' scroll view were given this object as a plain pointer, and a shared
// table can outlive it, so the links are cut here. The member tableView_ is tested instead of
// calling tableView(), which would build a table during destruction.
ItemTableViewDonationOrPeople::~ItemTableViewDonationOrPeople() {
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
    if (tabs) tabs->scrollView->setDelegate(nullptr);
}

// Built on first use and then kept, so every caller gets the same table. Its frame is provisional:
// viewDidLoad sets the final one below the tab strip.
const std::shared_ptr<TableView>& ItemTableViewDonationOrPeople::tableView() {
    if (!tableView_) {
        tableView_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
        tableView_->setDelegate(this);
        tableView_->setDataSource(this);
        tableView_->setRowHeight(150);
        tableView_->setSeparatorStyle(TableViewSeparatorStyle::None);
        tableView_->setBackgroundColor(Color::clear());
        tableView_->setBackgroundView(nullptr);
        tableView_->setAutoresizingMask(Autoresizing::FlexibleSize);
    }
    return tableView_;
}

const std::shared_ptr<Label>& ItemTableViewDonationOrPeople::searchTableHeaderView() {
    if (!header_) {
        header_ = std::make_shared<Label>(Rect{});
        header_->setTextColor(Color::gray());
        header_->setFont(Font::named(kListFont, 15));
        // Empty until an answer counts the rows: no search has said there are none.
        header_->setText("");
        header_->sizeToFit();
        // The label is measured while its text is empty, and reloadData later changes the text
        // without measuring again. The full width of 320 has to be set here, or the count would
        // have no room.
        Rect frame = header_->frame();
        frame.size.height += 30;
        frame.size.width = 320;
        header_->setFrame(frame);
    }
    return header_;
}

// Created hidden; reloadData decides when it shows. Its centre is worked out once, 60 points above
// the middle of the view, and the autoresizing mask handles later size changes.
const std::shared_ptr<Label>& ItemTableViewDonationOrPeople::searchEmptyTipsLabel() {
    if (!empty_) {
        empty_ = std::make_shared<Label>(Rect{});
        empty_->setText("暂无数据");
        empty_->setTextColor(Color::gray());
        empty_->setBackgroundColor(Color::clear());
        empty_->setFont(Font::named(kListFont, 17));
        empty_->sizeToFit();
        const Rect b = view()->bounds();
        empty_->setCenter(Point{b.midX(), b.midY() - 60});
        empty_->setAutoresizingMask(Autoresizing::All);
        empty_->setShadowColor(Color::white());
        empty_->setShadowOffset(Size{0, 1});
        empty_->setHidden(true);
    }
    return empty_;
}

// Creating the control also creates the table it watches. Its pulls come back to
// reloadWithPullingType, since this object is set as its delegate.
const std::shared_ptr<PullingDelegate>& ItemTableViewDonationOrPeople::pullingDelegate() {
    if (!pulling_) {
        pulling_ = PullingDelegate::initWithTableView(tableView(), currentPullingDelegateDirection);
        pulling_->setDelegate(this);
    }
    return pulling_;
}

void ItemTableViewDonationOrPeople::viewDidLoad() {
    ViewController::viewDidLoad();
    // The tab strip takes the top 32 points and the pages get the rest: a view 480 high leaves
    // pages of 448.
    const double height = view()->bounds().size.height;
    tabs = std::make_unique<PagedTabs>(std::vector<std::string>{"物品", "人物"}, Rect{0, 0, 320, 32},
                                       Rect{0, 32, 320, height - 32});
    tabs->scrollView->setDelegate(this);
    tabs->scrollView->setAutoresizingMask(Autoresizing::FlexibleHeight);
    // Capturing this without a weak pointer works because tabs is owned by this controller, so the
    // callback is destroyed along with it.
    tabs->tabTapped = [this](int page) {
        if (page == kItemsPage) keyTargetButtonAction();
        else keySearchPeopleListBtnAction();
    };
    tableView()->setFrame(Rect{0, 0, 320, height - 32});
    tabs->place(tableView(), kItemsPage, Rect{0, 0, 320, height - 32});
    tabs->addTo(*view());
    // Called for its effect: it creates the pull control now, before the first scroll.
    pullingDelegate();
}

void ItemTableViewDonationOrPeople::keyTargetButtonAction() { tabs->showPage(kItemsPage); }

void ItemTableViewDonationOrPeople::keySearchPeopleListBtnAction() { tabs->showPage(kPeoplePage); }

// Any type other than the two item searches, an unknown one included, shows the people page.
void ItemTableViewDonationOrPeople::addBasicView(const std::string& type) {
    if (type == "searchDonation" || type == "WISH") keyTargetButtonAction();
    else keySearchPeopleListBtnAction();
}

// Shows the page recorded in currentPage again, which brings the tabs into line after a swipe.
void ItemTableViewDonationOrPeople::btnActionShow() {
    if (currentPage == kPeoplePage) keySearchPeopleListBtnAction();
    else keyTargetButtonAction();
}

// Rows are counted when the queued block runs, not when this is called, so the header, the empty
// label and the table all describe the same list. The weak pointer lets the controller go away
// while the block waits.
void ItemTableViewDonationOrPeople::reloadData() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    dispatch::main([weak] {
        auto self = std::static_pointer_cast<ItemTableViewDonationOrPeople>(weak.lock());
        if (!self) return;
        self->searchTableHeaderView()->setText("   共有" + std::to_string(self->rowCount()) + "条搜索结果");
        // Zero rows after an answer gives false || false, so the label shows; zero rows before any
        // answer gives true, so it stays hidden.
        self->searchEmptyTipsLabel()->setHidden(self->rowCount() != 0 || !self->answered);
        self->tableView()->reloadData();
        self->pullingDelegate()->dataSourceDidFinishedLoading();
    });
}

// Ends the pull without touching the rows or the count, for requests that brought no new list.
void ItemTableViewDonationOrPeople::endPull() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    dispatch::main([weak] {
        if (auto self = std::static_pointer_cast<ItemTableViewDonationOrPeople>(weak.lock()))
            self->pullingDelegate()->dataSourceDidFinishedLoading();
    });
}

// Type 0 asks for the first page again; any other type asks for the page after the last one
// received.
bool ItemTableViewDonationOrPeople::reloadWithPullingType(int type) {
    if (type == 0) refreshData();
    else loadMoreData();
    return true;
}

// This object is also the delegate of the scroll view that moves between pages, so drags are
// compared with the items table. Without the check, a sideways swipe would reach the pull control.
void ItemTableViewDonationOrPeople::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (&scrollView == tableView_.get()) pullingDelegate()->scrollViewDidEndDragging(scrollView, willDecelerate);
}

// --- SearchPeopleViewController -------------------------------------------------------

SearchPeopleViewController::~SearchPeopleViewController() {
    // The table is handed to another controller's page and may still be held there, so it must not
    // keep pointing at this object.
    if (tableView_) {
        tableView_->setDataSource(nullptr);
        tableView_->setDelegate(nullptr);
    }
}

const std::shared_ptr<TableView>& SearchPeopleViewController::tableView() {
    if (!tableView_) {
        tableView_ = std::make_shared<TableView>(Rect{320, 0, 320, view()->bounds().size.height - 100},
                                                 TableViewStyle::Plain);
        tableView_->setDelegate(this);
        tableView_->setDataSource(this);
        tableView_->setRowHeight(kRowHeight);
    }
    return tableView_;
}

const std::shared_ptr<PullingDelegate>& SearchPeopleViewController::pullingDelegate() {
    if (!pulling_) {
        pulling_ = PullingDelegate::initWithTableView(tableView(), currentPullingDelegateDirection);
        pulling_->setDelegate(this);
    }
    return pulling_;
}

// The table starts in this controller's own view; SearchResultViewController later places it in
// its tabs.
void SearchPeopleViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->addSubview(tableView());
}

void SearchPeopleViewController::searchForKeyword(const std::string& k) {
    keyword = k;
    search();
}

// Searches for k without storing it in keyword, so later pulls continue with the keyword set
// before, while searchedKeyword becomes k.
void SearchPeopleViewController::searchChanceForKeyword(const std::string& k) { request(k, 1, true); }

void SearchPeopleViewController::refreshData() { request(keyword, 1, true); }

// pageCount moves only when an answer succeeds. If page 2 is loaded and page 3 fails, pageCount
// stays 2 and the next pull asks for page 3 again.
void SearchPeopleViewController::loadMoreData() { request(keyword, pageCount + 1, false); }

void SearchPeopleViewController::request(const std::string& k, long page, bool replace) {
    view()->endEditing(true);
    auto me = UserModel::sharedUser();
    // Without a member nothing is searched: no overlay that would wait for it.
    const bool member = me->userId() && me->ticket() && !me->ticket()->empty();
    if (member) ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    // Recorded when the request is sent, not when it is answered. loadScrollViewWithPage compares
    // it on each scroll step, so a search still under way is not sent twice; a failed one is
    // repeated by a pull, not by returning to the page.
    if (replace) searchedKeyword = k;
    ++pending_;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The callback below captures the searcher as well, which keeps it alive until the answer has
    // been delivered.
    auto searcher = std::make_shared<SearchResultUserModel>();
    searcher->searchUsersWithKeyWord(
        keywordSent(k), kPageSize, static_cast<int>(page),
        [weak, page, replace, searcher](const SearchResultUserModel::Result& result) {
            auto self = std::static_pointer_cast<SearchPeopleViewController>(weak.lock());
            if (!self) return;
            --self->pending_;
            ProgressOverlay::hideAllFor(*self->view(), true);
            // For a failure get_if gives null, so the members already listed and pageCount stay as
            // they were.
            if (const auto* list = std::get_if<SearchResultUserModel::List>(&result)) {
                self->pageCount = page;
                if (replace) self->dataSource = *list;
                else self->dataSource.insert(self->dataSource.end(), list->begin(), list->end());
            }
            // A failure ends the pull too.
            self->reloadData();
        });
}

void SearchPeopleViewController::reloadData() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    dispatch::main([weak] {
        auto self = std::static_pointer_cast<SearchPeopleViewController>(weak.lock());
        if (!self) return;
        self->tableView()->reloadData();
        self->pullingDelegate()->dataSourceDidFinishedLoading();
    });
}

bool SearchPeopleViewController::reloadWithPullingType(int type) {
    if (type == 0) refreshData();
    else loadMoreData();
    return true;
}

// Names a row by its member id: id 42 gives "member:42", and a member without an id gives just
// "member:". A row outside the list gives an empty string.
std::string SearchPeopleViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource.size())) return {};
    return "member:" + dataSource[static_cast<std::size_t>(indexPath.row)]->userId().value_or("");
}

std::shared_ptr<TableViewCell> SearchPeopleViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    // The cast gives null when no cell is waiting for reuse, and a new one is made then. A row
    // beyond the list still returns a cell, just without a member.
    auto cell = std::dynamic_pointer_cast<FriendSearchResultCell>(table.dequeueReusableCell("FriendCell"));
    if (!cell) cell = std::make_shared<FriendSearchResultCell>(TableViewCellStyle::Default, "FriendCell");
    cell->setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    if (indexPath.row >= 0 && indexPath.row < static_cast<long>(dataSource.size()))
        cell->setUserModel(dataSource[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void SearchPeopleViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    view()->endEditing(true);
    table.deselectRow(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataSource.size())) return;
    const auto& member = dataSource[static_cast<std::size_t>(indexPath.row)];
    auto circle = OtherCommuntiyViewController::init();
    circle->otherUserId = member->userId().value_or("");
    circle->otherNickName = member->true_name.value_or("");
    // This controller's table is shown inside another controller's page, so the member's screen is
    // pushed by the opener's navigation controller. Its own is used only once the opener is gone.
    auto opener = SearchPeopleID.lock();
    if (auto* navigation = opener ? opener->navigationController() : navigationController())
        navigation->pushViewController(circle, true);
}

// No check of the sender is needed here, unlike in the items controller: the table is the one
// scroll view that has this object as its delegate.
void SearchPeopleViewController::scrollViewDidScroll(ScrollView& scrollView) {
    pullingDelegate()->scrollViewDidScroll(scrollView);
}

void SearchPeopleViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    pullingDelegate()->scrollViewDidEndDragging(scrollView, willDecelerate);
}

void SearchPeopleViewController::scrollViewWillBeginDragging(ScrollView&) {
    if (searchPeopleCloseKeyBoBlock) searchPeopleCloseKeyBoBlock();
}

// --- SearchResultViewController -------------------------------------------------------

SearchResultViewController::SearchResultViewController() : ItemTableViewDonationOrPeople(0) {}

void SearchResultViewController::viewDidLoad() {
    // Must come first: the base creates the tabs that the empty label is placed in below.
    ItemTableViewDonationOrPeople::viewDidLoad();
    tableView()->setTableHeaderView(searchTableHeaderView());
    tabs->place(searchEmptyTipsLabel(), kItemsPage, searchEmptyTipsLabel()->frame());
    searchPeopleViewCtr = SearchPeopleViewController::init();
}

// Shares and wishes are kept in separate lists and isWish() picks the one in view. Heights, cells,
// row names and taps must make the same choice, or the count and the rows would disagree.
long SearchResultViewController::rowCount() const {
    return static_cast<long>(isWish() ? wishes.size() : shares.size());
}

void SearchResultViewController::searchForKeyword(const std::string& k) {
    keyword = k;
    search();
}

// An items search is sent every time, even for an unchanged keyword. A people search goes through
// loadScrollViewWithPage, which skips a keyword already searched; so if showing the page has
// already caused a scroll event that started the search, the second call sends nothing.
void SearchResultViewController::search() {
    if (searchType == "searchPeople") {
        addBasicView(searchType);
        loadScrollViewWithPage(kPeoplePage);
        return;
    }
    addBasicView(searchType);
    refreshData();
}

void SearchResultViewController::refreshData() {
    if (isWish()) searchWish(keyword, 1);
    else searchShare(keyword, 1);
}

// _currentPage changes only after a successful answer, so a page that failed is asked for again by
// the next pull.
void SearchResultViewController::loadMoreData() {
    if (isWish()) searchWish(keyword, _currentPage + 1);
    else searchShare(keyword, _currentPage + 1);
}

// Shares are limited to the channel from searchId(); the wish search below sends no channel and
// names its keyword field differently.
void SearchResultViewController::searchShare(const std::string& k, long page) {
    request(ApiType::SearchChannelShares,
            Value::dictionary({{"keyWord", keywordSent(k)},
                               {"sPage", page},
                               {"pageSize", kPageSize},
                               {"channelId", searchId()}}),
            page);
}

void SearchResultViewController::searchWish(const std::string& k, long page) {
    request(ApiType::SearchWishes,
            Value::dictionary({{"query", keywordSent(k)}, {"sPage", page}, {"pageSize", kPageSize}}), page);
}

// Fills the wish with the same mapping that the followed items use, so a change to that mapping
// changes the search rows too.
std::shared_ptr<WishTableListModel> SearchResultViewController::wishFromSearch(const Value& element) {
    auto wish = WishTableListModel::init();
    MyFocusedItemsDataController::setFocusedWishItemModel(*wish, element);
    return wish;
}

void SearchResultViewController::request(int apiType, const Value& parameters, long page) {
    ProgressOverlay::showAddedTo(*view(), true);
    ++pending_;
    // Fixed when the request is sent, so an answer arriving after a change of search type still
    // goes into the list it was asked for.
    const bool wish = apiType == ApiType::SearchWishes;
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        apiType, parameters,
        [weak, page, wish](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto self = std::static_pointer_cast<SearchResultViewController>(weak.lock());
            if (!self) return;
            --self->pending_;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (auto error = operation->error()) {
                NetController::showAlertForError(*error);
                // The list, its count and its empty label stay as they were; only the pull ends.
                self->endPull();
                return;
            }
            const Value& res = result.value()["res"];
            if (wish) {
                std::vector<std::shared_ptr<WishTableListModel>> rows;
                // An answer without a "wishes" array counts as no rows: on page 1 it empties the
                // list, on later pages it adds nothing.
                if (res["wishes"].isArray())
                    for (const Value& element : res["wishes"].asArray()) rows.push_back(wishFromSearch(element));
                // The first page replaces the list and later ones extend it: 20 rows from page 1
                // and 5 from page 2 make 25.
                if (page < 2) self->wishes = std::move(rows);
                else self->wishes.insert(self->wishes.end(), rows.begin(), rows.end());
            } else {
                auto rows = ChannelPlateListModel::rowsOfRes(res);
                if (page < 2) self->shares = std::move(rows);
                else self->shares.insert(self->shares.end(), rows.begin(), rows.end());
            }
            self->_currentPage = page < 2 ? 1 : page;
            // From here on an empty list may show its label. A failed first search returns
            // earlier, so it is not presented as a search without results.
            self->answered = true;
            self->reloadData();
        });
}

void SearchResultViewController::loadScrollViewWithPage(int page) {
    if (page == kItemsPage) {
        tabs->place(tableView(), kItemsPage, tableView()->frame());
        return;
    }
    // The people controller is created at the end of viewDidLoad; scroll events that arrive
    // earlier stop here.
    if (page != kPeoplePage || !searchPeopleViewCtr) return;
    auto& people = *searchPeopleViewCtr;
    auto list = people.tableView();
    // Placed once: later calls find the table already in the scroll view and leave its frame and
    // position alone.
    if (list->superview() != tabs->scrollView.get())
        tabs->place(list, kPeoplePage, Rect{0, 0, 320, tabs->scrollView->frame().size.height});
    // Lets a tap on a member push from this controller; held weakly there, so the two do not keep
    // each other alive.
    people.SearchPeopleID = weak_from_this();
    // One people search per keyword: the page's own pulls ask again.
    if (people.searchedKeyword == keyword) return;
    people.setKeyword(keyword);
    people.search();
}

// The choice between the two share heights must match the choice of cell in cellForRow, where type
// "8" also gets the other layout.
double SearchResultViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (isWish()) return WishTableListTableViewCell::kCellHeight;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < shares.size() && shares[row]->donationType == "8") return PrialprodTableViewCell::kRowHeight;
    return SharePlateTableViewCell::kRowHeight;
}

// The prefix keeps a wish and a share with the same id apart: id 7 gives "wish:7" or "share:7".
std::string SearchResultViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= rowCount()) return {};
    const auto row = static_cast<std::size_t>(indexPath.row);
    return isWish() ? "wish:" + wishes[row]->requestId : "share:" + shares[row]->shareId;
}

std::shared_ptr<TableViewCell> SearchResultViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    // A negative row turns into a huge unsigned number, so the single comparison with the list
    // size rejects it too.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (isWish()) {
        auto cell = std::dynamic_pointer_cast<WishTableListTableViewCell>(table.dequeueReusableCell("TallTitleCell"));
        if (!cell) cell = std::make_shared<WishTableListTableViewCell>(TableViewCellStyle::Default, "TallTitleCell");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
        if (row < wishes.size()) cell->setItem(wishes[row]);
        return cell;
    }
    // This plain cell shares its reuse name with the share cells. If it comes back from the queue,
    // the dynamic cast further down gives null and a proper share cell is made instead.
    if (row >= shares.size()) return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "DonationCell");
    const auto& share = shares[row];
    if (share->donationType == "8") {
        // The second layout has its own reuse name, so the two kinds of share cell are not mixed
        // in the queue.
        auto cell = std::dynamic_pointer_cast<PrialprodTableViewCell>(table.dequeueReusableCell("BDonationCell"));
        if (!cell) cell = PrialprodTableViewCell::PrialprodTableViewCellNib("BDonationCell");
        cell->setItem(share);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<SharePlateTableViewCell>(table.dequeueReusableCell("DonationCell"));
    if (!cell) cell = SharePlateTableViewCell::SharePlateTableViewCellNib("DonationCell");
    cell->setItem(share);
    return cell;
}

void SearchResultViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath&) {
    cell.setBackgroundView(nullptr);
    cell.setBackgroundColor(Color::clear());
}

void SearchResultViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    std::shared_ptr<ViewController> next;
    std::shared_ptr<WishTableListModel> wish;
    std::shared_ptr<ChannelPlateListModel> share;
    if (isWish() && row < wishes.size()) wish = wishes[row];
    if (!isWish() && row < shares.size()) share = shares[row];
    if (!wish && !share) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The chosen wish or share is captured itself, not its row number, so a list reloaded during
    // the authorization cannot change what opens. If authorization is refused or the controller is
    // gone, nothing is pushed.
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, wish, share](bool passed) {
            auto self = weak.lock();
            if (!self || !passed) return;
            std::shared_ptr<ViewController> detail;
            if (wish) {
                detail = detailWishViewController::initWithItemModel(wish);
            } else {
                // A wish is passed on whole, but a share hands over just its id in a new item,
                // which is the only field set here.
                auto item = std::make_shared<DonationModel>();
                item->itemLocalID = share->shareId;
                if (share->donationType == "8") detail = SellShareVC::initWithItemModel(item);
                else detail = moreShareDetailViewController::initWithItemModel(item);
            }
            if (auto* navigation = self->navigationController()) navigation->pushViewController(detail, true);
        },
        view());
}

// Receives the scrolling of both the items table and the pages. The table's goes to the pull
// control; the pages' goes on to fill the page coming into view, unless pageControlUsed is set.
void SearchResultViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (&scrollView == tableView().get()) pullingDelegate()->scrollViewDidScroll(scrollView);
    if (pageControlUsed || !tabs) return;
    // Clamped to the two existing pages: a result of -1 becomes 0 and 2 becomes 1.
    const int page = std::clamp(tabs->pageShowing(), 0, 1);
    // Only a page that comes into sight is filled; the items list's own
    // scrolling searches nothing.
    if (&scrollView != tabs->scrollView.get()) return;
    // Runs many times during one swipe; the checks on the table's parent and on searchedKeyword
    // keep the repeats from placing the people table or searching again.
    loadScrollViewWithPage(page);
    currentPage = page;
}

void SearchResultViewController::scrollViewWillBeginDragging(ScrollView&) {
    if (searchResultCloseKeyBoBlock) searchResultCloseKeyBoBlock();
}

// When a swipe between pages comes to rest, the page is recorded first, because btnActionShow
// reads currentPage to choose the tab.
void SearchResultViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    if (tabs && &scrollView == tabs->scrollView.get()) {
        currentPage = std::clamp(tabs->pageShowing(), 0, 1);
        btnActionShow();
    }
}

}  // namespace kv

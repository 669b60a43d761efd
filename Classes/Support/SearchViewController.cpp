/*
 * Runs the search screen: it builds the keyword field and button, hosts the history, result and
 * people controllers as children, and flips one content view between history and results. Typed
 * text, tapped history rows and a preset keyword meet in searchShare, which passes the trimmed
 * keyword and the search type to the result child, flips to it and then records the keyword. The
 * history child writes the search type back to its parent as its pages change. Its two keyword
 * lists are cached in memory and written to user defaults on change. The children are set up last,
 * because a preset keyword is searched as soon as they exist.
 */
#include "Support/SearchViewController.h"

#include <algorithm>

#include "Support/SearchResultViewController.h"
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
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace kv {

namespace {
const Color kPageColour = Color::rgb(245, 240, 235);
constexpr double kSwitchSeconds = 0.5;
// The page numbers follow the order of the titles handed to PagedTabs, 物品 then 人物, so the two must
// change together.
constexpr int kSharePage = 0;
constexpr int kPeoplePage = 1;
}  // namespace

// --- Keyword lists ------------------------------------------------------------------

std::vector<std::string> loadKeywords(const std::string& key) {
    // A missing key, or a value that is not an array, gives an empty list. Entries that are not
    // strings are skipped and the first of equal ones wins, so a stored [a, b, a] loads as [a, b].
    std::vector<std::string> keywords;
    const Value stored = UserDefaults::standard()->objectForKey(key);
    if (!stored.isArray()) return keywords;
    for (const Value& v : stored.asArray())
        if (v.isString() && std::find(keywords.begin(), keywords.end(), v.asString()) == keywords.end())
            keywords.push_back(v.asString());
    return keywords;
}

void saveKeywords(const std::vector<std::string>& keywords, const std::string& key) {
    Array array;
    for (const auto& k : keywords) array.emplace_back(k);
    UserDefaults::standard()->setObject(Value(array), key);
}

// With [b, a], adding c gives [c, b, a] and true; adding a gives false and leaves the order alone.
// The match is exact, so words that differ only in case are separate entries.
bool addKeyword(std::vector<std::string>& keywords, const std::string& keyword) {
    if (std::find(keywords.begin(), keywords.end(), keyword) != keywords.end()) return false;
    keywords.insert(keywords.begin(), keyword);
    return true;
}

void installSearchBar(ViewController& screen, std::shared_ptr<View>& titleView,
                      std::shared_ptr<ImageView>& background) {
    // The Cancel handler is kept by the screen's own navigation item, so it holds the screen
    // weakly; a strong reference would keep the two alive through each other. The screen must
    // already be owned by a shared_ptr when this runs, which rules out calling it from a
    // constructor.
    std::weak_ptr<ViewController> weak = screen.weak_from_this();
    screen.navigationItem()->setLeftBarButtonItem(
        BarButtonItem::initWithBarButtonSystemItem(BarButtonSystemItem::Cancel, [weak](BarButtonItem&) {
            auto self = weak.lock();
            if (auto* navigation = self ? self->navigationController() : nullptr)
                navigation->popViewControllerAnimated(true);
        }));
    titleView = std::make_shared<View>(Rect{0, 0, kSearchBarWidth, 35});
    background = std::make_shared<ImageView>(Rect{0, 0, kSearchBarWidth, 35});
    // Without the image the bar still shows as a white rounded shape, from the colour and radius
    // set below.
    if (auto image = Image::named("search_bar_bg")) background->setImage(image->stretchable(19, 17));
    background->setBackgroundColor(Color::white());
    // Half of the height of 35, which makes the ends full half circles.
    background->layer()->setCornerRadius(17.5);
    titleView->addSubview(background);
    screen.navigationItem()->setTitleView(titleView);
}

std::shared_ptr<TableViewCell> keywordCell(TableView& table, const std::string& identifier, double lineY,
                                           TableViewCellSelectionStyle selection) {
    // A recycled cell is returned as it was first built, so lineY and selection count only on
    // creation. One identifier must therefore always come with the same values, and the caller
    // sets the text each time.
    auto cell = table.dequeueReusableCell(identifier);
    if (cell) return cell;
    cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, identifier);
    cell->setSelectionStyle(selection);
    cell->textLabel()->setFont(Font::system(15));
    cell->setIndentationLevel(1);
    auto background = std::make_shared<View>(Rect{});
    background->setBackgroundColor(Color::white());
    cell->setBackgroundView(background);
    auto line = std::make_shared<ImageView>(Image::named("home_item_line"));
    // The middle of a list 320 wide.
    line->setCenter(Point{160, lineY});
    line->setContentMode(ContentMode::Center);
    cell->contentView()->addSubview(line);
    return cell;
}

// --- SearchViewController -----------------------------------------------------------

SearchViewController::SearchViewController() = default;

// installSearchBar comes first because it creates the title view that the text field is added to.
// The content view must exist before setupChildViewController, which takes its bounds.
void SearchViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(kPageColour);
    std::weak_ptr<ViewController> weak = weak_from_this();
    installSearchBar(*this, _navTitleView, _searchTextFieldBackgroundView);
    // Sits inside the 170 by 35 bar: 146 wide from x 14, it ends at 160 and leaves 10 on the
    // right, with 3 above and 3 below.
    _searchTextField = std::make_shared<TextField>(Rect{14, 3, kSearchBarWidth - 24, 29});
    _searchTextField->setPlaceholder("请输入关键字");
    _searchTextField->setFont(Font::system(15));
    _searchTextField->setReturnKeyType(ReturnKeyType::Search);
    _searchTextField->addTarget(
        [weak](Control&) {
            // weak_from_this gives a ViewController pointer, and the static cast back is valid
            // because it was taken from this very object. The weak capture is needed since the
            // screen owns the field that holds the handler.
            if (auto self = std::static_pointer_cast<SearchViewController>(weak.lock()))
                self->searchTextViewValueChanged();
        },
        ControlEvents::EditingChanged);
    // The keyboard's search key searches like the button.
    _searchTextField->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<SearchViewController>(weak.lock())) self->searchButtonDidPressed();
        },
        ControlEvents::EditingDidEndOnExit);
    _navTitleView->addSubview(_searchTextField);

    searchRightBut = std::make_shared<Button>(Rect{0, 0, 44, 30});
    searchRightBut->setTitle("搜索");
    searchRightBut->setTitleColor(Color::white());
    searchRightBut->titleLabel()->setFont(Font::system(15));
    searchRightBut->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<SearchViewController>(weak.lock())) self->searchButtonDidPressed();
        },
        ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(searchRightBut));

    _contentView = std::make_shared<View>(view()->bounds());
    _contentView->setAutoresizingMask(Autoresizing::FlexibleSize);
    view()->addSubview(_contentView);
    setupChildViewController();
}

// Gives the three children their keyboard callback and frame, but puts only the history view into
// the content view. The result view comes in later through switchToChildViewController.
void SearchViewController::setupChildViewController() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto resign = [weak] {
        if (auto self = std::static_pointer_cast<SearchViewController>(weak.lock())) self->dismissKeyboard();
    };
    const Rect bounds = _contentView->bounds();
    _searchHistoryViewController = std::make_shared<SearchHistoryViewController>();
    _searchHistoryViewController->setCloseKeyBoBlock(resign);
    _searchHistoryViewController->view()->setFrame(bounds);
    _searchResultViewController = std::make_shared<SearchResultViewController>();
    _searchResultViewController->setSearchResultCloseKeyBoBlock(resign);
    _searchResultViewController->view()->setFrame(Rect{0, 0, bounds.size.width, bounds.size.height});
    _searchResultViewController->tableView()->setSeparatorStyle(TableViewSeparatorStyle::None);
    _searchResultViewController->tableView()->setBackgroundColor(Color::clear());
    _searchPeopleViewController = SearchPeopleViewController::init();
    _searchPeopleViewController->setSearchPeopleCloseKeyBoBlock(resign);
    _searchPeopleViewController->view()->setFrame(Rect{0, 0, bounds.size.width, bounds.size.height});
    _searchPeopleViewController->tableView()->setBackgroundColor(Color::clear());
    for (const std::shared_ptr<ViewController>& child :
         {std::static_pointer_cast<ViewController>(_searchHistoryViewController),
          std::static_pointer_cast<ViewController>(_searchResultViewController),
          std::static_pointer_cast<ViewController>(_searchPeopleViewController)}) {
        // The didMoveToParentViewController call after this is what gives the history child its
        // pointer to this screen. Without it, tapping a history row would do nothing and the tabs
        // could not set the search type.
        addChildViewController(child);
        child->didMoveToParentViewController(this);
    }
    // Set before the preset search below, because switchToChildViewController compares against it
    // and uses it as the controller to flip from.
    _currentDisplayViewController = _searchHistoryViewController;
    _searchHistoryViewController->view()->setFrame(bounds);
    _contentView->addSubview(_searchHistoryViewController->view());
    // searchShare takes the keyword by reference to this same member, so it is cleared only after
    // the call. This relies on isViewLoaded() being true by now; otherwise searchShare would store
    // the keyword here again and the clear would drop it.
    if (!searchHotType.empty()) {
        searchShare(searchHotType);
        searchHotType.clear();
    }
}

void SearchViewController::switchToChildViewController(const std::shared_ptr<ViewController>& child) {
    // Repeated requests for the controller already showing end here, so further edits of an empty
    // field do not flip the history again.
    if (child == _currentDisplayViewController) return;
    auto from = _currentDisplayViewController;
    // The frame is taken afresh, since the content view may have changed size after the children
    // were set up.
    child->view()->setFrame(_contentView->bounds());
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The target counts as shown at once, so a second switch during the flip
    // goes from it.
    _currentDisplayViewController = child;
    transitionFromViewController(from, child, kSwitchSeconds, ViewTransitionStyle::FlipFromLeft, {}, {});
}

// Trims the keyword once and uses that form throughout: "  tea " is shown, searched and recorded
// as "tea". Blank input starts no search and leaves the history alone.
void SearchViewController::searchShare(const std::string& keyword) {
    // Repeated on each search because the history tabs and rows write searchType in between; wish
    // mode has to win over them.
    if (!searchWishType.empty()) searchType = std::string(kSearchWish);
    const std::string trimmed = trimWhitespaceAndNewlines(keyword);
    if (trimmed.empty()) return;
    // The text field and the children do not exist yet at this point. A second keyword given
    // before loading replaces the first.
    if (!isViewLoaded()) {
        // Before the screen loaded the keyword waits as the preset one.
        searchHotType = trimmed;
        return;
    }
    _searchTextField->setText(trimmed);
    dismissKeyboard();
    // The type is still unset if no tab, page swipe or history row has chosen one, and then items
    // are searched.
    if (!searchType) searchType = std::string(kSearchDonation);
    _searchResultViewController->keyword = trimmed;
    // Set before the search starts, because the result controller's isWish() reads it.
    _searchResultViewController->searchType = *searchType;
    _searchResultViewController->searchForKeyword(trimmed);
    switchToChildViewController(_searchResultViewController);
    // The screen's own people child is never shown; its search is not sent.
    _searchHistoryViewController->addHistoryRecord(trimmed, *searchType);
}

void SearchViewController::searchButtonDidPressed() {
    const std::string text = _searchTextField->text();
    if (trimWhitespaceAndNewlines(text).empty()) return;
    searchShare(text);
}

// Brings the history back once the field is empty or holds only whitespace. Other edits leave the
// current page as it is until a search is made.
void SearchViewController::searchTextViewValueChanged() {
    if (trimWhitespaceAndNewlines(_searchTextField->text()).empty())
        switchToChildViewController(_searchHistoryViewController);
}

void SearchViewController::dismissKeyboard() {
    // The field is null until viewDidLoad has created it.
    if (_searchTextField) _searchTextField->resignFirstResponder();
}

// --- SearchHistoryViewCell ----------------------------------------------------------

SearchHistoryViewCell::SearchHistoryViewCell(const std::string& reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, reuseIdentifier) {
    // The row itself does not react to a tap, and didSelectRow ignores it as well; only the button
    // clears the list.
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    // Centred in a row 320 wide: 85 + 150 + 85.
    deleteHistoryBtn = std::make_shared<Button>(Rect{85, 10, 150, 32});
    deleteHistoryBtn->setTitle("清除搜索记录");
    deleteHistoryBtn->setTitleColor(Color::rgb(232, 58, 22));
    deleteHistoryBtn->titleLabel()->setFont(Font::system(14));
    deleteHistoryBtn->setBackgroundColor(Color::white());
    deleteHistoryBtn->layer()->setCornerRadius(3);
    deleteHistoryBtn->layer()->setBorderWidth(0.5);
    deleteHistoryBtn->layer()->setBorderColor(Color::rgb(232, 58, 22));
    contentView()->addSubview(deleteHistoryBtn);
}

// --- SearchHistoryViewController ----------------------------------------------------

SearchHistoryViewController::SearchHistoryViewController() = default;

// The tables and the scroll view are shared objects that may outlive this controller, and they
// were given plain pointers to it, so those are taken back here. The null checks cover a
// controller whose view never loaded.
SearchHistoryViewController::~SearchHistoryViewController() {
    for (auto* table : {_historyTableView.get(), _historyPopleTableView.get()}) {
        if (!table) continue;
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
    if (tabs) tabs->scrollView->setDelegate(nullptr);
}

std::vector<std::string>& SearchHistoryViewController::history() {
    // The optional tells "not read yet" from "read and empty", so an empty history is not loaded
    // again. After the first read the copy in memory leads, and changes reach user defaults only
    // through saveHistoryRecord or a clear.
    if (!history_) history_ = loadKeywords(kHistoryRecordsKey);
    return *history_;
}

std::vector<std::string>& SearchHistoryViewController::historyPople() {
    if (!historyPople_) historyPople_ = loadKeywords(kHistoryPopleRecordsKey);
    return *historyPople_;
}

std::vector<std::string>& SearchHistoryViewController::listFor(const std::string& type) {
    // Only the people type has its own list. Anything else, "WISH" included, goes to the item
    // history, so wish keywords appear among the item keywords.
    return type == kSearchPeople ? historyPople() : history();
}

// A repeated keyword keeps its place; the list is still saved and the tables redrawn.
void SearchHistoryViewController::addHistoryRecord(const std::string& keyword, const std::string& type) {
    addKeyword(listFor(type), keyword);
    saveHistoryRecord(type);
    reloadData();
}

void SearchHistoryViewController::saveHistoryRecord(const std::string& type) {
    saveKeywords(listFor(type), type == kSearchPeople ? kHistoryPopleRecordsKey : kHistoryRecordsKey);
}

void SearchHistoryViewController::clearHistory() {
    // Emptied in memory as well as in user defaults, or the cached list would go on showing and be
    // written back by the next save. The tables are not redrawn here; the caller does that with
    // reloadData.
    history().clear();
    UserDefaults::standard()->removeObjectForKey(kHistoryRecordsKey);
}

void SearchHistoryViewController::clearPopleHistory() {
    historyPople().clear();
    UserDefaults::standard()->removeObjectForKey(kHistoryPopleRecordsKey);
}

void SearchHistoryViewController::reloadData() {
    // Before loading there are no tables to update; viewDidLoad calls this again at its end, so a
    // record added earlier still shows.
    if (!isViewLoaded()) return;
    _historyTableView->setHidden(history().empty());
    _historyPopleTableView->setHidden(historyPople().empty());
    _historyTableView->reloadData();
    _historyPopleTableView->reloadData();
}

void SearchHistoryViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::clear());
    const Rect bounds = view()->bounds();
    tabs = std::make_unique<PagedTabs>(std::vector<std::string>{"物品", "人物"}, Rect{0, 0, 320, 32},
                                       Rect{0, 32, 320, bounds.size.height - 32});
    tabs->scrollView->setAutoresizingMask(Autoresizing::FlexibleHeight);
    tabs->scrollView->setDelegate(this);
    // Capturing this directly works because the tabs are owned by this controller alone.
    tabs->tabTapped = [this](int page) {
        if (page == kSharePage) searchDonationBtn();
        else searchPeopleBtn();
    };
    tabs->addTo(*view());
    // Comes to 53 less than the page area: an area 448 high gives lists of 395.
    const double listHeight = tabs->scrollView->frame().size.height - 85 + 32;
    // Loops over the addresses of the members, so the new tables land in the members and not in
    // copies.
    for (auto* table : {&_historyTableView, &_historyPopleTableView}) {
        *table = std::make_shared<TableView>(Rect{0, 0, 320, listHeight}, TableViewStyle::Plain);
        (*table)->setBackgroundColor(Color::clear());
        (*table)->setBackgroundView(nullptr);
        (*table)->setSeparatorStyle(TableViewSeparatorStyle::None);
        (*table)->setDataSource(this);
        (*table)->setDelegate(this);
    }
    tabs->place(_historyTableView, kSharePage, Rect{0, 0, 320, listHeight});
    tabs->place(_historyPopleTableView, kPeoplePage, Rect{0, 0, 320, listHeight});
    reloadData();
}

// The cast gives null when there is no parent or it is another kind of screen, and the users of
// this pointer check for that. It is a plain pointer because the parent already owns this child,
// and a shared one would form a cycle.
void SearchHistoryViewController::didMoveToParentViewController(ViewController* parent) {
    _searchViewController = dynamic_cast<SearchViewController*>(parent);
}

long SearchHistoryViewController::numberOfRows(TableView& table, long) {
    const auto& list = &table == _historyPopleTableView.get() ? historyPople() : history();
    // One row more than the keywords, for the clear button: three keywords give four rows, with
    // the button at row 3. An empty list has no button either.
    return list.empty() ? 0 : static_cast<long>(list.size()) + 1;
}

std::string SearchHistoryViewController::itemForRow(TableView& table, const IndexPath& indexPath) {
    const auto& list = &table == _historyPopleTableView.get() ? historyPople() : history();
    if (indexPath.row < 0) return {};
    if (indexPath.row >= static_cast<long>(list.size())) return "clear-history";
    // The prefix keeps a searched word such as "clear-history" from sharing an id with the button
    // row.
    return "keyword:" + list[static_cast<std::size_t>(indexPath.row)];
}

std::shared_ptr<TableViewCell> SearchHistoryViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    const bool people = &table == _historyPopleTableView.get();
    const auto& list = people ? historyPople() : history();
    // The first row past the keywords is the clear button.
    if (indexPath.row >= static_cast<long>(list.size())) {
        auto cell = std::dynamic_pointer_cast<SearchHistoryViewCell>(table.dequeueReusableCell("SearchHistoryViewCell"));
        if (!cell) {
            cell = std::make_shared<SearchHistoryViewCell>("SearchHistoryViewCell");
            // The handler is attached only when the cell is created, and people is fixed in it
            // then. This holds because each table recycles its own cells, so a reused button still
            // clears the list it was made for.
            std::weak_ptr<ViewController> weak = weak_from_this();
            cell->deleteHistoryBtn->addTarget(
                [weak, people](Control&) {
                    auto self = std::static_pointer_cast<SearchHistoryViewController>(weak.lock());
                    if (!self) return;
                    if (people) self->clearPopleHistory();
                    else self->clearHistory();
                    // Clearing changes only the data; this redraw hides the emptied list together
                    // with its button.
                    self->reloadData();
                },
                ControlEvents::TouchUpInside);
        }
        return cell;
    }
    auto cell = keywordCell(table, "historyCell", 2, TableViewCellSelectionStyle::Gray);
    // Set on each pass, since a recycled cell still carries its former keyword.
    cell->textLabel()->setText(list[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void SearchHistoryViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    const bool people = &table == _historyPopleTableView.get();
    const auto& list = people ? historyPople() : history();
    if (indexPath.row >= static_cast<long>(list.size()) || !_searchViewController) return;
    // Copied out of the list, because the search ends by writing to the histories.
    const std::string keyword = list[static_cast<std::size_t>(indexPath.row)];
    // Must come before searchShare, which reads the type. The table tapped decides it, though wish
    // mode still overrides the choice.
    _searchViewController->setSearchType(people ? kSearchPeople : kSearchDonation);
    _searchViewController->searchShare(keyword);
}

// Also called when one of the two lists scrolls, as this controller is the delegate of all three
// views. Asking the tabs for the page, not the view passed in, keeps vertical scrolling from
// changing currentPage; the clamp keeps it at 0 or 1 when a drag goes past either end.
void SearchHistoryViewController::scrollViewDidScroll(ScrollView&) {
    if (pageControlUsed || !tabs) return;
    currentPage = std::clamp(tabs->pageShowing(), 0, 1);
}

void SearchHistoryViewController::scrollViewWillBeginDragging(ScrollView&) {
    if (closeKeyBoBlock) closeKeyBoBlock();
    pageControlUsed = false;
}

void SearchHistoryViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    pageControlUsed = false;
    // Only the paging view may settle the page; a history list coming to rest must not touch the
    // search type.
    if (tabs && &scrollView == tabs->scrollView.get()) btnActionShow();
}

// Relies on currentPage as last set by scrollViewDidScroll.
void SearchHistoryViewController::btnActionShow() {
    if (currentPage == kPeoplePage) searchPeopleBtn();
    else searchDonationBtn();
}

// Tab taps and finished swipes both end here or in searchPeopleBtn, which keeps the parent's
// search type in step with the visible page.
void SearchHistoryViewController::searchDonationBtn() {
    if (_searchViewController) _searchViewController->setSearchType(kSearchDonation);
    if (tabs) tabs->showPage(kSharePage);
}

void SearchHistoryViewController::searchPeopleBtn() {
    if (_searchViewController) _searchViewController->setSearchType(kSearchPeople);
    if (tabs) tabs->showPage(kPeoplePage);
}

}  // namespace kv

/*
 * Lets the member search by tag from three screens. SearchDonationAddPeopleVC lays out a grid of
 * tags, fetched from the service or read from the bundle, and pushes a search screen for the one
 * tapped. SearchStartViewController shows three rotating tags above the search history and passes
 * a chosen word to the SearchViewController that contains it. TagsViewController lists the tags in
 * full and returns the choice through selectTagBlock before it closes. The history is loaded on
 * first use, edited in memory and written back after each added word.
 */
#include "Support/SearchDonationAddPeopleVC.h"

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Home/PlateChannelModel.h"
#include "Items/ClassifyModel.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "Support/SearchViewController.h"
#include "foundation/Bundle.h"
#include "foundation/Plist.h"
#include "foundation/UserDefaults.h"
#include "Foundation/ImageTransforms.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ScrollView.h"
#include "ui/TableViewCell.h"

namespace kv {

namespace {

const Color kPageColour = Color::rgb(245, 240, 235);
const Color kRed = Color::rgb(232, 58, 22);
// The number of tag buttons on the start screen. They stand 102 points apart from x 10 and are 96
// wide, so three end at 310 of 320 points; a fourth would not fit.
constexpr std::size_t kHotTags = 3;

}  // namespace

// The list is read on the first call and kept for the life of the program, so the returned
// reference stays valid. A missing or unreadable file gives an empty list, and that result is kept
// too. Entries that are no dictionary are skipped.
const std::vector<std::string>& resourceTags() {
    static const std::vector<std::string> tags = [] {
        std::vector<std::string> out;
        const auto path = Bundle::main().pathForResource("ItemSelectTag", "plist");
        if (!path) return out;
        auto list = readPropertyListFile(*path);
        if (!list || !list->isArray()) return out;
        for (const Value& entry : list->asArray())
            if (entry.isDictionary()) out.push_back(entry["tagText"].stringValue());
        return out;
    }();
    return tags;
}

// --- SearchDonationAddPeopleVC --------------------------------------------------------

void SearchDonationAddPeopleVC::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(kPageColour);
    boolNw = false;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Comes before the button below, which is added to _navTitleView.
    installSearchBar(*this, _navTitleView, _searchTextFieldBackgroundView);
    // The bar looks like the search field and opens the search screen.
    auto bar = std::make_shared<Button>(Rect{0, 0, kSearchBarWidth, 35});
    bar->setTitle("请输入关键字");
    bar->setTitleColor(Color::lightGray());
    bar->titleLabel()->setFont(Font::system(15));
    bar->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<SearchDonationAddPeopleVC>(weak.lock())) self->gotoSearchDonation();
        },
        ControlEvents::TouchUpInside);
    _navTitleView->addSubview(bar);

    _scrollerView = std::make_shared<ScrollView>(view()->bounds());
    _scrollerView->setAutoresizingMask(Autoresizing::FlexibleSize);
    _scrollerView->setClipsToBounds(true);
    _scrollerView->setCanCancelContentTouches(false);
    view()->addSubview(_scrollerView);

    auto cache = CUserInfoDTO::instance();
    // Without a channel id the stored search id keeps its earlier value.
    if (cache && plateModel && plateModel->channelId) cache->setSearchId(Value(*plateModel->channelId));
    const std::optional<std::string> channel = plateModel ? plateModel->channelId : std::nullopt;
    ClassifyModel::shared()->fetchCategoryTypesWithCurrentView(
        view(), channel,
        [weak](const std::optional<std::vector<std::shared_ptr<ClassifyModel>>>& list,
               const std::optional<Error>& error) {
            auto self = std::static_pointer_cast<SearchDonationAddPeopleVC>(weak.lock());
            if (!self) return;
            // A list without an error gives the category names, and boolNw records that they came
            // from the service. An error is shown and the bundled tags take their place; if
            // neither list nor error comes, the bundled tags are used without a message. A
            // category without a name still gets a button, with an empty title.
            std::vector<std::string> titles;
            if (list && !error) {
                self->boolNw = true;
                for (const auto& category : *list) titles.push_back(category->stuffName.value_or(""));
            } else {
                self->boolNw = false;
                if (error) NetController::showAlertForError(*error);
                titles = resourceTags();
            }
            self->loadButtonToView(titles);
        });
}

// Fills rows of three from the top left. After every third button x returns to 0 and y moves on by
// kRowStep. Earlier buttons are not removed, so a second call would lay a new grid over the old
// one.
void SearchDonationAddPeopleVC::loadButtonToView(const std::vector<std::string>& titles) {
    double x = 0;
    double y = 23;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        tagButtons.push_back(buttonSetup(x, y, titles[i]));
        if ((i + 1) % 3 == 0) {
            y += kRowStep;
            x = 0;
        } else {
            x += kColumnStep;
        }
    }
    // The extra button takes the next free place: after 4 titles it is second in row two, after 3
    // titles it opens row two alone, because the loop has already moved on. No titles, no button.
    if (!titles.empty()) tagButtons.push_back(buttonSetup(x, y, "全部"));
    _scrollerView->setContentSize(Size{320, y + 460});
}

// One handler serves all the buttons and finds the tag from the sender's title. It holds the
// screen weakly, because the screen owns the button through tagButtons and the scroll view, and a
// strong pointer would close a cycle.
std::shared_ptr<Button> SearchDonationAddPeopleVC::buttonSetup(double x, double y, const std::string& title) {
    auto button = std::make_shared<Button>(Rect{x, y, 106, 36});
    button->setBackgroundImage(Image::named("share_numbg"), ControlState::Highlighted);
    button->setBackgroundImage(imageWithColor(Color::white()));
    button->setTitleColor(kRed);
    button->setTitle(title);
    button->titleLabel()->setFont(Font::named("FZLTXHJW--GB1-0", 16));
    std::weak_ptr<ViewController> weak = weak_from_this();
    button->addTarget(
        [weak](Control& sender) {
            if (auto self = std::static_pointer_cast<SearchDonationAddPeopleVC>(weak.lock()))
                self->tagButtonDidPressed(static_cast<Button&>(sender));
        },
        ControlEvents::TouchUpInside);
    _scrollerView->addSubview(button);
    return button;
}

// The visible title is the search word itself, so changing how a button reads changes what is
// searched. The "全部" button goes the same way and passes its own title.
void SearchDonationAddPeopleVC::tagButtonDidPressed(Button& button) {
    searchTag(button.titleForState(ControlState::Normal).value_or(""));
}

// The tag is set before the push, so the search screen has it when it appears. gotoSearchDonation
// opens the same screen without a tag.
void SearchDonationAddPeopleVC::searchTag(const std::string& tag) {
    auto search = SearchViewController::initWithNibName("SearchViewController");
    search->setSearchHotType(tag);
    if (auto* navigation = navigationController()) navigation->pushViewController(search, true);
}

void SearchDonationAddPeopleVC::gotoSearchDonation() {
    if (auto* navigation = navigationController())
        navigation->pushViewController(SearchViewController::initWithNibName("SearchViewController"), true);
}

// --- SearchStartViewController --------------------------------------------------------

SearchStartViewController::~SearchStartViewController() {
    // The table holds plain pointers to this object as data source and delegate. If something else
    // keeps the table longer, it must not call back into a destroyed screen. There is no table if
    // the view never loaded.
    if (_historyTableView) {
        _historyTableView->setDataSource(nullptr);
        _historyTableView->setDelegate(nullptr);
    }
}

// Loads the stored words on the first call and returns the kept list itself, so edits through the
// reference last in memory but reach storage only through saveKeywords.
std::vector<std::string>& SearchStartViewController::history() {
    if (!history_) history_ = loadKeywords(kHistoryRecordsKey);
    return *history_;
}

void SearchStartViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(kPageColour);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The button handlers copy this small function. It tries the weak pointer at the moment of the
    // tap and gives null once the screen is gone.
    auto self = [weak] { return std::static_pointer_cast<SearchStartViewController>(weak.lock()); };
    _tagsView = std::make_shared<View>(Rect{0, 0, 320, 90});
    auto heading = std::make_shared<Label>(Rect{10, 8, 100, 20});
    heading->setText("热门标签");
    heading->setFont(Font::system(14));
    _tagsView->addSubview(heading);
    for (long i = 0; i < static_cast<long>(kHotTags); ++i) {
        auto tag = std::make_shared<Button>(Rect{10 + 102.0 * static_cast<double>(i), 36, 96, 36});
        // Tags run from 1 to 3, and reloadTags finds the buttons by the same i + 1, so both places
        // must change together. The titles are still empty here; the reloadData at the end sets
        // them.
        tag->setTag(i + 1);
        tag->setTitleColor(kRed);
        tag->setBackgroundColor(Color::white());
        tag->addTarget(
            [self](Control& sender) {
                if (auto s = self()) s->searchTag(static_cast<Button&>(sender).titleForState(ControlState::Normal).value_or(""));
            },
            ControlEvents::TouchUpInside);
        _tagsView->addSubview(tag);
    }
    auto change = std::make_shared<Button>(Rect{200, 4, 50, 28});
    change->setTitle("换一换");
    change->setTitleColor(kRed);
    change->addTarget([self](Control&) { if (auto s = self()) s->changeTags(); }, ControlEvents::TouchUpInside);
    _tagsView->addSubview(change);
    auto all = std::make_shared<Button>(Rect{255, 4, 60, 28});
    all->setTitle("全部标签");
    all->setTitleColor(kRed);
    all->addTarget([self](Control&) { if (auto s = self()) s->showAllTags(); }, ControlEvents::TouchUpInside);
    _tagsView->addSubview(all);
    view()->addSubview(_tagsView);

    // The table leaves 44 points at the bottom for the clear button. With a view 480 points high
    // this part is 384, the table 340, and the button runs from 344 to 376.
    _historyView = std::make_shared<View>(Rect{0, 96, 320, view()->bounds().size.height - 96});
    _historyTableView = std::make_shared<TableView>(Rect{0, 0, 320, _historyView->bounds().size.height - 44},
                                                    TableViewStyle::Plain);
    _historyTableView->setBackgroundView(nullptr);
    _historyTableView->setDataSource(this);
    _historyTableView->setDelegate(this);
    _historyView->addSubview(_historyTableView);
    auto clear = std::make_shared<Button>(Rect{85, _historyView->bounds().size.height - 40, 150, 32});
    clear->setTitle("清除搜索记录");
    clear->setTitleColor(kRed);
    clear->addTarget(
        [self](Control&) {
            if (auto s = self()) {
                // clearHistory does not redraw, so the handler does; the redraw then hides the
                // empty history together with this button.
                s->clearHistory();
                s->reloadData();
            }
        },
        ControlEvents::TouchUpInside);
    _historyView->addSubview(clear);
    view()->addSubview(_historyView);
    // Stands last because it uses the tag view, the history view and the table made above.
    reloadData();
}

// Remembers the containing search screen without owning it. A null parent or one of another class
// gives null, and searchTag then does nothing.
void SearchStartViewController::didMoveToParentViewController(ViewController* parent) {
    _searchViewController = dynamic_cast<SearchViewController*>(parent);
}

void SearchStartViewController::reloadData() {
    // addHistoryRecord can be called before the view exists, when the views used below are still
    // null. The word is stored anyway and shows once viewDidLoad redraws.
    if (!isViewLoaded()) return;
    _historyView->setHidden(history().empty());
    _historyTableView->reloadData();
    reloadTags(tagIndex);
}

// Shows three tags from position start on, wrapping at the end: with 5 tags and start 3 the
// buttons show tags 3, 4 and 0. Fewer than three tags repeat. The test for an empty list also
// keeps the remainder from dividing by zero.
void SearchStartViewController::reloadTags(std::size_t start) {
    const auto& all = tags();
    for (std::size_t i = 0; i < kHotTags; ++i) {
        auto button = std::dynamic_pointer_cast<Button>(_tagsView->viewWithTag(static_cast<long>(i + 1)));
        if (!button) continue;
        button->setTitle(all.empty() ? std::string() : all[(i + start) % all.size()]);
    }
}

void SearchStartViewController::changeTags() {
    // The index simply grows and reloadTags wraps it: with 5 tags, the step from 3 to 6 shows tags
    // 1, 2 and 3. Later redraws keep the same three tags, as they start from this index.
    tagIndex += kHotTags;
    reloadTags(tagIndex);
}

// The list is wrapped in a navigation controller because its title and cancel button live in the
// navigation bar. The block and the tags are set before it is presented.
void SearchStartViewController::showAllTags() {
    auto list = TagsViewController::init();
    std::weak_ptr<ViewController> weak = weak_from_this();
    list->selectTagBlock = [weak](const std::string& tag) {
        if (auto self = std::static_pointer_cast<SearchStartViewController>(weak.lock())) self->searchTag(tag);
    };
    list->tags = tags();
    presentViewController(CustomedNavigationBarViewController::initWithRootViewController(list), true);
}

void SearchStartViewController::searchTag(const std::string& tag) {
    if (_searchViewController) _searchViewController->searchShare(tag);
}

// The word goes into the kept list first, then the whole list is saved, then drawn; the redraw
// also brings back the history part if it was hidden for lack of words.
void SearchStartViewController::addHistoryRecord(const std::string& keyword) {
    addKeyword(history(), keyword);
    saveKeywords(history(), kHistoryRecordsKey);
    reloadData();
}

// Both copies have to go: the stored words alone would leave the old ones on screen, the kept list
// alone would let them return when the history is next loaded.
void SearchStartViewController::clearHistory() {
    history().clear();
    UserDefaults::standard()->removeObjectForKey(kHistoryRecordsKey);
}

std::shared_ptr<TableViewCell> SearchStartViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = keywordCell(table, "historyCell", 1, TableViewCellSelectionStyle::None);
    // A negative row turns into a huge number in this cast, so the single comparison with the size
    // catches both ends. The same holds for the other row lookups below.
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->textLabel()->setText(row < history().size() ? history()[row] : "");
    return cell;
}

void SearchStartViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < history().size()) searchTag(history()[row]);
}

// --- TagsViewController -----------------------------------------------------------------

TagsViewController::~TagsViewController() {
    // As with the history table, the plain pointers to this object are taken back before it goes.
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void TagsViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("热门标签");
    auto background = std::make_shared<ImageView>(view()->bounds());
    // A view exactly 480 points high gets the short picture, any other height the tall one. The
    // table added later has a clear background, so the picture shows behind the rows.
    background->setImage(Image::named(view()->bounds().size.height == 480 ? "bg" : "bg-568h"));
    view()->addSubview(background);
    view()->sendSubviewToBack(background.get());
    std::weak_ptr<ViewController> weak = weak_from_this();
    navigationItem()->setRightBarButtonItem(
        BarButtonItem::initWithTitle("取消", BarButtonItemStyle::Plain, [weak](BarButtonItem&) {
            if (auto self = std::static_pointer_cast<TagsViewController>(weak.lock())) self->cancelButtonDidPressed();
        }));
    tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    tableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView->setBackgroundColor(Color::clear());
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
}

void TagsViewController::cancelButtonDidPressed() { dismissViewControllerAnimated(true); }

std::shared_ptr<TableViewCell> TagsViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = keywordCell(table, "tagCell", 1, TableViewCellSelectionStyle::Gray);
    const auto row = static_cast<std::size_t>(indexPath.row);
    cell->textLabel()->setText(row < tags.size() ? tags[row] : "");
    return cell;
}

// The block runs before the list is dismissed, while this screen still exists. A row outside the
// list, or no block, skips the search and only closes the list.
void TagsViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < tags.size() && selectTagBlock) selectTagBlock(tags[row]);
    dismissViewControllerAnimated(true);
}

}  // namespace kv

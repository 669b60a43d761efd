/*
 * Runs one channel's page: a table whose section 0 is a strip of share types that opens and
 * closes, and whose section 1 holds the share rows. The channel comes from the page's own record
 * or from the stored choice, and loadChannel asks for its header, rows and banners at once, in
 * whatever order they answer. Two generation counters tie an answer to the request that is still
 * wanted, so a late one is dropped before it touches the arrays the table reads. Pulling down
 * reloads the channel, pulling up appends older rows, and a type choice replaces the rows alone.
 * The table must exist before the first request, since the answers write to it.
 */
#include "Home/SharePlateViewController.h"

#include <algorithm>

#include "Foundation/ErrorText.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Home/ChannelPlateListModel.h"
#include "Home/HomePlateModel.h"
#include "Home/PlateChannelModel.h"
#include "Home/SharePlateTableViewCell.h"
#include "Home/TemplateModel.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Shell/AppDelegate.h"
#include "Shell/RVSideMenu.h"
#include "Shell/TavorTabBarController.h"
#include "Shell/UserModel.h"
#include "device/Analytics.h"
#include "foundation/UserDefaults.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"

namespace kv {
namespace {

constexpr const char* kFontName = "FZLTXHJW--GB1-0";
const Color kPageBackground = Color::rgb(245, 240, 235);
const Color kAccent = Color::rgb(232, 58, 22);
// Added to a type's index to make its button's tag, and taken off again in chooseTypeAction: the
// button at index 3 carries 2003.
constexpr long kTypeButtonTag = 2000;

}  // namespace

std::shared_ptr<SharePlateViewController> SharePlateViewController::init() {
    return std::make_shared<SharePlateViewController>();
}

SharePlateViewController::SharePlateViewController() = default;

// The tables and pull views are given this page as a plain pointer, which does not keep it alive.
// The links are cut here because such a view may still be held elsewhere when the page goes, and
// would then call into a destroyed object.
SharePlateViewController::~SharePlateViewController() {
    if (_tableView) {
        _tableView->setDataSource(nullptr);
        _tableView->setDelegate(nullptr);
    }
    if (_plateTable) {
        _plateTable->setDataSource(nullptr);
        _plateTable->setDelegate(nullptr);
    }
    if (_headerView) _headerView->setDelegate(nullptr);
    if (_footView) _footView->setDelegate(nullptr);
}

// Needs the page to be owned by a shared_ptr already, so it cannot be called from the constructor.
// That is why the requests start in viewDidLoad.
std::shared_ptr<SharePlateViewController> SharePlateViewController::self() {
    return std::static_pointer_cast<SharePlateViewController>(shared_from_this());
}

// The page's own record wins over the stored choice, so a page opened for one channel keeps to it
// when another is picked. Without a record the result can be empty, as on a first start, and
// callers must check for that.
std::optional<ChannelChoice> SharePlateViewController::channel() const {
    if (homePlateModel) return ChannelChoice::fromRecord(*homePlateModel);
    return ChannelChoice::stored();
}

// Null until a header has arrived, and again after a switch to another channel has emptied the
// array. Callers must allow for both.
std::shared_ptr<PlateChannelModel> SharePlateViewController::header() const {
    return _plateArray.empty() ? nullptr : _plateArray.front();
}

// --- Set-up ---------------------------------------------------------------------------------

std::shared_ptr<Button> SharePlateViewController::drawerButton(const Rect& frame) {
    auto drawer = std::make_shared<Button>(frame);
    auto icon = std::make_shared<ImageView>(Rect{0, 12, 20, 15});
    icon->setImage(Image::named("img_homeplate_itemnew.png"));
    drawer->addSubview(icon);
    drawer->setAccessibilityLabel("频道");
    return drawer;
}

// Builds the bar, the observers and the table before any request goes out, because the answers use
// the table at once. With a known channel the list of channels and the channel itself load side by
// side; without one the channel has to wait for that list.
void SharePlateViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(kPageBackground);

    // Left: the drawer button; right: search and publish.
    auto left = std::make_shared<View>(Rect{0, 0, 100, 40});
    auto drawer = drawerButton({10, 0, 40, 40});
    drawer->addTarget(weakCall(*this, &SharePlateViewController::openLeftSideViewController),
                      ControlEvents::TouchUpInside);
    left->addSubview(drawer);
    navigationItem()->setLeftBarButtonItem(BarButtonItem::initWithCustomView(left));
    auto right = std::make_shared<View>(Rect{0, 0, 100, 40});
    auto search = std::make_shared<Button>(Rect{20, 0, 40, 40});
    auto searchIcon = std::make_shared<ImageView>(Rect{20, 12, 17, 17});
    searchIcon->setImage(Image::named("img_homeplate_searchnew.png"));
    search->addSubview(searchIcon);
    search->setAccessibilityLabel("搜索");
    search->addTarget(weakCall(*this, &SharePlateViewController::searchBarAction),
                      ControlEvents::TouchUpInside);
    auto publish = std::make_shared<Button>(Rect{60, 0, 80, 40});
    auto publishIcon = std::make_shared<ImageView>(Rect{20, 12, 17, 17});
    publishIcon->setImage(Image::named("img_plate_creat.png"));
    publish->addSubview(publishIcon);
    publish->setAccessibilityLabel("发布");
    publish->addTarget(weakCall(*this, &SharePlateViewController::publishActionSheet),
                       ControlEvents::TouchUpInside);
    right->addSubview(search);
    right->addSubview(publish);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(right));

    _selectNum = 0;
    _isSelected = true;

    // The set goes with this screen, so the handlers never outlive it. Only
    // the tab's own page answers the drawer: a channel opened from the grid
    // on the same stack would push a second page for one tap.
    observers_.observe("showChooseView", [this](const Notification&) {
        if (!homePlateModel) showChooseView();
    });
    observers_.observe("hideDrawViewandRefrash", [this](const Notification&) {
        if (!homePlateModel) hideDrawViewandRefrash();
    });
    observers_.observe("showLoveViewController", [this](const Notification&) {
        if (!homePlateModel) showLoveViewController();
    });
    observers_.observe("showAboutViewController", [this](const Notification&) {
        if (!homePlateModel) showAboutViewController();
    });

    const Rect bounds = view()->bounds();
    _tableView = std::make_shared<TableView>(Rect{0, 0, bounds.size.width, bounds.size.height - 110},
                                             TableViewStyle::Plain);
    _tableView->setBackgroundColor(Color::clear());
    _tableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    _tableView->setDataSource(this);
    _tableView->setDelegate(this);
    view()->addSubview(_tableView);

    _smileView = std::make_shared<ImageView>(Rect{120, 280, 78, 97});
    _smileView->setHidden(true);
    view()->addSubview(_smileView);

    // Stays up until the share list answers, whether it succeeds or fails, or until endLoading
    // runs after a banner failure or a first start without channels.
    ProgressOverlay::showAddedTo(*view(), true);
    _imageArray = {"img_home_plate11", "img_home_plate22", "img_home_plate66",
                   "img_home_plate44", "img_home_plate33", "img_home_plate55",
                   "img_home_plate55", "img_home_plate55", "img_home_plate55"};

    // The page may be closed before an answer comes. Each callback therefore holds a weak pointer
    // and locks it first, so a request neither keeps the page alive nor calls into a dead one.
    std::weak_ptr<SharePlateViewController> weak = self();
    if (const auto choice = channel()) {
        // This answer feeds the chooser and the tab badges only; the channel below does not wait
        // for it, so a failure here leaves the rows unaffected.
        HomePlateModel::requestHomePlateList("", "", [weak](const auto& list, bool ok) {
            auto page = weak.lock();
            if (!page) return;
            page->_channelsFailed = !ok;
            if (ok) page->_dataArray.insert(page->_dataArray.end(), list.begin(), list.end());
            page->chooserAnswered();
            if (!ok) return;
            if (!list.empty()) page->lightBadges(*list.front());
        });
        setTitle("首页");
        loadChannel(choice->channelCode, choice->channelId, LoadStart::SetUp);
    } else {
        // First start: the first channel becomes the choice and is loaded at once.
        HomePlateModel::requestHomePlateList("", "", [weak](const auto& list, bool ok) {
            auto page = weak.lock();
            if (!page) return;
            page->_channelsFailed = !ok;
            page->_dataArray.insert(page->_dataArray.end(), list.begin(), list.end());
            page->chooserAnswered();
            if (!ok || list.empty()) {
                // No channel to show: nothing more to wait for.
                page->endLoading();
                return;
            }
            const ChannelChoice first = ChannelChoice::fromRecord(*list.front());
            // Stored before the load because channel() reads the choice back later. Without it a
            // pull down or a request for more rows would find no channel and end at once.
            first.store();
            page->lightBadges(*list.front());
            page->loadChannel(first.channelCode, first.channelId, LoadStart::SetUp);
        });
    }
}

void SharePlateViewController::viewWillAppear(bool animated) {
    // The flag is true from just before the page appears until it begins to disappear;
    // viewWillDisappear clears it. The analytics begin and end calls form the same pair, so both
    // must use the same page name.
    UserDefaults::standard()->setBool(true, kHaveEnterSharePlateViewControllerKey);
    ViewController::viewWillAppear(animated);
    Analytics::shared()->beginLogPageView("SharePlateView");
}

void SharePlateViewController::viewWillDisappear(bool animated) {
    UserDefaults::standard()->setBool(false, kHaveEnterSharePlateViewControllerKey);
    ViewController::viewWillDisappear(animated);
    Analytics::shared()->endLogPageView("SharePlateView");
}

// Turns badges on but never off, so a count that has dropped to zero leaves a lit badge as it is.
// The first three counts for tab 3 must be above zero, while applyStarNum lights it for any number
// other than zero. Nothing happens while there is no tab bar.
void SharePlateViewController::lightBadges(const HomePlateModel& plate) {
    auto tab = AppDelegate::shared()->tab();
    if (!tab || !tab->tabBar()) return;
    auto number = [](const std::optional<std::string>& text) {
        return Value(text.value_or("")).integerValue();
    };
    if (number(plate.unreadMsgNum) > 0) tab->tabBar()->changeBadgeViewHidden(false, 2);
    if (number(plate.waitStarNum) > 0 || number(plate.waitToSendNum) > 0 || number(plate.waitShareNum) > 0 ||
        number(plate.applyStarNum) != 0) {
        tab->tabBar()->changeBadgeViewHidden(false, 3);
    }
}

// --- Loading a channel ----------------------------------------------------------------------

std::string SharePlateViewController::selectedSectionCode() const {
    // Gives the code of the chosen type for pulls down and for more rows. Indexes 0 and 1 give an
    // empty text, and so does an index past the end, because a newer header may hold fewer
    // sections than the one the choice was made from: with 4 sections, 3 gives a code and 4 does
    // not.
    auto plate = header();
    if (_selectNum < 2 || !plate) return {};
    const Array& sections = plate->sections();
    if (static_cast<std::size_t>(_selectNum) >= sections.size()) return {};
    return sections[static_cast<std::size_t>(_selectNum)]["code"].stringValue();
}

// The three requests of one load pass the same number, so a load that fails in several places
// shows one tip. If load 5 loses its header and then its rows, the first call records 5 and the
// second returns.
void SharePlateViewController::tellFailure(unsigned load) {
    if (failureTold_ == load) return;
    failureTold_ = load;
    Tool::showTipsOnViewWithText(kGeneralErrorText);
}

// The table keeps the view it was last given, so this has to run again after the banners or the
// channel header change; reloadData alone would leave the old panel in place.
void SharePlateViewController::rebuildTableHeader() {
    _tableView->setTableHeaderView(tableViewHeaderViewWithTemplateArray(_bannerArray, *_tableView));
}

// Starts the three requests of a channel. The header and the banners share one generation number
// and the rows have their own, because a type choice or a request for more rows replaces only the
// row request and must not discard a header or banners still on their way.
void SharePlateViewController::loadChannel(const std::string& code, const std::string& channelId,
                                           LoadStart start) {
    // SetUp is started from viewDidLoad with the arrays still empty, so its answers are appended.
    // The other starts replace what is shown, and do so only once a good answer is in.
    const bool replace = start != LoadStart::SetUp;
    // Another channel: nothing of the one shown may stay above or below its rows,
    // whatever its requests answer.
    const bool switching = replace && channelId != loadedChannelId;
    // Must follow the comparison above, which needs the channel shown until now. It is set with
    // the request and not with the answer, so picking the same channel again in the drawer while
    // it loads starts no second load.
    loadedChannelId = channelId;
    // Raising both counters makes all earlier requests stale at once: an answer holding 4 is
    // ignored when the page has moved on to 5.
    const unsigned headerGeneration = ++headerGeneration_;
    const unsigned listGeneration = ++listGeneration_;
    loadingList_ = true;
    if (switching) {
        _plateArray.clear();
        _bannerArray.clear();
        _shareListArray.clear();
        rebuildTableHeader();
        // The row count must follow the emptied array straight away. cellForRow and heightForRow
        // read with at(), which throws if the table still asks for a row that is gone.
        _tableView->reloadData();
    }
    std::weak_ptr<SharePlateViewController> weak = self();
    const std::string userId = UserModel::sharedUser()->userId().value_or("");

    PlateChannelModel::requestPlateChannelInfo(
        code, userId, [weak, replace, switching, headerGeneration](const auto& list, bool ok) {
            auto page = weak.lock();
            if (!page || headerGeneration != page->headerGeneration_) return;
            if (ok) {
                // Cleared here and not before the request, so a failed refresh of the same channel
                // keeps the header on screen.
                if (replace) page->_plateArray.clear();
                page->_plateArray.insert(page->_plateArray.end(), list.begin(), list.end());
            } else {
                // The header shown stays (a switch has already dropped another channel's).
                page->tellFailure(headerGeneration);
            }
            // Marked on failure too, as it means answered, not succeeded. Header and banners may
            // come in either order, and the later one builds the panel: if the banners of load 4
            // came first, the test below sees 4 and rebuilds; if the header came first, the banner
            // answer does it.
            page->headerAnswered_ = headerGeneration;
            // The banners of this load came (or failed) first, or the header shows no
            // channel yet: the panel is built again from this header.
            if (page->bannersGeneration_ == headerGeneration || switching) page->rebuildTableHeader();
            page->_tableView->reloadData();
        });

    // A pull down keeps the chosen type. The other starts send an empty section, since an index
    // chosen among one channel's sections means nothing in another's.
    const std::string section = start == LoadStart::PullDown ? selectedSectionCode() : std::string();
    ChannelPlateListModel::requestPlateChannelListInfo(
        channelId, "", section, [weak, replace, listGeneration, headerGeneration](const auto& rows, bool ok) {
            auto page = weak.lock();
            if (!page || listGeneration != page->listGeneration_) return;
            ProgressOverlay::hideFor(*page->view(), true);
            page->loadingList_ = false;
            if (ok) {
                if (replace) page->_shareListArray.clear();
                page->_shareListArray.insert(page->_shareListArray.end(), rows.begin(), rows.end());
                page->_tableView->reloadData();
            } else {
                // Passes the header's number although this is the row answer, because tellFailure
                // counts loads by it. The two counters drift apart: after one load and one request
                // for more rows they may stand at 6 and 7, and the row number would let a second
                // tip through.
                page->tellFailure(headerGeneration);
            }
            // The banner answer places the pull views; should it never come the
            // list must not stay loading.
            page->doneLoadingTableViewData();
        });

    TemplateModel::fetchPlateTemplatesWithChannel(
        channelId, [weak, start, headerGeneration](const std::optional<Error>& error, const auto& templates) {
            auto page = weak.lock();
            if (!page || headerGeneration != page->headerGeneration_) return;
            page->bannersGeneration_ = headerGeneration;
            if (error) {
                page->tellFailure(headerGeneration);
                // The banners shown stay (a switch has already dropped another
                // channel's); the panel shows this load's header.
                if (page->headerAnswered_ == headerGeneration) {
                    page->rebuildTableHeader();
                    page->_tableView->reloadData();
                }
                // A first load without banners still gets its pull views, so a pull can retry.
                if (!page->_headerView) page->setHeaderViewLoading();
                if (!page->_footView) page->setFooterViewLoading();
                page->endLoading();
                return;
            }
            page->_bannerArray = templates;
            // These two starts get fresh pull views above and below the table. After a pull down
            // or a drawer pick the upper view stays, as it may be the one showing the pull, so
            // only the lower one is placed anew and both are told that loading has ended.
            if (start == LoadStart::SetUp || start == LoadStart::ChooserConfirm) {
                page->setHeaderViewLoading();
                page->setFooterViewLoading();
            } else {
                page->setFooterViewLoadingMore();
                page->doneLoadingTableViewData();
            }
            page->rebuildTableHeader();
            page->_tableView->reloadData();
        });
}

// Takes down all signs of loading together. The flag matters as much as the overlay: while it is
// set, loadMoreWishList turns down every request.
void SharePlateViewController::endLoading() {
    ProgressOverlay::hideFor(*view(), true);
    loadingList_ = false;
    doneLoadingTableViewData();
}

void SharePlateViewController::hideDrawViewandRefrash() {
    // A channel opened from the grid may stand above this page: the picked
    // channel is shown here, not changed out of sight under it.
    if (auto* stack = navigationController(); stack && stack->topViewController().get() != this)
        stack->popToViewController(this, true);
    // The index belongs to the former channel's sections. Left standing, a later request for more
    // rows could send the code found at that index in the new channel.
    _selectNum = 0;
    setTitle("首页");
    const auto choice = channel();
    // Reload only when the picked channel is not the one already shown.
    if (!choice || choice->channelId == loadedChannelId) return;
    // Shown only after the checks above, because it is the answers to loadChannel that take it
    // down again.
    ProgressOverlay::showAddedTo(*view(), true);
    loadChannel(choice->channelCode, choice->channelId, LoadStart::DrawerPick);
}

// With no channel there will be no answer, so the pull view has to be released here. If the stored
// choice has changed since the last load, loadChannel sees a different id and treats this pull as
// a switch, emptying the page first.
void SharePlateViewController::refrashWishList() {
    const auto choice = channel();
    if (!choice) {
        doneLoadingTableViewData();
        return;
    }
    loadChannel(choice->channelCode, choice->channelId, LoadStart::PullDown);
}

void SharePlateViewController::loadMoreWishList() {
    const auto choice = channel();
    // An empty list has no last row to continue from, and a list request still running would make
    // a second one ask from the same row and append the same shares twice. In each case the pull
    // view is released, as no answer will do it.
    if (_shareListArray.empty() || !choice || loadingList_) {
        doneLoadingTableViewData();
        return;
    }
    const unsigned generation = ++listGeneration_;
    loadingList_ = true;
    std::weak_ptr<SharePlateViewController> weak = self();
    // The last row's updateTm says where to continue. After a failure the rows are unchanged, so
    // the next pull asks from the same point.
    ChannelPlateListModel::requestPlateChannelListInfo(
        choice->channelId, _shareListArray.back()->updateTm, selectedSectionCode(),
        [weak, generation](const auto& rows, bool ok) {
            auto page = weak.lock();
            // A reload or a type choice made meanwhile has raised the counter. Appending these
            // rows then would mix two lists.
            if (!page || generation != page->listGeneration_) return;
            page->loadingList_ = false;
            if (ok) {
                page->_shareListArray.insert(page->_shareListArray.end(), rows.begin(), rows.end());
                page->_tableView->reloadData();
                // The footer is placed by the content height, so it has to move below the rows
                // just added.
                page->setFooterViewLoadingMore();
            }
            page->doneLoadingTableViewData();
        });
}

// The presence of key "0" means the strip is open; its value is not read. heightForRow turns it
// into 40 or 0 and typeRow into buttons or an empty cell, so reloading section 0 is enough and the
// share rows stay untouched.
void SharePlateViewController::typBtnAction() {
    if (_tempDic.contains("0")) {
        _tempDic.remove("0");
    } else {
        _tempDic.set("0", "1");
    }
    _tableView->reloadSections({0}, TableViewRowAnimation::Automatic);
}

void SharePlateViewController::chooseTypeAction(long tag) {
    _selectNum = tag - kTypeButtonTag;
    // The buttons exist only while the strip is open, so this toggle closes it, and the reload
    // draws the new choice when it is opened again.
    typBtnAction();
    const auto choice = channel();
    if (!choice) return;
    std::string section;
    if (auto plate = header();
        plate && _selectNum > 0 && static_cast<std::size_t>(_selectNum) < plate->sections().size()) {
        section = plate->sections()[static_cast<std::size_t>(_selectNum)]["code"].stringValue();
    }
    // Does not wait for a running list request: raising the counter makes that one stale, so the
    // last type tapped wins.
    const unsigned generation = ++listGeneration_;
    loadingList_ = true;
    std::weak_ptr<SharePlateViewController> weak = self();
    ChannelPlateListModel::requestPlateChannelListInfo(choice->channelId, "", section,
                                                       [weak, generation](const auto& rows, bool ok) {
                                                           auto page = weak.lock();
                                                           if (!page || generation != page->listGeneration_)
                                                               return;
                                                           page->loadingList_ = false;
                                                           if (ok) {
                                                               // Replaces the rows instead of appending, since they
                                                               // belong to another type. On failure the former rows
                                                               // stay.
                                                               page->_shareListArray = rows;
                                                               page->_tableView->reloadData();
                                                               page->setFooterViewLoadingMore();
                                                           }
                                                           page->doneLoadingTableViewData();
                                                       });
}

// --- Pull views -------------------------------------------------------------------------------

void SharePlateViewController::setHeaderViewLoading() {
    // Any earlier view is removed first, or two would lie on top of each other. The new one is as
    // tall as the table and ends where the content starts: for a table 400 high it runs from -400
    // to 0, so it shows only when the table is pulled down.
    if (_headerView) _headerView->removeFromSuperview();
    const Rect table = _tableView->frame();
    _headerView = CPullHeaderViewController::initWithFrame(
        Rect{0, -table.size.height, view()->bounds().size.width, table.size.height});
    _headerView->setDelegate(this);
    _tableView->addSubview(_headerView);
}

void SharePlateViewController::setFooterViewLoading() {
    // Places the footer below long content with a further 140, or at the table's lower edge when
    // the content is shorter. With a table 400 high, content of 900 gives 1040 and content of 300
    // gives 400, which keeps it out of sight in a short list.
    if (_footView) _footView->removeFromSuperview();
    const Rect table = _tableView->frame();
    const double content = _tableView->contentSize().height;
    const double y = content > table.size.height ? content + 140 : table.size.height;
    _footView =
        CPullFooterViewController::initWithFrame(Rect{0, y, view()->bounds().size.width, table.size.height});
    _footView->setDelegate(this);
    _tableView->addSubview(_footView);
}

// Like setFooterViewLoading but without the extra 140: for a table 400 high, content of 900 gives
// 900. The height is measured once, at the call, so this must be called again whenever rows are
// added or replaced.
void SharePlateViewController::setFooterViewLoadingMore() {
    if (_footView) _footView->removeFromSuperview();
    const Rect table = _tableView->frame();
    const double content = _tableView->contentSize().height;
    const double y = content > table.size.height ? content : table.size.height;
    _footView =
        CPullFooterViewController::initWithFrame(Rect{0, y, view()->bounds().size.width, table.size.height});
    _footView->setDelegate(this);
    _tableView->addSubview(_footView);
}

// Tells both pull views, whichever one started the load, and may be called before they exist. Each
// path that ends or refuses a load has to come through here, or a pulled view would go on showing
// that it loads.
void SharePlateViewController::doneLoadingTableViewData() {
    if (_headerView) _headerView->quvoRefreshScrollViewDataSourceDidFinishedLoading(*_tableView);
    if (_footView) _footView->quvoRefreshScrollViewDataSourceDidFinishedLoading(*_tableView);
}

// The pull views learn of scrolling and release through this page. When one of them decides that a
// pull counts, it calls back into the two trigger methods below, which start the request.
void SharePlateViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (_headerView) _headerView->quvoRefreshScrollViewDidScroll(scrollView);
    if (_footView) _footView->quvoRefreshScrollViewDidScroll(scrollView);
}

void SharePlateViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
    if (_headerView) _headerView->quvoRefreshScrollViewDidEndDragging(scrollView);
    if (_footView) _footView->quvoRefreshScrollViewDidEndDragging(scrollView);
}

void SharePlateViewController::quvoRefreshTableHeaderDidTriggerRefresh(CPullHeaderViewController&) {
    refrashWishList();
}

void SharePlateViewController::loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController&) {
    loadMoreWishList();
}

// --- Table -------------------------------------------------------------------------------------

long SharePlateViewController::numberOfSections(TableView& table) {
    // The chooser and the main table share this data source and are told apart by address. While
    // there is no chooser, _plateTable is null and matches no table, so the main branch is taken.
    return &table == _plateTable.get() ? 1 : 2;
}

long SharePlateViewController::numberOfRows(TableView& table, long section) {
    if (&table == _plateTable.get()) return 1;
    // The strip's row is always counted, even when closed; it is hidden by a height of 0, so
    // opening it changes no row count.
    return section == 0 ? 1 : static_cast<long>(_shareListArray.size());
}

double SharePlateViewController::heightForRow(TableView& table, const IndexPath& indexPath) {
    // Whole-number division: 70 for each full group of three channels and 70 more. Seven channels
    // give 2 * 70 + 70 = 210, six give the same, and an empty list gives 70.
    if (&table == _plateTable.get()) return static_cast<double>(_dataArray.size() / 3) * 70 + 70;
    if (indexPath.section == 0) return _tempDic.contains("0") ? 40 : 0;
    const auto& row = _shareListArray.at(static_cast<std::size_t>(indexPath.row));
    // The test for "8" must agree with the one in cellForRow, or a sale cell would be squeezed
    // into an ordinary row's height.
    return row->donationType == "8" ? PrialprodTableViewCell::kRowHeight
                                    : SharePlateTableViewCell::kRowHeight;
}

std::string SharePlateViewController::itemForRow(TableView& table, const IndexPath& indexPath) {
    if (&table == _plateTable.get()) return "chooser";
    if (indexPath.section == 0) return "types";
    // Gives an empty name for a row outside the list, unlike heightForRow and cellForRow, which
    // throw. The share's id is used instead of the position, so the name stays with the share when
    // rows move.
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= _shareListArray.size()) return {};
    return "share:" + _shareListArray[static_cast<std::size_t>(indexPath.row)]->shareId;
}

std::shared_ptr<TableViewCell> SharePlateViewController::cellForRow(TableView& table,
                                                                    const IndexPath& indexPath) {
    if (&table == _plateTable.get()) return chooserRow(table);
    if (indexPath.section == 0) return typeRow(table);
    const auto& row = _shareListArray.at(static_cast<std::size_t>(indexPath.row));
    if (row->donationType == "8") {
        // The two cell classes have separate reuse names, so a spare cell of one is not handed out
        // for the other. The cast gives null when there is no spare, and a new cell is made;
        // setItem then fills new and reused cells alike.
        auto cell =
            std::dynamic_pointer_cast<PrialprodTableViewCell>(table.dequeueReusableCell("HomeListTable"));
        if (!cell) cell = PrialprodTableViewCell::PrialprodTableViewCellNib("HomeListTable");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
        cell->setItem(row);
        return cell;
    }
    auto cell =
        std::dynamic_pointer_cast<SharePlateTableViewCell>(table.dequeueReusableCell("HomePlateTable"));
    if (!cell) cell = SharePlateTableViewCell::SharePlateTableViewCellNib("HomePlateTable");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::clear());
    cell->setItem(row);
    return cell;
}

std::shared_ptr<TableViewCell> SharePlateViewController::typeRow(TableView& table) {
    auto cell = table.dequeueReusableCell("HomePlateTableTap");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "HomePlateTableTap");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::clear());
    // A reused cell still holds the strip of its last use, which would show through under the new
    // one. The loop runs over a copy because removing a view changes the list being walked.
    for (const auto& subview : std::vector<std::shared_ptr<View>>(cell->contentView()->subviews()))
        subview->removeFromSuperview();
    auto plate = header();
    if (!plate || !_tempDic.contains("0")) return cell;
    const Array& sections = plate->sections();
    auto strip = std::make_shared<ScrollView>(Rect{0, 0, 320, 40});
    // Wide enough for the last button: eight sections give 680, and the eighth button ends at 80 *
    // 7 - 25 + 70 = 605.
    strip->setContentSize(Size{85.0 * static_cast<double>(sections.size()), 40});
    strip->setPagingEnabled(true);
    strip->setShowsHorizontalScrollIndicator(false);
    strip->setDelegate(this);
    std::weak_ptr<SharePlateViewController> weak = self();
    for (std::size_t i = 0; i < sections.size(); ++i) {
        // The first button is narrower, so the others start from a shifted grid that keeps gaps of
        // 10: index 0 covers 10 to 45, index 1 covers 55 to 125, index 2 covers 135 to 205.
        const Rect frame = i == 0 ? Rect{10, 6, 35, 30} : Rect{80.0 * static_cast<double>(i) - 25, 6, 70, 30};
        auto button = std::make_shared<Button>(frame);
        button->setTitle(sections[i]["name"].stringValue());
        button->titleLabel()->setFont(Font::named(kFontName, 13));
        button->layer()->setCornerRadius(4);
        button->layer()->setBorderWidth(1);
        const bool selected = static_cast<long>(i) == _selectNum;
        button->setBackgroundColor(selected ? Color::rgb(250, 215, 208) : Color::white());
        button->layer()->setBorderColor(selected ? kAccent : Color::white(0.8));
        button->setTitleColor(selected ? kAccent : Color::black());
        button->setTag(kTypeButtonTag + static_cast<long>(i));
        // Each type button is its type's choice, however it is drawn.
        button->setItem("type:" + sections[i]["name"].stringValue());
        button->addTarget(
            [weak](Control& sender) {
                if (auto page = weak.lock()) page->chooseTypeAction(sender.tag());
            },
            ControlEvents::TouchUpInside);
        strip->addSubview(button);
    }
    cell->contentView()->addSubview(strip);
    return cell;
}

void SharePlateViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    if (&table != _tableView.get() || indexPath.section != 1) return;
    // The cast also catches a negative row, which becomes a huge number and fails the test.
    if (static_cast<std::size_t>(indexPath.row) >= _shareListArray.size()) return;
    // Holds the record itself, not its position, because the list may be reloaded while the
    // authorisation is pending.
    const auto row = _shareListArray[static_cast<std::size_t>(indexPath.row)];
    std::weak_ptr<SharePlateViewController> weak = self();
    // Should the block run more than once, only the first success opens a detail page. The flag is
    // shared so that copies of the block see the same value, and a refusal does not set it, so a
    // later success still works.
    auto opened = std::make_shared<bool>(false);
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, row, opened](bool ok) {
            auto page = weak.lock();
            if (!ok || !page || *opened) return;
            *opened = true;
            auto share = std::make_shared<DonationModel>();
            share->itemLocalID = row->shareId;
            std::shared_ptr<ViewController> detail;
            // Type "8" has its own detail page. The other types share one, told by its detail type
            // whether it shows an auction ("9") or an ordinary share (0).
            if (row->donationType == "8") {
                detail = SellShareVC::initWithItemModel(share);
            } else {
                auto more = moreShareDetailViewController::initWithItemModel(share);
                more->setShareDetailType(
                    row->donationType == "9" ? BaseCommentViewController::kAuctionDetailType : 0);
                detail = more;
            }
            if (auto* navigation = page->navigationController()) navigation->pushViewController(detail, true);
        },
        view());
}

// --- Bar actions -------------------------------------------------------------------------------

void SharePlateViewController::openLeftSideViewController() {
    // Does nothing when the page has no side menu around it.
    if (auto menu = sideMenuViewController(*this)) menu->presentLeftViewController();
}

}  // namespace kv

/*
 * Runs the discovery page: a table of articles and activities with a carousel above it, pulling to
 * refresh, loading further pages and opening the tapped entry. The rows are drawn from
 * `discoveryArray`, which the list requests fill, and `loading` lets only one of these requests
 * run at a time. The first answer creates the table, attaches the pull views and then asks for the
 * carousel. Later answers change the array first, then reload the table and place the footer, and
 * last end the loading state. Replies hold the page weakly and do nothing once it is gone.
 */
#include "Home/DiscoveryViewController.h"

#include "Foundation/CycleScrollView.h"
#include "Foundation/NetController.h"
#include "Home/ActivityDetailViewController.h"
#include "Home/ShareInfonewViewController.h"
#include "Home/TemplateCarousel.h"
#include "Home/TemplateModel.h"
#include "Home/TemplateRouter.h"
#include "Shell/UserModel.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv {

DiscoveryViewController::DiscoveryViewController() { setTitle("爱在当下"); }

// The table keeps plain pointers to this page as its data source and delegate. It is shared and
// may outlive the page, so the links are cut here before they dangle.
DiscoveryViewController::~DiscoveryViewController() {
    pulls_.detach();
    if (discoveryTable) {
        discoveryTable->setDataSource(nullptr);
        discoveryTable->setDelegate(nullptr);
    }
}

// Works only while a shared pointer owns the page, so it must not be called from the constructor
// or the destructor.
std::shared_ptr<DiscoveryViewController> DiscoveryViewController::self() {
    return std::static_pointer_cast<DiscoveryViewController>(shared_from_this());
}

void DiscoveryViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("爱在当下");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    ProgressOverlay::showAddedTo(*view(), true);
    loading = true;
    std::weak_ptr<DiscoveryViewController> weak = self();
    DiscoveryModel::requestDiscoveryList("", [weak](const auto& list, const std::optional<Error>& error) {
        auto page = weak.lock();
        if (!page) return;
        ProgressOverlay::hideFor(*page->view(), true);
        // On failure the list is empty, so this adds nothing and the table below starts without
        // rows.
        page->discoveryArray.insert(page->discoveryArray.end(), list.begin(), list.end());
        // Even a failed first page gets its table, so a pull can try again.
        page->drawTableView();
        page->pulls_.attachHeader(*page->discoveryTable, page->view()->bounds().size.width);
        page->placeFooter(true);
        // Cleared before the error is looked at, so a pull can start a new request on either path.
        page->loading = false;
        if (error) {
            // The carousel is not requested after a failure; refrashWishList makes up for it once
            // a refresh succeeds.
            page->loadFailed(*error);
            return;
        }
        page->loadTemplateDataFromNet();
    });
}

void DiscoveryViewController::drawTableView() {
    // Keeps a single table: a second call changes nothing, and the pull views stay attached to the
    // table they were given.
    if (discoveryTable) return;
    discoveryTable = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    discoveryTable->setBackgroundColor(Color::clear());
    discoveryTable->setAutoresizingMask(Autoresizing::FlexibleSize);
    discoveryTable->setSeparatorStyle(TableViewSeparatorStyle::None);
    discoveryTable->setDataSource(this);
    discoveryTable->setDelegate(this);
    view()->addSubview(discoveryTable);
}

// Reads the table's measured sizes, so the table must exist and have been reloaded. The 140 equals
// the height of the carousel header, which is not yet in place when the first page is laid out.
double DiscoveryViewController::setFrameAboutFooterView() const {
    return TablePullViews::footerY(discoveryTable->contentSize().height, discoveryTable->frame().size.height, 140);
}

double DiscoveryViewController::setFrameAboutFooterViewMore() const {
    return TablePullViews::footerY(discoveryTable->contentSize().height, discoveryTable->frame().size.height);
}

void DiscoveryViewController::placeFooter(bool firstPage) {
    // The reload comes first because the footer's position is worked out from the content height,
    // which would otherwise still belong to the old rows.
    discoveryTable->reloadData();
    pulls_.placeFooter(*discoveryTable, view()->bounds().size.width,
                       firstPage ? setFrameAboutFooterView() : setFrameAboutFooterViewMore());
}

// The common end of refreshes, further pages and failures. Each path has to come through here, or
// `loading` stays set and later pulls return at once.
void DiscoveryViewController::doneLoadingTableViewData() {
    loading = false;
    if (discoveryTable) pulls_.finishLoading(*discoveryTable);
}

void DiscoveryViewController::loadFailed(const Error& error) {
    doneLoadingTableViewData();
    // Kept as a member besides being shown, so the last message can still be read after the toast
    // has gone.
    shownError = error.localizedDescription;
    Toast::show(*view(), shownError, 1.5);
}

void DiscoveryViewController::refrashWishList() {
    if (loading) return;
    loading = true;
    std::weak_ptr<DiscoveryViewController> weak = self();
    DiscoveryModel::requestDiscoveryList("", [weak](const auto& list, const std::optional<Error>& error) {
        auto page = weak.lock();
        if (!page) return;
        if (error) {
            // The rows already shown stay as they are; only a successful refresh replaces them.
            page->loadFailed(*error);
            return;
        }
        page->discoveryArray.assign(list.begin(), list.end());
        page->placeFooter(false);
        page->doneLoadingTableViewData();
        // The carousel follows a refresh too, when the first load could not show it.
        if (!page->tableViewHeaderView) page->loadTemplateDataFromNet();
    });
}

// Continues from the creation time of the last row. With 20 rows loaded, the twentieth row's
// `createTm` is sent and the answer is added behind it as rows 21 and up. Without rows the text is
// empty, which asks for the first page, as a refresh does.
void DiscoveryViewController::loadMoreWishList() {
    if (loading) return;
    loading = true;
    // Copied before the request starts, so later changes to the array do not affect it.
    const std::string minTm = discoveryArray.empty() ? std::string() : discoveryArray.back()->createTm;
    std::weak_ptr<DiscoveryViewController> weak = self();
    DiscoveryModel::requestDiscoveryList(minTm, [weak](const auto& list, const std::optional<Error>& error) {
        auto page = weak.lock();
        if (!page) return;
        if (error) {
            page->loadFailed(*error);
            return;
        }
        page->discoveryArray.insert(page->discoveryArray.end(), list.begin(), list.end());
        page->placeFooter(false);
        page->doneLoadingTableViewData();
    });
}

// --- Carousel ------------------------------------------------------------------------------------

void DiscoveryViewController::loadTemplateDataFromNet() {
    std::weak_ptr<DiscoveryViewController> weak = self();
    TemplateModel::fetchHomeNetTemplatesWithType(
        "INFO", "", [weak](const std::optional<Error>& error, const std::vector<std::shared_ptr<TemplateModel>>& list) {
            auto page = weak.lock();
            // An error leaves the header as it is, so a failed request does not take away a
            // carousel already shown.
            if (!page || error || !page->discoveryTable) return;
            if (list.empty()) {
                // Resetting the member as well as the table's header matters: refrashWishList sees
                // it empty and asks for the carousel again at the next refresh.
                page->tableViewHeaderView.reset();
                page->discoveryTable->setTableHeaderView(nullptr);
                return;
            }
            page->discoveryTable->setTableHeaderView(page->tableViewHeaderViewWithTemplateArray(list));
        });
}

// Builds a new header for each call and remembers it in `tableViewHeaderView`, which also marks
// the carousel as loaded for refrashWishList.
std::shared_ptr<View> DiscoveryViewController::tableViewHeaderViewWithTemplateArray(
    const std::vector<std::shared_ptr<TemplateModel>>& list) {
    tableViewHeaderView = std::make_shared<View>(Rect{0, 0, discoveryTable->frame().size.width, 140});
    std::weak_ptr<DiscoveryViewController> weak = self();
    // The page owns the header, and through it the carousel with this callback. A strong pointer
    // here would close a circle and keep the page alive for good.
    auto carousel = makeTemplateCarousel(Rect{0, 0, 320, 140}, list, [weak](const auto& templateModel) {
        if (auto page = weak.lock()) page->handelTemplateTapActionWithTamplateModel(templateModel);
    });
    bannerPanelView = carousel->scrollView;
    tableViewHeaderView->addSubview(carousel);
    return tableViewHeaderView;
}

void DiscoveryViewController::handelTemplateTapActionWithTamplateModel(
    const std::shared_ptr<TemplateModel>& templateModel) {
    TemplateRouter::route(templateModel, self(), TemplateCallerProfile::discovery());
}

// --- Rows ----------------------------------------------------------------------------------------

std::string DiscoveryViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    // The negative test must come before the cast, since a negative row would turn into a huge
    // unsigned number. A row outside the array has an empty key; type "1" with id "57" gives
    // "discovery:1:57".
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= discoveryArray.size()) return {};
    const auto& entry = discoveryArray[static_cast<std::size_t>(indexPath.row)];
    // Activities and articles share one list; the kind keeps their ids apart.
    return "discovery:" + entry->type + ":" + entry->activityId;
}

std::shared_ptr<TableViewCell> DiscoveryViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    // One identifier serves both kinds of entry, because the cell holds both layouts and setItem
    // switches between them.
    auto cell = std::dynamic_pointer_cast<DiscoveryTableViewCell>(table.dequeueReusableCell("TallTitleCell"));
    if (!cell) cell = std::make_shared<DiscoveryTableViewCell>(TableViewCellStyle::Default, "TallTitleCell");
    if (static_cast<std::size_t>(indexPath.row) < discoveryArray.size()) {
        cell->setItem(discoveryArray[static_cast<std::size_t>(indexPath.row)]);
    }
    return cell;
}

double DiscoveryViewController::heightForRow(TableView&, const IndexPath& indexPath) {
    if (static_cast<std::size_t>(indexPath.row) >= discoveryArray.size()) return DiscoveryTableViewCell::kCellHeight;
    // Must follow the same type rule as the cell, which places its bottom line by this height.
    return DiscoveryTableViewCell::heightForType(discoveryArray[static_cast<std::size_t>(indexPath.row)]->type);
}

void DiscoveryViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (static_cast<std::size_t>(indexPath.row) >= discoveryArray.size()) return;
    // A copy of the pointer, so the tapped entry is the one opened even if a refresh replaces the
    // array before authorisation ends.
    auto entry = discoveryArray[static_cast<std::size_t>(indexPath.row)];
    std::weak_ptr<DiscoveryViewController> weak = self();
    // Shared between all copies of the callback, so at most one screen is pushed per tap. A
    // refusal does not set it, so a later yes can still open the entry.
    auto opened = std::make_shared<bool>(false);
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, entry, opened](bool ok) {
        auto page = weak.lock();
        if (!ok || !page || *opened) return;
        *opened = true;
        std::shared_ptr<ViewController> detail;
        if (entry->type == "2") {
            auto activity = ActivityDetailViewController::init();
            activity->setDiscoveryModel(entry);
            detail = activity;
        } else {
            auto article = ShareInfonewViewController::init();
            article->setDiscoveryModel(entry);
            detail = article;
        }
        // Outside a navigation controller there is nothing to push onto, and the tap ends without
        // a new screen.
        if (auto* navigation = page->navigationController()) navigation->pushViewController(detail, true);
    });
}

}  // namespace kv

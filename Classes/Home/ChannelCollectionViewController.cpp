/*
 * Shows one channel's shares in a table and pages through them by time. viewDidLoad builds the
 * table and asks for the first page; pull views then call refrashWishList or loadMoreWishList, and
 * these funnel into request. The answer changes `rows`, which the table methods read directly, so
 * each change is followed by reloadData. `loading` is set when a request goes out and cleared by
 * doneLoadingTableViewData.
 */
#include "Home/ChannelCollectionViewController.h"

#include "Home/ChannelPlateListModel.h"
#include "Home/PlateChannelModel.h"
#include "Home/SharePlateTableViewCell.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv {

// The table is shared and holds this screen as a plain pointer in two roles, so both are cleared
// here in case the table outlives the screen.
ChannelCollectionViewController::~ChannelCollectionViewController() {
    pulls_.detach();
    if (tableView) {
        tableView->setDataSource(nullptr);
        tableView->setDelegate(nullptr);
    }
}

void ChannelCollectionViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("频道收藏");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    tableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    tableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    tableView->setBackgroundColor(Color::clear());
    tableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    tableView->setDataSource(this);
    tableView->setDelegate(this);
    view()->addSubview(tableView);
    ProgressOverlay::showAddedTo(*view(), true);
    request(false);
}

// The last row's update time is the paging cursor: with rows updated at 30, 20 and 10, the next
// page is asked for with minTm 10. A first page, or an empty list, sends an empty minTm.
void ChannelCollectionViewController::request(bool next) {
    loading = true;
    const std::string minTm = next && !rows.empty() ? rows.back()->updateTm : std::string();
    const std::string channelId = plateModel ? plateModel->channelId.value_or("") : std::string();
    // The callback holds the screen weakly, so a screen closed before the answer is not kept
    // alive, and the answer is dropped.
    std::weak_ptr<ViewController> weak = shared_from_this();
    ChannelPlateListModel::requestCollectionChannelListInfo(
        channelId, minTm, UserModel::sharedUser()->userId().value_or(""),
        [weak, next](const auto& page, const std::optional<Error>& error) {
            auto screen = std::dynamic_pointer_cast<ChannelCollectionViewController>(weak.lock());
            if (!screen) return;
            ProgressOverlay::hideFor(*screen->view(), true);
            // The refresh header is attached with the first answer, failed or not, so a retry by
            // pulling is possible even when the first load fails.
            if (!screen->pulls_.header) screen->pulls_.attachHeader(*screen->tableView, screen->view()->bounds().size.width);
            if (error) {
                if (!screen->pulls_.footer) screen->placeFooter();
                screen->doneLoadingTableViewData();
                Toast::show(*screen->view(), error->localizedDescription, 1.5);
                return;
            }
            // Old rows go only once a new first page has arrived, which is why a failed refresh
            // leaves them in place.
            if (!next) screen->rows.clear();
            screen->rows.insert(screen->rows.end(), page.begin(), page.end());
            screen->tableView->reloadData();
            // The footer's place depends on the content height, so it is set again after the
            // reload.
            screen->placeFooter();
            screen->doneLoadingTableViewData();
        });
}

void ChannelCollectionViewController::placeFooter() {
    pulls_.placeFooter(*tableView, view()->bounds().size.width,
                       TablePullViews::footerY(tableView->contentSize().height, tableView->frame().size.height));
}

void ChannelCollectionViewController::doneLoadingTableViewData() {
    loading = false;
    pulls_.finishLoading(*tableView);
}

void ChannelCollectionViewController::refrashWishList() {
    if (loading) return;
    request(false);
}

void ChannelCollectionViewController::loadMoreWishList() {
    // Nothing to page from: the footer rests at once.
    if (rows.empty()) {
        doneLoadingTableViewData();
        return;
    }
    // A second request before the answer would carry the same minTm and append the same page
    // twice. The running request's answer ends the pull views.
    if (loading) return;
    request(true);
}

double ChannelCollectionViewController::heightForRow(TableView&, const IndexPath&) {
    return SharePlateTableViewCell::kRowHeight;
}

std::string ChannelCollectionViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rows.size()) return {};
    return "share:" + rows[static_cast<std::size_t>(indexPath.row)]->shareId;
}

std::shared_ptr<TableViewCell> ChannelCollectionViewController::cellForRow(TableView& table,
                                                                          const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SharePlateTableViewCell>(table.dequeueReusableCell("CollectionPlateTable"));
    if (!cell) {
        cell = SharePlateTableViewCell::SharePlateTableViewCellNib("CollectionPlateTable");
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
    }
    // A negative row turns into a huge unsigned number, so this one comparison rejects both ends
    // of the range.
    if (static_cast<std::size_t>(indexPath.row) < rows.size()) cell->setItem(rows[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void ChannelCollectionViewController::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (static_cast<std::size_t>(indexPath.row) >= rows.size()) return;
    // The detail starts from a share that has only its id filled in.
    auto share = std::make_shared<DonationModel>();
    share->itemLocalID = rows[static_cast<std::size_t>(indexPath.row)]->shareId;
    auto detail = moreShareDetailViewController::initWithItemModel(share);
    detail->setIsDonationShare(true);
    if (auto* navigation = navigationController()) navigation->pushViewController(detail, true);
}

}  // namespace kv

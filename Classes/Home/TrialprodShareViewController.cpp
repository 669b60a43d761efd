/*
 * Shows one channel's shares as a grid that is filled page by page from the network. viewDidLoad
 * builds the grid and sends the first request; a good answer replaces or extends rows, reloads the
 * grid and then, through a zero-delay call on the run loop, ends the loading state and places the
 * footer. A pull sets reloading, waits kPullDelay and calls refreshView or getNextPageView, which
 * both go through request. The channel id has to be set before the view loads, because the first
 * request reads it there.
 */
#include "Home/TrialprodShareViewController.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/Tool.h"
#include "Home/HomePlateModel.h"
#include "Home/TMPhotoQuiltViewCell.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

std::shared_ptr<TrialprodShareViewController> TrialprodShareViewController::init() {
    return std::make_shared<TrialprodShareViewController>();
}

TrialprodShareViewController::TrialprodShareViewController() { setTitle("试用分享"); }

TrialprodShareViewController::~TrialprodShareViewController() {
    // The delayed blocks were scheduled with this object as their key, so this drops the ones that
    // have not run yet.
    RunLoop::main().cancelPerforms(this);
    // The grid and the pull views were given this screen as a plain pointer and could outlive it
    // if something else holds them. Each is null until it is built, for instance when the view
    // never loaded.
    if (quiltView) {
        quiltView->setQuiltDataSource(nullptr);
        quiltView->setQuiltDelegate(nullptr);
    }
    if (headerView) headerView->setDelegate(nullptr);
    if (footerView) footerView->setDelegate(nullptr);
}

void TrialprodShareViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("试用分享");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    quiltView = std::make_shared<QuiltView>(Rect{0, 0, view()->bounds().size.width, 500});
    quiltView->setBackgroundColor(Color::clear());
    quiltView->setQuiltDataSource(this);
    quiltView->setQuiltDelegate(this);
    view()->addSubview(quiltView);
    // An empty minTm asks for the first page.
    request("", false);
}

// One request for the first page (append no) or the next (append yes).
void TrialprodShareViewController::request(const std::string& minTm, bool append) {
    std::weak_ptr<TrialprodShareViewController> weak =
        std::static_pointer_cast<TrialprodShareViewController>(shared_from_this());
    const Value parameters = Value::dictionary(
        {{"channelId", channelModel_}, {"minTm", minTm}, {"pageSize", "10"}, {"sectionCode", "TRIALPROD"}});
    postHomeRequest(ApiType::ChannelShares, parameters,
                    [weak, append](const Value& answer, const std::optional<Error>& error) {
                        auto screen = weak.lock();
                        if (!screen) return;
                        if (error) {
                            // Said, so that an unchanged or empty grid is not taken for "no trial shares";
                            // the pull views leave their loading state, so the member can pull again.
                            Tool::showTipsOnViewWithText(errorText(error));
                            screen->finishReloadingData();
                            return;
                        }
                        const Value& shares = answer.valueForKeyPath("res.channelShares");
                        // The old rows stay visible until a good answer has arrived. A refresh
                        // whose answer holds no array leaves the grid empty, while an append
                        // without one leaves it as it was.
                        if (!append) screen->rows = Value::array();
                        if (shares.isArray()) {
                            for (const Value& share : shares.asArray()) screen->rows.append(share);
                        }
                        screen->quiltView->reloadData();
                        // Built once, after the first good answer; later answers keep the same
                        // view.
                        if (!screen->headerView) screen->createHeaderView();
                        // The grid may have grown, so the old footer is removed here and
                        // setFooterView builds a new one below the new content.
                        if (append && screen->footerView) {
                            screen->footerView->removeFromSuperview();
                            screen->footerView.reset();
                        }
                        // setFooterView reads the grid's content size, so it runs in a later call
                        // instead of directly after reloadData. The screen is passed as the key
                        // that the destructor cancels by.
                        RunLoop::main().performAfter(
                            0,
                            [weak] {
                                if (auto shown = weak.lock()) shown->testFinishedLoadData();
                            },
                            screen.get());
                    });
}

void TrialprodShareViewController::refreshView() { request("", false); }

// The update time of the last row serves as the cursor: rows with the times 90, 80 and 70 ask for
// the page with minTm 70. Without rows the cursor is empty, which fetches the first page and
// appends it to an empty list.
void TrialprodShareViewController::getNextPageView() {
    const std::string minTm =
        rows.empty() ? std::string() : rows[rows.size() - 1].valueForKeyPath("shareInfo.updateTm").stringValue();
    request(minTm, true);
}

void TrialprodShareViewController::createHeaderView() {
    if (headerView) headerView->removeFromSuperview();
    const Rect bounds = view()->bounds();
    // The header is as tall as the screen's view and ends where the content begins: in a view 480
    // high it starts at -480, out of sight until the grid is pulled down. The final 0 is the
    // direction that beginToReloadData treats as a refresh.
    headerView = PullingView::initWithFrame(Rect{0, -bounds.size.height, bounds.size.width, bounds.size.height}, 0);
    headerView->setDelegate(this);
    quiltView->addSubview(headerView);
}

void TrialprodShareViewController::setFooterView() {
    // The footer goes below the content or below the visible frame, whichever is lower: content of
    // 300 in a frame of 500 gives 500, content of 900 gives 900. Without the maximum, a short page
    // would show the footer inside the grid.
    const double y = std::max(quiltView->contentSize().height, quiltView->frame().size.height);
    const Rect frame{0, y, quiltView->frame().size.width, view()->bounds().size.height};
    // After an append the footer was removed and is built anew; after a refresh the existing one
    // is only moved.
    if (!footerView) {
        footerView = PullingView::initWithFrame(frame, 1);
        footerView->setDelegate(this);
        quiltView->addSubview(footerView);
    } else {
        footerView->setFrame(frame);
    }
    footerView->pullingViewLastUpdatedDate();
}

void TrialprodShareViewController::finishReloadingData() {
    // Lowered before the pull views are told, so that a question through
    // pullingViewDataSourceIsLoading during those calls already gets false.
    reloading = false;
    if (headerView) headerView->pullingViewDataSourceDidFinishedLoading(*quiltView, EdgeInsets{});
    if (footerView) footerView->pullingViewDataSourceDidFinishedLoading(*quiltView, EdgeInsets{});
}

void TrialprodShareViewController::testFinishedLoadData() {
    finishReloadingData();
    setFooterView();
}

void TrialprodShareViewController::beginToReloadData(int direction) {
    // Raised before the delay, so a second pull during the 2 seconds or while the request is open
    // is ignored. It falls again in finishReloadingData, which has to be reached on every outcome
    // or pulling stays blocked.
    reloading = true;
    std::weak_ptr<TrialprodShareViewController> weak =
        std::static_pointer_cast<TrialprodShareViewController>(shared_from_this());
    RunLoop::main().performAfter(
        kPullDelay,
        [weak, direction] {
            auto screen = weak.lock();
            if (!screen) return;
            if (direction == 0) {
                screen->refreshView();
            } else {
                screen->getNextPageView();
            }
        },
        this);
}

void TrialprodShareViewController::pullingViewDidTriggerRefresh(PullingView&, int direction) {
    if (reloading) return;
    beginToReloadData(direction);
}

std::optional<Date> TrialprodShareViewController::pullingViewDataSourceLastUpdated(PullingView&) { return now(); }

void TrialprodShareViewController::scrollViewDidScroll(ScrollView& scrollView) {
    // Both views are missing until the first good answer, although the grid can scroll before
    // that.
    if (headerView) headerView->pullingViewDidScroll(scrollView);
    if (footerView) footerView->pullingViewDidScroll(scrollView);
}

void TrialprodShareViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool) {
    if (headerView) headerView->pullingViewDidEndDragging(scrollView);
    if (footerView) footerView->pullingViewDidEndDragging(scrollView);
}

long TrialprodShareViewController::numberOfCellsInQuiltView(QuiltView&) { return static_cast<long>(rows.size()); }

std::shared_ptr<QuiltViewCell> TrialprodShareViewController::cellAtIndexPath(QuiltView& quilt,
                                                                            const IndexPath& indexPath) {
    // A cell of another class would turn into null in the cast and be replaced by a new one.
    auto cell = std::dynamic_pointer_cast<TMPhotoQuiltViewCell>(quilt.dequeueReusableCellWithReuseIdentifier("PhotoCell"));
    if (!cell) cell = TMPhotoQuiltViewCell::initWithReuseIdentifier("PhotoCell");
    const Value& row = rows[static_cast<std::size_t>(indexPath.row)];
    const auto& photo = cell->photoView();
    // A reused cell still carries its spinner, and the tag finds it again; without this lookup
    // each reuse would add another one on top.
    auto spinner = std::dynamic_pointer_cast<ActivityIndicatorView>(photo->viewWithTag(7001));
    if (!spinner) {
        spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
        spinner->setTag(7001);
        photo->addSubview(spinner);
    }
    spinner->setCenter(Point{72.5, 72.5});
    spinner->startAnimating();
    std::weak_ptr<ActivityIndicatorView> weakSpinner = spinner;
    setImageWithURL(photo, row.valueForKeyPath("shareInfo.firstImg").stringValue(),
                    Image::named("home_cell_image_default"), ImageLoadOptions::None, {},
                    [weakSpinner](ImagePtr, const std::optional<Error>&, ImageCacheType, bool) {
                        // Runs whatever the result is, so a picture that fails to load does not
                        // leave the spinner turning. The weak reference covers a cell that is gone
                        // by then.
                        if (auto shown = weakSpinner.lock()) shown->stopAnimating();
                    });
    setImageWithURL(cell->iconImage(), row.valueForKeyPath("donatorInfo.img").stringValue(),
                    Image::named("img_master_small"));
    cell->infoLabel()->setText(row.valueForKeyPath("shareInfo.title").stringValue());
    cell->titleLabel()->setText(row.valueForKeyPath("donatorInfo.nickName").stringValue());
    cell->praiseLabel()->setText(row["praiseNum"].stringValue());
    // The key has to match the answer letter for letter, so its spelling must not be corrected
    // here alone.
    cell->commentLabel()->setText(row["commetNum"].stringValue());
    return cell;
}

std::string TrialprodShareViewController::itemForCell(QuiltView&, const IndexPath& indexPath) {
    // The sign is tested before the cast, and a row outside the list gives an empty name. A share
    // with the id 42 is named "share:42".
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rows.size()) return {};
    return "share:" +
           rows[static_cast<std::size_t>(indexPath.row)].valueForKeyPath("shareInfo.id").stringValue();
}

void TrialprodShareViewController::didSelectCellAtIndexPath(QuiltView&, const IndexPath& indexPath) {
    // A negative row is caught as well: cast to an unsigned type, -1 becomes the largest value and
    // fails this test.
    if (static_cast<std::size_t>(indexPath.row) >= rows.size()) return;
    // The id is copied before the login, because a refresh may replace rows while the gate is open
    // and the index would then mean another share.
    const std::string shareId = rows[static_cast<std::size_t>(indexPath.row)].valueForKeyPath("shareInfo.id").stringValue();
    std::weak_ptr<TrialprodShareViewController> weak =
        std::static_pointer_cast<TrialprodShareViewController>(shared_from_this());
    // Shared between all copies of the callback, so that repeated calls open the detail once.
    auto opened = std::make_shared<bool>(false);
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, shareId, opened](bool ok) {
            auto screen = weak.lock();
            // Nothing opens if the screen was closed during the login; there is no fallback to
            // another navigation controller.
            if (!ok || !screen || *opened) return;
            *opened = true;
            auto share = std::make_shared<DonationModel>();
            share->itemLocalID = shareId;
            if (auto* navigation = screen->navigationController()) {
                navigation->pushViewController(SellShareVC::initWithItemModel(share), true);
            }
        },
        view());
}

}  // namespace kv

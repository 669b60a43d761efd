/*
 * Runs a paged table from request to rows, leaving the request itself to the subclass. A refresh
 * or a pull-up goes through uploadDataFromNet, and its answer reaches takePage only if no refresh
 * has started since. takePage updates the rows and the last page, then reloads the table on a
 * later run loop turn. The generation number decides which answers count, while the pending number
 * counts requests still unanswered. Row actions copy a record into the next screen's model, and
 * the ship and evaluation screens get a callback that refreshes this list.
 */
#include "Personal/PersonalPagedList.h"

#include "Addresses/DeliverGoodsViewController.h"
#include "Comments/WaitforCommentDetailViewController.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "Items/DonationModel.h"
#include "Personal/MyDealDetailsViewController.h"
#include "Personal/PersonalLook.h"
#include "Shell/UserModel.h"
#include "device/Analytics.h"
#include "foundation/RunLoop.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv {

PersonalPagedList::PersonalPagedList(TableViewStyle style) : TableViewController(style) {}

PersonalPagedList::~PersonalPagedList() {
    // The pulling delegate is shared and could outlive the list, so its pointer back to this
    // object is cleared here.
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
}

void PersonalPagedList::viewDidLoad() {
    TableViewController::viewDidLoad();
    isFirstLoad = true;
    dataArr.clear();
    view()->setBackgroundColor(personal::pageBackground());
    tableView()->setBackgroundColor(personal::pageBackground());
    tableView()->setSeparatorStyle(TableViewSeparatorStyle::None);
    pullingDelegate();
    refreshData();
}

void PersonalPagedList::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    Analytics::shared()->beginLogPageView(pageName());
}

void PersonalPagedList::viewWillDisappear(bool animated) {
    TableViewController::viewWillDisappear(animated);
    Analytics::shared()->endLogPageView(pageName());
}

// Created on first use and then kept, so the table gets one pulling delegate and scroll events
// reach the same object that ends the loading state.
const std::shared_ptr<PullingDelegate>& PersonalPagedList::pullingDelegate() {
    if (!pullingDelegate_) {
        pullingDelegate_ = PullingDelegate::initWithTableView(tableView(), 0);
        pullingDelegate_->setDelegate(this);
    }
    return pullingDelegate_;
}

// Raising the generation first gives the new request the new number. If page 3 left under
// generation 4, its answer finds 5 and is dropped. The old rows and sPage stay until page 1
// arrives, so a failed refresh loses nothing.
void PersonalPagedList::refreshData() {
    ++generation_;
    uploadDataFromNet(1);
}

// sPage moves only on success: after page 2 this asks for 3, and asks for 3 again if that failed.
// Before any page has arrived it asks for page 1.
void PersonalPagedList::loadMoreData() { uploadDataFromNet(sPage + 1); }

void PersonalPagedList::uploadDataFromNet(long page) {
    if (isFirstLoad) {
        ProgressOverlay::showAddedTo(*view(), true);
        isFirstLoad = false;
    }
    ++pending_;
    const long generation = generation_;
    // The request may finish after the list is gone, so the callback holds it weakly and does
    // nothing then.
    auto weak = std::weak_ptr<PersonalPagedList>(std::static_pointer_cast<PersonalPagedList>(shared_from_this()));
    requestPage(std::to_string(page),
                [weak, page, generation](const MyshareAndSupplyModel::Records& records,
                                         const std::optional<Error>& error) {
                    auto self = weak.lock();
                    if (!self) return;
                    // Counted down before the stale check, because a dropped answer is finished
                    // too; otherwise isLoading() would stay true after a refresh overtook a page.
                    --self->pending_;
                    // A refresh started since: this answer belongs to rows no longer shown.
                    if (generation != self->generation_) return;
                    self->takePage(page, records, error);
                });
}

// Handles an answer of the current generation. A failure ends the pull and shows the message but
// leaves rows and sPage alone. Page 1 replaces the rows, later pages append.
void PersonalPagedList::takePage(long page, const MyshareAndSupplyModel::Records& records,
                                 const std::optional<Error>& error) {
    ProgressOverlay::hideAllFor(*view(), true);
    if (error) {
        pullingDelegate()->dataSourceDidFinishedLoading();
        Toast::show(*view(), error->localizedDescription, 1.0, ToastPosition::Center);
        return;
    }
    sPage = page;
    if (page == 1) {
        // Only an empty page 1 brings up the picture; an empty later page leaves the existing rows
        // as they are.
        if (records.empty()) showNoData(true);
        dataArr.clear();
    }
    dataArr.insert(dataArr.end(), records.begin(), records.end());
    if (!dataArr.empty()) showNoData(false);
    if (page == 1) firstPageArrived();
    auto weak = std::weak_ptr<PersonalPagedList>(std::static_pointer_cast<PersonalPagedList>(shared_from_this()));
    // The reload waits for a later run loop turn, so the table can briefly hold a row count that
    // no longer matches dataArr. That is why the row methods check their index.
    RunLoop::main().post([weak] {
        auto self = weak.lock();
        if (!self) return;
        self->pullingDelegate()->dataSourceDidFinishedLoading();
        self->tableView()->reloadData();
    });
}

// Hiding before the picture was ever needed does nothing. The first showing creates it and fixes
// its frame from the view's bounds at that moment.
void PersonalPagedList::showNoData(bool shown) {
    if (!shown) {
        if (noDataImageView) noDataImageView->setHidden(true);
        return;
    }
    if (!noDataImageView) {
        noDataImageView = std::make_shared<ImageView>(Image::named("img_list_dataiisnil"));
        const Size size = noDataImageView->image() ? noDataImageView->image()->size() : Size{120, 120};
        const Rect bounds = view()->bounds();
        // With bounds 320 x 480, a 120 x 120 picture and a lift of 44, the origin is x = 100 and y
        // = 240 - 44 - 60 = 136.
        noDataImageView->setFrame({(bounds.width() - size.width) / 2,
                                   bounds.height() / 2 - noDataLift() - size.height / 2, size.width, size.height});
    }
    if (noDataImageView->superview() != view().get()) view()->addSubview(noDataImageView);
    view()->bringSubviewToFront(noDataImageView.get());
    noDataImageView->setHidden(false);
}

// Type 0 is the pull down for a refresh; every other value loads the next page.
bool PersonalPagedList::reloadWithPullingType(int type) {
    if (type == 0)
        refreshData();
    else
        loadMoreData();
    return true;
}

void PersonalPagedList::scrollViewDidScroll(ScrollView& scrollView) {
    pullingDelegate()->scrollViewDidScroll(scrollView);
}

void PersonalPagedList::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    pullingDelegate()->scrollViewDidEndDragging(scrollView, willDecelerate);
}

long PersonalPagedList::numberOfRows(TableView&, long) { return static_cast<long>(dataArr.size()); }

// Share 12 gives "share:12", and with application 34 "share:12/34", so two applications to one
// share stay distinct. A row out of range gives an empty string.
std::string PersonalPagedList::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataArr.size())) return {};
    const MyshareAndSupplyModel& record = *dataArr[static_cast<std::size_t>(indexPath.row)];
    return record.applyId.empty() ? "share:" + record.shareID
                                  : "share:" + record.shareID + "/" + record.applyId;
}

void PersonalPagedList::didSelectRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataArr.size())) return;
    auto detail = MyDealDetailsViewController::init();
    detail->shareID = dataArr[static_cast<std::size_t>(indexPath.row)]->shareID;
    if (auto* navigation = navigationController()) navigation->pushViewController(detail, true);
}

// The applicant list takes a DonationModel, so one is filled from the record. The owner is set to
// the logged-in user, not read from the record.
void PersonalPagedList::pickWhichOneOfSupplyPeople(const std::shared_ptr<MyshareAndSupplyModel>& record) {
    if (!record) return;
    auto share = DonationModel::init();
    share->itemLocalID = record->shareID;
    share->appState = record->state;
    share->title = record->shareTitle;
    share->firstImageUrl = record->firstImg;
    share->itemOwner->setUserId(UserModel::sharedUser()->userId());
    auto applicants = MoreDonationUserListVC::initWithItemModel(share);
    applicants->setIsHindenShareWithHim(true);
    if (auto* navigation = navigationController()) navigation->pushViewController(applicants, true);
}

void PersonalPagedList::pushWaitForSendAddressList(const std::shared_ptr<MyshareAndSupplyModel>& record) {
    if (!record) return;
    auto ship = DeliverGoodsViewController::init();
    ship->setShareId(record->shareID);
    ship->setApplyId(record->applyId);
    auto weak = std::weak_ptr<PersonalPagedList>(std::static_pointer_cast<PersonalPagedList>(shared_from_this()));
    // The ship screen keeps this callback, so it holds the list weakly: the list can go away
    // first, and the callback then does nothing.
    ship->setRefreshData([weak] {
        if (auto self = weak.lock()) self->refreshData();
    });
    if (auto* navigation = navigationController()) navigation->pushViewController(ship, true);
}

void PersonalPagedList::pushWaitForCommentDetail(const std::shared_ptr<MyshareAndSupplyModel>& record) {
    if (!record) return;
    auto model = WaitforCommentModel::init();
    model->img = record->firstImg;
    model->modelTitle = record->shareTitle;
    model->donationId = record->shareID;
    model->applyId = record->applyId;
    // Both fields come from evaluatesAsSharer(), so the type text and the flag agree: "0" with
    // true, "1" with false.
    model->commmentType = evaluatesAsSharer() ? "0" : "1";
    model->isShareComment = evaluatesAsSharer();
    auto form = WaitforCommentDetailViewController::initWithModel(model);
    auto weak = std::weak_ptr<PersonalPagedList>(std::static_pointer_cast<PersonalPagedList>(shared_from_this()));
    form->setRefreshData([weak] {
        if (auto self = weak.lock()) self->refreshData();
    });
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

}  // namespace kv

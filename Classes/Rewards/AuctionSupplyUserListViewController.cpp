/*
 * Runs the bidders screen of one share: it loads the bids page by page, shows them and lets the
 * owner send the item to the winner. Opening or pulling leads through upLoadData to pageArrived,
 * which changes the list and has the table reloaded. Whether the auction is over is settled when
 * the table is created, and that choice fixes the row class, the row height and the header band.
 * The share must be set before the view loads, as its owner, end time and id are read from then
 * on. Answers that arrive late reach the screen through weak pointers.
 */
#include "Rewards/AuctionSupplyUserListViewController.h"

#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Items/DonationModel.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Rewards/AuctionModel.h"
#include "Rewards/RewardsLook.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"

namespace kv {

// The screen has to be held by a shared pointer, because loading and shipping call weak_from_this.
std::shared_ptr<AuctionSupplyUserListViewController> AuctionSupplyUserListViewController::init() {
    auto screen = std::make_shared<AuctionSupplyUserListViewController>();
    screen->passModel = std::make_shared<DonationModel>();
    return screen;
}

// The table and the pulling helper were given bare pointers to this screen and may outlive it, so
// they are detached here. Cancelling also drops a courier form still waiting to open.
AuctionSupplyUserListViewController::~AuctionSupplyUserListViewController() {
    RunLoop::main().cancelPerforms(this);
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
    if (supplyTableView) {
        supplyTableView->setDataSource(nullptr);
        supplyTableView->setDelegate(nullptr);
    }
}

// Created on first use, and only once the table exists; before that the result is null.
const std::shared_ptr<PullingDelegate>& AuctionSupplyUserListViewController::pullingDelegate() {
    if (!pullingDelegate_ && supplyTableView) {
        pullingDelegate_ = PullingDelegate::initWithTableView(supplyTableView, 0);
        pullingDelegate_->setDelegate(this);
    }
    return pullingDelegate_;
}

void AuctionSupplyUserListViewController::viewDidLoad() {
    setTitle("参与竞拍者");
    view()->setBackgroundColor(rewards::pageBackground());
    const Rect bounds = view()->bounds();
    // Half the width of 180 is taken off the middle to centre the label: on a view 320 wide it
    // runs from 70 to 250.
    tapLaber = std::make_shared<Label>(Rect{bounds.midX() - 90, bounds.midY(), 180, 25});
    tapLaber->setTextAlignment(TextAlignment::Center);
    tapLaber->setBackgroundColor(Color::clear());
    tapLaber->setText("暂无竞拍数据");
    tapLaber->setHidden(true);
    view()->addSubview(tapLaber);
    // The empty-list label above must exist before this point, since needRefreshData brings it to
    // the front.
    pageCount = 1;
    needRefreshData();
}

void AuctionSupplyUserListViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // The courier form waits a second after "发货": once the member has gone
    // elsewhere it must not land on that other screen.
    RunLoop::main().cancelPerforms(this);
}

// Works out whether the member owns the share, creates the table on the first call and loads page
// 1. Later calls keep the table and thus the kind of row chosen for it.
void AuctionSupplyUserListViewController::needRefreshData() {
    const std::string ownerId = itemModel && itemModel->itemOwner ? itemModel->itemOwner->userId().value_or("") : "";
    // An empty owner id never counts as a match; otherwise a share without an owner would seem to
    // belong to a member without an id.
    isCurrentUser = !ownerId.empty() && ownerId == UserModel::sharedUser()->userId().value_or("");
    if (!supplyTableView) creatView();
    refreshData();
    // The table was added after the label and would cover it.
    view()->bringSubviewToFront(tapLaber.get());
}

void AuctionSupplyUserListViewController::creatView() {
    supplyTableView = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    supplyTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    supplyTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    supplyTableView->setBackgroundColor(rewards::pageBackground());
    supplyTableView->setDataSource(this);
    supplyTableView->setDelegate(this);
    view()->addSubview(supplyTableView);
    // Decided once: an end that passes while the screen is open changes nothing.
    const Value end(itemModel ? itemModel->auctionEndTime.value_or("") : "");
    // A countdown text means the auction is still running. Both row classes are registered under
    // the same identifier, so cellForRow can ask for a row without knowing which kind it will get.
    if (ShareDate::auctionCountdownText(end)) {
        supplyTableView->registerCellClass<AuctionSupplyWaitCellTableViewCell>("supplyTableViewCell");
        isFinishState = false;
    } else {
        supplyTableView->registerCellClass<AuctionSupplyTableViewCell>("supplyTableViewCell");
        isFinishState = true;
        headView = std::make_shared<View>(Rect{0, 0, 320, 46});
        headView->setBackgroundColor(Color::rgb(232, 58, 22, 0.6));
        headTitle = std::make_shared<MarkupLabel>(Rect{0, 13, 320, 25});
        headTitle->setFont(rewards::font(16));
        headTitle->setTextAlignment(TextAlignment::Center);
        headTitle->setBackgroundColor(Color::clear());
        headView->addSubview(headTitle);
        supplyTableView->setTableHeaderView(headView);
    }
    // Called for its effect: the table now exists, so the pulling helper can be created and
    // attached.
    pullingDelegate();
}

// The rows on show stay until page 1 has arrived; pageArrived then replaces them.
void AuctionSupplyUserListViewController::refreshData() {
    pageCount = 1;
    upLoadData();
}

// The page is counted before its answer is known, and pageArrived takes the step back if the
// request fails.
void AuctionSupplyUserListViewController::loadMoreData() {
    pageCount += 1;
    upLoadData();
}

// Type 0 starts again from page 1, and any other type asks for the next page.
bool AuctionSupplyUserListViewController::reloadWithPullingType(int type) {
    type == 0 ? refreshData() : loadMoreData();
    return true;
}

void AuctionSupplyUserListViewController::upLoadData() {
    loading_ = true;
    // The number travels with the request, because pageCount may have changed by the time the
    // answer comes.
    const std::int64_t page = pageCount;
    // The request does not keep the screen alive, and an answer that comes after the screen has
    // gone is dropped.
    std::weak_ptr<ViewController> weak = weak_from_this();
    AuctionModel::requestAuctionShareSupplyListData(
        itemModel ? itemModel->itemLocalID.value_or("") : "", std::to_string(page),
        [weak, page](const std::optional<Error>& error, const auto& bids, const Value& expected) {
            if (auto screen = std::static_pointer_cast<AuctionSupplyUserListViewController>(weak.lock()))
                screen->pageArrived(page, error, bids, expected);
        });
}

// Takes in one page. A failure ends early and keeps the bids already there; a success replaces the
// list for page 1 or extends it for later pages, then updates the band, the empty-list label and
// the table.
void AuctionSupplyUserListViewController::pageArrived(std::int64_t page, const std::optional<Error>& error,
                                                      const std::vector<std::shared_ptr<AuctionModel>>& bids,
                                                      const Value& expected) {
    loading_ = false;
    if (error) {
        // A failed page keeps what the list shows; the next pull asks for the same page again.
        if (page > 1 && pageCount == page) pageCount = page - 1;
        // The early return skips the queued step at the end of this method, so the pull has to be
        // ended here as well.
        if (pullingDelegate_) pullingDelegate_->dataSourceDidFinishedLoading();
        // Told by the alert, never as 暂无竞拍数据: nobody said there are no bids.
        // Nor does the band of an ended auction stand without its value.
        if (dataArr.empty()) supplyTableView->setTableHeaderView(nullptr);
        NetController::showAlertForError(*error);
        return;
    }
    // Reached only after a success, so a failed refresh never empties the list.
    if (page == 1) dataArr.clear();
    dataArr.insert(dataArr.end(), bids.begin(), bids.end());
    const std::string expectedBeans = getRealString(expected).stringValue();
    // A later page that names no value (the empty one past the last bid) leaves the band's value.
    // The band comes back with the bids, as a first answer with bids shows it.
    if (isFinishState && !dataArr.empty() && headView && supplyTableView->tableHeaderView() != headView)
        supplyTableView->setTableHeaderView(headView);
    // With "120" from page 1 and nothing from page 2, the band keeps 120, while a new page 1
    // rewrites it even without a value. The value is escaped so that markup characters in it
    // appear as text and are not read as tags.
    if (isFinishState && !dataArr.empty() && headTitle && (page == 1 || !expectedBeans.empty()))
        headTitle->setText("<font size=16 color='#F5E1DC'>分享者预期豆值 </font><font size=16 color=white>" +
                           MarkupLabel::escape(expectedBeans) + "</font>");
    std::weak_ptr<ViewController> weak = weak_from_this();
    if (!dataArr.empty()) {
        tapLaber->setHidden(true);
    } else {
        // Judged by the whole list and not by this page: an empty page 3 after two filled ones
        // does not bring up the label.
        dispatch::main([weak] {
            if (auto screen = std::static_pointer_cast<AuctionSupplyUserListViewController>(weak.lock())) {
                screen->supplyTableView->setTableHeaderView(nullptr);
                screen->tapLaber->setHidden(false);
            }
        });
    }
    // The list has already changed, but the table learns of it only when this step runs. If a
    // refresh cuts 30 bids to 10, the table may still ask for row 25 in between, which is why the
    // row methods check their range.
    dispatch::main([weak] {
        if (auto screen = std::static_pointer_cast<AuctionSupplyUserListViewController>(weak.lock())) {
            if (screen->pullingDelegate_) screen->pullingDelegate_->dataSourceDidFinishedLoading();
            screen->supplyTableView->reloadData();
        }
    });
}

// Names a row by its application id instead of its position, so the name stays with the bid when
// the order changes. A row outside the list gets an empty name.
std::string AuctionSupplyUserListViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataArr.size())) return {};
    return "bid:" + dataArr[static_cast<std::size_t>(indexPath.row)]->applyInfoID;
}

std::shared_ptr<TableViewCell> AuctionSupplyUserListViewController::cellForRow(TableView& table,
                                                                             const IndexPath& indexPath) {
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(dataArr.size())) return nullptr;
    const auto& bid = dataArr[static_cast<std::size_t>(indexPath.row)];
    auto cell = table.dequeueReusableCell("supplyTableViewCell");
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    // The class registered in creatView decides which cast succeeds.
    if (auto finished = std::dynamic_pointer_cast<AuctionSupplyTableViewCell>(cell)) {
        // The owner flag and the state go in before the bid, because setModel reads them to show
        // or hide the ship button.
        finished->setIsCurrentUser(isCurrentUser);
        finished->setAuctionState(itemModel ? itemModel->state.value_or("") : "");
        finished->setModel(bid);
        finished->setCellDelegate(this);
    } else if (auto waiting = std::dynamic_pointer_cast<AuctionSupplyWaitCellTableViewCell>(cell)) {
        waiting->setCurrentPath(indexPath);
        waiting->setModel(bid);
        waiting->setCellDelegate(this);
    }
    return cell;
}

// Uses the flag that also chose the row class, so the height fits the row.
double AuctionSupplyUserListViewController::heightForRow(TableView&, const IndexPath&) {
    return isFinishState ? AuctionSupplyTableViewCell::kCellHeight : AuctionSupplyWaitCellTableViewCell::kCellHeight;
}

// The table reports scrolling to this screen as its delegate, so the pulling helper learns of it
// only if it is passed on from here and from the method below.
void AuctionSupplyUserListViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidScroll(scrollView);
}

void AuctionSupplyUserListViewController::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

void AuctionSupplyUserListViewController::shareToPerson(const std::shared_ptr<AuctionModel>& bid) {
    // The bid of the row whose button was tapped: the list's first bid need
    // not be the winner once the service orders it otherwise.
    if (bid) shareAuctionDonationToApproachPerson(bid);
}

// Starts the shipping to the winner. The winner's details go into passModel, and a courier form
// opens a second later. Confirming that form opens a confirmation screen, and confirming there
// sends the request.
void AuctionSupplyUserListViewController::shareAuctionDonationToApproachPerson(
    const std::shared_ptr<AuctionModel>& winner) {
    if (!passModel) passModel = std::make_shared<DonationModel>();
    // passModel serves every tap, so each field set below overwrites what an earlier winner left.
    if (!passModel->itemOwner) passModel->itemOwner = std::make_shared<UserModel>();
    passModel->itemOwner->receiverTrueName = winner->realName;
    passModel->itemOwner->setUserId(winner->useID);
    passModel->contactPhone = winner->supplyPhone;
    // Here the item id holds the id of the winner's application; the share's own id stays in
    // itemModel.
    passModel->itemLocalID = winner->applyInfoID;
    // Null if the service sent the address as plain text.
    passModel->addressModel = winner->addressModel;

    auto courier = ExpressInfoViewController::init();
    courier->setDonationModel(itemModel);
    // The winner's item goes by courier: no face-to-face choice.
    courier->view();
    // The view is asked for first so that the button, if the form creates it while loading, is
    // already there to be switched off.
    if (courier->faceShareButton) {
        courier->faceShareButton->setEnabled(false);
        courier->faceShareButton->setHidden(true);
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The form keeps the block, so a strong pointer to the form inside it would make the form hold
    // itself alive.
    std::weak_ptr<ExpressInfoViewController> weakCourier = courier;
    const std::string applyId = winner->applyInfoID;
    courier->setConfirmBlock([weak, weakCourier, applyId] {
        auto screen = std::static_pointer_cast<AuctionSupplyUserListViewController>(weak.lock());
        auto form = weakCourier.lock();
        // Checked when the member confirms, not when the form is made: if the share has by then
        // been marked face to face, no confirmation opens.
        if (!screen || !form || !screen->itemModel || screen->itemModel->isFaceToFaceShare) return;
        auto confirmation = MoreRecevicerInfoViewController::init();
        confirmation->donationLocalIDStr = applyId;
        confirmation->donation = screen->itemModel;
        // The winner is the only receiver in the list.
        confirmation->requestModelArr = {screen->passModel};
        // Weak for the same reason as the form above: the confirmation screen stores the block
        // that refers to it.
        std::weak_ptr<MoreRecevicerInfoViewController> weakConfirmation = confirmation;
        confirmation->confirmBlock = [weakConfirmation] {
            if (auto c = weakConfirmation.lock()) c->moreApproveRequestWithBookTime(std::nullopt);
        };
        // The push goes through the form's own navigation controller, so the confirmation lies on
        // top of the form. Nothing opens if the form is no longer in one.
        if (auto* navigation = form->navigationController()) navigation->pushViewController(confirmation, true);
    });
    // Once this method returns, the strong pointer captured here keeps the form alive until it is
    // pushed. The screen is the key, so viewWillDisappear and the destructor can cancel the wait,
    // which also lets go of the form.
    RunLoop::main().performAfter(
        1.0,
        [weak, courier] {
            if (auto screen = weak.lock())
                if (auto* navigation = screen->navigationController()) navigation->pushViewController(courier, true);
        },
        this);
}

// Finished and waiting rows report avatar taps through separate interfaces, and both lead to the
// same page.
void AuctionSupplyUserListViewController::cheakOtherUserHomeWithUserID(const std::string& userId,
                                                                       const std::string& nickName) {
    pushToCellUserHome(userId, nickName);
}

void AuctionSupplyUserListViewController::cheakUserHome(const std::string& userId, const std::string& nickName) {
    pushToCellUserHome(userId, nickName);
}

// The name and id are set before the push, so the page has them when it appears. Without a
// navigation controller the page is simply dropped.
void AuctionSupplyUserListViewController::pushToCellUserHome(const std::string& userId, const std::string& nickName) {
    auto circle = OtherCommuntiyViewController::init();
    circle->otherNickName = nickName;
    circle->otherUserId = userId;
    if (auto* navigation = navigationController()) navigation->pushViewController(circle, true);
}

}  // namespace kv

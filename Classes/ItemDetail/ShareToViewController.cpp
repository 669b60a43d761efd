/*
 * Lets a member answer a request with a share picked from the history or written in a form, both
 * held as child screens of which one is visible at a time. The segment control picks the child,
 * and the done button follows that child's state: a selected row or a title that is not blank.
 * Done ties the share to `applyingModel` and pushes the booking screen, whose confirm block leads
 * back to handOver. There the share is published or given away, one request at a time, and success
 * returns to the request's detail.
 */
#include "ItemDetail/ShareToViewController.h"

#include "Addresses/ExpressInfoViewController.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "ItemDetail/DetailViews.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Publishing/CreateShareViewController.h"
#include "Publishing/HistoricalShareViewController.h"
#include "foundation/Text.h"
#include "Foundation/UIViewDraw.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/SegmentedControl.h"
#include "ui/TableView.h"
#include "ui/TextField.h"

namespace kv {

namespace {

// The booking screen waits on its right button and an overlay while the share goes out.
void setWaiting(ViewController& booking, bool waiting) {
    // The button is disabled along with the overlay, so confirming again from the bar has to wait
    // for the answer.
    if (auto item = booking.navigationItem()->rightBarButtonItem()) item->setEnabled(!waiting);
    if (waiting) ProgressOverlay::showAddedTo(*booking.view(), true);
    else ProgressOverlay::hideAllFor(*booking.view(), true);
}

}  // namespace

std::shared_ptr<ShareToViewController> ShareToViewController::initWithApplyingItemModel(std::shared_ptr<RequestModel> request) {
    auto screen = std::make_shared<ShareToViewController>();
    screen->applyingModel = std::move(request);
    return screen;
}

const std::shared_ptr<HistoricalShareViewController>& ShareToViewController::historyViewController() {
    // Made on first use, so a caller may reach the child before the view loads and still gets the
    // one shown later.
    if (!history_) history_ = HistoricalShareViewController::init();
    return history_;
}

const std::shared_ptr<CreateShareViewController>& ShareToViewController::createViewController() {
    if (!create_) {
        create_ = CreateShareViewController::initForCreateSpecialDonationItem();
        // Set once, when the form is made, and before anyone can fill it.
        create_->shouldCacheItemIntoDatabase = false;
    }
    return create_;
}

void ShareToViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The closures below are kept by objects this screen owns, so a strong pointer in them would
    // keep the screen alive for good. Each one locks the weak pointer and does nothing once the
    // screen is gone.
    auto self = [weak] { return std::static_pointer_cast<ShareToViewController>(weak.lock()); };
    // Both children are added at once and stay in place; reloadData only switches which one is
    // hidden, so a half-written form survives a change of segment.
    for (const std::shared_ptr<ViewController>& child :
         {std::static_pointer_cast<ViewController>(historyViewController()),
          std::static_pointer_cast<ViewController>(createViewController())}) {
        addChildViewController(child);
        child->view()->setFrame(view()->bounds());
        child->view()->setAutoresizingMask(Autoresizing::FlexibleSize);
        view()->addSubview(child->view());
    }
    create_->view()->setHidden(true);
    // The new share is tied to the request here already, whereas a share from the history is tied
    // when it is chosen.
    if (auto share = std::dynamic_pointer_cast<DonationModel>(create_->creatingModel)) share->belongToRequest = applyingModel;
    create_->creatingModel->itemCreateType = 9;
    create_->itemTitleTextField()->addTarget(
        [self](Control&) {
            if (auto screen = self()) screen->titleTextFieldValueChange();
        },
        ControlEvents::EditingChanged);
    segment_ = std::make_shared<SegmentedControl>(std::vector<SegmentedControl::Item>{"选择历史", "新建分享"});
    segment_->setFrame({0, 0, 160, 30});
    segment_->setSelectedSegmentIndex(0);
    // White on the red bar as the bar's other controls; the chosen segment is
    // filled white, so its title takes the bar's red.
    segment_->setTintColor(Color::white());
    segment_->setTitleTextAttributes(TextAttributes{.font = {}, .color = Color::rgb(232, 58, 22), .shadowColor = {}, .shadowOffset = {}},
                                     ControlState::Selected);
    segment_->addTarget(
        [self](Control&) {
            if (auto screen = self()) screen->reloadData();
        },
        ControlEvents::ValueChanged);
    navigationItem()->setTitleView(segment_);
    auto done = UIViewDraw::lineBarButtonsWithTarget(
        [self](Control&) {
            if (auto screen = self()) screen->nextBtnDidTapped();
        },
        "nav_bar_btn_done", "nav_fliter_line", true);
    // The helper returns a list of bar items; the first is kept as the one that reloadData and the
    // title field enable or disable.
    done_ = done.front();
    done_->customView()->setAccessibilityLabel("完成");
    navigationItem()->setRightBarButtonItems(done);
    auto again = [self] {
        if (auto screen = self()) screen->reloadData();
    };
    // Both blocks are set before refreshData, so an answer that comes at once also updates the
    // done button.
    history_->finishLoadingBlock = again;
    history_->selectItemBlock = again;
    view()->setBackgroundColor(Color::clear());
    history_->refreshData();
    reloadData();
}

void ShareToViewController::reloadData() {
    // The segment control is made in viewDidLoad, so a call before that has nothing to show and
    // returns.
    if (!segment_) return;
    if (segment_->selectedSegmentIndex() == 0) {
        // Ends editing before the form is hidden, or the keyboard would stay up over the history.
        create_->view()->endEditing(true);
        history_->view()->setHidden(false);
        create_->view()->setHidden(true);
        // The history's done button needs a selected row, which is why selecting a row and
        // finishing a load both run this method again.
        done_->setEnabled(history_->tableView()->indexPathForSelectedRow().has_value());
        return;
    }
    history_->view()->setHidden(true);
    create_->view()->setHidden(false);
    titleTextFieldValueChange();
}

void ShareToViewController::titleTextFieldValueChange() {
    // A title of spaces and line breaks counts as empty. The other fields are checked only on the
    // tap, in shareNewDonaion.
    if (create_ && done_) done_->setEnabled(!trimWhitespaceAndNewlines(create_->itemTitleTextField()->text()).empty());
}

void ShareToViewController::nextBtnDidTapped() {
    if (segment_ && segment_->selectedSegmentIndex() == 0) shareExsitDonation();
    else shareNewDonaion();
}

void ShareToViewController::shareExsitDonation() {
    auto selected = history_ ? history_->tableView()->indexPathForSelectedRow() : std::nullopt;
    // The row comes from the table and the share from `dataSource`, so the index is checked
    // against the list before it is used.
    if (!selected || selected->row < 0 || selected->row >= static_cast<long>(history_->dataSource.size())) return;
    auto share = std::dynamic_pointer_cast<DonationModel>(history_->dataSource[static_cast<std::size_t>(selected->row)]);
    if (!share) return;
    share->belongToRequest = applyingModel;
    openBooking(share, false);
}

void ShareToViewController::shareNewDonaion() {
    if (!create_) return;
    create_->view()->endEditing(true);
    // The model is read only after the form has been written into it; a form that cannot be filled
    // in ends the attempt here.
    if (!create_->fillModelWithTips(true)) return;
    auto share = std::dynamic_pointer_cast<DonationModel>(create_->creatingModel);
    if (!share) return;
    if (share->itemImagesModelArray.empty()) {
        Tool::showTipsOnViewWithText("您还没有设置物品图片呢");
        return;
    }
    openBooking(share, true);
}

void ShareToViewController::openBooking(const std::shared_ptr<DonationModel>& share, bool published) {
    if (!navigationController()) return;
    auto booking = ExpressInfoViewController::init();
    booking->setDonationModel(share);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The block holds the share strongly, so it lasts as long as the booking may confirm, but this
    // screen only weakly.
    booking->setConfirmBlock([weak, share, published] {
        if (auto self = std::static_pointer_cast<ShareToViewController>(weak.lock())) self->handOver(share, published);
    });
    navigationController()->pushViewController(booking, true);
}

void ShareToViewController::handOver(const std::shared_ptr<DonationModel>& share, bool published) {
    auto* navigation = navigationController();
    // The booking screen is on top when its confirm block runs, so the top screen is the one made
    // to wait.
    auto top = navigation ? navigation->topViewController() : nullptr;
    if (!top || !applyingModel) return;
    // No ticket means an earlier hand-over is still held by the guard, and this confirmation is
    // dropped. The checks above come first, so a return there leaves no ticket open.
    auto ticket = handOverGuard_.begin();
    if (!ticket) return;
    setWaiting(*top, true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<ViewController> weakTop = top;
    // Every answer, refusals included, gives the booking screen back; a failure is told.
    auto answered = [weak, weakTop, ticket = *ticket](const std::optional<Error>& error) {
        // The ticket is finished on success and failure alike; otherwise the guard could keep a
        // later attempt from starting.
        ticket.finish(!error);
        if (auto booking = weakTop.lock()) setWaiting(*booking, false);
        if (error) {
            // After a failure the booking stays on screen, so the member can confirm again.
            NetController::showAlertForError(*error);
            return;
        }
        if (auto self = std::static_pointer_cast<ShareToViewController>(weak.lock())) self->succeeded();
    };
    if (published) {
        share->publishFinish([answered] { answered(std::nullopt); },
                             [answered](const std::optional<Error>& error) {
                                 // `answered` takes an empty error for success, so a failure that
                                 // brings no error gets one made here; without it the member would
                                 // be told the share went out.
                                 answered(error ? *error : Error("", 0, "发布失败"));
                             });
        return;
    }
    share->shareMyDonationWithId(share->itemLocalID, applyingModel->itemLocalID,
                                 [answered](const Value&, const std::optional<Error>& error) { answered(error); });
}

void ShareToViewController::succeeded() {
    SimplifyAlertView::alertWithTitle(std::string("分享成功，请等待对方确认"), std::nullopt, {}, std::string("确定"));
    detail_views::returnToRequestDetail(navigationController());
}

}  // namespace kv

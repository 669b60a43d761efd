/*
 * Shows who applied for a shared item, page by page, and takes the owner from choosing receivers
 * to approving them. Answers come in through loadPage and pageArrived, which lift the application
 * in state 2 into the table header and keep the others in rows; table callbacks and row actions
 * then find them through applicationAt. Picks are kept as application ids and pass through the
 * reason card, the booking screen and approvePicks. The single-receiver class at the end shares
 * the loading, header and card, but remembers one row and has its own steps after the reason. Row
 * actions and network answers hold the screen weakly and touch it only while it exists.
 */
#include "ItemDetail/MoreDonationUserListViewController.h"

#include <algorithm>

#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/FaceToFaceSuccess.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Addresses/ReceiverRegionText.h"
#include "Addresses/RecevicerInfoViewController.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "ItemDetail/ApplyingUserListTableCell.h"
#include "ItemDetail/DetailViews.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/ApplicantRecords.h"
#include "Items/ItemReadings.h"
#include "Items/RequestModel.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "foundation/Dispatch.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/ActionSheet.h"
#include "Foundation/UIViewDraw.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/PopupContainer.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

constexpr const char* kCellIdentifier = "DonationUserListCell";
// The pause between putting the reason card away and pushing the booking screen in
// dismissShareReasonView.
constexpr double kBookingDelay = 1.0;

// A missing value and an empty one read the same from here on, so callers only have to test for
// empty.
std::string text(const std::optional<std::string>& value) { return value.value_or(""); }

// An application without an owner gives an empty id, which isCurrentUser refuses, so it is not
// mistaken for the viewer's own.
std::string applicantId(const RequestModel& application) {
    return application.itemOwner ? text(application.itemOwner->userId()) : std::string();
}

// The test for empty matters when nobody is signed in: the user's missing id also reads as empty,
// and an application without an id would otherwise count as the viewer's.
bool isCurrentUser(const std::string& userId) {
    return !userId.empty() && userId == text(UserModel::sharedUser()->userId());
}

}  // namespace

std::shared_ptr<MoreDonationUserListViewController> MoreDonationUserListViewController::initWithItemModel(
    std::shared_ptr<DonationModel> share) {
    // The screen must be owned by a shared_ptr before viewDidLoad runs, because its callbacks are
    // built on weak_from_this, which yields nothing for an object that is not shared.
    auto screen = std::make_shared<MoreDonationUserListViewController>();
    screen->itemModel = std::move(share);
    return screen;
}

MoreDonationUserListViewController::~MoreDonationUserListViewController() {
    // The text view holds this screen as its delegate and can live on in a pop-up that still holds
    // the card, so the link is cut before the screen goes.
    if (reasonText_) reasonText_->setDelegate(nullptr);
}

// False when the share, its owner or the owner's id is missing, so the owner's actions stay off
// until ownership is known.
bool MoreDonationUserListViewController::viewerOwnsShare() const {
    return itemModel && itemModel->itemOwner && isCurrentUser(text(itemModel->itemOwner->userId()));
}

void MoreDonationUserListViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    setTitle("申请列表");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    // Has to come before the first reload: cellForRow dequeues by this identifier and casts the
    // result to this cell type without a check.
    tableView()->registerCell(kCellIdentifier, [](const std::string& identifier) {
        return std::make_shared<DonationUserListTableCell>(identifier);
    });
    emptyTips_ = std::make_shared<Label>(Rect());
    emptyTips_->setText("暂无数据");
    emptyTips_->setTextColor(Color::gray());
    emptyTips_->sizeToFit();
    const Rect bounds = view()->bounds();
    emptyTips_->setCenter({bounds.midX(), bounds.midY()});
    emptyTips_->setAutoresizingMask(Autoresizing::FlexibleMargins);
    // Starts hidden; numberOfRows decides from then on whether it shows.
    emptyTips_->setHidden(true);
    view()->addSubview(emptyTips_);
    // Only an owner who may choose several receivers gets a done button. It starts disabled
    // because nothing is picked yet, and setDoneEnabled keeps it and the RightButtomEnable
    // callback in the same state afterwards.
    if (viewerOwnsShare() && choosesSeveral()) {
        // Held weakly because the button hangs on this screen's own navigation item: a strong
        // pointer in its action would keep the screen alive for good.
        std::weak_ptr<ViewController> weak = weak_from_this();
        auto done = UIViewDraw::lineBarButtonsWithTarget(
            [weak](Control&) {
                if (auto self = std::static_pointer_cast<MoreDonationUserListViewController>(weak.lock()))
                    self->shareToSelectedUser();
            },
            "nav_bar_btn_done", "nav_fliter_line", true);
        done_ = done.front();
        done_->customView()->setAccessibilityLabel("完成");
        done_->setEnabled(false);
        navigationItem()->setRightBarButtonItems(done);
        if (RightButtomEnable) RightButtomEnable(false);
    }
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    keyboardObservers_.observe(kKeyboardWillHideNotification, [weakSelf](const Notification&) {
        if (auto self = std::static_pointer_cast<MoreDonationUserListViewController>(weakSelf.lock())) self->keyBoardHide();
    });
    // Comes last: without a share, loadPage reloads the table at once, and by then the cell type
    // and the empty text must be in place.
    loadPage(1);
}

void MoreDonationUserListViewController::setNeedReloadData(bool reload) {
    needReloadData = reload;
    refreshData();
}

// The flag says that this screen reported SendMessageBtn(true) and still owes the matching false.
// It is cleared here, so a later hiding of the keyboard for some other reason reports nothing.
void MoreDonationUserListViewController::keyBoardHide() {
    if (SendMessageBtn && isHideChatinputView) SendMessageBtn(false);
    isHideChatinputView = false;
}

// The reason card belongs to this list: it does not stay over the next screen.
void MoreDonationUserListViewController::viewWillDisappear(bool animated) {
    ItemTableViewController::viewWillDisappear(animated);
    // The pop-up container is shared by all screens, so the card is compared first: a pop-up that
    // belongs to someone else, or this screen's letter card, is left alone.
    auto popup = PopupContainer::shared();
    if (reasonView_ && popup->isShowing() && popup->contentView() == reasonView_) popup->hide(false);
}

void MoreDonationUserListViewController::refreshData() { loadPage(1); }
// currentPage moves only when a page succeeds. If page 2 is shown and page 3 fails, the next call
// asks for page 3 again and no page is skipped.
void MoreDonationUserListViewController::loadMoreData() { loadPage(currentPage + 1); }

void MoreDonationUserListViewController::loadPage(long page) {
    // One page at a time: two running requests for page 2 would append its rows twice. A call made
    // meanwhile is not queued, it only reloads the table with the rows already there.
    if (!itemModel || loading_) {
        reloadData();
        return;
    }
    loading_ = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The page number travels with the callback, so pageArrived knows whether to replace or append
    // without looking at currentPage, which still holds the previous page. The answer is moved to
    // the main queue before it touches views or rows.
    itemModel->getUsersForCurrentDonationItemWithPageSize(kPageSize, Value(std::to_string(page)), [weak, page](bool success) {
        dispatch::main([weak, page, success] {
            if (auto self = std::static_pointer_cast<MoreDonationUserListViewController>(weak.lock()))
                self->pageArrived(page, success);
        });
    });
}

void MoreDonationUserListViewController::pageArrived(long page, bool success) {
    // Cleared before the success test, so that a failed page does not block the next attempt.
    loading_ = false;
    // Takes away the overlay that the single-receiver list puts up before its first load; it goes
    // on failure as well.
    ProgressOverlay::hideAllFor(*view(), true);
    // A failed page keeps the rows and the page counter; the pull still ends,
    // and the failure is said: the list alone would read as "nobody applied".
    if (!success) {
        reloadData();
        Tool::showTipsOnViewWithText(kGeneralErrorText);
        return;
    }
    answered_ = true;
    // Page 1 starts the list afresh and is the only page searched for the chosen application. The
    // first one in state 2 moves to the header and leaves rows, so it is not shown twice.
    if (page == 1) {
        rows = itemModel->requests;
        approvedApplication.reset();
        auto succeeded = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row && row->stateCode() == 2; });
        if (succeeded != rows.end()) {
            approvedApplication = *succeeded;
            rows.erase(succeeded);
        }
        // Picks follow their applications: one that left the list is no longer picked.
        picks.erase(std::remove_if(picks.begin(), picks.end(),
                                   [this](const std::string& id) {
                                       // After a refresh rows holds page 1 alone, so a pick made
                                       // further down goes as well: with "7" picked on page 2, a
                                       // refresh whose first page lacks "7" drops it.
                                       return std::none_of(rows.begin(), rows.end(),
                                                           [&](const auto& row) { return text(row->itemLocalID) == id; });
                                   }),
                    picks.end());
        // Picks may just have been dropped, so the done button has to be set again from what is
        // left.
        setDoneEnabled(!picks.empty());
    } else {
        rows.insert(rows.end(), itemModel->requests.begin(), itemModel->requests.end());
    }
    currentPage = page;
    // The first page unfolds the receiver; a next page leaves it folded.
    receiverUnfolded = page == 1;
    // Runs after approvedApplication and receiverUnfolded are set, since the header is laid out
    // from both.
    reloadApprovedApplicationView();
    reloadData();
}

// Decides who sees the receiver's name, phone and address: the owner of the share or the receiver,
// and only while the share's state is "2". Anyone else sees the header cell without them.
bool MoreDonationUserListViewController::shouldShowReceiverInfo() const {
    if (!approvedApplication || !itemModel || text(itemModel->state) != "2") return false;
    return viewerOwnsShare() || isCurrentUser(applicantId(*approvedApplication));
}

std::string MoreDonationUserListViewController::receiverInfoMarkup(const RequestModel& application) {
    auto line = [](const std::string& name, const std::string& value) {
        // The value was typed by a user, so it is escaped: a "<" in an address would otherwise be
        // read as markup. The names are fixed texts from this function and go in as they are.
        return "<font size=13 color=white>" + name + "</font><font size=13 color=white>" + MarkupLabel::escape(value) +
               "</font>";
    };
    std::string markup;
    const std::string name = application.itemOwner ? text(application.itemOwner->receiverTrueName) : std::string();
    if (!name.empty()) markup += line("收件人：", name);
    if (!text(application.contactPhone).empty()) markup += "\n" + line("联系电话：", text(application.contactPhone));
    // The postal and the virtual address are tested separately, so both, one or neither may
    // appear.
    if (const auto& address = application.addressModel) {
        if (!address->address.empty())
            markup += "\n" + line("收件地址：", receiverRegionText(*address) + address->address);
        if (!address->virtualAddr.empty()) markup += "\n" + line("虚拟地址：", address->virtualAddr);
    }
    return markup;
}

// Builds the header's views once, then fills and lays them out again on each call. It is called
// for a page that arrived and for a tap on the fold button, so it must give the right result from
// any earlier state.
void MoreDonationUserListViewController::reloadApprovedApplicationView() {
    if (!approvedApplication) {
        // Only the table lets go of the header; header_ and its views are kept and filled again if
        // an application is approved later.
        tableView()->setTableHeaderView(nullptr);
        return;
    }
    const double width = view()->bounds().size.width;
    if (!header_) {
        header_ = std::make_shared<View>(Rect{0, 0, width, 0});
        headerCell_ = std::make_shared<DonationUserListTableHeaderCell>();
        header_->addSubview(headerCell_);
        receiverInfo_ = std::make_shared<MarkupLabel>(Rect{10, 0, width - 20, 0});
        receiverInfo_->setBackgroundColor(Color::rgb(135, 167, 51));
        header_->addSubview(receiverInfo_);
        // The header's application stands as row -1.
        headerCell_->setRowActions(rowAction(&MoreDonationUserListViewController::userAvatarButtonAction, -1),
                                   rowAction(&MoreDonationUserListViewController::sendMessageButtonDiDPressed, -1), {});
        if (choosesSeveral())
            headerCell_->cheakRecommentVC = rowAction(&MoreDonationUserListViewController::cheakRecommentVC, -1);
        virtualAddrInfoButton_ = std::make_shared<Button>(Rect{width - 40, 0, 26, 26});
        virtualAddrInfoButton_->setTitle(std::string("?"));
        virtualAddrInfoButton_->setAccessibilityLabel("什么是虚拟地址？");
        virtualAddrInfoButton_->addTarget([](Control&) { virtualAddrInfoButtonDidPressed(); }, ControlEvents::TouchUpInside);
        header_->addSubview(virtualAddrInfoButton_);
        expandButton_ = std::make_shared<Button>(Rect{width / 2 - 13, 0, 26, 18});
        expandButton_->setTitle(std::string("︾"));
        expandButton_->setTitleColor(Color::rgb(135, 167, 51));
        expandButton_->setAccessibilityLabel("收件信息");
        std::weak_ptr<ViewController> weak = weak_from_this();
        expandButton_->addTarget(
            [weak](Control&) {
                if (auto self = std::static_pointer_cast<MoreDonationUserListViewController>(weak.lock()))
                    self->expandButtonDidPressed();
            },
            ControlEvents::TouchUpInside);
        header_->addSubview(expandButton_);
    }
    // The item goes in before the measuring, because the height depends on its content. The height
    // of 10000 passed below just means "as tall as needed".
    headerCell_->setItem(approvedApplication);
    const Size cellSize = headerCell_->sizeThatFits({width, 10000});
    headerCell_->setFrame({0, 0, width, cellSize.height});
    double height = cellSize.height;
    const bool allowed = shouldShowReceiverInfo();
    const bool shown = allowed && receiverUnfolded;
    expandButton_->setHidden(!allowed);
    expandButton_->setTitle(std::string(shown ? "︽" : "︾"));
    receiverInfo_->setHidden(!shown);
    // The "?" explains virtual addresses, so it shows only when the receiver's details are
    // unfolded and contain one.
    virtualAddrInfoButton_->setHidden(!shown || !approvedApplication->addressModel ||
                                      approvedApplication->addressModel->virtualAddr.empty());
    if (allowed) {
        // The fold button lies over the last 18 points of the cell and adds no height: in a cell
        // 80 points high it starts at 62.
        expandButton_->setFrame({width / 2 - 13, height - 18, 26, 18});
    }
    // Unfolded details add to the header's height. With a cell of 80 and a text of 60, the text
    // block is 72 high and starts at 80, and the header ends at 80 + 72 + 6 = 158.
    if (shown) {
        receiverInfo_->setText(receiverInfoMarkup(*approvedApplication));
        const double infoHeight = receiverInfo_->optimumSize().height + 12;
        receiverInfo_->setFrame({10, height, width - 20, infoHeight});
        virtualAddrInfoButton_->setFrame({width - 40, height + 4, 26, 26});
        height += infoHeight + 6;
    }
    header_->setFrame({0, 0, width, height});
    // Set again so that the rows move below the header's new height.
    tableView()->setTableHeaderView(header_);
}

std::function<void()> MoreDonationUserListViewController::rowAction(void (MoreDonationUserListViewController::*action)(long),
                                                                     long row) {
    // Binds an action to a row number, not to an application: the application is looked up through
    // applicationAt when the action runs. The weak pointer keeps cells and header from owning the
    // screen. A call through a member pointer still dispatches virtually, so a virtual action
    // reaches the subclass's override.
    std::weak_ptr<ViewController> weak = weak_from_this();
    return [weak, action, row] {
        if (auto self = std::static_pointer_cast<MoreDonationUserListViewController>(weak.lock())) ((*self).*action)(row);
    };
}

void MoreDonationUserListViewController::expandButtonDidPressed() {
    if (!approvedApplication) return;
    receiverUnfolded = !receiverUnfolded;
    // The whole header is laid out again inside the animation, so the rows below move along with
    // the unfolding text.
    View::animate(0.3, [this] { reloadApprovedApplicationView(); });
}

// The one place that turns a row number into an application: -1 is the header's, 0 and up index
// rows, and anything outside gives null. Row actions test for null, so a number left over from a
// longer list does nothing.
std::shared_ptr<RequestModel> MoreDonationUserListViewController::applicationAt(long row) const {
    if (row == -1) return approvedApplication;
    if (row < 0 || row >= static_cast<long>(rows.size())) return nullptr;
    return rows[static_cast<std::size_t>(row)];
}

std::string MoreDonationUserListViewController::itemForRow(TableView&, const IndexPath& path) {
    auto application = applicationAt(path.row);
    return application ? application->listItem() : std::string();
}

// Also sets whether the empty text shows, so the label follows the rows whenever the table asks
// for their count. A list that does not choose several receivers keeps it hidden.
long MoreDonationUserListViewController::numberOfRows(TableView&, long) {
    // Only an answer says nobody applied; a failed page says nothing of it.
    if (emptyTips_) emptyTips_->setHidden(!rows.empty() || !choosesSeveral() || !answered_);
    return static_cast<long>(rows.size());
}

double MoreDonationUserListViewController::heightForRow(TableView&, const IndexPath& path) {
    // One cell that is never shown is kept for measuring, so that asking for heights does not
    // build a cell per row.
    if (!measuring_) measuring_ = std::make_shared<DonationUserListTableCell>();
    auto application = applicationAt(path.row);
    return application ? measuring_->heightForItem(application) : 0;
}

std::shared_ptr<TableViewCell> MoreDonationUserListViewController::cellForRow(TableView& table, const IndexPath& path) {
    auto application = applicationAt(path.row);
    auto cell = std::static_pointer_cast<DonationUserListTableCell>(table.dequeueReusableCell(kCellIdentifier));
    cell->setItem(application);
    // The cell's third action is handed its button, while rowAction makes one without arguments,
    // so it is wrapped below.
    auto pick = rowAction(&MoreDonationUserListViewController::shareChangeOpenStatus, path.row);
    cell->setRowActions(rowAction(&MoreDonationUserListViewController::userAvatarButtonAction, path.row),
                        rowAction(&MoreDonationUserListViewController::sendMessageButtonDiDPressed, path.row),
                        [pick](Button&) { pick(); });
    // Set on both branches because cells are reused: a recycled one must not keep the action of
    // the row it showed before.
    cell->cheakRecomTap = choosesSeveral() ? rowAction(&MoreDonationUserListViewController::cheakRecommentVC, path.row)
                                           : std::function<void()>();
    // The mark is drawn from picks each time a cell is filled, after the item is set, since a
    // reused cell may last have shown another applicant.
    if (application && isPicked(*application)) {
        cell->MyApproveButton->setImage(Image::named("shareBask_chackbg"));
        cell->MyApproveButton->setTitle(std::string());
    }
    return cell;
}

// Compared by id and not by pointer, so a pick still matches after a refresh has replaced the
// contents of rows.
bool MoreDonationUserListViewController::isPicked(const RequestModel& application) const {
    return std::find(picks.begin(), picks.end(), text(application.itemLocalID)) != picks.end();
}

// Pieces not yet given away: a count of 5 with 2 successful applications leaves 3. Current picks
// are not subtracted, and the result can be zero or less, so the caller tests for that.
long MoreDonationUserListViewController::piecesLeft() const {
    if (!itemModel) return 0;
    return items::readInteger(Value(text(itemModel->donationCount))) -
           items::readInteger(Value(text(itemModel->appSuccessNum)));
}

void MoreDonationUserListViewController::setDoneEnabled(bool enabled) {
    if (done_) done_->setEnabled(enabled);
    if (RightButtomEnable) RightButtomEnable(enabled);
}

// Toggles the pick of a row. The header's row -1 is refused, and so are viewers who do not own the
// share and applications that are not in state 1.
void MoreDonationUserListViewController::shareChangeOpenStatus(long row) {
    auto application = row >= 0 ? applicationAt(row) : nullptr;
    if (!application || !viewerOwnsShare() || application->stateCode() != 1) return;
    const std::string id = text(application->itemLocalID);
    auto picked = std::find(picks.begin(), picks.end(), id);
    // Unpicking is handled before the limit is tested; otherwise a full set of picks could not be
    // changed any more.
    if (picked != picks.end()) {
        picks.erase(picked);
        setDoneEnabled(!picks.empty());
        tableView()->reloadData();
        return;
    }
    const long left = piecesLeft();
    // With 3 pieces left, the first three picks pass this line with 0, 1 and 2 already made, and
    // the third opens the reason card below. A fourth tap on another row finds 3 >= 3 and does
    // nothing.
    if (left <= 0 || static_cast<long>(picks.size()) >= left) return;
    picks.push_back(id);
    setDoneEnabled(true);
    tableView()->reloadData();
    // The last piece picked: straight on to the reason.
    if (static_cast<long>(picks.size()) == left) shareToSelectedUser();
}

// Called once, when the card is first needed. The views are kept, so closing and reopening the
// card brings back the text typed so far.
void MoreDonationUserListViewController::buildReasonView() {
    // Short enough, with the button beside the title, to stay above the keyboard.
    reasonView_ = std::make_shared<View>(Rect{20, 140, 280, 132});
    reasonView_->setBackgroundColor(Color::white());
    reasonView_->layer()->setCornerRadius(4);
    auto title = std::make_shared<Label>(Rect{12, 10, 180, 26});
    title->setText("分享理由");
    reasonView_->addSubview(title);
    reasonText_ = std::make_shared<TextView>(Rect{12, 44, 256, 78});
    reasonText_->layer()->setCornerRadius(3);
    reasonText_->setBackgroundColor(Color::white(0.95));
    reasonText_->setDelegate(this);
    reasonView_->addSubview(reasonText_);
    reasonConfirm_ = std::make_shared<Button>(Rect{198, 8, 70, 30});
    reasonConfirm_->setTitle(std::string("确定"));
    reasonConfirm_->setTitleColor(Color::rgb(135, 167, 51));
    reasonConfirm_->setTitleColor(Color::rgb(175, 175, 175), ControlState::Disabled);
    // Disabled until textViewDidChange sees some text, so an empty reason cannot be confirmed.
    reasonConfirm_->setEnabled(false);
    std::weak_ptr<ViewController> weak = weak_from_this();
    reasonConfirm_->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<MoreDonationUserListViewController>(weak.lock()))
                self->dismissShareReasonView();
        },
        ControlEvents::TouchUpInside);
    reasonView_->addSubview(reasonConfirm_);
    // A touch on the card beside the text puts the keys away; the pop-up stays.
    endTypingOnTouch(*reasonView_);
}

void MoreDonationUserListViewController::shareToSelectedUser() {
    if (!reasonView_) buildReasonView();
    // Set along with SendMessageBtn(true), so that keyBoardHide reports false once the keyboard
    // has gone.
    isHideChatinputView = true;
    if (SendMessageBtn) SendMessageBtn(true);
    PopupContainer::shared()->showWithContentView(reasonView_, true);
    // Comes after the card is shown, so the text view is on screen when it takes the focus and
    // raises the keyboard.
    reasonText_->becomeFirstResponder();
}

void MoreDonationUserListViewController::textViewDidChange(TextView& field) {
    if (!itemModel) return;
    const std::string& typed = field.text();
    // Past the limit only the share's reason changes: its first 500 whole characters.
    if (choosesSeveral() && utf16Length(typed) > kReasonLimit) {
        // The limit counts UTF-16 units, not visible characters: an emoji outside the basic plane
        // takes two, so 250 of them fill it. The early return leaves the confirm button as it was.
        itemModel->shareReason = cutToUtf16Length(typed, kReasonLimit);
        return;
    }
    // Stored in the share at each change, so the reason travels with itemModel to the screens that
    // follow and need not be handed over separately.
    itemModel->shareReason = typed;
    reasonConfirm_->setEnabled(!typed.empty());
}

void MoreDonationUserListViewController::dismissShareReasonView() {
    PopupContainer::shared()->hide(true);
    if (reasonText_) reasonText_->resignFirstResponder();
    std::string ids;
    // The picks are fixed here, as ids and as applications, and both go into the confirm block. A
    // refresh of the list while the booking screen is open does not change who gets approved.
    const auto picked = pickedApplications(ids);
    if (picked.empty() || !itemModel) return;
    auto booking = ExpressInfoViewController::init();
    booking->setDonationModel(itemModel);
    // Face to face is for one receiver only.
    itemModel->belongToRequest = picked.size() == 1 ? picked.front() : nullptr;
    std::weak_ptr<ViewController> weak = weak_from_this();
    booking->setConfirmBlock([weak, ids, picked] {
        if (auto self = std::static_pointer_cast<MoreDonationUserListViewController>(weak.lock()))
            self->approvePicks(ids, picked);
    });
    const bool single = picked.size() == 1;
    // The timer holds the booking screen, which nothing else owns before the push, but only a weak
    // pointer to this list. If the list has been closed or has left its navigation stack by then,
    // nothing is pushed.
    RunLoop::main().performAfter(
        kBookingDelay,
        [weak, booking, single] {
            auto self = weak.lock();
            if (!self || !self->navigationController()) return;
            self->navigationController()->pushViewController(booking, true);
            // After the push: the booking screen sets its buttons up when its view loads.
            if (booking->faceShareButton) booking->faceShareButton->setEnabled(single);
        },
        this);
}

// Gives the applications and their comma-separated ids in the order they were picked: picks of "7"
// and then "3" give "7,3". An id that is not in rows is left out of both, so the two results
// always match.
std::vector<std::shared_ptr<RequestModel>> MoreDonationUserListViewController::pickedApplications(std::string& ids) const {
    std::vector<std::shared_ptr<RequestModel>> picked;
    ids.clear();
    for (const auto& id : picks) {
        auto found = std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return text(row->itemLocalID) == id; });
        if (found == rows.end()) continue;
        picked.push_back(*found);
        ids += (ids.empty() ? "" : ",") + id;
    }
    return picked;
}

// Goes straight to the receiver page with the current picks, without the reason card or the
// booking screen, and so hands over no booking time.
void MoreDonationUserListViewController::friendSettingBarButtonAction() {
    if (!itemModel || !navigationController()) return;
    std::string ids;
    (void)pickedApplications(ids);
    // The ids go straight to the receiver page: nothing is left in the defaults.
    auto receivers = MoreRecevicerInfoViewController::init();
    receivers->donationLocalIDStr = ids;
    receivers->donation = itemModel;
    // The receiver page owns this block, so the block may hold the page only weakly; a strong
    // pointer would keep the page alive after it is closed.
    std::weak_ptr<MoreRecevicerInfoViewController> weakReceivers = receivers;
    receivers->confirmBlock = [weakReceivers] {
        if (auto shown = weakReceivers.lock()) shown->moreApproveRequestWithBookTime(std::nullopt);
    };
    navigationController()->pushViewController(receivers, true);
}

// Runs when the booking is confirmed. The way of handing over is read from the shared itemModel
// only now, not when the booking screen was made: unless it is face to face, the receiver page
// comes next and does the approving.
void MoreDonationUserListViewController::approvePicks(const std::string& ids,
                                                      const std::vector<std::shared_ptr<RequestModel>>& picked) {
    auto* navigation = navigationController();
    if (!navigation || !itemModel) return;
    if (!itemModel->isFaceToFaceShare) {
        auto receivers = MoreRecevicerInfoViewController::init();
        receivers->donationLocalIDStr = ids;
        receivers->donation = itemModel;
        receivers->requestModelArr.assign(picked.begin(), picked.end());
        std::weak_ptr<MoreRecevicerInfoViewController> weakReceivers = receivers;
        receivers->confirmBlock = [weakReceivers] {
            if (auto shown = weakReceivers.lock()) shown->moreApproveRequestWithBookTime(std::nullopt);
        };
        navigation->pushViewController(receivers, true);
        return;
    }
    approveFaceToFace(ids, [](MoreDonationUserListViewController& self, const Value& answer) {
        handover::faceToFaceSucceeded(self, self.itemModel, answer);
    });
}

// Sends the approval and passes the answer to succeeded, which gets the screen as an argument and
// so need not capture it. Both lists use this and differ only in what they do on success.
void MoreDonationUserListViewController::approveFaceToFace(
    const std::string& ids, std::function<void(MoreDonationUserListViewController&, const Value&)> succeeded) {
    auto* navigation = navigationController();
    if (!navigation || !itemModel) return;
    auto ticket = approveGuard_.begin();
    // Without a ticket an earlier approval still holds the guard, so a second confirmation does
    // not send the request again.
    if (!ticket) return;
    // The screen on top (the booking) waits under an overlay; a failure is told there.
    auto top = navigation->topViewController();
    if (top) ProgressOverlay::showAddedTo(*top->view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    std::weak_ptr<ViewController> weakTop = top;
    itemModel->approveShareRequest(ids, std::nullopt, [weak, weakTop, succeeded, ticket = *ticket](
                                                          bool success, const Value& answer, const std::optional<Error>& error) {
        // The ticket is finished and the overlay removed before asking whether the list still
        // exists, because the screen under the overlay can outlive it.
        ticket.finish(success);
        if (auto shown = weakTop.lock()) ProgressOverlay::hideAllFor(*shown->view(), true);
        auto self = std::static_pointer_cast<MoreDonationUserListViewController>(weak.lock());
        if (!self) return;
        if (!success) {
            // A failure may come without an error object, so a general message stands in for it.
            NetController::showAlertForError(error ? *error : Error("", 0, "分享失败"));
            return;
        }
        succeeded(*self, answer);
    });
}

void MoreDonationUserListViewController::didSelectRow(TableView& table, const IndexPath& path) {
    table.deselectRow(path, true);
    auto application = applicationAt(path.row);
    // The viewer's own application offers neither a report nor a letter, and without a window
    // there is nothing to show the sheet in.
    if (!application || isCurrentUser(applicantId(*application)) || !view()->window()) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    const long row = path.row;
    auto* window = view()->window();
    SimplifyActionSheet::actionSheetWithTitle(
        std::string(), {"举报", "发站内信", "取消"},
        [window](const std::shared_ptr<ActionSheet>& sheet) { sheet->showInView(*window); },
        [weak, row](long index, const std::string&) {
            auto self = std::static_pointer_cast<MoreDonationUserListViewController>(weak.lock());
            if (!self) return;
            // The index follows the order of the titles. Index 2, the cancel entry, matches
            // neither test and so does nothing.
            if (index == 0) self->reportApplication(row);
            if (index == 1) self->sendMessageButtonDiDPressed(row);
        },
        0, 2);
}

void MoreDonationUserListViewController::reportApplication(long row) {
    auto application = applicationAt(row);
    if (!application || !itemModel || !navigationController()) return;
    auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
    form->bturename = text(application->itemOwner->nickName);
    form->buserid = applicantId(*application);
    form->bcontent = text(application->story);
    form->type = "DON_REASON";
    // The key is the id of the share, not of the application; the applicant is named by buserid
    // and the disputed words by bcontent.
    form->key = text(itemModel->itemLocalID);
    form->index = ComplainViewController::kApplicationReasonIndex;
    navigationController()->pushViewController(form, true);
}

void MoreDonationUserListViewController::sendMessageButtonDiDPressed(long row) {
    auto application = applicationAt(row);
    if (!application || !itemModel || isCurrentUser(applicantId(*application))) return;
    detail_views::writeLetterAbout(itemModel->title, text(application->itemOwner->nickName), applicantId(*application),
                                   text(itemModel->itemLocalID));
    isHideChatinputView = true;
    // The flag ends up false when the callback is set, so the keyboard going away later does not
    // report SendMessageBtn(false). Without a callback it stays set until keyBoardHide clears it.
    if (SendMessageBtn) {
        SendMessageBtn(true);
        isHideChatinputView = false;
    }
}

void MoreDonationUserListViewController::sendMessageToUser(std::shared_ptr<ApplyingUserModel> user) {
    // Stored before the test, so a call with no user also clears the previous addressee, and
    // confirming an old card then sends nothing.
    attendToShareUser = std::move(user);
    if (!attendToShareUser) return;
    // A new card: its "发送" sends its own letter.
    messageGuard_.rearm();
    // Low enough that "发送" stays above the keyboard of the text below the title.
    messageCard_ = std::make_shared<View>(Rect{20, 120, 280, 170});
    messageCard_->setBackgroundColor(Color::rgb(245, 240, 235));
    messageCard_->layer()->setCornerRadius(4);
    auto bordered = [](View& field) {
        field.layer()->setBorderWidth(1);
        field.layer()->setBorderColor(Color::rgb(220, 220, 220));
        field.layer()->setCornerRadius(3);
        field.setBackgroundColor(Color::white());
    };
    messageTitle_ = std::make_shared<TextField>(Rect{10, 10, 260, 30});
    messageTitle_->setTag(897);
    messageTitle_->setPlaceholder("输入标题吧");
    messageTitle_->setText("关于（" + (itemModel ? itemModel->title : std::string()) + "）");
    bordered(*messageTitle_);
    messageCard_->addSubview(messageTitle_);
    messageText_ = std::make_shared<TextView>(Rect{10, 48, 260, 70});
    messageText_->setTag(898);
    messageText_->setFont(Font::system(15));
    bordered(*messageText_);
    messageCard_->addSubview(messageText_);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Makes both buttons alike, 80 points wide: at x 40 and 160 they cover 40 to 120 and 160 to
    // 240, which leaves 40 points free on either side of the 280-point card.
    auto button = [&](const char* title, double x, void (MoreDonationUserListViewController::*action)()) {
        auto made = std::make_shared<Button>(Rect{x, 126, 80, 25});
        made->setBackgroundImage(Image::named("start_share_button"));
        made->setTitle(std::string(title));
        made->setTitleColor(Color::white());
        made->addTarget(
            [weak, action](Control&) {
                if (auto self = std::static_pointer_cast<MoreDonationUserListViewController>(weak.lock())) ((*self).*action)();
            },
            ControlEvents::TouchUpInside);
        messageCard_->addSubview(made);
    };
    // The title's return or a touch on the card beside the fields puts the
    // keyboard away; the card and what was typed stay until 发送 or 取消.
    endTypingOnReturn(*messageTitle_);
    endTypingOnTouch(*messageCard_);
    button("发送", 40, &MoreDonationUserListViewController::buttonActionConfirmSendMessage);
    button("取消", 160, &MoreDonationUserListViewController::buttonActionCancelSendMessage);
    PopupContainer::shared()->showWithContentView(messageCard_, true);
}

void MoreDonationUserListViewController::buttonActionCancelSendMessage() { PopupContainer::shared()->hide(true); }

void MoreDonationUserListViewController::buttonActionConfirmSendMessage() {
    if (!attendToShareUser || !messageCard_) return;
    // A second tap on the send button while the letter is under way gets no ticket and is dropped;
    // sendMessageToUser rearms the guard for a new card.
    auto ticket = messageGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    // The fields are read now, while the card is up, because the letter leaves only once the
    // pop-up has finished hiding.
    const std::string content = messageText_->text();
    const std::string title = messageTitle_->text();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The callback keeps its own pointer to the addressee, so the letter still goes to the right
    // person if attendToShareUser changes or the screen closes meanwhile.
    auto addressee = attendToShareUser;
    PopupContainer::shared()->hide(true, [weak, addressee, content, title, ticket = *ticket] {
        addressee->sendMessage(content, title, [weak, ticket](bool sent) {
            ticket.finish(sent);
            auto self = weak.lock();
            if (self) ProgressOverlay::hideAllFor(*self->view(), true);
            // Told even if the list has been closed: only taking away the overlay needs the
            // screen.
            Tool::showTipsOnViewWithText(sent ? "发送成功" : "发送失败");
        });
    });
}

// The row is ignored: the same page opens whichever row was tapped.
void MoreDonationUserListViewController::cheakRecommentVC(long) {
    if (navigationController())
        navigationController()->pushViewController(std::make_shared<RqwebViewViewController>(), true);
}

void MoreDonationUserListViewController::virtualAddrInfoButtonDidPressed() {
    SimplifyAlertView::alertWithTitle(
        std::string("什么是虚拟地址？"),
        std::string("虚拟地址可直接作为您的收件地址，寄件时把它填在运单的“收件地址”栏，Velkor会将快件投递到该服务点，"
                    "无需填写详细地址，有效保护您的隐私。"),
        {}, std::string("确定"));
}

void MoreDonationUserListViewController::userAvatarButtonAction(long row) {
    auto application = applicationAt(row);
    if (!application || isCurrentUser(applicantId(*application)) || !navigationController()) return;
    auto circle = OtherCommuntiyViewController::init();
    circle->otherUserId = applicantId(*application);
    circle->otherNickName = text(application->itemOwner->nickName);
    navigationController()->pushViewController(circle, true);
}

// --- The single-receiver twin -----------------------------------------------------

std::shared_ptr<DonationUserListViewController> DonationUserListViewController::initWithItemModel(
    std::shared_ptr<DonationModel> share) {
    auto screen = std::make_shared<DonationUserListViewController>();
    screen->itemModel = std::move(share);
    return screen;
}

void DonationUserListViewController::viewDidLoad() {
    // The first page loads under a dimming overlay.
    ProgressOverlay::showAddedTo(*view(), true);
    // The overlay must already be up, because this call starts the first load and pageArrived
    // takes the overlay away.
    MoreDonationUserListViewController::viewDidLoad();
}

// There is one receiver here, so nothing is toggled and picks is not used: the row is remembered
// and the reason card opens at once.
void DonationUserListViewController::shareChangeOpenStatus(long row) {
    auto application = row >= 0 ? applicationAt(row) : nullptr;
    if (!application || !viewerOwnsShare() || application->stateCode() != 1) return;
    reasonRow = row;
    shareToSelectedUser();
}

void DonationUserListViewController::dismissShareReasonView() {
    PopupContainer::shared()->hide(true);
    if (shareReasonTextView()) shareReasonTextView()->resignFirstResponder();
    auto application = applicationAt(reasonRow);
    if (!application || !itemModel || !navigationController()) return;
    // Set before the booking screen receives the share, so that screen finds the receiver already
    // in it. approveChosen reads the same field later, instead of the row number.
    itemModel->belongToRequest = application;
    auto booking = ExpressInfoViewController::init();
    booking->setDonationModel(itemModel);
    std::weak_ptr<ViewController> weak = weak_from_this();
    booking->setConfirmBlock([weak] {
        if (auto self = std::static_pointer_cast<DonationUserListViewController>(weak.lock())) self->approveChosen();
    });
    navigationController()->pushViewController(booking, true);
}

// The single-receiver counterpart of approvePicks: either on to the receiver page, which approves
// from there, or a face-to-face approval sent directly.
void DonationUserListViewController::approveChosen() {
    auto* navigation = navigationController();
    if (!navigation || !itemModel) return;
    if (!itemModel->isFaceToFaceShare) {
        auto receiver = RecevicerInfoViewController::init();
        receiver->setDonation(itemModel);
        std::weak_ptr<RecevicerInfoViewController> weakReceiver = receiver;
        receiver->confirmBlock = [weakReceiver] {
            if (auto shown = weakReceiver.lock()) shown->approveRequestWithBookTime(std::nullopt);
        };
        navigation->pushViewController(receiver, true);
        return;
    }
    // Only the face-to-face way reads the application from the share, and the next line
    // dereferences it.
    if (!itemModel->belongToRequest) return;
    approveFaceToFace(itemModel->belongToRequest->itemLocalID.value_or(""),
                      [](MoreDonationUserListViewController& self, const Value& answer) {
                          // The cast holds because approveFaceToFace hands back the very object it
                          // was called on, and here that is this class.
                          static_cast<DonationUserListViewController&>(self).succeeded(answer);
                      });
}

// Shows the outcome in order: the detail screen below is refreshed, a reward text and a bean badge
// appear if the answer has them, and after a delay a message leads to the success page.
void DonationUserListViewController::succeeded(const Value& answer) {
    if (auto* navigation = navigationController()) {
        const auto stack = navigation->viewControllers();
        // Index 1 is the screen just above the root. It is refreshed only if it really is the
        // detail screen, since the list can be reached in other ways; the cast gives null for
        // anything else.
        if (stack.size() > 1)
            if (auto detail = std::dynamic_pointer_cast<DonationDetailViewController>(stack[1])) detail->refreshData();
    }
    const Value& props = answer.valueForKeyPath("res.actionProps");
    if (props.isArray() && !props.empty())
        Toast::show(*view(), handover::faceToFaceRewardText(answer), 1.5, ToastPosition::Center);
    const Value& bcInfo = answer.valueForKeyPath("res.bcInfo");
    const long beans = items::readInteger(bcInfo["bean"]);
    if (beans != 0) {
        // The other sizes follow from the side of 80: a corner radius of 8, an icon from x 25 to
        // 55, and the count in the lower half from y 40 to 74.
        const double side = 80;
        beanBadge_ = std::make_shared<View>(Rect{0, 0, side, side});
        beanBadge_->setBackgroundColor(Color(0, 0, 0, 0.7));
        beanBadge_->layer()->setCornerRadius(side / 10);
        auto count = std::make_shared<Label>(Rect{0, side / 2, side, side / 2 - 6});
        count->setText("+" + std::to_string(beans));
        count->setTextColor(Color::white());
        count->setTextAlignment(TextAlignment::Center);
        beanBadge_->addSubview(count);
        auto bean = std::make_shared<ImageView>(Rect{side / 2 - 15, 8, 30, 30});
        bean->setImage(Image::named("bean_count"));
        beanBadge_->addSubview(bean);
        const Rect bounds = view()->bounds();
        beanBadge_->setCenter({bounds.midX(), bounds.midY()});
        view()->addSubview(beanBadge_);
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto share = itemModel;
    RunLoop::main().performAfter(
        beans != 0 ? handover::kSuccessPageDelayWithBeans : handover::kSuccessPageDelay,
        [weak, share, info = beans != 0 ? bcInfo : Value::dictionary()] {
            auto self = std::static_pointer_cast<DonationUserListViewController>(weak.lock());
            if (!self) return;
            // The badge leaves before the message appears, so the two do not overlap.
            if (self->beanBadge_) self->beanBadge_->removeFromSuperview();
            self->beanBadge_.reset();
            SimplifyAlertView::alertWithTitle(
                std::nullopt, std::string(kSuccessMessage),
                [weak, share, info](long) {
                    if (auto shown = weak.lock()) handover::showSuccessView(*shown, share, info);
                },
                std::string("确认"));
        },
        this);
}

// Opens the member's home page, where the base class opens the circle page. The page needs a
// UserModel, so one is filled from the applicant; for the header's row -1 the user name is left
// unset.
void DonationUserListViewController::userAvatarButtonAction(long row) {
    auto application = applicationAt(row);
    if (!application || isCurrentUser(applicantId(*application)) || !navigationController()) return;
    auto member = std::make_shared<UserModel>();
    const auto& applicant = application->itemOwner;
    member->nickName = applicant->nickName;
    if (row >= 0) member->setUserName(applicant->userName());
    member->setUserId(applicant->userId());
    member->userImage = applicant->userImage;
    member->signature = applicant->signature;
    navigationController()->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
}

}  // namespace kv

/*
 * Lists a member's shares or applications under a strip of state tabs, page by page, and lets the
 * owner delete finished rows. A tab tap or a pull leads to fetchDataFromNetWork, which asks for
 * the next page of the selected state; its answer fills the rows only while generation_ is still
 * the value it started with. currentViewType decides which of the two row lists is in use, and the
 * row methods all follow it. Taps and deletions re-check the row, and a deletion removes its
 * record by id once the service has confirmed it.
 */
#include "Personal/MyHomeListViewController.h"

#include <algorithm>

#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Home/ChannelPlateListModel.h"
#include "Home/SharePlateTableViewCell.h"
#include "ItemDetail/RequestDonationSDetailVC.h"
#include "ItemDetail/SellShareVC.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/ApplyingModel.h"
#include "Items/DonationModel.h"
#include "Personal/PersonalLook.h"
#include "Personal/UserHomeTableViewCells.h"
#include "Shell/UserModel.h"
#include "foundation/Clock.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Animation.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"

namespace kv {

namespace {

// The two lists come from different calls, each with its own size. Requests carry a page number
// and no offset, so the size must stay the same for all pages of one list, or rows would be
// repeated or left out.
constexpr long kSharePageSize = 10;
constexpr long kApplicationPageSize = 20;
constexpr double kStripHeight = 44;

// Gives the detail screens a model with nothing but the id set; callers add what else a screen
// needs, such as the auction end time.
std::shared_ptr<DonationModel> shareWithId(const std::string& id) {
    auto share = DonationModel::init();
    share->itemLocalID = id;
    return share;
}

// By the numbers in tabsOfType these are the ended, cancelled and refused shares. One under review
// (0) or running (1) cannot be deleted.
bool isShareDeletable(const MemberShare& share) {
    return share.state == "2" || share.state == "3" || share.state == "4";
}

// Decides by the displayed text, so these two strings must stay equal to what applyStateText
// returns. If the wording changed there alone, no application could be deleted and none would show
// the sheet.
bool isApplicationDecided(const ApplyingModel& application) {
    const std::string text = application.applyStateText();
    return text == "申请成功" || text == "申请失败";
}

}  // namespace

void requesMyAllShareListInfo(long page, const std::optional<std::string>& userId, long state, MemberSharesBlock finish) {
    // Only an absent id falls back to the signed-in member; an empty string is sent as it is.
    const std::string member = userId.value_or(UserModel::sharedUser()->userId().value_or(""));
    NetController::sharedNetController()->postType(
        ApiType::MemberChannelShares,
        Value::dictionary({{"sPage", page}, {"pageSize", std::to_string(kSharePageSize)}, {"state", state}, {"userId", member}}),
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(std::nullopt, error);
                return;
            }
            const Value res = result.value()["res"];
            // An unreadable res is an error, whereas a missing channelShares array further down is
            // an empty page. The caller treats them differently: an error leaves the page number
            // alone and raises an alert, an empty page counts as loaded.
            if (!res.isDictionary()) {
                finish(std::nullopt, Error(kKovantoErrorDomain, kKovantoErrorUnreadableAnswer, "服务器返回数据有误"));
                return;
            }
            std::vector<std::shared_ptr<MemberShare>> rows;
            const Value& entries = res["channelShares"];
            if (entries.isArray()) {
                for (const Value& entry : entries.asArray()) {
                    // Entries that are not dictionaries are passed over, so a page may hold fewer
                    // rows than the service sent entries.
                    if (!entry.isDictionary()) continue;
                    auto share = std::make_shared<MemberShare>();
                    share->row = ChannelPlateListModel::allocWithNetDict(entry, res);
                    // The state is kept as text beside the row model; the deletion rule and
                    // selectRow compare it with strings such as "2" and "4".
                    share->state = getRealString(entry.valueForKeyPath("shareInfo.state")).asString();
                    rows.push_back(share);
                }
            }
            finish(rows, std::nullopt);
        });
}

MyHomeListViewController::~MyHomeListViewController() {
    // The table, the strip and the pulling delegate were each handed a plain this, so the pointers
    // are cleared in case one of them is still held elsewhere. The null tests cover a screen whose
    // view was never loaded.
    if (myHomeListTableView) {
        myHomeListTableView->setDataSource(nullptr);
        myHomeListTableView->setDelegate(nullptr);
    }
    if (stateScrollView) stateScrollView->setDelegate(nullptr);
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
}

// The number of a tab is the state sent to the service, the tag of its button and the index of its
// page counter. The list order is only that of the strip: shares open on state 1 because it comes
// first, not because it is the lowest.
std::vector<MyHomeListViewController::Tab> MyHomeListViewController::tabsOfType(long type) {
    if (type == kApplications) return {{"等待中", 0}, {"申请成功", 1}, {"申请失败", 2}, {"资料待完善", 3}};
    return {{"进行中", 1}, {"审核中", 0}, {"已结束", 2}, {"已取消", 3}, {"审核未通过", 4}};
}

const std::shared_ptr<PullingDelegate>& MyHomeListViewController::pullingDelegate() {
    // Created on first use, but only once the table exists; an earlier call returns a null pointer
    // and a later one tries again. viewDidLoad calls it right after adding the table.
    if (!pullingDelegate_ && myHomeListTableView) {
        pullingDelegate_ = PullingDelegate::initWithTableView(myHomeListTableView, 0);
        pullingDelegate_->setDelegate(this);
    }
    return pullingDelegate_;
}

void MyHomeListViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const Rect bounds = view()->bounds();
    view()->setBackgroundColor(personal::pageBackground());
    stateScrollView = std::make_shared<ScrollView>(Rect{0, 0, bounds.width(), kStripHeight});
    stateScrollView->setBackgroundColor(personal::pageBackground());
    stateScrollView->setClipsToBounds(false);
    stateScrollView->setShowsHorizontalScrollIndicator(false);
    stateScrollView->setDelegate(this);
    view()->addSubview(stateScrollView);
    // The arrows are added to the screen's view and not to the strip, so they do not scroll with
    // the tabs. At x -20 and a width of 20 the left one starts just outside the view.
    leftAllowImgView = std::make_shared<ImageView>(Rect{-20, 13, 20, 20});
    leftAllowImgView->setImage(Image::named("img_home_leftarrow"));
    rightAllowImgView = std::make_shared<ImageView>(Rect{304, 13, 20, 20});
    rightAllowImgView->setImage(Image::named("img_home_rightarrow"));
    view()->addSubview(leftAllowImgView);
    view()->addSubview(rightAllowImgView);

    myHomeListTableView = std::make_shared<TableView>(
        Rect{0, kStripHeight, bounds.width(), bounds.height() - kStripHeight}, TableViewStyle::Plain);
    myHomeListTableView->setBackgroundColor(personal::pageBackground());
    myHomeListTableView->setSeparatorStyle(TableViewSeparatorStyle::None);
    myHomeListTableView->setDataSource(this);
    myHomeListTableView->setDelegate(this);
    view()->addSubview(myHomeListTableView);
    pullingDelegate();

    isDataLbl = personal::addLabel(*view(), {0, 160, bounds.width(), 20}, 15, Color::rgb(155, 155, 155), "暂无数据");
    isDataLbl->setTextAlignment(TextAlignment::Center);
    isDataLbl->setHidden(true);

    editButton = std::make_shared<Button>(Rect{0, 0, 50, 35});
    editButton->setTitle(std::string("编辑"));
    editButton->setTitleColor(Color::white());
    editButton->titleLabel()->setFont(personal::font(14));
    // The screen owns the button and the button owns its handler, so a strong pointer in the
    // handler would keep the screen alive for good.
    std::weak_ptr<MyHomeListViewController> weak =
        std::static_pointer_cast<MyHomeListViewController>(shared_from_this());
    editButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->editButtonClicked();
        },
        ControlEvents::TouchUpInside);
    isButtonItemClick = false;
    // Has to come last: it taps the first tab, and that uses the table, the empty tip and the edit
    // button created above.
    showTypeTitle();
}

void MyHomeListViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Coming back to the refused shares asks them again: one may have been re-released.
    if (currentViewType == kShares && isOwnList() && buttonIndex == 4 && !isLoading() && myHomeListTableView) {
        // With the page back at 1 the answer replaces the rows instead of adding to them. Until it
        // arrives the old rows stay on screen, and no overlay is shown, because this is not a tab
        // tap.
        pageCounter[4] = 1;
        fetchDataFromNetWork();
    }
}

void MyHomeListViewController::showTypeTitle() {
    const bool other = !isOwnList();
    if (currentViewType == kApplications) {
        leftAllowImgView->setHidden(true);
        rightAllowImgView->setHidden(true);
        setTitle(other ? "TA的申请" : "我的申请");
    } else {
        USerDefalut::shareInstance()->setShaDateTime(Value(ShareDate::detailTimeStringFromDate(now())));
        setTitle(other ? "TA的分享" : "我的分享");
        navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(editButton));
    }
    const auto tabs = tabsOfType(currentViewType);
    // Filled before the arrows are placed at the end of this method, since their position is
    // worked out from the number of titles.
    mStateArray.clear();
    for (const auto& tab : tabs) mStateArray.emplace_back(tab.title);
    stateScrollView->setContentSize({kTabWidth * static_cast<double>(tabs.size()), kStripHeight});
    // This also starts the first request, because the first tab is tapped while the buttons are
    // being laid out.
    loadButtonToScrollView(tabs);
    allowImgViewAnimation();
}

void MyHomeListViewController::loadButtonToScrollView(const std::vector<Tab>& tabs) {
    // Walks a copy of the subviews, because removing a view from its parent changes the list that
    // would otherwise be walked.
    for (const auto& subview : std::vector<std::shared_ptr<View>>(stateScrollView->subviews())) subview->removeFromSuperview();
    std::weak_ptr<MyHomeListViewController> weak =
        std::static_pointer_cast<MyHomeListViewController>(shared_from_this());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        auto button = std::make_shared<Button>(Rect{kTabWidth * static_cast<double>(i), 1, kTabWidth, kStripHeight});
        button->setTitle(std::string(tabs[i].title));
        button->setTitleColor(personal::accent());
        button->titleLabel()->setFont(Font::system(14));
        button->setBackgroundImage(Image::named("myhomepagebutton_bg"), ControlState::Normal);
        if (auto selected = Image::named("user_segment_bg_selected"))
            button->setBackgroundImage(selected->resizable({18, 14, 18, 14}), ControlState::Selected);
        // allButtonClicked finds the selected tab by comparing this tag with the state, so the
        // states within one strip must differ from each other.
        button->setTag(tabs[i].state);
        button->setItem(std::string("tab:") + tabs[i].title);
        const long state = tabs[i].state;
        button->addTarget(
            [weak, state](Control&) {
                if (auto self = weak.lock()) self->allButtonClicked(state);
            },
            ControlEvents::TouchUpInside);
        // The button must be in the strip before it is tapped below: allButtonClicked looks for
        // the button to select among the strip's subviews and would miss one not yet added.
        stateScrollView->addSubview(button);
        // The first tab is selected and loaded as if tapped.
        if (i == 0) button->sendActionsForControlEvents(ControlEvents::TouchUpInside);
    }
}

// Shows which way the strip can still scroll by moving the arrows in and out of view. Were five
// tabs 80 wide in a strip of 320, end would be 400 - 320 = 80: at x 0 the left arrow sits at -20
// and the right at 304, at x 40 they are at 1 and 304, and at x 80 at 1 and 400, beyond the edge.
void MyHomeListViewController::allowImgViewAnimation() {
    if (!stateScrollView || !leftAllowImgView || !rightAllowImgView) return;
    const double x = stateScrollView->contentOffset().x;
    const double end = kTabWidth * static_cast<double>(mStateArray.size()) - stateScrollView->bounds().width();
    Rect left = leftAllowImgView->frame();
    Rect right = rightAllowImgView->frame();
    left.origin.x = x <= 0 ? -20 : 1;
    // The test for x above 0 keeps the right arrow in place at rest, even where end is zero or
    // less.
    right.origin.x = x > 0 && x >= end ? 400 : 304;
    leftAllowImgView->setFrame(left);
    rightAllowImgView->setFrame(right);
}

void MyHomeListViewController::pageCount() { pageCounter.fill(1); }

// Starts a tab afresh: its page goes back to 1, edit mode ends and both row lists are emptied
// before the new request is made. It is called by real taps and by the simulated one during
// set-up.
void MyHomeListViewController::allButtonClicked(long state) {
    for (const auto& subview : stateScrollView->subviews())
        if (auto button = std::dynamic_pointer_cast<Button>(subview)) button->setSelected(button->tag() == state);
    buttonIndex = state;
    // The range test guards the array access, as the state comes from outside this method.
    if (state >= 0 && state < static_cast<long>(pageCounter.size())) pageCounter[static_cast<std::size_t>(state)] = 1;
    // Another member's list never offers editing. In the member's own shares the button is hidden
    // for states 0, 1 and 3, and in the member's own applications it is not hidden on any tab.
    rightEditButtonShowOrHideState(!isOwnList() || (currentViewType == kShares && (state == 0 || state == 1 || state == 3)));
    loadDefaultEditButton();
    shares.clear();
    applications.clear();
    // The answers of the tab left behind no longer belong here.
    ++generation_;
    // Reloaded at once, because the table would otherwise still count on rows that were just
    // cleared.
    myHomeListTableView->reloadData();
    // Makes the fetch that follows show the overlay. The fetch resets the flag, so it holds for
    // one request only.
    isButtonItemClick = true;
    fetchDataFromNetWork();
}

void MyHomeListViewController::editButtonClicked() {
    isEdit = !isEdit;
    myHomeListTableView->setEditing(isEdit, true);
    editButton->setTitle(std::string(isEdit ? "完成" : "编辑"));
}

// Leaves edit mode without animation, so that table, title and flag agree again when another tab
// is opened.
void MyHomeListViewController::loadDefaultEditButton() {
    myHomeListTableView->setEditing(false, false);
    editButton->setTitle(std::string("编辑"));
    isEdit = false;
}

void MyHomeListViewController::rightEditButtonShowOrHideState(bool hidden) {
    if (editButton) editButton->setHidden(hidden);
}

void MyHomeListViewController::fetchDataFromNetWork() {
    isDataLbl->setHidden(true);
    if (isButtonItemClick) ProgressOverlay::showAddedTo(*view(), true);
    isButtonItemClick = false;
    const long state = buttonIndex;
    // Limits the array index to 0 through 8, while the request below sends the state itself. State
    // 4, for example, reads and advances slot 4.
    const std::size_t slot = static_cast<std::size_t>(std::clamp(state, 0L, 8L));
    const long page = pageCounter[slot];
    // Remembered by value, so that the answer can tell whether a tab change or a refresh happened
    // while it was on its way.
    const long generation = generation_;
    ++pending_;
    std::weak_ptr<MyHomeListViewController> weak =
        std::static_pointer_cast<MyHomeListViewController>(shared_from_this());
    // Counts the page and lays the rows in, unless the member has left the tab or refreshed.
    auto arrived = [weak, generation, slot, page](const std::optional<Error>& error, auto&& take) {
        auto self = weak.lock();
        if (!self) return;
        // Counted down before the generation test, so answers that are dropped are counted too and
        // pending_ returns to zero when all requests have been answered.
        --self->pending_;
        // A dropped answer also leaves the overlay alone, since a newer request may still be
        // waiting under it. When that one arrives, hideAllFor takes away every overlay, including
        // one left by the earlier tap.
        if (generation != self->generation_) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (error) {
            // A failure says nothing of whether there are rows: the empty
            // tip stays as the last answer left it.
            const bool toldEmpty = !self->isDataLbl->isHidden();
            self->reloadData();
            self->isDataLbl->setHidden(!toldEmpty || self->rowCount() > 0);
            self->showAlertForError(*error);
            return;
        }
        // Only page 1 clears the old rows, which is why a refresh can leave them on screen while
        // it waits; later pages are appended.
        take(*self, page == 1);
        // Advances only on success. After page 1 the counter holds 2 and the next load asks for
        // page 2; if that fails it stays at 2, so the next attempt asks for the same page.
        self->pageCounter[slot] = page + 1;
        self->reloadData();
    };
    // Without a userModel the member stays unset, and the share request then falls back to the
    // signed-in one. A userModel with no id gives an empty string instead.
    const std::optional<std::string> member =
        userModel ? std::optional<std::string>(userModel->userId().value_or("")) : std::nullopt;
    if (currentViewType == kApplications) {
        // The first argument is the signed-in user whatever list is shown; the member whose list
        // it is goes last.
        ApplyingModel::getMyApplicationByUserId(
            UserModel::sharedUser()->userId(), page, kApplicationPageSize, state, member,
            [arrived](const std::optional<std::vector<std::shared_ptr<ApplyingModel>>>& list,
                      const std::optional<Error>& error) {
                // Capturing the list by reference is fine here because arrived calls the block
                // before it returns and does not keep it.
                arrived(error, [&list](MyHomeListViewController& self, bool first) {
                    if (first) self.applications.clear();
                    if (list) self.applications.insert(self.applications.end(), list->begin(), list->end());
                });
            });
    } else {
        requesMyAllShareListInfo(page, member, state,
                                 [arrived](const std::optional<std::vector<std::shared_ptr<MemberShare>>>& rows,
                                           const std::optional<Error>& error) {
                                     arrived(error, [&rows](MyHomeListViewController& self, bool first) {
                                         if (first) self.shares.clear();
                                         if (rows) self.shares.insert(self.shares.end(), rows->begin(), rows->end());
                                     });
                                 });
    }
}

// Closing the alert also leaves the screen, whichever button index is reported.
void MyHomeListViewController::showAlertForError(const Error& error) {
    std::weak_ptr<MyHomeListViewController> weak =
        std::static_pointer_cast<MyHomeListViewController>(shared_from_this());
    SimplifyAlertView::alertWithTitle(
        std::nullopt, error.localizedDescription,
        [weak](long) {
            auto self = weak.lock();
            if (!self) return;
            // The member may have moved on before closing the alert. Popping only while this
            // screen is on top keeps another screen from being removed in its place.
            if (auto* navigation = self->navigationController(); navigation && navigation->topViewController().get() == self.get())
                navigation->popViewControllerAnimated(true);
        },
        std::string("确定"));
}

void MyHomeListViewController::refreshData() {
    // Sets the next page of every tab back to 1, not just that of the selected one.
    pageCount();
    // Makes answers still on their way count as old. Otherwise a late page 3 of the earlier list
    // could be appended behind the new page 1.
    ++generation_;
    fetchDataFromNetWork();
}

// pageCounter already holds the page to ask for: after two pages of shares, 20 rows at most, it is
// 3. The generation stays the same, because the rows shown remain valid.
void MyHomeListViewController::loadMoreData() { fetchDataFromNetWork(); }

bool MyHomeListViewController::reloadWithPullingType(int type) {
    // Pulling must not bring up the overlay that a tab tap shows, so the flag is cleared before
    // the fetch. Types other than 0 and 1 start no request.
    isButtonItemClick = false;
    if (type == 0)
        refreshData();
    else if (type == 1)
        loadMoreData();
    return true;
}

// Brings the empty tip, the table and the pulling delegate in line with the rows, so the rows have
// to be changed before it is called. It runs after a failure as well, which lets the pulling
// delegate know that loading has ended.
void MyHomeListViewController::reloadData() {
    isDataLbl->setHidden(rowCount() > 0);
    myHomeListTableView->reloadData();
    if (pullingDelegate_) pullingDelegate_->dataSourceDidFinishedLoading();
}

// Counts only the list that currentViewType selects. The row methods check their index against
// this number before they read either list, so both must go by the same type.
long MyHomeListViewController::rowCount() const {
    return static_cast<long>(currentViewType == kApplications ? applications.size() : shares.size());
}

// --- Rows --------------------------------------------------------------------------------------------------

long MyHomeListViewController::numberOfRows(TableView&, long) { return rowCount(); }

std::string MyHomeListViewController::itemForRow(TableView&, const IndexPath& path) {
    if (path.row < 0 || path.row >= rowCount()) return {};
    const auto index = static_cast<std::size_t>(path.row);
    if (currentViewType == kApplications) {
        const ApplyingModel& application = *applications[index];
        // An application is named by share and applicant together: share D7 with applicant A3
        // gives "application:D7/A3". A missing id leaves its place empty.
        return "application:" + application.donationId.value_or("") + "/" +
               application.applicantId.value_or("");
    }
    return "share:" + shares[index]->row->shareId;
}

double MyHomeListViewController::heightForRow(TableView&, const IndexPath& path) {
    if (path.row < 0 || path.row >= rowCount()) return 0;
    const auto index = static_cast<std::size_t>(path.row);
    // The height depends on the content of the application, so a temporary cell is built just to
    // measure it.
    if (currentViewType == kApplications) return UserHomeApplicationCell().heightForApplication(applications[index]);
    const auto& share = shares[index];
    // A share with a reason text needs the taller row. cellForRow picks its identifier by the same
    // test, and the two must be changed together.
    return share->row->approvaReason.value_or("").empty() ? SharePlateTableViewCell::kRowHeight
                                                    : SharePlateTableViewCell::kReasonRowHeight;
}

std::shared_ptr<TableViewCell> MyHomeListViewController::cellForRow(TableView& table, const IndexPath& path) {
    // A row outside the list gets a blank cell and not a null pointer, so the table has something
    // to show if it asks with an outdated index.
    if (path.row < 0 || path.row >= rowCount()) return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "");
    const auto index = static_cast<std::size_t>(path.row);
    if (currentViewType == kApplications) {
        auto cell = std::dynamic_pointer_cast<UserHomeApplicationCell>(table.dequeueReusableCell(UserHomeApplicationCell::kIdentifier));
        if (!cell) cell = UserHomeApplicationCell::fromNib();
        cell->setApplication(applications[index]);
        return cell;
    }
    const auto& share = shares[index];
    // One identifier for each layout keeps a cell with room for the reason from being reused for a
    // share without one, and the other way round.
    const std::string identifier = share->row->approvaReason.value_or("").empty() ? "HomePlateTable" : "HomePlateTableReason";
    auto cell = std::dynamic_pointer_cast<SharePlateTableViewCell>(table.dequeueReusableCell(identifier));
    if (!cell) {
        cell = SharePlateTableViewCell::SharePlateTableViewCellNib(identifier);
        // Set only on creation, as a reused cell keeps its style and background.
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Color::clear());
    }
    cell->setItem(share->row);
    return cell;
}

// The one rule for deletion, used both when the table asks whether a row can be edited and again
// before anything is sent: the list must be the member's own, the row must exist and the record
// must be finished.
bool MyHomeListViewController::canDeleteRow(long row) const {
    if (!isOwnList() || row < 0 || row >= rowCount()) return false;
    const auto index = static_cast<std::size_t>(row);
    if (currentViewType == kApplications) return isApplicationDecided(*applications[index]);
    return isShareDeletable(*shares[index]);
}

bool MyHomeListViewController::canEditRow(TableView&, const IndexPath& path) { return canDeleteRow(path.row); }

void MyHomeListViewController::commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& path) {
    if (style == TableViewCellEditingStyle::Delete) deleteRow(path.row);
}

void MyHomeListViewController::deleteRow(long row) {
    // Tested again here because a call can also come from the action sheet, where the list may
    // have changed since the tap.
    if (!canDeleteRow(row)) return;
    const auto index = static_cast<std::size_t>(row);
    if (currentViewType == kApplications) {
        auto record = applications[index];
        std::weak_ptr<MyHomeListViewController> weak =
            std::static_pointer_cast<MyHomeListViewController>(shared_from_this());
        const std::string id = record->donationId.value_or("");
        // The rows are compared by donationId alone, so every application row with that id is
        // removed. The block runs only after the service has confirmed the deletion.
        deleteRecord("APP", id, [weak, id] {
            if (auto self = weak.lock())
                std::erase_if(self->applications, [&id](const auto& row) { return row->donationId.value_or("") == id; });
        });
    } else {
        auto record = shares[index];
        std::weak_ptr<MyHomeListViewController> weak =
            std::static_pointer_cast<MyHomeListViewController>(shared_from_this());
        const std::string id = record->row->shareId;
        // The type string tells the service what the id belongs to: "SHA" for a share, "APP" for
        // an application.
        deleteRecord("SHA", id, [weak, id] {
            if (auto self = weak.lock())
                std::erase_if(self->shares, [&id](const auto& row) { return row->row->shareId == id; });
        });
    }
}

void MyHomeListViewController::deleteRecord(const std::string& type, const std::string& id, std::function<void()> removeIt) {
    // Without a ticket from the guard the call ends here, before an overlay is shown or a request
    // is sent.
    auto ticket = deleteGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<MyHomeListViewController> weak =
        std::static_pointer_cast<MyHomeListViewController>(shared_from_this());
    DonationModel::deleteMyShareWithType(type, id, [weak, removeIt, ticket = *ticket](const std::optional<Error>& error,
                                                                                   const Value& answer) {
        // Settled before the screen is looked up, so the ticket is finished even when the screen
        // has gone in the meantime.
        ticket.finish(!error);
        auto self = weak.lock();
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        // A failure leaves the rows as they are and only reports the error, because removeIt has
        // not run yet.
        if (error) {
            NetController::showAlertForError(*error);
            return;
        }
        // The share asked for goes, wherever a reload has moved it (nothing, on another tab).
        removeIt();
        // Needed after removeIt, which changes only the list: the table and the empty tip learn of
        // the missing row here.
        self->reloadData();
        // The row is gone: another can be deleted.
        self->deleteGuard_.rearm();
        Tool::showTipsOnViewWithText(successText(answer["msg"].isString() ? answer["msg"] : Value(), "删除成功"));
    });
}

void MyHomeListViewController::didSelectRow(TableView&, const IndexPath& path) { selectRow(path.row); }

// A tap leads to one of three places: the request screen, a sheet offering deletion or details, or
// the details directly. The sheet appears only in the member's own list and only for some finished
// records.
void MyHomeListViewController::selectRow(long row) {
    if (row < 0 || row >= rowCount()) return;
    const auto index = static_cast<std::size_t>(row);
    bool sheet = false;
    if (currentViewType == kApplications) {
        sheet = isOwnList() && isApplicationDecided(*applications[index]);
    } else {
        const auto& share = shares[index];
        // Comes before the sheet is considered, so the member's own share of type "4" in state "2"
        // opens the request screen without a sheet. In state "4" the same share goes on and gets
        // the sheet.
        if (share->row->donationType == "4" && share->state != "4") {
            auto model = shareWithId(share->row->shareId);
            model->itemShowType = 90;
            if (auto* navigation = navigationController())
                navigation->pushViewController(RequestDonationSDetailVC::initWithItemModel(model), true);
            return;
        }
        // A cancelled share (3) opens its details directly, although canDeleteRow would allow
        // deleting it from the table.
        sheet = isOwnList() && (share->state == "2" || share->state == "4");
    }
    if (!sheet) {
        pushController(row);
        return;
    }
    // The sheet acts on the record tapped, not on whatever sits in its row later.
    std::weak_ptr<MyHomeListViewController> weak =
        std::static_pointer_cast<MyHomeListViewController>(shared_from_this());
    // Holding the record also keeps its address from being used again for a new one while the
    // sheet is open, which the comparison by address below relies on.
    const std::shared_ptr<void> record = currentViewType == kApplications ? std::shared_ptr<void>(applications[index])
                                                                           : std::shared_ptr<void>(shares[index]);
    // Finds the current row of the record when a choice is made. It gives -1 if the screen is gone
    // or the record is no longer in the list. A refresh of the shares builds new objects, so a
    // sheet opened before it does nothing afterwards.
    auto rowOf = [weak, record]() -> long {
        auto self = weak.lock();
        if (!self) return -1;
        for (long i = 0; i < self->rowCount(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            const void* here = self->currentViewType == kApplications ? static_cast<const void*>(self->applications[at].get())
                                                                      : static_cast<const void*>(self->shares[at].get());
            if (here == record.get()) return i;
        }
        return -1;
    };
    SimplifyActionSheet::actionSheetWithTitle(
        std::string("提示"), std::string("取消"),
        [weak](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto self = weak.lock()) sheet->showInView(*self->view());
        },
        [weak, rowOf](long, const std::string& title) {
            auto self = weak.lock();
            if (!self) return;
            const long at = rowOf();
            if (at < 0) return;
            // The choice is recognised by its title, so these strings must stay the same as the
            // button titles passed at the end of this call.
            if (title == "删除") self->deleteRow(at);
            if (title == "转到详情页面") self->pushController(at);
        },
        std::string("删除"), {Value("转到详情页面")});
}

// Opens the details of a row with a model that carries just the id. For an application type "8"
// leads to the selling screen and "9" to the shared detail screen in its auction form; other types
// use that screen unchanged. For a share only "9" is treated apart.
void MyHomeListViewController::pushController(long row) {
    auto* navigation = navigationController();
    if (!navigation || row < 0 || row >= rowCount()) return;
    const auto index = static_cast<std::size_t>(row);
    std::shared_ptr<ViewController> detail;
    if (currentViewType == kApplications) {
        const auto& application = applications[index];
        auto model = shareWithId(application->donationId.value_or(""));
        const std::string kind = application->donationType.value_or("");
        if (kind == "8") {
            detail = SellShareVC::initWithItemModel(model);
        } else {
            auto share = moreShareDetailViewController::initWithItemModel(model);
            if (kind == "9") share->setShareDetailType(BaseCommentViewController::kAuctionDetailType);
            detail = share;
        }
    } else {
        const auto& share = shares[index];
        auto model = shareWithId(share->row->shareId);
        auto screen = moreShareDetailViewController::initWithItemModel(model);
        if (share->row->donationType == "9") {
            // The row already knows when the auction ends, so the time is put into the otherwise
            // bare model before the screen is pushed.
            model->auctionEndTime = share->row->auctionEndTime;
            screen->setShareDetailType(BaseCommentViewController::kAuctionDetailType);
        }
        detail = screen;
    }
    navigation->pushViewController(detail, true);
}

void MyHomeListViewController::scrollViewDidScroll(ScrollView& scroll) {
    // The screen is delegate of both the strip and the table, so the sender is compared by
    // address. Without that, moving the tabs sideways would reach the pull handling too.
    if (&scroll == myHomeListTableView.get() && pullingDelegate_) pullingDelegate_->scrollViewDidScroll(scroll);
}

void MyHomeListViewController::scrollViewDidEndDragging(ScrollView& scroll, bool willDecelerate) {
    if (&scroll == myHomeListTableView.get() && pullingDelegate_)
        pullingDelegate_->scrollViewDidEndDragging(scroll, willDecelerate);
    // The arrows are updated here only if the strip stops at once. When it keeps rolling its
    // offset is not final yet, and scrollViewDidEndDecelerating does the update instead.
    if (&scroll == stateScrollView.get() && !willDecelerate) allowImgViewAnimation();
}

void MyHomeListViewController::scrollViewDidEndDecelerating(ScrollView& scroll) {
    if (&scroll == stateScrollView.get()) allowImgViewAnimation();
}

}  // namespace kv

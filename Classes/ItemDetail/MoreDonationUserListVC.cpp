/*
 * Lists the people who applied for one share, page by page, and lets the owner choose a receiver
 * or another viewer apply. viewDidLoad asks for the first page; the table is built when its answer
 * arrives, and finishLoading then opens the way for pulls. A row is a sideways scroller with the
 * applicant on its first page and action buttons on its second. Rows know the list weakly and pass
 * taps and offsets back with their index, so the list can close other open rows. Choosing a
 * receiver goes through a reason dialog, whose text is kept in the model, to a confirming screen.
 */
#include "ItemDetail/MoreDonationUserListVC.h"

#include <algorithm>

#include "Addresses/DeliverGoodsModel.h"
#include "Addresses/ItemAddressModel.h"
#include "Comments/EvaluateViewController.h"
#include "Foundation/ShareDate.h"
#include "Foundation/UIViewDrawMessage.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "ItemDetail/succeedForShareViewController.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Items/ShareApplicantModels.h"
#include "Personal/InSiteLetter.h"
#include "Foundation/SimplifyAlertView.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/Text.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/EmojiLabel.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/PopupContainer.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/Toast.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

// Absent text reads as empty. The result is a reference, so a caller that keeps it, as
// showsApplyButton does, relies on the model's member staying unchanged meanwhile.
const std::string& field(const std::optional<std::string>& text) { return items::orEmpty(text); }
const Color kActionRed = Color::rgb(232, 58, 22);
const Color kChosenTan = Color::rgb(239, 227, 217);
constexpr double kReasonWidth = 210;

std::string reasonText(const MoreDonationUserListModle& applicant) { return "申请理由: " + field(applicant.applyStory); }

// Both the measuring in reasonHeight and the drawing in fill go through here, so a row's height
// and its text cannot disagree. The width is fixed and the 10000 leaves the height practically
// unbounded. The 12, 12 origin is provisional: fill moves the label to its place.
std::shared_ptr<EmojiLabel> reasonLabel(const std::string& text) {
    return UIViewDraw::XSXDrawMessage(text, {12, 12}, {kReasonWidth, 10000}, Font::system(14),
                                      Color::rgb(85, 85, 85), TextAlignment::Left);
}

std::shared_ptr<Button> actionButton(const std::string& title) {
    auto button = std::make_shared<Button>(Rect{0, 0, 80, 28});
    button->setTitle(title);
    button->setTitleColor(kActionRed);
    button->titleLabel()->setFont(Font::system(12));
    button->layer()->setBorderColor(kActionRed);
    button->layer()->setBorderWidth(0.5);
    button->layer()->setCornerRadius(4);
    return button;
}

// The dialog keeps the touches on it: passed on, they would reach the pop-up's
// backdrop, which closes the dialog on a tap outside it.
class DialogCard : public View {
  public:
    using View::View;
    void touchesBegan(const std::vector<Touch>&, const Event&) override {}
    void touchesMoved(const std::vector<Touch>&, const Event&) override {}
    void touchesEnded(const std::vector<Touch>&, const Event&) override {}
    void touchesCancelled(const std::vector<Touch>&, const Event&) override {}
};

}  // namespace

// --- The row ------------------------------------------------------------------------------------

MoreDonationUserListCell::MoreDonationUserListCell(TableViewCellStyle style, const std::string& identifier)
    : TableViewCell(style, identifier) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
}

// The pager holds the cell as its delegate and may outlive it if something else still keeps the
// view, so the link is cut before the cell goes.
MoreDonationUserListCell::~MoreDonationUserListCell() {
    if (pager_) pager_->setDelegate(nullptr);
}

// Builds a whole label just to read its height, and counts a missing label as 0. This runs for
// each height query, and again when the row is filled.
double MoreDonationUserListCell::reasonHeight(const std::string& reason) {
    auto label = reasonLabel(reason);
    return label ? label->frame().size.height : 0;
}

// The 94 is the 67 points above the reason, where fill places it, plus 27 below. A reason 17 high
// gives a row of 111, with the text ending at 84. Moving the reason in fill means changing this
// number too.
double MoreDonationUserListCell::heightFor(const MoreDonationUserListModle& applicant) {
    return reasonHeight(reasonText(applicant)) + 94;
}

// Rebuilds the row's views from scratch and binds each button to the row index, not to the
// applicant. The list's handlers therefore look the applicant up again and check the index, as the
// data may have changed by the time of the tap.
void MoreDonationUserListCell::fill(MoreDonationUserListVC& list, long row, const MoreDonationUserListModle& applicant) {
    // A reused row keeps nothing of the applicant it showed before.
    for (const auto& part : contentView()->subviews()) part->removeFromSuperview();
    // The old pager is about to be replaced; cut off here, it can no longer report offsets under
    // the new row's number.
    if (pager_) pager_->setDelegate(nullptr);
    actions_.clear();
    // A row reused halfway through being closed would otherwise start with the flag set, and its
    // new pager's movements would not reach the list until it came back to 0.
    closingByList = false;
    // Needs a list owned by a shared_ptr, since shared_from_this throws otherwise. Only a weak
    // link is stored: the list owns the table and the table its cells, so a strong one would form
    // a cycle.
    list_ = std::static_pointer_cast<MoreDonationUserListVC>(list.shared_from_this());
    row_ = row;
    const double height = heightFor(applicant);
    // State "2" marks the applicant already chosen: tan pages, the stamp on the first page, and no
    // share button, which offersShareWithHim refuses for the same state.
    const bool chosen = field(applicant.applyState) == "2";
    const Color background = chosen ? kChosenTan : Color::white();
    std::weak_ptr<MoreDonationUserListVC> weak = list_;

    pager_ = std::make_shared<ScrollView>(Rect{0, 0, kPageWidth, height});
    // Twice the page width with paging on gives the pager two resting places: 0 for the applicant
    // and kPageWidth for the actions.
    pager_->setContentSize({kPageWidth * 2, height});
    pager_->setPagingEnabled(true);
    pager_->setShowsHorizontalScrollIndicator(false);
    pager_->setDelegate(this);
    contentView()->addSubview(pager_);

    auto left = std::make_shared<View>(Rect{0, 0, kPageWidth, height});
    left->setBackgroundColor(background);
    pager_->addSubview(left);
    auto avatar = std::make_shared<Button>(Rect{12, 12, 40, 40});
    avatar->layer()->setCornerRadius(20);
    avatar->layer()->setMasksToBounds(true);
    avatar->setAccessibilityLabel("申请人头像");
    setBackgroundImageWithURL(avatar, field(applicant.applyUserImg), ControlState::Normal,
                              Image::named("img_master_big"));
    avatar->addTarget(
        [weak, row](Control&) {
            if (auto self = weak.lock()) self->checkEvaluateAction(row);
        },
        ControlEvents::TouchUpInside);
    left->addSubview(avatar);
    // std::stod throws on empty or non-numeric text; the empty catch leaves 0, so the badge shows
    // 0.0★ and the row is still built. A rating of "4.56" shows as 4.6★.
    double stars = 0;
    try {
        stars = std::stod(field(applicant.applyStars));
    } catch (...) {
    }
    auto badge = std::make_shared<Label>(Rect{10, 54, 44, 13});
    badge->setText(format("%.01f★", stars));
    badge->setFont(Font::system(9));
    badge->setTextColor(Color::white());
    badge->setTextAlignment(TextAlignment::Center);
    badge->setBackgroundColor(kActionRed);
    badge->layer()->setCornerRadius(6);
    badge->layer()->setMasksToBounds(true);
    left->addSubview(badge);
    auto nick = std::make_shared<Label>(Rect{62, 12, 140, 18});
    nick->setFont(Font::boldSystem(14));
    nick->setText(field(applicant.applyUserNickName));
    left->addSubview(nick);
    auto city = std::make_shared<Label>(Rect{62, 36, 40, 13});
    city->setFont(Font::system(9));
    city->setTextAlignment(TextAlignment::Center);
    city->setTextColor(Color::rgb(136, 136, 136));
    city->layer()->setBorderColor(Color::rgb(200, 200, 200));
    city->layer()->setBorderWidth(0.5);
    city->setText(applicant.addressModel ? field(applicant.addressModel->cityName) : std::string());
    left->addSubview(city);
    auto time = std::make_shared<Label>(Rect{108, 35, 100, 15});
    time->setFont(Font::system(11));
    time->setTextColor(Color::rgb(153, 153, 153));
    time->setText(ShareDate::compareCurrentTime(Value(field(applicant.applyFromCreateTm))).value_or(""));
    left->addSubview(time);
    if (auto reason = reasonLabel(reasonText(applicant))) {
        Rect frame = reason->frame();
        frame.origin = {62, 67};
        reason->setFrame(frame);
        left->addSubview(reason);
    }
    if (chosen) {
        auto stamp = std::make_shared<ImageView>(Rect{kPageWidth - 70, 8, 60, 60});
        stamp->setImage(Image::named("SupplySucessViewBK"));
        left->addSubview(stamp);
    }
    // Half the height less 15 centres the 30-point arrow: in a row 111 high it starts at 40.5.
    rightArrow_ = std::make_shared<Button>(Rect{kPageWidth - 34, height / 2 - 15, 30, 30});
    rightArrow_->setImage(Image::named("img_home_rightarrow"));
    rightArrow_->setAccessibilityLabel("更多操作");
    rightArrow_->addTarget(
        [weak, row](Control&) {
            if (auto self = weak.lock()) self->gotoRightView(row);
        },
        ControlEvents::TouchUpInside);
    left->addSubview(rightArrow_);

    auto right = std::make_shared<View>(Rect{kPageWidth, 0, kPageWidth, height});
    right->setBackgroundColor(chosen ? kChosenTan : Color::clear());
    pager_->addSubview(right);
    leftArrow_ = std::make_shared<Button>(Rect{4, height / 2 - 15, 30, 30});
    leftArrow_->setImage(Image::named("img_home_rightarrow"));
    // A half turn, pi radians, makes the right-pointing image serve as the back arrow.
    leftArrow_->setTransform(AffineTransform::rotation(3.14159265358979));
    leftArrow_->setAccessibilityLabel("返回");
    leftArrow_->addTarget(
        [weak, row](Control&) {
            if (auto self = weak.lock()) self->gotoLeftView(row);
        },
        ControlEvents::TouchUpInside);
    right->addSubview(leftArrow_);
    auto letter = actionButton("发站内信");
    letter->addTarget(
        [weak, row](Control&) {
            if (auto self = weak.lock()) self->sendMessageStation(row);
        },
        ControlEvents::TouchUpInside);
    auto credit = actionButton("查看信用评价");
    credit->addTarget(
        [weak, row](Control&) {
            if (auto self = weak.lock()) self->checkEvaluateAction(row);
        },
        ControlEvents::TouchUpInside);
    actions_ = {letter, credit};
    if (list.offersShareWithHim(applicant)) {
        auto give = actionButton("分享给ta");
        give->addTarget(
            [weak, row](Control&) {
                if (auto self = weak.lock()) self->shareWithHimAction(row);
            },
            ControlEvents::TouchUpInside);
        actions_.push_back(give);
    }
    // Two buttons sit in the middle; three share the page.
    const double gap = 10;
    // The first 40 points are left to the back arrow, which ends at 34, and the buttons are
    // centred in the rest. On a page 320 wide, two buttons take 170 and start at 40 + 110 / 2 =
    // 95; three take 260 and start at 50. actions_ holds at least two here, so the unsigned size
    // less one cannot wrap.
    const double total = static_cast<double>(actions_.size()) * 80 + static_cast<double>(actions_.size() - 1) * gap;
    double x = 40 + (kPageWidth - 40 - total) / 2;
    for (const auto& button : actions_) {
        button->setFrame({x, height / 2 - 14, 80, 28});
        right->addSubview(button);
        x += 80 + gap;
    }
    // Lies on the pager and not on either page, at double width, so the line stays unbroken while
    // the row slides. It is added last to be drawn over both pages.
    auto separator = std::make_shared<View>(Rect{0, height - 1, kPageWidth * 2, 1});
    separator->setBackgroundColor(Color::rgb(230, 230, 230));
    pager_->addSubview(separator);
}

// Swipes and the arrow buttons both end up here, because each moves the pager. While the list is
// closing this row, its offsets must not reach rowScrolled: that would take the closing row for
// the one being opened and shut the other.
void MoreDonationUserListCell::scrollViewDidScroll(ScrollView& scroll) {
    const double offset = scroll.contentOffset().x;
    if (closingByList) {
        // Not the member's move: only the arrows follow.
        if (offset <= 0) {
            closingByList = false;
            rightArrow_->setHidden(false);
        }
        return;
    }
    if (auto list = list_.lock()) list->rowScrolled(row_, offset);
}

// --- The list -----------------------------------------------------------------------------------

std::shared_ptr<MoreDonationUserListVC> MoreDonationUserListVC::initWithItemModel(std::shared_ptr<ItemModel> share) {
    auto screen = std::make_shared<MoreDonationUserListVC>();
    screen->itemModel = share;
    screen->model = std::dynamic_pointer_cast<DonationModel>(share);
    return screen;
}

// The pull helper, the table and the text view were all given this screen as a plain pointer. Each
// may be kept alive elsewhere, so they are unhooked before the screen goes.
MoreDonationUserListVC::~MoreDonationUserListVC() {
    if (pulling_) pulling_->setDelegate(nullptr);
    if (table_) {
        table_->setDataSource(nullptr);
        table_->setDelegate(nullptr);
    }
    if (reasonText_) reasonText_->setDelegate(nullptr);
}

// Both ids must be present and the viewer's must not be empty; without that test, two empty ids
// would match and make a viewer without an id the owner.
bool MoreDonationUserListVC::viewerOwns() const {
    if (!model || !model->itemOwner) return false;
    const auto& me = UserModel::sharedUser()->userId();
    const auto& owner = model->itemOwner->userId();
    return me && owner && !me->empty() && *me == *owner;
}

// No table exists yet, only the progress overlay; pageArrived takes the overlay down and builds
// the table, whether the request succeeds or fails.
void MoreDonationUserListVC::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("申请列表");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    page = 1;
    dataSource.clear();
    ProgressOverlay::showAddedTo(*view(), true);
    loadPage(1, true);
}

// Called once, by the first answer. The empty label is a subview of the table, so it scrolls with
// it during a pull. The pull helper comes last because it is made from the finished table.
void MoreDonationUserListVC::buildTable() {
    table_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
    table_->setAutoresizingMask(Autoresizing::FlexibleSize);
    table_->setSeparatorStyle(TableViewSeparatorStyle::None);
    table_->setBackgroundColor(Color::clear());
    table_->registerCellClass<MoreDonationUserListCell>(MoreDonationUserListCell::kIdentifier);
    table_->setDataSource(this);
    table_->setDelegate(this);
    emptyLabel_ = std::make_shared<Label>(Rect{0, 120, view()->bounds().size.width, 24});
    emptyLabel_->setText("暂无数据");
    emptyLabel_->setTextAlignment(TextAlignment::Center);
    emptyLabel_->setTextColor(Color::gray());
    emptyLabel_->setHidden(true);
    table_->addSubview(emptyLabel_);
    view()->addSubview(table_);
    pulling_ = PullingDelegate::initWithTableView(table_, 0);
    pulling_->setDelegate(this);
}

// The viewer may apply only if none of the conditions holds. With appState "0" and state "1",
// someone who is not the owner gets the button; a state of "0", "2" or "3", or an appState of "1",
// withholds it.
bool MoreDonationUserListVC::showsApplyButton() const {
    if (!model) return false;
    const std::string& state = field(model->state);
    return !(field(model->appState) == "1" || state == "2" || viewerOwns() || state == "0" || state == "3");
}

void MoreDonationUserListVC::loadPage(long wanted, bool replace) {
    // Set before the request goes out: if the answer came at once, finishLoading would clear the
    // flag first, and setting it afterwards would block pulls for good.
    reloading = true;
    // The request may outlast the screen, so the callback holds it weakly and drops an answer that
    // comes too late. The pointer is of the base type, hence the cast back inside.
    std::weak_ptr<ViewController> weak = weak_from_this();
    MoreDonationUserListModle::getUsersForCurrentDonationItemWithPageSize(
        kPageSize, model ? model->itemLocalID : std::nullopt, Value(std::to_string(wanted)),
        [weak, wanted, replace](const std::vector<std::shared_ptr<MoreDonationUserListModle>>& rows, bool success) {
            if (auto self = std::static_pointer_cast<MoreDonationUserListVC>(weak.lock()))
                self->pageArrived(wanted, replace, rows, success);
        });
}

void MoreDonationUserListVC::pageArrived(long wanted, bool replace,
                                         const std::vector<std::shared_ptr<MoreDonationUserListModle>>& rows,
                                         bool success) {
    // No table means this is the first answer of all, good or bad. That differs from firstArrived
    // below, which waits for the first good one: after a failure and a successful pull, first is
    // false and firstArrived true.
    const bool first = !table_;
    if (first) ProgressOverlay::hideAllFor(*view(), true);
    if (!success) {
        if (first) {
            Toast::show(*view(), "网络有问题，请稍候再试", 1.5, ToastPosition::Center);
            // The list still comes, empty, so a pull can ask again; it does not
            // say 暂无数据, since nobody said there are no applicants.
            buildTable();
        }
        // Neither the rows nor page change on failure, so the next pull asks for the same page
        // again.
        finishLoading();
        return;
    }
    if (first) buildTable();
    // The button is decided by the first page that came, whether at once or
    // by a pull after a failure.
    const bool firstArrived = !answered_;
    answered_ = true;
    // A refresh drops the old rows only now, with the new ones in hand, so they stay on screen
    // during the request and survive a failed one.
    if (replace) dataSource.clear();
    dataSource.insert(dataSource.end(), rows.begin(), rows.end());
    // page is the next one to ask for. After pages 1 and 2 it is 3; a refresh, which loads page 1
    // alone, sets it back to 2.
    page = replace ? 2 : wanted + 1;
    if (firstArrived && showsApplyButton()) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        applyButtonItem_ = BarButtonItem::initWithTitle("我要申请", BarButtonItemStyle::Plain, [weak](BarButtonItem&) {
            if (auto self = std::static_pointer_cast<MoreDonationUserListVC>(weak.lock())) self->supplyDonationShare();
        });
        navigationItem()->setRightBarButtonItem(applyButtonItem_);
    }
    finishLoading();
}

// Each answer must end here, or reloading stays set and further pulls are refused. The table takes
// the new rows before the pull helper is told that loading is over.
void MoreDonationUserListVC::finishLoading() {
    reloading = false;
    if (!table_) return;
    table_->reloadData();
    if (pulling_) pulling_->dataSourceDidFinishedLoading();
}

void MoreDonationUserListVC::refreshView() { loadPage(1, true); }
void MoreDonationUserListVC::getNextPageView() { loadPage(page, false); }

// Type 0 refreshes and any other type asks for the next page. False means a request is still
// running and none was started; two at once could append the same page twice.
bool MoreDonationUserListVC::reloadWithPullingType(int type) {
    if (reloading) return false;
    type == 0 ? refreshView() : getNextPageView();
    return true;
}

// Names a row by what it shows and not by its position. The prefixes keep the two kinds of id
// apart: application 7 and applicant 7 give different strings. A row outside the data gives an
// empty name.
std::string MoreDonationUserListVC::itemForRow(TableView&, const IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<long>(dataSource.size())) return {};
    const MoreDonationUserListModle& row = *dataSource[static_cast<std::size_t>(path.row)];
    if (row.applyLocalID && !row.applyLocalID->empty()) return "application:" + *row.applyLocalID;
    return "applicant:" + row.applyUserID.value_or("");
}

long MoreDonationUserListVC::numberOfRows(TableView&, long) {
    const long count = static_cast<long>(dataSource.size());
    // Counting also settles the empty label: it shows only with no rows and after a successful
    // answer. The null test matters because buildTable sets the data source before it makes the
    // label.
    if (emptyLabel_) emptyLabel_->setHidden(count != 0 || !answered_);
    return count;
}

std::shared_ptr<TableViewCell> MoreDonationUserListVC::cellForRow(TableView& table, const IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<long>(dataSource.size())) return nullptr;
    // The unchecked cast rests on buildTable, which registers this one cell class under the
    // identifier.
    auto cell = std::static_pointer_cast<MoreDonationUserListCell>(
        table.dequeueReusableCell(MoreDonationUserListCell::kIdentifier));
    cell->fill(*this, path.row, *dataSource[static_cast<std::size_t>(path.row)]);
    return cell;
}

double MoreDonationUserListVC::heightForRow(TableView&, const IndexPath& path) {
    if (path.row < 0 || path.row >= static_cast<long>(dataSource.size())) return 0;
    return MoreDonationUserListCell::heightFor(*dataSource[static_cast<std::size_t>(path.row)]);
}

// Null when there is no table or it has no such cell, so callers test the result before touching
// the pager.
std::shared_ptr<MoreDonationUserListCell> MoreDonationUserListVC::cellAt(long row) const {
    if (!table_) return nullptr;
    return std::dynamic_pointer_cast<MoreDonationUserListCell>(table_->cellForRow(IndexPath{0, row}));
}

// --- Rows' pages --------------------------------------------------------------------------------

void MoreDonationUserListVC::scrollViewDidScroll(ScrollView& scroll) {
    // The list is the table's delegate, so the pull helper sees scrolling only because it is
    // handed on here and in scrollViewDidEndDragging. The rows' pagers do not come this way; their
    // delegate is the cell.
    if (pulling_) pulling_->scrollViewDidScroll(scroll);
    for (const auto& cell : table_ ? table_->visibleCells() : std::vector<std::shared_ptr<TableViewCell>>{})
        if (auto row = std::dynamic_pointer_cast<MoreDonationUserListCell>(cell)) row->rightArrow()->setHidden(false);
}

void MoreDonationUserListVC::scrollViewDidEndDragging(ScrollView& scroll, bool willDecelerate) {
    if (pulling_) pulling_->scrollViewDidEndDragging(scroll, willDecelerate);
}

// Only moves the pager. The arrows, and the closing of another open row, follow from the offsets
// the cell then reports, just as with a swipe.
void MoreDonationUserListVC::gotoRightView(long row) {
    if (auto cell = cellAt(row)) cell->pager()->setContentOffset({MoreDonationUserListCell::kPageWidth, 0}, true);
}

void MoreDonationUserListVC::gotoLeftView(long row) {
    if (auto cell = cellAt(row)) cell->pager()->setContentOffset({0, 0}, true);
}

// With pages 320 wide, say row 0 is open and row 2 is dragged to 50. Row 2 hides its right arrow
// and, as 50 is below 320, its left one too; row 0 is sent back to 0. When row 2 reaches 320 its
// left arrow appears. An offset of 0 or less brings back the right arrow on all visible rows.
void MoreDonationUserListVC::rowScrolled(long row, double offset) {
    if (!table_) return;
    for (const auto& shown : table_->visibleCells()) {
        auto cell = std::dynamic_pointer_cast<MoreDonationUserListCell>(shown);
        if (!cell) continue;
        if (offset <= 0) {
            cell->rightArrow()->setHidden(false);
            continue;
        }
        if (cell->row() == row) {
            cell->rightArrow()->setHidden(true);
            cell->leftArrow()->setHidden(offset < MoreDonationUserListCell::kPageWidth);
        } else {
            // One row shows its actions at a time.
            cell->leftArrow()->setHidden(true);
            if (cell->pager()->contentOffset().x > 0 && !cell->closingByList) {
                // Set before the offset changes, so that the scroll reports this causes already
                // find it. The cell clears it on reaching 0, and until then the test above keeps
                // the animation from being started again.
                cell->closingByList = true;
                cell->pager()->setContentOffset({0, 0}, true);
            }
        }
    }
}

// --- Letters and evaluations --------------------------------------------------------------------

void MoreDonationUserListVC::sendMessageStation(long row) {
    if (row < 0 || row >= static_cast<long>(dataSource.size())) return;
    const auto& applicant = *dataSource[static_cast<std::size_t>(row)];
    InSiteLetter letter;
    letter.alertTitle = "站内信";
    letter.nickName = field(applicant.applyUserNickName);
    letter.toUserId = field(applicant.applyUserID);
    letter.letterTitle = "无主题";
    // Captures nothing of the screen, so it can still run after the list has been closed.
    letter.onSent = [] { SimplifyAlertView::alertWithTitle(std::nullopt, std::string("发送成功"), {}, std::string("确认")); };
    showLetterPrompt(std::move(letter));
}

// Serves both the avatar and the credit button. Without a navigation controller there is nowhere
// to push, and the tap does nothing.
void MoreDonationUserListVC::checkEvaluateAction(long row) {
    if (row < 0 || row >= static_cast<long>(dataSource.size())) return;
    auto* navigation = navigationController();
    if (!navigation) return;
    const auto& applicant = *dataSource[static_cast<std::size_t>(row)];
    auto evaluations = EvaluateViewController::init();
    evaluations->setCurrentUserId(field(applicant.applyUserID));
    evaluations->setCurrentNickName(field(applicant.applyUserNickName));
    navigation->pushViewController(evaluations, true);
}

// --- Choosing the receiver ----------------------------------------------------------------------

bool MoreDonationUserListVC::offersShareWithHim(const MoreDonationUserListModle& row) const {
    if (!viewerOwns() || field(row.applyState) == "2") return false;
    if (isHindenShareWithHim || !model) return true;
    return items::readInteger(Value(field(model->donationCount))) != items::readInteger(Value(field(model->appSuccessNum)));
}

void MoreDonationUserListVC::buildReasonView() {
    reasonView_ = std::make_shared<DialogCard>(Rect{0, 0, 270, 170});
    reasonView_->setBackgroundColor(Color::white(0.96));
    reasonView_->layer()->setCornerRadius(6);
    auto title = std::make_shared<Label>(Rect{0, 8, 270, 22});
    title->setText("分享理由");
    title->setTextAlignment(TextAlignment::Center);
    title->setFont(Font::boldSystem(16));
    reasonView_->addSubview(title);
    reasonText_ = std::make_shared<TextView>(Rect{0, 34, 270, 100});
    reasonText_->setBackgroundColor(Color::white());
    reasonText_->layer()->setCornerRadius(3);
    reasonText_->setFont(Font::system(14));
    reasonText_->setDelegate(this);
    reasonView_->addSubview(reasonText_);
    // The screen keeps the dialog and the dialog keeps its buttons' closures, so a strong capture
    // would keep all of them alive for good.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto skip = std::make_shared<Button>(Rect{0, 136, 135, 34});
    skip->setTitle("跳过");
    skip->setTitleColor(Color::rgb(135, 167, 51));
    skip->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<MoreDonationUserListVC>(weak.lock()))
                self->succeedForShareViewControllerAction();
        },
        ControlEvents::TouchUpInside);
    reasonView_->addSubview(skip);
    reasonConfirm_ = std::make_shared<Button>(Rect{135, 136, 135, 34});
    reasonConfirm_->setTitle("分享给ta");
    reasonConfirm_->setTitleColor(Color::rgb(135, 167, 51));
    // The grey title shows while the text is empty, when updateReasonButton disables this button;
    // the skip button stays usable then.
    reasonConfirm_->setTitleColor(Color::rgb(175, 175, 175), ControlState::Disabled);
    reasonConfirm_->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<MoreDonationUserListVC>(weak.lock()))
                self->succeedForShareViewControllerAction();
        },
        ControlEvents::TouchUpInside);
    reasonView_->addSubview(reasonConfirm_);
    // The keyboard covers the dialog's buttons: a touch on the dialog beside
    // the text ends the typing and brings them back.
    endTypingOnTouch(*reasonView_);
    updateReasonButton();
}

void MoreDonationUserListVC::updateReasonButton() {
    if (reasonConfirm_ && reasonText_) reasonConfirm_->setEnabled(!reasonText_->text().empty());
}

void MoreDonationUserListVC::textViewDidChange(TextView& text) {
    updateReasonButton();
    // The share keeps at most 500 whole characters; the field keeps what was typed.
    if (model) model->shareReason = cutToUtf16Length(text.text(), kReasonLimit);
}

// The dialog rides above the keyboard while the reason is typed, so its buttons stay in reach.
void MoreDonationUserListVC::textViewDidBeginEditing(TextView&) {
    if (!reasonView_) return;
    Rect frame = reasonView_->frame();
    frame.origin.y = 60;
    auto card = reasonView_;
    View::animate(0.25, [card, frame] { card->setFrame(frame); });
}

// Centres the card again in its container: 170 high in 568 gives y = 199, rounded to keep it on a
// whole point. The superview test covers typing that ends once the dialog is off the screen, where
// there is nothing to centre in.
void MoreDonationUserListVC::textViewDidEndEditing(TextView&) {
    if (!reasonView_ || !reasonView_->superview()) return;
    Rect frame = reasonView_->frame();
    frame.origin.y = std::round((reasonView_->superview()->bounds().size.height - frame.size.height) / 2);
    auto card = reasonView_;
    View::animate(0.25, [card, frame] { card->setFrame(frame); });
}

void MoreDonationUserListVC::shareWithHimAction(long row) {
    if (row < 0 || row >= static_cast<long>(dataSource.size())) return;
    // The dialog is shared by all rows, so the chosen index is remembered here for its buttons.
    // The confirm button is brought up to date on each opening, since the text view is kept from
    // one opening to the next.
    shareWithHimIndex = row;
    if (!reasonView_) buildReasonView();
    updateReasonButton();
    PopupContainer::shared()->showWithContentView(reasonView_, true);
}

// Both dialog buttons come here. The dialog is hidden first, so it closes even when a check below
// stops the rest. The index is tested again because the rows may have been reloaded while it was
// open.
void MoreDonationUserListVC::succeedForShareViewControllerAction() {
    PopupContainer::shared()->hide(true);
    if (shareWithHimIndex < 0 || shareWithHimIndex >= static_cast<long>(dataSource.size()) || !model) return;
    auto* navigation = navigationController();
    if (!navigation) return;
    const auto& applicant = dataSource[static_cast<std::size_t>(shareWithHimIndex)];
    auto deliver = std::make_shared<DeliverGoodsModel>();
    deliver->shareInfoFirstImg = field(model->firstImageUrl);
    deliver->shareInfoTitle = model->title;
    auto confirm = succeedForShareViewController::init();
    confirm->shareId = model->itemLocalID;
    confirm->applyId = applicant->applyLocalID;
    confirm->shareReason = applicant->applyShaReason;
    // The reason typed in the dialog travels inside this model, where textViewDidChange put it;
    // the shareReason set above is the applicant's own applyShaReason.
    confirm->donationModel = model;
    confirm->deliverModle = deliver;
    confirm->moreDonationModel = applicant;
    navigation->pushViewController(confirm, true);
}

// --- Applying from the list ---------------------------------------------------------------------

void MoreDonationUserListVC::supplyDonationShare() {
    // The limit applies only if maxAppCount has text: with 20 applications and a maximum of 20 the
    // toast appears, while without a maximum anyone but the owner goes on to the confirming card.
    if (!model) return;
    // The service's count of applications, not the rows loaded so far.
    if (items::readInteger(Value(field(model->applyNum))) >= items::readInteger(Value(field(model->maxAppCount))) &&
        items::hasText(model->maxAppCount)) {
        Toast::show(*view(), "超过申请人数上限", 1.5, ToastPosition::Center);
        return;
    }
    if (viewerOwns()) return;
    // Built on the first tap and then reused, so it keeps the title the share had at that moment.
    // Its callback is weak because the screen itself holds the card.
    if (!confirmView_) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        confirmView_ = ApplyReasonViewController::confirmCard(model->title, ":", [weak] {
            if (auto self = std::static_pointer_cast<MoreDonationUserListVC>(weak.lock())) self->countinueApplying();
        });
    }
    PopupContainer::shared()->showWithContentView(confirmView_, true);
}

void MoreDonationUserListVC::countinueApplying() { ApplyReasonViewController::continueApplying(*this, model); }

}  // namespace kv

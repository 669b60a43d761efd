/*
 * Fills one table from two chained requests: the member's own summary becomes entry 0, and its
 * arrival asks for the first page of listed members, which is appended behind it. After each
 * successful reply the places are worked out again over the whole list and the table is reloaded.
 * Pulling and the load-more button both lead to getDataFromServer, and one pending flag per
 * request keeps a second one from starting. Rows share a single cell class that is laid out anew
 * for its design before it is filled. Callbacks hold the screen weakly, so a late reply finds it
 * gone and stops.
 */
#include "Rewards/AwardListVC.h"

#include <algorithm>

#include "Foundation/Algorithm.h"
#include "Foundation/ErrorText.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Rewards/RewardsLook.h"
#include "Shell/CustomedNavigationBarViewController.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {

// Taken off the table's height and used as the button's height, so the two meet without a gap. A
// view 568 high gives a table of 524 and a button starting at y 524.
constexpr double kCloseHeight = 44;
// Names start at x 98, so the widest one ends at 228, short of the count label at 236 and the
// flower at 247.
constexpr double kNameMaxWidth = 130;

// Shared by lay and by rowHeight, so a member or own row is as tall in the table as its cell is
// laid out. Change a height here and both follow. The return after the switch covers a value
// outside the enum.
double designHeight(AwardListCell::Design design) {
    switch (design) {
        case AwardListCell::Design::Member: return 60;
        case AwardListCell::Design::Own: return 70;
        case AwardListCell::Design::LoadMore: return 44;
    }
    return 60;
}

// Sized to its text, but never wider than `maxWidth`.
void fitWithin(Label& label, double maxWidth) {
    // The label must have its text first, since sizeToFit measures it. A name measuring 170 is cut
    // to 130, one measuring 90 stays at 90; position and height are kept.
    label.sizeToFit();
    Rect frame = label.frame();
    frame.size.width = std::min(frame.size.width, maxWidth);
    label.setFrame(frame);
}

}  // namespace

// Laid out at once so that the outlets exist from the start; cellForRow picks the real design
// later.
AwardListCell::AwardListCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    lay(Design::Member);
}

// Makes each outlet anew, so texts, images and button targets set on the earlier views do not
// carry over to the next row. Call it before filling a cell, and do not keep an outlet across
// calls.
void AwardListCell::lay(Design design) {
    design_ = design;
    const double height = designHeight(design);
    const bool own = design == Design::Own;
    auto& content = rewards::clearedRow(*this, height, own);
    // Returns the view with its own type, so the result can go straight into an outlet after it is
    // added to the row.
    auto add = [&](auto view) {
        content.addSubview(view);
        return view;
    };
    cellBgImgView = add(std::make_shared<ImageView>(Rect{0, 0, 320, height}));
    // Offsets from half the height keep the texts centred: y is 20 in a member row of 60 and 25 in
    // the own row of 70.
    sortNumLbl = add(rewards::label({6, height / 2 - 10, 36, 20}, own ? 13 : 15, Color::rgb(120, 120, 120)));
    sortNumLbl->setTextAlignment(TextAlignment::Center);
    sortNumLbl->setAdjustsFontSizeToFitWidth(true);
    userImgView = add(std::make_shared<ImageView>(Rect{46, height / 2 - 21, 42, 42}));
    userNameLbl = add(rewards::label({98, height / 2 - 10, kNameMaxWidth, 21}, 16, Color::rgb(51, 51, 51)));
    userNameLbl->setLineBreakMode(LineBreakMode::TruncateTail);
    // The two offsets centre a 35 high picture, rounded up: (70 - 35) / 2 is 17.5 and (60 - 35) /
    // 2 is 12.5. The fill methods set the same values again, so change them together.
    flowerImgView = add(std::make_shared<ImageView>(Rect{247, own ? 18.0 : 13.0, 35, 35}));
    sendNumLbl = add(rewards::label({236, height / 2 - 11, 80, 22}, 15, rewards::red()));
    loadMoreButton = add(std::make_shared<Button>(Rect{90, 4, 140, height - 8}));
    loadMoreButton->setTitle("加载更多");
    loadMoreButton->setTitleColor(rewards::boardGreen());
    loadMoreButton->titleLabel()->setFont(rewards::font(14));
    const bool loadMore = design == Design::LoadMore;
    // The background view is left out of this list and stays visible in all designs; it has no
    // picture until fillMemberRow gives it one.
    for (const auto& view : std::vector<std::shared_ptr<View>>{sortNumLbl, userImgView, userNameLbl, flowerImgView,
                                                               sendNumLbl})
        view->setHidden(loadMore);
    loadMoreButton->setHidden(!loadMore);
    // A reused cell may have been the hidden placeholder of an empty list. Without this it would
    // stay invisible when it comes back as a real row.
    setHidden(false);
}

double AwardListCell::rowHeight(Design design) { return designHeight(design); }

// Fixed layout for a row of 60: the 44 high pictures leave 8 above and below, and the name runs
// from x 114 to 310.
AwardListShowCell::AwardListShowCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setFrame({0, 0, 320, 60});
    contentView()->setFrame({0, 0, 320, 60});
    awardImgViewOne = std::make_shared<ImageView>(Rect{10, 8, 44, 44});
    awardImgViewTwo = std::make_shared<ImageView>(Rect{60, 8, 44, 44});
    awardNameLbl = rewards::label({114, 19, 196, 22}, 15, Color::rgb(51, 51, 51));
    contentView()->addSubview(awardImgViewOne);
    contentView()->addSubview(awardImgViewTwo);
    contentView()->addSubview(awardNameLbl);
}

// The table and the pulling delegate were given this screen as a plain pointer and are themselves
// shared, so they may outlive it. Clearing the pointers keeps them from calling a destroyed
// object. Both are null if the view was not loaded, hence the checks.
AwardListVC::~AwardListVC() {
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
    if (redListTableView) {
        redListTableView->setDataSource(nullptr);
        redListTableView->setDelegate(nullptr);
    }
}

std::shared_ptr<ViewController> AwardListVC::wrappedForPresenting() {
    // shared_from_this needs the screen to be owned by a shared_ptr already, as initWithNibName
    // provides.
    return CustomedNavigationBarViewController::initWithRootViewController(
        std::static_pointer_cast<ViewController>(shared_from_this()));
}

void AwardListVC::viewDidLoad() {
    ViewController::viewDidLoad();
    // Set navTitle before the view loads: besides the caption it decides the type that the request
    // at the end of this method sends.
    setTitle(navTitle);
    UIViewDraw::setBackGroundViewGlobal(*view());
    const Rect bounds = view()->bounds();
    // The screen owns the button and the button owns its target, so a strong pointer in the target
    // would form a cycle and keep the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<AwardListVC>(weak.lock()); };

    redListTableView = std::make_shared<TableView>(
        Rect{0, 0, bounds.size.width, bounds.size.height - kCloseHeight}, TableViewStyle::Plain);
    redListTableView->setAutoresizingMask(Autoresizing::FlexibleSize);
    // Registered before the data source is set, because cellForRow counts on getting an
    // AwardListCell back for this identifier.
    redListTableView->registerCellClass<AwardListCell>(AwardListCell::kReuseIdentifier);
    redListTableView->setDataSource(this);
    redListTableView->setDelegate(this);
    view()->addSubview(redListTableView);

    dissmisButton = std::make_shared<Button>(Rect{0, bounds.size.height - kCloseHeight, bounds.size.width, kCloseHeight});
    dissmisButton->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    dissmisButton->setBackgroundColor(rewards::red());
    dissmisButton->setTitle("关闭");
    dissmisButton->setTitleColor(Color::white());
    dissmisButton->titleLabel()->setFont(rewards::font(16));
    dissmisButton->addTarget([self](Control&) { if (auto s = self()) s->clickOnCancelButton(); },
                             ControlEvents::TouchUpInside);
    view()->addSubview(dissmisButton);
    // Called for its side effect: it builds the pulling delegate now that the table exists.
    pullingDelegate();

    sPage = 1;
    dataOwnerArray.clear();
    sortNumArray.clear();
    getMyselfDataSource();
}

// Built on first use. Asked before viewDidLoad has made the table, it returns a null pointer and
// leaves the creation to a later call.
const std::shared_ptr<PullingDelegate>& AwardListVC::pullingDelegate() {
    if (!pullingDelegate_ && redListTableView) {
        pullingDelegate_ = PullingDelegate::initWithTableView(redListTableView, currentPullingDelegateDirection);
        pullingDelegate_->setDelegate(this);
    }
    return pullingDelegate_;
}

void AwardListVC::getMyselfDataSource() {
    // getDataFromServer comes here again while the own record is missing, so repeated pulls could
    // otherwise send the summary request several times.
    if (summaryPending_) return;
    summaryPending_ = true;
    auto user = UserModel::sharedUser();
    const Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                                {"ticket", user->ticket().value_or("")},
                                                {"type", isFlowerList() ? "FLOWER" : "POINT"}});
    std::weak_ptr<ViewController> weak = weak_from_this();
    FlowersModel::requestFlowersAndRanking(parameters, [weak](const FlowersModel::List& rows, bool success) {
        auto screen = std::static_pointer_cast<AwardListVC>(weak.lock());
        if (!screen) return;
        // Cleared before the result is looked at, so that a failed or empty reply can be followed
        // by another try.
        screen->summaryPending_ = false;
        // Said: the list without its own row alone would read as a list nobody is on.
        if (!success) Tool::showTipsOnViewWithText(kGeneralErrorText);
        // An empty reply passes without a message. The list stays empty, and the next pull for
        // more asks for the summary again.
        if (!success || rows.empty()) return;
        // Keeps just the first record and replaces what was there, so entry 0 is the member's own
        // even if the reply holds several.
        screen->dataOwnerArray.assign(rows.begin(), rows.begin() + 1);
        screen->sortNumArray = Algorithm::flowerSortBubble(screen->dataOwnerArray);
        // Must follow the assignment above: with an empty list getDataFromServer would turn back
        // to the summary. In the points view it returns at once, and the reload below shows the
        // own row by itself.
        screen->getDataFromServer();
        if (screen->redListTableView) screen->redListTableView->reloadData();
    });
}

void AwardListVC::getDataFromServer() {
    if (!isFlowerList()) return;
    // Without the own record there is no list to page: ask for the summary again.
    if (dataOwnerArray.empty()) {
        getMyselfDataSource();
        return;
    }
    // One page at a time: a second ask while one is out would fetch it twice.
    if (pagePending_) return;
    pagePending_ = true;
    auto user = UserModel::sharedUser();
    // sPage is the page still to be fetched. It is raised on success alone, so after a failure the
    // same page is asked for again.
    const Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                                {"ticket", user->ticket().value_or("")},
                                                {"sPage", Value(static_cast<long>(sPage))},
                                                {"pageSize", "10"}});
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ProgressOverlay> weakOverlay = overlay;
    std::weak_ptr<ViewController> weak = weak_from_this();
    FlowersModel::requestFlowersDataSource(
        [weak, weakOverlay](const FlowersModel::List& rows, bool success) {
            // Done before the screen is checked, so the overlay goes away even when the screen is
            // already gone.
            if (auto shown = weakOverlay.lock()) shown->hide(true);
            auto screen = std::static_pointer_cast<AwardListVC>(weak.lock());
            if (!screen) return;
            screen->pagePending_ = false;
            if (!success) {
                Tool::showTipsOnViewWithText(kGeneralErrorText);
                return;
            }
            // Added behind entry 0. After a first page of ten the list holds 11 entries and sPage
            // goes from 1 to 2.
            screen->dataOwnerArray.insert(screen->dataOwnerArray.end(), rows.begin(), rows.end());
            screen->sPage += 1;
            // Worked out over the whole list, not the new page alone, because fillMemberRow looks
            // a place up by the row's index in the full list.
            screen->sortNumArray = Algorithm::flowerSortBubble(screen->dataOwnerArray);
            if (screen->redListTableView) screen->redListTableView->reloadData();
        },
        parameters);
}

bool AwardListVC::reloadWithPullingType(int type) {
    type == 0 ? refreshData() : loadMoreData();
    return true;
}

// Sends no request: it redraws the records already held and ends the pull.
void AwardListVC::refreshData() { reloadData(); }

// The reload does not wait for the reply, which reloads the table itself. It ends the pull even
// when nothing was sent, as in the points view or while a page is still out.
void AwardListVC::loadMoreData() {
    getDataFromServer();
    reloadData();
}

void AwardListVC::reloadData() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The block runs from the main queue, when the screen may have been closed, so it checks both
    // the screen and its table. The pull is ended after the rows are up to date.
    dispatch::main([weak] {
        auto screen = std::static_pointer_cast<AwardListVC>(weak.lock());
        if (!screen || !screen->redListTableView) return;
        screen->redListTableView->reloadData();
        if (screen->pullingDelegate_) screen->pullingDelegate_->dataSourceDidFinishedLoading();
    });
}

double AwardListVC::heightForRow(TableView&, const IndexPath& indexPath) {
    return AwardListCell::rowHeight(indexPath.row == 0 ? AwardListCell::Design::Own : AwardListCell::Design::Member);
}

// With 11 entries, row 0 is the own row, rows 1 to 10 are members and row 11 is "load-more". A
// member with id 7 who is also listed gets "own:7" and "member:7", so the table can tell the rows
// apart.
std::string AwardListVC::itemForRow(TableView&, const IndexPath& indexPath) {
    const long count = static_cast<long>(dataOwnerArray.size());
    if (indexPath.row < 0) return {};
    if (indexPath.row >= count) return "load-more";
    const std::string& member = dataOwnerArray[static_cast<std::size_t>(indexPath.row)]->userId;
    return (indexPath.row == 0 ? "own:" : "member:") + member;
}

std::shared_ptr<TableViewCell> AwardListVC::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<AwardListCell>(table.dequeueReusableCell(AwardListCell::kReuseIdentifier));
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    const long count = static_cast<long>(dataOwnerArray.size());
    if (count == 0 || indexPath.row >= count) {
        // Lay first, then hide: lay makes the cell visible again and would undo the line after it.
        cell->lay(AwardListCell::Design::LoadMore);
        // An empty list's one row is the hidden placeholder.
        cell->setHidden(count == 0);
        std::weak_ptr<ViewController> weak = weak_from_this();
        // lay has just made a new button, so a reused cell does not collect targets and one tap
        // loads one page.
        cell->loadMoreButton->addTarget(
            [weak](Control&) {
                if (auto screen = std::static_pointer_cast<AwardListVC>(weak.lock())) screen->loadMoreData();
            },
            ControlEvents::TouchUpInside);
        return cell;
    }
    if (indexPath.row == 0) {
        cell->lay(AwardListCell::Design::Own);
        fillOwnRow(*cell, *dataOwnerArray.front());
    } else {
        cell->lay(AwardListCell::Design::Member);
        fillMemberRow(*cell, *dataOwnerArray[static_cast<std::size_t>(indexPath.row)], indexPath.row);
    }
    return cell;
}

// The place comes from the record itself, not from sortNumArray, which serves the listed members.
void AwardListVC::fillOwnRow(AwardListCell& cell, const FlowersModel& record) {
    cell.sortNumLbl->setText(record.currUserRank);
    cell.userNameLbl->setText(record.nickName);
    fitWithin(*cell.userNameLbl, kNameMaxWidth);
    cell.sendNumLbl->setText(isFlowerList() ? record.flowers : "积分:" + record.flowers);
    fitWithin(*cell.sendNumLbl, 80);
    if (isFlowerList()) {
        cell.flowerImgView->setImage(Image::named("flower_bg"));
        cell.flowerImgView->setFrame({247, 18, 35, 35});
        // Replaces the frame fitted above, so the limit of 80 matters in the points view alone.
        // The count runs from 285 to the row's edge at 320, 3 beyond the flower's end at 282.
        cell.sendNumLbl->setFrame({285, 16, 35, 35});
    } else {
        cell.flowerImgView->setImage(nullptr);
    }
    ShowCell(cell, record);
}

void AwardListVC::fillMemberRow(AwardListCell& cell, const FlowersModel& record, long row) {
    // Marks the first listed member, as row 0 is the own row. Other rows need no reset because lay
    // gave them a new, empty background view.
    if (row == 1) cell.cellBgImgView->setImage(Image::named("content_top_bg"));
    ShowCell(cell, record);
    const std::size_t at = static_cast<std::size_t>(row);
    // A row without a matching place shows an empty text instead of reading past the end.
    cell.sortNumLbl->setText(at < sortNumArray.size() ? std::to_string(sortNumArray[at]) : std::string());
    cell.userNameLbl->setText(record.nickName);
    fitWithin(*cell.userNameLbl, kNameMaxWidth);
    cell.sendNumLbl->setText(isFlowerList() ? record.flowers : "积分:" + record.point);
    fitWithin(*cell.sendNumLbl, 80);
    if (isFlowerList()) {
        cell.flowerImgView->setImage(Image::named("flower_bg"));
        cell.flowerImgView->setFrame({247, 13, 35, 35});
        cell.sendNumLbl->setFrame({285, 12, 35, 35});
    } else {
        cell.flowerImgView->setImage(nullptr);
    }
}

void AwardListVC::ShowCell(AwardListCell& cell, const FlowersModel& record) {
    rewards::loadAvatar(cell.userImgView, record.usrImg, [](ImageView& avatar) {
        // Half the height makes the 42 by 42 picture a circle with radius 21. Clipping is needed
        // too, or the picture's corners would show outside it.
        avatar.layer()->setCornerRadius(avatar.frame().size.height / 2);
        avatar.setClipsToBounds(true);
        avatar.layer()->setBorderWidth(0);
    });
}

void AwardListVC::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    openMember(indexPath.row);
}

void AwardListVC::openMember(long row) {
    // Turns away row 0, the own row, and the row after the last entry, which is load-more.
    if (row <= 0 || row >= static_cast<long>(dataOwnerArray.size())) return;
    // The callback keeps the record rather than the row number, so a list that changes during the
    // authorization cannot switch the member that opens.
    const auto record = dataOwnerArray[static_cast<std::size_t>(row)];
    if (record->userId == UserModel::sharedUser()->userId().value_or("")) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak, record](bool success) {
            auto screen = std::static_pointer_cast<AwardListVC>(weak.lock());
            if (!success || !screen) return;
            // The home page starts from these four values, the ones the list record supplies.
            auto member = std::make_shared<UserModel>();
            member->setUserId(record->userId);
            member->userImage = record->usrImg;
            member->nickName = record->nickName;
            member->setUserName(record->userName);
            // The controller is missing when the list was presented without wrappedForPresenting;
            // the tap then opens nothing.
            if (auto nav = screen->navigationController())
                nav->pushViewController(OtherUsersHomeVC::initWithUserModel(member), true);
        },
        view());
}

// The table reports scrolling to this screen as its delegate, so both scroll events are handed on
// for the pull gesture to work.
void AwardListVC::scrollViewDidScroll(ScrollView& scrollView) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidScroll(scrollView);
}

void AwardListVC::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    if (pullingDelegate_) pullingDelegate_->scrollViewDidEndDragging(scrollView, willDecelerate);
}

void AwardListVC::clickOnCancelButton() { dismissViewControllerAnimated(true); }

}  // namespace kv

/*
 * Shows one leader board for one period as a table that is its own data source and delegate. The
 * first entry of the list is the member's own row and fills section 0; the entries after it fill
 * section 1, so member row r reads entry r + 1. The setters swap in a shared list and reload,
 * loadMoreData appends to that same list, and refreshData redraws it on the main queue. Pages to
 * open are built here but handed to rankDelegate. Flowers, carbon and points differ in their
 * texts, their units and what a tap on the own row does.
 */
#include "Rewards/RankPeriodTables.h"

#include "Personal/OtherUsersHomeVC.h"
#include "Rewards/CarbonDischargeVC.h"
#include "Rewards/RankListCell.h"
#include "Rewards/RewardsLook.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

const char* const kBadges[] = {"rankListFirst", "rankListSecond", "rankListThird"};

// Either the badge of the first three places or the number, whatever a reused cell showed.
void placeBadge(Label& number, ImageView& badge, const std::string& rank) {
    number.setText(rank);
    const long place = Value(rank).integerValue();
    // Checked before kBadges is indexed: places 1 to 3 map to entries 0 to 2, and anything else
    // shows its text.
    const bool medal = place >= 1 && place <= 3;
    if (medal) badge.setImage(Image::named(kBadges[place - 1]));
    badge.setHidden(!medal);
    number.setHidden(medal);
}

// The step through float affects rounding: "0.15" lies slightly above 0.15 as a float and prints
// with one decimal as 0.2, where the double would print 0.1.
double kilograms(const std::string& text) { return static_cast<float>(Value(text).doubleValue()); }

}  // namespace

RankPeriodTableView::RankPeriodTableView(const Rect& frame, TableViewStyle style, int rankCreateType, RankPeriod period)
    : TableView(frame, style), rankCreateType_(rankCreateType), period_(period) {
    setDataSource(this);
    setDelegate(this);
    // cellForRow uses the dequeued cell without a null check, so the class has to be registered
    // before the first row is asked for.
    registerCellClass<RankListCell>(RankListCell::kReuseIdentifier);
}

RankPeriodTableView::~RankPeriodTableView() {
    // The helper is shared and may outlive the table; it was given the table as a plain pointer,
    // so that is cleared before the table goes.
    if (pullingDelegate_) pullingDelegate_->setDelegate(nullptr);
    setDataSource(nullptr);
    setDelegate(nullptr);
}

const std::shared_ptr<PullingDelegate>& RankPeriodTableView::pullingDelegate() {
    // Built on first use because shared_from_this doesn't work inside a constructor.
    // currentPullingDelegateDirection is read at that moment, so it must be set before.
    if (!pullingDelegate_) {
        pullingDelegate_ = PullingDelegate::initWithTableView(
            std::static_pointer_cast<TableView>(shared_from_this()), currentPullingDelegateDirection);
        pullingDelegate_->setDelegate(this);
    }
    return pullingDelegate_;
}

void RankPeriodTableView::setRankDataArr(const SharedRankList& list) {
    // Compares the pointers, not the rows: a list changed in place and set again isn't redrawn
    // here, and refreshData is the way to show such a change.
    if (list == rankDataArr_) return;
    rankDataArr_ = list;
    reloadData();
}

void RankPeriodTableView::setCarbonDataArr(const SharedRankList& list) {
    if (list == carbonDataArr_) return;
    // An empty or null list still replaces the old one, but leaves the shared day record as it
    // was.
    carbonDataArr_ = list;
    // The day's own carbon row is what the carbon-saving page shows.
    if (period_ == RankPeriod::Day && list && !list->empty()) SaveDayCarbonDischarge::shared().setDayCarbonData(list->front());
    reloadData();
}

long RankPeriodTableView::numberOfRows(TableView&, long section) {
    const auto& rows = list();
    if (section == 0) return 1;
    // Five entries give 1 own row and 4 member rows; a null or empty list or a single entry gives
    // none here, while section 0 keeps its one row for the placeholder.
    return rows && rows->size() > 1 ? static_cast<long>(rows->size()) - 1 : 0;
}

std::string RankPeriodTableView::itemForRow(TableView&, const IndexPath& indexPath) {
    const auto& rows = list();
    if (!rows || rows->empty() || indexPath.row < 0) return "placeholder";
    if (indexPath.section == 0) return "own:" + rows->front()->userId;
    const std::size_t at = static_cast<std::size_t>(indexPath.row) + 1;
    return at < rows->size() ? "member:" + (*rows)[at]->userId : std::string();
}

double RankPeriodTableView::heightForRow(TableView&, const IndexPath& indexPath) {
    return RankListCell::rowHeight(indexPath.section == 0 ? RankListCell::Design::Own : RankListCell::Design::Member);
}

std::shared_ptr<View> RankPeriodTableView::viewForHeader(TableView&, long section) {
    if (section == 0) return nullptr;
    auto header = std::make_shared<Label>(Rect{0, 0, bounds().size.width, 25});
    header->setTextColor(Color::white(128.0 / 255));
    header->setBackgroundColor(Color::white(238.0 / 255));
    header->setFont(rewards::font(13));
    if (period_ != RankPeriod::All) {
        header->layer()->setBorderWidth(0.5);
        header->layer()->setBorderColor(Color::white(128.0 / 255, 0.15));
    }
    header->setText(isFlowers() ? "   小红花排名" : isCarbon() ? "    减碳排名" : "    积分排名");
    return header;
}

std::shared_ptr<TableViewCell> RankPeriodTableView::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<RankListCell>(table.dequeueReusableCell(RankListCell::kReuseIdentifier));
    const auto& rows = list();
    if (!rows || rows->empty()) {
        cell->lay(RankListCell::Design::Placeholder);
        return cell;
    }
    // A placeholder layout may have hidden this cell in an earlier use; without this the real row
    // would stay unseen.
    cell->setHidden(false);
    if (indexPath.section == 0) {
        // Laying out again only on a change of design keeps reuse cheap, but leaves the last row's
        // contents in place, so the fill methods have to set each thing that differs from row to
        // row.
        if (cell->design() != RankListCell::Design::Own) cell->lay(RankListCell::Design::Own);
        fillOwnRow(*cell, *rows->front());
    } else {
        if (cell->design() != RankListCell::Design::Member) cell->lay(RankListCell::Design::Member);
        const std::size_t at = static_cast<std::size_t>(indexPath.row) + 1;
        if (at < rows->size()) fillMemberRow(*cell, *(*rows)[at]);
        // The avatar finds its row where it stands now, not by a number written into it.
        std::weak_ptr<TableViewCell> weakCell = cell;
        // The table holds the cell, the cell its button and the button this action; strong
        // pointers would close a cycle.
        std::weak_ptr<View> weakTable = shared_from_this();
        // A reused cell still has its earlier action; without this a tap would run one more for
        // each reuse.
        cell->imageViewButton->removeActions(ControlEvents::AllEvents);
        cell->imageViewButton->addTarget(
            [weakCell, weakTable](Control&) {
                auto table = std::static_pointer_cast<RankPeriodTableView>(weakTable.lock());
                auto row = weakCell.lock();
                if (!table || !row) return;
                if (auto path = table->indexPathForCell(*row)) table->touchUpHeadImageView(*path);
            },
            ControlEvents::TouchUpInside);
    }
    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    return cell;
}

void RankPeriodTableView::loadAvatar(RankListCell& cell, const FlowersModel& row) {
    cell.userImgView->setBackgroundColor(period_ == RankPeriod::Day ? Color::red() : Color::green());
    std::weak_ptr<ImageView> weak = cell.userImgView;
    const std::string url = row.usrImg;
    auto finished = [weak](ImagePtr, const std::optional<Error>&, ImageCacheType, bool) {
        if (auto view = weak.lock()) {
            // Half of the 42 points is a radius of 21, which makes a circle. This also runs after
            // a failed load, so the placeholder is round too.
            view->layer()->setCornerRadius(view->frame().size.height / 2);
            view->setClipsToBounds(true);
            view->layer()->setBorderWidth(0);
        }
    };
    // The flower board shows its own picture of a member without an avatar.
    const char* placeholder = isFlowers() ? "portrait" : "default_avatar";
    setImageWithURL(cell.userImgView, url, Image::named(placeholder), ImageLoadOptions::None, {},
                    [weak, url, placeholder, finished](ImagePtr image, const std::optional<Error>& error,
                                                       ImageCacheType type, bool done) {
                        // One more try after an error, with no callback of its own, so a picture
                        // that keeps failing isn't asked for endlessly.
                        auto view = weak.lock();
                        if (view && error)
                            setImageWithURL(view, url, Image::named(placeholder), ImageLoadOptions::None, {});
                        finished(image, error, type, done);
                    });
}

void RankPeriodTableView::fillOwnRow(RankListCell& cell, const FlowersModel& row) {
    cell.personImageView->layer()->setBorderWidth(0.6);
    cell.personImageView->layer()->setBorderColor(Color::white(128.0 / 255, 0.3));
    // The flower summary names the member's place apart from a board row's rank.
    placeBadge(*cell.sortNumLbl, *cell.rankOtherSelfImage, isFlowers() ? row.currUserRank : row.rank);
    cell.userNameLbl->setText(row.nickName);
    const double width = cell.frame().size.width;
    if (!isCarbon()) {
        cell.displayDischargeCabonLaber->setHidden(true);
        cell.userNameLbl->sizeToFit();
        cell.sendNumLbl->setText(isFlowers() ? row.flowers + "朵" : row.userCount + "'");
        cell.sendNumLbl->setTextAlignment(TextAlignment::Right);
        Rect amount = cell.sendNumLbl->frame();
        amount.origin.x = width - amount.size.width - 22;
        cell.sendNumLbl->setFrame(amount);
        cell.setAccessoryType(TableViewCellAccessoryType::None);
    } else {
        cell.sendNumLbl->setText(format("%.1fkg", kilograms(row.userCount)));
        cell.sendNumLbl->setTextAlignment(TextAlignment::Right);
        auto& tag = *cell.displayDischargeCabonLaber;
        tag.setHidden(false);
        Rect amount = cell.sendNumLbl->frame();
        amount.origin.x = width - amount.size.width - tag.frame().size.width - 22;
        amount.origin.y -= 2;
        cell.sendNumLbl->setFrame(amount);
        const Rect old = tag.frame();
        tag.setFrame({amount.maxX() + 1, amount.origin.y + 3, old.size.width - 5, old.size.height - 2});
        tag.setAdjustsFontSizeToFitWidth(true);
        tag.setTextAlignment(period_ == RankPeriod::Week ? TextAlignment::Right : TextAlignment::Left);
        tag.setBackgroundColor(rewards::boardGreen());
        // The arrow goes with didSelectRow, which opens a page for this row on the carbon board
        // alone.
        cell.setAccessoryType(TableViewCellAccessoryType::DisclosureIndicator);
    }
    loadAvatar(cell, row);
}

void RankPeriodTableView::fillMemberRow(RankListCell& cell, const FlowersModel& row) {
    cell.setAccessoryType(TableViewCellAccessoryType::None);
    loadAvatar(cell, row);
    cell.fromWhereLaber->setText(row.fromCity.empty() ? std::string("保密") : "来自" + row.fromCity);
    cell.isFriendImageView->setHidden(!row.isFriends);
    placeBadge(*cell.sortNumLbl, *cell.rankOtherPersonImage, row.rank);
    cell.userNameLbl->setText(row.nickName);
    const Size name = measureText(row.nickName, rewards::font(16), Size{120, 21});
    const Rect nameFrame = cell.userNameLbl->frame();
    // The label shrinks to its text so the friend mark can follow it: a name 50 wide ends at 98 +
    // 50 = 148 and the mark starts at 151. A name that takes the full 120 puts the mark at 221.
    cell.userNameLbl->setFrame({nameFrame.origin.x, nameFrame.origin.y, name.width, name.height});
    Rect mark = cell.isFriendImageView->frame();
    mark.origin.x = cell.userNameLbl->frame().maxX() + 3;
    cell.isFriendImageView->setFrame(mark);
    cell.sendNumLbl->setTextAlignment(TextAlignment::Right);
    if (isCarbon()) {
        cell.sendNumLbl->setText(format("%.2fkg", kilograms(row.userCount)));
        cell.sendNumLbl->setAdjustsFontSizeToFitWidth(period_ == RankPeriod::Day || period_ == RankPeriod::Week);
        cell.displayLaber->setBackgroundColor(Color::red());
    } else {
        cell.sendNumLbl->setText(isFlowers() ? row.flowers : row.userCount + "'");
    }
    if (period_ == RankPeriod::All) cell.imageViewButton->setBackgroundColor(Color::clear());
}

void RankPeriodTableView::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (isCarbon() && indexPath.section == 0 && indexPath.row == 0) openOwnCarbonPage();
}

void RankPeriodTableView::openOwnCarbonPage() {
    const auto& rows = list();
    if (!rows || rows->empty() || !rankDelegate) return;
    rankDelegate->cheatOtherUserMessage(*this, CarbonDischargeVC::initWithModel(rows->front()));
}

void RankPeriodTableView::touchUpHeadImageView(const IndexPath& indexPath) {
    if (indexPath.section != 1) return;
    const auto& rows = list();
    const std::size_t at = static_cast<std::size_t>(indexPath.row) + 1;
    if (!rows || at >= rows->size()) return;
    const auto record = (*rows)[at];
    if (record->userId == UserModel::sharedUser()->userId().value_or("")) return;
    std::weak_ptr<View> weak = shared_from_this();
    // The record is captured rather than its index, because the list may be replaced or grow while
    // authorisation runs. A refusal, a table that is gone or a cleared delegate ends it without a
    // page.
    UserModel::sharedUser()->operationAuthorizeWithFinishBlock([weak, record](bool success) {
        auto table = std::static_pointer_cast<RankPeriodTableView>(weak.lock());
        if (!success || !table || !table->rankDelegate) return;
        auto member = std::make_shared<UserModel>();
        member->setUserId(record->userId);
        member->userImage = record->usrImg;
        member->nickName = record->nickName;
        member->setUserName(record->userName);
        table->rankDelegate->cheatOtherUserMessage(*table, OtherUsersHomeVC::initWithUserModel(member));
    });
}

void RankPeriodTableView::scrollViewDidScroll(ScrollView& scrollView) {
    // Uses the member directly, so scrolling doesn't build the helper; the end of a drag does,
    // through pullingDelegate().
    if (pullingDelegate_) pullingDelegate_->scrollViewDidScroll(scrollView);
    // The section header must not stick over the own row.
    const double y = contentOffset().y;
    // At y = 10 the inset becomes -10 and beyond 25 it stays -25, so the header, 25 points high,
    // scrolls off with the rows. A negative y, the pull down, leaves the inset alone.
    if (y >= 0 && y <= 25) setContentInset({-y, 0, 0, 0});
    else if (y > 25) setContentInset({-25, 0, 0, 0});
}

void RankPeriodTableView::scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) {
    pullingDelegate()->scrollViewDidEndDragging(scrollView, willDecelerate);
}

bool RankPeriodTableView::reloadWithPullingType(int type) {
    type == 0 ? refreshData() : loadMoreData();
    return true;
}

void RankPeriodTableView::refreshData() {
    std::weak_ptr<View> weak = shared_from_this();
    dispatch::main([weak] {
        auto table = std::static_pointer_cast<RankPeriodTableView>(weak.lock());
        if (!table) return;
        table->reloadData();
        // Told after reloadData, so the helper ends its loading state with the new rows in place;
        // the inset is worked out again last.
        if (table->pullingDelegate_) table->pullingDelegate_->dataSourceDidFinishedLoading();
        table->scrollViewDidScroll(*table);
    });
}

void RankPeriodTableView::loadMoreData() {
    if (!rankDelegate) {
        refreshData();
        return;
    }
    std::weak_ptr<View> weak = shared_from_this();
    rankDelegate->reloadMoreData(*this, [weak](const FlowersModel::List& rows, bool success) {
        auto table = std::static_pointer_cast<RankPeriodTableView>(weak.lock());
        if (!table) return;
        // Appends in place, so whoever shares the list sees the new rows too. The setters would
        // not notice this, hence refreshData below, which runs after a failure as well to end the
        // pulling state.
        if (success && table->list()) table->list()->insert(table->list()->end(), rows.begin(), rows.end());
        table->refreshData();
    });
}

}  // namespace kv

/*
 * Shows the stored news feed, refreshes it from the service, and lets a member praise a shared
 * item from its row. The screen fills feedNews from the database first and replaces it after each
 * successful fetch. A praise runs from the cell: the service answers, the entry is changed and
 * written to the database, and the screen reads its rows again, so the write has to come before
 * the reload. A tap on a row opens the detail page that fits its item type.
 */
#include "Friends/FriendNewsFeedViewController.h"

#include <algorithm>

#include "Foundation/ErrorText.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "foundation/Format.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"

namespace kv {

namespace {
constexpr const char kRowIdentifier[] = "FriendNewsFeedCell";

std::shared_ptr<Label> feedLabel(const Rect& frame, const Font& font, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    return label;
}
}  // namespace

// --- The row ----------------------------------------------------------------------------------------

FriendNewsFeedCell::FriendNewsFeedCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    friendAvatarView = std::make_shared<ImageView>(Rect{5, 15, 40, 40});
    // Half of the 40-point side, so that clipping gives a round avatar.
    friendAvatarView->layer()->setCornerRadius(20);
    friendAvatarView->setClipsToBounds(true);
    // The columns are chained: the avatar ends at 45, the name runs from 50 to 240, and the time
    // starts at 240. Moving the avatar moves the name, the time and the title with it.
    trueNameLabel = feedLabel({friendAvatarView->frame().maxX() + 5, 15, 190, 25}, Font::boldSystem(17),
                              Color::rgb(60, 80, 0));
    createTmLabel = feedLabel({trueNameLabel->frame().maxX(), 15, 100, 20}, Font::system(13), Color::gray());
    praiseButton = std::make_shared<Button>(Rect{260, 60, 40, 40});
    praiseButton->setImage(Image::named("friend_feed_non_praise"));
    praiseButton->setImage(Image::named("friend_feed_praised"), ControlState::Selected);
    // The button belongs to this cell, so a plain this is captured; a shared pointer would tie the
    // two into a cycle, and shared_from_this() is not available during construction.
    praiseButton->addTarget([this](Control&) { praiseButtonAction(); }, ControlEvents::TouchUpInside);
    const Rect button = praiseButton->frame();
    // Sits directly left of the button and level with its middle: x runs from 235 to 260, and the
    // top is 80 - 8.5 = 71.5 for a height of 17.
    praiseCountLabel = feedLabel({button.origin.x - 25, button.midY() - 8.5, 25, 17}, Font::system(15), Color::gray());
    praiseCountLabel->setTextAlignment(TextAlignment::Center);
    // The title's two lines end where the count begins, so the count never
    // stands on its text; a longer title ends in "…".
    const double titleX = trueNameLabel->frame().origin.x;
    // The count starts at 235 and the title at 50, so the width is min(220, 185) = 185; the 220
    // takes effect only if the count moves further right.
    feedTitleLabel = feedLabel({titleX, trueNameLabel->frame().maxY(), std::min(220.0, praiseCountLabel->frame().minX() - titleX), 48},
                               Font::system(17), Color::black());
    feedTitleLabel->setNumberOfLines(2);
    feedTitleLabel->setLineBreakMode(LineBreakMode::TruncateTail);
    for (const std::shared_ptr<View>& v : std::initializer_list<std::shared_ptr<View>>{
             friendAvatarView, trueNameLabel, createTmLabel, praiseCountLabel, praiseButton, feedTitleLabel})
        contentView()->addSubview(v);
}

void FriendNewsFeedCell::setNewsFeedModel(std::shared_ptr<FriendNewsFeedModel> entry) {
    // The avatar, texts and time are set only for a different entry, which spares loading the same
    // image again. A null entry is ignored and the row keeps what it showed.
    if (entry != newsFeedModel_ && entry) {
        newsFeedModel_ = entry;
        setImageWithURL(friendAvatarView, entry->buddyModel->userImage.value_or(""), Image::named("default_avatar"));
        feedTitleLabel->setText(entry->title.value_or(""));
        trueNameLabel->setText(entry->buddyModel->true_name.value_or(""));
        createTmLabel->setText(
            ShareDate::friendNewsFeedListTimeFormatWithTimeString(Value(entry->createTm.value_or(""))).value_or(""));
    }
    // Runs for the same entry too, because a praise changes the count and the state inside the
    // existing object.
    if (!newsFeedModel_) return;
    praiseCountLabel->setText(newsFeedModel_->praiseCount.value_or(""));
    praiseButton->setSelected(newsFeedModel_->isPraise());
}

void FriendNewsFeedCell::praiseButtonAction() {
    auto entry = newsFeedModel_;
    // Only a share can be praised here; anything else changes nothing.
    if (!entry || entry->itemType.value_or("") != "SHA") return;
    // A fresh share carries just what the request needs: the item's id and the present state, from
    // which praiseAction starts.
    auto share = std::make_shared<DonationModel>();
    share->praise = entry->isPraise();
    share->itemLocalID = entry->itemId.value_or("");
    // Remembered before the request, since a failure message must name the action that was tried:
    // "取消赞" if the item was praised, "点击赞" if not.
    const bool wasPraised = praiseButton->isSelected();
    auto ticket = praiseGuard_.begin();
    // Without a ticket from the guard no request is sent, so this tap has no effect.
    if (!ticket) return;
    // The screen and the cell are held weakly, as either may be gone when the answer comes. The
    // entry is held strongly: the cell may be showing another entry by then, and the result must
    // still reach the one that was tapped.
    std::weak_ptr<FriendNewsFeedViewController> parent = parentViewController;
    std::weak_ptr<TableViewCell> weakCell = std::static_pointer_cast<TableViewCell>(shared_from_this());
    share->praiseAction([share, entry, parent, wasPraised, weakCell, ticket = *ticket](bool success,
                                                                                     const std::optional<Error>& error) {
        // Reports the outcome to the guard first, ahead of the early return for a failure.
        ticket.finish(success);
        if (!success) {
            Tool::alertWithTitle(kv::format("%@失败", wasPraised ? "取消赞" : "点击赞"),
                                 errorText(error), "确定", std::nullopt);
            return;
        }
        // After a success share->praise is taken as the new state, and it also decides whether the
        // count goes up or down.
        entry->setPraise(share->praise);
        // A missing count starts from 0, and text without leading digits is read as 0 too. From
        // "5" a praise gives "6" and a withdrawn one "4".
        const long count = std::strtol(entry->praiseCount.value_or("0").c_str(), nullptr, 10);
        entry->setPraiseCount(kv::format("%ld", count + (share->praise ? 1 : -1)));
        // Must come before the reload, which builds new entries from the database; in the other
        // order the rows would show the old count and state.
        entry->updateInDatabase();
        if (auto screen = parent.lock()) screen->reloadDataFromDatabase();
        // The rows show the new state: the next tap sends the other way.
        if (auto cell = std::static_pointer_cast<FriendNewsFeedCell>(weakCell.lock())) cell->praiseGuard_.rearm();
    });
}

// --- The screen -------------------------------------------------------------------------------------

const std::shared_ptr<FriendNewsFeedModel>& FriendNewsFeedViewController::feedNewsController() {
    // Made on first use and then kept for the later fetches of this screen.
    if (!loader_) loader_ = std::make_shared<FriendNewsFeedModel>();
    return loader_;
}

void FriendNewsFeedViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    auto& table = tableView();
    table->setAutoresizingMask(Autoresizing::FlexibleHeight);
    table->setFrame({0, 0, view()->bounds().size.width, view()->bounds().size.height});
    // The stored entries are taken first, so there is something to show before the service
    // answers; whether there are any also decides how the first fetch is started.
    feedNews = FriendNewsFeedModel::fetchAllNewsFeedFromDatabase();
    reloadDataWhenViewAppears();
}

void FriendNewsFeedViewController::reloadDataWhenViewAppears() {
    if (!feedNews.empty()) fetchNewestItemsFromNet();
    else fetch(true);
}

void FriendNewsFeedViewController::fetch(bool refresh) {
    // Keeps a pending request from holding the screen in memory; an answer for a closed screen is
    // dropped without an alert.
    std::weak_ptr<ViewController> weak = weak_from_this();
    feedNewsController()->fetchFriendNewsFeedFromNetWithFinishBlock(
        [weak](bool success, const FriendNewsFeedModel::List& feed, const std::optional<Error>& error) {
            auto self = std::static_pointer_cast<FriendNewsFeedViewController>(weak.lock());
            if (!self) return;
            // Counts failed answers as well as successful ones.
            ++self->fetchAnswers;
            // The list is taken over only on success, because a failed fetch hands over an empty
            // one and would wipe the visible rows.
            if (success) self->feedNews = feed;
            else Tool::alertWithTitle("错误", errorText(error), "确定", std::nullopt);
            self->reloadData();
        },
        refresh);
}

void FriendNewsFeedViewController::refreshData() { fetch(true); }
void FriendNewsFeedViewController::loadMoreData() { fetch(false); }

void FriendNewsFeedViewController::reloadDataFromDatabase() {
    // Replaces the entry objects with new ones, so each cell sets its texts and avatar again
    // through setNewsFeedModel.
    feedNews = FriendNewsFeedModel::fetchAllNewsFeedFromDatabase();
    tableView()->reloadData();
}

long FriendNewsFeedViewController::numberOfRows(TableView& table, long) {
    // Asking for the row count also sets the separators, so an empty feed shows no lines.
    table.setSeparatorStyle(feedNews.empty() ? TableViewSeparatorStyle::None : TableViewSeparatorStyle::SingleLine);
    return static_cast<long>(feedNews.size());
}

std::string FriendNewsFeedViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    // A row outside the list gets an empty name.
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(feedNews.size())) return {};
    return "news:" + feedNews[static_cast<std::size_t>(indexPath.row)]->feedId.value_or("");
}

std::shared_ptr<TableViewCell> FriendNewsFeedViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<FriendNewsFeedCell>(table.dequeueReusableCell(kRowIdentifier));
    if (!cell) cell = std::make_shared<FriendNewsFeedCell>(TableViewCellStyle::Default, kRowIdentifier);
    // Set on reused cells as well, since a praise reaches the screen's reload through it.
    cell->parentViewController = std::static_pointer_cast<FriendNewsFeedViewController>(shared_from_this());
    cell->setNewsFeedModel(feedNews[static_cast<std::size_t>(indexPath.row)]);
    return cell;
}

void FriendNewsFeedViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<long>(feedNews.size())) return;
    const auto& entry = feedNews[static_cast<std::size_t>(indexPath.row)];
    const std::string type = entry->itemType.value_or("");
    auto navigation = navigationController();

    if (!navigation) return;
    // Only "REQ" and "SHA" have a detail page here; a row of another type is just deselected. The
    // page receives a model holding nothing but the item's id.
    if (type == "REQ") {
        auto request = std::make_shared<RequestModel>();
        request->itemLocalID = entry->itemId.value_or("");
        navigation->pushViewController(ApplyingDetailViewController::initWithItemModel(request), true);
    } else if (type == "SHA") {
        auto share = std::make_shared<DonationModel>();
        share->itemLocalID = entry->itemId.value_or("");
        navigation->pushViewController(DonationDetailViewController::initWithItemModel(share), true);
    }
}

}  // namespace kv

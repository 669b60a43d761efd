#include "Community/UserMessageViewController.h"

#include <algorithm>

#include "Community/ChatListViewController.h"
#include "Community/CommunityViews.h"
#include "Community/MessageDetailPublicViewController.h"
#include "Community/MessageDetailViewController.h"
#include "Community/MessagePublicModel.h"
#include "Community/SystemMessageTableView.h"
#include "Foundation/ErrorText.h"
#include "Foundation/ShareDate.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Friends/FriendListUserModel.h"
#include "device/Analytics.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/Font.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr char kPageName[] = "UserMessageViewController";
constexpr char kThreadCell[] = "UserMessageThread";
constexpr char kEntryCell[] = "UserMessageEntry";

std::shared_ptr<Label> countLabel(const Rect& frame) {
    auto l = community::label(frame, 11, Color::white());
    l->setTextAlignment(TextAlignment::Center);
    l->layer()->setCornerRadius(9);
    l->setClipsToBounds(true);
    l->setBackgroundColor(community::selectedColor());
    return l;
}

// The conversation draws the team's avatar from the defaults, which the
// chat list and the friend book fill before they open it; this row opens it
// too, so it stores the avatar of the member's team row as they do.
void rememberTeamAvatar() {
    FriendListUserModel owner;
    owner.masterUserId = MyFriendsRecord::currentOwner();
    for (const auto& f : owner.fetchFriendsWhenViewAppears()) {
        if (f->symbol != "1" || !f->userImage || f->userImage->empty()) continue;
        (void)UserDefaults::standard()->setObject(Value(*f->userImage), "friendModeluserImage");
        return;
    }
}

}  // namespace

// --- Rows -----------------------------------------------------------------------------------------------

UserMessageTableViewCell::UserMessageTableViewCell(Layout layout, std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)), layout_(layout) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    backView = std::make_shared<View>(Rect{0, 0, 320, 65});
    backView->setBackgroundColor(Color::white());
    // Only a background: touches go to the row.
    backView->setUserInteractionEnabled(false);
    contentView()->addSubview(backView);
    if (layout == Layout::Entry) {
        systemImageView = std::make_shared<ImageView>(Rect{12, 14, 38, 38});
        systemImageView->layer()->setCornerRadius(19);
        systemImageView->setClipsToBounds(true);
        systemTitle = community::label({64, 22, 150, 21}, 15, Color::black());
        goOtherIcon = std::make_shared<ImageView>(Rect{296, 26, 8, 13});
        goOtherIcon->setImage(Image::named("cell_indicator"));
        teamBadgeLaber = countLabel({250, 23, 30, 18});
        rightNowMessageLaber = countLabel({250, 23, 30, 18});
        teamBadgeLaber->setHidden(true);
        rightNowMessageLaber->setHidden(true);
        for (const auto& v : std::initializer_list<std::shared_ptr<View>>{systemImageView, systemTitle, goOtherIcon,
                                                                         teamBadgeLaber, rightNowMessageLaber})
            contentView()->addSubview(v);
    } else {
        messageUserimage = std::make_shared<ImageView>(Rect{12, 12, 42, 42});
        messageUserimage->layer()->setCornerRadius(21);
        messageUserimage->setClipsToBounds(true);
        userNameLabel = community::label({64, 13, 148, 20}, 15, Color::black());
        messageLabel = std::make_shared<MarkupLabel>(Rect{64, 35, 230, 20});
        messageLabel->setFont(Font::named(community::kFontName, 13));
        dateLabel = community::label({212, 13, 98, 20}, 11, Color::gray());
        dateLabel->setTextAlignment(TextAlignment::Right);
        messageBadgeLaber = countLabel({40, 8, 18, 18});
        for (const auto& v : std::initializer_list<std::shared_ptr<View>>{messageUserimage, userNameLabel,
                                                                         messageLabel, dateLabel, messageBadgeLaber})
            contentView()->addSubview(v);
    }
    // The thin line between rows.
    auto line = std::make_shared<View>(Rect{0, 64, 320, 1});
    line->setBackgroundColor(Color::rgb(230, 225, 220));
    line->setUserInteractionEnabled(false);
    contentView()->addSubview(line);
}

void UserMessageTableViewCell::setMessageModel(MessageListItemModel::Ptr model) {
    messageModel_ = std::move(model);
    if (!messageModel_ || layout_ != Layout::Thread) return;
    const auto& t = *messageModel_;
    userNameLabel->setText(t.friendNickName);
    setImageWithURL(messageUserimage, t.friendPortraitImg, Image::named("img_master_small"));
    dateLabel->setText(ShareDate::getSmartDateFormatterTextByTimeString(Value(t.latestMessageCreateAt)).value_or(""));
    const std::string prefix = t.msgType == "SHA" ? "关于分享" : t.msgType == "REQ" ? "关于求助" : "";
    // One line in the row: a longer letter ends in "…", so the member sees
    // there is more. The member's text goes into the markup escaped.
    const std::string line = community::previewOnOneLine(prefix + replaceAll(t.lastMsg, "\n", " "),
                                                         messageLabel->font(), messageLabel->bounds().size.width);
    const bool prefixWhole = line.compare(0, prefix.size(), prefix) == 0;
    messageLabel->setText(kv::format("<font size=13 color='#989898'>%@</font><font size=13 color='#666666'>%@</font>",
                                     MarkupLabel::escape(prefixWhole ? prefix : line),
                                     MarkupLabel::escape(prefixWhole ? line.substr(prefix.size()) : "")));
    const long unread = Value(t.unReadCount).integerValue();
    if (t.unReadCount == "0" || t.unReadCount.empty()) {
        messageBadgeLaber->setHidden(true);
    } else {
        messageBadgeLaber->setHidden(false);
        messageBadgeLaber->setFont(Font::named(community::kFontName, 11));
        messageBadgeLaber->setText(unread >= 100 ? "99" : t.unReadCount);
    }
    const bool system = t.flag == "true";
    messageLabel->setHidden(system);
    userNameLabel->setFrame(system ? Rect{64, 26, 148, 20} : Rect{64, 13, 148, 20});
}

// --- The page -------------------------------------------------------------------------------------------

std::shared_ptr<UserMessageViewController> UserMessageViewController::init() {
    return std::make_shared<UserMessageViewController>();
}

UserMessageViewController::~UserMessageViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

std::string UserMessageViewController::newCounts(long count) { return community::newCounts(count); }

void UserMessageViewController::viewDidLoad() {
    ItemTableViewController::viewDidLoad();
    view()->setBackgroundColor(community::pageBackground());
    tableView()->setFrame({0, 0, view()->bounds().size.width, Screen::bounds().size.height - 145});
    tableView()->setRowHeight(kRowHeight);
    refreshData();
    auto self = std::static_pointer_cast<UserMessageViewController>(shared_from_this());
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver<UserMessageViewController>(
        self, "SelectAllNewMassageCount",
        [](UserMessageViewController& page, const Notification&) { page.selectAllNewMassageCount(); });
    center.addObserver<UserMessageViewController>(
        self, "SystemNewMassageCount",
        [](UserMessageViewController& page, const Notification&) { page.systemNewMassageCount(); });
    center.addObserver<UserMessageViewController>(
        self, "refreshDataMassageCount", [](UserMessageViewController& page, const Notification&) { page.refreshData(); });
    center.addObserver<UserMessageViewController>(
        self, "UserLoginingOutKey", [](UserMessageViewController& page, const Notification&) { page.refreshData(); });
}

void UserMessageViewController::viewWillAppear(bool animated) {
    ItemTableViewController::viewWillAppear(animated);
    Analytics::shared()->beginLogPageView(kPageName);
}

void UserMessageViewController::viewWillDisappear(bool animated) {
    ItemTableViewController::viewWillDisappear(animated);
    Analytics::shared()->endLogPageView(kPageName);
}

void UserMessageViewController::selectAllNewMassageCount() {
    if (isViewLoaded()) tableView()->reloadRows({IndexPath{0, 0}}, TableViewRowAnimation::None);
}

void UserMessageViewController::systemNewMassageCount() {
    if (isViewLoaded()) tableView()->reloadRows({IndexPath{0, 1}}, TableViewRowAnimation::None);
}

void UserMessageViewController::refreshData() {
    isFinishedLoadNetData = false;
    pageCount = 1;
    loadMessageWithPageCount(1, kPageSize);
}

void UserMessageViewController::loadMoreData() {
    if (!isFinishedLoadNetData) {
        loadMessageWithPageCount(pageCount, kPageSize);
        return;
    }
    std::weak_ptr<UserMessageViewController> weak =
        std::static_pointer_cast<UserMessageViewController>(shared_from_this());
    RunLoop::main().performAfter(1.0, [weak] {
        if (auto self = weak.lock()) self->reloadData();
    });
}

void UserMessageViewController::loadMessageWithPageCount(long page, long pageSize) {
    std::weak_ptr<UserMessageViewController> weak =
        std::static_pointer_cast<UserMessageViewController>(shared_from_this());
    MessageListItemModel::getMessageListFromNetWithPageSize(
        pageSize, page, [weak, page](bool success, const MessageListItemModel::List& threads) {
            auto self = weak.lock();
            if (!self) return;
            ++self->pagesAnswered;
            if (!success) {
                // The model hands back this member's last stored answer, if any;
                // the member is told these are not fresh, or not all there is.
                if (page == 1 || self->messageList.empty()) self->messageList = threads;
                Toast::show(*self->view(), kGeneralErrorText, 1.5, ToastPosition::Center);
                self->reloadData();
                return;
            }
            if (page == 1) {
                self->messageList = threads;
            } else if (!self->isFinishedLoadNetData) {
                self->messageList.insert(self->messageList.end(), threads.begin(), threads.end());
            }
            if (static_cast<long>(threads.size()) == kPageSize) {
                self->pageCount = page + 1;
            } else {
                self->isFinishedLoadNetData = true;
            }
            self->reloadData();
        });
}

long UserMessageViewController::numberOfRows(TableView&, long) { return static_cast<long>(messageList.size()) + 2; }

std::string UserMessageViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.row == 0) return "entry:即时消息";
    if (indexPath.row == 1) return "entry:team";
    const long at = indexPath.row - 2;
    if (at < 0 || at >= static_cast<long>(messageList.size())) return {};
    return "thread:" + messageList[static_cast<std::size_t>(at)]->id;
}

std::shared_ptr<TableViewCell> UserMessageViewController::cellForRow(TableView& table, const IndexPath& indexPath) {
    if (indexPath.row < 2) {
        auto cell = std::dynamic_pointer_cast<UserMessageTableViewCell>(table.dequeueReusableCell(kEntryCell));
        if (!cell) cell = std::make_shared<UserMessageTableViewCell>(UserMessageTableViewCell::Layout::Entry, kEntryCell);
        if (indexPath.row == 0) {
            cell->systemTitle->setText("即时消息");
            cell->systemImageView->setImage(Image::named("weichaIcon"));
            cell->goOtherIcon->setHidden(false);
            friendNewMessageCount = static_cast<int>(FriendListUserModel().allocFromDatabaseWithNewCount());
            cell->rightNowMessageLaber->setHidden(friendNewMessageCount < 1);

            cell->rightNowMessageLaber->setText(newCounts(friendNewMessageCount));
            cell->teamBadgeLaber->setHidden(true);
        } else {
            cell->systemTitle->setText(kTeamTitle);
            cell->systemImageView->setImage(Image::named("Icon-72"));
            cell->goOtherIcon->setHidden(true);
            systemNewMessageCount = MessagePublicModel::pendingPushCount();
            cell->teamBadgeLaber->setHidden(systemNewMessageCount < 1);
            cell->teamBadgeLaber->setText(newCounts(static_cast<long>(systemNewMessageCount)));
            cell->rightNowMessageLaber->setHidden(true);
        }
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<UserMessageTableViewCell>(table.dequeueReusableCell(kThreadCell));
    if (!cell) {
        cell = std::make_shared<UserMessageTableViewCell>(UserMessageTableViewCell::Layout::Thread, kThreadCell);
        // The press addresses the thread the row shows when it is pressed.
        std::weak_ptr<UserMessageTableViewCell> weakCell = cell;
        std::weak_ptr<UserMessageViewController> weak =
            std::static_pointer_cast<UserMessageViewController>(shared_from_this());
        auto press = std::make_shared<LongPressGestureRecognizer>([weakCell, weak](GestureRecognizer& g) {
            if (g.state() != GestureState::Began) return;
            auto c = weakCell.lock();
            auto self = weak.lock();
            if (c && self && c->messageModel()) self->removeThesmassage(c->messageModel());
        });
        press->setMinimumPressDuration(1.0);
        cell->addGestureRecognizer(press);
    }
    cell->setMessageModel(messageList[static_cast<std::size_t>(indexPath.row - 2)]);
    return cell;
}

void UserMessageViewController::willDisplayCell(TableView&, TableViewCell& cell, const IndexPath& indexPath) {
    if (auto* row = dynamic_cast<UserMessageTableViewCell*>(&cell))
        row->backView->setBackgroundColor(indexPath.row == 0 ? Color::white() : Color::clear());
}

void UserMessageViewController::didSelectRow(TableView& table, const IndexPath& indexPath) {
    table.deselectRow(indexPath, false);
    auto* nav = navigationController();
    if (indexPath.row == 0) {
        if (nav) nav->pushViewController(ChatListViewController::init(), true);
        return;
    }
    if (indexPath.row == 1) {
        rememberTeamAvatar();
        auto team = MessageDetailPublicViewController::init();
        team->setMessagePublicVCTitle(kTeamTitle);
        team->setMessagePublicID(MessagePublicModel::kTeamAccountId);
        if (nav) nav->pushViewController(team, true);
        return;
    }
    const std::size_t index = static_cast<std::size_t>(indexPath.row - 2);
    if (index >= messageList.size()) return;
    const auto& thread = messageList[index];
    thread->unReadCount = "0";
    if (thread->flag == "true") {
        auto system = SystemMessageTableView::initWithStyle();
        system->setMessageID(thread->id);
        if (nav) nav->pushViewController(system, true);
    } else {
        auto dialogue = MessageDetailViewController::init();
        dialogue->setMessageModel(thread);
        if (nav) nav->pushViewController(dialogue, true);
    }
    table.reloadData();
}

void UserMessageViewController::removeThesmassage(const MessageListItemModel::Ptr& thread) {
    std::weak_ptr<UserMessageViewController> weak =
        std::static_pointer_cast<UserMessageViewController>(shared_from_this());
    const std::string message = kv::format("亲，要删除:%@ %@吗？", thread->friendNickName,
                                           thread->isCurrentUserReaded() ? "" : "该主题包含未读消息");
    SimplifyAlertView::alertWithTitle(
        std::nullopt, message,
        [weak, thread](long index) {
            auto self = weak.lock();
            if (!self || index != 1) return;
            // The thread may have moved since the press: find it again.
            const auto it = std::find(self->messageList.begin(), self->messageList.end(), thread);
            if (it == self->messageList.end()) return;
            const std::size_t at = static_cast<std::size_t>(it - self->messageList.begin());
            self->messageList.erase(it);
            self->tableView()->deleteRows({IndexPath{0, static_cast<long>(at) + 2}}, TableViewRowAnimation::Automatic);
            self->deleteMessageItemModel(thread, at);
        },
        "取消", {Value("确定")});
}

void UserMessageViewController::deleteMessageItemModel(const MessageListItemModel::Ptr& thread, std::size_t index) {
    std::weak_ptr<UserMessageViewController> weak =
        std::static_pointer_cast<UserMessageViewController>(shared_from_this());
    thread->deleteUserMessageBySubjectWithFinishedBlock(
        [weak, thread, index](const std::optional<Error>& error, const Value& answer) {
            if (error) {
                Tool::alertWithTitle("", error->localizedDescription, "确认", std::nullopt);
                auto self = weak.lock();
                if (!self) return;
                // Refused: the thread comes back where it was.
                if (std::find(self->messageList.begin(), self->messageList.end(), thread) == self->messageList.end()) {
                    const std::size_t at = std::min(index, self->messageList.size());
                    self->messageList.insert(self->messageList.begin() + static_cast<long>(at), thread);
                    self->tableView()->reloadData();
                }
                return;
            }
            Tool::showTipsOnViewWithText(successText(answer["msg"], "删除成功"));
        });
}

}  // namespace kv

/*
 * Fills a two-section settings table for a chat partner or for the official team and carries out
 * its commands. The switches and the delete button are built once when the view loads, and the
 * rows only borrow them. The commands look the partner up through parentVC when they are used, so
 * nothing here keeps a second copy of the partner's state. Clearing and deleting both ask first,
 * act only on the confirming button and then leave the screen. The callbacks hold the screen
 * weakly, since alerts and the delete request can outlast it.
 */
#include "Community/FriendSettingViewController.h"

#include "Community/ChatMessageModel.h"
#include "Community/ChatViewController.h"
#include "Community/MessageDetailPublicViewController.h"
#include "Community/MessagePublicModel.h"
#include "Community/XMPPDelegate.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Friends/FriendListUserModel.h"
#include "Friends/MyFriendsRecord.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Switch.h"

namespace kv {

namespace {

// Null when there is no chat or when the chat's current user is not a MyFriendsRecord, so callers
// must test the result before they use it.
std::shared_ptr<MyFriendsRecord> partnerRecord(const std::shared_ptr<ChatViewController>& chat) {
    if (!chat) return nullptr;
    return std::dynamic_pointer_cast<MyFriendsRecord>(chat->currentUser);
}

}  // namespace

std::shared_ptr<FriendSettingViewController> FriendSettingViewController::FriendSettingViewControllerStoryboard() {
    return std::make_shared<FriendSettingViewController>();
}

FriendSettingViewController::FriendSettingViewController() : TableViewController(TableViewStyle::Grouped) {}

// parentVC and messageDetailPublicID must be set before the view loads: the pin switch's first
// state and the delete button's visibility are read here once and not refreshed later.
void FriendSettingViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    setTitle("聊天设置");
    messagePublicModel = MessagePublicModel::init();
    tableView()->setBackgroundColor(Color::rgb(238, 238, 238));
    tableView()->setBackgroundView(nullptr);
    // The controls belong to this screen and keep their handlers, so a strong pointer in a handler
    // would form a cycle and the screen would never be freed.
    std::weak_ptr<FriendSettingViewController> weak =
        std::static_pointer_cast<FriendSettingViewController>(shared_from_this());

    messageRemindSwitch = std::make_shared<Switch>();
    // Reminders of new messages are always given: the switch shows that.
    messageRemindSwitch->setOn(true);
    messageRemindSwitch->addTarget(
        [weak](Control& c) {
            if (auto self = weak.lock()) self->messageRemindSwitchValueChanged(static_cast<Switch&>(c));
        },
        ControlEvents::ValueChanged);
    topSessionSwitch = std::make_shared<Switch>();
    // The stored state is set before the handler is attached, so showing it cannot write back to
    // the partner's record.
    if (auto partner = partnerRecord(parentVC)) topSessionSwitch->setOn(partner->isCurrentUserTopDisplayInFriendsList());
    topSessionSwitch->addTarget(
        [weak](Control& c) {
            if (auto self = weak.lock()) self->topConversationSwitchValueChanged(static_cast<Switch&>(c));
        },
        ControlEvents::ValueChanged);

    auto footer = std::make_shared<View>(Rect{0, 0, view()->bounds().size.width, 80});
    // Leaves a margin of 15 on both sides: a view 320 wide gives a button 290 wide.
    deleteFriendBut = std::make_shared<Button>(Rect{15, 20, view()->bounds().size.width - 30, 44});
    deleteFriendBut->setTitle("删除好友");
    deleteFriendBut->setTitleColor(Color::white());
    deleteFriendBut->setBackgroundColor(Color::rgb(232, 58, 22));
    deleteFriendBut->layer()->setCornerRadius(4);
    deleteFriendBut->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->deleteFriendButtonAction();
        },
        ControlEvents::TouchUpInside);
    footer->addSubview(deleteFriendBut);
    tableView()->setTableFooterView(footer);
    deleteFriendBut->setHidden(forTeam());
}

// These names must follow the same section and row order as cellForRow: section 0 holds reminder
// then pin, section 1 the single clear row.
std::string FriendSettingViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    if (indexPath.section == 0) return indexPath.row == 0 ? "setting:消息提醒" : "setting:置顶聊天";
    return "setting:清空聊天记录";
}

// Makes a new cell on each call instead of reusing one, so a clear button is never added twice to
// the same cell. The switches are members and keep their state when the table reloads.
std::shared_ptr<TableViewCell> FriendSettingViewController::cellForRow(TableView&, const IndexPath& indexPath) {
    auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "setting");

    cell->setSelectionStyle(TableViewCellSelectionStyle::None);
    cell->textLabel()->setFont(Font::system(16));
    if (indexPath.section == 0) {
        cell->textLabel()->setText(indexPath.row == 0 ? "消息提醒" : "置顶聊天");
        cell->setAccessoryView(indexPath.row == 0 ? messageRemindSwitch : topSessionSwitch);
        return cell;
    }
    auto clear = std::make_shared<Button>(Rect{0, 0, 320, 48});
    clear->setTitle("清空聊天记录");
    clear->setTitleColor(Color::black());
    std::weak_ptr<FriendSettingViewController> weak =
        std::static_pointer_cast<FriendSettingViewController>(shared_from_this());
    clear->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->clearMessageHistoryButtonAction();
        },
        ControlEvents::TouchUpInside);
    cell->contentView()->addSubview(clear);
    return cell;
}

void FriendSettingViewController::messageRemindSwitchValueChanged(Switch&) {}

void FriendSettingViewController::topConversationSwitchValueChanged(Switch& sender) {
    // Looked up again on each change, so the pin goes to the record the chat holds at that moment.
    auto partner = partnerRecord(parentVC);
    if (forTeam() || !partner) return;
    if (sender.isOn()) partner->setTopDisplayInFriendsList();
    else partner->cancelTopDisplayInFriendsList();
}

void FriendSettingViewController::popToRoot() {
    if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

void FriendSettingViewController::clearMessageHistoryButtonAction() {
    std::weak_ptr<FriendSettingViewController> weak =
        std::static_pointer_cast<FriendSettingViewController>(shared_from_this());
    SimplifyAlertView::alertWithTitle(
        "", "确认删除消息记录吗？",
        [weak](long index) {
            auto self = weak.lock();
            // Index 1 is the single extra button, the confirmation; a cancelled alert or a closed
            // screen changes nothing.
            if (!self || index != 1) return;
            // The team's messages are cleared through the model made in viewDidLoad, a partner's
            // through the chat's address.
            if (self->forTeam()) self->messagePublicModel->deleteFromKvTeamMassagDatabase();
            else self->deleteMessageHistory();
            self->popToRoot();
        },
        "取消", {Value("确认")});
}

void FriendSettingViewController::deleteMessageHistory() {
    if (!parentVC) return;
    // The whole conversation, sent and received, whatever the address's case.
    ChatMessageModel::deleteConversationWith(parentVC->partnerJid(), MyFriendsRecord::currentOwner());
}

// Runs in strict order: question, request to the server, local clean-up, notice, return to the
// root screen. The partner and name are captured by value because the answer arrives later.
void FriendSettingViewController::deleteFriendButtonAction() {
    auto partner = parentVC ? parentVC->currentUser : nullptr;
    if (!partner) return;
    std::weak_ptr<FriendSettingViewController> weak =
        std::static_pointer_cast<FriendSettingViewController>(shared_from_this());
    const std::string name = partner->true_name.value_or("");
    SimplifyAlertView::alertWithTitle(
        "", kv::format("是否删除好友%@?", name),
        [weak, partner, name](long index) {
            auto owner = weak.lock();
            if (index != 1 || !owner) return;
            // Taken only after the confirmation, so a cancelled question does not occupy the
            // guard. Without a ticket no request is sent.
            auto ticket = owner->deleteGuard_.begin();
            if (!ticket) return;
            XMPPDelegate::shared()->deleteFriendWithUser(
                *partner, [weak, partner, name, ticket = *ticket](std::optional<Error> error, const Value&) {
                    // Finished before the outcome is examined, so a failed request and a closed
                    // screen both release it with the right result.
                    ticket.finish(!error);
                    if (error) {
                        NetController::showAlertForError(*error);
                        return;
                    }
                    auto self = weak.lock();
                    if (!self) return;
                    // The history and the friend's row go only after the server has accepted the
                    // deletion; an error returns earlier and leaves both in place.
                    self->deleteMessageHistory();
                    FriendListUserModel row;
                    // The row is found by the address in the friends table's own form together
                    // with the logged-in owner, so both are set before the delete.
                    row.jidStr = FriendListUserModel::friendsTableJid(partner->jidStr.value_or(""));
                    row.masterUserId = MyFriendsRecord::currentOwner();
                    row.deleteSelfInDatabase();
                    SimplifyAlertView::alertWithTitle(
                        "", kv::format("已经删除好友:%@", name),
                        [weak](long) {
                            // Leaves the screen in a later turn of the main queue, not inside the
                            // alert's own callback; the screen is checked again because it may go
                            // in between.
                            dispatch::main([weak] {
                                if (auto self = weak.lock()) self->popToRoot();
                            });
                        },
                        "确认");
                });
        },
        "取消", {Value("确认")});
}

}  // namespace kv

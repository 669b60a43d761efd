// The one-to-one chat: ChatBaseViewController is the generic conversation
// screen (message table over the input bar, pull-down for older pages);
// ChatViewController shows the conversation with one partner in pages of 20
// from the MessageHistory table, newest at the bottom, and sends text with
// emoticon tokens on the chat session's stream; ChatTableViewCell draws one
// message as a bubble, with a resend button on the member's failed ones.
//
// A sent message is stored at once and shown as sent; when the stream
// reports that its stanza was not sent (also after the screen went away, or
// when the stream was not signed in), the row stored for that stanza is
// marked failed. A failed store is told to the member.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Comments/BaseCommentKeyBoardVC.h"
#include "Community/ChatLayout.h"
#include "Community/ChatMessageModel.h"
#include "Foundation/PullingDelegate.h"
#include "Shell/BasicUserModel.h"
#include "chat/XMLElement.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace kv {

class ActivityIndicatorView;
class Button;
class ChatViewController;
class ImageView;
class Label;

class ChatBaseViewController : public BaseCommentKeyBoardVC,
                               public TableViewDataSource,
                               public TableViewDelegate,
                               public PullingDelegateProtocol {
  public:
    ~ChatBaseViewController() override;
    const std::shared_ptr<TableView>& tableView();
    const std::shared_ptr<PullingDelegate>& pullingDelegate();

    void viewDidLoad() override;
    virtual void reloadData();
    virtual void loadMoreMessageRecords() {}
    bool reloadWithPullingType(int type) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    long numberOfSections(TableView&) override { return 0; }
    long numberOfRows(TableView&, long) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override { return nullptr; }

  private:
    std::shared_ptr<TableView> tableView_;
    std::shared_ptr<PullingDelegate> pullingDelegate_;
};

class ChatTableViewCell : public TableViewCell {
  public:
    ChatTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    ChatViewController* parentVC = nullptr;
    const ChatMessageModel::Ptr& messageObject() const { return messageObject_; }
    void setMessageObject(const ChatMessageModel::Ptr& message);
    // The row above's time; "one" for the first row.
    void setReceiveBeforeTime(const std::string& time);
    void layoutIconSubviews();
    void reSendButtonAction();
    void setHiddenOutgoingMessageBackView(bool hidden);

    std::shared_ptr<ActivityIndicatorView> myActivityView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<View> bodyTextView;
    std::shared_ptr<ImageView> buddyAvatar;
    std::shared_ptr<ImageView> myselfAvatar;
    std::shared_ptr<ImageView> otherBubbleView;
    std::shared_ptr<ImageView> myselfBubbleView;
    std::shared_ptr<Button> reSendMessageButton;
    std::optional<std::string> receiveBeforeTime;

  private:
    ChatMessageModel::Ptr messageObject_;
};

class ChatViewController : public ChatBaseViewController {
  public:
    static constexpr const char* kRefreshNotification = "kRefreshChatViewControllerForNewMessageNotification";

    static std::shared_ptr<ChatViewController> initWithChatUserModel(std::shared_ptr<BasicUserModel> user);
    explicit ChatViewController(std::shared_ptr<BasicUserModel> user);
    ~ChatViewController() override;

    // The partner's chat address ("" without a partner).
    std::string partnerJid() const;

    const std::shared_ptr<ChatMessageModel>& historyMessageController();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void friendSettingBarButtonAction();
    // Sends a chat message; `insert` stores a new row, else (a resend) the
    // failed row is marked sent again. The member's id is the current one.
    void sendMessageBody(const std::string& body, const std::string& jid, const std::string& masterUserId,
                         bool insert, const ChatMessageModel::Ptr& resent = nullptr);
    void registeKeyboardNotifications();
    void removeKeyboardNotifications();
    void setTableViewYOffset(const Notification& notification);
    void setTableViewOrignal(const Notification& notification);
    void scrollTableViewToTheBottom();
    void refreshUIForReceiveNewMessage() { reloadData(); }
    void reloadTableViewAtChatMessageObject(const ChatMessageModel& message, bool sent);
    void cheakTableViewIsNeedScroll();

    // The first page again (newest 20), or the next older page.
    void reloadData() override;
    void loadMoreMessageRecords() override;
    bool sendMessageBtnDidTapped() override;

    long numberOfSections(TableView&) override { return 1; }
    long numberOfRows(TableView&, long) override { return static_cast<long>(messageModels.size()); }
    double heightForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A message by its time, its side and the friend it is with (messages carry no id).
    std::string itemForRow(TableView&, const IndexPath&) override;
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) override;

    // A message arrived on the stream.
    void streamDidReceiveMessage();

    // Sent messages whose outcome the stream has not told yet (the chat
    // session keeps them, so a failure after the screen went still marks its row).
    std::size_t pendingSends() const;

    std::shared_ptr<BasicUserModel> currentUser;
    std::vector<ChatMessageModel::Ptr> messageModels;
    // The keyboard's last animation and whether it came over a short list.
    chat_layout::KeyboardState keyboard;

  private:
    class StreamWatcher;
    std::shared_ptr<ChatMessageModel> history_;
    std::shared_ptr<StreamWatcher> watcher_;
    ObserverSet screenObservers_;
    ObserverSet visibleObservers_;
    ObserverSet keyboardObservers_;
    bool visible_ = false;
};

}  // namespace kv

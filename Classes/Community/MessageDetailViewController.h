// One in-site letter thread: the letters between the member and one other
// member as bubbles, oldest at the top, in pages of 20 from the service (API
// 13), with the emoticon-only input bar for replies (API 14). A reply shows
// at once unconfirmed (with a resend button) and is confirmed on its own row
// when the service accepts it; a newest page (on opening and on every letter
// push) keeps the replies still unconfirmed. The bar's button adds the other
// member to the black list (API 63) or opens the list; a letter can be
// deleted (API 49), and a delete the service refuses puts it back.
//
// MessageDetailTableViewwexoCell draws a letter; MessageDetailTableViewCell is
// the letter row with a long-press menu of Copy and Delete.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Comments/BaseCommentKeyBoardVC.h"
#include "Community/ChatLayout.h"
#include "Community/MessageListItemModel.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "ui/MenuController.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace kv {

class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class MarkupLabel;
class MessageDetailViewController;
class UserModel;

class messageCellDelegate {
  public:
    virtual ~messageCellDelegate() = default;
    virtual void resendMessageContent(const std::string& content, long rowPath) = 0;
};

class MessageDetailTableViewwexoCell : public TableViewCell {
  public:
    MessageDetailTableViewwexoCell(TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<MessageHistoryModel>& messageObject() const { return messageObject_; }
    void setMessageObject(const std::shared_ptr<MessageHistoryModel>& letter);
    // The previous letter's creation time; "one" for none.
    void setReceiveBeforeTime(const std::string& time);
    void reSendButtonAction();
    void setHiddenOutgoingMessageBackView(bool hidden);

    std::shared_ptr<ActivityIndicatorView> myActivityView;
    std::optional<std::string> receiveBeforeTime;
    messageCellDelegate* cellDelegate = nullptr;
    long rowPath = 0;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<View> bodyTextView;
    std::shared_ptr<ImageView> buddyAvatar;
    std::shared_ptr<ImageView> myselfAvatar;
    std::shared_ptr<ImageView> otherBubbleView;
    std::shared_ptr<ImageView> myselfBubbleView;
    std::shared_ptr<Button> reSendMessageButton;

  private:
    bool mine() const;
    std::shared_ptr<MessageHistoryModel> messageObject_;
};

// The letter row with the long-press edit menu (Copy puts the letter's text
// on the pasteboard; Delete asks the dialogue).
class MessageDetailTableViewCell : public TableViewCell, public EditActionResponder {
  public:
    MessageDetailTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
    ~MessageDetailTableViewCell() override;

    void setMessageHistoryModel(const std::shared_ptr<MessageHistoryModel>& letter);
    void handleLongPressGesture(GestureRecognizer& recognizer);
    bool canBecomeFirstResponder() const override { return true; }
    bool canPerformAction(EditAction action) const override;
    void performEditAction(EditAction action) override;
    void touchesEnded(const std::vector<Touch>& touches, const Event& event) override;
    double cellHeight() const;

    std::shared_ptr<View> bubbleView;
    std::shared_ptr<MessageHistoryModel> messageHistoryModel;
    std::weak_ptr<MessageDetailViewController> parentVC;
    int currentCellType = 0;
    std::shared_ptr<Label> nickNameLabel;
    std::shared_ptr<Label> dateLabel;
    std::shared_ptr<MarkupLabel> messageSelfandOtherView;
    std::shared_ptr<ImageView> contentImageView;

  private:
    ObserverSet menuObservers_;
};

class MessageDetailViewController : public BaseCommentKeyBoardVC,
                                    public messageCellDelegate,
                                    public TableViewDataSource,
                                    public TableViewDelegate,
                                    public PullingDelegateProtocol {
  public:
    static constexpr long kPageSize = 20;

    static std::shared_ptr<MessageDetailViewController> init();
    static std::shared_ptr<MessageDetailViewController> initWithMessageModel(MessageListItemModel::Ptr model);
    MessageDetailViewController();
    ~MessageDetailViewController() override;

    const MessageListItemModel::Ptr& messageModel() const { return messageModel_; }
    void setMessageModel(MessageListItemModel::Ptr model) { messageModel_ = std::move(model); }
    const std::shared_ptr<TableView>& messageTableView();
    const std::shared_ptr<PullingDelegate>& pullingDelegate();

    void viewDidLoad() override;
    void refreshMessage();
    void reloadMoreMessage();
    void getNewMessages();
    void rightBarButtonAction();
    // Remembers the cell's letter and asks before deleting it.
    void handleDeleteCell(TableViewCell& cell);
    void deleteLetterAt(std::size_t index);
    bool sendMessageBtnDidTapped() override;
    // The other member's bubble takes a tap while the member types.
    bool touchPassesCover(Point inView) const override;
    std::shared_ptr<MessageHistoryModel> insertChatMessageWithMessage(const std::string& text,
                                                                      const std::string& image);
    void cheakTableViewIsNeedScroll();
    void setTableViewYOffset(const Notification& notification);
    void setTableViewOrignal(const Notification& notification);
    void scrollTableViewToTheBottom();
    void resendMessageContent(const std::string& content, long rowPath) override;
    void sendMessageAgain(const std::string& content, long rowPath);
    void loadMoreData();
    void reloadData();

    long numberOfRows(TableView&, long) override { return static_cast<long>(dataArray.size()); }
    double heightForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A letter by its id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    bool reloadWithPullingType(int type) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;

    std::vector<std::shared_ptr<MessageHistoryModel>> dataArray;
    std::string talkWithNickName;
    std::string talkWithUserId;
    chat_layout::KeyboardState keyboard;
    // Answers of the newest page so far (for tests and screens that wait).
    int newestPagesAnswered = 0;

  private:
    // A letter went out (the bar's, or a bubble's sent again): its text
    // leaves the bar, and the bar is ready for the next.
    void letterSent();
    void replyAnswered(const std::shared_ptr<MessageHistoryModel>& row, bool success);
    MessageListItemModel::Ptr messageModel_;
    std::shared_ptr<TableView> table_;
    std::shared_ptr<PullingDelegate> pulling_;
    ObserverSet screenObservers_;
    // One reply (or resend) and one black-list request at a time.
    InFlightGuard replyGuard_;
    InFlightGuard blackListGuard_;
};

}  // namespace kv

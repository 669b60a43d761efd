// The conversation with the official team: its messages (texts, topic,
// share, request and complaint notices, news) and the member's replies as
// one list of bubbles, a reply through the input bar (API 39) with the team's
// automatic answer, a bubble's page or the share, request or complaint it
// points to, and the conversation settings. Opening it reads the team's
// pending notifications: their messages are fetched, and only once the fetch
// succeeded are the pending rows (the team's badge) removed.
//
// MessagePublicTableViewCell draws one row by the record's kind.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Comments/SendMessageBaseViewController.h"
#include "Community/MessagePublicModel.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace kv {

class ActivityIndicatorView;
class ImageView;
class Label;
class MarkupLabel;

class KvSystemDelegate {
  public:
    virtual ~KvSystemDelegate() = default;
    virtual void pushKvSystemHtml(const std::string& url, const std::string& title, const std::string& time,
                                  const std::string& id) = 0;
    virtual void pushSDontion(const std::string& type, const std::string& id) = 0;
};

class MessagePublicTableViewCell : public TableViewCell {
  public:
    MessagePublicTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    void setMessagePublicObject(const MessagePublicModel::Ptr& record);
    const MessagePublicModel::Ptr& messagePublicObject() const { return record_; }
    void setHiddenMessageBackView(bool hidden);
    // A tap on a notice or news bubble.
    void systemPushComment();
    // The bubble on show for the record (null for none).
    std::shared_ptr<ImageView> visibleBubble() const;
    // Whether a team row of this kind is drawn as a plain text bubble.
    static bool isPlainText(const std::string& msgType);

    KvSystemDelegate* kvTeamdelegate = nullptr;
    std::shared_ptr<ActivityIndicatorView> myActivityView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> newSReadLabel;
    std::shared_ptr<MarkupLabel> newSTitleMarkupLabel;
    std::shared_ptr<MarkupLabel> newSContentMarkupLabel;
    std::shared_ptr<MarkupLabel> reqMarkupLabel;
    std::shared_ptr<MarkupLabel> shaMarkupLabel;
    std::shared_ptr<View> bodyTextView;
    std::shared_ptr<ImageView> buddyAvatar;
    std::shared_ptr<ImageView> myselfAvatar;
    std::shared_ptr<ImageView> otherBubbleView;
    std::shared_ptr<ImageView> myselfBubbleView;
    std::shared_ptr<ImageView> msg_NewsBubbleView;
    std::shared_ptr<ImageView> msg_tlBubbleView;
    std::shared_ptr<ImageView> msg_NewsImgView;
    std::shared_ptr<ImageView> msg_NewsPushView;
    std::shared_ptr<ImageView> msg_complainBubbleView;
    std::shared_ptr<ImageView> msg_REQView;
    std::shared_ptr<ImageView> msg_SHAView;
    std::shared_ptr<ImageView> msg_tlBubblePushView;
    std::shared_ptr<ImageView> msg_NewsLine;
    // What a tap hands on ("pushhtmlURL", "pushHtmlTitle", ...).
    Value newsUserInfo;

  private:
    void layoutTeamRow();
    void layoutNotice(const std::shared_ptr<ImageView>& bubble, const std::shared_ptr<MarkupLabel>& label,
                      double width);
    void layoutNews();
    void layoutOwnRow();
    void attachTap(const std::shared_ptr<ImageView>& bubble);
    std::vector<std::shared_ptr<ImageView>> teamBubbles() const;
    MessagePublicModel::Ptr record_;
    bool own_ = false;
    bool team_ = false;
};

class MessageDetailPublicViewController : public SendMessageBaseViewController,
                                          public TableViewDataSource,
                                          public TableViewDelegate,
                                          public PullingDelegateProtocol,
                                          public KvSystemDelegate {
  public:
    static std::shared_ptr<MessageDetailPublicViewController> init() {
        return std::make_shared<MessageDetailPublicViewController>();
    }
    MessageDetailPublicViewController();
    ~MessageDetailPublicViewController() override;

    void setMessagePublicVCTitle(std::string text) { messagePublicVCTitle = std::move(text); }
    void setMessagePublicID(std::string id) { messagePublicID = std::move(id); }

    const std::shared_ptr<PullingDelegate>& pullingDelegate();
    const std::shared_ptr<TableView>& messagePublicTableView();
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void kvTeamSettingBarButtonAction();
    void refreshMessage();
    void reloadMoreMessage();
    void getNewMessage();
    bool sendMessageBtnDidTapped() override;
    void scrollTableToFoot(bool animated);
    // The row height of a record (the cell's layout, measured without a cell).
    double heightForRecord(const MessagePublicModel& record);

    bool reloadWithPullingType(int type) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    long numberOfRows(TableView&, long) override { return static_cast<long>(dataArray.size()); }
    double heightForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A message of the team by its id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

    void pushKvSystemHtml(const std::string& url, const std::string& title, const std::string& time,
                          const std::string& id) override;
    void pushSDontion(const std::string& type, const std::string& id) override;

    std::string messagePublicVCTitle;
    std::string messagePublicID;
    std::vector<MessagePublicModel::Ptr> dataArray;
    std::shared_ptr<MessagePublicModel> messageReturnModel;
    // Whether the opening fetch of pending messages has answered, and how.
    bool pendingFetchAnswered = false;
    bool pendingFetchSucceeded = false;

  private:
    void load(int kind);
    std::shared_ptr<TableView> table_;
    std::shared_ptr<PullingDelegate> pulling_;
    std::shared_ptr<MarkupLabel> newsTitleMeasure_;
    std::shared_ptr<MarkupLabel> newsContentMeasure_;
    std::shared_ptr<MarkupLabel> shaMeasure_;
    std::shared_ptr<MarkupLabel> reqMeasure_;
    ObserverSet observers_;
    InFlightGuard replyGuard_;
};

}  // namespace kv

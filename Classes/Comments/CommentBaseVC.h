// The comment page of one item on the send-message base: the item's comments
// (pages by pulling up), a reply to another member's comment, a report form
// for a comment, the commenter's home page, and posting through the item
// record. `CommentsVC` is the "评论" page of a fund-raising campaign.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Comments/ItemDetailCommentCell.h"
#include "Comments/SendMessageBaseViewController.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "ui/TableView.h"

namespace kv {

class ItemModel;

inline constexpr const char kCommentRulesShownKey[] = "everShowCommentAlertWithVersion%@";

class CommentBaseVC : public SendMessageBaseViewController,
                      public CommentReplyTarget,
                      protected TableViewDataSource,
                      protected TableViewDelegate,
                      protected PullingDelegateProtocol {
  public:
    static constexpr std::size_t kLengthLimit = 500;

    CommentBaseVC();
    ~CommentBaseVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void textViewDidBeginEditing() override;
    void keyboardWillShow(const Notification& notification) override;
    void keyboardWillHide(const Notification& notification) override;

    // The item detail screens reload their item and users too.
    virtual void refreshData() { refreshComments(); }
    virtual void refreshComments();
    void loadMoreComment();
    void replyCommentByCommentWithCell(ItemDetailCommentCell& cell) override;
    void startReply(const Value& comment);
    void complaintByComment(const Value& comment);
    // The commenter's home page, with the comment's signature, nickname and true name.
    virtual void gotoCommentPersonalCenter(const Value& comment);
    // The item owner's home page, after the login gate; nothing for one's own item.
    void gotoPersonalCenterButtonAction();
    void showCommentMenu(long row);
    // Posting: the placeholder of a reply, the marker and the typed text.
    void sendMessageBtnDidPressed();
    bool sendMessageBtnDidTapped() override;
    // The table ends above the comment bar while the bar shows and follows the
    // screen's height, so that its last rows can be scrolled into reach.
    void fitTableAboveBar();
    // The most the member may type: the page's limit (500 here) less the reply prefix and marker.
    virtual std::size_t lengthLimit() const;
    std::size_t commentLimit = kLengthLimit;
    // The user-defaults key of the rules alert for this app version.
    static std::string rulesShownKey();

    std::shared_ptr<ItemModel> itemModel;
    bool isReplyCommentByComment = false;
    std::shared_ptr<TableView> activityTableView;
    std::shared_ptr<View> placeHolderView;
    std::shared_ptr<PullingDelegate> pullingDelegate;
    Value comments() const;

  protected:
    // After a first comment page landed: the list again.
    virtual void commentsDidLoad() { activityTableView->reloadData(); }
    // After the service took a comment, before the comments load again.
    virtual void commentDidPost() {}
    // While the first comment page is on its way: an overlay over the page.
    virtual void commentsLoading(bool loading);
    // Whether a text is going out (the keyboard going down keeps it).
    bool isSending() const { return sending_; }
    void growingTextViewDidChange(GrowingTextView& view) override;
    long numberOfRows(TableView&, long) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A comment by its id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

  private:
    bool sending_ = false;
    std::string sendingText_;
    InFlightGuard postGuard_;
};

class CommentsVC : public CommentBaseVC {
  public:
    static std::shared_ptr<CommentsVC> initWithNibName(const std::string& /*nib*/) {
        return std::make_shared<CommentsVC>();
    }
    std::shared_ptr<Button> emotionBtn() override { return nullptr; }
    void viewDidLoad() override;
    // A plain comment on the campaign: the bar comes up for it.
    void writeComment();
    // The bar goes with the keyboard (unless a text is going out).
    void keyboardWillHide(const Notification& notification) override;
    // The campaign's owner above the comments, leading to the owner's home page.
    std::shared_ptr<Button> ownerButton;

  protected:
    void commentDidPost() override;
    void commentsDidLoad() override;

  private:
    void hideBar();
    void placeOwnerButton();
};

}  // namespace kv

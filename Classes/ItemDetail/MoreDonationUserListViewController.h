// The applications for one of the classic shares ("申请列表"), ten a page.
// The succeeded application sits in a header above the rows, with the
// receiver's name, phone and address for the owner and that applicant once
// the share has ended. The owner picks up to as many applicants as pieces
// remain, writes the reason and goes on to the courier booking, which hands
// the picks back through its confirm block: face to face they are approved at
// once, else the receiver page books the courier for them.
// `DonationUserListViewController`, its twin, hands the share to one
// applicant at a time, straight from the row's button.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Foundation/ItemTableViewController.h"
#include "foundation/NotificationCenter.h"
#include "ui/TextView.h"

namespace kv {

class ApplyingUserModel;
class BarButtonItem;
class Button;
class DonationModel;
class DonationUserListTableHeaderCell;
class ExpressInfoViewController;
class Label;
class MarkupLabel;
class RequestModel;
class TextField;

class MoreDonationUserListViewController : public ItemTableViewController, protected TextViewDelegate {
  public:
    static constexpr long kPageSize = 10;
    static constexpr std::size_t kReasonLimit = 500;

    static std::shared_ptr<MoreDonationUserListViewController> initWithItemModel(std::shared_ptr<DonationModel> share);
    ~MoreDonationUserListViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void refreshData() override;
    void loadMoreData() override;

    std::shared_ptr<DonationModel> itemModel;
    // The rows, without the succeeded application of the first page.
    std::vector<std::shared_ptr<RequestModel>> rows;
    std::shared_ptr<RequestModel> approvedApplication;
    // The owner's picks: application ids in the order of picking.
    std::vector<std::string> picks;
    // The page asked for last that arrived.
    long currentPage = 1;

    // Whether the header shows the receiver (when it may): unfolded by the first page.
    bool receiverUnfolded = false;
    void expandButtonDidPressed();

    bool viewerOwnsShare() const;
    // The owner and the header's applicant see the receiver once the share has ended.
    bool shouldShowReceiverInfo() const;
    // The receiver box's markup for `application` (escaped member text).
    static std::string receiverInfoMarkup(const RequestModel& application);

    // Several picks up to the pieces left (this list), or one receiver at a time (the twin).
    virtual bool choosesSeveral() const { return true; }
    // Picks or unpicks the row; refused past the pieces left.
    virtual void shareChangeOpenStatus(long row);
    bool isPicked(const RequestModel& application) const;
    void shareToSelectedUser();
    // Confirms the reason: the booking screen comes a second later.
    virtual void dismissShareReasonView();
    // The picks that are still listed, and their ids joined by ",".
    std::vector<std::shared_ptr<RequestModel>> pickedApplications(std::string& ids) const;
    // What the booking screen runs for the picks.
    void approvePicks(const std::string& ids, const std::vector<std::shared_ptr<RequestModel>>& picked);
    void sendMessageButtonDiDPressed(long row);
    // Reports the row's application.
    void reportApplication(long row);
    virtual void userAvatarButtonAction(long row);
    // The page that explains the recommendation index.
    void cheakRecommentVC(long row);
    static void virtualAddrInfoButtonDidPressed();

    // For a screen that embeds the list: the done button's state follows the
    // picks; its own input bar steps aside (YES) while a letter or the
    // reason is open, and comes back (NO) when the keyboard goes down.
    std::function<void(bool)> RightButtomEnable;
    std::function<void(bool)> SendMessageBtn;
    bool isHideChatinputView = false;
    bool needReloadData = false;
    void setNeedReloadData(bool reload);
    void keyBoardHide();
    // The receiver page for the picks, confirmed as the booking's confirm is.
    void friendSettingBarButtonAction();
    // A letter to one applicant in a card of its own: a title (preset "关于（title）")
    // and a text, "发送" and "取消"; sent without an item.
    void sendMessageToUser(std::shared_ptr<ApplyingUserModel> user);
    void buttonActionConfirmSendMessage();
    void buttonActionCancelSendMessage();
    std::shared_ptr<ApplyingUserModel> attendToShareUser;
    const std::shared_ptr<View>& messageCard() const { return messageCard_; }
    const std::shared_ptr<TextField>& messageTitleField() const { return messageTitle_; }
    const std::shared_ptr<TextView>& messageTextView() const { return messageText_; }

    const std::shared_ptr<BarButtonItem>& doneButton() const { return done_; }
    const std::shared_ptr<Label>& emptyTipsLabel() const { return emptyTips_; }
    const std::shared_ptr<View>& shareReasonView() const { return reasonView_; }
    const std::shared_ptr<TextView>& shareReasonTextView() const { return reasonText_; }
    const std::shared_ptr<Button>& confirmShareButton() const { return reasonConfirm_; }
    const std::shared_ptr<MarkupLabel>& receiverInfoView() const { return receiverInfo_; }

  protected:
    long numberOfRows(TableView&, long) override;
    // The application by its id: a pick that redraws the row leaves it the same.
    std::string itemForRow(TableView&, const IndexPath& path) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    // Someone else's row offers "举报" and "发站内信".
    void didSelectRow(TableView& table, const IndexPath& path) override;
    void textViewDidChange(TextView& text) override;

  protected:
    // Approves the applications face to face (API 23 for the ids); `succeeded` hears a success.
    void approveFaceToFace(const std::string& ids,
                           std::function<void(MoreDonationUserListViewController&, const Value&)> succeeded);
    // The row's application (-1: the header's).
    std::shared_ptr<RequestModel> applicationAt(long row) const;

  private:
    void loadPage(long page);
    void pageArrived(long page, bool success);
    void reloadApprovedApplicationView();
    void buildReasonView();
    // The action for a row (-1: the header's application), held weakly.
    std::function<void()> rowAction(void (MoreDonationUserListViewController::*action)(long), long row);
    long piecesLeft() const;
    void setDoneEnabled(bool enabled);

    std::shared_ptr<BarButtonItem> done_;
    std::shared_ptr<Label> emptyTips_;
    // Set once a page has come: until then no rows means nothing is known.
    bool answered_ = false;
    std::shared_ptr<View> header_;
    std::shared_ptr<DonationUserListTableHeaderCell> headerCell_;
    std::shared_ptr<MarkupLabel> receiverInfo_;
    std::shared_ptr<Button> virtualAddrInfoButton_;
    std::shared_ptr<Button> expandButton_;
    std::shared_ptr<View> reasonView_;
    std::shared_ptr<TextView> reasonText_;
    std::shared_ptr<Button> reasonConfirm_;
    std::shared_ptr<class DonationUserListTableCell> measuring_;  // a row built only to measure heights
    std::shared_ptr<View> messageCard_;
    std::shared_ptr<TextField> messageTitle_;
    std::shared_ptr<TextView> messageText_;
    ObserverSet keyboardObservers_;
    bool loading_ = false;
    // One face-to-face hand-over; one letter from each message card.
    InFlightGuard approveGuard_;
    InFlightGuard messageGuard_;
};

class DonationUserListViewController : public MoreDonationUserListViewController {
  public:
    static constexpr const char* kSuccessMessage = "您已成功送出分享\n记得去待发货做运单确认";

    static std::shared_ptr<DonationUserListViewController> initWithItemModel(std::shared_ptr<DonationModel> share);

    void viewDidLoad() override;
    bool choosesSeveral() const override { return false; }
    // The owner's button on a submitted application opens the reason for that row.
    void shareChangeOpenStatus(long row) override;
    void dismissShareReasonView() override;
    void userAvatarButtonAction(long row) override;
    // What the booking screen runs for the chosen application.
    void approveChosen();

    long reasonRow = -1;
    const std::shared_ptr<View>& beanBadge() const { return beanBadge_; }

  private:
    void succeeded(const Value& answer);
    std::shared_ptr<View> beanBadge_;
};

}  // namespace kv

// The wish detail ("心愿详情"): the header with the wisher, text, pictures,
// reward and help state; under it the action bar (by viewer and state); then
// the comments with replies, paged by a pull-up; at the bottom "添加评论" and
// "更多". Comments and replies go through the inherited input bar. The
// actions of the bar, the header's hand-out cover and the "更多" menu are in
// detailWishActions.cpp. A record holding only `requestId` is enough to open it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Comments/ItemDetailCommentCell.h"
#include "Comments/SendMessageBaseViewController.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "Wishes/WishTableListModel.h"
#include "Wishes/detailWishHeadView.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

namespace kv {

class AlertController;
class Button;
class DonationModel;
class ItemModel;
class ODActionSheet;
class ShareOutSheet;
class View;
class WishMoreSheet;
class detailWishTableViewCell;
class wishDetailModel;

// Posted after a successful help; the user info carries "wishBeanStr" (the
// beans frozen, when the answer gave them) and "wishId" (the helped wish).
inline constexpr const char* kWishShowAddBeanNotification = "XSXABOUTWishShowAddBean";

class detailWishViewController : public SendMessageBaseViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public PullingDelegateProtocol,
                                 public detailWishHeadViewDelegate,
                                 public CommentReplyTarget {
  public:
    static constexpr double kActionBarHeight = 50;
    static constexpr double kEmptyRowHeight = 30;
    static constexpr double kBottomBarHeight = 40;

    static std::shared_ptr<detailWishViewController> initWithItemModel(std::shared_ptr<WishTableListModel> wish);
    detailWishViewController();
    ~detailWishViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::shared_ptr<Button> emotionBtn() override { return nullptr; }

    // --- Comments -----------------------------------------------------------------------
    // Page 1 again (after a comment or a praise).
    void refreshData();
    void replyCommentByCommentWithCell(ItemDetailCommentCell& cell) override;
    void startComment();
    bool sendMessageBtnDidTapped() override;
    void keyboardWillShow(const Notification& notification) override;
    void keyboardWillHide(const Notification& notification) override;
    void pariseLaberClick();
    void gotoCommentPersonalCenter(const Value& comment);

    // --- Header delegate and members' pages ---------------------------------------------
    void pushUserDetailView() override;
    void pushInformViewControll(const std::shared_ptr<ViewController>& screen) override;
    void aboutCreditReport();
    void openTalkPage();

    // --- Actions (detailWishActions.cpp) -------------------------------------------------
    void clickHelpBtn();
    void clickcancelBtn();
    void comfirmSendBean();
    // The menu in the look of that system version (the phone's own by default).
    void shareThirdPlatform(unsigned systemMajorVersion = 0);
    void DidTapOnItemAtIndex(long index);
    void focuseButtonDidPressed();
    void reportWish();
    void showAddBean(const std::optional<std::string>& beans);
    void notifitionShowAddBean(const Notification& notification);
    // The block the sender form runs when the member confirms a help.
    void helpConfirmed();

    // --- Table ---------------------------------------------------------------------------
    long numberOfRows(TableView&, long section) override;
    // The first row is the wish (with its first comment), the others a
    // comment each, by id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForHeader(TableView&, long section) override;
    std::shared_ptr<View> viewForHeader(TableView&, long section) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;
    bool reloadWithPullingType(int type) override;

    // The comments shown, in order.
    const Array& commentList() const;
    const Value* commentAt(long row) const;
    // The action bar's button titles for the record as it is now.
    std::vector<std::string> actionBarTitles() const;

    std::shared_ptr<WishTableListModel> itemModel;
    std::shared_ptr<DonationModel> wishModel;
    std::shared_ptr<wishDetailModel> dataModel;
    std::shared_ptr<TableView> detailWishTableView;
    std::shared_ptr<PullingDelegate> pullingDelegate;
    std::shared_ptr<detailWishHeadView> headView;
    std::shared_ptr<View> conmentOrShare;
    std::shared_ptr<View> actionBar;
    Value AppArr;
    bool isInputComment = false;
    bool isReplyCommentByComment = false;
    long currentPage = 1;
    // The share record of the "更多" menu and the hidden share bar that sends.
    std::shared_ptr<ItemModel> shareItem;
    std::shared_ptr<View> shareV;
    std::shared_ptr<WishMoreSheet> moreSheet;

  private:
    void buildViews();
    std::shared_ptr<View> makeActionBar();
    void requestDetail();
    void requestComments(long page);
    // The header filled from the record again, resized, and the table reloaded.
    void refreshHeader();
    void detailAnswered(const WishTableListModel::Records& records, bool ok);
    void commentsAnswered(long page, const WishTableListModel::Records& records, bool ok);
    void parkInputBar();
    void openMemberHome(const std::string& userId, const std::string& name);
    void openReplyTo(const Value& comment);
    void fillCommentCell(ItemDetailCommentCell& cell, const Value& comment);
    bool acceptsHelpNotification(const Notification& notification) const;
    void confirmWishState(const std::string& message, const std::string& state,
                          std::function<void(detailWishViewController&)> done);

    bool isFirstLoad_ = false;
    bool isFinishNotification_ = false;
    // One request at a time per action: a second tap while one is pending
    // does nothing.
    InFlightGuard praiseGuard_;
    InFlightGuard commentGuard_;
    InFlightGuard helpGuard_;
    InFlightGuard stateGuard_;  // the hand-out and the cancel
    InFlightGuard followGuard_;
    long loadingPage_ = 0;
    // Whether a page of comments has answered; until one has, nobody knows there are none.
    bool commentsKnown_ = false;
    std::optional<long> selectRow_;
    ObserverSet observers_;
};

}  // namespace kv

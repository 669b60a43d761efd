// The base of the share-detail screens: the share's comment list under the
// header the subclass draws, pull-up paging, posting a comment or an answer
// with photos (shown at once at the top), the writer's page, the share's
// detail loaded each time the screen shows, and the actions on the share
// (collect, share out, report, and the main button by owner and state).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "Comments/BaseCommentKeyBoardVC.h"
#include "Comments/ShareDonationCommentTableViewCell.h"
#include "Comments/ShareOutSheet.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "ui/TableView.h"
#include "ui/Toast.h"

namespace kv {

class ItemModel;
class ShareView;

class BaseCommentViewController : public BaseCommentKeyBoardVC,
                                  protected PullingDelegateProtocol,
                                  protected TableViewDataSource,
                                  protected TableViewDelegate,
                                  protected shareDonationCommentTableViewCellDelegate {
  public:
    static constexpr long kAuctionDetailType = 2;
    static constexpr long kNoReplyRow = 8888;
    static constexpr double kToastSeconds = 1.5;

    explicit BaseCommentViewController(std::shared_ptr<ItemModel> share = nullptr);
    ~BaseCommentViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Loading.
    void refreshData();
    void refreshItemInfo();
    void refreshComments();
    void refreshView();
    void loadMoreComment();
    // Hooks the subclasses fill to draw the share.
    virtual void reloadData() {}
    virtual void layoutView() {}
    virtual void updateActivityButtonStatus() {}
    virtual void loadSupplyPeopleView() {}
    virtual void refreshUsers() {}

    // Answering and posting.
    void clearReplyContent();
    void saveReplyMessage(const std::shared_ptr<CompleteCommentModel>& row, const IndexPath& path);
    void presentCommentView();
    bool sendMessageBtnDidTapped() override;
    void insertUserNewComment(const std::string& text);
    void ShowCommentAnimation();
    void pushOtherUserVC(const std::shared_ptr<CompleteCommentModel>& row);
    void setIsDisplayBottomView(bool) {}
    bool isDisplayBottomView() const { return false; }

    // The actions on the share.
    void selectedItemAtIndex(long index);
    void complainShareOrCommet();
    void collectionDonationShare(long = 0);
    void shareDonationToThirdPlatform();
    void DidTapOnItemAtIndex(long index);
    void supplyDonationShare();
    void cancelDonation();
    void gotoActivitysHtmlButtonAction(const std::string& address);
    void confirmDonation();
    void countinueApplying();
    const std::shared_ptr<View>& confirmView();
    // The data page's address for a share page address.
    std::string dataPageAddress(const std::string& address) const;

    void setShareDetailType(long type) { ShareDetailType = type; }
    long shareDetailType() const { return ShareDetailType; }
    // The record, kept as the screen's comment model.
    const std::shared_ptr<ItemModel>& commentModel() const { return baseComentModel; }
    // The list of this screen (the sale-share screen's or the share screen's).
    std::shared_ptr<TableView> commentTableView() const {
        return isSellView ? sellBaseCommentTableView : baseCommentTableView;
    }
    long replyRow() const { return replyRow_; }
    const Value& replyDic() const { return replyDic_; }

    std::shared_ptr<ItemModel> baseComentModel;
    std::optional<std::string> shareType;
    bool isSellView = false;
    bool isReplyCommentByComment = false;
    long ShareDetailType = 0;
    bool isrequestFinist = false;
    // A subclass's menu: hidden while the share loads; `collapseMenu` folds it.
    std::shared_ptr<View> dropDownMenu;
    std::function<void()> collapseMenu;
    Value APPArr;
    std::shared_ptr<TableView> baseCommentTableView;
    std::shared_ptr<TableView> sellBaseCommentTableView;
    std::shared_ptr<ShareView> shareV;
    std::shared_ptr<ShareOutSheet> shareSheet;
    const std::shared_ptr<PullingDelegate>& pullingDelegate();

  protected:
    bool reloadWithPullingType(int type) override;
    long numberOfRows(TableView&, long) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A comment by its id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    std::optional<IndexPath> willSelectRow(TableView&, const IndexPath& path) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    void cheakUserInformation(const std::shared_ptr<CompleteCommentModel>& row) override;
    void repleCellRow(const IndexPath& path, const std::shared_ptr<CompleteCommentModel>& row) override;

  private:
    std::shared_ptr<CompleteCommentModel> rowAt(std::size_t index) const;
    void postText(const std::string& text, InFlightGuard::Ticket ticket);
    // One comment on its way at a time.
    InFlightGuard postGuard_;
    // "收藏" of the menu.
    InFlightGuard collectGuard_;
    void removeLocalRow();
    void showToast(const std::string& text, ToastPosition position);
    static bool isCurrentMember(const std::optional<std::string>& userId);

    std::shared_ptr<PullingDelegate> pullingDelegate_;
    std::shared_ptr<View> confirmView_;
    std::optional<std::string> replyOtherUserId_;
    Value replyDic_ = Value::dictionary();
    long replyRow_ = kNoReplyRow;
    std::shared_ptr<ShareDonationCommentTableViewCell> heightCell_;
    std::shared_ptr<CompleteCommentModel> localRow_;  // the comment being sent, shown at once
    ObserverSet listObservers_;
    // One load of the share at a time: the load of the view and that of its
    // first appearance are one road, with one answer and at most one alert.
    InFlightGuard detailLoad_;
};

}  // namespace kv

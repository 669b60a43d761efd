// The "评论" page of a discovery entry (an article or an activity): its
// comments 20 a page, more by pulling up, a bar button to write a comment,
// a reply to any comment from its button or its menu, a report form, and the
// posting of comments and replies on the entry.
#pragma once

#include <memory>
#include <string>

#include "Comments/ItemDetailCommentCell.h"
#include "Comments/SendMessageBaseViewController.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/CPullFooterViewController.h"
#include "Home/DiscoveryModel.h"
#include "ui/TableView.h"

namespace kv {

class BarButtonItem;

class DiscoveryCommViewController : public SendMessageBaseViewController,
                                    protected TableViewDataSource,
                                    protected TableViewDelegate,
                                    protected LoadMoreTableFooterDelegate {
  public:
    static constexpr long kPageSize = 20;
    // What the bar is writing.
    enum Mode : long { None = 0, NewComment = 1, Reply = 2 };

    static std::shared_ptr<DiscoveryCommViewController> init() {
        return std::make_shared<DiscoveryCommViewController>();
    }
    DiscoveryCommViewController() { isNeedHideEmotion = true; }
    ~DiscoveryCommViewController() override;

    void setDiscoveryModel(std::shared_ptr<DiscoveryModel> entry) { discoveryModel = std::move(entry); }
    void viewDidLoad() override;

    std::shared_ptr<BarButtonItem> rightBarButtonItem();
    void commBtnBarAction() { commentByCommentWithCell(); }
    void drawMainView();
    // The bar for a new comment, or for a reply to the comment at `selectNum`.
    void commentByCommentWithCell();
    void replyCommentByCommentWithCell();
    void commentAction(long row);
    void showCommentMenu(long row);
    bool sendMessageBtnDidTapped() override;
    void keyboardWillShow(const Notification& notification) override;
    void keyboardWillHide(const Notification& notification) override;
    // The list again after a post (the service's page "0").
    void commentTotal();
    void loadMoreWishList();
    void setHeaderViewLoading();
    void doneLoadingTableViewData();

    std::shared_ptr<DiscoveryModel> discoveryModel;
    std::shared_ptr<TableView> tableView;
    std::shared_ptr<CPullFooterViewController> footView;
    long page = 1;
    Value commArray = Value::array();
    long comment = None;
    long selectNum = 0;

  protected:
    long numberOfRows(TableView&, long) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // A comment by its id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    double heightForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;
    void loadMoreTableFooterDidTriggerLoadMore(CPullFooterViewController&) override;

  private:
    std::string entryId() const { return discoveryModel ? discoveryModel->activityId : std::string(); }
    void requestPage(long number);
    Value commentAt(long row) const;

    bool firstPageLoaded_ = false;
    bool loading_ = false;
    // A comment that failed stays in the bar for the next try.
    bool keepTyped_ = false;
    InFlightGuard postGuard_;
};

}  // namespace kv

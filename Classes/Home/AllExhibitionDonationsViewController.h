// The list of all bask posts: poster, date, text, pictures, the share's
// giver and title, a "评论" button and the post's comments, nine posts a
// page with pull-down refresh and pull-up paging, for members only. A member
// comments on a post or replies to a comment in the input bar; a picture
// opens in the photo viewer, from which it can be reported. The comments a
// member sent show at once as records of their post until the next refresh;
// a failed load keeps the posts and the page number and tells the member.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Comments/SendMessageBaseViewController.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/PullingDelegate.h"
#include "Friends/BaskCommentCell.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"

namespace kv {

class AllBaskExhibitionCell;
class AllBaskExhibitionModel;
class TapGestureRecognizer;

class AllExhibitionDonationsViewController : public SendMessageBaseViewController,
                                             public TableViewDataSource,
                                             public TableViewDelegate,
                                             public PullingDelegateProtocol,
                                             public CommandMasterDelegate,
                                             public LumenImageViewerTapCallBackDelegate {
  public:
    // A comment this member sent, shown under its post until a refresh.
    struct PendingComment {
        std::string postKey;
        std::string trueName;
        std::string content;
    };

    static std::shared_ptr<AllExhibitionDonationsViewController> init() {
        return std::make_shared<AllExhibitionDonationsViewController>();
    }
    AllExhibitionDonationsViewController() { setTitle("晒单"); }
    ~AllExhibitionDonationsViewController() override;

    // Layout of a post's pictures: one picture one third of the width less 4
    // points wide and 150 high, several 75 x 75 in a row 80 apart.
    static Rect pictureFrame(std::size_t index, std::size_t count, double textHeight, double applicationWidth);
    static double pictureBlockHeight(std::size_t count) { return count == 0 ? 0 : (count == 1 ? 150 : 75); }
    // The reply sent to the service: markup around the replied name, names and text escaped.
    static std::string replyContent(const std::string& name, const std::string& text);
    // The picture's address as the viewer shows it: "w_" after the last "/".
    static std::string viewerAddress(const std::string& address);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    const std::shared_ptr<TableView>& baskDisplayTableView();
    const std::shared_ptr<PullingDelegate>& pullingDelegate();
    void refreshData();
    void loadMoreData();
    void reloadData();
    bool reloadWithPullingType(int type) override;

    long numberOfRows(TableView& table, long section) override;
    // The post by its id.
    std::string itemForRow(TableView& table, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView& table, const IndexPath& indexPath) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

    void commentButtonSelectedDonation(long row);
    void didSelectMenuListItemAtIndex(const std::string& name, long index) override;
    void replyCommentByCommentWithCell();
    bool sendMessageBtnDidTapped() override;
    void keyboardWillShow(const Notification& notification) override;
    void keyboardWillHide(const Notification& notification) override;
    void showBigImage(TapGestureRecognizer& recognizer);
    void menuButtonDidTappedAtIndex(long index, View* currentShowView, const std::string& imageURL,
                                    LumenImageViewer& selfView) override;

    std::vector<std::shared_ptr<AllBaskExhibitionModel>> allBaskExhibitionDArr;
    std::vector<PendingComment> pendingComments;
    // One comment at a time: a second tap on send while one is out sends nothing.
    InFlightGuard sendGuard_;
    long allExhibitionDonationsPageNum = 1;
    long cellTag = 0;
    std::string replyNameStr;
    bool loadingPage = false;

  private:
    std::shared_ptr<AllExhibitionDonationsViewController> self();
    void request(bool next);
    // The row's comments (newest last from the service, then what this member sent).
    Value commentDictionary(long row, bool newestFirst) const;
    double textHeight(const AllBaskExhibitionModel& post) const;
    void fill(AllBaskExhibitionCell& cell, long row);

    std::shared_ptr<TableView> baskDisplayTableView_;
    std::shared_ptr<PullingDelegate> pullingDelegate_;
    ObserverSet observers_;
};

}  // namespace kv

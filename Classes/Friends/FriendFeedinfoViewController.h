// The friend circle page: the snapshots the member's friends (and members
// whose shares the member applied for) produced, newest first, in one table
// (API 113, ten a page): bask posts with text and pictures, shares, wishes
// and trials as item cards, each with praise, comment and (own ones) delete
// buttons, the strip of members who praised it and its comments. Row 0 is
// the member's cover with a bubble counting new praise and comment notices,
// or, while the circle is still empty, a welcome text with one suggested
// snapshot.
//
// Its host makes it once, adds its view as one page, and sets `needRefresh`
// while it makes the page current (it reloads then) and clears it after.
//
// Praise, withdraw, comment and delete end with a refresh, which reloads as
// many snapshots as were shown and returns to the same place when the
// member had scrolled far down. A failed refresh keeps the rows. Comments the
// member just sent show at once as pending records until the next refresh.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "Comments/SendMessageBaseViewController.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/PullingDelegate.h"
#include "Friends/AllBaskExhibitionCell.h"
#include "Friends/FriendFeedinfoModel.h"
#include "ui/TableView.h"

namespace kv {

class Button;
class ImageView;
class Label;

class FriendFeedinfoViewController : public SendMessageBaseViewController,
                                     public TableViewDataSource,
                                     public TableViewDelegate,
                                     public PullingDelegateProtocol,
                                     public CommandMasterDelegate,
                                     public LumenImageViewerTapCallBackDelegate {
  public:
    static constexpr const char* kNoticesFile = "praiseMessage.plist";
    static constexpr double kPraiseStripHeight = 47;
    static constexpr double kRestoreOffsetBelow = 550;

    static std::shared_ptr<FriendFeedinfoViewController> init();
    FriendFeedinfoViewController() { isNeedHideEmotion = true; }
    ~FriendFeedinfoViewController() override;

    // --- Host duties ---
    bool needRefresh = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Loading ---
    void refreshNowRow();
    // Reads the notices file.
    void sprite();
    const std::shared_ptr<TableView>& baskDisplayTableView();
    const std::shared_ptr<PullingDelegate>& pullingDelegate();
    std::string getCreatTime() const;
    void allExhibitionDonationsList();
    void allExhibitionDonationsListRefresh();
    void refreshData();
    void loadMoreData();
    void reloadData();
    bool reloadWithPullingType(int type) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ScrollView& scrollView, bool willDecelerate) override;

    long numberOfRows(TableView&, long section) override;
    double heightForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // The header, then a post by its id.
    std::string itemForRow(TableView&, const IndexPath&) override;

    // "<dir>/i_<file>" of "<dir>/<file>"; "i_<address>" without a "/".
    static std::string getIconUrl(const std::string& address);
    // The full-screen address of a thumbnail: "w_" before its file name.
    static std::string fullScreenUrl(const std::string& thumbnail);
    // A text's height in the bold system font of 15 within 200 × 600, plus 10.
    static double getHeight(const std::string& text);

    // What a snapshot row needs above its comment block; shared by the
    // height pass and the row so that both agree.
    struct SnapshotLayout {
        double textHeight = 0;     // T: the bask text
        double pictureBand = 0;    // G
        double buttonLine = 0;     // K
        bool praiseStrip = false;  // a praise strip below the buttons
        double collapseHeight = 0; // where the comment block starts
    };
    static SnapshotLayout snapshotLayout(const FriendFeedinfoModel& record, BaskCommentCell& measure);
    // The row's comment data {"row", "commentMutabArr"}: the service's
    // comments (reversed for the row, as the cell lays out from the last),
    // then the member's pending ones.
    Value commentData(long row, bool forCell) const;
    // A snapshot row's height, through a freshly made measuring cell.
    double snapshotRowHeight(long row) const;

    // --- Actions ---
    void UesrClicked(long tag);
    void pushViewBtnAction(long tag);
    void deleteBtnAction(long tag);
    void deleteConfirmed(long buttonIndex);
    void pushBtnAction(long tag);
    void pushBtnBaskMassage();
    void showBigImage(TapGestureRecognizer& recognizer);
    void menuButtonDidTappedAtIndex(long index, View* currentShowView, const std::string& imageURL,
                                    LumenImageViewer& selfView) override;
    void commentButtonSelectedDonation(long tag);
    void goodButtonOutSelectedDonation(long tag);
    void goodButtonSelectedDonation(long tag);
    void didSelectMenuListItemAtIndex(const std::string& name, long index) override;
    void replyCommentByCommentWithCell();
    void keyboardWillShow(const Notification& notification) override;
    void keyboardWillHide(const Notification& notification) override;
    bool sendMessageBtnDidTapped() override;

    FriendFeedinfoModel::List allBaskExhibitionDArr;
    // Comments the member sent, by row, until the next refresh.
    std::map<long, FriendFeedinfoModel::List> pendingComments;
    CFileOperate cFileOperate;
    Value cFileOperateArr = Value::array();
    std::string replyNameStr;
    int currentPullingDelegateDirection = 0;
    bool _isNewTrue = false;
    long cellTag = 0;
    long pageSizeCount = 0;
    Point tableOFF{0, 0};
    long _senderTag = 0;
    // Requests of the list answered so far (for hosts and tests).
    int listAnswers = 0;

    // The cover header's bubble, as last shown.
    std::shared_ptr<View> pushViewDetails;
    std::shared_ptr<Label> messageCountLabel;
    std::shared_ptr<ImageView> pushImageViewDetails;

  private:
    std::shared_ptr<FriendFeedinfoModel> recordAtRow(long row) const;
    std::shared_ptr<TableViewCell> headerCell(TableView& table);
    std::shared_ptr<TableViewCell> snapshotCell(TableView& table, long row);
    void fillCard(Button& card, const FriendFeedinfoModel& record) const;
    void rememberPlace();
    void afterChange(const std::optional<Error>& error, const Value& answer, bool praise);
    void openMember(const Value& user);
    std::shared_ptr<FriendFeedinfoViewController> self();

    std::shared_ptr<TableView> table_;
    std::shared_ptr<PullingDelegate> pulling_;
    ObserverSet observers_;
    ObserverSet visibleObservers_;
    // The rows' praise and its withdrawal; the comment bar.
    InFlightGuard praiseGuard_;
    InFlightGuard commentGuard_;
};

}  // namespace kv

// The detail of one friend-circle snapshot, opened with a praise or comment
// notice (its snapshot id names the snapshot, API 131): the header
// (detailCircleHeadView: author, time, the shared item or the declaration
// and up to three pictures, praise and comment buttons, delete on one's own
// snapshot), then one row of the praising members' avatars and one row per
// comment. The member praises or withdraws, comments, replies to a comment
// (tap its row) and deletes an own snapshot.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Comments/SendMessageBaseViewController.h"
#include "Foundation/InFlightGuard.h"
#include "Community/NewsBaskMassageVC.h"
#include "Friends/FriendFeedinfoModel.h"
#include "ui/TableView.h"

namespace kv {

class ImageView;
class Label;

class detailCircleHeadView : public View {
  public:
    explicit detailCircleHeadView(const Rect& frame);

    // A new record fills the views; the same record again changes nothing.
    void setReceiModel(std::shared_ptr<FriendFeedinfoModel> record);
    const std::shared_ptr<FriendFeedinfoModel>& receiModel() const { return receiModel_; }
    // Lays out a snapshot that is not a share (with the flag set).
    void layoutFrameWithType(bool notShare);

    std::shared_ptr<View> pariseView;
    std::shared_ptr<View> conmentView;
    std::shared_ptr<Label> deleLaber;
    std::shared_ptr<ImageView> headimage;
    std::shared_ptr<Label> trueNameLaber;
    std::shared_ptr<Label> supplyTimeLaber;
    std::shared_ptr<Label> declareLaber;
    std::shared_ptr<View> supplyView;
    std::shared_ptr<ImageView> supplyShareImageView;
    std::shared_ptr<Label> supplayShareLaber;
    std::shared_ptr<ImageView> shaiShareImageView1, shaiShareImageView2, shaiShareImageView3;
    std::shared_ptr<ImageView> pariseImgeView;
    std::shared_ptr<Label> pariseLaber;
    std::shared_ptr<ImageView> conmentImgeView;
    std::shared_ptr<Label> conmentLaber;

  private:
    // The places of creatView, to which every filling returns first.
    void placeButtons(double y);
    std::shared_ptr<FriendFeedinfoModel> receiModel_;
};

class detailCircleMessageVC : public SendMessageBaseViewController,
                              public TableViewDataSource,
                              public TableViewDelegate {
  public:
    static std::shared_ptr<detailCircleMessageVC> init() { return std::make_shared<detailCircleMessageVC>(); }
    detailCircleMessageVC() { isNeedHideEmotion = true; }
    ~detailCircleMessageVC() override;

    std::shared_ptr<NewsBaskMassageModel> receiModel;
    std::string replyNameStr;
    std::optional<IndexPath> selectPath;
    std::shared_ptr<FriendFeedinfoModel> dataModel = std::make_shared<FriendFeedinfoModel>();
    std::shared_ptr<TableView> detailTabelView;
    std::shared_ptr<detailCircleHeadView> headView;
    // Loads answered so far (for tests).
    int loadAnswers = 0;
    // Whether a post has come: until one has, its header (删除, 评论) stays away.
    bool postShown_ = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void creatDetailMessageView();
    void requestData();
    void refreshData() { requestData(); }
    void commentClick() { replyCommentByCommentWithCell(); }
    void pariseClick();
    void pariseDeleClick();
    void deleteClick();
    void deleteConfirmed(long buttonIndex);
    void replyCommentByCommentWithCell();
    bool sendMessageBtnDidTapped() override;
    void keyboardWillShow(const Notification& notification) override;
    void keyboardWillHide(const Notification& notification) override;

    long numberOfRows(TableView&, long section) override;
    double heightForRow(TableView&, const IndexPath&) override;
    double heightForHeader(TableView&, long) override { return 0; }
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    // The praisers' row with the first comment, then a comment by its id.
    std::string itemForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;

    // The height a comment text takes in the rows (font size 12 within 244 points).
    static double commentTextHeight(const std::string& text);
    static constexpr std::size_t kInlineCommentLength = 20;

  private:
    long praiseCount() const;
    long commentCount() const;
    Value commentAt(long row) const;
    std::string snapshotId() const { return dataModel->snapshotId(); }
    void afterChange(const std::optional<Error>& error, const Value& answer, bool praise);
    std::shared_ptr<detailCircleMessageVC> self();
    // The praise and its withdrawal; the comment bar.
    InFlightGuard praiseGuard_;
    InFlightGuard commentGuard_;
};

}  // namespace kv

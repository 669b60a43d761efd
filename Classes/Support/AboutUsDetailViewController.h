// A feedback post ("用户反馈") with its comments: the post (API 155), its
// comments ten to a page (API 40, type "FB"), a comment or a reply to
// another member's comment (API 41) and reports on a comment or a picture
// through the report form.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Comments/BaseCommentKeyBoardVC.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/PullingDelegate.h"
#include "Items/ItemModel.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"

namespace kv {

class EmojiLabel;
class ImageView;
class Label;
class MarkupLabel;

class aboutUsModel : public ItemModel {
  public:
    static constexpr std::size_t kCommentLimit = 800;
    std::string feedbackType;

    // The post; finish(yes) once filled, finish(no, error) otherwise.
    void requestDataFromNetFinish(FlagErrorBlock finish);
    // Fills the record from a post; no when it carries no "userInfo".
    bool converDictionaryToModel(const Value& post);
    // The full-size address of a picture: "w_" before its file name; none
    // for an address without "/".
    static std::optional<std::string> fullSizeAddress(const std::string& address);
    void queryCommentsAtPage(long page, CommentsBlock finish) override;
    // What a comment sends: cut to 800 whole characters then "...", the
    // reply's "toUserId" and "isApplied" "1", else the member's own id and "0".
    Value commentParameters(const std::string& content, const Value& reply) const;
    // Not sent (and no finish) without a member or a text.
    void postComment(const std::string& content, const Text& imageUrls, const Value& reply,
                     ResultErrorBlock finish) override;
};

class aboutUsDetailCell;

class aboutUsDetailCellDelegate {
  public:
    virtual ~aboutUsDetailCellDelegate() = default;
    virtual void replyOtherUser(const IndexPath& indexPath) = 0;
};

class aboutUsDetailCell : public TableViewCell {
  public:
    explicit aboutUsDetailCell(const std::string& reuseIdentifier);
    static double cellHeightForComment(const std::string& content);
    void setCellModel(const Value& comment);
    Value cellModel;
    aboutUsDetailCellDelegate* cellDelegate = nullptr;
    IndexPath cellIndexPath;
    std::shared_ptr<ImageView> aboutUsHeadImageView;
    std::shared_ptr<Label> aboutUsNameLaber, aboutUsTimeLaber;
    std::shared_ptr<Button> replyButton;
    std::shared_ptr<View> aboutUsCommentView;
};

class AboutUsDetailViewController : public BaseCommentKeyBoardVC,
                                    public TableViewDataSource,
                                    public TableViewDelegate,
                                    public PullingDelegateProtocol,
                                    public aboutUsDetailCellDelegate {
  public:
    static std::shared_ptr<AboutUsDetailViewController> initwithModel(std::shared_ptr<aboutUsModel> model);
    ~AboutUsDetailViewController() override;

    std::shared_ptr<aboutUsModel> VCmodel;
    bool isReplyCommentByComment = false;
    std::string replyOtherUserId;
    std::shared_ptr<PullingDelegate> pullingDelegate;
    std::shared_ptr<TableView> resolveBugTableView;
    std::shared_ptr<View> solveBugTableViewHeadView;
    std::shared_ptr<Label> nameLaber, timeLaber;
    std::shared_ptr<MarkupLabel> feedbakTitleRTLaber, feedbackDetailRTLaber;
    std::shared_ptr<View> feedbackDetailView;
    std::shared_ptr<ImageView> feedbackImageViews[3];
    bool isLoading() const { return pending_ > 0; }

    void viewDidLoad() override;
    void barMovedTo(double top) override;
    void requestDataFromNet();
    void refreshComments();
    void refreshItemInfo();
    void reloadData();
    void loadMoreComment();
    void replyOtherUser(const IndexPath& indexPath) override;
    void replyCellCommentWith(const IndexPath& indexPath);
    bool sendMessageBtnDidTapped() override;
    bool reloadWithPullingType(int type) override;
    // The report form of the picture at `index`.
    void reportPicture(long index);

    long numberOfRows(TableView&, long) override;
    // A comment by its id.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView&, const IndexPath&) override;
    void didSelectRow(TableView&, const IndexPath&) override;
    void scrollViewDidScroll(ScrollView&) override;
    void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) override;

  private:
    class PictureSource;
    const Value* commentAt(long row) const;
    std::shared_ptr<PictureSource> pictureSource_;
    int pending_ = 0;
    InFlightGuard postGuard_;
};

}  // namespace kv

// One row of the comments under a share: avatar, name, time, the text with
// emoticon pictures ("申请" before an application), up to three photos and,
// for an answer, a thin line and the answered comment ("回复%@:%@") with its
// photos; a reply button; taps on avatar and photos. The same class computes
// a row's height from the record alone.
#pragma once

#include <memory>
#include <vector>

#include "Comments/CommentModel.h"
#include "Foundation/LumenImageViewer.h"
#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"

namespace kv {

class Button;
class EmojiLabel;
class ImageView;
class Label;

class shareDonationCommentTableViewCellDelegate {
  public:
    virtual ~shareDonationCommentTableViewCellDelegate() = default;
    virtual void cheakUserInformation(const std::shared_ptr<CompleteCommentModel>& /*row*/) {}
    virtual void repleCellRow(const IndexPath& /*path*/, const std::shared_ptr<CompleteCommentModel>& /*row*/) {}
};

class ShareDonationCommentTableViewCell : public TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "cell";
    static constexpr double kTextWidth = 262;

    explicit ShareDonationCommentTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    ~ShareDonationCommentTableViewCell() override;

    void setCompleteCommentModel(std::shared_ptr<CompleteCommentModel> row);
    const std::shared_ptr<CompleteCommentModel>& completeCommentModel() const { return row_; }
    // The row's height; 0 for no row. Reads only the record.
    double cellHeightForModel(const std::shared_ptr<CompleteCommentModel>& row, const IndexPath& path) const;

    // The frame a photo takes: big only for the one photo of a comment.
    static Size photoSize(const SizeImageModel& photo, bool big);
    // The viewer's pictures: the comment's photos, then the answered comment's.
    std::vector<std::shared_ptr<SizeImageModel>> totalImageArr() const;

    shareDonationCommentTableViewCellDelegate* cellDelegate = nullptr;  // not owned
    IndexPath cellPath;
    std::shared_ptr<ImageView> userImageHead;
    std::shared_ptr<Button> ImageButton;
    std::shared_ptr<Label> userNameLaber;
    std::shared_ptr<Label> userTimeLaber;
    std::shared_ptr<View> userCommentLaber;
    std::vector<std::shared_ptr<ImageView>> userImageViews;
    std::shared_ptr<View> replySeparateLine;
    std::shared_ptr<View> replyCommentLaber;
    std::vector<std::shared_ptr<ImageView>> replyImageViews;
    std::shared_ptr<Button> replyCommentBtn;
    std::shared_ptr<View> commentSeparateLine;

  private:
    class Viewer;
    void drawCellView();
    void layoutSubviewsFrame();
    std::shared_ptr<ImageView> loadUIimageView(const std::shared_ptr<SizeImageModel>& photo, long index, bool big);
    bool isOwnComment() const;

    std::shared_ptr<CompleteCommentModel> row_;
    std::shared_ptr<Viewer> viewer_;
};

// The text a comment shows: "申请\n" before a non-empty application text.
std::string commentDisplayText(const CommentModel& comment);
// The height of an emoticon text laid out in the comment font and width.
double commentTextHeight(const std::string& text, double width, double fontSize);

}  // namespace kv

// A row for a comment given as the service's dictionary: avatar (its tap
// reported to a block), name with the member-level badge, time, the text with
// emoticon pictures in a speech bubble, a title line for an answer ("回复…")
// or an application ("申请"), and up to three photos that open the
// full-screen viewer on every photo of the comment.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/ImageModel.h"
#include "foundation/Value.h"
#include "ui/TableViewCell.h"

namespace kv {

class BaseCommentViewController;
class ImageView;
class Label;
class MarkupLabel;
class UserLevelGradeView;

class BaseCommentTableViewCell : public TableViewCell {
  public:
    // The row's own height as the cell lays itself out.
    static constexpr double kCellHeight = 90;
    static constexpr long kBackgroundTag = 500;
    static constexpr long kFirstPhotoTag = 200;

    // A fresh cell, laid out as its layout file does.
    static std::shared_ptr<BaseCommentTableViewCell> fromNib();
    BaseCommentTableViewCell();
    ~BaseCommentTableViewCell() override;

    // Shows the comment; the same dictionary again changes nothing.
    void setBaseCommentCellModel(const Value& comment);
    // Fills and places the photo places at `y` in the bubble; true.
    bool isContainImageView(double y, const Value& imageUrls);
    // Sizes the bubble for a text of `textSize`, with photos and a title or not.
    void setCommentViewFrame(Size textSize, bool withImage, bool withTitle);
    // The row height of a comment text, with photos or not, of a kind
    // ("REPLY" and "APPLY" carry a title line).
    static double cellHeightForComment(const std::string& text, bool isContainImage, const std::string& kind);

    std::shared_ptr<ImageView> commentUserHeadImageView;
    std::shared_ptr<Label> commentNameLaber;
    std::shared_ptr<UserLevelGradeView> commentUserLever;
    std::shared_ptr<Label> commentTime;
    std::shared_ptr<MarkupLabel> commentContentLaber;
    std::shared_ptr<View> commentContentView;
    std::shared_ptr<ImageView> commentBKImage;
    std::shared_ptr<ImageView> FirstImageView, SecondImageView, ThirdImageView;
    std::shared_ptr<View> bodyTextView;
    std::shared_ptr<Label> replyTitleLaber;

    std::weak_ptr<BaseCommentViewController> parentVC;
    long row = 0;
    Value baseCommentCellModel;
    std::vector<std::shared_ptr<ImageModel>> imageArr;
    std::function<void(const Value& comment)> cheakUserInformation;

  private:
    class Viewer;
    std::shared_ptr<Viewer> viewer_;
};

}  // namespace kv

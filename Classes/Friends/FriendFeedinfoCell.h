// The rows of the friend circle. FriendFeedinfoCell is the post row of
// BaskCommentCell whose comment taps report the row's "row" less one.
// detailCircleTableViewCell holds the praise row and comment rows of a
// post's detail page; the detail screen fills them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Friends/BaskCommentCell.h"

namespace kv {

class ImageView;
class Label;

class FriendFeedinfoCell : public BaskCommentCell {
  public:
    FriendFeedinfoCell(TableViewCellStyle style, std::string reuseIdentifier);
    // Passes the state on, then lays out the comments.
    void setEditing(bool editing, bool animated) override;
};

class detailCircleTableViewCell : public TableViewCell {
  public:
    enum class Variant { Comment, Praise };
    // The two rows of the layout: the comment row first, the praise row second.
    detailCircleTableViewCell(Variant variant, std::string reuseIdentifier);
    Variant variant() const { return variant_; }

    std::shared_ptr<Label> trueNameLaber;
    std::shared_ptr<Label> cellCommentLaber;
    std::shared_ptr<Label> firstCellCommentLaber;
    std::shared_ptr<Label> otherCellCommentLaber;
    std::shared_ptr<ImageView> cellPariseImageView;
    std::shared_ptr<ImageView> pariseImageViewIcon;

  private:
    Variant variant_;
};

}  // namespace kv

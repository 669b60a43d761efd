// The rows of the friend circle. FriendFeedinfoCell shows one post: the post
// part is filled by the screen; the row lays out the post's comments below
// it ("<name>: <text>" in markup, names and texts escaped), newest at the
// top, reports a tap on a comment to its delegate, and tells the height the
// comments need. A reused row drops the comments of its earlier post.
// detailCircleTableViewCell holds the praise row and comment rows of a
// post's detail page; the detail screen fills them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/TableViewCell.h"

namespace kv {

class ImageView;
class Label;
class MarkupLabel;
class TapGestureRecognizer;

class CommandMasterDelegate {
  public:
    virtual ~CommandMasterDelegate() = default;
    virtual void didSelectMenuListItemAtIndex(const std::string& /*name*/, long /*index*/) {}
};

class FriendFeedinfoCell : public TableViewCell {
  public:
    static constexpr double kCommentX = 57.5;
    static constexpr double kCommentWidth = 240;

    FriendFeedinfoCell(TableViewCellStyle style, std::string reuseIdentifier);

    // {"commentMutabArr": [{"userid", "true_name", "content"}, ...], "row": n}.
    Value allCommentDict = Value::dictionary();
    Array buttonList;
    double cellCollapseHeight = 0;
    std::weak_ptr<CommandMasterDelegate> delegate;

    std::shared_ptr<View> displayView;
    std::shared_ptr<ImageView> _baskAuthorView;
    std::shared_ptr<Label> _baskAuthorLabel;
    std::shared_ptr<MarkupLabel> _baskCommentLabel;
    std::shared_ptr<Label> _baskDateLabel;
    std::shared_ptr<MarkupLabel> _baskShareAuthorLabel;
    std::shared_ptr<MarkupLabel> _baskAllAuthorCommentLabel;

    // Passes the state on, then lays out the comments.
    void setEditing(bool editing, bool animated) override;
    // The height the comments of `comments` need, without changing the row.
    static double cellBaskHeightForComment(const Value& comments, double collapseHeight);
    double cellBaskHeightForComment(const Value& comments) const {
        return cellBaskHeightForComment(comments, cellCollapseHeight);
    }
    void replyComment(TapGestureRecognizer& recognizer);

    // The comment line's markup.
    static std::string commentMarkup(const Value& comment);
    // The views of the last layout (background first), for tests and reuse.
    const std::vector<std::shared_ptr<View>>& commentViews() const { return commentViews_; }

  private:
    std::vector<std::shared_ptr<View>> commentViews_;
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

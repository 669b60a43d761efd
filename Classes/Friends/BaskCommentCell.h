// The row of one friend-circle post, shared by the friend circle's two cells
// (AllBaskExhibitionCell, FriendFeedinfoCell). The post part (author avatar
// and name, post text, date, sharing author, comment summary) is laid out
// here and filled by the screen; the row itself lays out the post's comments
// below `cellCollapseHeight` ("<name>: <text>" in markup, names and texts
// escaped), the last comment of the list on top, reports a tap on a comment
// to its delegate, and tells the height the comments need. A refilled row
// drops the comments of its earlier post.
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

class BaskCommentCell : public TableViewCell {
  public:
    static constexpr double kCommentX = 57.5;
    static constexpr double kCommentWidth = 240;
    // Where the post text starts; the screen sets its height.
    static constexpr double kTextTop = 40;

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

    // Lays out the comments of `allCommentDict` below `cellCollapseHeight`,
    // replacing those of an earlier call. The editing setter calls it; a
    // screen calls it itself after filling a row the table does not re-edit.
    void layoutComments();
    // The height of the comment block for `comments` (shaped like
    // `allCommentDict`): 5, plus each line's whole height + 15.
    static double cellBaskHeightForComment(const Value& comments);
    void replyComment(TapGestureRecognizer& recognizer);

    // The comment line's markup.
    static std::string commentMarkup(const Value& comment);
    // A comment's text as markup: a reply's green name kept, everything else escaped.
    static std::string contentMarkup(const std::string& content);
    // The views of the last layout (background first), for tests.
    const std::vector<std::shared_ptr<View>>& commentViews() const { return commentViews_; }

  protected:
    // `rowOffset` is added to the row's "row" when a tap is reported.
    BaskCommentCell(TableViewCellStyle style, std::string reuseIdentifier, long rowOffset);

  private:
    long rowOffset_;
    std::vector<std::shared_ptr<View>> commentViews_;
};

}  // namespace kv

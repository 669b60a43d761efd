// The friend circle's snapshot row (reuse identifier "allBaskCell"): the
// post part of BaskCommentCell and its comment block; a comment tap reports
// the row's "row" unchanged.
#pragma once

#include "Friends/BaskCommentCell.h"

namespace kv {

class AllBaskExhibitionCell : public BaskCommentCell {
  public:
    static constexpr const char* kReuseIdentifier = "allBaskCell";

    AllBaskExhibitionCell(TableViewCellStyle style, std::string reuseIdentifier);
    // The cell as its interface file makes it: reuse identifier "allBaskCell".
    static std::shared_ptr<AllBaskExhibitionCell> fromNib();

    // Passes the flags to the selection state, then lays out the comments.
    void setEditing(bool editing, bool animated) override;
};

}  // namespace kv

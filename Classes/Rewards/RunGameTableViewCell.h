// The avatar row of a campaign's donors: one circular avatar per item's
// owner, five a row, each opening that member's personal centre through the
// screen that holds the row. No screen shows it yet.
#pragma once

#include <memory>
#include <vector>

#include "foundation/Value.h"
#include "ui/TableViewCell.h"

namespace kv {

class ItemModel;
class ScrollView;

// The holding screen's side: opens the personal centre of the member
// described by {"userid", "usr_img", "nickName", "true_name"}. The campaign
// screen answers it; a parent that does not is not asked.
class CommentPersonalCenterOpening {
  public:
    virtual ~CommentPersonalCenterOpening() = default;
    virtual void gotoCommentPersonalCenter(const Value& member) = 0;
};

class RunGameTableViewCell : public TableViewCell {
  public:
    static constexpr double kSide = 46;
    static constexpr double kStepX = 60;
    static constexpr double kStepY = 53;
    static constexpr std::size_t kPerRow = 5;

    explicit RunGameTableViewCell(std::string reuseIdentifier = "RunGameTableViewCell");
    void setItem(const std::vector<std::shared_ptr<ItemModel>>& items);

    std::shared_ptr<ScrollView> personScrollView;
    std::vector<std::shared_ptr<ItemModel>> itemArray;
    // Not owned.
    std::weak_ptr<CommentPersonalCenterOpening> parentController;
};

}  // namespace kv

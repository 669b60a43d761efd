// One share of a DIY activity's list: picture, title, story, time, owner
// with avatar and level, place, state, applicants, comments, praise and the
// badge of the items given. Its layout ("UserDIYActivityBaseCell") is built
// in code.
#pragma once

#include <memory>
#include <string>

#include "ui/TableViewCell.h"

namespace kv {

class ImageView;
class ItemModel;
class Label;
class Layer;
class UserLevelGradeView;

class UserDIYActivityBaseCell : public TableViewCell {
  public:
    static constexpr double kRowHeight = 168;
    static constexpr const char* kReuseIdentifier = "DonationCell";

    explicit UserDIYActivityBaseCell(std::string reuseIdentifier = kReuseIdentifier);

    const std::shared_ptr<ItemModel>& item() const { return item_; }
    // Fills the cell; the same record again redoes nothing.
    void setItem(const std::shared_ptr<ItemModel>& item);
    using TableViewCell::setSelected;
    void setSelected(bool selected, bool animated) override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;
    const std::shared_ptr<Layer>& itemImageViewShadowLayer();

    std::shared_ptr<UserLevelGradeView> DIYUserGradeView;
    std::shared_ptr<ImageView> itemImageView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> storyLabel;
    std::shared_ptr<Label> postTimeLabel;
    std::shared_ptr<ImageView> avatarImageView;
    std::shared_ptr<Label> nickNameLabel;
    std::shared_ptr<Label> loactionLabel;
    std::shared_ptr<Label> stateLabel;
    std::shared_ptr<Label> reqCountLabel;
    std::shared_ptr<Label> commentCountLabel;
    std::shared_ptr<Label> praiseCountLabel;
    std::shared_ptr<View> patternBackgroundView;
    std::shared_ptr<View> itemView;
    std::shared_ptr<View> itemContentView;
    std::shared_ptr<Label> activityCount;

  private:
    void UserDIYActivityBaseCellNib();
    std::shared_ptr<ItemModel> item_;
    std::shared_ptr<Layer> shadowLayer_;
    bool badgePlaced_ = false;
};

}  // namespace kv

// The list cell that shows one item record: picture, title, story, time,
// owner with avatar, credit badge and level, place, state, applicant, comment
// and praise counts, and the ribbon of activity shares. Its layout (the
// "ItemTableViewCell" interface file) is built in code.
#pragma once

#include <memory>
#include <string>

#include "ui/TableViewCell.h"

namespace kv {

class Button;
class ImageView;
class ItemModel;
class Label;
class Layer;
class UserLevelGradeView;

class ItemTableViewCell : public TableViewCell {
  public:
    static constexpr double kCellHeight = 150;

    static std::shared_ptr<ItemTableViewCell> initWithStyle(TableViewCellStyle style,
                                                            const std::string& reuseIdentifier);
    ItemTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    const std::shared_ptr<ItemModel>& item() const { return item_; }
    // Fills the cell; the same record again changes nothing.
    void setItem(const std::shared_ptr<ItemModel>& item);
    using TableViewCell::setSelected;
    void setSelected(bool selected, bool animated) override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;
    // The picture's shadow, made on first use.
    const std::shared_ptr<Layer>& itemImageViewShadowLayer();

    // The outlets, for the list screens that restyle them and for tests.
    std::shared_ptr<ImageView> _itemImageView;
    std::shared_ptr<Label> _titleLabel;
    std::shared_ptr<Label> _storyLabel;
    std::shared_ptr<Label> _postTimeLabel;
    std::shared_ptr<ImageView> _avatarImageView;
    std::shared_ptr<Label> _nickNameLabel;
    std::shared_ptr<Label> _loactionLabel;
    std::shared_ptr<Label> _stateLabel;
    std::shared_ptr<Label> _reqCountLabel;
    std::shared_ptr<Label> _commentCountLabel;
    std::shared_ptr<Label> _praiseCountLabel;
    std::shared_ptr<View> _patternBackgroundView;
    std::shared_ptr<View> _itemView;
    std::shared_ptr<View> _itemContentView;
    std::shared_ptr<Label> activityCount;
    std::shared_ptr<UserLevelGradeView> userLevelGradeView;
    std::shared_ptr<View> activityIdentifierView;
    std::shared_ptr<Label> activityTextLabel;
    // Made in code by setItem: review-exempt icon, receiver avatar, credit badge.
    std::shared_ptr<ImageView> _msView;
    std::shared_ptr<ImageView> _applyImage;
    std::shared_ptr<Button> _creditBtn;

  private:
    // The interface file "ItemTableViewCell", then what loading it does (awakeFromNib).
    void ItemTableViewCellNib();
    void awakeFromNib();
    void placeCreditAndLevel();

    std::shared_ptr<ItemModel> item_;
    std::shared_ptr<Layer> shadowLayer_;
    bool movedBadge_ = false;
};

// The credit badge's background image and title colour for a reputation value.
struct CreditBadgeLook {
    const char* patternImage;
    int red, green, blue;
};
CreditBadgeLook creditBadgeLook(long reputation);

}  // namespace kv

// The row of one wish in every wish list (and the favourites and search
// results of other subsystems): the wish picture, the wisher with city,
// credit badge and level, the text, the state with the helping member's
// avatar, the reward, the comment and praise counts and the wish's age.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/TableViewCell.h"

namespace kv {

class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class UserLevelGradeView;
class WishTableListModel;

class WishTableListTableViewCell : public TableViewCell {
  public:
    // The height of the cell as its layout designs it; the lists place their
    // load-more footer at this many points a row.
    static constexpr double kCellHeight = 169;
    static constexpr const char* kReuseIdentifier = "TallTitleCell";

    // A fresh cell as the layout file "WishTableListTableViewCell" lays it out.
    static std::shared_ptr<WishTableListTableViewCell> WishTableListTableViewCellNib();
    WishTableListTableViewCell(TableViewCellStyle style = TableViewCellStyle::Default,
                               std::string reuseIdentifier = kReuseIdentifier);

    // Fills the cell; the record it already shows is not filled again.
    void setItem(const std::shared_ptr<WishTableListModel>& wish);
    // The state texts a row shows: "去帮助他", "帮助中", "已实现".
    static std::string stateText(const std::string& state);

    std::shared_ptr<WishTableListModel> item;
    std::function<void()> cheakRepution;

    std::shared_ptr<ImageView> wishImage;
    std::shared_ptr<ActivityIndicatorView> wishImageSpinner;
    std::shared_ptr<ImageView> userImage;
    std::shared_ptr<Label> nameLabel;
    std::shared_ptr<Label> cityLabel;
    std::shared_ptr<Label> storyLabel;
    std::shared_ptr<Button> reptionBtn;
    std::shared_ptr<UserLevelGradeView> userLevelGradeView;
    std::shared_ptr<Label> stateLabel;
    std::shared_ptr<ImageView> applyImage;
    std::shared_ptr<Label> commentLabel;
    std::shared_ptr<Label> prias_label;
    std::shared_ptr<Label> beanNameLabel;
    std::shared_ptr<Label> beanNumLabel;
    std::shared_ptr<Label> beanKeLabel;
    std::shared_ptr<Label> timeLabel;
    std::shared_ptr<Button> ributionBtn;

  private:
    // Where the helping member's avatar sits in the layout.
    static constexpr double kApplyImageX = 292, kApplyImageY = 136;
    // The text's column; a campaign row leaves room for its button on the right.
    static constexpr double kStoryX = 90, kStoryWidth = 220, kCampaignStoryWidth = 150;
    static constexpr double kBeanNumberWidth = 60;
};

}  // namespace kv

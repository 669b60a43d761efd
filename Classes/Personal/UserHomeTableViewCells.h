// The rows of a member's lists by state that are not channel share rows: the
// card every such row stands on (`UserHomeTableViewCell`) and the row of one
// application (`UserHomeApplicationCell`): picture, title, date, state, the
// reason (a long one cut to its first 30 characters), the number of items and
// the receiving address ("保密" when there is none). The row grows with a
// reason longer than the address line.
#pragma once

#include <memory>
#include <string>

#include "ui/TableViewCell.h"

namespace kv {

class ApplyingModel;
class BadgeView;
class ImageView;
class Label;
class View;

class UserHomeTableViewCell : public TableViewCell {
  public:
    explicit UserHomeTableViewCell(std::string reuseIdentifier);
    // The card: rounded with a light shadow; the picture framed in white.
    void awakeFromNib();

    std::shared_ptr<View> itemView;
    std::shared_ptr<ImageView> itemImageView;
    std::shared_ptr<Label> nameLabel;
    std::shared_ptr<Label> dateLabel;
    std::shared_ptr<Label> statusLabel;
    std::shared_ptr<Label> storyLabel;
    std::shared_ptr<ImageView> statusBG;
};

class UserHomeApplicationCell : public UserHomeTableViewCell {
  public:
    static constexpr const char* kIdentifier = "ApplicationCell";
    // The designed height, with a reason of one address line.
    static constexpr double kDesignedHeight = 132;
    static constexpr double kAddressHeight = 16;
    static constexpr double kTextWidth = 206;

    static std::shared_ptr<UserHomeApplicationCell> fromNib();
    UserHomeApplicationCell();

    void setApplication(const std::shared_ptr<ApplyingModel>& application);
    double heightForApplication(const std::shared_ptr<ApplyingModel>& application) const;
    double reasonLabelHeightForApplication(const std::shared_ptr<ApplyingModel>& application) const;
    void didMoveToSuperview() override;
    void layoutSubviews() override;

    // The reason as the row shows it: whole up to 100 characters, else its
    // first 30 and "...".
    static std::string shownReason(const std::string& reason);
    // "收件地址:" with the store's address, or the region and street; "保密" for none.
    static std::string addressText(const ApplyingModel& application);

    std::shared_ptr<Label> addressLabel;
    std::shared_ptr<BadgeView> activityCount;
    std::shared_ptr<ApplyingModel> application;
};

}  // namespace kv

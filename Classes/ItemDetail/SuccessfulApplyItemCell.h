// One row of the finished-shares list: the giver with city and date, the
// item, the receiver, the number of applicants and the praise count with a
// praise button that works from the list.
#pragma once

#include <memory>

#include "Foundation/InFlightGuard.h"
#include "ui/TableViewCell.h"

namespace kv {

class Button;
class ImageView;
class Label;
class MarkupLabel;
class SuccessfulSharedItemModel;

class SuccessfulApplyItemCell : public TableViewCell {
  public:
    static constexpr double kHeight = 187;
    static constexpr double kReceiverNameWidth = 78;

    explicit SuccessfulApplyItemCell(const std::string& identifier = "SuccessfulApplyItemCell");

    // A different record fills the whole row; the same one only its praise part.
    void setItemModel(std::shared_ptr<SuccessfulSharedItemModel> model);
    const std::shared_ptr<SuccessfulSharedItemModel>& itemModel() const { return itemModel_; }
    void praiseButtonAction(Button& sender);
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;

    std::shared_ptr<ImageView> _cellBKImageView;
    std::shared_ptr<View> ownerAvatarShadow;
    std::shared_ptr<ImageView> _ownerAvatarView;
    std::shared_ptr<MarkupLabel> _ownerInfoLabel;
    std::shared_ptr<Label> _dateLabel;
    std::shared_ptr<ImageView> _itemImageView;
    std::shared_ptr<Label> _itemTitleLabel;
    std::shared_ptr<Label> _itemStoryLabel;
    std::shared_ptr<Label> _successfulApplyLabel;
    std::shared_ptr<ImageView> _receiverAvatarView;
    std::shared_ptr<Label> _receiverNameLabel;
    std::shared_ptr<Label> _totalApplyCountLabel;
    std::shared_ptr<Button> _praiseButton;
    std::shared_ptr<Label> _praiseCountLabel;

  private:
    void fillPraise();
    // Re-reads the heart of every other row on screen that shows this row's share.
    void refillRowsOfShare();
    std::shared_ptr<SuccessfulSharedItemModel> itemModel_;
    // One praise request a row at a time; held after an answer until the
    // turned heart has stood in sight.
    InFlightGuard praiseGuard_;
};

}  // namespace kv

// The rows of the classic applicant lists. `ApplyingUserListTableCell`, an
// offer to a request or an application: avatar, nickname, recommendation,
// title and story, the hand-over mode, and a state button whose title,
// colour and enabled flag follow the record's state. `DonationUserListTableCell`
// shows an application for a share (city, reason, "分享给Ta" for the share's
// owner); `DonationUserListTableHeaderCell` the succeeded application with
// the owner's reason for choosing it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "ui/TableViewCell.h"

namespace kv {

class Button;
class EmojiLabel;
class ImageView;
class ItemModel;
class Label;
class MarkupLabel;

class ApplyingUserListTableCell : public TableViewCell {
  public:
    static constexpr double kOriginalHeight = 96;
    static constexpr double kNickNameWidth = 100;
    static constexpr double kStoryHeight = 40;  // the story's least height

    explicit ApplyingUserListTableCell(const std::string& identifier = "ApplyingUserListTableCell");

    virtual void setItem(std::shared_ptr<ItemModel> item);
    const std::shared_ptr<ItemModel>& item() const { return item_; }
    // The height the cell needs for `record`, measured without keeping it.
    // Rows alike in what decides the height (`heightKey`) are measured once.
    double heightForItem(const std::shared_ptr<ItemModel>& record);
    // What the cell shows of `record` above its story (markup), and the story
    // itself, whose emoticon tokens are drawn as pictures: the parts of a row
    // its height follows.
    virtual std::string headMarkup(const ItemModel& record) const;
    virtual std::string storyText(const ItemModel& record) const;
    Size sizeThatFits(Size size) const override;
    // Hands the avatar, the letter and the state button to a list's actions
    // for this row, replacing those of the row the cell showed before.
    void setRowActions(std::function<void()> avatar, std::function<void()> letter, std::function<void(Button&)> state);

    std::shared_ptr<ImageView> avatarImageView;
    std::shared_ptr<Button> avatarButton;
    std::shared_ptr<Label> nickNameLabel;
    std::shared_ptr<MarkupLabel> transfermationView;
    std::shared_ptr<EmojiLabel> storyView;
    std::shared_ptr<Label> dateLabel;
    std::shared_ptr<View> faceToFactShareView;
    std::shared_ptr<Label> feeLabel;
    std::shared_ptr<Button> messageButton;
    std::shared_ptr<View> actionView;
    std::shared_ptr<Button> MyApproveButton;
    std::shared_ptr<Label> recommentLaber;
    std::function<void()> cheakRecomTap;
    std::function<void(Button&)> shareToHeTap;

  protected:
    // A tap on the recommendation runs the row's action (the header's in a header cell).
    virtual void recommendationTapped() {
        if (cheakRecomTap) cheakRecomTap();
    }
    // Sets the state button's look; the subclasses give it their texts.
    void setApproveLook(const std::string& title, bool enabled);
    void fitStory();
    // What the height of a row for `record` follows; empty where every row is measured.
    virtual std::string heightKey(const ItemModel& record) const { return headMarkup(record) + "\n" + storyText(record); }
    double textHeight() const;
    std::shared_ptr<ItemModel> item_;

  private:
    std::unordered_map<std::string, double> heights_;
    double measuredWidth_ = 0;
};

class DonationUserListTableCell : public ApplyingUserListTableCell {
  public:
    explicit DonationUserListTableCell(const std::string& identifier = "DonationUserListTableCell")
        : ApplyingUserListTableCell(identifier) {}
    void setItem(std::shared_ptr<ItemModel> item) override;
    // The grey city ("地址保密" without one) over "申请理由：" and the reason.
    std::string headMarkup(const ItemModel& record) const override;
    std::string storyText(const ItemModel& record) const override;
};

class DonationUserListTableHeaderCell : public DonationUserListTableCell {
  public:
    DonationUserListTableHeaderCell();
    void setItem(std::shared_ptr<ItemModel> item) override;
    bool shouldShowShareReason() const;
    Size sizeThatFits(Size size) const override;

    std::shared_ptr<View> shareReasonWarpView;
    std::shared_ptr<MarkupLabel> shareReasonLabel;
    std::function<void()> cheakRecommentVC;

  protected:
    void recommendationTapped() override {
        if (cheakRecommentVC) cheakRecommentVC();
    }
    // The share's reason below the story adds to the height: measured every time.
    std::string heightKey(const ItemModel&) const override { return {}; }
};

}  // namespace kv

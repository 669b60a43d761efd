// The row views of a channel's share list: `SharePlateTableViewCell` for any
// share but a sale (kind tag before the title, owner, counts and relative
// time, first picture, hot or new mark, failure reason, and the running
// count-down of an auction), `PrialprodTableViewCell` for a sale share with
// up to four pictures. Both are filled from one row record with setItem; the
// layouts ("SharePlateTableViewCell", "PrialprodTableViewCell") are built in code.
#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"
#include "ui/TableViewCell.h"
#include "ui/TextLayout.h"

namespace kv {

class ActivityIndicatorView;
class ChannelPlateListModel;
class ImageView;
class Label;
class Timer;
class View;

// Where the marks and the title go, from the row alone (the pure part of the fill).
struct SharePlateTitleLayout {
    bool marksShown = false;
    bool hot = false;       // the first mark reads "热"
    double titleX = 0;
    double widthAdded = 0;  // to the layout's title width
};
SharePlateTitleLayout sharePlateTitleLayout(const ChannelPlateListModel& row, bool hasPicture);
// "[tag] title" with the tag (brackets included) and the title styled by
// position; the bare title when the row has no section name.
AttributedText sharePlateTitleText(const ChannelPlateListModel& row, const std::string& fontName, double tagSize,
                                   double titleSize, bool saleRow);

class SharePlateTableViewCell : public TableViewCell {
  public:
    static constexpr double kRowHeight = 66;
    static constexpr double kReasonRowHeight = 100;
    static constexpr double kTitleWidth = 125;  // the layout's title width
    static constexpr double kDesignedWidth = 320;  // the row the layout's frames are for

    // The last layout of "SharePlateTableViewCell": the ordinary row.
    static std::shared_ptr<SharePlateTableViewCell> SharePlateTableViewCellNib(const std::string& reuseIdentifier);
    explicit SharePlateTableViewCell(std::string reuseIdentifier);
    ~SharePlateTableViewCell() override;

    void setItem(const std::shared_ptr<ChannelPlateListModel>& item);
    // The count-down tick: rewrites the end-time label of an auction.
    void refreshEndTime();
    void didMoveToSuperview() override;
    using TableViewCell::setSelected;
    void setSelected(bool selected, bool animated) override;
    void layoutSubviews() override;
    bool hasEndTimeTimer() const;

    std::string donationType;
    std::string endTime;

    std::shared_ptr<ImageView> plateImageView;
    std::shared_ptr<ActivityIndicatorView> plateSpinner;
    std::shared_ptr<Label> newImageView;
    std::shared_ptr<Label> haveImageView;
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> nameLabel;
    std::shared_ptr<Label> timeLabel;
    std::shared_ptr<ImageView> commentImage;
    std::shared_ptr<Label> commentLabel;
    std::shared_ptr<ImageView> suppotImage;
    std::shared_ptr<Label> suppotLabel;
    std::shared_ptr<ImageView> userImage;
    std::shared_ptr<Label> reasonsLabel;
    std::shared_ptr<Label> endTimerLabel;
    std::shared_ptr<View> topLine;
    std::shared_ptr<View> bottomLine;

  private:
    void stopTimer();
    void layOutParts();
    std::shared_ptr<Timer> endTimeTimer_;
    double timeWidth_ = 0;
    double praiseWidth_ = 0;
    bool hasPicture_ = true;
    bool hasReason_ = false;
    bool auction_ = false;
    SharePlateTitleLayout titleLayout_;
};

class PrialprodTableViewCell : public TableViewCell {
  public:
    static constexpr double kRowHeight = 146;

    static std::shared_ptr<PrialprodTableViewCell> PrialprodTableViewCellNib(const std::string& reuseIdentifier);
    explicit PrialprodTableViewCell(std::string reuseIdentifier);

    void setItem(const std::shared_ptr<ChannelPlateListModel>& item);

    std::shared_ptr<ImageView> pictures[4];  // firstImageView ... fouthImageView
    std::shared_ptr<ActivityIndicatorView> spinners[4];
    std::shared_ptr<Label> titleLabel;
    std::shared_ptr<Label> nameLabel;
    std::shared_ptr<Label> timeLabel;
    std::shared_ptr<Label> commentLabel;
    std::shared_ptr<Label> suppotLabel;
    std::shared_ptr<ImageView> commentImage;
    std::shared_ptr<ImageView> suppotImage;
    std::shared_ptr<ImageView> userImage;
    std::shared_ptr<ImageView> businessIcon;
};

}  // namespace kv

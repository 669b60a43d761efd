// One entry of the address book: name and phone, the region and the detail
// line, the default mark, and the edit, set-default and delete buttons. The
// row only reports the taps, with its index path; the list does the work.
#pragma once

#include <memory>

#include "Addresses/DirectionModel.h"
#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"

namespace kv {

class Button;
class Label;

class ImageView;
class MarkupLabel;

// Each method is optional.
class DirectionCellDelegate {
  public:
    virtual ~DirectionCellDelegate() = default;
    virtual void cellEditDirectionCellWithIndex(const IndexPath&) {}
    virtual void cellSetDefaultAddressWithIndex(const IndexPath&) {}
    virtual void cellDeleteDirectionCellWithIndex(const IndexPath&) {}
};

class DirectionTableViewCell : public TableViewCell {
  public:
    static constexpr const char* kIdentifier = "DirectionTableViewCell";
    static constexpr double kCellHeight = 118;

    // The cell as its layout builds it.
    static std::shared_ptr<DirectionTableViewCell> DirectionTableViewCellNib();
    DirectionTableViewCell();

    void setIndexPath(const IndexPath& indexPath) { indexPath_ = indexPath; }
    const IndexPath& indexPath() const { return indexPath_; }
    // Held without ownership; the list clears it when it goes.
    void setCellDelegate(DirectionCellDelegate* delegate) { delegate_ = delegate; }
    void setDirectionModel(const std::shared_ptr<DirectionModel>& model);
    // Shows or clears the default mark and tint.
    void setChecked(bool checked);
    // The region and detail as the row writes them: "%@市%@\n%@" when the
    // province is the city, else "%@省%@市%@\n%@"; member text escaped.
    static constexpr double kDirectionWidth = 276;
    static std::string directionMarkup(const DirectionModel& entry);

    std::shared_ptr<View> directionCellView;
    std::shared_ptr<Label> userNameLabel;
    std::shared_ptr<Label> userPhoneNumberLabel;
    std::shared_ptr<MarkupLabel> userDirection;
    std::shared_ptr<Label> directionDefault;
    std::shared_ptr<Button> editDirectionButton;
    std::shared_ptr<Button> directionDefaultBt;
    std::shared_ptr<Button> directionDeleteBt;
    std::shared_ptr<ImageView> directionDefaultImV;
    std::shared_ptr<ImageView> directionDeleteImv;
    bool setDefaultBool = false;

  private:
    void build();
    IndexPath indexPath_;
    DirectionCellDelegate* delegate_ = nullptr;
};

}  // namespace kv

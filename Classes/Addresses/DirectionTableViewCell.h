// One entry of the address book: name and phone, the region names and the
// detail line, the default mark, and the edit, set-default and delete
// buttons, which report to the list with the cell's index path.
#pragma once

#include <memory>

#include "Addresses/DirectionModel.h"
#include "ui/IndexPath.h"
#include "ui/TableViewCell.h"

namespace kv {

class Button;
class Label;

class DirectionCellDelegate {
  public:
    virtual ~DirectionCellDelegate() = default;
    virtual void cellEditDirectionCellWithIndex(const IndexPath& indexPath) = 0;
    virtual void cellSetDefaultAddressWithIndex(const IndexPath& indexPath) = 0;
    virtual void cellDeleteDirectionCellWithIndex(const IndexPath& indexPath) = 0;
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
    void setChecked(bool checked);

    std::shared_ptr<Label> nameLabel;
    std::shared_ptr<Label> phoneLabel;
    std::shared_ptr<Label> addressLabel;
    std::shared_ptr<Button> defaultButton;
    std::shared_ptr<Button> editButton;
    std::shared_ptr<Button> deleteButton;

  private:
    void build();
    IndexPath indexPath_;
    DirectionCellDelegate* delegate_ = nullptr;
};

}  // namespace kv

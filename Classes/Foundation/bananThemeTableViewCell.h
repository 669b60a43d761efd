// The picture row of the theme list: one image view filling the row.
#pragma once

#include <memory>
#include <string>

#include "ui/TableViewCell.h"

namespace kv {

class ImageView;

class bananThemeTableViewCell : public TableViewCell {
  public:
    static std::shared_ptr<bananThemeTableViewCell> bananThemeTableViewCellNib(const std::string& reuseIdentifier);
    bananThemeTableViewCell(TableViewCellStyle style, std::string reuseIdentifier);

    std::shared_ptr<ImageView> banlanImageView;
};

}  // namespace kv

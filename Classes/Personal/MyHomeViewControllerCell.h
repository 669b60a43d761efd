// The row of the personal home page's shop and address sections and of its
// menu "全部": an icon, a title, a badge and the invite-code label, which the
// screens fill or hide.
#pragma once

#include <memory>
#include <string>

#include "ui/TableViewCell.h"

namespace kv {

class BadgeView;
class ImageView;
class Label;

class MyHomeViewControllerCell : public TableViewCell {
  public:
    static constexpr const char* kIdentifier = "MyHomeViewControllerCell";
    static std::shared_ptr<MyHomeViewControllerCell> fromNib();
    MyHomeViewControllerCell();

    std::shared_ptr<Label> shareTypeLbl;
    std::shared_ptr<BadgeView> badge;
    std::shared_ptr<Label> codeYQ;
    std::shared_ptr<ImageView> myHomePageImageView;
    std::shared_ptr<ImageView> imageViewLine;
};

}  // namespace kv

// The cell of the trial-product waterfall: the share's photo, its title, the
// giver's avatar and name, and the comment and praise counts. The cell only
// makes and places its views; the page fills them.
#pragma once

#include <memory>
#include <string>

#include "ui/GridView.h"

namespace kv {

class ImageView;
class Label;

class TMPhotoQuiltViewCell : public QuiltViewCell {
  public:
    static std::shared_ptr<TMPhotoQuiltViewCell> initWithReuseIdentifier(const std::string& identifier);
    explicit TMPhotoQuiltViewCell(const std::string& identifier);

    // Each made on first use and added to the cell.
    const std::shared_ptr<ImageView>& photoView();
    const std::shared_ptr<Label>& titleLabel();
    const std::shared_ptr<Label>& infoLabel();
    const std::shared_ptr<ImageView>& iconImage();
    const std::shared_ptr<ImageView>& praiseImage();
    const std::shared_ptr<ImageView>& commentImage();
    const std::shared_ptr<Label>& praiseLabel();
    const std::shared_ptr<Label>& commentLabel();

    void layoutSubviews() override;

  private:
    std::shared_ptr<ImageView> photoView_, iconImage_, praiseImage_, commentImage_;
    std::shared_ptr<Label> titleLabel_, infoLabel_, praiseLabel_, commentLabel_;
};

}  // namespace kv

/*
 * A view with a prompt label and a round avatar picture, both created in the constructor, so the
 * setters can use them without a null check.
 */
#include "Shell/headImageSet.h"

#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

headImageSet::headImageSet(const Rect& frame) : View(frame) {
    creatLaber();
    creatImageview();
}

std::shared_ptr<headImageSet> headImageSet::initWithFrame(const Rect& frame) {
    return std::make_shared<headImageSet>(frame);
}

void headImageSet::creatLaber() {
    prompt_ = std::make_shared<Label>(Rect{10, 0, 200, 40});
    prompt_->setTag(kPromptTag);
    headimageLaberText = "请设置头像、昵称";
    prompt_->setText(headimageLaberText);
    prompt_->setBackgroundColor(Color::clear());
    prompt_->setFont(Font::named("FZLTXHJW--GB1-0", 14));
    addSubview(prompt_);
}

void headImageSet::creatImageview() {
    const Size size = bounds().size;
    // Centred from the bounds at construction: a 320 x 200 view places it at (135, 75).
    headImageview = std::make_shared<ImageView>(Rect{(size.width - 50) / 2, (size.height - 50) / 2, 50, 50});
    headImageview->setTag(kAvatarTag);
    // Half of the 50-point side makes a circle, and masking clips the picture to it.
    headImageview->layer()->setCornerRadius(25);
    headImageview->layer()->setMasksToBounds(true);
    addSubview(headImageview);
}

void headImageSet::setHeadimageView(ImagePtr image) {
    // Copied before the next line moves the image away.
    headimage = image;
    headImageview->setImage(std::move(image));
}

void headImageSet::setHeadimageLaberText(std::string text) {
    headimageLaberText = text;
    prompt_->setText(std::move(text));
}

}  // namespace kv

/*
 * Builds a counter button in one of four looks and, for some titles, fits its width to the text.
 * Each factory starts from make, then adds its own background, icon, colour and font; the two
 * looks with a stretched background are also disabled. Later title changes go through the setters,
 * of which setTitle with a flag and setExtraTitle refit the width through fitWidthToTitle.
 */
#include "Foundation/ImageBackButton.h"

#include "foundation/Format.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

const char* const kFontName = "FZLTXHJW--GB1-0";
const EdgeInsets kBackgroundCaps{5, 15, 5, 15};

Color titleGrey() {
    return Color::white(0.6);
}

std::shared_ptr<ImageBackButton> make(const Rect& frame) {
    auto button = std::make_shared<ImageBackButton>();
    button->setFrame(frame);
    return button;
}

ImagePtr stretched(const std::string& name) {
    ImagePtr image = Image::named(name);
    // A null image is passed on as null instead of being dereferenced.
    return image ? image->resizable(kBackgroundCaps) : nullptr;
}

void greyTitle(ImageBackButton& button) {
    button.setTitleColor(titleGrey());
    button.titleLabel()->setFont(Font::named(kFontName, 12));
}

}  // namespace

std::shared_ptr<ImageBackButton> ImageBackButton::initWithImageName(const std::string& imageName,
                                                                    const Rect& frame) {
    auto button = make(frame);
    button->setBackgroundImage(stretched("DonationExtraMessageBV"));
    button->setImage(Image::named(imageName));
    greyTitle(*button);
    button->titleLabel()->setTextAlignment(TextAlignment::Center);
    button->setEnabled(false);
    return button;
}

std::shared_ptr<ImageBackButton> ImageBackButton::initwithBackImage(const std::string& backImageName,
                                                                    const Rect& frame) {
    auto button = make(frame);
    button->setBackgroundImage(stretched(backImageName));
    greyTitle(*button);
    button->setEnabled(false);
    return button;
}

std::shared_ptr<ImageBackButton> ImageBackButton::initwithImageName(const std::string& imageName,
                                                                    const std::string& titleName,
                                                                    const Rect& frame) {
    auto button = make(frame);
    button->setBackgroundImage(Image::named("shareDonationPariseBV"));
    button->setImage(Image::named(imageName));
    button->setTitleColor(Color::white());
    button->titleLabel()->setFont(Font::named(kFontName, 16));
    // The base setter leaves the width as the caller's frame gave it.
    button->Button::setTitle(titleName);
    return button;
}

std::shared_ptr<ImageBackButton> ImageBackButton::initwithImage(const std::string& imageName,
                                                                const std::string& titleName,
                                                                const Rect& frame) {
    auto button = make(frame);
    button->setImage(Image::named(imageName));
    greyTitle(*button);
    button->Button::setTitle(titleName);
    return button;
}

void ImageBackButton::fitWidthToTitle(const std::string& title, double extra) {
    // The text is measured in the 12 point font that greyTitle sets, so both must change together.
    // The origin stays, so the button grows to the right: a text 40 wide with an extra of 30 makes
    // it 70 wide.
    const double textWidth = measureText(title, Font::named(kFontName, 12)).width;
    Rect f = frame();
    f.size.width = textWidth + extra;
    setFrame(f);
}

void ImageBackButton::setTitle(const std::string& title, bool containImage) {
    Button::setTitle(title);
    fitWidthToTitle(title, containImage ? 30 : 20);
}

void ImageBackButton::setExtraTitle(const std::string& text) {
    extraTitle_ = text;
    // The icon follows isParise_ as it stands now, and setIsParise does not change the icon, so
    // set the flag before the text.
    setImage(Image::named(isParise_ ? "haveSupport" : "support"));
    Button::setTitle(text);
    fitWidthToTitle(text, 30);
}

void ImageBackButton::setCommentTitle(const std::string& text) {
    // CommentTitle gives back the bare text; only the shown title carries the prefix, and the
    // width is left alone.
    commentTitle_ = text;
    Button::setTitle(kv::format("评论: %@", text));
}

}  // namespace kv

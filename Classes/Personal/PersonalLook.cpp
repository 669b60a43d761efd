/*
 * Builds the small views that the personal pages lay out by fixed coordinates. The two add helpers
 * create a view, hang it on its parent and return it, so callers can go on styling or filling it.
 * The share row top is assembled from them, with its picture view and texts left empty for the
 * caller. Pictures are loaded separately and cut to a centred square once they arrive.
 */
#include "Personal/PersonalLook.h"

#include <algorithm>

#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv::personal {

std::shared_ptr<Label> addLabel(View& parent, const Rect& frame, double size, const Color& color,
                                const std::string& text) {
    auto label = std::make_shared<Label>(frame);
    label->setFont(font(size));
    label->setTextColor(color);
    label->setText(text);
    parent.addSubview(label);
    return label;
}

std::shared_ptr<View> addBox(View& parent, const Rect& frame, const Color& color) {
    auto box = std::make_shared<View>(frame);
    box->setBackgroundColor(color);
    parent.addSubview(box);
    return box;
}

// The completion holds the view weakly, so a slow download does not keep a discarded row alive.
// Without an image nothing is set here.
void loadSquarePicture(const std::shared_ptr<ImageView>& view, const std::string& url, const char* placeholder) {
    std::weak_ptr<ImageView> weak = view;
    setImageWithURL(view, url, Image::named(placeholder), ImageLoadOptions::None, {},
                    [weak](ImagePtr image, const std::optional<Error>&, ImageCacheType, bool) {
                        auto shown = weak.lock();
                        if (!shown || !image) return;
                        const Size size = image->size();
                        const double side = std::min(size.width, size.height);
                        if (side <= 0) return;
                        // The longer side loses equal strips at both ends: a 300 x 200 image gives
                        // side 200 and the crop {50, 0, 200, 200}.
                        shown->setImage(image->cropped({(size.width - side) / 2, (size.height - side) / 2, side, side}));
                    });
}

// The card goes in first so that it lies behind the other views.
ShareRowTop buildShareRowTop(View& content, double cardHeight) {
    ShareRowTop top;
    top.card = addBox(content, {0, 8, 320, cardHeight}, Color::white());
    // Only a backdrop: a touch on the row's texts reaches the row.
    top.card->setUserInteractionEnabled(false);
    top.date = addLabel(content, {15, 14, 150, 20}, 12, Color::rgb(155, 155, 155));
    top.state = addLabel(content, {140, 14, 165, 20}, 13, accent());
    top.state->setTextAlignment(TextAlignment::Right);
    top.separator = addBox(content, {15, 38, 290, 0.5}, Color::rgb(227, 225, 223));
    top.picture = std::make_shared<ImageView>(Rect{15, 46, 72, 72});
    top.picture->layer()->setMasksToBounds(true);
    content.addSubview(top.picture);
    top.title = addLabel(content, {97, 48, 130, 33}, 13, Color::rgb(51, 51, 51));
    top.title->setNumberOfLines(2);
    return top;
}

}  // namespace kv::personal

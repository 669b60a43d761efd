/*
 * Turns a list of templates into a cycling banner view. One picture per template is built up
 * front, in list order, and the carousel then asks the stored closures for page count, page view
 * and tap handling. Because pages and templates share one index, a tap on page 2 hands on
 * templates[2].
 */
#include "Home/TemplateCarousel.h"

#include <utility>

#include "Foundation/CycleScrollView.h"
#include "Home/TemplateModel.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"

namespace kv {

std::shared_ptr<CycleScrollView> makeTemplateCarousel(const Rect& frame,
                                                      const std::vector<std::shared_ptr<TemplateModel>>& templates,
                                                      TemplateTap tapped) {
    auto carousel = CycleScrollView::initWithFrame(frame, 3.0);
    carousel->setTag(123456);
    auto panel = carousel->scrollView;
    panel->setPagingEnabled(true);
    panel->setShowsHorizontalScrollIndicator(false);
    panel->setBounces(false);
    const Size page = panel->frame().size;
    std::vector<std::shared_ptr<View>> pages;
    for (std::size_t i = 0; i < templates.size(); ++i) {
        auto picture =
            std::make_shared<ImageView>(Rect{static_cast<double>(i) * page.width, 0, page.width, page.height});
        // The placeholder keeps its proportions; only a picture that has really loaded is
        // stretched to the page, in the completion below.
        picture->setContentMode(ContentMode::ScaleAspectFit);
        picture->setClipsToBounds(true);
        // The completion holds the picture weakly, so a slow download does not keep a discarded
        // carousel's page alive.
        std::weak_ptr<ImageView> weakPicture = picture;
        setImageWithURL(picture, templates[i]->bannerImageUrl(), Image::named("image_home_bannerdefault.png"),
                        ImageLoadOptions::None, {},
                        [weakPicture](ImagePtr image, const std::optional<Error>&, ImageCacheType, bool) {
                            auto shown = weakPicture.lock();
                            if (shown && image) shown->setContentMode(ContentMode::ScaleToFill);
                        });
        pages.push_back(picture);
    }
    // The closure owns the pages; at() throws for an index outside them instead of reading past
    // the end.
    carousel->setFetchContentViewAtIndex([pages](long index) { return pages.at(static_cast<std::size_t>(index)); });
    carousel->setTotalPagesCount([count = static_cast<long>(pages.size())] { return count; });
    carousel->setTapActionBlock([templates, tapped = std::move(tapped)](long index) {
        // Covers a missing handler and an index outside the list, including every index when the
        // list is empty.
        if (tapped && index >= 0 && static_cast<std::size_t>(index) < templates.size()) {
            tapped(templates[static_cast<std::size_t>(index)]);
        }
    });
    return carousel;
}

}  // namespace kv

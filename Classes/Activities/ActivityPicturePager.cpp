/*
 * Lays the pictures side by side in a paging scroll view and acts as delegate of that view and of
 * the dots, and as data source of the full-screen viewer. reloadImages resets three lists that
 * share one index: the strip's addresses, the viewer's addresses and the loaded images. Finished
 * downloads fill the third, which the viewer reads as its default pictures. Dragging moves the
 * dots, and choosing a dot scrolls the strip. The pager must be owned by a shared_ptr before
 * reloadImages is called.
 */
#include "Activities/ActivityPicturePager.h"

#include <cmath>

#include "Foundation/SimplifyAlertView.h"
#include "foundation/NotificationCenter.h"
#include "ui/ActionSheet.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/ProgressOverlay.h"

namespace kv {

ActivityPicturePager::ActivityPicturePager(const Rect& frame) : View(frame) {
    setClipsToBounds(true);
    imagesScrollView = std::make_shared<ScrollView>(bounds());
    imagesScrollView->setPagingEnabled(true);
    imagesScrollView->setShowsHorizontalScrollIndicator(false);
    imagesScrollView->setDelegate(this);
    addSubview(imagesScrollView);
}

// The scroll view and the dots hold plain pointers to this pager, while both are shared objects
// that another owner may keep longer. Clearing the pointers stops them from calling a destroyed
// delegate.
ActivityPicturePager::~ActivityPicturePager() {
    imagesScrollView->setDelegate(nullptr);
    if (pageControl_) pageControl_->delegate = nullptr;
}

// Relies on shared_from_this, so it cannot be used in the constructor, where no shared_ptr owns
// the object yet.
std::shared_ptr<ActivityPicturePager> ActivityPicturePager::self() {
    return std::static_pointer_cast<ActivityPicturePager>(shared_from_this());
}

ImagePtr ActivityPicturePager::getPlaceHolderImage() { return Image::named("logo_default_share"); }

const std::shared_ptr<MyPageControl>& ActivityPicturePager::pageControl() {
    // The dot count and the hidden state are read from urls_ at this moment, which is why
    // reloadImages stores the new addresses before it asks for the control.
    if (!pageControl_) {
        pageControl_ = MyPageControl::initWithFrame({}, Image::named("page_state_normal"),
                                                    Image::named("page_state_highlight"),
                                                    static_cast<long>(urls_.size()), 8, 8);
        pageControl_->setTag(kPageControlTag);
        pageControl_->delegate = this;
        pageControl_->setHidden(urls_.size() == 1);
    }
    return pageControl_;
}

void ActivityPicturePager::reloadImages(const std::vector<std::string>& urls, const std::vector<std::string>& viewerUrls) {
    urls_ = urls;
    // Viewer addresses are used only when there is exactly one per picture, since both lists are
    // read with the same index. Three pictures with two viewer addresses fall back to the three
    // strip addresses.
    viewerUrls_ = viewerUrls.size() == urls.size() ? viewerUrls : urls;
    // One empty slot per picture, so that a download can later be stored by index in whatever
    // order the downloads finish.
    loaded_.assign(urls.size(), nullptr);
    const Size size = imagesScrollView->bounds().size;
    const auto n = static_cast<double>(urls.size());
    if (urls.size() > 1 && !viewWithTag(kPageControlTag)) {
        auto& dots = pageControl();
        // Eight points per dot and eight between neighbours: three pictures give 16 * 3 - 8 = 40.
        // In a pager 320 wide the dots then start at 320 - 40 - 8 = 272, leaving 8 points at the
        // right edge.
        const double width = 16 * n - 8;
        dots->setFrame({bounds().size.width - width - 8, (bounds().size.height - 8) / 2, width, 8});
        addSubview(dots);
    }
    // Walks over a copy, because removing a view changes the subview list being iterated.
    for (const auto& old : std::vector<std::shared_ptr<View>>(imagesScrollView->subviews())) old->removeFromSuperview();
    if (urls.empty()) {
        imagesScrollView->setContentSize(size);
        imagesScrollView->setScrollEnabled(false);
        auto placeholder = std::make_shared<ImageView>(Rect{0, 0, size.width, size.height});
        placeholder->setImage(getPlaceHolderImage());
        placeholder->setContentMode(ContentMode::Center);
        placeholder->setBackgroundColor(Color::darkGray());
        placeholder->setClipsToBounds(true);
        imagesScrollView->addSubview(placeholder);
        return;
    }
    // One point more than the pages need: three pictures at 320 give 961, and a single one gives
    // 321, so the content is wider than the view even then.
    imagesScrollView->setContentSize({n * size.width + 1, size.height});
    imagesScrollView->setBackgroundColor(Color::white(0.247));
    imagesScrollView->setScrollEnabled(true);
    std::weak_ptr<ActivityPicturePager> weak = self();
    for (std::size_t i = 0; i < urls.size(); ++i) {
        auto picture = std::make_shared<ImageView>(Rect{static_cast<double>(i) * size.width, 0, size.width, size.height});
        // The tag encodes the page, so scrollViewDidEndDecelerating can find the picture again:
        // page 2 carries 55557.
        picture->setTag(kPictureTag + static_cast<long>(i));
        picture->setContentMode(ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setUserInteractionEnabled(true);
        setupImageViewerWithDatasource(picture, self(), static_cast<long>(i), {}, {});
        imagesScrollView->addSubview(picture);
        ProgressOverlay::showAddedTo(*picture, true);
        const std::string url = urls[i];
        std::weak_ptr<ImageView> weakPicture = picture;
        // Holds the pager and the picture weakly, so a slow download keeps neither alive. The
        // index is checked against the current list because reloadImages may have installed a
        // shorter one meanwhile. A null image leaves the slot empty but still removes the progress
        // overlay.
        auto done = [weak, weakPicture, i](ImagePtr image) {
            auto pager = weak.lock();
            auto view = weakPicture.lock();
            if (view) ProgressOverlay::hideAllFor(*view, true);
            if (pager && image && i < pager->loaded_.size()) pager->loaded_[i] = image;
        };
        setImageWithURL(picture, url, getPlaceHolderImage(), ImageLoadOptions::None, {},
                        [weakPicture, url, done](ImagePtr image, const std::optional<Error>& error, ImageCacheType, bool) {
                            // Only success ends the loading here. After an error the overlay stays
                            // up during the second try, whose completion calls done whatever the
                            // outcome, so the overlay does not remain after a second failure.
                            if (!error) return done(image);
                            auto view = weakPicture.lock();
                            if (!view) return;
                            // One more try; then the placeholder stays.
                            setImageWithURL(view, url, getPlaceHolderImage(), ImageLoadOptions::None, {},
                                            [done](ImagePtr again, const std::optional<Error>&, ImageCacheType, bool) {
                                                done(again);
                                            });
                        });
    }
}

void ActivityPicturePager::pageControlDidStopAtIndex(long index) {
    pageControl()->setCurrentPage(index);
    imagesScrollView->setContentOffset({static_cast<double>(index) * imagesScrollView->bounds().size.width, 0}, true);
}

void ActivityPicturePager::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    if (&scrollView != imagesScrollView.get() || urls_.empty()) return;
    const double width = scrollView.bounds().size.width;
    // The division is cut to a whole page: offset 640 at width 320 is page 2. A strip without
    // width counts as page 0, which avoids dividing by zero.
    const long page = width > 0 ? static_cast<long>(std::abs(scrollView.contentOffset().x) / width) : 0;
    if (pageControl_) pageControl_->setCurrentPage(page);
    // Sets the viewer up again with the page that came to rest as its index. If no image view
    // carries the tag, as with the placeholder or a page past the end, nothing happens.
    if (auto picture = std::dynamic_pointer_cast<ImageView>(imagesScrollView->viewWithTag(kPictureTag + page)))
        setupImageViewerWithDatasource(picture, self(), page, {}, {});
}

std::string ActivityPicturePager::imageURLAtIndex(long index, LumenImageViewer&) {
    return index >= 0 && index < static_cast<long>(viewerUrls_.size()) ? viewerUrls_[static_cast<std::size_t>(index)]
                                                                        : std::string();
}

// Falls back to the placeholder while a picture is still loading, after it failed, or for an index
// outside the list.
ImagePtr ActivityPicturePager::imageDefaultAtIndex(long index, LumenImageViewer&) {
    if (index >= 0 && index < static_cast<long>(loaded_.size()) && loaded_[static_cast<std::size_t>(index)])
        return loaded_[static_cast<std::size_t>(index)];
    return getPlaceHolderImage();
}

void ActivityPicturePager::menuButtonDidTappedAtIndex(long index, View* currentShowView) {
    if (!reportPicture || index < 0 || index >= static_cast<long>(viewerUrls_.size())) return;
    // Copied before the sheet opens, so the reported address stays the one the user was looking at
    // even if reloadImages runs while the sheet is up.
    const std::string url = viewerUrls_[static_cast<std::size_t>(index)];
    std::weak_ptr<ActivityPicturePager> weak = self();
    SimplifyActionSheet::actionSheetWithTitle(
        "您正在举报当前图片", "取消",
        [currentShowView](const std::shared_ptr<ActionSheet>& sheet) {
            if (currentShowView) sheet->showInView(*currentShowView);
        },
        [weak, index, url](long buttonIndex, const std::string&) {
            auto pager = weak.lock();
            // The pager may be gone, or reportPicture cleared, by the time a button is pressed, so
            // both are checked again. Index 0 is the report button.
            if (!pager || buttonIndex != 0 || !pager->reportPicture) return;
            pager->reportPicture(index, url);
            NotificationCenter::defaultCenter().post(kManualCloseLumenImageViewerNotification);
        },
        "举报");
}

}  // namespace kv

/*
 * Holds three parts used by share detail screens. The apply rules are fetched once with a single
 * retry, and taps that arrive meanwhile are queued until the answer or a time limit. The photo
 * strip builds one picture per photo, keeps its dots in step with scrolling, and serves the
 * full-screen viewer through a weakly linked source. The flower functions send the gift request
 * and build the card that confirms it; the two do not call each other, so the caller joins them.
 */
#include "ItemDetail/ShareDetailParts.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/ImageModel.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/systemArgumentModel.h"
#include "Items/ItemModel.h"
#include "Items/ItemReadings.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/MarkupLabel.h"
#include "ui/ProgressOverlay.h"

namespace kv {

// --- Apply rules ----------------------------------------------------------------------------------

namespace {

long wholeNumber(const Value& value) { return items::readInteger(value); }

// Rules count as present only when both bean limits came with them. The other limits are not
// checked, so a record without them is still accepted.
bool present(const std::shared_ptr<systemArgumentModel>& rules) {
    return rules && !rules->lowRP.isNil() && !rules->lowRPCannotLE.isNil();
}

}  // namespace

// Call this before whenReady. Calls made while a request is running are dropped, which keeps one
// request at a time; a call after the answer asks again.
void ShareApplyRules::fetch() {
    if (inFlight_) return;
    send(true);
}

// Sends one request. With retryOnFailure set, an answer without usable rules leads to exactly one
// more send, and inFlight_ stays true across both, so fetch cannot slip another in between.
void ShareApplyRules::send(bool retryOnFailure) {
    inFlight_ = true;
    ++sent_;
    // The request may outlive this object, so the answer finds it through a weak pointer and is
    // dropped if it is gone.
    std::weak_ptr<ShareApplyRules> weak = weak_from_this();
    systemArgumentModel::fetchsystemArgumentWithDict(
        Value::dictionary({{"type", "RP"}}), "RP",
        [weak, retryOnFailure](const std::vector<std::shared_ptr<systemArgumentModel>>& records,
                               const std::optional<Error>&) {
            auto self = weak.lock();
            if (!self) return;
            // Usable records replace the old rules; anything else leaves them alone. A failed
            // refresh therefore keeps earlier good rules, and the check below then skips the
            // retry.
            if (!records.empty() && present(records.front())) self->rules_ = records.front();
            if (!present(self->rules_) && retryOnFailure) {
                self->send(false);  // once more before they count as missing
                return;
            }
            self->inFlight_ = false;
            self->answered_ = true;
            // The queue is moved out, and the flags above are set, before any callback runs. A
            // callback may call whenReady again and add to waiting_, which would otherwise disturb
            // this loop.
            auto waiting = std::move(self->waiting_);
            self->waiting_.clear();
            for (auto& then : waiting) then(present(self->rules_));
        });
}

// Answers a tap in one of three ways: at once when rules are held, after a new request when the
// last round found none, or when the running request ends if that happens within wait.
void ShareApplyRules::whenReady(std::function<void(bool present)> then, double wait) {
    if (answered_ && present(rules_)) {
        then(true);
        return;
    }
    if (answered_) {
        // Missing after both tries: ask again for this tap and let it hear the answer.
        answered_ = false;
        // Queued before sending, so the callback is in place even if the answer comes at once.
        // This path has no time limit: the tap hears true or false whenever the request ends.
        waiting_.push_back(std::move(then));
        send(false);
        return;
    }
    // On the way: the tap waits a moment, then counts for nothing.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(then));
    // The timer and the queue share this one function object. Whichever comes first settles it: an
    // answer runs it, while the timer empties it, so a later answer finds nothing to call.
    waiting_.push_back([pending](bool ok) {
        if (*pending) (*pending)(ok);
    });
    // When the time runs out the callback is dropped without being called, so a caller must not
    // count on hearing back. Nothing is sent on this path; it relies on a fetch already being
    // under way.
    RunLoop::main().performAfter(wait, [pending] { *pending = nullptr; }, this);
}

// Without rules the default limits are returned, so check through whenReady first if the
// difference matters.
share_detail::ApplyLimits ShareApplyRules::limits() const {
    share_detail::ApplyLimits limits;
    if (!rules_) return limits;
    limits.lowRPCannotLE = wholeNumber(rules_->lowRPCannotLE);
    limits.lowRP = wholeNumber(rules_->lowRP);
    limits.limitApplyTimes = wholeNumber(rules_->limitApplyTimes);
    limits.maxApplyOneDay = wholeNumber(rules_->maxApplyOneDay);
    return limits;
}

// Returns 0 when no rules are held, the same as a real value of 0.
long ShareApplyRules::beanForMaxApply() const { return rules_ ? wholeNumber(rules_->beanForMaxApply) : 0; }

// Gives the value's own text without the whole-number reading used above, and an empty text when
// no rules are held.
std::string ShareApplyRules::beanForMaxApplyText() const {
    return rules_ ? rules_->beanForMaxApply.stringValue() : std::string();
}

// --- Photo strip ----------------------------------------------------------------------------------

namespace {

// The viewer keeps its source: a weak link back, so the strip is not kept by it.
class StripSource : public LumenImageViewerDatasource {
  public:
    explicit StripSource(std::weak_ptr<DetailPhotoStrip> strip) : strip_(std::move(strip)) {}
    // Once the strip has gone the source reports no pictures, and the calls below fall back to an
    // empty address and the default logo.
    long numberImagesForImageViewer(LumenImageViewer& viewer) override {
        auto strip = strip_.lock();
        return strip ? strip->numberImagesForImageViewer(viewer) : 0;
    }
    std::string imageURLAtIndex(long index, LumenImageViewer& viewer) override {
        auto strip = strip_.lock();
        return strip ? strip->imageURLAtIndex(index, viewer) : std::string();
    }
    ImagePtr imageDefaultAtIndex(long index, LumenImageViewer& viewer) override {
        auto strip = strip_.lock();
        return strip ? strip->imageDefaultAtIndex(index, viewer) : Image::named("logo_default_share");
    }
    void menuButtonDidTappedAtIndex(long index, View* shown) override {
        if (auto strip = strip_.lock()) strip->menuButtonDidTappedAtIndex(index, shown);
    }

  private:
    std::weak_ptr<DetailPhotoStrip> strip_;
};

// A plain pointer is enough here: the strip owns this watcher and clears the scroll view's
// delegate in its destructor.
class StripScrollWatcher : public ScrollViewDelegate {
  public:
    explicit StripScrollWatcher(DetailPhotoStrip* strip) : strip_(strip) {}
    void scrollViewDidEndDecelerating(ScrollView&) override { strip_->scrollViewDidEndDecelerating(); }

  private:
    DetailPhotoStrip* strip_;
};

// Returns null for a missing share, an index out of range or a record that is not an ImageModel,
// so callers need a single check. The pointer is borrowed from the share's array and must not be
// stored.
ImageModel* photoAt(const std::shared_ptr<ItemModel>& share, long index) {
    if (!share || index < 0 || index >= static_cast<long>(share->itemImagesModelArray.size())) return nullptr;
    return dynamic_cast<ImageModel*>(share->itemImagesModelArray[static_cast<std::size_t>(index)].get());
}

}  // namespace

// Builds the frame of the strip only; pictures appear after reloadImages. The strip must be held
// by a shared_ptr, as it is here, because reloadImages calls shared_from_this. The share is linked
// weakly, so the caller has to keep it alive.
std::shared_ptr<DetailPhotoStrip> DetailPhotoStrip::make(const Rect& frame, std::weak_ptr<ItemModel> share) {
    auto strip = std::make_shared<DetailPhotoStrip>(frame);
    strip->share_ = std::move(share);
    strip->setClipsToBounds(true);
    strip->imagesScrollView = std::make_shared<ScrollView>(strip->bounds());
    strip->imagesScrollView->setPagingEnabled(true);
    strip->imagesScrollView->setShowsHorizontalScrollIndicator(false);
    strip->imagesScrollView->setAccessibilityLabel("图片");
    // Kept as a member because the scroll view stores only a plain pointer to it.
    strip->scrollWatcher_ = std::make_shared<StripScrollWatcher>(strip.get());
    strip->imagesScrollView->setDelegate(strip->scrollWatcher_.get());
    strip->addSubview(strip->imagesScrollView);
    // The title area along the strip's foot holds the dots.
    strip->titleView = std::make_shared<View>(Rect{0, frame.size.height - 24, frame.size.width, 24});
    strip->titleView->setUserInteractionEnabled(true);
    strip->addSubview(strip->titleView);
    return strip;
}

// The scroll view and the page control point back at this strip or its watcher without owning
// them, so both links are cut before it goes.
DetailPhotoStrip::~DetailPhotoStrip() {
    if (imagesScrollView) imagesScrollView->setDelegate(nullptr);
    if (pageControl_) pageControl_->delegate = nullptr;
}

// Made on first use, with one dot per photo the share has at that moment. Later calls return the
// same control with the same dots, so the photos should be known before the first call.
const std::shared_ptr<MyPageControl>& DetailPhotoStrip::pageControl() {
    if (!pageControl_) {
        auto share = share_.lock();
        const long dots = share ? static_cast<long>(share->itemImagesModelArray.size()) : 0;
        pageControl_ = MyPageControl::initWithFrame(Rect{0, 0, 16.0 * static_cast<double>(dots) - 8, 8},
                                                    Image::named("page_state_normal.png"),
                                                    Image::named("page_state_highlight.png"), dots, 8, 8);
        pageControl_->delegate = this;
        pageControl_->setHidden(dots == 1);
    }
    return pageControl_;
}

// Rebuilds all the pictures from the share, so it can be called again when the photos change. A
// share that is gone counts as having no photos.
void DetailPhotoStrip::reloadImages() {
    auto share = share_.lock();
    const std::size_t count = share ? share->itemImagesModelArray.size() : 0;
    const Rect bounds = imagesScrollView->bounds();
    // Dots are added only for two or more photos, and only once: on later calls the control
    // already has a superview.
    if (count > 1 && (!pageControl_ || !pageControl_->superview())) {
        auto dots = pageControl();
        // Each dot takes 16 points, less 8 after the last one: three photos give 40. In a title
        // area 320 wide the dots then start at 320 - 8 - 40 = 272, which leaves 8 points free on
        // the right.
        const double width = 16.0 * static_cast<double>(count) - 8;
        const Rect title = titleView->bounds();
        dots->setFrame({title.size.width - 8 - width, (title.size.height - 8) / 2, width, 8});
        titleView->addSubview(dots);
    }
    for (const auto& old : imageViews) old->removeFromSuperview();
    imageViews.clear();
    const auto placeholder = Image::named("logo_default_share");
    // With no photos a single centred placeholder fills the strip and scrolling is turned off. It
    // joins imageViews too, so the next reload removes it like any other picture.
    if (count == 0) {
        imagesScrollView->setScrollEnabled(false);
        imagesScrollView->setContentSize(bounds.size);
        auto only = std::make_shared<ImageView>(Rect{0, 0, bounds.size.width, bounds.size.height});
        only->setImage(placeholder);
        only->setBackgroundColor(Color::darkGray());
        only->setContentMode(ContentMode::Center);
        only->setClipsToBounds(true);
        imagesScrollView->addSubview(only);
        imageViews.push_back(only);
        return;
    }
    // The extra point makes the content wider than the strip even with one photo: 321 for a strip
    // 320 wide.
    imagesScrollView->setContentSize({static_cast<double>(count) * bounds.size.width + 1, bounds.size.height});
    imagesScrollView->setBackgroundColor(Color::white(63.0 / 255.0));
    imagesScrollView->setScrollEnabled(true);
    // All pictures share one source, which forwards the viewer's questions to this strip by index.
    auto source = std::make_shared<StripSource>(std::static_pointer_cast<DetailPhotoStrip>(shared_from_this()));
    for (std::size_t i = 0; i < count; ++i) {
        auto picture = std::make_shared<ImageView>(
            Rect{static_cast<double>(i) * bounds.size.width, 0, bounds.size.width, bounds.size.height});
        picture->setContentMode(ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setUserInteractionEnabled(true);
        imagesScrollView->addSubview(picture);
        imageViews.push_back(picture);
        auto* photo = photoAt(share, static_cast<long>(i));
        const std::string address = photo ? photo->imageThumbPath : std::string();
        // The progress overlay goes on before the load starts and stays through a retry; it comes
        // off when the last attempt is done.
        ProgressOverlay::showAddedTo(*picture, false);
        std::weak_ptr<ImageView> weakPicture = picture;
        // The record is held weakly as well as the picture, because a load can end after the share
        // has been released.
        std::weak_ptr<Record> weakRecord = share->itemImagesModelArray[i];
        // A picture that fails is asked for once more; whatever comes then stays.
        setImageWithURL(picture, address, placeholder, ImageLoadOptions::None, {},
                        [weakPicture, weakRecord, address, placeholder](ImagePtr image, const std::optional<Error>& error,
                                                                        ImageCacheType, bool finished) {
                            // Calls made before the load has finished are ignored, so the
                            // thumbnail is stored and the overlay removed only at the end.
                            if (!finished) return;
                            auto shown = weakPicture.lock();
                            if (!shown) return;
                            // Stores the thumbnail on the photo record, where imageDefaultAtIndex
                            // picks it up as the viewer's first picture. Nothing is stored if the
                            // record is gone.
                            auto keep = [weakRecord](const ImagePtr& loaded) {
                                if (auto record = std::dynamic_pointer_cast<ImageModel>(weakRecord.lock()))
                                    record->downedThumbImage = loaded;
                            };
                            if (!error) {
                                keep(image);
                                ProgressOverlay::hideAllFor(*shown, false);
                                return;
                            }
                            // Reached only after an error. This second load starts no further one,
                            // and its handler does not look at the error: it stores what came,
                            // even no image, and takes the overlay off.
                            setImageWithURL(shown, address, placeholder, ImageLoadOptions::RetryFailed, {},
                                            [weakPicture, keep](ImagePtr again, const std::optional<Error>&,
                                                                ImageCacheType, bool done) {
                                                if (!done) return;
                                                keep(again);
                                                if (auto view = weakPicture.lock())
                                                    ProgressOverlay::hideAllFor(*view, false);
                                            });
                        });
        setupImageViewerWithDatasource(picture, source, static_cast<long>(i), nullptr, nullptr);
    }
}

// Runs when the page control settles on a dot: marks that dot and slides the pictures to it. Index
// 2 in a strip 320 wide moves to offset 640.
void DetailPhotoStrip::pageControlDidStopAtIndex(long index) {
    pageControl()->setCurrentPage(index);
    imagesScrollView->setContentOffset({static_cast<double>(index) * imagesScrollView->bounds().size.width, 0}, true);
}

void DetailPhotoStrip::scrollViewDidEndDecelerating() {
    const double width = imagesScrollView->bounds().size.width;
    // Reads the member directly, not through pageControl(), so that scrolling a strip without dots
    // does not create them. The width check guards the division below.
    if (width <= 0 || !pageControl_) return;
    const double offset = imagesScrollView->contentOffset().x;
    // The division is cut down to a whole page: 640 / 320 gives page 2, while 639 would still give
    // page 1. A negative offset is made positive first, so the page is never below 0.
    pageControl_->setCurrentPage(static_cast<long>((offset < 0 ? -offset : offset) / width));
}

long DetailPhotoStrip::numberImagesForImageViewer(LumenImageViewer&) {
    auto share = share_.lock();
    return share ? static_cast<long>(share->itemImagesModelArray.size()) : 0;
}

std::string DetailPhotoStrip::imageURLAtIndex(long index, LumenImageViewer&) { return fullSizeAddress(index); }

// Empty when the share is gone or the index matches no photo.
std::string DetailPhotoStrip::fullSizeAddress(long index) const {
    auto* photo = photoAt(share_.lock(), index);
    return photo ? photo->imageOrignalPath : std::string();
}

// Prefers the thumbnail reloadImages has already loaded, so the viewer has the right picture to
// show first; otherwise the default logo.
ImagePtr DetailPhotoStrip::imageDefaultAtIndex(long index, LumenImageViewer&) {
    auto* photo = photoAt(share_.lock(), index);
    if (photo && photo->downedThumbImage) return photo->downedThumbImage;
    return Image::named("logo_default_share");
}

void DetailPhotoStrip::menuButtonDidTappedAtIndex(long index, View* shown) {
    // The strip does no reporting itself; without a handler the menu tap has no effect.
    if (onReport) onReport(index, shown);
}

// --- The small red flower ---------------------------------------------------------------------------

namespace share_flower {

// Sends one flower for the share in the current user's name. The share is read only while the
// parameters are built, so it need not outlive this call.
void send(const ItemModel& share, std::function<void(const std::optional<Error>&)> done) {
    auto user = UserModel::sharedUser();
    const Value parameters = Value::dictionary({{"userId", items::textValue(user->userId())},
                                                {"ticket", items::textValue(user->ticket())},
                                                {"amount", "1"},
                                                {"key", items::textValue(share.itemLocalID)},
                                                {"type", "SHA"},
                                                {"reason", ""}});
    NetController::sharedNetController()->postType(
        ApiType::GiveFlower, parameters,
        [done = std::move(done)](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            // The callback gets the operation's error, which is empty on success. An empty
            // callback is allowed and the result is then ignored.
            if (done) done(operation->error());
        });
}

// Builds the confirmation card without showing it; the caller places it. The card never removes
// itself, so close has to do that.
std::shared_ptr<View> card(std::function<void()> close) {
    auto made = std::make_shared<View>(Rect{0, 0, 260, 220});
    made->setBackgroundColor(Color::white());
    made->layer()->setCornerRadius(260 * 0.02);
    made->setClipsToBounds(true);
    auto picture = std::make_shared<ImageView>(Rect{80, 20, 100, 100});
    picture->setImage(Image::named("flower_cover.png"));
    picture->setContentMode(ContentMode::ScaleAspectFit);
    made->addSubview(picture);
    auto text = std::make_shared<MarkupLabel>(Rect{20, 128, 220, 30});
    text->setTextAlignment(TextAlignment::Center);
    text->setText("<font size=18 color=black>成功送出小红花一朵</font>");
    made->addSubview(text);
    auto ok = std::make_shared<Button>(Rect{80, 168, 100, 36});
    ok->setBackgroundImage(Image::named("buttonflower_flower.png"));
    ok->setTitle(std::string("确定"));
    ok->setTitleColor(Color::white());
    ok->addTarget(
        [close = std::move(close)](Control&) {
            if (close) close();
        },
        ControlEvents::TouchUpInside);
    made->addSubview(ok);
    return made;
}

}  // namespace share_flower

}  // namespace kv

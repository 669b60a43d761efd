// Image views and buttons loading pictures by address from the loopback
// image store: placeholder first, cached pictures at once, no late answer in
// a view that was given another address, and a picture the memory cache let
// go shown again from the disk copy as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "../../../support/StoreServer.h"
#include "../../media/MediaFixtures.h"
#include "foundation/RunLoop.h"
#include "media/ImageCodec.h"
#include "ui/ImageLoading.h"

namespace {

using kv::ImagePtr;
using kv::ImageView;
using kv::RunLoop;
using kv::Size;
using kv::test::StoreServer;

// Hands the encoded bytes back as a string, the form putPicture() takes for a body. The tests tell
// pictures apart by their size, so each address in a test that compares two gets its own width and
// height.
std::string jpegOf(int width, int height) {
    const kv::Bytes bytes = *kv::encodeJPEG(kv::test::quadrants(width, height), 0.8);
    return std::string(bytes.begin(), bytes.end());
}

// What the final call of a load reported. Tests hold it through a shared_ptr because the
// completion may run after the view, or the block that started the load, is gone.
struct Calls {
    int finished = 0;
    ImagePtr image;
    std::optional<kv::Error> error;
    kv::ImageCacheType cacheType = kv::ImageCacheType::None;
};

// The completion owns a share of the record, so it can write there whenever it is called. Calls
// that are not final are dropped, which makes the count in finished the number of times a load
// ended: 1 for a load that behaves, 2 if it were reported twice.
kv::ImageLoadCompletion recordInto(const std::shared_ptr<Calls>& calls) {
    return [calls](ImagePtr image, const std::optional<kv::Error>& error, kv::ImageCacheType cacheType,
                   bool finished) {
        if (!finished) return;
        ++calls->finished;
        calls->image = image;
        calls->error = error;
        calls->cacheType = cacheType;
    };
}

class ImageViewLoadingTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(store.start());
        store.putPicture("/a.jpg", jpegOf(64, 48));
        store.putPicture("/b.jpg", jpegOf(30, 20));
        placeholder = kv::Image::withColor(kv::Color::rgb(200, 200, 200), {10, 10});
    }
    // The count is a total for this record, not a number of further calls, so waiting on a load
    // that has already ended returns without delay. The idle run afterwards gives a surplus call
    // the chance to arrive before the test compares finished with an exact number.
    static void waitFor(const std::shared_ptr<Calls>& calls, int count = 1) {
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return calls->finished >= count; }, 30));
        RunLoop::main().runUntilIdle();
    }

    StoreServer store;
    ImagePtr placeholder;
};

TEST_F(ImageViewLoadingTest, PlaceholderThenPictureThenCachedAtOnce) {
    auto view = std::make_shared<ImageView>();
    auto calls = std::make_shared<Calls>();
    kv::setImageWithURL(view, store.urlOf("/a.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                        recordInto(calls));
    // Checked before the run loop turns: the placeholder is set inside the call itself, not by a
    // later task.
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(kv::currentImageURL(*view), store.urlOf("/a.jpg"));
    waitFor(calls);
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), (Size{64, 48}));
    // Compares pointers: the completion receives the very image object the view shows.
    EXPECT_EQ(calls->image, view->image());

    // Another view (a reused cell) shows the cached picture before any turn of the loop.
    auto other = std::make_shared<ImageView>();
    auto again = std::make_shared<Calls>();
    kv::setImageWithURL(other, store.urlOf("/a.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                        recordInto(again));
    EXPECT_EQ(other->image(), view->image());  // the same image, not a copy
    waitFor(again);
    // Two views and two completed loads, yet one request, so the second picture cannot have come
    // from the store.
    EXPECT_EQ(store.requestCount("/a.jpg"), 1u);
}

TEST_F(ImageViewLoadingTest, ALateAnswerNeverLandsInAReusedView) {
    // Keeps the answer for this address back until release(), so the reuse below is sure to happen
    // while the first load is still open.
    store.hold("/a.jpg");
    auto reused = std::make_shared<ImageView>();
    auto still = std::make_shared<ImageView>();
    auto first = std::make_shared<Calls>();
    auto kept = std::make_shared<Calls>();
    kv::setImageWithURL(reused, store.urlOf("/a.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                        recordInto(first));
    kv::setImageWithURL(still, store.urlOf("/a.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                        recordInto(kept));
    // Two views asked for the address but one request waits: they share a transfer. Giving up one
    // view's interest must therefore not end the transfer the other still needs.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return store.waitingCount("/a.jpg") == 1; }, 30));

    // The cell is reused for another row before the first picture came.
    auto second = std::make_shared<Calls>();
    // A new address on the same view ends its earlier load. That load's completion is not dropped
    // silently: it is called with the cancelled error, as checked below.
    kv::setImageWithURL(reused, store.urlOf("/b.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                        recordInto(second));
    waitFor(second);
    EXPECT_EQ(reused->image()->size(), (Size{30, 20}));
    EXPECT_EQ(first->finished, 1);
    EXPECT_EQ(first->error->code, kv::kURLErrorCancelled);

    store.release("/a.jpg");
    // Waiting for the other view proves that the held picture has really been delivered; before
    // that, an unchanged reused view would prove nothing.
    waitFor(kept);
    EXPECT_EQ(still->image()->size(), (Size{64, 48}));
    EXPECT_EQ(reused->image()->size(), (Size{30, 20}));
    // Still 1: the cancelled load was reported when the view was reused and is not reported again
    // when its picture comes.
    EXPECT_EQ(first->finished, 1);
    EXPECT_EQ(kv::currentImageURL(*reused), store.urlOf("/b.jpg"));
}

TEST_F(ImageViewLoadingTest, FailuresKeepThePlaceholder) {
    auto view = std::make_shared<ImageView>();
    auto calls = std::make_shared<Calls>();
    // No picture was put under this address, so the store has nothing to send for it.
    kv::setImageWithURL(view, store.urlOf("/missing.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                        recordInto(calls));
    waitFor(calls);
    EXPECT_TRUE(calls->error);
    EXPECT_FALSE(calls->image);
    // A failed load leaves the view's image as the call set it; it does not clear it.
    EXPECT_EQ(view->image(), placeholder);

    auto empty = std::make_shared<Calls>();
    kv::setImageWithURL(view, "", placeholder, kv::ImageLoadOptions::None, {}, recordInto(empty));
    waitFor(empty);
    EXPECT_TRUE(empty->error);
    EXPECT_EQ(view->image(), placeholder);
}

TEST_F(ImageViewLoadingTest, ButtonImagesPerState) {
    auto button = std::make_shared<kv::Button>();
    auto normal = std::make_shared<Calls>();
    auto selected = std::make_shared<Calls>();
    // Two loads run on one button at the same time, one for the background of the normal state and
    // one for the image of the selected state. Both have to end with their own picture, so
    // starting the second must not cancel the first as it would in an image view.
    kv::setBackgroundImageWithURL(button, store.urlOf("/a.jpg"), kv::ControlState::Normal, placeholder,
                                  kv::ImageLoadOptions::None, recordInto(normal));
    kv::setImageWithURL(button, store.urlOf("/b.jpg"), kv::ControlState::Selected, nullptr,
                        kv::ImageLoadOptions::None, recordInto(selected));
    EXPECT_EQ(button->backgroundImageForState(kv::ControlState::Normal), placeholder);
    // The order of the waits does not matter: if the second load ends first, its count is already
    // 1 when its turn comes.
    waitFor(normal), waitFor(selected);
    EXPECT_EQ(button->backgroundImageForState(kv::ControlState::Normal)->size(), (Size{64, 48}));
    EXPECT_EQ(button->imageForState(kv::ControlState::Selected)->size(), (Size{30, 20}));
}

TEST_F(ImageViewLoadingTest, AViewThatWentAwayIsLeftAlone) {
    store.hold("/a.jpg");
    auto calls = std::make_shared<Calls>();
    {
        // This is the test's one reference to the view, dropped at the end of the block while the
        // store still holds the answer.
        auto view = std::make_shared<ImageView>();
        kv::setImageWithURL(view, store.urlOf("/a.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                            recordInto(calls));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return store.waitingCount("/a.jpg") == 1; }, 30));
    }
    store.release("/a.jpg");
    waitFor(calls);
    // The load outlives its view: the completion still gets the picture, without an error being
    // needed to end it.
    EXPECT_TRUE(calls->image);

    // A plain download goes through the same caches.
    auto download = std::make_shared<Calls>();
    kv::downloadImageWithURL(store.urlOf("/a.jpg"), kv::ImageLoadOptions::None, {}, recordInto(download));
    waitFor(download);
    // The same image object and, below, still one request: the picture loaded for the vanished
    // view went into the cache all the same.
    EXPECT_EQ(download->image, calls->image);
    EXPECT_EQ(store.requestCount("/a.jpg"), 1u);
}

// The memory cache keeps a few screens' worth; a photo shown long ago comes
// back from the disk copy, with the very pixels it was first shown with and
// without asking the store again.
TEST_F(ImageViewLoadingTest, APictureLetGoFromMemoryIsShownAgainAsItWas) {
    kv::ImageCache& cache = kv::sharedImageViewLoader()->cache();
    // The loader is shared by the whole process, so pictures from earlier tests may be in its
    // memory. The loop below compares memoryCount() with its own number of photos, which works
    // only from an empty start.
    cache.clearMemory();  // this test's photos only, the first the oldest
    const std::string first = store.urlOf("/photo-0.jpg");
    store.putPicture("/photo-0.jpg", jpegOf(1200, 900));
    auto view = std::make_shared<ImageView>();
    auto shown = std::make_shared<Calls>();
    kv::setImageWithURL(view, first, placeholder, kv::ImageLoadOptions::None, {}, recordInto(shown));
    waitFor(shown);
    ASSERT_TRUE(view->image());
    // Copied, not referenced, because the image it belongs to is let go two lines down.
    const kv::Bitmap before = view->image()->bitmap();
    view.reset();
    // The record holds the image too, so resetting the view alone would leave the test keeping the
    // picture.
    shown.reset();

    // More photos than the memory holds, each shown and let go in turn,
    // until the memory dropped the oldest (looked at without touching it).
    std::size_t loaded = 1;
    // While nothing has been dropped, the memory count equals the number loaded. If the memory
    // held 10 photos, loading the eleventh would make loaded 11 against a count of 10 and end the
    // loop. The bound of 40 stops it if nothing is ever dropped.
    for (; loaded < 40 && cache.memoryCount() == loaded; ++loaded) {
        const std::string path = "/photo-" + std::to_string(loaded) + ".jpg";
        store.putPicture(path, jpegOf(1200, 900));
        auto other = std::make_shared<ImageView>();
        auto calls = std::make_shared<Calls>();
        kv::setImageWithURL(other, store.urlOf(path), placeholder, kv::ImageLoadOptions::None, {},
                            recordInto(calls));
        waitFor(calls);
        ASSERT_TRUE(calls->image) << path;
    }
    // Fatal, because with the photo still in memory the rest would test a memory hit and not the
    // disk copy.
    ASSERT_FALSE(kv::sharedImageViewLoader()->cachedImage(first)) << "the memory kept " << loaded << " photos";

    auto again = std::make_shared<ImageView>();
    auto back = std::make_shared<Calls>();
    kv::setImageWithURL(again, first, placeholder, kv::ImageLoadOptions::None, {}, recordInto(back));
    // Unlike a picture in memory, one on disk is not there at once: the placeholder shows until
    // the loop has turned.
    EXPECT_EQ(again->image(), placeholder);
    waitFor(back);
    ASSERT_TRUE(again->image());
    EXPECT_EQ(back->cacheType, kv::ImageCacheType::Disk);
    const kv::Bitmap& after = again->image()->bitmap();
    // The sizes are asserted first since the comparison below reads width times height pixels from
    // both bitmaps, and a smaller second one would be read past its end.
    ASSERT_EQ(after.width(), before.width());
    ASSERT_EQ(after.height(), before.height());
    // Exact, with no tolerance for JPEG loss: the first showing had been through the encoder too,
    // so the disk copy must add no further change.
    EXPECT_TRUE(std::equal(before.pixels(), before.pixels() + std::size_t(before.width()) * before.height(),
                           after.pixels()));
    EXPECT_EQ(store.requestCount("/photo-0.jpg"), 1u);
}

}  // namespace

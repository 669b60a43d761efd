// Image views and buttons loading pictures by address from the loopback
// image store: placeholder first, cached pictures at once, and no late
// answer in a view that was given another address.
#include <gtest/gtest.h>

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

std::string jpegOf(int width, int height) {
    const kv::Bytes bytes = *kv::encodeJPEG(kv::test::quadrants(width, height), 0.8);
    return std::string(bytes.begin(), bytes.end());
}

struct Calls {
    int finished = 0;
    ImagePtr image;
    std::optional<kv::Error> error;
};

kv::ImageLoadCompletion recordInto(const std::shared_ptr<Calls>& calls) {
    return [calls](ImagePtr image, const std::optional<kv::Error>& error, kv::ImageCacheType, bool finished) {
        if (!finished) return;
        ++calls->finished;
        calls->image = image;
        calls->error = error;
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
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(kv::currentImageURL(*view), store.urlOf("/a.jpg"));
    waitFor(calls);
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), (Size{64, 48}));
    EXPECT_EQ(calls->image, view->image());

    // Another view (a reused cell) shows the cached picture before any turn of the loop.
    auto other = std::make_shared<ImageView>();
    auto again = std::make_shared<Calls>();
    kv::setImageWithURL(other, store.urlOf("/a.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                        recordInto(again));
    EXPECT_EQ(other->image(), view->image());  // the same image, not a copy
    waitFor(again);
    EXPECT_EQ(store.requestCount("/a.jpg"), 1u);
}

TEST_F(ImageViewLoadingTest, ALateAnswerNeverLandsInAReusedView) {
    store.hold("/a.jpg");
    auto reused = std::make_shared<ImageView>();
    auto still = std::make_shared<ImageView>();
    auto first = std::make_shared<Calls>();
    auto kept = std::make_shared<Calls>();
    kv::setImageWithURL(reused, store.urlOf("/a.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                        recordInto(first));
    kv::setImageWithURL(still, store.urlOf("/a.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                        recordInto(kept));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return store.waitingCount("/a.jpg") == 1; }, 30));

    // The cell is reused for another row before the first picture came.
    auto second = std::make_shared<Calls>();
    kv::setImageWithURL(reused, store.urlOf("/b.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                        recordInto(second));
    waitFor(second);
    EXPECT_EQ(reused->image()->size(), (Size{30, 20}));
    EXPECT_EQ(first->finished, 1);
    EXPECT_EQ(first->error->code, kv::kURLErrorCancelled);

    store.release("/a.jpg");
    waitFor(kept);
    EXPECT_EQ(still->image()->size(), (Size{64, 48}));
    EXPECT_EQ(reused->image()->size(), (Size{30, 20}));
    EXPECT_EQ(first->finished, 1);
    EXPECT_EQ(kv::currentImageURL(*reused), store.urlOf("/b.jpg"));
}

TEST_F(ImageViewLoadingTest, FailuresKeepThePlaceholder) {
    auto view = std::make_shared<ImageView>();
    auto calls = std::make_shared<Calls>();
    kv::setImageWithURL(view, store.urlOf("/missing.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                        recordInto(calls));
    waitFor(calls);
    EXPECT_TRUE(calls->error);
    EXPECT_FALSE(calls->image);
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
    kv::setBackgroundImageWithURL(button, store.urlOf("/a.jpg"), kv::ControlState::Normal, placeholder,
                                  kv::ImageLoadOptions::None, recordInto(normal));
    kv::setImageWithURL(button, store.urlOf("/b.jpg"), kv::ControlState::Selected, nullptr,
                        kv::ImageLoadOptions::None, recordInto(selected));
    EXPECT_EQ(button->backgroundImageForState(kv::ControlState::Normal), placeholder);
    waitFor(normal), waitFor(selected);
    EXPECT_EQ(button->backgroundImageForState(kv::ControlState::Normal)->size(), (Size{64, 48}));
    EXPECT_EQ(button->imageForState(kv::ControlState::Selected)->size(), (Size{30, 20}));
}

TEST_F(ImageViewLoadingTest, AViewThatWentAwayIsLeftAlone) {
    store.hold("/a.jpg");
    auto calls = std::make_shared<Calls>();
    {
        auto view = std::make_shared<ImageView>();
        kv::setImageWithURL(view, store.urlOf("/a.jpg"), placeholder, kv::ImageLoadOptions::None, {},
                            recordInto(calls));
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return store.waitingCount("/a.jpg") == 1; }, 30));
    }
    store.release("/a.jpg");
    waitFor(calls);
    EXPECT_TRUE(calls->image);

    // A plain download goes through the same caches.
    auto download = std::make_shared<Calls>();
    kv::downloadImageWithURL(store.urlOf("/a.jpg"), kv::ImageLoadOptions::None, {}, recordInto(download));
    waitFor(download);
    EXPECT_EQ(download->image, calls->image);
    EXPECT_EQ(store.requestCount("/a.jpg"), 1u);
}

}  // namespace

// The photo viewer loading its pictures from the loopback image store: the
// picture replaces the placeholder and is fitted to the screen, the progress
// ring goes when the load ends, and a failed load keeps the placeholder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../../support/StoreServer.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/LumenImageViewerCell.h"
#include "foundation/RunLoop.h"
#include "media/Bitmap.h"
#include "media/ImageCodec.h"
#include "ui/Driver.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Hands the viewer a fixed list of addresses and one placeholder shared by all indexes, so a test
// can later compare the shown image with that same pointer.
class StorePictures : public LumenImageViewerDatasource {
  public:
    explicit StorePictures(std::vector<std::string> urls) : urls_(std::move(urls)) {}
    long numberImagesForImageViewer(LumenImageViewer&) override { return static_cast<long>(urls_.size()); }
    std::string imageURLAtIndex(long index, LumenImageViewer&) override {
        // A negative index turns into a huge unsigned value here, so at() throws for it just as it
        // does for an index past the end.
        return urls_.at(static_cast<std::size_t>(index));
    }
    ImagePtr imageDefaultAtIndex(long, LumenImageViewer&) override { return placeholder; }
    // The 100 by 100 size differs from the 640 by 480 test picture, which lets a wait on the image
    // size tell the two apart.
    ImagePtr placeholder = Image::withColor(Color::rgb(128, 128, 128), {100, 100});

  private:
    std::vector<std::string> urls_;
};

class ViewerLoadingTest : public ::testing::Test {
  protected:
    // The store has to run before a test asks it for addresses, and the thumbnail must sit in the
    // visible window before the driver can tap it. A failed start ends the set-up early, and gtest
    // then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(store.start());
        window = std::make_shared<Window>();
        root = std::make_shared<ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        thumb = std::make_shared<ImageView>(Rect{20, 100, 80, 60});
        thumb->setImage(Image::withColor(Color::black(), {80, 60}));
        root->view()->addSubview(thumb);
        driver = std::make_unique<Driver>(window);
    }

    // Opens the viewer by a real tap, so the thumbnail must have been given its datasource first.
    // Returns null when the tap fails or no page is found; the unchecked cast relies on the class
    // name used in the search.
    std::shared_ptr<LumenImageViewerCell> openedPage() {
        if (!driver->tap(*thumb).ok()) return nullptr;
        driver->runUntilIdle();
        return std::static_pointer_cast<LumenImageViewerCell>(driver->findByClass("LumenImageViewerCell"));
    }

    test::StoreServer store;
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<ImageView> thumb;
    std::unique_ptr<Driver> driver;
};

TEST_F(ViewerLoadingTest, LoadedPictureReplacesThePlaceholderAndTheRingGoes) {
    const Bitmap bitmap(640, 480, Rgba8{30, 120, 200, 255});
    auto png = encodePNG(bitmap);
    ASSERT_TRUE(png.ok());
    store.putPicture("/p/wide.png", std::string(png->begin(), png->end()), "image/png");
    auto pictures = std::make_shared<StorePictures>(std::vector<std::string>{store.urlOf("/p/wide.png")});
    setupImageViewerWithDatasource(thumb, pictures, {}, {});

    auto page = openedPage();
    ASSERT_NE(page, nullptr);
    // Waiting for any image would end at once on the placeholder, so the condition asks for the
    // size of the stored picture.
    ASSERT_TRUE(RunLoop::main().runUntil(
        [&] {
            return page->imageView()->image() && page->imageView()->image()->size() == Size{640, 480};
        },
        20))
        << "the picture never arrived";
    driver->settle();
    // Fitting 640 by 480 to the 320 wide screen halves it to 320 by 240; centred in a height of
    // 568, the top is (568 - 240) / 2 = 164.
    EXPECT_EQ(page->imageView()->frame(), (Rect{0, 164, 320, 240}));
    EXPECT_EQ(page->progressView(), nullptr);
    EXPECT_EQ(driver->findByClass("LMPhotoProgressView"), nullptr);
}

TEST_F(ViewerLoadingTest, FailedLoadKeepsThePlaceholder) {
    auto pictures = std::make_shared<StorePictures>(std::vector<std::string>{store.urlOf("/p/missing.png")});
    setupImageViewerWithDatasource(thumb, pictures, {}, {});
    auto page = openedPage();
    ASSERT_NE(page, nullptr);
    // No picture is stored under this path. Seeing the request first proves that the load was
    // really tried before the missing ring is taken as its end.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return store.requestCount("/p/missing.png") > 0; }, 20));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return page->progressView() == nullptr; }, 20));
    driver->settle();
    EXPECT_EQ(page->imageView()->image(), pictures->placeholder);
    // The square placeholder grows to 320 by 320, and centring gives (568 - 320) / 2 = 124 for its
    // top.
    EXPECT_EQ(page->imageView()->frame(), (Rect{0, 0, 320, 320}).offsetBy(0, 124));
}

}  // namespace
}  // namespace kv

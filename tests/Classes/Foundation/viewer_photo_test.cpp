// The full-screen photo viewer through the headless driver: opening from a
// thumbnail tap, the pages and their dots, zooming with taps, closing by a
// single tap or by the close notification (its callback exactly once), the
// fitting of pictures to the screen and the progress ring.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Foundation/LMPhotoProgressView.h"
#include "Foundation/LumenImageViewer.h"
#include "Foundation/LumenImageViewerCell.h"
#include "Personal/OtherUsersHomeVC.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "media/Bitmap.h"
#include "ui/Driver.h"
#include "ui/Renderer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/Window.h"

namespace kv {
namespace {

ImagePtr picture(double w, double h, const Color& colour) {
    return Image::withColor(colour, {w, h});
}

// Serves count_ pages of one picture size, so each page is fitted to the same frame, and gives the
// first five pages different colours so that screenshots can be told apart. Reports are stored in
// the order they arrive.
class Pictures : public LumenImageViewerDatasource {
  public:
    explicit Pictures(long count) : count_(count) {}
    long numberImagesForImageViewer(LumenImageViewer&) override { return count_; }
    // Empty addresses: the loader fails them at once and the placeholder stays.
    std::string imageURLAtIndex(long, LumenImageViewer&) override { return {}; }
    // The remainder keeps the colour index inside the five-entry table for longer lists. The index
    // must not be negative.
    ImagePtr imageDefaultAtIndex(long index, LumenImageViewer&) override {
        static const Color colours[] = {Color::rgb(200, 60, 60), Color::rgb(60, 160, 90),
                                        Color::rgb(60, 90, 200), Color::rgb(220, 180, 40),
                                        Color::rgb(150, 70, 170)};
        return picture(640, 480, colours[index % 5]);
    }
    void menuButtonDidTappedAtIndex(long index, View* shown) override { reports.emplace_back(index, shown); }
    // The view pointers are not owned. They are compared with the viewer's view while the test
    // still holds the viewer, and must not be followed after that.
    std::vector<std::pair<long, View*>> reports;

  private:
    long count_;
};

// Keeps the address that comes with each report, which the data source's own callback does not
// receive.
class ReportDelegate : public LumenImageViewerTapCallBackDelegate {
  public:
    void menuButtonDidTappedAtIndex(long index, View*, const std::string& url, LumenImageViewer&) override {
        calls.emplace_back(index, url);
    }
    std::vector<std::pair<long, std::string>> calls;
};

// Puts one thumbnail on a root controller's view in a visible window and drives it with simulated
// touches. The viewer is found afterwards as a child controller of root, so tests look at root's
// children to tell whether it is open.
class PhotoViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = std::make_shared<Window>();
        root = std::make_shared<ViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        thumb = std::make_shared<ImageView>(Rect{20, 100, 80, 60});
        // The thumbnail needs an image here, since a tap on one without an image opens nothing.
        thumb->setImage(picture(80, 60, Color::rgb(90, 90, 90)));
        root->view()->addSubview(thumb);
        driver = std::make_unique<Driver>(window);
    }

    // Returns null when the tap fails or no child controller appears. The caller gets a strong
    // reference, so a test that checks the viewer's release has to drop it first.
    std::shared_ptr<LumenImageViewer> openViewer() {
        if (!driver->tap(*thumb).ok()) return nullptr;
        // The opening has to finish before root's children and the page frames are read.
        driver->settle();
        if (root->childViewControllers().empty()) return nullptr;
        return std::dynamic_pointer_cast<LumenImageViewer>(root->childViewControllers().back());
    }

    // The page a person sees: the page cell whose picture covers the screen's middle.
    std::shared_ptr<LumenImageViewerCell> shownPage() const {
        for (const auto& view : driver->findAllByClass("LumenImageViewerCell")) {
            // The cell's bounds are converted out of the scrolled list first, so the offset of the
            // pages counts. (160, 284) is the middle of a 320 by 568 screen, and cells of
            // neighbouring pages do not contain it.
            const Rect r = view->convertRectTo(view->bounds(), nullptr);
            if (r.contains({160, 284})) return std::static_pointer_cast<LumenImageViewerCell>(view);
        }
        return nullptr;
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<ImageView> thumb;
    std::unique_ptr<Driver> driver;
    // Counted up by the callbacks the tests pass in. The test library builds a new fixture for
    // each test, so both counters start at zero.
    int opened = 0;
    int closed = 0;
};

TEST_F(PhotoViewerTest, FitsPicturesToTheScreen) {
    auto cell = std::make_shared<LumenImageViewerCell>(TableViewCellStyle::Default, "page");
    cell->rootViewController = root;
    struct Case {
        Size picture;
        Rect frame;
    };
    // The screen is 320 by 568. A 640 by 480 picture becomes 320 wide and 480 * 320 / 640 = 240
    // high, with its top at (568 - 240) / 2 = 164. A picture no wider than the screen but taller
    // keeps its own size, so 900 high starts at (568 - 900) / 2 = -166, with x left at 0. 1000 by
    // 4000 would be 1280 high after scaling and is held to 568. The small square is enlarged to
    // the full width.
    const std::vector<Case> cases = {
        {{300, 900}, {0, -166, 300, 900}},  // narrow and tall: natural size, centred, running over
        {{640, 480}, {0, 164, 320, 240}},   // scaled to the width
        {{320, 2000}, {0, -716, 320, 2000}},
        {{1000, 4000}, {0, 0, 320, 568}},  // wide and tall: at most a screen high
        {{100, 100}, {0, 124, 320, 320}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cell->centerFrameFromImage(picture(c.picture.width, c.picture.height, Color::white())),
                  c.frame)
            << c.picture.width << "x" << c.picture.height;
    }
    // Without a picture the frame is the zero rectangle, so a page that has no image yet can still
    // ask for one.
    EXPECT_EQ(cell->centerFrameFromImage(nullptr), Rect{});
}

TEST_F(PhotoViewerTest, OpensOnTheInitialPageAndDotsFollowTheSwipe) {
    auto pictures = std::make_shared<Pictures>(5);
    // 2 is the page to start on, counted from zero, and 7 is a number of the caller's own. It is
    // put on the thumbnail as its tag at once and comes back as the viewer's indexPathRow.
    setupImageViewerWithDatasource(
        thumb, pictures, 2, 7, [this] { ++opened; }, [this] { ++closed; });
    EXPECT_EQ(thumb->tag(), 7);

    auto viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->indexPathRow, 7);
    // The viewer is a child controller of root, but its view hangs directly in the window, above
    // the root's view.
    EXPECT_EQ(viewer->view()->superview(), window.get());
    EXPECT_EQ(viewer->originalFrameRelativeToScreen, (Rect{20, 100, 80, 60}));
    // The thumbnail is made invisible while the viewer is open. Closing has to bring its alpha
    // back to 1, which the closing tests check.
    EXPECT_DOUBLE_EQ(thumb->alpha(), 0);
    EXPECT_DOUBLE_EQ(viewer->blackMask->alpha(), 1);
    EXPECT_GE(opened, 1);
    ASSERT_EQ(viewer->pageControl->superview(), viewer->view().get());
    EXPECT_FALSE(viewer->pageControl->isHidden());
    EXPECT_EQ(viewer->pageControl->numberOfPages(), 5);
    // Pages count from zero, so 2 is the third page, and the screenshot is named page3.
    EXPECT_EQ(viewer->pageControl->currentPage(), 2);
    auto page = shownPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->imageIndex, 2);
    // This is the fitted frame of a 640 by 480 picture, which shows that the page uses the same
    // fitting as the test above.
    EXPECT_EQ(page->imageView()->frame(), (Rect{0, 164, 320, 240}));

    const std::string dir = test::outputDirectory() + "/viewer";
    ASSERT_TRUE(FileManager::createDirectory(dir, true).ok());
    ASSERT_TRUE(driver->screenshot(dir + "/viewer_page3.png").ok());

    // A swipe to the left goes one page forward. Time is then moved by hand so that the snap ends
    // before the dots are read.
    ASSERT_TRUE(driver->swipe(*viewer->view(), SwipeDirection::Left).ok());
    driver->advance(1.0);  // the page snap
    driver->settle();
    EXPECT_EQ(viewer->pageControl->currentPage(), 3);
    // Looked up again, because after the swipe another cell covers the middle of the screen.
    page = shownPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->imageIndex, 3);
    ASSERT_TRUE(driver->screenshot(dir + "/viewer_page4.png").ok());
    // Paging alone must not run the closing callback.
    EXPECT_EQ(closed, 0);
}

TEST_F(PhotoViewerTest, TapsZoomInAndOut) {
    auto pictures = std::make_shared<Pictures>(3);
    // No callbacks are given, so the viewer has to open with empty ones too.
    setupImageViewerWithDatasource(thumb, pictures, {}, {});
    auto viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    auto page = shownPage();
    ASSERT_NE(page, nullptr);
    // This refers to the scroll view of the page cell. The page pointer lives until the end of the
    // test and keeps it valid.
    auto& scroll = *page->scrollView();

    // A double tap switches between 1 and 2.5, so the second one goes back instead of zooming in
    // further.
    ASSERT_TRUE(driver->doubleTap(*page->imageView()).ok());
    driver->advance(0.5);  // past the zoom animation
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 2.5);
    ASSERT_TRUE(driver->doubleTap(*page->imageView()).ok());
    driver->advance(0.5);  // past the zoom animation
    EXPECT_DOUBLE_EQ(scroll.zoomScale(), 1.0);

    ASSERT_TRUE(driver->doubleTap(*page->imageView()).ok());
    driver->advance(0.5);  // past the zoom animation
    // Each two-finger tap divides the zoom by 1.5 and stops at 1: 2.5, 1.667, 1.111, and then
    // 0.741 is raised to 1. The fourth tap shows that it stays there.
    for (double expected : {2.5 / 1.5, 2.5 / 1.5 / 1.5, 1.0, 1.0}) {
        ASSERT_TRUE(driver->twoFingerTap(*page->scrollView()).ok());
        driver->advance(0.5);  // past the zoom animation
        EXPECT_NEAR(scroll.zoomScale(), expected, 1e-9);
    }
    EXPECT_FALSE(root->childViewControllers().empty());  // no tap closed it
}

TEST_F(PhotoViewerTest, SingleTapClosesAfterTheDoubleTapTimeAndReleasesTheViewer) {
    setupImageViewerWithImageURL(
        thumb, "", [this] { ++opened; }, [this] { ++closed; });
    // Watches the viewer without owning it. The block below ends before the closing is checked, so
    // the test's own viewer and page pointers are gone by then and cannot hide a leak.
    std::weak_ptr<LumenImageViewer> weak;
    {
        auto viewer = openViewer();
        ASSERT_NE(viewer, nullptr);
        weak = viewer;
        EXPECT_TRUE(viewer->pageControl->isHidden());  // one picture, no data source
        EXPECT_EQ(viewer->tableView->numberOfRows(0), 1);
        auto page = shownPage();
        ASSERT_NE(page, nullptr);
        // With an empty address and no data source, the page shows the thumbnail's own image
        // object.
        EXPECT_EQ(page->imageView()->image(), thumb->image());
        // This tap cannot close the viewer at once, as it may be the first half of a double tap,
        // which zooms.
        ASSERT_TRUE(driver->tap(*page->imageView()).ok());
    }
    driver->advance(0.2);
    EXPECT_EQ(closed, 0);  // still waiting for a second tap
    // Half a second has passed since the tap by now, so the wait for a second one is over. settle
    // then lets the closing animation end, and only after that is the callback counted.
    driver->advance(0.3);
    driver->settle();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_DOUBLE_EQ(thumb->alpha(), 1);
    EXPECT_TRUE(root->childViewControllers().empty());
    // An expired pointer shows that no strong reference is left, be it in root's children, a
    // gesture handler or a callback.
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(driver->findByClass("LumenImageViewerCell"), nullptr);

    // A new tap makes a new viewer.
    auto again = openViewer();
    // The tap handler stays on the thumbnail after a close, so no new setup call is needed.
    ASSERT_NE(again, nullptr);
}

TEST_F(PhotoViewerTest, CloseNotificationClosesOnceHoweverManyPagesHearIt) {
    auto pictures = std::make_shared<Pictures>(5);
    setupImageViewerWithDatasource(
        thumb, pictures, 1, [this] { ++opened; }, [this] { ++closed; });
    auto viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    // Page through so that several page cells exist.
    ASSERT_TRUE(driver->swipe(*viewer->view(), SwipeDirection::Left).ok());
    // Starting at page 1, the two swipes reach page 3, which is still inside the five pages.
    driver->advance(1.0);  // the page snap
    driver->settle();
    ASSERT_TRUE(driver->swipe(*viewer->view(), SwipeDirection::Left).ok());
    driver->advance(1.0);  // the page snap
    driver->settle();
    // The test gives up its reference before the close, so from here on the viewer lives only as
    // long as the screen keeps it.
    viewer.reset();

    // Page cells listen to this notification, and there may be several of them. The viewer has to
    // let the first one close it and ignore the others, or the caller's callback would run more
    // than once.
    NotificationCenter::defaultCenter().post(kManualCloseLumenImageViewerNotification);
    driver->settle();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(root->childViewControllers().empty());
    EXPECT_DOUBLE_EQ(thumb->alpha(), 1);
}

TEST_F(PhotoViewerTest, WhatDoesNotOpenOrShowDots) {
    // A thumbnail without an image opens nothing.
    auto pictures = std::make_shared<Pictures>(3);
    setupImageViewerWithDatasource(thumb, pictures, {}, {});
    // The image is taken away after the setup, so its absence has to be noticed when the tap
    // arrives and not when the handler is attached.
    thumb->setImage(nullptr);
    ASSERT_TRUE(driver->tap(*thumb).ok());
    driver->settle();
    EXPECT_TRUE(root->childViewControllers().empty());

    // removeImageViewer takes every tap recogniser, a screen's own too.
    thumb->setImage(picture(80, 60, Color::black()));
    // The thumbnail has an image again at this point, so the only thing that can stop the next tap
    // from opening a viewer is the removal of the recognisers.
    int own = 0;
    thumb->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([&own](GestureRecognizer&) { ++own; }));
    removeImageViewer(*thumb);
    EXPECT_TRUE(thumb->gestureRecognizers().empty());
    ASSERT_TRUE(driver->tap(*thumb).ok());
    driver->settle();
    EXPECT_TRUE(root->childViewControllers().empty());
    EXPECT_EQ(own, 0);

    // Another member's home page shows one picture without dots.
    auto home = std::make_shared<OtherUsersHomeVC>();
    // The recognisers were all removed above, so this setup has to attach a new one for the tap to
    // work.
    setupImageViewerWithDatasource(thumb, home, {}, {});
    auto viewer = openViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->pageControl->isHidden());
    EXPECT_EQ(viewer->tableView->numberOfRows(0), 1);
}

TEST_F(PhotoViewerTest, ReportGoesToTheDataSourceThenTheDelegate) {
    auto pictures = std::make_shared<Pictures>(3);
    auto delegate = std::make_shared<ReportDelegate>();
    auto viewer = LumenImageViewer::init();
    // The viewer is built by hand here, without a tap, so its data source, delegate, address and
    // sender view have to be filled in before it is presented.
    viewer->imageDatasource = pictures;
    viewer->imageCallBackDelegate = delegate;
    viewer->imageURL = "http://127.0.0.1/p.jpg";
    viewer->senderView = thumb;
    viewer->presentFromRootViewController();
    driver->settle();
    // Called directly with index 2, so the report does not depend on the page on screen.
    viewer->menuButtonDidTapped(2);
    ASSERT_EQ(pictures->reports.size(), 1u);
    // The data source is handed the viewer's own view along with the index, while the delegate
    // below gets the viewer's imageURL as its address.
    EXPECT_EQ(pictures->reports[0], std::make_pair(2L, viewer->view().get()));
    ASSERT_EQ(delegate->calls.size(), 1u);
    EXPECT_EQ(delegate->calls[0], std::make_pair(2L, std::string("http://127.0.0.1/p.jpg")));
    EXPECT_FALSE(root->childViewControllers().empty());  // the viewer stays open
}

TEST(PhotoProgressRingTest, HalfFilledFromTwelveToSixClockwise) {
    auto ring = std::make_shared<LMPhotoProgressView>(Rect{0, 0, 60, 60});
    EXPECT_EQ(ring->backgroundColor(), Color::clear());
    ring->setProgress(0.5f);
    // At scale 2 the 60 points become 120 pixels, so the probes below multiply points by 2.
    const Bitmap bitmap = renderView(*ring, 2);
    ASSERT_EQ(bitmap.width(), 120);
    // In the band (between 0.7 r and r, r = 30 points): right half white, left half dark.
    const Rgba8 right = bitmap.colorAt(2 * 55, 2 * 30 - 10);
    // The probe lies 25 points left of the centre and 5 above it. That is about 25.5 points away,
    // inside the band from 21 to 30.
    const Rgba8 left = bitmap.colorAt(2 * 5, 2 * 30 - 10);
    EXPECT_GT(right.r, 240);
    EXPECT_GT(right.a, 240);
    EXPECT_LT(left.r, 20);
    // The unfilled part is see-through black: 0.7 of 255 is about 178.
    EXPECT_NEAR(left.a, 178, 3);
    // The round ends at twelve and six o'clock, and a hole in the middle.
    EXPECT_GT(bitmap.colorAt(2 * 30 - 4, 2 * 4).r, 240);
    // Both end probes lie 2 points left of the middle line, in the unfilled half, and 26 points
    // from the centre vertically. They are white only because the rounded ends reach past twelve
    // and six o'clock. Flat ends would leave them dark.
    EXPECT_GT(bitmap.colorAt(2 * 30 - 4, 2 * 56).r, 240);
    EXPECT_EQ(bitmap.colorAt(60, 60).a, 0);
    const std::string dir = test::outputDirectory() + "/viewer";
    ASSERT_TRUE(FileManager::createDirectory(dir, true).ok());
    ASSERT_TRUE(renderToPNG(*ring, dir + "/ring_half.png").ok());
}

}  // namespace
}  // namespace kv

// The loading page every progress overlay carries: placed by the session
// cache's load-view type, under the overlay's own indicator and labels,
// with the client's label fonts; gone with the overlay.
#include <gtest/gtest.h>

#include "../../support/TestEnvironment.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/LoadingOverlay.h"
#include "Foundation/Tool.h"
#include "foundation/RunLoop.h"
#include "ui/Driver.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/Renderer.h"
#include "ui/Window.h"

namespace {

using kv::ProgressOverlay;
using kv::Rect;

// Installs the hook that gives new overlays their loading page and removes it after each test, so
// that overlays made by later tests are not changed by it.
class KitLoadingOverlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kv::RunLoop::main().useManualClock();
        cache_ = kv::CUserInfoDTO::init();
        // init() may return nothing, in which case the existing instance is used; the tests need a
        // cache to set the load-view type on.
        if (!cache_) cache_ = kv::CUserInfoDTO::instance();
        kv::installLoadingOverlay();
    }
    void TearDown() override { kv::uninstallLoadingOverlay(); }

    // The panel, its mascot and its text.
    struct Page {
        std::shared_ptr<kv::View> panel;
        std::shared_ptr<kv::ImageView> mascot;
        std::shared_ptr<kv::Label> label;
    };
    // Relies on the panel being the overlay's first subview; at() throws when there is none. The
    // picture and text are found by their type and stay null if missing, which is why a caller
    // should check them before use.
    static Page pageOf(ProgressOverlay& overlay) {
        Page page;
        page.panel = overlay.subviews().at(0);
        for (const auto& v : page.panel->subviews()) {
            if (auto m = std::dynamic_pointer_cast<kv::ImageView>(v)) page.mascot = m;
            if (auto l = std::dynamic_pointer_cast<kv::Label>(v)) page.label = l;
        }
        return page;
    }

    std::shared_ptr<kv::CUserInfoDTO> cache_;
};

TEST_F(KitLoadingOverlayTest, PlacedByTheLoadViewType) {
    struct Case {
        kv::Value type;
        Rect mascot;
        Rect text;
    };
    // The 80 wide mascot is centred on x = 160, so its left edge is 160 - 40 = 120 in all cases.
    // Type 4 puts it at 195 with the text at 285, 10 below its bottom edge; types 0 and 1 put it
    // 53 higher, at 142, with the text 13 below it.
    const std::vector<Case> cases = {
        {kv::Value("4"), Rect(120, 195, 80, 80), Rect(0, 285, 320, 20)},
        {kv::Value("0"), Rect(120, 142, 80, 80), Rect(0, 235, 320, 20)},
        {kv::Value("1"), Rect(120, 142, 80, 80), Rect(0, 235, 320, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.stringValue());
        ASSERT_TRUE(cache_);
        // The type has to be set before the overlay is made, because the page is placed from the
        // value found at that time.
        cache_->setLoadviewType(c.type);
        kv::View host(Rect(0, 0, 320, 480));  // centre (160, 240)
        auto overlay = ProgressOverlay::make(host);
        Page page = pageOf(*overlay);
        ASSERT_TRUE(page.mascot);
        ASSERT_TRUE(page.label);
        EXPECT_EQ(page.mascot->frame(), c.mascot);
        EXPECT_EQ(page.label->frame(), c.text);
        EXPECT_EQ(page.label->text(), "   加载中...");
        EXPECT_EQ(page.panel->backgroundColor(), kv::Color::rgb(245, 240, 235));
        // Two pictures make up the animation, which must already be running on a new overlay
        // without any further call.
        EXPECT_EQ(page.mascot->animationImages().size(), 2u);
        EXPECT_TRUE(page.mascot->isAnimating());
        EXPECT_EQ(overlay->labelFont(), kv::Font::named("FZLTXHJW--GB1-0", 16));
        EXPECT_EQ(overlay->detailsLabelFont(), kv::Font::named("FZLTXHJW--GB1-0", 12));
    }
}

TEST_F(KitLoadingOverlayTest, PanelUnderTheOverlaysOwnContentAndGoneWithIt) {
    auto window = std::make_shared<kv::Window>();
    window->makeKeyAndVisible();
    auto host = std::make_shared<kv::View>(Rect(0, 64, 320, 504));
    window->addSubview(host);
    cache_->setLoadviewType(kv::Value("0"));
    auto overlay = ProgressOverlay::showAddedTo(*host, true);
    overlay->setLabelText("请稍候");
    Page page = pageOf(*overlay);
    // The frame is relative to the overlay, so it starts at 0 although the host begins at 64. Its
    // height is 504 + 60 = 564, which reaches past the host's lower edge.
    EXPECT_EQ(page.panel->frame(), Rect(0, 0, 320, 564));
    EXPECT_GT(overlay->subviews().size(), 1u);  // indicator and labels above the panel
    // The overlay is shown with animation, and the manual clock stands still by itself, so time is
    // moved on before the picture is taken.
    kv::RunLoop::main().advance(1);
    kv::Driver driver(window);
    ASSERT_TRUE(driver.screenshot(kv::test::outputDirectory() + "/kit_loading_overlay.png"));

    ASSERT_TRUE(ProgressOverlay::hideFor(*host, true));
    kv::RunLoop::main().advance(1);
    // The local pointer keeps the overlay alive after hiding, so its detachment can be checked as
    // well as its absence from the host.
    EXPECT_EQ(overlay->superview(), nullptr);
    EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*host).empty());
}

// The page belongs to waits: a tip over a screen shows its dark box with white
// text and leaves the screen in sight.
TEST_F(KitLoadingOverlayTest, OnlyAWaitShowsThePageATipKeepsTheScreenInSight) {
    auto window = std::make_shared<kv::Window>();
    window->makeKeyAndVisible();
    auto list = std::make_shared<kv::View>(Rect(0, 0, 320, 568));
    list->setBackgroundColor(kv::Color::white());
    for (int row = 0; row < 8; ++row) {
        // Rows are 60 apart, so the eighth starts at 20 + 7 * 60 = 440 and ends at 480, inside the
        // 568 high list.
        auto label = std::make_shared<kv::Label>(Rect(15, 20 + row * 60, 290, 40));
        label->setText("第" + std::to_string(row + 1) + "件分享");
        list->addSubview(label);
    }
    window->addSubview(list);
    cache_->setLoadviewType(kv::Value("0"));
    kv::Driver driver(window);

    // Each entry shows one kind of overlay and returns it. The tip is looked up on the window,
    // while the wait is attached to the list itself.
    const struct {
        const char* name;
        std::function<std::shared_ptr<ProgressOverlay>()> show;
        bool page;
    } cases[] = {
        {"tip",
         [&] {
             kv::Tool::showTipsOnViewWithText("请选择举报原因");
             return ProgressOverlay::overlayFor(*window);
         },
         false},
        {"wait", [&] { return ProgressOverlay::showAddedTo(*list, true); }, true},
    };
    for (const auto& c : cases) {
        auto overlay = c.show();
        ASSERT_TRUE(overlay) << c.name;
        kv::RunLoop::main().advance(0.5);
        EXPECT_EQ(kv::hasLoadingPage(*overlay), c.page) << c.name;
        ASSERT_TRUE(driver.screenshot(kv::test::outputDirectory() + "/kit_overlay_" + c.name + ".png")) << c.name;
        // The wait's page hides the screen; a tip leaves it readable.
        EXPECT_EQ(driver.showsText("第1件分享"), !c.page) << c.name;
        // The two kinds hang on different views, so both are cleared, and time is moved on, to
        // keep one case from covering the list in the next.
        ProgressOverlay::hideAllFor(*window, false);
        ProgressOverlay::hideAllFor(*list, false);
        kv::RunLoop::main().advance(2);
    }
}

TEST_F(KitLoadingOverlayTest, UninstalledHookLeavesOverlaysPlain) {
    kv::View host(Rect(0, 0, 320, 480));
    cache_->setLoadviewType(kv::Value("4"));
    // The hook acts when an overlay is made, so it has to be removed before make() for the new
    // overlay to come out plain.
    kv::uninstallLoadingOverlay();
    auto plain = ProgressOverlay::make(host);
    EXPECT_FALSE(kv::hasLoadingPage(*plain));
    // Looks for the panel by its background colour, as a second check that does not depend on
    // hasLoadingPage().
    for (const auto& v : plain->subviews()) EXPECT_NE(v->backgroundColor(), kv::Color::rgb(245, 240, 235));
    // Installed again, the next overlay has its page again.
    kv::installLoadingOverlay();
    auto again = ProgressOverlay::make(host);
    // Confirmed before the first subview is read, since front() on an empty list is undefined.
    ASSERT_TRUE(kv::hasLoadingPage(*again));
    EXPECT_EQ(again->subviews().front()->backgroundColor(), kv::Color::rgb(245, 240, 235));
}

}  // namespace

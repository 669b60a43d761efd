// The version page: what it shows after a launch that reported a newer
// version and after one that did not, the change notes pushing the link down,
// and the link opening the stored download address.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Foundation/USerDefalut.h"
#include "Shell/AppUpgradeViewController.h"
#include "foundation/Bundle.h"
#include "ui/Application.h"
#include "ui/Driver.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Writes the result of a version check into the shared defaults, builds the page in a real window
// and reads back what it shows. The values have to be stored before show(), which makes a new
// page, window and driver each time. A test that shows several pages calls TearDown between them
// to detach the old one. The defaults outlive each page, so a case sets or clears the values it
// relies on.
class UpgradePageTest : public testing::Test {
  protected:
    void show() {
        page = AppUpgradeViewController::initWithNibName();
        auto nav = NavigationController::initWithRootViewController(page);
        window = std::make_shared<Window>();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->runUntilIdle();
    }
    // Also called in the middle of tests, so it can run more than once; the check covers a test
    // that never called show().
    void TearDown() override {
        driver.reset();
        if (window) window->setRootViewController(nullptr);
    }
    // Fills in the four values together; the notes and the address vary between tests, the version
    // is always 2.3.10.
    static void storeUpgrade(const std::string& notes, const std::string& url) {
        auto defaults = USerDefalut::shareInstance();
        defaults->setUpgradetips(Value("upgrade"));
        defaults->setRemoteVersion(Value("2.3.10"));
        defaults->setUpdateContent(Value(notes));
        defaults->setUpdateUrl(Value(url));
    }

    std::shared_ptr<AppUpgradeViewController> page;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
};

TEST_F(UpgradePageTest, ShowsWhatTheLastCheckStored) {
    struct Case {
        const char* name;
        bool upgrade;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    };
    // Read from the bundle at run time, so the expected text follows the app's own version.
    const std::string local = "当前版本号:" + Bundle::main().shortVersion();
    const std::vector<Case> cases = {
        {"newer version",
         true,
         {local, "最新版本号:2.3.10", "点击下载更新APP"},
         {"你的当前版本是最新版，不需要升级"}},
        {"up to date", false, {"你的当前版本是最新版，不需要升级"}, {"点击下载更新APP", "最新版本号:2.3.10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.upgrade) {
            storeUpgrade("修复了已知问题", "http://example.com/kovanto.apk");
        } else {
            // Only the tips are cleared. Version 2.3.10 from the case before is still stored, so
            // its absence on the page shows that the tips decide whether the upgrade part appears.
            USerDefalut::shareInstance()->setUpgradetips(Value());
        }
        show();
        EXPECT_EQ(page->title(), "版本升级");
        for (const std::string& text : c.shown) EXPECT_TRUE(driver->showsText(text)) << text;
        for (const std::string& text : c.absent) EXPECT_FALSE(driver->showsText(text)) << text;
        EXPECT_EQ(page->upgradeView->isHidden(), !c.upgrade);
        EXPECT_TRUE(driver
                        ->screenshot(test::outputDirectory() + "/upgrade_" +
                                     (c.upgrade ? "newer" : "current") + ".png")
                        .ok());
        // Detaches this page from its window before the next case builds another.
        TearDown();
    }
}

TEST_F(UpgradePageTest, TheLinkOpensTheStoredAddress) {
    // An address with characters the markup would otherwise read.
    const std::string url = "http://example.com/get?app=kovanto&v=2.3.10";
    storeUpgrade("修复了已知问题", url);
    show();
    auto link = page->linkLabel();
    ASSERT_NE(link, nullptr);
    // A null target converts to window coordinates, which the driver's tap expects; (20, 10) lies
    // near the start of the link.
    const Point at = link->convertPointTo({20, 10}, nullptr);
    ASSERT_TRUE(driver->tapAt(at).ok());
    // Exactly one address, unchanged: an "&" escaped for the markup must come back as a plain "&".
    EXPECT_EQ(Application::shared()->urlsOpenedOutside(), std::vector<std::string>{url});
}

TEST_F(UpgradePageTest, NotesShowAsTypedAndPushTheLinkDown) {
    storeUpgrade("第一行", "http://example.com/a");
    show();
    // The link's place under one line of notes is the baseline for the longer text below.
    const double shortNotesLink = page->linkLabel()->frame().origin.y;
    // The link sits 7 points under the notes, wherever they end.
    EXPECT_DOUBLE_EQ(shortNotesLink, page->contentLabel()->frame().maxY() + 7);
    TearDown();

    storeUpgrade("第一行\n第二行 <b>加粗</b> & 1<2\n第三行", "http://example.com/a");
    show();
    // Two more lines of notes must move the link by more than 30 points, so the label has to grow
    // with its text.
    EXPECT_GT(page->linkLabel()->frame().origin.y, shortNotesLink + 30);
    // Tags, "&" and "<" in the notes appear as characters and are not read as markup; the heading
    // comes from the page.
    EXPECT_EQ(page->contentLabel()->plainText(), "升级内容:\n第一行\n第二行 <b>加粗</b> & 1<2\n第三行");
    EXPECT_TRUE(driver->screenshot(test::outputDirectory() + "/upgrade_long_notes.png").ok());
}

}  // namespace
}  // namespace kv

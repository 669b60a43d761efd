// The launch splash without a network: its three-second close on the clock,
// the skip button against a tap elsewhere, and the launch image that stays
// when no picture can be had.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Home/TemplateModel.h"
#include "Shell/ExpandSplashViewController.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Presents a splash over an empty root controller in its own window, then drives it with the run
// loop's clock and simulated taps, so that timing is checked without real waiting. The tests that
// check the screen go through present(), which fills the shared window, root, driver and splash,
// and the splash's action callback records each run in the actions list. The tests about the
// stored picture use a splash that is never presented, to reach its folder and loading code.
// present() has to come before shown() or any use of the driver.
class SplashTest : public testing::Test {
  protected:
    // A template whose picture cannot be fetched (no address).
    static std::shared_ptr<TemplateModel> unreachableTemplate(const std::string& id = "31") {
        auto model = std::make_shared<TemplateModel>();
        model->templateType = "ADV";
        // The saved-picture tests store this same id in the user defaults to make a file on disk
        // count as this template's picture.
        model->redirectDict = Value::dictionary({{"id", Value(id)}});
        return model;
    }

    void present(std::shared_ptr<TemplateModel> model) {
        // The callback captures the fixture, so a splash must not run its action after the fixture
        // is gone.
        splash = ExpandSplashViewController::initWithTemplateModel(
            std::move(model),
            [this](std::shared_ptr<ExpandSplashViewController> sender) { actions.push_back(sender.get()); });
        root = std::make_shared<ViewController>();
        window = std::make_shared<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        // A failed ASSERT here leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(root->presentViewController(splash, false));
        driver->runUntilIdle();
    }
    void TearDown() override {
        // Runs safely more than once, and also without present(): resetting an empty driver does
        // nothing, and the window is checked because some tests never create one.
        driver.reset();
        if (window) window->setRootViewController(nullptr);
    }
    bool shown() const { return root->presentedViewController() == splash; }

    std::shared_ptr<ExpandSplashViewController> splash;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
    // Raw addresses kept only to compare identity; they don't keep a splash alive.
    std::vector<const void*> actions;
};

TEST_F(SplashTest, ClosesThreeSecondsAfterAppearing) {
    present(unreachableTemplate());
    RunLoop::main().advance(2.9);
    EXPECT_TRUE(shown());
    // Brings the clock to 3.0 seconds in total, when the close is due.
    RunLoop::main().advance(0.1);
    // The animated dismissal takes its own time.
    RunLoop::main().advance(ExpandSplashViewController::kDisplaySeconds);
    EXPECT_FALSE(shown());
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // Closing by the clock must not count as a tap.
    EXPECT_TRUE(actions.empty());
}

TEST_F(SplashTest, SkipClosesWithoutTheActionAndATapRunsItOnce) {
    struct Case {
        const char* name;
        bool skip;
        int taps;
        std::size_t actionsRun;
        bool closedAtOnce;
    };
    for (const Case& c : std::vector<Case>{{"skip", true, 0, 0, true},
                                           {"one tap", false, 1, 1, false},
                                           {"three taps", false, 3, 1, false}}) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so runs recorded by the previous case would otherwise be
        // counted again.
        actions.clear();
        present(unreachableTemplate());
        ASSERT_NE(splash->skipButton(), nullptr);
        EXPECT_TRUE(driver->showsText("跳过 >>"));
        if (c.skip) {
            ASSERT_TRUE(driver->tap("跳过 >>").ok());
            // A timer still running could fire on a splash that has already closed.
            EXPECT_FALSE(splash->timer->isValid());
        }
        // The point lies away from the skip button; three taps must still give a single action.
        for (int k = 0; k < c.taps; ++k) ASSERT_TRUE(driver->tapAt({160, 200}).ok());
        RunLoop::main().advance(0.5);
        EXPECT_EQ(actions.size(), c.actionsRun);
        for (const void* sender : actions) EXPECT_EQ(sender, splash.get());
        EXPECT_EQ(!shown(), c.closedAtOnce);
        // A tap does not stop the clock: the splash still closes on time.
        RunLoop::main().advance(3);
        EXPECT_FALSE(shown());
        // Detaches this case's window before the next present() replaces it; the framework calls
        // this again after the last case.
        TearDown();
    }
}

TEST_F(SplashTest, WithoutAPictureTheLaunchImageStays) {
    present(unreachableTemplate());
    RunLoop::main().advance(1);
    EXPECT_EQ(splash->defaultImageView()->image(), Image::named("Default-568h"));
    EXPECT_DOUBLE_EQ(splash->defaultImageView()->alpha(), 1);
    EXPECT_DOUBLE_EQ(splash->expandSplashImageView()->alpha(), 0);
    EXPECT_EQ(splash->expandSplashImageView()->image(), nullptr);
    // No picture was obtained, so no id may be recorded as saved.
    EXPECT_TRUE(UserDefaults::standard()->objectForKey("kLocalSplashPictureIDKey").isNilOrNull());
    EXPECT_TRUE(driver->screenshot(test::outputDirectory() + "/splash_launch_image.png").ok());
}

TEST_F(SplashTest, TheSavedPictureShowsWhenTheIdMatches) {
    auto model = unreachableTemplate("77");
    auto probe = ExpandSplashViewController::initWithTemplateModel(model, {});
    ASSERT_TRUE(probe->createTargetDirectory());
    auto bytes = Image::withColor(Color::rgb(40, 120, 200), {32, 32})->jpegData(1.0);
    ASSERT_TRUE(bytes.ok());
    // These are JPEG bytes under a path ending in .png, and the splash is still expected to show
    // them.
    ASSERT_TRUE(FileManager::writeAtomically(probe->splashImagePath(), bytes.value()).ok());
    ASSERT_TRUE(UserDefaults::standard()->setObject(Value("77"), "kLocalSplashPictureIDKey").ok());

    present(model);
    RunLoop::main().advance(0.5);
    ASSERT_NE(splash->expandSplashImageView()->image(), nullptr);
    EXPECT_DOUBLE_EQ(splash->expandSplashImageView()->alpha(), 1);
    EXPECT_DOUBLE_EQ(splash->defaultImageView()->alpha(), 0);
}

TEST_F(SplashTest, AnUnreadableSavedPictureReportsFailure) {
    auto model = unreachableTemplate("78");
    auto probe = ExpandSplashViewController::initWithTemplateModel(model, {});
    ASSERT_TRUE(probe->createTargetDirectory());
    ASSERT_TRUE(
        FileManager::writeAtomically(probe->splashImagePath(), std::string_view("not a picture")).ok());
    // The id matches the template's 78, so the failure comes from the file's contents and not from
    // a mismatch.
    ASSERT_TRUE(UserDefaults::standard()->setObject(Value("78"), "kLocalSplashPictureIDKey").ok());
    int reports = 0;
    // Starts as true so that a report that never comes fails the test as well.
    bool success = true;
    probe->fetchLocalImageWithTemplateModel(model, [&](bool ok, ImagePtr picture) {
        ++reports;
        // Becomes false only if the flag is false and the picture is null, so one check covers
        // both.
        success = ok || picture;
    });
    RunLoop::main().advance(1);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(success);
}

TEST_F(SplashTest, ThePictureLivesInTheDocumentsFolder) {
    auto probe = ExpandSplashViewController::initWithTemplateModel(unreachableTemplate(), {});
    const std::string path = probe->splashImagePath();
    EXPECT_EQ(path, test::testHome() + "/Documents/ExpandSplashImages/splash_image.png");
    EXPECT_TRUE(probe->createTargetDirectory());
    EXPECT_TRUE(FileManager::isDirectory(test::testHome() + "/Documents/ExpandSplashImages"));
}

}  // namespace
}  // namespace kv

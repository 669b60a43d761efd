// The splash picture over the loopback server: downloaded once per template
// id and saved as JPEG, shown again from the saved file without asking the
// server, and a failed download that leaves the launch image.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "../../../support/TestEnvironment.h"
#include "Home/TemplateModel.h"
#include "Shell/ExpandSplashViewController.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Window.h"

namespace kv {
namespace {

class SplashDownloadTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        picturePath = test::testHome() + "/promo.png";
        auto png = Image::withColor(Color::rgb(230, 90, 60), {320, 568})->pngData();
        ASSERT_TRUE(png.ok());
        ASSERT_TRUE(FileManager::writeAtomically(picturePath, png.value()).ok());
        for (const char* path : {"/promo/a.png", "/promo/b.png", "/promo/c.png"}) {
            server.answerPath(path, test::ScriptedAnswer::file(picturePath));
        }
        server.answerPath("/promo/missing.png", test::ScriptedAnswer::statusCode(404, "Not Found"));
    }
    void TearDown() override { closeSplash(); }

    std::shared_ptr<TemplateModel> promo(const std::string& picture, const Value& redirect) {
        auto model = std::make_shared<TemplateModel>();
        model->templateType = "ADV";
        model->imageUrl = server.baseUrl() + picture.substr(1);  // the base ends in "/"
        model->redirectDict = redirect;
        return model;
    }
    static Value withId(const std::string& id) { return Value::dictionary({{"id", Value(id)}}); }

    // Shows the splash as one launch does and waits until its picture is in
    // (or, when none is expected, until the close timer would run).
    void launch(std::shared_ptr<TemplateModel> model, bool expectPicture) {
        closeSplash();
        splash = ExpandSplashViewController::initWithTemplateModel(std::move(model), {});
        root = std::make_shared<ViewController>();
        window = std::make_shared<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        ASSERT_TRUE(root->presentViewController(splash, false));
        if (expectPicture) {
            ASSERT_TRUE(RunLoop::main().runUntil(
                [&] { return splash->expandSplashImageView()->image() != nullptr; }, 20));
            RunLoop::main().advance(0.5);  // the fade
        } else {
            // Until the loader has given up on the address.
            const std::string url = splash->templateModel->imageUrl;
            ASSERT_TRUE(RunLoop::main().runUntil(
                [&] {
                    return sharedImageViewLoader()->hasFailed(url) &&
                           sharedImageViewLoader()->downloadCount() == 0;
                },
                20));
            RunLoop::main().advance(1);
        }
    }
    void closeSplash() {
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
    }
    std::size_t requestsFor(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : server.requests()) n += r.path == path;
        return n;
    }
    static std::string storedId() {
        return UserDefaults::standard()->stringForKey("kLocalSplashPictureIDKey");
    }

    test::ApiServer server;
    std::string picturePath;
    std::shared_ptr<ExpandSplashViewController> splash;
    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
};

TEST_F(SplashDownloadTest, TheSameIdShowsTheSavedPictureWithoutADownload) {
    launch(promo("/promo/a.png", withId("501")), true);
    EXPECT_EQ(requestsFor("/promo/a.png"), 1u);
    EXPECT_EQ(storedId(), "501");
    EXPECT_DOUBLE_EQ(splash->expandSplashImageView()->alpha(), 1);
    EXPECT_DOUBLE_EQ(splash->defaultImageView()->alpha(), 0);
    // Saved as JPEG whatever the file is called.
    auto saved = FileManager::readBytes(splash->splashImagePath());
    ASSERT_TRUE(saved.ok());
    ASSERT_GE(saved.value().size(), 3u);
    EXPECT_EQ(saved.value()[0], 0xFF);
    EXPECT_EQ(saved.value()[1], 0xD8);
    EXPECT_TRUE(driver->screenshot(test::outputDirectory() + "/splash_picture.png").ok());

    // The next launch names another address for the same template: the saved
    // picture is used and the server is not asked.
    launch(promo("/promo/b.png", withId("501")), true);
    EXPECT_EQ(requestsFor("/promo/b.png"), 0u);
    EXPECT_EQ(requestsFor("/promo/a.png"), 1u);

    // Another template replaces the saved picture and its id.
    launch(promo("/promo/c.png", withId("502")), true);
    EXPECT_EQ(requestsFor("/promo/c.png"), 1u);
    EXPECT_EQ(storedId(), "502");
}

TEST_F(SplashDownloadTest, ATemplateWithoutIdDownloadsEveryTime) {
    launch(promo("/promo/a.png", Value::dictionary()), true);
    EXPECT_EQ(storedId(), "");
    launch(promo("/promo/b.png", Value::dictionary()), true);
    EXPECT_EQ(requestsFor("/promo/a.png"), 1u);
    EXPECT_EQ(requestsFor("/promo/b.png"), 1u);
}

TEST_F(SplashDownloadTest, AFailedDownloadKeepsTheLaunchImage) {
    launch(promo("/promo/a.png", withId("600")), true);
    launch(promo("/promo/missing.png", withId("601")), false);
    EXPECT_EQ(requestsFor("/promo/missing.png"), 1u);
    EXPECT_EQ(splash->expandSplashImageView()->image(), nullptr);
    EXPECT_DOUBLE_EQ(splash->defaultImageView()->alpha(), 1);
    // The saved picture still belongs to the earlier template.
    EXPECT_EQ(storedId(), "600");
    RunLoop::main().advance(ExpandSplashViewController::kDisplaySeconds);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace kv

// The in-app web pages against the loopback server: the addresses under the
// site root, the titles, the overlay shown at the start of a load and hidden
// at its end (in that order), and the tip when a page cannot be loaded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/WebSiteAddress.h"
#include "foundation/RunLoop.h"
#include "ui/Driver.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Window.h"

namespace kv {
namespace {

// Records the delegate calls and whether the overlay was up at each.
// Pages close their connection, so stopping the server never waits for an
// idle keep-alive connection of the web views' client.
test::ScriptedAnswer page(std::string html) {
    return test::ScriptedAnswer::html(std::move(html)).withHeader("Connection", "close");
}

// Sits between the web view and a real screen class: the overrides note the event and still run
// the screen's own handler. The screen type must have these three callbacks as virtual methods, or
// the overrides do not compile.
template <class Screen>
class Recording : public Screen {
  public:
    void webViewDidStartLoad(WebView& web) override {
        // The screen's handler runs before the event is noted, so an overlay it puts up is already
        // counted in the "start:" entry.
        Screen::webViewDidStartLoad(web);
        events.push_back(std::string("start:") + (overlayUp() ? "overlay" : "none"));
    }
    void webViewDidFinishLoad(WebView& web) override {
        // Noted ahead of the screen's handler, so the entry is in the list before any clean-up the
        // screen does at the end of the load.
        events.push_back("finish");
        Screen::webViewDidFinishLoad(web);
    }
    void webViewDidFailLoadWithError(WebView& web, const Error& error) override {
        events.push_back("fail");
        Screen::webViewDidFailLoadWithError(web, error);
    }
    bool overlayUp() {
        // The base class depends on the template argument, so view() has to be reached through
        // this-> to be found.
        auto overlay = ProgressOverlay::overlayFor(*this->view());
        // An overlay object that is detached or hidden does not count as being up.
        return overlay && overlay->superview() && !overlay->isHidden();
    }
    std::vector<std::string> events;
};

class WebPagesTest : public ::testing::Test {
  protected:
    // The server must be started before its address is read. The base address is set outside the
    // fixture, so it is set again for each test, which also undoes the refusing address another
    // test may have left.
    void SetUp() override {
        ASSERT_TRUE(server.start());
        setWebSiteBaseAddress(server.baseUrl());
        server.answerPath("/wap/creditRules.html",
                          page("<html><head><title>信用积分</title></head><body>规则</body></html>"));
        server.answerPath("/wap/novice/11.html",
                          page("<html><head><title>帮助</title></head><body>帮助说明</body></html>"));
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
    }
    template <class Screen>
    void show(const std::shared_ptr<Screen>& screen) {
        // Builds a new navigation controller around the screen. Anything the screen reads while
        // loading, such as its title or address, has to be set before this call.
        window->setRootViewController(NavigationController::initWithRootViewController(screen));
        driver->settle();
    }
    template <class Screen>
    bool waitForEnd(Recording<Screen>& screen) {
        // Two entries mean a start and one ending, whether finish or fail; the tests compare the
        // entries to learn which. The result is false when the limit of 30 passes first.
        return RunLoop::main().runUntil([&] { return screen.events.size() >= 2; }, 30);
    }
    // Compares whole paths in the server's record, so it tells that a page was asked for, not how
    // often.
    bool requested(const std::string& path) const {
        for (const auto& r : server.requests())
            if (r.path == path) return true;
        return false;
    }

    test::ApiServer server;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
};

TEST_F(WebPagesTest, CreditRulesLoadUnderTheOverlay) {
    auto screen = std::make_shared<Recording<creditReportViewController>>();
    show(screen);
    // The screen's own title differs from the title in the HTML, 信用积分, which is checked separately
    // on the web view below.
    EXPECT_EQ(screen->title(), "关于信用积分");
    ASSERT_TRUE(waitForEnd(*screen));
    EXPECT_EQ(screen->events, (std::vector<std::string>{"start:overlay", "finish"}));
    EXPECT_TRUE(requested("/wap/creditRules.html"));
    EXPECT_EQ(screen->webView->pageTitle(), "信用积分");
    // The finish entry is made before the screen reacts to it, so time is moved on before the
    // overlay is expected to be gone.
    driver->advance(1);
    EXPECT_FALSE(screen->overlayUp());
}

TEST_F(WebPagesTest, HelpPageShowsItsTitleAndPage) {
    auto screen = std::make_shared<Recording<ComonWebViewController>>();
    // The given title differs from the page's own title, 帮助, so the later check shows that the
    // screen keeps what it was given.
    screen->webViewTitle = "帮助说明";
    // The path is joined without a slash of its own, so the base address has to end in one to
    // reach /wap/novice/11.html.
    screen->webViewUrl = webSiteBaseAddress() + "wap/novice/11.html";
    show(screen);
    ASSERT_TRUE(waitForEnd(*screen));
    EXPECT_EQ(screen->events, (std::vector<std::string>{"start:overlay", "finish"}));
    EXPECT_EQ(screen->title(), "帮助说明");
    EXPECT_NE(screen->htmlWebView->pageSource().find("帮助说明"), std::string::npos);
    EXPECT_EQ(screen->htmlWebView->frame(), screen->view()->bounds());
}

TEST_F(WebPagesTest, OfflineShowsTheTip) {
    // Replaces the address from the set-up, and must come before the screen is shown, because the
    // load starts from there.
    setWebSiteBaseAddress(test::refusingBaseUrl());
    auto screen = std::make_shared<Recording<creditReportViewController>>();
    show(screen);
    ASSERT_TRUE(waitForEnd(*screen));
    EXPECT_EQ(screen->events, (std::vector<std::string>{"start:overlay", "fail"}));
    driver->runUntilIdle();
    EXPECT_TRUE(driver->showsText("亲，网络不给力！"));
    driver->advance(1);
    EXPECT_FALSE(screen->overlayUp());
}

TEST_F(WebPagesTest, TeamMessageFailureShowsTheErrorItself) {
    auto address = test::refusingBaseUrl() + "team/1.html";
    auto screen = std::make_shared<Recording<KvTeamToHtmlVC>>();
    screen->kvTeamToHtmlTitle = "小组消息";
    // This screen takes a complete address, so the refusing server is named directly and the
    // site's base address plays no part.
    screen->urlstr = address;
    show(screen);
    EXPECT_EQ(screen->title(), "小组消息");
    ASSERT_TRUE(waitForEnd(*screen));
    // Reading the last entry is valid because the wait above has already ensured that there are at
    // least two.
    EXPECT_EQ(screen->events.back(), "fail");
    driver->runUntilIdle();
    EXPECT_FALSE(driver->showsText("亲，网络不给力！"));
}

TEST_F(WebPagesTest, FixedPagesWithoutIndicatorLoadTheirAddresses) {
    server.answerPath("/wap/aboutShareSystem.html", page("<html><body>指数</body></html>"));
    auto screen = std::make_shared<RqwebViewViewController>();
    show(screen);
    EXPECT_EQ(screen->title(), "推荐指数说明");
    // This screen is not wrapped in Recording and leaves no events, so the server's own record
    // shows that the load went out.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return requested("/wap/aboutShareSystem.html"); }, 30));
    // 60 points shorter than the screen's view when it loaded (the full screen).
    EXPECT_EQ(screen->webView()->frame(), Rect(0, 0, 320, 568 - 60));
    // Asks for no overlay object at all, which is stricter than overlayUp(), where a hidden one
    // would also pass.
    EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
}

}  // namespace
}  // namespace kv

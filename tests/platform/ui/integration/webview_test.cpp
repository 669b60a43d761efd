// The web view against the loopback server: the delegate's calls in the
// platform's order for a page that loads, one that fails and one replaced by
// another load; error pages that still finish; a refused start; links; and
// recorded scripts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../TextTestSupport.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "net/HttpOperation.h"
#include "ui/Driver.h"
#include "ui/Renderer.h"
#include "ui/WebView.h"

namespace kv {
namespace {

using test::ApiServer;
using test::ScriptedAnswer;

class Recorder : public WebViewDelegate {
  public:
    bool webViewShouldStartLoadWithRequest(WebView&, const HttpRequest& request,
                                           WebViewNavigationType type) override {
        log.push_back(std::string("shouldStart ") +
                      (type == WebViewNavigationType::LinkClicked ? "link " : "") + request.url.path());
        return allow;
    }
    void webViewDidStartLoad(WebView&) override { log.push_back("didStart"); }
    void webViewDidFinishLoad(WebView&) override {
        log.push_back("didFinish");
        ++ended;
    }
    void webViewDidFailLoadWithError(WebView&, const Error& error) override {
        log.push_back("didFail " + std::to_string(error.code));
        ++ended;
    }
    std::vector<std::string> log;
    int ended = 0;
    bool allow = true;
};

class WebViewTest : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(server.start());
        web = std::make_shared<WebView>(Rect(0, 64, 320, 444));
        web->setDelegate(&recorder);
        window->addSubview(web);
    }
    void TearDown() override {
        web->setDelegate(nullptr);
        web.reset();
        // The pages' client lets go of its open connections before the server stops.
        resetAllSingletons();
        server.stop();
        WindowTest::TearDown();
    }
    std::string url(const std::string& path) { return server.baseUrl() + path; }
    void waitForEnds(int count) {
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder.ended >= count; }, 10));
        RunLoop::main().runUntilIdle();
    }

    ApiServer server;
    Recorder recorder;
    std::shared_ptr<WebView> web;
};

TEST_F(WebViewTest, APageThatLoadsStartsThenFinishesAndShowsItsTitle) {
    server.answerPath(
        "/wap/creditRules.html",
        ScriptedAnswer::html(
            "<html><head><title> 关于信用积分 &amp; 规则 </title></head><body>…</body></html>"));
    web->loadURL(url("wap/creditRules.html"));
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"shouldStart /wap/creditRules.html", "didStart"}));
    EXPECT_TRUE(web->isLoading());
    waitForEnds(1);
    EXPECT_EQ(recorder.log.back(), "didFinish");
    EXPECT_EQ(recorder.log.size(), 3u);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->pageTitle(), "关于信用积分 & 规则");
    EXPECT_EQ(web->statusCode(), 200);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/wap/creditRules.html");
    Driver driver(window);
    EXPECT_TRUE(driver.showsText("关于信用积分 & 规则"));
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("webview_page.png")));
}

TEST_F(WebViewTest, APageThatFailsStartsThenFailsOnce) {
    server.answerPath("/wap/broken.html", ScriptedAnswer::drop());
    web->loadURL(url("wap/broken.html"));
    waitForEnds(1);
    ASSERT_EQ(recorder.log.size(), 3u);
    EXPECT_EQ(recorder.log[1], "didStart");
    EXPECT_EQ(recorder.log[2].rfind("didFail -", 0), 0u) << recorder.log[2];

    // Nobody listening at all: refused.
    const std::string gone = url("wap/aboutShareSystem.html");
    server.stop();
    recorder.log.clear();
    web->loadURL(gone);
    waitForEnds(2);
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"shouldStart /wap/aboutShareSystem.html", "didStart",
                                        "didFail " + std::to_string(kURLErrorCannotConnectToHost)}));
}

TEST_F(WebViewTest, AnErrorPageIsAPageAndFinishes) {
    server.answerPath("/wap/missing.html", ScriptedAnswer::statusCode(404, "<title>Not Found</title>"));
    web->loadURL(url("wap/missing.html"));
    waitForEnds(1);
    EXPECT_EQ(recorder.log.back(), "didFinish");
    EXPECT_EQ(web->statusCode(), 404);
    EXPECT_EQ(web->pageTitle(), "Not Found");
}

TEST_F(WebViewTest, ALoadReplacedByAnotherFailsAsCancelledAndTheOtherFinishes) {
    server.answerPath("/slow.html", ScriptedAnswer::html("<title>慢</title>").after(0.5));
    server.answerPath("/fast.html", ScriptedAnswer::html("<title>快</title>"));
    web->loadURL(url("slow.html"));
    web->loadURL(url("fast.html"));
    waitForEnds(2);
    RunLoop::main().runUntil([] { return false; }, 0.8);  // the slow answer arrives late: nothing more
    EXPECT_EQ(recorder.log, (std::vector<std::string>{
                                "shouldStart /slow.html", "didStart", "shouldStart /fast.html",
                                "didFail " + std::to_string(kURLErrorCancelled), "didStart", "didFinish"}));
    EXPECT_EQ(web->pageTitle(), "快");
}

TEST_F(WebViewTest, ARefusedStartLoadsNothingAndLinksAskAsLinks) {
    server.answerPath("/wap/novice/11.html", ScriptedAnswer::html("<title>帮助说明</title>"));
    server.answerPath("/wap/novice/12.html", ScriptedAnswer::html("<title>下一页</title>"));
    recorder.allow = false;
    web->loadURL(url("wap/novice/11.html"));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"shouldStart /wap/novice/11.html"}));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(server.requestCount(), 0u);

    recorder.allow = true;
    recorder.log.clear();
    web->loadURL(url("wap/novice/11.html"));
    waitForEnds(1);
    web->followLink("12.html");
    waitForEnds(2);
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"shouldStart /wap/novice/11.html", "didStart", "didFinish",
                                        "shouldStart link /wap/novice/12.html", "didStart", "didFinish"}));
    EXPECT_EQ(web->pageTitle(), "下一页");
}

TEST_F(WebViewTest, ScriptsAreRecordedAndAnsweredEmpty) {
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("submit()"), "");
    EXPECT_EQ(web->evaluatedScripts(), (std::vector<std::string>{"document.title", "submit()"}));
    web->setDataDetectorTypes(DataDetectorTypes::None);
    EXPECT_EQ(web->dataDetectorTypes(), DataDetectorTypes::None);
}

}  // namespace
}  // namespace kv

// The web view against the loopback server: the delegate's calls in the
// platform's order for a page that loads, one that fails and one replaced by
// another load; error pages that still finish; a refused start; links; and
// recorded scripts. Pages are drawn: text, a styled box and a picture loaded
// through the image loader show in a screenshot; a finger on a link asks
// should-start-load as a link click; a long page scrolls; a page with nothing
// to show, or one that cannot be laid out, shows its title and address; a view
// that goes while its pictures load lets them go quietly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "../TextTestSupport.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "net/HttpOperation.h"
#include "ui/Driver.h"
#include "ui/HtmlPage.h"
#include "ui/Image.h"
#include "ui/ListDriving.h"
#include "ui/Renderer.h"
#include "ui/ScrollView.h"
#include "ui/WebView.h"

namespace kv {
namespace {

using test::ApiServer;
using test::ScriptedAnswer;

// Writes all four calls into one log, so a test can compare their order and not just their number.
// Finishes and failures share the counter ended, which lets a test wait for the end of a load
// without knowing how it will end.
class Recorder : public WebViewDelegate {
  public:
    bool webViewShouldStartLoadWithRequest(WebView&, const HttpRequest& request,
                                           WebViewNavigationType type) override {
        // Logged before the answer is given, so a refused start leaves its line too. The line
        // holds the path without the host, as the server's address is known only at run time:
        // "shouldStart link /wap/novice/12.html" for a link, the same without "link" for a plain
        // load.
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
        // The delegate goes first, so nothing the view does during the rest of the teardown
        // reaches the recorder.
        web->setDelegate(nullptr);
        web.reset();
        // The pages' client lets go of its open connections before the server stops.
        resetAllSingletons();
        server.stop();
        WindowTest::TearDown();
    }
    // The base address already ends in a slash, so paths are given without a leading one:
    // "wap/creditRules.html" is requested as "/wap/creditRules.html".
    std::string url(const std::string& path) { return server.baseUrl() + path; }
    // The count is the total of ends since the test began; clearing the log does not reset it. The
    // idle run then lets any surplus call reach the log before it is compared.
    void waitForEnds(int count) {
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder.ended >= count; }, 30));
        RunLoop::main().runUntilIdle();
    }
    // Loads a page and waits until it and its pictures are in.
    void loadAndSettle(const std::string& path) {
        // Counting on from the present total lets a test call this several times in a row.
        const int before = recorder.ended;
        web->loadURL(url(path));
        waitForEnds(before + 1);
        // A separate wait, because a page is reported finished while its pictures may still be
        // loading.
        ASSERT_TRUE(RunLoop::main().runUntil([&] { return web->pendingImageCount() == 0; }, 30));
        RunLoop::main().runUntilIdle();
    }

    ApiServer server;
    Recorder recorder;
    std::shared_ptr<WebView> web;
};

TEST_F(WebViewTest, APageThatLoadsStartsThenFinishesAndShowsItsTitle) {
    // The title has spaces around it and an escaped ampersand, so the expected title below checks
    // both the trimming and the decoding.
    server.answerPath(
        "/wap/creditRules.html",
        ScriptedAnswer::html(
            "<html><head><title> 关于信用积分 &amp; 规则 </title></head><body>…</body></html>"));
    web->loadURL(url("wap/creditRules.html"));
    // No turn of the loop has passed: the delegate is asked and told of the start inside loadURL()
    // itself.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"shouldStart /wap/creditRules.html", "didStart"}));
    EXPECT_TRUE(web->isLoading());
    waitForEnds(1);
    EXPECT_EQ(recorder.log.back(), "didFinish");
    EXPECT_EQ(recorder.log.size(), 3u);
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(web->pageTitle(), "关于信用积分 & 规则");
    EXPECT_EQ(web->statusCode(), 200);
    // Fatal, since the next line reads the first request.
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
    // A search anchored at position 0 is a "starts with" test. It asks for a negative code without
    // fixing which one a dropped connection gives.
    EXPECT_EQ(recorder.log[2].rfind("didFail -", 0), 0u) << recorder.log[2];

    // Nobody listening at all: refused.
    const std::string gone = kv::test::refusingBaseUrl() + "wap/aboutShareSystem.html";
    recorder.log.clear();
    web->loadURL(gone);
    // Two, because the dropped page above already counted as one end.
    waitForEnds(2);
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"shouldStart /wap/aboutShareSystem.html", "didStart",
                                        "didFail " + std::to_string(kURLErrorCannotConnectToHost)}));
}

TEST_F(WebViewTest, AnErrorPageIsAPageAndFinishes) {
    // A 404 answer is still a completed transfer, so the load finishes with its body as the page;
    // the status code is how the caller can tell.
    server.answerPath("/wap/missing.html", ScriptedAnswer::statusCode(404, "<title>Not Found</title>"));
    web->loadURL(url("wap/missing.html"));
    waitForEnds(1);
    EXPECT_EQ(recorder.log.back(), "didFinish");
    EXPECT_EQ(web->statusCode(), 404);
    EXPECT_EQ(web->pageTitle(), "Not Found");
}

TEST_F(WebViewTest, ALoadReplacedByAnotherFailsAsCancelledAndTheOtherFinishes) {
    auto late = std::make_shared<test::AnswerGate>();
    // Held back so that the first load cannot finish before the second one replaces it.
    server.answerPath("/slow.html", ScriptedAnswer::html("<title>慢</title>").heldBy(late));
    server.answerPath("/fast.html", ScriptedAnswer::html("<title>快</title>"));
    web->loadURL(url("slow.html"));
    web->loadURL(url("fast.html"));
    // One end is the cancelled load's failure, the other the new page's finish.
    waitForEnds(2);
    // The slow answer arrives after the other page finished: nothing more.
    late->open();
    ASSERT_TRUE(test::waitForAnswers());
    // The order matters: the new load is put to the delegate first, the old one is cancelled after
    // the delegate has allowed it, and then the new one starts. The comparison comes after the
    // late answer, so a stray call from the slow page would show as an extra entry.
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
    // Gives a load that was started despite the refusal the chance to show itself before the
    // checks.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"shouldStart /wap/novice/11.html"}));
    EXPECT_FALSE(web->isLoading());
    EXPECT_EQ(server.requestCount(), 0u);

    recorder.allow = true;
    recorder.log.clear();
    web->loadURL(url("wap/novice/11.html"));
    waitForEnds(1);
    // The link is relative to the page on show: its last path part is replaced, so "12.html" on
    // /wap/novice/11.html leads to /wap/novice/12.html.
    web->followLink("12.html");
    // The refused load added no end, so these are the two pages that were really loaded.
    waitForEnds(2);
    EXPECT_EQ(recorder.log,
              (std::vector<std::string>{"shouldStart /wap/novice/11.html", "didStart", "didFinish",
                                        "shouldStart link /wap/novice/12.html", "didStart", "didFinish"}));
    EXPECT_EQ(web->pageTitle(), "下一页");
}

TEST_F(WebViewTest, ScriptsAreRecordedAndAnsweredEmpty) {
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("document.title"), "");
    EXPECT_EQ(web->stringByEvaluatingJavaScriptFromString("submit()"), "");
    // Both scripts are kept as given and in call order, although no page was loaded.
    EXPECT_EQ(web->evaluatedScripts(), (std::vector<std::string>{"document.title", "submit()"}));
    web->setDataDetectorTypes(DataDetectorTypes::None);
    EXPECT_EQ(web->dataDetectorTypes(), DataDetectorTypes::None);
}

// Builds an image answer by hand: a picture of one plain colour, encoded as PNG, with the matching
// content type. A plain colour lets a test find the picture in a screenshot by counting pixels.
ScriptedAnswer picture(const Color& color, Size size) {
    ScriptedAnswer answer;
    answer.contentType = "image/png";
    Result<Bytes> png = Image::withColor(color, size)->pngData();
    answer.body.assign(png->begin(), png->end());
    return answer;
}

// The word "never" stands nowhere but in the script, so its absence from the page's text shows
// that the script was neither run nor printed. The picture and the link use paths from the
// server's root, which match the answers set in the test.
constexpr const char* kArticle = R"(<!DOCTYPE html>
<html><head><title>春天的分享</title>
<style>
  body { margin: 12px; font-size: 16px; color: #222; }
  h1 { font-size: 22px; color: #c0392b; }
  .box { background-color: #fde3a7; border: 2px solid #e67e22; padding: 8px; }
</style></head>
<body>
<h1>把闲置送给需要的人</h1>
<p class="box">旧书、衣物和玩具，整理好就能找到新主人。</p>
<p><img src="/pictures/blue.png" width="120" height="80"></p>
<p><a href="/pages/next.html">下一篇：如何包装</a></p>
<script>document.write("never");</script>
</body></html>)";

TEST_F(WebViewTest, APageShowsItsTextPictureAndLinksWhichAskBeforeLoading) {
    server.answerPath("/pages/spring.html", ScriptedAnswer::html(kArticle));
    // The picture is 60 x 40 while the page asks for 120 x 80, so it has to be stretched to the
    // size the markup gives.
    server.answerPath("/pictures/blue.png", picture(Color::rgb(0, 0, 255), {60, 40}));
    server.answerPath("/pages/next.html",
                      ScriptedAnswer::html("<html><head><title>如何包装</title></head><body><p>先用报纸包好。</p></body></html>"));
    loadAndSettle("pages/spring.html");
    ASSERT_NE(web->page(), nullptr);
    EXPECT_EQ(web->pageTitle(), "春天的分享");
    const std::string text = web->page()->plainText();
    EXPECT_NE(text.find("把闲置送给需要的人"), std::string::npos);
    EXPECT_EQ(text.find("never"), std::string::npos) << "scripts never run nor show";

    const Bitmap shot = renderView(*window);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("web_page_rendered.png")));
    // The picture (blue) and the styled box (its orange border) are on screen.
    int blue = 0, orange = 0;
    // Every other pixel in both directions is a quarter of them. At scale 2 the picture covers 240
    // x 160 = 38,400 pixels, so about 9,600 samples; the limit of 1000 below leaves ample room.
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            const Rgba8 c = shot.colorAt(x, y);
            if (testing::near(c, testing::kBlue, 10)) ++blue;
            // The border colour #e67e22 of the page's style, written as 230, 126, 34, with some
            // tolerance for blended edges.
            if (testing::near(c, Rgba8{230, 126, 34, 255}, 12)) ++orange;
        }
    EXPECT_GT(blue, 1000) << "120 x 80 points of picture at scale 2, sampled every other pixel";
    EXPECT_GT(orange, 100);

    // A finger on the link: should-start as a link click, then the next page.
    const std::vector<std::string> before = recorder.log;
    bool tapped = false;
    // The link's height depends on text layout, so the test probes down the page in steps of 4
    // points at x = 60, which is inside the 12-point margin, until a link answers.
    for (double y = 0; y < web->page()->height() && !tapped; y += 4)
        if (web->page()->linkAt({60, y})) {
            // linkAt() takes a point on the page, while the driver taps in the window; the
            // conversion accounts for where the view lies and how far it is scrolled.
            const Point at = web->scrollView()->convertPointTo({60, y}, nullptr);
            Driver driver(window);
            ASSERT_TRUE(driver.tapAt(at));
            tapped = true;
        }
    ASSERT_TRUE(tapped) << "the link is somewhere on the page";
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return recorder.ended >= 2; }, 30));
    RunLoop::main().runUntilIdle();
    // The tap adds three entries: the question, the start and the finish. Comparing against the
    // earlier size keeps the article's own entries out of it.
    ASSERT_EQ(recorder.log.size(), before.size() + 3);
    EXPECT_EQ(recorder.log[before.size()], "shouldStart link /pages/next.html");
    EXPECT_EQ(recorder.log.back(), "didFinish");
    EXPECT_EQ(web->pageTitle(), "如何包装");
}

TEST_F(WebViewTest, ALongPageScrolls) {
    std::string html = "<html><head><title>长文</title></head><body>";
    for (int i = 0; i < 60; ++i) html += "<p>第" + std::to_string(i) + "段：分享让闲置物品继续发挥作用。</p>";
    server.answerPath("/long.html", ScriptedAnswer::html(html + "</body></html>"));
    loadAndSettle("long.html");
    ASSERT_NE(web->page(), nullptr);
    // Sixty paragraphs reach 2000 points at little more than 33 each, several times the view's
    // height of 444.
    EXPECT_GT(web->scrollView()->contentSize().height, 2000);
    // The finger moves up by 400, which moves the content offset down the page, so the offset
    // grows.
    ASSERT_TRUE(dragScrollView(*web->scrollView(), {0, -400}, {0, 0}));
    RunLoop::main().advance(2);
    // Less than the 400 dragged, so the check does not depend on how much of the movement goes
    // into starting the drag.
    EXPECT_GT(web->scrollView()->contentOffset().y, 300);
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("web_page_scrolled.png")));
}

TEST_F(WebViewTest, APageThatShowsNothingShowsItsTitleAndAddress) {
    // These differ in how they have nothing to draw: markup around an empty cell, no content,
    // white space, and a head without a body. All four must end without a laid-out page.
    const char* pages[] = {
        "<title>坏页面</title><body><div><table><tr><td></td></tr></table></div>",
        "",
        " \n\t ",
        "<html><head><title>只有标题</title></head></html>",
    };
    int i = 0;
    for (const char* body : pages) {
        // Placed before the path advances i, so a failure names the index of the page it happened
        // on.
        SCOPED_TRACE(i);
        const std::string path = "/broken" + std::to_string(i++) + ".html";
        server.answerPath(path, ScriptedAnswer::html(body));
        // The leading slash is cut because url() joins the path to a base that ends in one.
        loadAndSettle(path.substr(1));
        EXPECT_EQ(web->page(), nullptr);
        // With no page to draw, the scroll view must be out of the way of the title and address.
        EXPECT_TRUE(web->scrollView()->isHidden());
    }
    EXPECT_TRUE(renderToPNG(*window, testing::outputPath("web_page_title_only.png")));
    Driver driver(window);
    // The same view showed the pages in turn, so the title on screen is the last one's.
    EXPECT_TRUE(driver.showsText("只有标题"));
}

TEST_F(WebViewTest, AViewThatGoesLetsItsPicturesGo) {
    server.answerPath("/slow-picture.html",
                      ScriptedAnswer::html("<html><body><p>图</p><img src=\"/pictures/slow.png\"></body></html>"));
    auto late = std::make_shared<test::AnswerGate>();
    server.answerPath("/pictures/slow.png", picture(Color::rgb(0, 200, 0), {10, 10}).heldBy(late));
    // A view and recorder of its own, so this one can be destroyed in mid-load while the fixture's
    // view stays for the teardown.
    auto going = std::make_shared<WebView>(Rect(0, 64, 320, 444));
    Recorder heard;
    going->setDelegate(&heard);
    window->addSubview(going);
    going->loadURL(url("slow-picture.html"));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return heard.ended == 1; }, 30));
    // The page has finished with its picture still held at the server, which is the state the view
    // has to be destroyed in.
    EXPECT_EQ(going->pendingImageCount(), 1u);
    going->removeFromSuperview();
    // Cleared before the view is released, so the recorder hears nothing of its end.
    going->setDelegate(nullptr);
    going.reset();
    late->open();  // the picture's answer comes to nobody
    // First the server has to let the held answer go, then the wait below lets it be dealt with;
    // without both, the test could end before the late picture had any chance to touch the
    // destroyed view.
    ASSERT_TRUE(test::waitUntil([&] { return late->held() == 0; }));
    ASSERT_TRUE(test::waitForAnswers());
    EXPECT_EQ(heard.ended, 1);
}

}  // namespace
}  // namespace kv

// A web page as drawn: headings, long Chinese paragraphs (every character a
// word of its own, most of them repeated), an underlined link, a numbered
// list and pictures, laid out at 320 points and drawn at scale 2, against the
// picture kept in tests/platform/ui/data. The drawing reuses the shaped text
// of a word; the page must come out as it always has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "UiTestSupport.h"
#include "foundation/FileManager.h"
#include "media/ImageCodec.h"
#include "ui/HtmlPage.h"
#include "ui/Image.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

using testing::outputPath;

std::string article() {
    const std::string sentence =
        "闲置的东西分享给需要的人，让物品继续发挥作用，也让生活更轻松。我们把旧书、衣物和玩具整理好，"
        "拍照写下说明，等待有缘人来领取。";
    std::string html =
        "<html><head><title>分享故事</title><style>body{font-size:15px;color:#333}"
        "h2{color:#c0392b}p{line-height:1.6}img{width:300px;height:120px}em{color:#2a7}</style></head><body>";
    for (int part = 0; part < 3; ++part) {
        html += "<h2>第" + std::to_string(part + 1) + "段 Sharing</h2><p>";
        for (int i = 0; i < 3; ++i) html += sentence;
        html += " <em>Give it away</em> <a href=\"/more\">阅读更多</a></p>";
        html += "<p><img src=\"/pictures/" + std::to_string(part) + ".jpg\"></p>";
    }
    html += "<ol><li>整理物品</li><li>拍照发布</li><li>等待领取</li></ol>";
    return html + "</body></html>";
}

Bitmap drawArticle() {
    auto page = HtmlPage::parse(article(), "http://127.0.0.1/article.html");
    if (!page) return {};
    for (int i = 0; i < 3; ++i)
        (*page)->setImage("http://127.0.0.1/pictures/" + std::to_string(i) + ".jpg",
                          Image::withColor(Color::rgb(60 * i, 120, 200), {600, 240}));
    const double height = (*page)->layout(320);
    ImagePtr drawn = renderImage({320, height}, 2, true, [&](cairo_t* cr) { (*page)->draw(cr, Rect(0, 0, 320, height)); });
    return drawn ? drawn->bitmap() : Bitmap();
}

// How far two pictures differ: pixels whose channels differ at all, and the
// largest difference of a channel.
struct Difference {
    long pixels = 0;
    int largest = 0;
};

Difference compare(const Bitmap& a, const Bitmap& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const std::uint32_t p = a.row(y)[x], q = b.row(y)[x];
            if (p == q) continue;
            ++d.pixels;
            for (int shift = 0; shift < 32; shift += 8) {
                const int delta = std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((q >> shift) & 0xFF));
                d.largest = std::max(d.largest, delta);
            }
        }
    }
    return d;
}

TEST(HtmlPageDrawing, AnArticleDrawsAsTheKeptPicture) {
    const Bitmap drawn = drawArticle();
    ASSERT_FALSE(drawn.empty());
    auto png = encodePNG(drawn);
    ASSERT_TRUE(png.ok());
    const std::string out = outputPath("html_article.png");
    ASSERT_TRUE(FileManager::createDirectory(out.substr(0, out.find_last_of('/')), true).ok());
    ASSERT_TRUE(FileManager::writeAtomically(out, *png).ok());

    auto kept = FileManager::readBytes(std::string(KV_SOURCE_DIR) + "/tests/platform/ui/data/html_article.png");
    ASSERT_TRUE(kept.ok());
    auto expected = decodeImage(*kept);
    ASSERT_TRUE(expected.ok());
    ASSERT_EQ(drawn.width(), expected->bitmap.width());
    ASSERT_EQ(drawn.height(), expected->bitmap.height());
    // Antialiasing may move an edge pixel a little; text in another place or
    // another glyph changes hundreds of pixels by far more.
    const Difference d = compare(drawn, expected->bitmap);
    EXPECT_LE(d.pixels, 20) << "largest channel difference " << d.largest;
    EXPECT_LE(d.largest, 16) << d.pixels << " pixels differ";
}

// Drawn twice, a page gives the same picture: the second drawing reuses what
// the first shaped.
TEST(HtmlPageDrawing, ThePageDrawnAgainIsTheSame) {
    auto page = HtmlPage::parse(article(), "http://127.0.0.1/article.html");
    ASSERT_TRUE(page.ok());
    const double height = (*page)->layout(320);
    auto draw = [&] {
        return renderImage({320, height}, 2, true, [&](cairo_t* cr) { (*page)->draw(cr, Rect(0, 0, 320, height)); });
    };
    ImagePtr first = draw();
    ImagePtr second = draw();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->bitmap() == second->bitmap());
    // Laid out again at another width, the text wraps anew.
    EXPECT_GT((*page)->layout(200), height);
}

}  // namespace
}  // namespace kv

// A web page as drawn: headings, long Chinese paragraphs (every character a
// word of its own, most of them repeated), an underlined link, a numbered
// list and pictures, laid out at 320 points and drawn at scale 2, against the
// picture kept in tests/platform/ui/data. The drawing reuses the shaped text
// of a word; the page must come out as it always has. Pages of tables inside
// tables (cells aligned to the bottom or the middle, spanning rows and
// columns, padded by a share of their width, a picture arriving) are drawn
// against their kept pictures too: a cell laid out again at a width it had
// before must end up where its table put it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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

// Writes the drawing to the test output and compares it with the picture
// kept under `name`.
void expectLooksAsKept(const Bitmap& drawn, const std::string& name) {
    ASSERT_FALSE(drawn.empty());
    auto png = encodePNG(drawn);
    ASSERT_TRUE(png.ok());
    const std::string out = outputPath(name);
    ASSERT_TRUE(FileManager::createDirectory(out.substr(0, out.find_last_of('/')), true).ok());
    ASSERT_TRUE(FileManager::writeAtomically(out, *png).ok());

    auto kept = FileManager::readBytes(std::string(KV_SOURCE_DIR) + "/tests/platform/ui/data/" + name);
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

TEST(HtmlPageDrawing, AnArticleDrawsAsTheKeptPicture) {
    expectLooksAsKept(drawArticle(), "html_article.png");
}

// Tables four deep: each level has a cell of words, a cell aligned to the
// bottom with a background, and the next table in a cell padded by a share of
// its width; a row spans two columns and a cell two rows; the innermost
// table holds a picture of a given size and one that arrives later.
std::string nestedTablesPage() {
    std::string html =
        "<html><head><style>body{font-size:13px;margin:4px}td{border:1px solid #48c}"
        ".low{vertical-align:bottom;background:#fde}.mid{vertical-align:middle;background:#efd}"
        ".pad{padding:4%}</style></head><body>";
    const int depth = 4;
    for (int level = 0; level < depth; ++level) {
        html += "<table><tr><td colspan=\"2\">第" + std::to_string(level) + "层 Tables inside tables</td></tr>"
                "<tr><td class=\"low\">分享闲置 " + std::to_string(level) + "</td>"
                "<td rowspan=\"2\" class=\"pad\">";
    }
    html += "<table><tr><td class=\"mid\">物品<br>继续发挥作用</td>"
            "<td><img src=\"/given.png\" width=\"40\" height=\"30\"><img src=\"/late.png\"></td></tr></table>";
    for (int level = 0; level < depth; ++level)
        html += "</td></tr><tr><td class=\"mid\">领取 " + std::to_string(level) + "</td></tr></table>";
    return html + "<p>表格之后</p></body></html>";
}

// The same made with CSS: cells of divs, three deep, aligned to the middle.
std::string cssTablesPage() {
    std::string html =
        "<html><head><style>body{font-size:14px}.t{display:table;border-spacing:3px}"
        ".r{display:table-row}.c{display:table-cell;border:1px solid #c84;vertical-align:middle}"
        ".w{background:#def}</style></head><body>";
    for (int level = 0; level < 3; ++level)
        html += "<div class=\"t\"><div class=\"r\"><div class=\"c w\">左" + std::to_string(level) +
                "<br>两行</div><div class=\"c\">";
    html += "等待有缘人来领取，让生活更轻松。";
    for (int level = 0; level < 3; ++level) html += "</div><div class=\"c\">右</div></div></div>";
    return html + "</body></html>";
}

Bitmap drawTables(const std::string& html, const std::vector<double>& widths) {
    auto page = HtmlPage::parse(html, "http://127.0.0.1/tables.html");
    if (!page) return {};
    double height = 0;
    for (double width : widths) height = (*page)->layout(width);
    if ((*page)->setImage("http://127.0.0.1/late.png", Image::withColor(Color::rgb(200, 60, 40), {24, 18})))
        height = (*page)->layout(widths.back());
    ImagePtr drawn = renderImage({320, height}, 2, true, [&](cairo_t* cr) { (*page)->draw(cr, Rect(0, 0, 320, height)); });
    return drawn ? drawn->bitmap() : Bitmap();
}

TEST(HtmlPageDrawing, TablesInsideTablesDrawAsTheKeptPictures) {
    struct Case {
        const char* what;
        std::string html;
        std::vector<double> widths;  // laid out at each in turn
        const char* kept;
    };
    const std::vector<Case> cases = {
        {"table tags", nestedTablesPage(), {320}, "html_nested_tables.png"},
        {"table tags, narrower first", nestedTablesPage(), {200, 320}, "html_nested_tables.png"},
        {"made with CSS", cssTablesPage(), {320}, "html_css_tables.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectLooksAsKept(drawTables(c.html, c.widths), c.kept);
    }
}

// Words keep their measured widths, and fonts their ascent and descent, from
// page to page on the thread that lays pages out: a page drawn after its
// words were measured in another size comes out as on a thread that measured
// nothing before it, words too long to be kept included. The whole page is in
// one size, so that the first font a fresh thread makes is of that size.
TEST(HtmlPageDrawing, WordsMeasuredOnOtherPagesLeaveAPageAsItWas) {
    const auto page = [](const std::string& words, int size) {
        const std::string style = " style=\"font-size:" + std::to_string(size) + "px\"";
        return "<html" + style + "><body" + style + "><p><span style=\"background:#fc8\">" + words +
               "</span> <span style=\"background:#8cf\">Give " + words +
               "</span> <span style=\"background:#cf8\">闲置" + words + "物品</span></p></body></html>";
    };
    const auto draw = [](const std::string& html) {
        auto parsed = HtmlPage::parse(html, "http://127.0.0.1/words.html");
        if (!parsed) return Bitmap();
        const double height = (*parsed)->layout(320);
        ImagePtr drawn = renderImage({320, height}, 2, true, [&](cairo_t* cr) { (*parsed)->draw(cr, Rect(0, 0, 320, height)); });
        return drawn ? drawn->bitmap() : Bitmap();
    };
    struct Case {
        const char* what;
        std::string drawn;   // the page drawn
        std::string before;  // a page laid out before it, its words in another size
    };
    // Each case has words of its own: what a thread measured first of them
    // is in the size it gives.
    const std::vector<Case> cases = {
        {"larger after smaller", page("轻松AV", 30), page("轻松AV", 12)},
        {"smaller after larger", page("分享mW", 12), page("分享mW", 30)},
        {"a word longer than is kept", page("Givingawaythingsyoudonotneed", 30),
         page("Givingawaythingsyoudonotneed", 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap fresh;
        std::thread([&] { fresh = draw(c.drawn); }).join();
        ASSERT_FALSE(fresh.empty());
        auto before = HtmlPage::parse(c.before, "http://127.0.0.1/before.html");
        ASSERT_TRUE(before.ok());
        (*before)->layout(320);
        EXPECT_TRUE(draw(c.drawn) == fresh);
    }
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

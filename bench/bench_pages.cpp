// Web pages and the waterfall: laying out and drawing a 30 KB article with six
// pictures at scale 2 (pictures already decoded, as the image cache keeps
// them), and scrolling a 1,000-cell waterfall by one screen (layout of the
// visible cells plus drawing the frame at scale 2).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GoalReporter.h"
#include "foundation/RunLoop.h"
#include "ui/GridView.h"
#include "ui/HtmlPage.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Renderer.h"

namespace {

using namespace kv;

// Adds whole sections until the text reaches 30,720 bytes, so the result ends somewhat above that.
// The size counts UTF-8 bytes, and a Chinese character here takes three of them.
std::string article() {
    const std::string sentence =
        "闲置的东西分享给需要的人，让物品继续发挥作用，也让生活更轻松。我们把旧书、衣物和玩具整理好，"
        "拍照写下说明，等待有缘人来领取。";
    std::string html =
        "<html><head><title>分享故事</title><style>body{font-size:15px;color:#333}"
        "h2{color:#c0392b}p{line-height:1.6}img{width:300px;height:180px}</style></head><body>";
    int picture = 0;
    while (html.size() < 30 * 1024) {
        html += "<h2>第" + std::to_string(picture + 1) + "段</h2><p>";
        for (int i = 0; i < 8; ++i) html += sentence;
        html += " <a href=\"/more\">阅读更多</a></p>";
        // The number is raised only when a picture is written, so the addresses run from 0.jpg to
        // 5.jpg, the same six the benchmark supplies.
        if (picture < 6) html += "<p><img src=\"/pictures/" + std::to_string(picture++) + ".jpg\"></p>";
    }
    return html + "</body></html>";
}

void BM_ArticlePageLayoutAndDraw(benchmark::State& state) {
    RunLoop::main().useManualClock();
    const std::string html = article();
    std::vector<ImagePtr> pictures;
    // Made before the timed loop, so no picture work but the drawing is measured. 600 by 360 is
    // twice the 300 by 180 of the style sheet, which fits drawing at scale 2.
    for (int i = 0; i < 6; ++i) pictures.push_back(Image::withColor(Color::rgb(40 * i, 120, 200), {600, 360}));
    for (auto _ : state) {
        auto page = HtmlPage::parse(html, "http://127.0.0.1/article.html");
        if (!page) state.SkipWithError("the article did not parse");
        for (std::size_t i = 0; i < 6; ++i)
            (*page)->setImage("http://127.0.0.1/pictures/" + std::to_string(i) + ".jpg", pictures[i]);
        // The height of the drawing is known only after layout, which therefore has to come before
        // renderImage.
        const double height = (*page)->layout(320);
        ImagePtr drawn = renderImage({320, height}, 2, true, [&](cairo_t* cr) {
            (*page)->draw(cr, Rect(0, 0, 320, height));
        });
        benchmark::DoNotOptimize(drawn);
    }
    state.counters["bytes"] = static_cast<double>(html.size());
}
BENCHMARK(BM_ArticlePageLayoutAndDraw)->Unit(benchmark::kMillisecond);

class Cells : public QuiltViewDataSource {
  public:
    Cells() {
        // The fixed seed gives the same heights on each run with the same standard library, so
        // timings can be compared between runs.
        std::mt19937 random(7);
        std::uniform_int_distribution<int> height(120, 320);
        for (int i = 0; i < 1000; ++i) heights.push_back(height(random));
    }
    long numberOfCellsInQuiltView(QuiltView&) override { return 1000; }
    double heightForCellAtIndexPath(QuiltView&, const IndexPath& p) override {
        return heights[static_cast<std::size_t>(p.row)];
    }
    // Builds a cell only when the quilt has none to reuse, then sets colour and text in either
    // case, so nothing of the former row remains. Tag 1 is how the label is found again, and the
    // static cast relies on that tag belonging to a Label.
    std::shared_ptr<QuiltViewCell> cellAtIndexPath(QuiltView& quilt, const IndexPath& p) override {
        auto cell = quilt.dequeueReusableCellWithReuseIdentifier("PhotoCell");
        if (!cell) {
            cell = std::make_shared<QuiltViewCell>("PhotoCell");
            auto label = std::make_shared<Label>(Rect(5, 5, 140, 20));
            label->setTag(1);
            cell->contentView()->addSubview(label);
        }
        // The remainder is taken before the multiplication: row 10 gives 160 + 3 * 12 = 196, and
        // the highest value is 160 + 6 * 12 = 232, within a colour byte.
        cell->setBackgroundColor(Color::rgb(200, 210, 160 + p.row % 7 * 12));
        std::static_pointer_cast<Label>(cell->contentView()->viewWithTag(1))->setText("分享 " + std::to_string(p.row));
        return cell;
    }
    std::vector<int> heights;
};

void BM_WaterfallScrollOneScreen(benchmark::State& state) {
    RunLoop::main().useManualClock();
    // Declared before the quilt, which is given its address, so it is destroyed after the quilt.
    Cells cells;
    auto quilt = std::make_shared<QuiltView>(Rect(0, 0, 320, 568));
    quilt->setQuiltDataSource(&cells);
    quilt->reloadData();
    quilt->layoutIfNeeded();
    double y = 0;
    // The greatest offset that still fills the screen. With a content height of 5,000 it is 4,432:
    // the scroll goes up to 3,976, and the next step, 4,544, starts again at 0.
    const double last = quilt->contentSize().height - 568;
    for (auto _ : state) {
        y += 568;
        if (y > last) y = 0;
        quilt->setContentOffset({0, y});
        Bitmap frame = renderView(*quilt, 2);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_WaterfallScrollOneScreen)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kv::bench::runWithGoals(argc, argv, [](kv::bench::GoalReporter& goals) {
        goals.milliseconds("30 KB article with 6 pictures, laid out and drawn at scale 2 (goal <= 16 ms)",
                           "BM_ArticlePageLayoutAndDraw");
    });
}

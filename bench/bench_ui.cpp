// The view system's hot paths: building and laying out many views, measuring
// text, and drawing one frame of a list screen (20 rows of an image and two
// labels, 320 x 568 points at scale 2).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "media/Bitmap.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/TextLayout.h"
#include "ui/View.h"

namespace {

using namespace kv;

// A row as list cells lay themselves out: picture left, title and detail right.
class Row : public View {
  public:
    Row() {
        picture = std::make_shared<ImageView>();
        picture->setContentMode(ContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        title = std::make_shared<Label>();
        title->setFont(Font::named("FZLTXHJW--GB1-0", 15));
        detail = std::make_shared<Label>();
        detail->setFont(Font::named("FZLTXHJW--GB1-0", 12));
        detail->setTextColor(Color::gray());
        addSubview(picture);
        addSubview(title);
        addSubview(detail);
    }
    void layoutSubviews() override {
        const Rect b = bounds();
        const double side = b.size.height - 4;
        picture->setFrame(Rect(4, 2, side, side));
        title->setFrame(Rect(side + 10, 2, b.size.width - side - 14, b.size.height / 2 - 2));
        detail->setFrame(Rect(side + 10, b.size.height / 2, b.size.width - side - 14, b.size.height / 2 - 2));
    }
    std::shared_ptr<ImageView> picture;
    std::shared_ptr<Label> title;
    std::shared_ptr<Label> detail;
};

// A photo-like picture: a gradient, so scaling has real work to do.
ImagePtr photo() {
    Bitmap b(120, 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
            b.setColor(x, y,
                       Rgba8{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2), 120, 255});
        }
    }
    return Image::fromBitmap(std::move(b), 2);
}

std::shared_ptr<View> listScreen(const ImagePtr& picture) {
    auto screen = std::make_shared<View>(Rect(0, 0, 320, 568));
    screen->setBackgroundColor(Color::white());
    const double rowHeight = 568.0 / 20;
    for (int i = 0; i < 20; ++i) {
        auto row = std::make_shared<Row>();
        row->setFrame(Rect(0, i * rowHeight, 320, rowHeight));
        row->picture->setImage(picture);
        row->title->setText("九成新的自行车，送给需要的人 " + std::to_string(i));
        row->detail->setText("北京 · 3人申请 · 12评论 · 刚刚");
        screen->addSubview(row);
    }
    return screen;
}

void BM_CreateAndLayout1000Views(benchmark::State& state) {
    for (auto _ : state) {
        auto root = std::make_shared<View>(Rect(0, 0, 320, 568));
        for (int i = 0; i < 100; ++i) {
            auto row = std::make_shared<View>(Rect(0, i * 44, 320, 44));
            row->setAutoresizingMask(Autoresizing::FlexibleWidth);
            for (int j = 0; j < 9; ++j) {
                auto cell = std::make_shared<View>(Rect(j * 35, 2, 30, 40));
                cell->setAutoresizingMask(Autoresizing::FlexibleLeftMargin |
                                          Autoresizing::FlexibleRightMargin);
                row->addSubview(cell);
            }
            root->addSubview(row);
        }
        root->setFrame(Rect(0, 0, 320, 480));
        // The coalesced layout pass runs on the next turn of the main loop.
        RunLoop::main().runUntilIdle();
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_CreateAndLayout1000Views)->Unit(benchmark::kMillisecond);

void BM_MeasureText(benchmark::State& state) {
    const Font font = Font::named("FZLTXHJW--GB1-0", 15);
    int i = 0;
    for (auto _ : state) {
        // A fresh text each time: the cache does not help.
        std::string text = "搬家带不走，车况良好，刹车灵敏，送给需要的人。编号 " + std::to_string(i++);
        benchmark::DoNotOptimize(measureText(text, font, Size{200, kTextUnbounded}));
    }
}
BENCHMARK(BM_MeasureText)->Unit(benchmark::kMicrosecond);

void BM_DrawListFrame(benchmark::State& state) {
    auto screen = listScreen(photo());
    renderView(*screen);  // first frame: fonts and glyph caches warm
    for (auto _ : state) {
        // Each frame lays the rows out again, as after a reload.
        for (const auto& row : screen->subviews()) row->setNeedsLayout();
        RunLoop::main().runUntilIdle();
        Bitmap frame = renderView(*screen, 2);
        benchmark::DoNotOptimize(frame.pixels());
    }
}
BENCHMARK(BM_DrawListFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

// One frame of a table screen: 20 visible rows of a picture and two labels in
// a 320 x 568 table, scrolled by three rows (so cells are reused and filled
// again), laid out and drawn at scale 2.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "foundation/RunLoop.h"
#include "media/Bitmap.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"

namespace {

using namespace kv;

constexpr double kRowHeight = 568.0 / 20;

// A photo-like picture: a gradient, so scaling has real work to do.
ImagePtr tablePhoto() {
    Bitmap b(120, 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 120; ++x) {
            b.setColor(x, y,
                       Rgba8{static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2), 120, 255});
        }
    }
    return Image::fromBitmap(std::move(b), 2);
}

class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    explicit Rows(ImagePtr picture) : picture_(std::move(picture)) {}
    long numberOfRows(TableView&, long) override { return 100000; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        auto cell = table.dequeueReusableCell("Item");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "Item");
            cell->textLabel()->setFont(Font::named("FZLTXHJW--GB1-0", 13));
            cell->detailTextLabel()->setFont(Font::named("FZLTXHJW--GB1-0", 10));
            cell->imageView()->setContentMode(ContentMode::ScaleAspectFill);
            cell->imageView()->setClipsToBounds(true);
        }
        cell->imageView()->setImage(picture_);
        cell->textLabel()->setText("九成新的自行车，送给需要的人 " + std::to_string(ip.row));
        cell->detailTextLabel()->setText("北京 · 3人申请 · 12评论 · 刚刚");
        return cell;
    }

  private:
    ImagePtr picture_;
};

void BM_TableScreenFrame(benchmark::State& state) {
    Rows rows(tablePhoto());
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 568), TableViewStyle::Plain);
    table->setRowHeight(kRowHeight);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    renderView(*table);  // first frame: fonts and glyph caches warm
    double y = 0;
    for (auto _ : state) {
        y += 3 * kRowHeight;
        table->setContentOffset({0, y});
        RunLoop::main().runUntilIdle();  // the layout pass: three cells reused and filled
        Bitmap frame = renderView(*table, 2);
        benchmark::DoNotOptimize(frame.pixels());
    }
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}
BENCHMARK(BM_TableScreenFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

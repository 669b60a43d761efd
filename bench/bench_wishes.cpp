// The wish list: filling the 200 rows of a long list into its cell (texts
// measured for the credit badge, the level and the reward's "颗"), and one
// frame of scrolling it by a row (cells reused and filled again, laid out and
// drawn at scale 2).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Wishes/WishTableListModel.h"
#include "Wishes/WishTableListTableViewCell.h"
#include "foundation/RunLoop.h"
#include "media/Bitmap.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"

namespace {

using namespace kv;

// Builds two benchmarks on the same generated records. One pushes all of them through a single
// cell with no table involved; the other gives them to a table through Rows, which acts as both
// data source and delegate, and renders after each scroll step. Every field is derived from the
// row index, so each run measures identical data.
WishTableListModel::Records wishes(int count) {
    WishTableListModel::Records list;
    const char* names[] = {"阿梅", "小周", "王芳", "老李", "Kovanto公益"};
    for (int i = 0; i < count; ++i) {
        auto w = WishTableListModel::init();
        w->requestId = std::to_string(5000 + i);
        w->true_name = names[i % 5];
        w->fromCity = i % 2 ? "杭州" : "上海";
        // The index at the end makes every story a different string, so no two rows share the same
        // text.
        w->story = "想给女儿找一辆二手儿童自行车，12寸就好，上下学骑。能骑就行，旧一点没关系 " + std::to_string(i);
        // Cycles by row: 0 gives "1", 1 gives "10", 2 gives "2", then 3 gives "1" again.
        w->state = i % 3 == 0 ? "1" : (i % 3 == 1 ? "10" : "2");
        w->type = i % 17 == 0 ? "2" : "1";
        w->reputation = std::to_string(40 + i % 60);
        w->userLevel = std::to_string(i % 6);
        w->rewardBean = std::to_string(i % 50);
        w->commentNum = std::to_string(i % 9);
        w->praiseNum = std::to_string(i % 30);
        w->updateTm = "20241201120000000";
        list.push_back(w);
    }
    return list;
}

class Rows : public TableViewDataSource, public TableViewDelegate {
  public:
    explicit Rows(WishTableListModel::Records list) : list_(std::move(list)) {}
    long numberOfRows(TableView&, long) override { return static_cast<long>(list_.size()); }
    double heightForRow(TableView&, const IndexPath&) override { return WishTableListTableViewCell::kCellHeight; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        // The cast is null when the table has no cell to reuse, and a new one is made then. Either
        // way setItem must follow, since a reused cell was last filled for another row.
        auto cell = std::dynamic_pointer_cast<WishTableListTableViewCell>(
            table.dequeueReusableCell(WishTableListTableViewCell::kReuseIdentifier));
        if (!cell) cell = WishTableListTableViewCell::WishTableListTableViewCellNib();
        cell->setItem(list_[static_cast<std::size_t>(ip.row)]);
        return cell;
    }

  private:
    WishTableListModel::Records list_;
};

void BM_WishCellFill200(benchmark::State& state) {
    const auto list = wishes(200);
    auto cell = WishTableListTableViewCell::WishTableListTableViewCellNib();
    for (auto _ : state) {
        // One iteration is 200 fills, so the reported time is for the whole list, not for one
        // cell.
        for (const auto& w : list) cell->setItem(w);
        benchmark::DoNotOptimize(cell->beanKeLabel->frame());
    }
}
BENCHMARK(BM_WishCellFill200)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_WishListScrollFrame(benchmark::State& state) {
    Rows rows(wishes(200));
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 469), TableViewStyle::Plain);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    renderView(*table);  // first frame: fonts and glyph caches warm
    // The largest offset that still fills the 469-point viewport with rows.
    const double end = 200 * WishTableListTableViewCell::kCellHeight - 469;
    double y = 0;
    for (auto _ : state) {
        y += WishTableListTableViewCell::kCellHeight;
        // Wraps to the top instead of scrolling past the last row; that one frame replaces all
        // visible rows, not just one.
        if (y > end) y = 0;
        table->setContentOffset({0, y});
        table->layoutIfNeeded();  // the layout pass: a row's cell reused and filled
        Bitmap frame = renderView(*table, 2);
        benchmark::DoNotOptimize(frame.pixels());
    }
    // The table holds the address of a local, so it is detached while rows still exists.
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}
BENCHMARK(BM_WishListScrollFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

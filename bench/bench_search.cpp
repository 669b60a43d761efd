// The share results of a search: 300 rows (sales and plain shares) in the
// result screen's list, every row's height asked as a reload asks them, and
// the list scrolled three rows a frame with its cells filled. The row
// heights come from the two row kinds' fixed heights, so no row is built to
// measure one; the frame benchmark shows what scrolling costs instead.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchHome.h"
#include "Home/ChannelPlateListModel.h"
#include "Home/SharePlateTableViewCell.h"
#include "Support/SearchResultViewController.h"
#include "foundation/RunLoop.h"
#include "ui/TableView.h"

namespace {

using namespace kv;

std::shared_ptr<SearchResultViewController> resultScreen() {
    auto screen = std::make_shared<SearchResultViewController>();
    screen->view()->setFrame(Rect(0, 0, 320, 504));
    for (int i = 0; i < 300; ++i) {
        auto row = std::make_shared<ChannelPlateListModel>();
        row->shareId = std::to_string(i);
        row->title = "搜索到的好物 " + std::to_string(i);
        row->nickName = "会员" + std::to_string(i % 17);
        row->donationType = i % 4 == 0 ? "8" : "1";
        row->imgs = Value::array({Value("a"), Value("b"), Value("c"), Value("d")});
        screen->shares.push_back(row);
    }
    return screen;
}

void BM_SearchResultHeights(benchmark::State& state) {
    kv::bench::home("search");
    RunLoop::main().useManualClock();
    auto screen = resultScreen();
    auto& table = *screen->tableView();
    for (auto _ : state) {
        double total = 0;
        for (long row = 0; row < 300; ++row) total += screen->heightForRow(table, {0, row});
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_SearchResultHeights);

void BM_SearchResultScroll(benchmark::State& state) {
    kv::bench::home("search");
    RunLoop::main().useManualClock();
    auto screen = resultScreen();
    auto table = screen->tableView();
    table->reloadData();
    double y = 0;
    for (auto _ : state) {
        y += 3 * SharePlateTableViewCell::kRowHeight;
        if (y > table->contentSize().height - 400) y = 0;
        table->setContentOffset({0, y});
        RunLoop::main().advance(0.1);
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
}
BENCHMARK(BM_SearchResultScroll)->Unit(benchmark::kMicrosecond);

}  // namespace

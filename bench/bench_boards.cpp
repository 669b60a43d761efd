// A 500-row leader board scrolled end to end: the day table of the points
// board with the member's own row and 500 ranked members, moved a screen at
// a time from top to bottom (layout and cell filling, no drawing). Once with
// the row heights the table uses (each design measured once), once building
// the row design for every height asked, as the board did before.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "Rewards/FlowersModel.h"
#include "Rewards/RankListCell.h"
#include "Rewards/RankPeriodTables.h"
#include "foundation/RunLoop.h"

namespace {

using namespace kv;

constexpr int kRows = 500;

SharedRankList board() {
    auto list = std::make_shared<FlowersModel::List>();
    for (int i = 0; i <= kRows; ++i) {
        auto row = std::make_shared<FlowersModel>();
        row->userId = std::to_string(20000 + i);
        row->nickName = "会员" + std::to_string(i);
        row->rank = std::to_string(i == 0 ? 37 : i);
        row->userCount = std::to_string(5000 - i * 7);
        row->fromCity = i % 3 ? "上海" : "";
        row->isFriends = i % 5 == 0;
        list->push_back(row);
    }
    return list;
}

// The board as it measured every row: the design built for each height asked.
class MeasuringTable : public RankListTableView {
  public:
    using RankListTableView::RankListTableView;
    double heightForRow(TableView&, const IndexPath& indexPath) override {
        return RankListCell::measuredRowHeight(indexPath.section == 0 ? RankListCell::Design::Own
                                                                      : RankListCell::Design::Member);
    }
};

template <class Table>
void scrollEndToEnd(benchmark::State& state) {
    RunLoop::main().useManualClock();
    const auto list = board();
    for (auto _ : state) {
        auto table = std::make_shared<Table>(Rect{0, 0, 320, 466}, TableViewStyle::Plain, 1);
        table->setRankDataArr(list);
        RunLoop::main().runUntilIdle();
        const double end = table->contentSize().height - table->bounds().size.height;
        for (double y = 0; y < end; y += 466) {
            table->setContentOffset({0, y});
            table->layoutIfNeeded();
        }
        benchmark::DoNotOptimize(table->visibleCells().size());
    }
}

void BM_BoardScrollKeptHeights(benchmark::State& state) { scrollEndToEnd<RankListTableView>(state); }
void BM_BoardScrollMeasuredHeights(benchmark::State& state) { scrollEndToEnd<MeasuringTable>(state); }

BENCHMARK(BM_BoardScrollKeptHeights)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoardScrollMeasuredHeights)->Unit(benchmark::kMillisecond);

}  // namespace

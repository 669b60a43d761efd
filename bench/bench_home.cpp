// The channel list: 300 mixed rows (sales with four pictures, auctions with
// running count-downs, plain shares with and without a picture) in the
// channel page's row views, scrolled by three rows a frame, laid out, their
// count-downs ticked and drawn at scale 2, with the rows alive per frame;
// and the tag home's pager swiped across 30 tags shown from their caches.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "Foundation/ShareDate.h"
#include "Foundation/CFileOperate.h"
#include "Foundation/CUserInfoDTO.h"
#include "Home/ChannelPlateListModel.h"
#include "Home/HomeColumns.h"
#include "Home/HomeDonadtionsViewController.h"
#include "Home/SharePlateTableViewCell.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "media/Bitmap.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"

namespace {

using namespace kv;

std::vector<std::shared_ptr<ChannelPlateListModel>> channelRows() {
    std::vector<std::shared_ptr<ChannelPlateListModel>> rows;
    for (int i = 0; i < 300; ++i) {
        auto row = std::make_shared<ChannelPlateListModel>();
        row->shareId = std::to_string(i);
        row->title = "九成新的自行车 " + std::to_string(i);
        row->nickName = "会员" + std::to_string(i % 17);
        row->commetNum = std::to_string(i % 23);
        row->praiseNum = std::to_string(i % 11);
        row->hotCondition = "10";
        row->sectionName = i % 5 == 0 ? "" : "闲置";
        row->shareType = i % 7 == 0 ? "STORY" : "GOODS";
        row->category = Value::array({Value("家居")});
        row->updateTm = ShareDate::detailTimeStringFromDate(now().addingSeconds(-60.0 * i));
        row->firstImg = i % 4 == 0 ? "" : "http://127.0.0.1:9/none.png";
        switch (i % 3) {
            case 0: row->donationType = "9"; break;  // an auction, ending in hours to days
            case 1: row->donationType = i % 2 ? "8" : "1"; break;
            default: row->donationType = "1";
        }
        row->auctionEndTime = ShareDate::detailTimeStringFromDate(now().addingSeconds(3600.0 * (i + 1)));
        row->imgs = Value::array({Value("a"), Value("b"), Value("c"), Value("d")});
        rows.push_back(row);
    }
    return rows;
}

class ChannelRows : public TableViewDataSource, public TableViewDelegate {
  public:
    std::vector<std::shared_ptr<ChannelPlateListModel>> rows = channelRows();
    long numberOfRows(TableView&, long) override { return static_cast<long>(rows.size()); }
    double heightForRow(TableView&, const IndexPath& ip) override {
        return rows[static_cast<std::size_t>(ip.row)]->donationType == "8" ? PrialprodTableViewCell::kRowHeight
                                                                             : SharePlateTableViewCell::kRowHeight;
    }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& ip) override {
        const auto& row = rows[static_cast<std::size_t>(ip.row)];
        if (row->donationType == "8") {
            auto cell = std::dynamic_pointer_cast<PrialprodTableViewCell>(table.dequeueReusableCell("HomeListTable"));
            if (!cell) cell = PrialprodTableViewCell::PrialprodTableViewCellNib("HomeListTable");
            cell->setItem(row);
            return cell;
        }
        auto cell = std::dynamic_pointer_cast<SharePlateTableViewCell>(table.dequeueReusableCell("HomePlateTable"));
        if (!cell) cell = SharePlateTableViewCell::SharePlateTableViewCellNib("HomePlateTable");
        cell->setItem(row);
        return cell;
    }
};

void BM_ChannelListFrame(benchmark::State& state) {
    kv::bench::home("home");
    RunLoop::main().useManualClock();
    ChannelRows rows;
    auto table = std::make_shared<TableView>(Rect(0, 0, 320, 458), TableViewStyle::Plain);
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    renderView(*table);
    double y = 0;
    double alive = 0;
    for (auto _ : state) {
        y += 3 * SharePlateTableViewCell::kRowHeight;
        if (y > table->contentSize().height - 458) y = 0;
        table->setContentOffset({0, y});
        RunLoop::main().advance(1.0);  // the layout pass and one count-down tick
        alive += static_cast<double>(table->visibleCells().size());
        Bitmap frame = renderView(*table, 2);
        benchmark::DoNotOptimize(frame.pixels());
    }
    state.counters["rows alive"] = benchmark::Counter(alive, benchmark::Counter::kAvgIterations);
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
}
BENCHMARK(BM_ChannelListFrame)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// The tag pager swiped across 30 tags whose first pages are cached: each
// frame settles on the next tag (tables recycled, the page shown from its
// cache) and draws the screen.
void BM_TagPagerSwipe(benchmark::State& state) {
    kv::bench::home("home");
    RunLoop::main().useManualClock();
    auto factory = CFactoryClass::init();
    Value tags = Value::array();
    Value page = Value::array();
    for (int i = 0; i < 10; ++i) {
        page.append(Value::dictionary({{"donationInfo", Value::dictionary({{"id", std::to_string(i)},
                                                                          {"title", "分享 " + std::to_string(i)},
                                                                          {"story", "送给需要的人"}})}}));
    }
    CFileOperate files;
    for (int i = 0; i < 30; ++i) {
        const std::string tag = "栏目" + std::to_string(i);
        tags.append(HomeColumns::entry(tag, i == 0 ? "unchanged" : "canchange"));
    }
    files.saveArrayToFile(tags, Value(kHomeAllItemFile));
    HomeColumns::save(tags, Value::array());
    auto screen = HomeDonadtionsViewController::init();
    screen->view()->setFrame(Rect(0, 0, 320, 504));
    for (int i = 0; i < 30; ++i) {
        files.saveArrayToFile(page, Value(HomeDonadtionsViewController::tagCacheName("栏目" + std::to_string(i))));
    }
    RunLoop::main().advance(1);  // the tag request fails without a service: the stored columns show
    long tag = 0;
    for (auto _ : state) {
        tag = (tag + 1) % 30;
        screen->buttonSettingPress(tag);
        RunLoop::main().advance(0.5);
        Bitmap frame = renderView(*screen->view(), 2);
        benchmark::DoNotOptimize(frame.pixels());
    }
    state.counters["tags"] = static_cast<double>(screen->upArray.size());
}
BENCHMARK(BM_TagPagerSwipe)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

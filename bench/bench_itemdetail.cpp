// The applicant list of a share with 200 applicants, scrolled a screen at a
// time from top to bottom and drawn at scale 2: every row that comes into
// sight is rebuilt (both pages, the reason with its emoticons laid out) and
// every frame draws the emoticon pictures of the rows in sight.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "Addresses/ItemAddressModel.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "Items/DonationModel.h"
#include "Items/ShareApplicantModels.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"

namespace {

using namespace kv;

constexpr int kApplicants = 200;

std::vector<std::shared_ptr<MoreDonationUserListModle>> applicants() {
    std::vector<std::shared_ptr<MoreDonationUserListModle>> rows;
    for (int i = 0; i < kApplicants; ++i) {
        auto row = std::make_shared<MoreDonationUserListModle>();
        row->applyUserNickName = "申请人" + std::to_string(i);
        row->applyUserID = std::to_string(20000 + i);
        row->applyLocalID = std::to_string(40000 + i);
        row->applyStars = "4.5";
        row->applyState = i == 3 ? "2" : "1";
        row->applyFromCreateTm = "20241203150000000";
        row->applyStory = "孩子刚学骑车[face101]，想要一辆练手[face110]，上学路远有辆车能省不少时间[face103]" +
                          std::string(i % 3 == 0 ? "，谢谢分享！会好好爱惜的[face120]" : "");
        row->addressModel = std::make_shared<ItemAddressModel>();
        row->addressModel->cityName = "上海市";
        rows.push_back(row);
    }
    return rows;
}

void BM_ApplicantListScroll(benchmark::State& state) {
    kv::bench::home("itemdetail");
    RunLoop::main().useManualClock();
    UserModel::sharedUser()->setUserId(std::string("10001"));
    auto share = DonationModel::init();
    share->itemLocalID = "2001";
    share->donationCount = "2";
    share->appSuccessNum = "1";
    share->itemOwner->setUserId(std::string("10001"));
    auto list = MoreDonationUserListVC::initWithItemModel(share);
    list->view()->setFrame(Rect(0, 0, 320, 504));
    list->pageArrived(1, true, applicants(), true);
    RunLoop::main().runUntilIdle();
    auto table = list->tableView();
    double y = 0;
    double rowsInSight = 0;
    for (auto _ : state) {
        y += 504;
        if (y > table->contentSize().height - 504) y = 0;
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
        rowsInSight += static_cast<double>(table->visibleCells().size());
        Bitmap frame = renderView(*list->view(), 2);
        benchmark::DoNotOptimize(frame.pixels());
    }
    state.counters["rows in sight"] = benchmark::Counter(rowsInSight, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ApplicantListScroll)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

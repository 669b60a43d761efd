// The applicant list of a share with 200 applicants, scrolled a screen at a
// time from top to bottom and drawn at scale 2: every row that comes into
// sight is rebuilt (both pages, the reason with its emoticons laid out) and
// every frame draws the emoticon pictures of the rows in sight.
// The applications of a classic share: 200 rows reloaded, every row's height
// measured (by the list, and on a freshly built row each), then laid out.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "Addresses/ItemAddressModel.h"
#include "ItemDetail/ApplyingUserListTableCell.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "ItemDetail/MoreDonationUserListViewController.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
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

// Applications as the service's pages give them: reasons of one to three lines.
std::vector<std::shared_ptr<RequestModel>> applications() {
    std::vector<std::shared_ptr<RequestModel>> rows;
    for (int i = 0; i < kApplicants; ++i) {
        auto row = RequestModel::init();
        row->itemLocalID = std::to_string(40000 + i);
        row->state = std::string("1");
        row->story = std::string(i % 3 == 0 ? "孩子刚学骑车，想要一辆练手，上学路远有辆车能省不少时间，谢谢分享！会好好爱惜的。"
                                             : "准备明年考研，想要一辆车上下学。");
        row->itemOwner->nickName = "申请人" + std::to_string(i);
        row->itemOwner->setUserId(std::to_string(20000 + i));
        row->addressModel = std::make_shared<ItemAddressModel>();
        row->addressModel->cityName = "上海市";
        rows.push_back(row);
    }
    return rows;
}

std::shared_ptr<MoreDonationUserListViewController> shareApplicationsList() {
    kv::bench::home("itemdetail");
    RunLoop::main().useManualClock();
    UserModel::sharedUser()->setUserId(std::string("10001"));
    auto share = DonationModel::init();
    share->itemLocalID = "2001";
    share->donationCount = "3";
    share->appSuccessNum = "1";
    share->itemOwner->setUserId(std::string("10001"));
    return MoreDonationUserListViewController::initWithItemModel(share);
}

void BM_ShareApplicationsReload(benchmark::State& state) {
    auto list = shareApplicationsList();
    list->view()->setFrame(Rect(0, 0, 320, 504));
    list->rows = applications();
    auto table = list->tableView();
    for (auto _ : state) {
        table->reloadData();
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->contentSize().height);
    }
    state.counters["rows"] = kApplicants;
}
BENCHMARK(BM_ShareApplicationsReload)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// A reload of 200 rows none of which was measured before (every reason its
// own): each row is measured once.
void BM_ShareApplicationsReloadOfNewRows(benchmark::State& state) {
    auto list = shareApplicationsList();
    list->view()->setFrame(Rect(0, 0, 320, 504));
    auto table = list->tableView();
    long round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list->rows = applications();
        ++round;
        for (std::size_t i = 0; i < list->rows.size(); ++i)
            list->rows[i]->story = *list->rows[i]->story + std::to_string(round) + "-" + std::to_string(i);
        state.ResumeTiming();
        table->reloadData();
        table->layoutIfNeeded();
        benchmark::DoNotOptimize(table->contentSize().height);
    }
    state.counters["rows"] = kApplicants;
}
BENCHMARK(BM_ShareApplicationsReloadOfNewRows)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// As the layout file's rows are measured: each height on a row built for it.
void BM_ShareApplicationsHeightsOnFreshRows(benchmark::State& state) {
    const auto rows = applications();
    for (auto _ : state) {
        double total = 0;
        for (const auto& row : rows) total += DonationUserListTableCell().heightForItem(row);
        benchmark::DoNotOptimize(total);
    }
    state.counters["rows"] = kApplicants;
}
BENCHMARK(BM_ShareApplicationsHeightsOnFreshRows)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

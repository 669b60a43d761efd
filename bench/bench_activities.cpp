// The campaign's donor row: every fill removes the avatars and makes one
// image view (with its tap and its load) per donor, for 10, 100 and 500
// donors, as each pulled-up page refills the row with the whole list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "Activities/CampaignDonationSBaseVC.h"
#include "BenchHome.h"
#include "Items/DonationModel.h"
#include "Shell/UserModel.h"

namespace {

void BM_DonorRowFill(benchmark::State& state) {
    kv::bench::home("activities");
    std::vector<std::shared_ptr<kv::ItemModel>> donors;
    for (long i = 0; i < state.range(0); ++i) {
        auto donor = kv::DonationModel::init();
        donor->owner()->setUserId(std::to_string(30000 + i));
        donor->owner()->nickName = "好心人" + std::to_string(i);
        donors.push_back(donor);
    }
    auto row = std::make_shared<kv::CampaignDSTableViewCell>();
    for (auto _ : state) {
        row->setItem(donors);
        benchmark::DoNotOptimize(row->personScrollView->subviews().size());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DonorRowFill)->Arg(10)->Arg(100)->Arg(500)->Complexity();

}  // namespace

// The store list's cache: each page of nearby stores writes the whole list
// again into StoreInfo (an insert-or-update per store). This is the tenth
// page's write: 200 stores, 180 of them stored by the pages before.
#include <benchmark/benchmark.h>

#include <string>

#include "Addresses/StoreInfoModel.h"
#include "BenchHome.h"
#include "foundation/Value.h"

namespace {

constexpr int kStores = 200;
constexpr int kStoredBefore = 180;

kv::Value store(int i) {
    const std::string id = std::to_string(3301000 + i);
    return kv::Value::dictionary(
        {{"store_id", id},
         {"store_name", "服务点" + std::to_string(i)},
         {"store_imageUrl", "http://127.0.0.1/pictures/stores/" + id + ".png"},
         {"phone", "0571-8888" + std::to_string(1000 + i)},
         {"service_time", "08:00-20:00"},
         {"latitude", 30.27 + i * 0.001},
         {"longitude", 120.13 + i * 0.001},
         {"virtualAddr", "浙江杭州西湖区文三路" + std::to_string(i) + "号"},
         {"distanceFromStore", "2.2公里"},
         {"detailAddress", kv::Value::dictionary({{"address", "文三路" + std::to_string(i) + "号"},
                                                  {"provinceid", "33"}, {"provincename", "浙江"},
                                                  {"cityid", "3301"}, {"cityname", "杭州"},
                                                  {"countyid", "330106"}, {"countyname", "西湖区"}})}});
}

kv::Value stores(int count) {
    kv::Value list = kv::Value::array();
    for (int i = 0; i < count; ++i) list.append(store(i));
    return list;
}

void BM_ArchiveTenthPageOfStores(benchmark::State& state) {
    kv::bench::home("stores");
    const kv::Value list = stores(kStores);
    for (auto _ : state) {
        state.PauseTiming();
        kv::StoreInfoModel::deleteStoreInfoTable();
        kv::StoreInfoModel::archiveStoreList(stores(kStoredBefore));
        state.ResumeTiming();
        benchmark::DoNotOptimize(kv::StoreInfoModel::archiveStoreList(list));
    }
    state.counters["stores_per_s"] =
        benchmark::Counter(double(kStores) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArchiveTenthPageOfStores)->Unit(benchmark::kMillisecond);

// What the list shows at once on opening: the 200 stored stores read back.
void BM_DeArchiveStores(benchmark::State& state) {
    kv::bench::home("stores");
    kv::StoreInfoModel::deleteStoreInfoTable();
    kv::StoreInfoModel::archiveStoreList(stores(kStores));
    for (auto _ : state) benchmark::DoNotOptimize(kv::StoreInfoModel::deArchiveStoreList());
}
BENCHMARK(BM_DeArchiveStores)->Unit(benchmark::kMillisecond);

}  // namespace

// The friend circle's height pass: 100 snapshots (bask posts with 0 to 5
// pictures and item cards, praise strips, three comments each), every row's
// height asked as a table reload asks it. Each call makes a fresh measuring
// cell, as the row's layout file would give one; the second case measures
// the same texts through one reused cell, to show what that costs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "BenchHome.h"
#include "Friends/FriendFeedinfoViewController.h"
#include "ui/MarkupLabel.h"

namespace {

kv::bench::BenchHome& home() { return kv::bench::home("friend-circle"); }

kv::FriendFeedinfoModel::List snapshots() {
    kv::FriendFeedinfoModel::List list;
    const char* types[] = {"SAI", "SAI", "SHA", "SAI", "WISH", "TRIAL"};
    for (int i = 0; i < 100; ++i) {
        auto r = std::make_shared<kv::FriendFeedinfoModel>();
        kv::Value imgs = kv::Value::array();
        for (int p = 0; p < i % 6; ++p) imgs.append("http://127.0.0.1/p/" + std::to_string(p) + ".png");
        r->snapshotInfo = kv::Value::dictionary(
            {{"id", std::to_string(i)},
             {"_type", types[i % 6]},
             {"content", "周末在公园里把旧风筝送给了邻居家的小朋友，他们玩得很开心！第" + std::to_string(i) + "条"},
             {"imgs", imgs}});
        kv::Value comments = kv::Value::array();
        for (int c = 0; c < 3; ++c)
            comments.append(kv::Value::dictionary(
                {{"true_name", "阿芳"}, {"userid", "3"}, {"content", "真好，风筝也有了新主人，下次也带上我 <3"}}));
        r->relateToSnapshotInfo = kv::Value::dictionary(
            {{"praises", kv::Value::dictionary({{"isPraise", "false"}, {"praiseCount", std::to_string(i % 8)}})},
             {"comments", kv::Value::dictionary({{"comments", comments}})}});
        list.push_back(r);
    }
    return list;
}

kv::FriendFeedinfoViewController& circle() {
    static auto page = [] {
        home();
        auto c = kv::FriendFeedinfoViewController::init();
        c->allBaskExhibitionDArr = snapshots();
        return c;
    }();
    return *page;
}

void BM_FriendCircleHeights(benchmark::State& state) {
    auto& c = circle();
    for (auto _ : state) {
        double total = 0;
        for (long row = 1; row <= 100; ++row) total += c.snapshotRowHeight(row);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FriendCircleHeights)->Unit(benchmark::kMillisecond);

// The same measurements through one cell kept for the whole pass.
void BM_FriendCircleHeightsOneCell(benchmark::State& state) {
    auto& c = circle();
    auto measure = kv::AllBaskExhibitionCell::fromNib();
    for (auto _ : state) {
        double total = 0;
        for (long row = 1; row <= 100; ++row) {
            const auto layout = kv::FriendFeedinfoViewController::snapshotLayout(*c.allBaskExhibitionDArr[row - 1], *measure);
            total += layout.collapseHeight + kv::BaskCommentCell::cellBaskHeightForComment(c.commentData(row, false));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_FriendCircleHeightsOneCell)->Unit(benchmark::kMillisecond);

}  // namespace

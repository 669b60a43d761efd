// A member's share circle: a page of five posts with six praisers and 20
// emoticon comments each. Every height query lays out every comment text
// again, and a row is rebuilt from its record each time it is shown; these
// measure both, as a table reload asks them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "Personal/OtherCommuntiyViewController.h"
#include "Shell/UserModel.h"

namespace {

kv::bench::BenchHome& home() { return kv::bench::home("circle"); }

std::vector<std::shared_ptr<kv::SharingCommunityModel>> page() {
    std::vector<std::shared_ptr<kv::SharingCommunityModel>> posts;
    for (int p = 0; p < 5; ++p) {
        auto post = std::make_shared<kv::SharingCommunityModel>();
        post->_type = p % 2 ? "WISH" : "SHA";
        post->snapTitle = "九成新儿童自行车";
        post->content = "孩子长大了，送给需要的小朋友";
        post->userid = "10002";
        post->isPraise = "false";
        post->praiseCount = "8";
        post->commentCount = "20";
        for (int i = 0; i < 6; ++i)
            post->userInfos.push_back(kv::Value::dictionary({{"userid", std::to_string(20000 + i)}, {"usr_img", ""}}));
        for (int c = 0; c < 20; ++c)
            post->postComments.push_back(kv::Value::dictionary(
                {{"content", "好东西[face101]，谢谢分享[face1" + std::to_string(10 + c % 20) + "]还在吗？周末可以来拿"},
                 {"true_name", "阿梅"},
                 {"userid", "10010"},
                 {"createTm", "20241203100000000"}}));
        posts.push_back(post);
    }
    return posts;
}

// The circle with a page already shown, its rows built on demand.
class Circle : public kv::OtherCommuntiyViewController {
  public:
    void show(std::vector<Post> posts) {
        view();
        sharingList_ = std::move(posts);
    }
    std::shared_ptr<kv::TableViewCell> row(long index) { return cellForRow(*shareTableView_, {0, index}); }
};

void BM_CircleRowHeights(benchmark::State& state) {
    home();
    const auto posts = page();
    for (auto _ : state) {
        double total = 0;
        for (const auto& post : posts) total += kv::OtherCommuntiyViewController::rowHeight(*post);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(posts.size()));
}
BENCHMARK(BM_CircleRowHeights)->Unit(benchmark::kMillisecond);

void BM_CircleRowBuilds(benchmark::State& state) {
    home();
    kv::UserModel::sharedUser()->setUserId(std::string("10001"));
    auto circle = std::make_shared<Circle>();
    circle->otherUserId = "10002";
    const auto posts = page();
    circle->show(posts);
    for (auto _ : state) {
        for (long i = 0; i < static_cast<long>(posts.size()); ++i) benchmark::DoNotOptimize(circle->row(i));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(posts.size()));
}
BENCHMARK(BM_CircleRowBuilds)->Unit(benchmark::kMillisecond);

}  // namespace

// Parsing a typical service answer and reading it by key path.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/Json.h"

namespace {

// A list answer of about 100 KB shaped like the service's: an envelope with
// "res.list" holding item records.
std::string serviceAnswer() {
    std::string s = R"({"flg":1,"msg":"成功","res":{"total":"240","list":[)";
    int i = 0;
    // Only whole records are added, so the text passes 100 KB by less than one record and the
    // closing brackets.
    while (s.size() < 100 * 1024) {
        if (i) s += ',';
        s += R"({"shareId":")" + std::to_string(100000 + i) +
             R"(","title":"九成新儿童自行车，送给需要的小朋友",)"
             R"("userId":")" +
             std::to_string(5000 + i) + R"(","nickName":"分享者)" + std::to_string(i) +
             R"(","state":2,"praiseNum":)" + std::to_string(i % 17) +
             R"(,"imgs":[{"url":"http://img.example/a.jpg","w":640,"h":480}],"price":12.5,"address":null,)"
             R"("createTime":"20141203101520123","user":{"level":3,"head":"http://img.example/h.png"}})";
        ++i;
    }
    // Closes the list, then res, then the envelope opened in the first line.
    s += "]}}";
    return s;
}

void BM_ParseServiceAnswer(benchmark::State& state) {
    const std::string text = serviceAnswer();
    for (auto _ : state) {
        auto v = kv::parseJSON(text);
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseServiceAnswer)->Unit(benchmark::kMicrosecond);

void BM_Read1000KeyPaths(benchmark::State& state) {
    // Parsed before the timed loop, so only the key path reads are measured.
    const kv::Value v = *kv::parseJSON(serviceAnswer());
    const std::size_t n = v.valueForKeyPath("res.list").size();
    std::vector<std::string> paths;
    for (int i = 0; i < 1000; ++i) {
        const char* leaf[] = {"title", "user.level", "imgs.0.url", "praiseNum"};
        // Steps of seven spread the reads over the list, and the remainder keeps the index inside
        // it. With 300 records, i = 50 gives 350 % 300 = 50 and leaf 2, so
        // "res.list.50.imgs.0.url".
        paths.push_back("res.list." + std::to_string(static_cast<std::size_t>(i * 7) % n) + "." +
                        leaf[i % 4]);
    }
    for (auto _ : state) {
        std::size_t found = 0;
        // Adds one for each path that leads to a value. The four leaves exist in each record, so
        // the lookups go the whole way down.
        for (const auto& p : paths) found += !v.valueForKeyPath(p).isNil();
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * paths.size()));
}
BENCHMARK(BM_Read1000KeyPaths)->Unit(benchmark::kMicrosecond);

}  // namespace

// The API client against the loopback server, in one run:
// - a multipart POST round trip through NetController against the same POST
//   made with plain libcurl (goal: at most 1.2 times as long);
// - reading a list answer of 200 shares (parse, envelope, nulls, mapping into
//   records) against parsing the same bytes alone with the JSON library
//   (goal: at most 1.5 times as long).
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "../tests/support/ApiServer.h"
#include "GoalReporter.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/RecordRegistry.h"
#include "foundation/Json.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"

namespace {

using kv::Value;

// Points at a local of main, which sets it before the benchmarks run, so it must not be read
// outside them. The plain libcurl benchmark takes its address from here, while NetController gets
// the same base address through setApiBaseAddress; this keeps both clients on one server.
kv::test::ApiServer* server = nullptr;

// Both POST benchmarks take their form fields from here, so a change to the fields alters both
// sides of the ratio alike.
Value postParameters() {
    return Value::dictionary({{"userId", "10001"},
                              {"id", "4711"},
                              {"reason", "我很需要这本书，谢谢分享！"},
                              {"name", "小林"},
                              {"phone", "13800000000"},
                              {"address", "上海市浦东新区世纪大道100号"}});
}

void BM_PostThroughNetController(benchmark::State& state) {
    auto net = kv::NetController::sharedNetController();
    const Value parameters = postParameters();
    for (auto _ : state) {
        // postType answers through the callback, so the iteration turns the main run loop until
        // done is set. Without that wait only the start of a request would be timed, not the round
        // trip.
        bool done = false;
        net->postType(kv::ApiType::ApplyForShare, parameters,
                      [&done](const std::shared_ptr<kv::NetConnection>& operation, const kv::MappedValue&) {
                          // A failed request ends the process, because a quick failure would
                          // otherwise be counted as a fast round trip and improve the ratio.
                          if (operation->error()) std::abort();
                          done = true;
                      });
        kv::RunLoop::main().runUntil([&] { return done; }, 10);
    }
}

// libcurl ends a transfer with a write error when the callback returns another number than the
// bytes it was given, so the full size is reported although nothing is kept. With no callback at
// all libcurl would print the answer to stdout.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

void BM_PostWithPlainCurl(benchmark::State& state) {
    // One handle serves the whole loop, so libcurl can reuse its connection from one POST to the
    // next, which the keepConnections option in main is there for.
    CURL* easy = curl_easy_init();
    const std::string url = server->baseUrl() + server->pathOfType(kv::ApiType::ApplyForShare);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
    // The star turns proxies off for every host, so a proxy set in the environment cannot get
    // between the client and the loopback server.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_slist* headers = nullptr;
    // The entry "Expect:" without a value removes a header instead of sending one: libcurl may
    // otherwise announce a larger POST with "Expect: 100-continue" and wait for the server's
    // consent, which would distort the time.
    for (const char* line :
         {"imei: 0", "token: 0", "platform: iphone", "model: x86_64", "appVer: 1.0.0", "phoneSys: Linux",
          "phoneSysVer: 6", "phone: x86_64", "userId: 10001", "Expect:"}) {
        headers = curl_slist_append(headers, line);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    Value parameters = postParameters();
    // One more field than postParameters gives, with an empty text. It is added before the loop,
    // so only sending it is timed.
    parameters.set("ticket", "");
    for (auto _ : state) {
        // The form is built inside the timed loop on purpose: NetController also starts from plain
        // parameters in each iteration, so the baseline has to pay for building its body too.
        curl_mime* mime = curl_mime_init(easy);
        for (const auto& [name, value] : parameters.asDictionary()) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, name.c_str());
            // The length is passed, so the text need not end in a zero byte, and libcurl copies
            // the bytes into the part.
            curl_mime_data(part, value.asString().data(), value.asString().size());
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
        if (curl_easy_perform(easy) != CURLE_OK) std::abort();
        // The form has to live until curl_easy_perform returns. The next iteration sets a new one
        // before the handle is used again.
        curl_mime_free(mime);
    }
    // The handle only refers to the header list and does not copy it, so the list is freed after
    // the last transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
}

// A share record as the list screens map it.
struct BenchShare : kv::Record {
    // These names must agree with the texts registered in main. Three of them, itemLocalID,
    // createTime and firstImageUrl, have other names in the answer and are reached through
    // shareMapping.
    std::string itemLocalID, title, story, createTime, firstImageUrl, state, whoPays, cityName;
    long praiseNum = 0;
    long commentNum = 0;
    Value isFaceToFaceShareInHelpList;
    Value address;
};

// Builds rows that mix texts, numbers, nulls and a nested dictionary, and that also carry keys
// BenchShare has no member for, such as userId and usr_img. The numbers follow the index: row 20
// gets praiseNum 3, commentNum 0 and isOrder 0.
std::string shareListAnswer(int count) {
    Value list = Value::array();
    for (int i = 0; i < count; ++i) {
        list.append(Value::dictionary({
            {"id", std::to_string(100000 + i)},
            {"title", "闲置的儿童绘本一套，九成新"},
            {"story", "孩子长大了，这些书希望送给需要的小朋友，包邮到家。"},
            {"createTm", "20240101120000000"},
            {"fisrtImgUrl", "sha/2024/01/w_abcdef.jpg"},
            {"state", "1"},
            {"whoPays", "1"},
            {"praiseNum", i % 17},
            {"commentNum", i % 5},
            {"isOrder", i % 2},
            {"cityName", Value::null()},
            {"address",
             Value::dictionary(
                 {{"provinceName", "上海市"}, {"cityName", "上海市"}, {"districtName", Value::null()}})},
            {"userId", "10001"},
            {"username", "13800000000"},
            {"usr_img", ""},
        }));
    }
    Value envelope =
        Value::dictionary({{"flg", 1}, {"msg", ""}, {"res", Value::dictionary({{"list", list}})}});
    return *kv::writeJSON(envelope);
}

// Leads from a key of the answer to a member name, with "@modelClassName" naming the class
// registered in main. Being static, it is built on the first call only, and the returned reference
// stays valid afterwards.
const Value& shareMapping() {
    static const Value mapping = Value::dictionary({{"@modelClassName", "BenchShare"},
                                                    {"id", "itemLocalID"},
                                                    {"createTm", "createTime"},
                                                    {"fisrtImgUrl", "firstImageUrl"}});
    return mapping;
}

void BM_ReadAndMapShareList(benchmark::State& state) {
    const std::string answer = shareListAnswer(200);
    for (auto _ : state) {
        auto parsed = kv::NetConnection::parseAnswer(answer);
        if (!parsed || (*parsed)["flg"].integerValue() != 1) std::abort();
        kv::MappedValue shares =
            kv::NetConnection::mappingData(parsed->valueForKeyPath("res.list"), shareMapping(), nullptr);
        // Together with the flg check above, this keeps a failed or partial mapping from passing
        // as a fast one.
        if (shares.elements().size() != 200) std::abort();
        benchmark::DoNotOptimize(shares);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

// Parses a text built by the same call as in the mapping benchmark, so the two differ only in the
// work done on it.
void BM_ParseShareListWithJsonLibraryAlone(benchmark::State& state) {
    const std::string answer = shareListAnswer(200);
    for (auto _ : state) {
        auto document = nlohmann::json::parse(answer);
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * answer.size()));
}

// Wall time is needed for both POST benchmarks, since much of a round trip is spent waiting, which
// CPU time would leave out.
BENCHMARK(BM_PostThroughNetController)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_PostWithPlainCurl)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ReadAndMapShareList)->MinTime(0.5);
BENCHMARK(BM_ParseShareListWithJsonLibraryAlone)->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    char home[] = "/tmp/kovanto-bench-XXXXXX";
    // mkdtemp replaces the six X in place, so home holds the real folder name from here on, both
    // for setPath and for the removal at the end.
    if (!mkdtemp(home)) return 1;
    kv::AppHome::setPath(home);
    // Must come before the benchmarks run, because shareMapping refers to the class only by the
    // text "BenchShare".
    kv::RecordRegistry::shared().registerClass<BenchShare>(
        "BenchShare", "DonationModel", [](kv::RecordClassBuilder<BenchShare>& c) {
            c.text("itemLocalID", &BenchShare::itemLocalID);
            c.text("title", &BenchShare::title);
            c.text("story", &BenchShare::story);
            c.text("createTime", &BenchShare::createTime);
            c.text("firstImageUrl", &BenchShare::firstImageUrl);
            c.text("state", &BenchShare::state);
            c.text("whoPays", &BenchShare::whoPays);
            c.text("cityName", &BenchShare::cityName);
            c.integer("praiseNum", &BenchShare::praiseNum);
            c.integer("commentNum", &BenchShare::commentNum);
            c.number("isFaceToFaceShareInHelpList", &BenchShare::isFaceToFaceShareInHelpList);
            c.dictionary("address", &BenchShare::address);
        });

    // Kept connections, as a service keeps them for a client that sends often.
    kv::test::ApiServer::Options serverOptions;
    serverOptions.keepConnections = true;
    kv::test::ApiServer loopback(serverOptions);
    if (!loopback.start()) return 1;
    server = &loopback;
    kv::NetController::setApiBaseAddress(loopback.baseUrl());

    kv::bench::runWithGoals(argc, argv, [](kv::bench::GoalReporter& goals) {
        goals.ratio("POST round trip, NetController / plain libcurl (goal <= 1.2)", "BM_PostThroughNetController",
                    "BM_PostWithPlainCurl");
        goals.ratio("200-share answer, read and map / JSON parse alone (goal <= 1.5)", "BM_ReadAndMapShareList",
                    "BM_ParseShareListWithJsonLibraryAlone");
    });
    std::error_code ignored;
    // With an error code passed, a failed removal is not thrown, so a leftover folder does not
    // change the exit code.
    std::filesystem::remove_all(home, ignored);
    return 0;
}

// 1,000 received chat messages from the bytes a server sends: libxml2's push
// parser alone, the stream parser, and the whole arrival (parse, the
// main-queue hop, the MessageHistory rows of the burst in one transaction and
// the sender's MyFriends count) with the share of each step; beside it 1,000 plain sqlite3 inserts in one
// transaction, and the floor: libxml2 reading the bodies and plain sqlite3
// storing them in one transaction (goal: the arrival at most 2 times that).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Community/XMPPDelegate.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Friends/FriendListUserModel.h"
#include "Shell/UserModel.h"
#include "chat/XMPPParser.h"
#include "foundation/Dispatch.h"
#include "foundation/Paths.h"
#include "BenchHome.h"
#include "GoalReporter.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "foundation/UserDefaults.h"

namespace {

constexpr int kMessages = 1000;
using Clock = std::chrono::steady_clock;

kv::bench::BenchHome& home() { return kv::bench::home("chat"); }

const std::string kOpen =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "from='localhost' id='bench' version='1.0'>";

// As Prosody sends them (attribute order and language included).
const std::string& messages() {
    static const std::string bytes = [] {
        std::string s;
        for (int i = 0; i < kMessages; ++i)
            s += "<message type='chat' to='member@localhost' from='friend@localhost/phone' xml:lang='en'><body>"
                 "你好，这件衣服还在吗？[face101] #" +
                 std::to_string(i) + "</body></message>";
        return s;
    }();
    return bytes;
}

void BM_Libxml2PushParserAlone(benchmark::State& state) {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
                            int, const xmlChar**) {};
    sax.endElementNs = [](void*, const xmlChar*, const xmlChar*, const xmlChar*) {};
    sax.characters = [](void*, const xmlChar*, int) {};
    for (auto _ : state) {
        xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
        xmlParseChunk(ctxt, kOpen.data(), static_cast<int>(kOpen.size()), 0);
        xmlParseChunk(ctxt, messages().data(), static_cast<int>(messages().size()), 0);
        xmlFreeParserCtxt(ctxt);
    }
    state.counters["per_message_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kMessages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Libxml2PushParserAlone)->Unit(benchmark::kMillisecond);

void BM_StreamParser(benchmark::State& state) {
    for (auto _ : state) {
        kv::XMPPParser parser;
        parser.feed(kOpen);
        auto events = parser.feed(messages());
        benchmark::DoNotOptimize(events);
    }
    state.counters["per_message_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kMessages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StreamParser)->Unit(benchmark::kMillisecond);

// Parse, hop to the main queue as the stream's callbacks do, then the session
// stores the rows of what one read brought and counts them in the sender's
// friend row.
void BM_ArrivalThroughTheSession(benchmark::State& state) {
    home();
    kv::RunLoop::main().useManualClock();
    auto db = kv::ShareDatabaseManager::sharedDBManager();
    db->insert("User", kv::Value::dictionary({{"userId", "7"}, {"ticket", "T"}, {"loginName", "member"},
                                              {"xmppServerAddress", "localhost:5222"}}));
    kv::UserDefaults::standard()->setObject(kv::Value("member"), kv::kUserDefaultCachedLoginNameKey);
    kv::FriendListUserModel friendRow;
    friendRow.setUserId("31");
    friendRow.jidStr = "FRIEND@localhost";
    friendRow.true_name = "朋友";
    friendRow.masterUserId = "7";
    friendRow.unreadMessageCount = "0";
    friendRow.insertOrUpdateInDatabase();
    auto session = kv::XMPPDelegate::shared();
    Clock::duration parse{}, store{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        kv::XMPPParser parser;
        parser.feed(kOpen);
        auto events = parser.feed(messages());
        const auto t1 = Clock::now();
        std::vector<kv::XMLElementPtr> burst;
        burst.reserve(events.size());
        for (const auto& e : events)
            if (e.element) burst.push_back(e.element);
        kv::dispatch::main([session, burst = std::move(burst)] { session->archiveMessages(burst); });
        kv::RunLoop::main().runUntilIdle();
        const auto t2 = Clock::now();
        parse += t1 - t0;
        store += t2 - t1;
        state.PauseTiming();
        db->executeDeleteSQLString("delete from MessageHistory");
        state.ResumeTiming();
    }
    const double total = static_cast<double>((parse + store).count());
    state.counters["parse_share"] = total ? static_cast<double>(parse.count()) / total : 0;
    state.counters["store_and_count_share"] = total ? static_cast<double>(store.count()) / total : 0;
    state.counters["per_message_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kMessages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    kv::resetAllSingletons();
}
// Run as long as its baseline is: a member feels a burst on a session that is
// already warm, and a fixed five iterations gave the first, cold one (its
// statements prepared, its pages read) a fifth of the figure.
BENCHMARK(BM_ArrivalThroughTheSession)->Unit(benchmark::kMillisecond);

// A plain MessageHistory table beside the app's database, and its insert.
struct PlainStore {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    PlainStore() {
        const std::string path = home().path + "/plain.sqlite";
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "create table if not exists MessageHistory (isOutGoing INTEGER, timeStamp TEXT, messageBody "
                     "TEXT, masterUserId TEXT, userJidStr TEXT, chatWithUserJidStr TEXT, messageId INTEGER PRIMARY KEY)",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db,
                           "insert into MessageHistory (isOutGoing, timeStamp, messageBody, masterUserId, userJidStr, "
                           "chatWithUserJidStr) values (0, ?, ?, '7', 'friend@localhost', 'friend@localhost')",
                           -1, &insert, nullptr);
    }
    ~PlainStore() {
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
    // One transaction for all of them.
    void store(const std::vector<std::string>& bodies) {
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            const std::string ts = std::to_string(20261212000000000LL + static_cast<long long>(i));
            sqlite3_bind_text(insert, 1, ts.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, bodies[i].c_str(), static_cast<int>(bodies[i].size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    }
    void clear() { sqlite3_exec(db, "delete from MessageHistory", nullptr, nullptr, nullptr); }
};

void BM_PlainSqliteInserts(benchmark::State& state) {
    PlainStore plain;
    const std::vector<std::string> bodies(kMessages, "你好，这件衣服还在吗？[face101]");
    for (auto _ : state) {
        plain.store(bodies);
        state.PauseTiming();
        plain.clear();
        state.ResumeTiming();
    }
    state.counters["per_message_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kMessages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainSqliteInserts)->Unit(benchmark::kMillisecond);

// The floor of an arrival: libxml2 reads each message's body out of the
// bytes, and plain sqlite3 stores them in one transaction.
struct BodyReader {
    std::vector<std::string> bodies;
    bool inBody = false;
};

void BM_Libxml2AndPlainInsertsInOneTransaction(benchmark::State& state) {
    PlainStore plain;
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = [](void* user, const xmlChar* name, const xmlChar*, const xmlChar*, int, const xmlChar**,
                            int, int, const xmlChar**) {
        auto* reader = static_cast<BodyReader*>(user);
        if (std::strcmp(reinterpret_cast<const char*>(name), "body") == 0) {
            reader->inBody = true;
            reader->bodies.emplace_back();
        }
    };
    sax.endElementNs = [](void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
        static_cast<BodyReader*>(user)->inBody = false;
    };
    sax.characters = [](void* user, const xmlChar* text, int length) {
        auto* reader = static_cast<BodyReader*>(user);
        if (reader->inBody) reader->bodies.back().append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
    };
    for (auto _ : state) {
        BodyReader reader;
        xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, &reader, nullptr, 0, nullptr);
        xmlParseChunk(ctxt, kOpen.data(), static_cast<int>(kOpen.size()), 0);
        xmlParseChunk(ctxt, messages().data(), static_cast<int>(messages().size()), 0);
        xmlFreeParserCtxt(ctxt);
        if (reader.bodies.size() != static_cast<std::size_t>(kMessages)) state.SkipWithError("a body went missing");
        plain.store(reader.bodies);
        state.PauseTiming();
        plain.clear();
        state.ResumeTiming();
    }
    state.counters["per_message_us"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kMessages, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Libxml2AndPlainInsertsInOneTransaction)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return kv::bench::runWithGoals(argc, argv, [](kv::bench::GoalReporter& goals) {
        goals.ratio("1,000 messages, arrival through the session / libxml2 + plain inserts in one transaction "
                    "(goal <= 2)",
                    "BM_ArrivalThroughTheSession", "BM_Libxml2AndPlainInsertsInOneTransaction");
    });
}

#include "FuzzSupport.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Clock.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"

// Fontconfig keeps its configuration for the life of the process, as the tests know too.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

#ifdef KV_LIBFUZZER
// The sanitizer's allocator gives freed pages back to the system every few
// seconds, and the next inputs fault them in again one by one: for the targets
// that make many views per input that was a third of the run. The fuzz
// programs keep them.
// It also keeps the call stack of every allocation, each distinct one for the
// life of the process: the web page's recursive style code makes new ones
// from input to input, so the store grew by hundreds of megabytes and finding
// a stack in it took a fifth of the run. Five frames name the place; a
// reproducer replayed by the tests shows the whole stack. Freed memory is
// held back for 16 MB instead of 256: the next input's allocations reuse
// memory still in the cache.
extern "C" const char* __asan_default_options() {
    return "allocator_release_to_os_interval_ms=-1:malloc_context_size=5:quarantine_size_mb=16";
}
#endif

namespace kv::fuzz {

namespace {

std::string& home() {
    static std::string path;
    return path;
}

// One manual clock for the whole run, put back at its start for every input:
// a clock installed is kept for the life of the process, so a new one per
// input would leave memory behind each time, and libFuzzer then stops for a
// leak check after every input.
constexpr double kClockStart = 1'700'000'000.0;

const std::shared_ptr<ManualClock>& manualClock() {
    static const auto clock = std::make_shared<ManualClock>(kClockStart);
    return clock;
}

void useTheManualClock() {
    manualClock()->set(kClockStart);
    installClock(manualClock());
}

void removeHome() {
    std::error_code ec;
    if (!home().empty()) std::filesystem::remove_all(home(), ec);
}

}  // namespace

void setUpProcess() {
    if (!home().empty()) return;
    // In memory where the system has such a folder: the targets that store
    // rows would otherwise wait for the disk at every commit.
    std::error_code ec;
    const bool inMemory = std::filesystem::is_directory("/dev/shm", ec);
    std::string pattern = std::string(inMemory ? "/dev/shm" : "/tmp") + "/kovanto-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    home() = made ? made : "/tmp";
    AppHome::setPath(home());
    std::atexit(removeHome);
    setLogLevel(LogLevel::Error);
    useTheManualClock();
}

void warmUp(std::string_view name, int (*one)(const std::uint8_t*, std::size_t)) {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(KV_FUZZ_SEEDS) / name, ec)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        one(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
}

namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

void warmUpTexts(int (*one)(const std::uint8_t*, std::size_t)) {
    const auto feed = [one](const std::string& text) {
        one(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    // Short texts: the targets lay out only texts of a message's length.
    std::string text;
    for (char32_t c = 0x20; c < 0x30000; c += (c < 0x3000 ? 7 : 61)) {
        if (c >= 0xD800 && c < 0xE000) continue;
        appendUtf8(text, c);
        if (text.size() > 200) {
            feed(text);
            text.clear();
        }
    }
    feed(text);
    for (int face = 0; face < 1000; face += 10) {
        text.clear();
        for (int i = face; i < face + 10; ++i) {
            char token[16];
            std::snprintf(token, sizeof token, "[face%03d]", i);
            text += token;
        }
        feed(text);
    }
}

namespace {

struct KeptFile {
    std::string bytes;
    struct timespec changed = {};
};

std::map<std::string, KeptFile>& keptFiles() {
    static std::map<std::string, KeptFile> files;
    return files;
}

// A kept database: a connection of our own to its file, its rows at keepHome()
// in memory, and the file's data version when they last matched, which
// moves when another connection (the code's) commits a change.
struct KeptDatabase {
    std::string path;
    sqlite3* file = nullptr;
    sqlite3* rows = nullptr;
    long long version = -1;
};

// Never destroyed: the connections live as long as the process, as the code's own do.
std::vector<KeptDatabase>& keptDatabases() {
    static auto* databases = new std::vector<KeptDatabase>;
    return *databases;
}

[[noreturn]] void databaseFailed(const KeptDatabase& db, const char* what) {
    // Going on would let the next inputs meet what this one stored.
    std::fprintf(stderr, "fuzz: %s %s: %s\n", what, db.path.c_str(), db.file ? sqlite3_errmsg(db.file) : "");
    std::abort();
}

long long dataVersion(const KeptDatabase& db) {
    sqlite3_stmt* stmt = nullptr;
    long long version = -1;
    if (sqlite3_prepare_v2(db.file, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        version = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return version;
}

void copyRows(sqlite3* to, sqlite3* from, const KeptDatabase& db) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) databaseFailed(db, "cannot copy the rows of");
    const int stepped = sqlite3_backup_step(backup, -1);
    if (sqlite3_backup_finish(backup) != SQLITE_OK || stepped != SQLITE_DONE)
        databaseFailed(db, "cannot copy the rows of");
}

bool isDatabaseFile(const std::string& file) {
    for (const KeptDatabase& db : keptDatabases())
        if (file.compare(0, db.path.size(), db.path) == 0) return true;  // with its journal
    return false;
}

bool& homeKept() {
    static bool kept = false;
    return kept;
}

struct timespec changedAt(const std::string& file) {
    struct stat info = {};
    if (stat(file.c_str(), &info) != 0) return {};
    return info.st_mtim;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

void writeBack(const std::string& file, KeptFile& kept) {
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(kept.bytes.data(), static_cast<std::streamsize>(kept.bytes.size()));
    }
    kept.changed = changedAt(file);
}

}  // namespace

void keepDatabase(const std::string& path) {
    KeptDatabase db{path};
    if (sqlite3_open_v2(path.c_str(), &db.file, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        databaseFailed(db, "cannot open");
    keptDatabases().push_back(db);
}

void keepHome() {
    namespace fs = std::filesystem;
    keptFiles().clear();
    homeKept() = true;
    for (KeptDatabase& db : keptDatabases()) {
        if (!db.rows && sqlite3_open(":memory:", &db.rows) != SQLITE_OK) databaseFailed(db, "no memory for");
        copyRows(db.rows, db.file, db);
        db.version = dataVersion(db);
    }
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(home(), ec)) {
        if (!entry.is_regular_file() || isDatabaseFile(entry.path().string())) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        KeptFile kept{{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
        kept.changed = changedAt(entry.path().string());
        keptFiles().emplace(entry.path().string(), std::move(kept));
    }
}

void restoreHome() {
    namespace fs = std::filesystem;
    if (!homeKept()) return;
    std::error_code ec;
    std::vector<fs::path> made;
    for (const auto& entry : fs::recursive_directory_iterator(home(), ec)) {
        const std::string file = entry.path().string();
        if (entry.is_regular_file() && !keptFiles().count(file) && !isDatabaseFile(file))
            made.push_back(entry.path());
    }
    for (const fs::path& file : made) fs::remove(file, ec);
    for (auto& [file, kept] : keptFiles()) {
        if (!sameTime(changedAt(file), kept.changed)) writeBack(file, kept);
    }
    for (KeptDatabase& db : keptDatabases()) {
        if (dataVersion(db) == db.version) continue;
        copyRows(db.file, db.rows, db);
        db.version = dataVersion(db);
    }
}

void settleAndReset() {
    RunLoop::main().advance(1);
    dispatch::resetForTests();
    resetAllSingletons();
    RunLoop::main().resetForTests();
    useTheManualClock();
}

}  // namespace kv::fuzz

#include "FuzzSupport.h"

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

void keepHome() {
    namespace fs = std::filesystem;
    keptFiles().clear();
    homeKept() = true;
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(home(), ec)) {
        if (!entry.is_regular_file()) continue;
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
        if (entry.is_regular_file() && !keptFiles().count(entry.path().string()))
            made.push_back(entry.path());
    }
    for (const fs::path& file : made) fs::remove(file, ec);
    for (auto& [file, kept] : keptFiles()) {
        if (!sameTime(changedAt(file), kept.changed)) writeBack(file, kept);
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

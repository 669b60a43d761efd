#include "FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/Clock.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"

// Fontconfig keeps its configuration for the life of the process, as the tests know too.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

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
    char pattern[] = "/tmp/kovanto-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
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

void settleAndReset() {
    RunLoop::main().advance(1);
    dispatch::resetForTests();
    resetAllSingletons();
    RunLoop::main().resetForTests();
    useTheManualClock();
}

}  // namespace kv::fuzz

#include "FuzzSupport.h"

#include <cstdlib>
#include <filesystem>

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
    RunLoop::main().useManualClock();
}

void settleAndReset() {
    RunLoop::main().advance(1);
    dispatch::resetForTests();
    resetAllSingletons();
    RunLoop::main().resetForTests();
    RunLoop::main().useManualClock();
}

}  // namespace kv::fuzz

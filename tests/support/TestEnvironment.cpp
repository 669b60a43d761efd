/*
 * Gives each test its own home folder and resets the shared platform state afterwards, through a
 * GoogleTest listener. The listener runs before the fixture is constructed and after it is
 * destroyed, so fixtures can use the home throughout. The folder's path lives in one static
 * string, which is empty between tests.
 */
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ShotLayout.h"
#include "foundation/ClockSteps.h"
#include "foundation/Dispatch.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"

namespace kv::test {

namespace {

std::string& homeSlot() {
    static std::string home;
    return home;
}

void removeHome() {
    if (homeSlot().empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(homeSlot(), ec);
    homeSlot().clear();
}

class CleanPlatform final : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/kovanto-test-XXXXXX";
        const char* made = mkdtemp(pattern);
        homeSlot() = made ? made : "";
        AppHome::setPath(homeSlot());
        RunLoop::main().useManualClock();
    }

    void OnTestEnd(const testing::TestInfo&) override {
        endShotLayoutCheck();
        // Queued work first (a worker may hold a shared instance), then the
        // singletons, then the run loop, so whatever their destructors post is dropped too.
        dispatch::resetForTests();
        resetAllSingletons();
        clock_steps::setBeforeMove(nullptr);
        RunLoop::main().resetForTests();
        resetLogForTests();
        AppHome::setPath("");
        // The folder goes last, after the singletons that may still use it are destroyed.
        removeHome();
    }
};

}  // namespace

const std::string& testHome() {
    return homeSlot();
}

std::string outputDirectory() {
    const char* env = std::getenv("KV_TEST_OUTPUT");
    // A variable that is set but empty counts as unset.
    std::string dir = env && *env ? env : "test-output";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

void installCleanPlatform() {
    // The listener list takes ownership of the object.
    testing::UnitTest::GetInstance()->listeners().Append(new CleanPlatform);
    installShotLayoutCheck();
}

}  // namespace kv::test

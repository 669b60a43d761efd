// Shared bits of the UI tests: a fixture with the manual clock, a stand-in
// window that keeps a first responder, pixel reading and the output folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/RunLoop.h"
#include "media/Bitmap.h"
#include "ui/View.h"

namespace kv::testing {

// Where tests write pictures to look at: $KV_TEST_OUTPUT, else ./test-output.
inline std::string outputPath(const std::string& name) {
    const char* dir = std::getenv("KV_TEST_OUTPUT");
    std::string base = dir && *dir ? dir : "test-output";
    return base + "/ui/" + name;
}

// Just enough of a window for the view core: it is a window and keeps the
// first responder.
class TestWindow : public View {
  public:
    using View::View;
    bool isWindow() const override { return true; }
    Responder* windowFirstResponder() const override { return first_; }
    bool setWindowFirstResponder(Responder* responder) override {
        first_ = responder;
        return true;
    }

  private:
    Responder* first_ = nullptr;
};

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().resetForTests();
        View::resetUpdateCycleForTests();
        RunLoop::main().useManualClock();
    }
    void TearDown() override {
        RunLoop::main().resetForTests();
        View::resetUpdateCycleForTests();
    }
    // One turn of the main loop: posted work (the layout pass) runs.
    static void runTurn() { RunLoop::main().runUntilIdle(); }
};

inline bool near(const Rgba8& c, const Rgba8& want, int tolerance = 8) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance && std::abs(c.a - want.a) <= tolerance;
}

inline ::testing::AssertionResult pixelIs(const Bitmap& bitmap, int x, int y, Rgba8 want, int tolerance = 8) {
    Rgba8 c = bitmap.colorAt(x, y);
    if (near(c, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "pixel (" << x << ", " << y << ") is rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b)
           << ", " << int(c.a) << "), want rgba(" << int(want.r) << ", " << int(want.g) << ", " << int(want.b)
           << ", " << int(want.a) << ")";
}

inline constexpr Rgba8 kRed{255, 0, 0, 255};
inline constexpr Rgba8 kBlue{0, 0, 255, 255};
inline constexpr Rgba8 kWhite{255, 255, 255, 255};
inline constexpr Rgba8 kBlack{0, 0, 0, 255};
inline constexpr Rgba8 kClear{0, 0, 0, 0};

}  // namespace kv::testing

// What the member did stays done for the run: the real app, driven by a
// script as a finger drives it (tests/sandbox/roads), against the sandbox the
// tours use. Each road does something and then reads the screen that shows
// it: an application, a follow, a saved avatar.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../../support/TestEnvironment.h"
#include "media/Bitmap.h"
#include "ui/Image.h"

namespace kv::test {
namespace {

const std::string kSource = KV_SOURCE_DIR;

struct Road {
    int exitCode = -1;
    std::string shots;  // where its screenshots and sandbox.log are
    std::string output;
};

// Runs tests/sandbox/roads/NAME.script with the tours' runner: its own
// sandbox and store, a fresh home, every step as a finger takes it.
Road drive(const std::string& name) {
    Road road;
    const std::string out = testHome() + "/roads";
    road.shots = out + "/tours/" + name;
    const std::string log = testHome() + "/" + name + ".out";
    const std::string command = "env -u KV_TEST_OUTPUT bash " + kSource + "/tests/tours/run-tour.sh " +
                                KOVANTO_PROGRAM + " " + KOVANTO_SANDBOX_PROGRAM + " " + kSource +
                                "/tests/support/sandbox-data " + kSource + "/tests/support/photos " + out + " " +
                                kSource + "/tests/sandbox/roads/" + name + ".script >" + log + " 2>&1";
    const int status = std::system(command.c_str());
    road.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    road.output = text.str();
    return road;
}

std::size_t linesWith(const std::string& file, const std::string& what) {
    std::ifstream in(file);
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) count += line.find(what) != std::string::npos;
    return count;
}

// The mean difference of two shots' channels within a square of points.
double difference(const Image& a, const Image& b, int x, int y, int side) {
    const Bitmap& first = a.bitmap();
    const Bitmap& second = b.bitmap();
    double sum = 0;
    int count = 0;
    for (int py = y * 2; py < (y + side) * 2; ++py)
        for (int px = x * 2; px < (x + side) * 2; ++px) {
            const Rgba8 p = unpremultipliedColor(first.pixel(px, py));
            const Rgba8 q = unpremultipliedColor(second.pixel(px, py));
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            count += 3;
        }
    return count ? sum / count : 0;
}

bool hasColour(const Image& shot, int x, int y, int side, bool (*wanted)(const Rgba8&)) {
    for (int py = y * 2; py < (y + side) * 2; ++py)
        for (int px = x * 2; px < (x + side) * 2; ++px)
            if (wanted(unpremultipliedColor(shot.bitmap().pixel(px, py)))) return true;
    return false;
}

// 立即申请 → the reason → the address → ✓: back on the detail, it reads
// "已经申请" (the road's last wait-for), not 立即申请 again.
TEST(Remembered, AnAcceptedCalendarApplicationIsAppliedOnItsDetail) {
    const Road road = drive("calendar-application");
    ASSERT_EQ(road.exitCode, 0) << road.output;
    EXPECT_EQ(linesWith(road.shots + "/sandbox.log", "/api/activity/calendarApply "), 1u);
}

// 关注 on a fan's row: the follows list then holds her (the road waits for her name there).
TEST(Remembered, AFollowedFanIsInTheFollowsList) {
    const Road road = drive("follow");
    ASSERT_EQ(road.exitCode, 0) << road.output;
    EXPECT_EQ(linesWith(road.shots + "/sandbox.log", "/api/member/follow "), 1u);
}

// A picked photo saved as the avatar: the personal centre, reloaded from the
// service after the save, pictures the new avatar, not the old "林".
TEST(Remembered, ASavedAvatarIsTheOneTheCentreShows) {
    const Road road = drive("avatar");
    ASSERT_EQ(road.exitCode, 0) << road.output;
    EXPECT_EQ(linesWith(road.shots + "/sandbox.log", "/api/user/profile "), 1u);
    const ImagePtr before = Image::fromFile(road.shots + "/01-centre-before.png");
    const ImagePtr after = Image::fromFile(road.shots + "/03-centre-after.png");
    ASSERT_TRUE(before && after);
    // The avatar (the head button's picture) changed, and to the picked photo of
    // books with green and blue spines, not to the pink placeholder of a picture
    // that never came.
    EXPECT_GT(difference(*before, *after, 30, 95, 50), 20.0);
    EXPECT_TRUE(hasColour(*after, 30, 95, 50, [](const Rgba8& p) { return p.g > p.r + 40 || p.b > p.r + 40; }));
}

}  // namespace
}  // namespace kv::test

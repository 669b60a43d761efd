// The slot machine on the manual clock: where each reel stops after one and
// after ten spins, the order the reels stop in, the rows each slides, and
// two machines spinning at once.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Rewards/RunGameMachine.h"
#include "foundation/RunLoop.h"
#include "ui/Animation.h"

namespace kv {
namespace {

class Icons : public RunGameMachineDataSource, public RunGameMachineDelegate {
  public:
    explicit Icons(std::size_t count) : count_(count) {}
    std::size_t numberOfSlotsInSlotMachine(RunGameMachine&) override { return 3; }
    std::vector<ImagePtr> iconsForSlotsInSlotMachine(RunGameMachine&) override {
        return std::vector<ImagePtr>(count_, nullptr);
    }
    void slotMachineWillStartSliding(RunGameMachine&) override { ++starts; }
    void slotMachineDidEndSliding(RunGameMachine&) override { ++ends; }
    int starts = 0;
    int ends = 0;

  private:
    std::size_t count_;
};

class SlotMachine : public ::testing::Test {
  protected:
    void SetUp() override { RunLoop::main().useManualClock(); }
    std::shared_ptr<RunGameMachine> machine(Icons& icons) {
        auto made = std::make_shared<RunGameMachine>(Rect{0, 0, 270, 150});
        made->setDataSource(&icons);
        made->setDelegate(&icons);
        return made;
    }
    // Spins and lets the clock run until the machine is idle again.
    static void spin(RunGameMachine& m, std::vector<std::size_t> stops) {
        m.setSlotResults(std::move(stops));
        m.startSliding();
        for (int i = 0; i < 100 && m.isSliding(); ++i) RunLoop::main().advance(0.5);
    }
};

TEST_F(SlotMachine, EachReelStopsOnItsIconAfterOneAndAfterTenSpins) {
    Icons icons(5);
    auto m = machine(icons);
    for (std::size_t reel = 0; reel < 3; ++reel) EXPECT_EQ(m->middleIcon(reel), 0u) << "at rest icon 0 shows";
    spin(*m, {2, 0, 4});
    EXPECT_EQ(icons.starts, 1);
    EXPECT_EQ(icons.ends, 1);
    EXPECT_EQ(m->middleIcon(0), 2u);
    EXPECT_EQ(m->middleIcon(1), 0u);
    EXPECT_EQ(m->middleIcon(2), 4u);
    const std::vector<std::vector<std::size_t>> stops = {{1, 1, 1}, {4, 3, 2}, {0, 0, 0}, {3, 4, 1}, {2, 2, 2},
                                                         {0, 4, 3}, {1, 0, 2}, {4, 4, 4}, {2, 3, 0}};
    for (const auto& s : stops) {
        spin(*m, s);
        for (std::size_t reel = 0; reel < 3; ++reel) EXPECT_EQ(m->middleIcon(reel), s[reel]) << "reel " << reel;
        EXPECT_EQ(m->currentResults(), s);
        // Every reel keeps its (4 + i) × M icons, all on whole rows.
        for (std::size_t reel = 0; reel < 3; ++reel) {
            const auto& strip = *m->strips()[reel];
            EXPECT_EQ(strip.subviews().size(), (4 + reel) * 5);
            for (const auto& icon : strip.subviews()) {
                const double rows = (strip.frame().origin.y + icon->frame().origin.y - 5) / m->rowHeight();
                EXPECT_NEAR(rows, std::round(rows), 1e-6);
            }
        }
    }
    EXPECT_EQ(icons.ends, 10);
}

TEST_F(SlotMachine, ReelsStopLeftToRightAndEachSlidesItsRows) {
    Icons icons(4);
    auto m = machine(icons);
    m->setSlotResults({3, 3, 3});
    m->startSliding();
    // Reel i slides 4 × (i + 1) + 3 rows at 0.14 s a row: 0.98 s, 1.54 s, 2.1 s.
    const double row = m->rowHeight();
    const double start1 = m->strips()[1]->center().y;
    RunLoop::main().advance(1.2);
    auto shown = [&](std::size_t reel) {
        auto p = Layer::presentationOf(*m->strips()[reel]->layer());
        return p && p->position ? p->position->y : m->strips()[reel]->center().y;
    };
    EXPECT_TRUE(m->isSliding());
    EXPECT_NEAR(shown(0) - m->strips()[0]->center().y, 7 * row, 1e-6) << "reel 0 has stopped";
    EXPECT_LT(shown(1) - start1, 11 * row) << "reel 1 still turns";
    for (int i = 0; i < 20 && m->isSliding(); ++i) RunLoop::main().advance(0.5);
    EXPECT_FALSE(m->isSliding());
    EXPECT_NEAR(m->strips()[1]->center().y - start1, 11 * row, 1e-6);
    // The same stops again: each reel turns (i + 1) × M rows and stops on the same icon.
    const double before2 = m->strips()[2]->center().y;
    spin(*m, {3, 3, 3});
    EXPECT_NEAR(m->strips()[2]->center().y - before2, 12 * row, 1e-6);
    EXPECT_EQ(m->middleIcon(2), 3u);
}

TEST_F(SlotMachine, OneMachinesSpinDoesNotHoldUpAnother) {
    Icons first(3), second(3);
    auto a = machine(first);
    auto b = machine(second);
    a->setSlotResults({1, 1, 1});
    a->startSliding();
    ASSERT_TRUE(a->isSliding());
    b->setSlotResults({2, 0, 1});
    b->startSliding();
    EXPECT_TRUE(b->isSliding());
    EXPECT_EQ(second.starts, 1);
    // Results set during a spin do not change its stops.
    a->setSlotResults({0, 0, 0});
    for (int i = 0; i < 40 && (a->isSliding() || b->isSliding()); ++i) RunLoop::main().advance(0.5);
    EXPECT_EQ(a->middleIcon(0), 1u);
    EXPECT_EQ(b->middleIcon(0), 2u);
    EXPECT_EQ(b->middleIcon(2), 1u);
}

}  // namespace
}  // namespace kv

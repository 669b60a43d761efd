// Leader-board places (ties share the first one's place, the member's own row
// never ties), the archive helpers, the exchange notice that goes after 1.5 s
// and the null-safe text.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/Algorithm.h"
#include "Rewards/FlowersModel.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "ui/Application.h"
#include "ui/Window.h"

namespace {

using namespace kv;

std::vector<std::shared_ptr<FlowersModel>> board(const std::vector<std::string>& counts,
                                                 bool points = false) {
    std::vector<std::shared_ptr<FlowersModel>> rows;
    for (const std::string& count : counts) {
        auto row = std::make_shared<FlowersModel>();
        (points ? row->point : row->flowers) = count;
        rows.push_back(row);
    }
    return rows;
}

TEST(LeaderPlaces, TiesShareTheFirstPlaceOfTheirRun) {
    struct Case {
        std::vector<std::string> counts;  // entry 0 is the member's own row
        std::vector<int> places;
    };
    const Case cases[] = {
        {{"99", "9", "7", "7", "7", "5"}, {0, 1, 2, 2, 2, 5}},
        {{"3", "3", "2"}, {0, 1, 2}},  // the own row never ties with the board
        {{"0", "8", "8", "8"}, {0, 1, 1, 1}},
        {{"x", "8"}, {0, 1}},  // two entries: indexes, nothing read
        {{"1"}, {0}},
        {{}, {0}},
        {{"0", "", "0", "abc"}, {0, 1, 1, 1}},  // what does not read as a number counts as 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.counts));
        EXPECT_EQ(Algorithm::flowerSortBubble(board(c.counts)), c.places);
        EXPECT_EQ(Algorithm::rankSortBubble(board(c.counts, true)), c.places);
    }
    EXPECT_EQ(Algorithm::initDataArray(-3), std::vector<int>{0});
    EXPECT_EQ(Algorithm::initDataArray(3), (std::vector<int>{0, 1, 2}));
}

TEST(LeaderArchive, SavedValuesLoadBackAndAMissingFileGivesAnEmptyDictionary) {
    Value saved = Value::dictionary();
    saved.set("name", Value("小明"));
    saved.set("scores", Value::array({Value(1), Value(2)}));
    ASSERT_TRUE(Algorithm::save(saved, "leader.archive"));
    EXPECT_EQ(Algorithm::load("leader.archive"), saved);
    EXPECT_EQ(Algorithm::load("missing.archive"), Value::dictionary());
    // A damaged file reads as empty instead of failing.
    ASSERT_TRUE(FileManager::writeAtomically(AppHome::documents() + "/bad.archive",
                                             std::string_view("not an archive")));
    EXPECT_EQ(Algorithm::load("bad.archive"), Value::dictionary());
}

TEST(LeaderNotice, TheExchangeNoticeShowsCentredAndEachGoesAfterItsOwnSecondAndAHalf) {
    RunLoop::main().useManualClock();
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->makeKeyAndVisible();
    auto notices = [&] {
        int n = 0;
        for (const auto& v : window->subviews()) n += v->tag() == kExchangeSuccessViewTag;
        return n;
    };
    Algorithm::ExchangeBeansForsuccessView();
    ASSERT_EQ(notices(), 1);
    EXPECT_EQ(window->viewWithTag(kExchangeSuccessViewTag)->center(), (Point{150, 284}));
    RunLoop::main().advance(1.0);
    Algorithm::ExchangeBeansForsuccessView();
    EXPECT_EQ(notices(), 2);
    RunLoop::main().advance(0.6);
    EXPECT_EQ(notices(), 1);
    RunLoop::main().advance(1.0);
    EXPECT_EQ(notices(), 0);
    Algorithm::hideSuccessView();  // nothing left to remove
}

TEST(LeaderText, GetTrueStringTurnsNothingIntoTheEmptyText) {
    EXPECT_EQ(Algorithm::getTrueString(Value::null()), Value(""));
    EXPECT_EQ(Algorithm::getTrueString(Value()), Value(""));
    EXPECT_EQ(Algorithm::getTrueString(Value(12)), Value(12));
    EXPECT_EQ(Algorithm::getTrueString(Value("a")), Value("a"));
}

}  // namespace

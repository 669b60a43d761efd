// The friends' news feed as a finger uses it: cached rows show at once and a
// refresh asks above the newest, a share's praise moves the count both ways,
// a failed praise changes nothing, other kinds neither praise nor open, a
// row tapped right after its heart opens its share. A
// long title ends its second line in "…" with the praise count beside it,
// not on it.
#include <gtest/gtest.h>

#include "Friends/FriendNewsFeedViewController.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/DrawnLayout.h"
#include "ui/TextPlacement.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/Window.h"
#include "media/Bitmap.h"
#include "friends_failure_support.h"
#include "friends_screen_support.h"
#include "../../../support/DoubleTaps.h"
#include "../../../support/FingerPulls.h"
#include "../../../support/Waiting.h"
#include "ui/ListDriving.h"

namespace kv {
namespace {

using friends_test::FriendScreenFixture;
using test::ScriptedAnswer;
using namespace driving;

Value feedEntry(const std::string& id, const std::string& type, const std::string& tm, const std::string& count) {
    return Value::dictionary({{"id", id}, {"title", "动态" + id}, {"key", "k" + id}, {"_type", type},
                              {"createTm", tm}, {"userId", "10002"}, {"true_name", "小周"},
                              {"praiseNum", count}, {"isPraise", "false"}, {"tm", "1"}});
}

class NewsFeedScreen : public FriendScreenFixture {
  protected:
    std::shared_ptr<FriendNewsFeedViewController> open() {
        auto screen = FriendNewsFeedViewController::init();
        push(screen);
        return screen;
    }
    std::shared_ptr<FriendNewsFeedCell> row(long i) {
        auto cells = driver->findAllByClass("FriendNewsFeedCell");
        for (const auto& c : cells) {
            auto cell = std::static_pointer_cast<FriendNewsFeedCell>(c);
            if (cell->newsFeedModel() && cell->newsFeedModel()->feedId == "f" + std::to_string(i)) return cell;
        }
        return nullptr;
    }
};

TEST_F(NewsFeedScreen, CachedRowsShowAtOnceThenARefreshAsksAboveTheNewest) {
    server->answer(43, ScriptedAnswer::envelope(Value::array({feedEntry("f1", "SHA", "20240102000000000", "3")})));
    auto first = open();
    ASSERT_TRUE(until([&] { return first->fetchAnswers == 1; }));
    EXPECT_EQ(server->requestsOfType(43)[0].field("maxTm"), "");
    navigation->popViewControllerAnimated(false);
    driver->settle();

    auto refresh = std::make_shared<kv::test::AnswerGate>();
    server->answer(43, ScriptedAnswer::envelope(Value::array({feedEntry("f2", "SAI", "20240103000000000", "1")})).heldBy(refresh));
    auto screen = open();
    EXPECT_EQ(screen->feedNews.size(), 1u) << "the cache, before any answer";
    EXPECT_TRUE(driver->showsText("动态f1"));
    refresh->open();
    ASSERT_TRUE(until([&] { return screen->fetchAnswers == 1; }));
    EXPECT_EQ(server->requestsOfType(43)[1].field("maxTm"), "20240102000000000");
    EXPECT_EQ(screen->feedNews.size(), 2u);
    // A row of another kind opens nothing and its praise does nothing.
    ASSERT_TRUE(driver->tap("动态f2").ok());
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    ASSERT_TRUE(driver->tap(*row(2)->praiseButton).ok());
    driver->settle();
    ASSERT_TRUE(kv::test::waitForAnswers());
    EXPECT_TRUE(server->requestsOfType(36).empty());
    EXPECT_TRUE(server->requestsOfType(37).empty());
    ASSERT_TRUE(driver->tap("动态f1").ok());
    driver->settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<DonationDetailViewController>(navigation->topViewController()));
}

TEST_F(NewsFeedScreen, APraiseMovesTheCountUpAndBackAndAFailureChangesNothing) {
    server->answer(43, ScriptedAnswer::envelope(Value::array({feedEntry("f1", "SHA", "20240102000000000", "3")})));
    auto screen = open();
    ASSERT_TRUE(until([&] { return screen->fetchAnswers == 1; }));
    driver->settle();
    auto cell = row(1);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->praiseCountLabel->text(), "3");
    ASSERT_TRUE(driver->tap(*cell->praiseButton).ok());
    ASSERT_TRUE(until([&] { return row(1) && row(1)->praiseCountLabel->text() == "4"; }));
    EXPECT_TRUE(row(1)->praiseButton->isSelected());
    EXPECT_EQ(server->requestsOfType(36).back().field("key"), "kf1");
    screenshot("news-feed-praised");
    ASSERT_TRUE(driver->tap(*row(1)->praiseButton).ok());
    ASSERT_TRUE(until([&] { return row(1)->praiseCountLabel->text() == "3"; }));
    EXPECT_FALSE(row(1)->praiseButton->isSelected());
    EXPECT_EQ(server->requestsOfType(37).size(), 1u);
    // Stored: a new screen reads the same.
    EXPECT_EQ(FriendNewsFeedModel::fetchAllNewsFeedFromDatabase()[0]->praiseCount, "3");

    server->answer(36, ScriptedAnswer::envelope(Value::dictionary(), 0, "赞不了"));
    ASSERT_TRUE(driver->tap(*row(1)->praiseButton).ok());
    ASSERT_TRUE(until([&] { return topAlert() != nullptr; }));
    EXPECT_TRUE(driver->showsText("点击赞失败"));
    EXPECT_EQ(row(1)->praiseCountLabel->text(), "3");
}

// A share's heart tapped twice 0.15 s apart, with the answer held past both
// taps (row f1), with it arriving between them (row f2) and with a refusal
// arriving between them (row f3): one praise, the row counted up once and
// red, or left as it was with the refusal told once; the second tap takes
// nothing back and praises nothing again.
TEST_F(NewsFeedScreen, AHeartTappedTwicePraisesOnce) {
    server->answer(43, ScriptedAnswer::envelope(Value::array({feedEntry("f1", "SHA", "20240103000000000", "3"),
                                                              feedEntry("f2", "SHA", "20240102000000000", "5"),
                                                              feedEntry("f3", "SHA", "20240101000000000", "7")})));
    auto screen = open();
    ASSERT_TRUE(until([&] { return screen->fetchAnswers == 1; }));
    driver->settle();
    long i = 0;
    for (const test::AnswerTiming timing : test::kEveryTiming) {
        SCOPED_TRACE(test::describe(timing));
        ++i;
        auto cell = row(i);
        ASSERT_TRUE(cell);
        const std::string count = cell->praiseCountLabel->text();
        const std::size_t before = server->requestsOfType(36).size();
        auto gate = std::make_shared<kv::test::AnswerGate>();
        server->answerOnce(36, test::heldAnswer(timing, ScriptedAnswer::envelope(Value::dictionary()),
                                                ScriptedAnswer::envelope(Value(), 0, "操作太频繁"), gate));
        const std::uint64_t tips = tip_log::mark();
        ASSERT_TRUE(test::doubleTap(*driver, *cell->praiseButton, *gate, timing));
        gate->open();
        ASSERT_TRUE(kv::test::waitForAnswers());
        driver->advance(1);
        driver->settle();
        if (test::refusedBetween(timing)) {
            EXPECT_EQ(server->requestsOfType(36).size(), before + 1) << "one praise for a double tap";
            EXPECT_TRUE(server->requestsOfType(37).empty()) << "nothing taken back";
            EXPECT_EQ(test::toldSince(tips, "操作太频繁"), 1u) << "the refusal told once";
            ASSERT_TRUE(row(i));
            EXPECT_FALSE(row(i)->praiseButton->isSelected());
            EXPECT_EQ(row(i)->praiseCountLabel->text(), count);
            while (topAlert())
                if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
            continue;
        }
        ASSERT_EQ(server->requestsOfType(36).size(), before + 1) << "one praise for a double tap";
        EXPECT_EQ(server->requestsOfType(36).back().field("key"), "kf" + std::to_string(i));
        EXPECT_TRUE(server->requestsOfType(37).empty()) << "nothing taken back";
        ASSERT_TRUE(row(i));
        EXPECT_TRUE(row(i)->praiseButton->isSelected());
        EXPECT_EQ(row(i)->praiseCountLabel->text(), std::to_string(std::stol(count) + 1));
        EXPECT_EQ(navigation->topViewController(), screen);
        EXPECT_EQ(topAlert(), nullptr);
    }
}

// A share's heart, then 0.2 s later its row 20 points left of the heart: the
// praise's answer lands between and the row is drawn anew with the count
// one up, yet the row is the same share and opens its detail, as it does
// at a member's pace; the praise goes out once and nothing is taken back.
TEST_F(NewsFeedScreen, TheRowTappedRightAfterItsHeartOpensTheShare) {
    server->answer(
        43, ScriptedAnswer::envelope(Value::array({feedEntry("f1", "SHA", "20240102000000000", "3"),
                                                   feedEntry("f2", "SHA", "20240101000000000", "5")})));
    auto screen = open();
    ASSERT_TRUE(until([&] { return screen->fetchAnswers == 1; }));
    driver->settle();
    auto cell = row(1);
    ASSERT_TRUE(cell);
    const Rect heart = cell->praiseButton->convertRectTo(cell->praiseButton->bounds(), nullptr);
    // Off centre on the heart, and on the row left of it, 20 points apart.
    const Point first{heart.minX() + 8, heart.minY() + heart.height() * 0.6};
    const Point second{first.x - 20, first.y};
    auto window = driver->windowAt(second);
    ASSERT_TRUE(window);
    auto under = window->hitTest(second, nullptr);
    ASSERT_TRUE(under && under->isDescendantOf(cell.get()) &&
                !under->isDescendantOf(cell->praiseButton.get()))
        << "the second point lies on the row, off the heart";

    driver->waitSinceLastTap(Driver::kMemberPace);
    const double down = currentClock().now();
    ASSERT_TRUE(driver->tapAt(first).ok());
    // The loop turns on the wall clock: the answer lands with the finger's
    // clock standing where the tap left it.
    ASSERT_TRUE(
        RunLoop::main().runUntil([&] { return row(1) && row(1)->praiseCountLabel->text() == "4"; }, 20))
        << "the praise did not redraw the row";
    driver->waitSinceLastTap(0.2 - Driver::kTapHold);
    ASSERT_LE(currentClock().now() - down, 0.2 + 1e-6) << "the next tap comes 0.2 s after the first";
    ASSERT_TRUE(driver->tapAt(second).ok());
    driver->settle();

    auto detail = std::dynamic_pointer_cast<DonationDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(detail) << "the share's detail opens";
    ASSERT_TRUE(detail->donation());
    EXPECT_EQ(detail->donation()->itemLocalID.value_or(""), "kf1");
    ASSERT_TRUE(kv::test::waitForAnswers());
    ASSERT_EQ(server->requestsOfType(36).size(), 1u) << "one praise";
    EXPECT_EQ(server->requestsOfType(36)[0].field("key"), "kf1");
    EXPECT_TRUE(server->requestsOfType(37).empty()) << "nothing taken back";
}

// The praised heart sits inside its own row: none of its red reaches the row
// line or the row below, whose heart is grey.
TEST_F(NewsFeedScreen, ThePraiseHeartStaysInsideItsRow) {
    server->answer(43, ScriptedAnswer::envelope(Value::array({feedEntry("f1", "SHA", "20240102000000000", "3"),
                                                              feedEntry("f2", "SHA", "20240101000000000", "1")})));
    auto screen = open();
    ASSERT_TRUE(until([&] { return screen->fetchAnswers == 1; }));
    driver->settle();
    ASSERT_TRUE(row(1) && row(2));
    ASSERT_TRUE(driver->tap(*row(1)->praiseButton).ok());
    ASSERT_TRUE(until([&] { return row(1) && row(1)->praiseButton->isSelected(); }));
    driver->settle();
    auto cell = row(1);
    const Rect rowRect = cell->convertRectTo(cell->bounds(), window.get());
    const Rect heart = cell->praiseButton->convertRectTo(cell->praiseButton->bounds(), window.get());
    const double scale = 2;
    const Bitmap picture = renderView(*window, scale);
    auto redAt = [&](int x, int y) {
        const Rgba8 c = picture.colorAt(x, y);
        return c.r > 170 && c.g < 120 && c.b < 120;
    };
    int inside = 0, below = 0, lowest = -1;
    for (int y = static_cast<int>(rowRect.minY() * scale); y < static_cast<int>((rowRect.maxY() + 20) * scale); ++y)
        for (int x = static_cast<int>(heart.minX() * scale); x < static_cast<int>(heart.maxX() * scale); ++x) {
            if (!redAt(x, y)) continue;
            // The row line is the row's last point: ink there crosses it.
            if (y >= static_cast<int>((rowRect.maxY() - 1) * scale)) ++below; else ++inside;
            lowest = std::max(lowest, y);
        }
    screenshot("news-feed-heart-in-row");
    EXPECT_GT(inside, 40) << "the praised heart is drawn";
    EXPECT_EQ(below, 0) << "the heart reaches down to y " << lowest / scale << ", the row ends at " << rowRect.maxY();
}

TEST_F(NewsFeedScreen, ALongTitleEndsInAnEllipsisBesideThePraiseCount) {
    const std::string title = "西湖边爱看书的小书虫阿明同学呀分享了《金庸全集 三联版》";
    Value entry = feedEntry("f1", "SHA", "20240102000000000", "3");
    entry.set("title", Value(title));
    server->answer(43, ScriptedAnswer::envelope(Value::array({entry})));
    auto screen = open();
    ASSERT_TRUE(until([&] { return screen->fetchAnswers == 1; }));
    driver->settle();
    auto cell = row(1);
    ASSERT_TRUE(cell);
    ASSERT_EQ(cell->feedTitleLabel->text(), title);
    screenshot("news-feed-long-title");
    std::vector<std::string> found;
    for (const DrawnLayoutFinding& f : checkDrawnLayout(*window))
        if (f.text == title || f.other == title) found.push_back(f.describe());
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
    // Drawn in two lines that end in the ellipsis, and the count clear of them.
    const Label& label = *cell->feedTitleLabel;
    const DrawnTextPlacement placement = placeDrawnText(label.attributedText(), label.effectiveStyle(label.bounds().width()),
                                                        label.bounds(), TextVerticalAlignment::Center);
    EXPECT_EQ(placement.lines.size(), 2u);
    EXPECT_TRUE(placement.leftOut && placement.ellipsized);
    const Rect titleBox = cell->feedTitleLabel->convertRectTo(cell->feedTitleLabel->bounds(), window.get());
    const Rect count = cell->praiseCountLabel->convertRectTo(cell->praiseCountLabel->bounds(), window.get());
    EXPECT_LE(titleBox.maxX(), count.minX() + 0.5);
}

TEST_F(NewsFeedScreen, AFailedFetchTellsWhyAndKeepsTheRows) {
    server->answer(43, ScriptedAnswer::envelope(Value::array({feedEntry("f1", "SHA", "20240102000000000", "3")})));
    auto screen = open();
    ASSERT_TRUE(until([&] { return screen->fetchAnswers == 1; }));
    int answers = 1;
    for (const auto& [name, answer] : friends_test::failedAnswers()) {
        SCOPED_TRACE(name);
        server->answer(43, answer);
        settleScrolling(*screen->tableView());
        ASSERT_TRUE(test::pullList(*driver, *screen->tableView(), false));
        ASSERT_TRUE(until([&] { return screen->fetchAnswers == answers + 1 && topAlert() != nullptr; }));
        ++answers;
        EXPECT_TRUE(driver->showsText("错误"));
        ASSERT_TRUE(pressAlertButton(*driver, "确定").ok());
        driver->settle();
        EXPECT_EQ(screen->feedNews.size(), 1u);
        EXPECT_FALSE(screen->pullingDelegate()->isReloading());
    }
}

}  // namespace
}  // namespace kv

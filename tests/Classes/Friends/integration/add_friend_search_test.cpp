// "添加好友" as a finger uses it: the button and return key wait for text, a
// search starts at page 1 and pull-ups go on from there, a new search starts
// again, a failed search tells why and ends the pull, and a match without a
// user id opens nothing.
#include <gtest/gtest.h>

#include "ui/TextField.h"

#include "../../../support/FingerPulls.h"
#include "../../../support/FingerTyping.h"
#include "../../../support/ShotLayout.h"
#include "Friends/AddNewFriendViewController.h"
#include "Personal/OtherUsersHomeVC.h"
#include "foundation/Format.h"
#include "friends_failure_support.h"
#include "friends_screen_support.h"
#include "media/Bitmap.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/ProgressOverlay.h"
#include "ui/Renderer.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"

namespace kv {
namespace {

using friends_test::FriendScreenFixture;
using test::ScriptedAnswer;
using namespace driving;

// Names count up from 0 and ids from 200, so members(3, "阿芳") gives 阿芳0 to 阿芳2 with ids 200 to
// 202. Each call starts at 200 again, so two pages scripted one after the other repeat ids. With
// withId false the key is absent, not empty.
ScriptedAnswer members(long count, const std::string& prefix, bool withId = true) {
    Value list = Value::array();
    for (long i = 0; i < count; ++i) {
        Value m = Value::dictionary({{"true_name", kv::format("%@%ld", prefix, i)}, {"declaration", "你好"}});
        if (withId) m.set("userid", kv::format("%ld", 200 + i));
        list.append(m);
    }
    return ScriptedAnswer::envelope(list);
}

class AddFriendSearch : public FriendScreenFixture {
  protected:
    // The base SetUp runs first, since push comes from the base fixture. Each test thus starts on
    // a new screen whose answer count begins afresh.
    void SetUp() override {
        FriendScreenFixture::SetUp();
        screen = AddNewFriendViewController::init();
        push(screen);
    }
    // The tap puts the cursor in the field before the keys are pressed. Nothing is cleared first,
    // so a second call would add to the text already there.
    void type(const std::string& text) {
        ASSERT_TRUE(driver->tap(*screen->searchTextField).ok());
        ASSERT_TRUE(test::writeOnKeys(*driver, text));
    }
    // n is the running total since the screen was made, not the number of new answers, and it must
    // match exactly. Failed searches count as well, so a test goes on counting across them.
    void waitAnswers(int n) { ASSERT_TRUE(until([&] { return screen->searchAnswers == n; })); }
    // Pages stand in the order the requests were sent. A request without sPage shows as "?", so it
    // fails the comparison instead of passing for a page.
    std::vector<std::string> pages() const {
        std::vector<std::string> out;
        for (const auto& r : server->requestsOfType(34)) out.push_back(r.field("sPage").value_or("?"));
        return out;
    }
    std::shared_ptr<AddNewFriendViewController> screen;
};

// Each result row ends in a faint dotted line that runs along the row just
// above the row line, from the row's left edge to past its arrow.
TEST_F(AddFriendSearch, EachResultRowShowsItsDottedLineAboveTheRowLine) {
    type("小");
    server->answer(34, members(3, "小周"));
    ASSERT_TRUE(driver->tap(*screen->searchButton).ok());
    waitAnswers(1);
    driver->settle();
    auto cell = screen->tableView()->cellForRow(IndexPath::forRow(0, 0));
    ASSERT_TRUE(cell);
    const Rect row = cell->convertRectTo(cell->bounds(), window.get());
    const double scale = 2;
    const Bitmap picture = renderView(*window, scale);
    // One pixel, 5 points below the row's top at x = 200, stands for the plain background. It has
    // to stay clear of text, because the ink test below measures against it.
    const Rgba8 ground = picture.colorAt(static_cast<int>(200 * scale), static_cast<int>((row.minY() + 5) * scale));
    // Compares the summed red, green and blue. On a white ground (765) a pixel of 240, 240, 240
    // sums to 720, which is 45 darker and counts as ink; a difference of 30 or less does not.
    auto darker = [&](int x, int y) {
        const Rgba8 c = picture.colorAt(x, y);
        return int(ground.r) + ground.g + ground.b - (int(c.r) + c.g + c.b) > 30;
    };
    // The band between the signature and the row line (the line itself is the row's last point).
    const int top = static_cast<int>((row.minY() + 60) * scale);
    // The last point of the row is left out. The row line there would put ink in every column and
    // merge all the dots into one run.
    const int bottom = static_cast<int>((row.maxY() - 1) * scale);
    std::vector<double> dots;
    int runStart = -1;
    // Walks the columns from left to right and joins neighbouring inked ones into a run; the first
    // clear column after a run closes it as one dot.
    for (int x = 0; x <= static_cast<int>(row.maxX() * scale); ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y) ink = darker(x, y);
        if (ink && runStart < 0) runStart = x;
        if (!ink && runStart >= 0) {
            // The centre of the run, turned back from pixels into points: columns 10 to 12 close
            // at x = 13 and give (10 + 13 - 1) / 2 / 2 = 5.5.
            dots.push_back((runStart + x - 1) / 2.0 / scale);
            runStart = -1;
        }
    }
    test::layoutNote("friends-add-friend-dotted-rows", std::string(67, '.'), test::kDottedRule);
    screenshot("add-friend-dotted-rows");
    // This has to stop the test when too few dots are found, because front() and back() below need
    // a non-empty vector.
    ASSERT_GE(dots.size(), 40u) << "dots seen above the row line of the first row";
    EXPECT_LT(dots.front(), 10);
    EXPECT_GT(dots.back(), 290);
}

TEST_F(AddFriendSearch, AnEmptyFieldDoesNothingAndSearchesPageOnward) {
    EXPECT_FALSE(screen->searchButton->isEnabled());
    ASSERT_TRUE(driver->tapNow(*screen->searchButton).ok()) << "the switched-off button takes the finger";
    ASSERT_TRUE(driver->tap(*screen->searchTextField).ok());
    ASSERT_TRUE(pressReturn().ok()) << "the drawn return key on an empty field";
    driver->settle();
    // Read only after settling, so that a request set off by either the button or the return key
    // would have had time to show up.
    EXPECT_TRUE(server->requestsOfType(34).empty());
    EXPECT_FALSE(screen->tableView()->isScrollEnabled()) << "no pulling without rows";

    type("小");
    EXPECT_TRUE(screen->searchButton->isEnabled());
    // The typed text keeps off the field's left edge, as in the other fields.
    const TextField& field = *screen->searchTextField;
    EXPECT_GE(field.textRectForBounds(field.bounds()).minX(), 6);
    server->answer(34, members(10, "小周"));
    ASSERT_TRUE(driver->tap(*screen->searchButton).ok());
    waitAnswers(1);
    EXPECT_EQ(server->requestsOfType(34)[0].field("search"), "小");
    EXPECT_EQ(server->requestsOfType(34)[0].field("pageSize"), "10");
    EXPECT_TRUE(driver->showsText("小周0"));
    test::layoutNote("friends-add-friend-results", std::string(67, '.'), test::kDottedRule);
    screenshot("add-friend-results");
    // Pull-ups ask 2 and 3, even after a short page.
    server->answer(34, members(3, "阿芳"));
    ASSERT_TRUE(test::pullList(*driver, *screen->tableView(), true));
    waitAnswers(2);
    server->answer(34, members(0, ""));
    ASSERT_TRUE(test::pullList(*driver, *screen->tableView(), true));
    waitAnswers(3);
    // 10 rows from the first page, 3 from the second and none from the empty third.
    EXPECT_EQ(screen->results.size(), 13u);
    // A new search starts at 1 again and replaces the rows.
    server->answer(34, members(2, "老陈"));
    ASSERT_TRUE(driver->tap(*screen->searchButton).ok());
    waitAnswers(4);
    EXPECT_EQ(pages(), (std::vector<std::string>{"1", "2", "3", "1"}));
    EXPECT_EQ(screen->results.size(), 2u);
    // pageCount holds the page to ask for next: one page of the new search has been answered, so
    // it stands at 2.
    EXPECT_EQ(screen->pageCount, 2);
    // Deleting the last character disables the button again.
    ASSERT_TRUE(driver->tap(*screen->searchTextField).ok());
    // The field holds only "小", three bytes in UTF-8 but a single character, so one press must
    // empty it.
    ASSERT_TRUE(pressBackspace().ok());
    driver->settle();
    EXPECT_FALSE(screen->searchButton->isEnabled());
}

TEST_F(AddFriendSearch, AFailedSearchTellsWhyKeepsTheRowsAndEndsThePull) {
    type("周");
    server->answer(34, members(2, "小周"));
    ASSERT_TRUE(driver->tap(*screen->searchButton).ok());
    waitAnswers(1);
    const auto failures = friends_test::failedAnswers();
    // Starts at 1 for the search that filled the list; each failure in the loop adds one to the
    // same running total.
    int answers = 1;
    for (const auto& [name, answer] : failures) {
        SCOPED_TRACE(name);
        server->answer(34, answer);
        ASSERT_TRUE(test::pullList(*driver, *screen->tableView(), true));
        waitAnswers(++answers);
        driver->settle();
        ASSERT_TRUE(topAlert());
        EXPECT_EQ(alertButtonTitles(*topAlert()), (std::vector<std::string>{"确定"}));
        // The alert is closed in every round, so the next pull reaches the list and the next alert
        // found belongs to the next failure.
        ASSERT_TRUE(pressAlertButton(*driver, "确定").ok());
        EXPECT_EQ(screen->results.size(), 2u);
        // Still 2 after a failure, so the next pull-up asks for the same page again and no page is
        // skipped.
        EXPECT_EQ(screen->pageCount, 2);
        EXPECT_FALSE(screen->pullingDelegate()->isReloading());
        EXPECT_TRUE(ProgressOverlay::allOverlaysFor(*screen->view()).empty());
    }
}

TEST_F(AddFriendSearch, AMatchOpensItsPageAndOneWithoutIdOpensNothing) {
    type("周");
    server->answer(34, members(1, "小周"));
    ASSERT_TRUE(driver->tap(*screen->searchButton).ok());
    waitAnswers(1);
    ASSERT_TRUE(driver->tap("小周0").ok());
    driver->settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<OtherUsersHomeVC>(navigation->topViewController()));
    // Going back without animation keeps the same search screen with its text, so the button can
    // start the second search with nothing typed again.
    navigation->popViewControllerAnimated(false);
    driver->settle();

    server->answer(34, members(1, "无名", false));
    ASSERT_TRUE(driver->tap(*screen->searchButton).ok());
    waitAnswers(2);
    ASSERT_TRUE(driver->tap("无名0").ok());
    driver->settle();
    ASSERT_TRUE(topAlert());
    EXPECT_TRUE(driver->showsText("userID为空"));
    EXPECT_EQ(alertButtonTitles(*topAlert()), (std::vector<std::string>{"确定"}));
    ASSERT_TRUE(pressAlertButton(*driver, "确定").ok());
    // The match without an id must leave the search screen itself on top, not merely show the
    // alert.
    EXPECT_EQ(navigation->topViewController(), screen);
}

}  // namespace
}  // namespace kv

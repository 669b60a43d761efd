// The pick-up time picker in a fixed zone (UTC+8) on the manual clock: the
// first and last bookable moments from the service window and the server's
// clock (month and year rollover included), the window's edges for the finish
// button, unreadable answers, and what cancel and finish report.
#include <gtest/gtest.h>

#include "Addresses/OrderDateViewController.h"
#include "foundation/DateFormatter.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/DatePicker.h"
#include "ui/Label.h"

namespace kv {
namespace {

// Eight hours in seconds, 28800. The parsing and printing helpers use the same zone as the device,
// so the expected texts hold whatever zone the machine runs in.
const TimeZone kZone = TimeZone::fixed(8 * 3600);

// The text must fit the pattern to the minute, with no seconds, because the parsed optional is
// dereferenced without a check.
Date at(const std::string& text) { return *DateFormatter("yyyy-MM-dd HH:mm", kZone).date(text); }
std::string text(Date date) { return DateFormatter("yyyy-MM-dd HH:mm", kZone).string(date); }

// A nil argument leaves its key out of "res" altogether, which is how a missing field is tested.
// Other values, numbers included, go in as they are.
Value answer(const Value& window, const Value& clock) {
    Value res = Value::dictionary();
    if (!window.isNil()) res.set("serviceTime", window);
    if (!clock.isNil()) res.set("currentTime", clock);
    return Value::dictionary({{"flg", 1}, {"res", res}});
}

// The device zone is global state, so it is set before each test and put back after it, or a later
// test would run in UTC+8.
class PickupTime : public ::testing::Test {
  protected:
    void SetUp() override { TimeZone::setDevice(kZone); }
    void TearDown() override { TimeZone::resetDevice(); }

    // The manual clock is set before the picker is built, so whatever it reads as the current time
    // is already the case's moment. The call to view() comes before the tests touch the date
    // picker, labels or button.
    std::shared_ptr<OrderDateViewController> open(const std::string& now, const Value& window, const Value& clock) {
        RunLoop::main().useManualClock(at(now).timeIntervalSince1970);
        auto picker = OrderDateViewController::initWithOrderInfo(answer(window, clock));
        picker->view();
        return picker;
    }
    // What a finger's spin to that moment leaves.
    static bool spinTo(OrderDateViewController& picker, const std::string& moment) {
        // Setting the date is followed by sending ValueChanged by hand, so the button is read only
        // after the handler for a change has had its turn.
        picker.datePicker->setDate(at(moment));
        picker.datePicker->sendActionsForControlEvents(ControlEvents::ValueChanged);
        return picker.finishButton->isEnabled();
    }
};

// The bookable hours lie one hour inside the service window at both ends: 08:00-18:00 gives 9:00
// to 17:00. The last day is two days after the first.
TEST_F(PickupTime, TheWindowSpansThreeDaysFromTodayOrTomorrow) {
    struct Case {
        const char* now;
        const char* server;
        const char* window;
        const char* first;
        const char* last;
        const char* label;
    };
    // The server's clock against the finish hour picks the first day: 16:59:59 still gives today,
    // 17:00:01 gives tomorrow. From 2024-02-29 20:00 the first day is March 1 and the last March
    // 3.
    const Case cases[] = {
        {"2024-05-10 10:00", "2024-05-10 10:00:00", "08:00-18:00", "2024-05-10 09:00", "2024-05-12 17:00", "9:00 - 17:00"},
        // Today's start even when it has passed.
        {"2024-05-10 16:00", "2024-05-10 16:59:59", "08:00-18:00", "2024-05-10 09:00", "2024-05-12 17:00", "9:00 - 17:00"},
        {"2024-05-10 17:30", "2024-05-10 17:00:01", "08:00-18:00", "2024-05-11 09:00", "2024-05-13 17:00", "9:00 - 17:00"},
        {"2024-01-31 20:00", "2024-01-31 20:00:00", "08:00-18:00", "2024-02-01 09:00", "2024-02-03 17:00", "9:00 - 17:00"},
        {"2024-02-29 20:00", "2024-02-29 20:00:00", "08:00-18:00", "2024-03-01 09:00", "2024-03-03 17:00", "9:00 - 17:00"},
        {"2024-12-31 20:00", "2024-12-31 20:00:00", "08:00-18:00", "2025-01-01 09:00", "2025-01-03 17:00", "9:00 - 17:00"},
        // Minutes that differ: the last day reaches the finish hour at the start minute.
        {"2024-05-10 10:00", "2024-05-10 10:00:00", "08:30-18:00", "2024-05-10 09:30", "2024-05-12 17:30", "9:30 - 17:00"},
    };
    for (const Case& c : cases) {
        auto picker = open(c.now, Value(c.window), Value(c.server));
        // The minimum is an optional, so the case stops here if it is empty rather than
        // dereferencing it below.
        ASSERT_TRUE(picker->datePicker->minimumDate()) << c.now;
        EXPECT_EQ(text(*picker->datePicker->minimumDate()), c.first) << c.now;
        EXPECT_EQ(text(*picker->datePicker->maximumDate()), c.last) << c.now;
        EXPECT_EQ(text(picker->datePicker->date()), c.first) << c.now;
        EXPECT_EQ(picker->serviceTime->text(), c.label) << c.now;
    }
}

// Both edges belong to the window: 09:00 and 17:00 can be finished, one minute before or after
// cannot.
TEST_F(PickupTime, FinishIsOnlyForTimesInsideTheWindow) {
    auto picker = open("2024-05-10 10:00", Value("08:00-18:00"), Value("2024-05-10 10:00:00"));
    const std::pair<const char*, bool> moments[] = {
        {"2024-05-11 08:59", false}, {"2024-05-11 09:00", true},  {"2024-05-11 13:15", true},
        {"2024-05-11 17:00", true},  {"2024-05-11 17:01", false}, {"2024-05-12 17:00", true},
    };
    // One picker takes all the moments in turn, so the button must also come back on at 2024-05-12
    // 17:00 after 17:01 turned it off.
    for (const auto& [moment, enabled] : moments) EXPECT_EQ(spinTo(*picker, moment), enabled) << moment;
}

TEST_F(PickupTime, AnUnreadableAnswerNeverCrashesAndBooksNothing) {
    // The bad answers are a window without colons, one without an end, an empty one, both fields
    // missing, and numbers in place of text. The last window is well formed but leaves nothing: an
    // hour off each end of 09:00-10:00 runs from 10:00 to 09:00.
    const std::pair<Value, Value> answers[] = {
        {Value("0800-1800"), Value("2024-05-10 10:00:00")}, {Value("08:00-"), Value("2024-05-10 10:00:00")},
        {Value(""), Value("2024-05-10")},                    {Value(), Value()},
        {Value(800), Value(12)},                             {Value("09:00-10:00"), Value("x")},
    };
    for (const auto& [window, clock] : answers) {
        auto picker = open("2024-05-10 10:00", window, clock);
        EXPECT_FALSE(picker->finishButton->isEnabled()) << window.description();
        // Noon the next day would be bookable in an ordinary window, so the button has to stay off
        // after a change as well as on opening.
        EXPECT_FALSE(spinTo(*picker, "2024-05-11 12:00")) << window.description();
    }
    // A clock that cannot be read counts as not past today's window.
    auto picker = open("2024-05-10 10:00", Value("08:00-18:00"), Value("2024-05-10"));
    EXPECT_EQ(text(*picker->datePicker->minimumDate()), "2024-05-10 09:00");
}

TEST_F(PickupTime, CancelReportsNothingAndFinishTheChosenMoment) {
    auto picker = open("2024-05-10 10:00", Value("08:00-18:00"), Value("2024-05-10 10:00:00"));
    // An empty optional in this list stands for a report without a date, which keeps a cancel
    // apart from a block that was not called.
    std::vector<std::optional<Date>> reports;
    picker->orderDateViewControllerDismissBlock = [&](const std::optional<Date>& d) { reports.push_back(d); };
    picker->cancel();
    spinTo(*picker, "2024-05-11 10:30");
    picker->finishButton->sendActionsForControlEvents(ControlEvents::TouchUpInside);
    // Two entries are needed: cancel does call the block, with no date, and finish calls it with
    // the spun moment. The size is asserted first because both entries are indexed next.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_FALSE(reports[0]);
    ASSERT_TRUE(reports[1]);
    EXPECT_EQ(text(*reports[1]), "2024-05-11 10:30");
}

}  // namespace
}  // namespace kv

// The wheel pickers, spun with a finger: the date-and-time picker keeps its
// value inside the minimum and maximum (a spin past them springs back), rolls
// over month and year ends in a fixed zone, steps minutes by the interval and
// sends ValueChanged only for a finger's change; the plain picker reports a
// settled spin once and keeps selections within reloaded row counts.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "foundation/Calendar.h"
#include "foundation/DateFormatter.h"
#include "ui/DatePicker.h"
#include "ui/Driver.h"
#include "ui/ListDriving.h"
#include "ui/PickerView.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

// An offset of 28800 seconds that does not depend on the machine's own zone or on daylight saving.
// The dates are built, shown and read back in this one zone; mixing in another would shift hours
// and could shift the day.
const TimeZone kBeijing = TimeZone::fixed(8 * 3600);

Date at(int y, int mo, int d, int h = 0, int mi = 0) {
    return Calendar(kBeijing).date({y, mo, d, h, mi});
}

// A date with a four-digit year takes 16 characters and the terminator, so it fits the buffer;
// snprintf cuts longer output instead of writing past the end.
std::string text(Date date) {
    const DateComponents c = Calendar(kBeijing).components(date);
    char out[32];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day, c.hour, c.minute);
    return out;
}

class WheelPickerTest : public testing::WindowTest {
  protected:
    std::shared_ptr<DatePicker> showPicker(DatePickerMode mode, Date date) {
        auto picker = std::make_shared<DatePicker>(Rect(0, 300, 320, PickerView::kDefaultHeight));
        picker->setTimeZone(kBeijing);
        picker->setDatePickerMode(mode);
        picker->setDate(date);
        picker->addTarget([this](Control&) { ++changes; }, ControlEvents::ValueChanged);
        window->addSubview(picker);
        // Lets the work queued by showing the picker finish, so that a spin starts from wheels at
        // rest.
        RunLoop::main().runUntilIdle();
        return picker;
    }
    // Shared by all pickers shown in one test, so a test that shows several must reset it.
    int changes = 0;
};

TEST_F(WheelPickerTest, SpinsRollOverMonthAndYearEnds) {
    struct Case {
        const char* name;
        DatePickerMode mode;
        Date start;
        // The wheel is named by a member function and looked up on the live picker after its mode
        // is set, instead of a fixed index being written in the table.
        long (DatePicker::*component)() const;
        long rows;
        const char* expected;
    };
    using M = DatePickerMode;
    // The day wheel carries into the next month and year, but the month wheel stays in its year:
    // 11 rows back from December is January 2026. A day the new month lacks is cut to its last
    // one, so January 31 becomes February 28, and February 29, 2028 becomes February 28, 2029.
    const Case cases[] = {
        {"day wheel across the year end", M::DateAndTime, at(2026, 12, 31, 23, 0), &DatePicker::componentForDay, 1,
         "2027-01-01 23:00"},
        {"day wheel back across a month end", M::DateAndTime, at(2027, 3, 1, 8, 30), &DatePicker::componentForDay,
         -1, "2027-02-28 08:30"},
        {"into a leap February", M::DateAndTime, at(2028, 2, 28, 9, 0), &DatePicker::componentForDay, 1,
         "2028-02-29 09:00"},
        {"January 31 to February", M::Date, at(2027, 1, 31), &DatePicker::componentForMonth, 1, "2027-02-28 00:00"},
        {"December to January stays in the year", M::Date, at(2026, 12, 15), &DatePicker::componentForMonth, -11,
         "2026-01-15 00:00"},
        {"the year wheel", M::Date, at(2028, 2, 29), &DatePicker::componentForYear, 1, "2029-02-28 00:00"},
        {"hours", M::Time, at(2026, 12, 12, 9, 5), &DatePicker::componentForHour, 8, "2026-12-12 17:05"},
    };
    Driver driver(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes = 0;
        auto picker = showPicker(c.mode, c.start);
        ASSERT_TRUE(spinPicker(driver, *picker->pickerView(), (picker.get()->*c.component)(), c.rows));
        EXPECT_EQ(text(picker->date()), c.expected);
        // Only asks that the finger's change was reported; the exact count is checked in the test
        // of the limits.
        EXPECT_GE(changes, 1);
        // The next case shows its picker in the same place, so this one must be gone before the
        // finger comes down there.
        picker->removeFromSuperview();
    }
}

TEST_F(WheelPickerTest, TheValueStaysWithinItsLimits) {
    Driver driver(window);
    auto picker = showPicker(DatePickerMode::DateAndTime, at(2026, 12, 12, 9, 0));
    picker->setMinimumDate(at(2026, 12, 12, 9, 0));
    picker->setMaximumDate(at(2026, 12, 14, 17, 0));
    picker->setMinuteInterval(15);
    // The limits touch December 12, 13 and 14, which makes three day rows even though the first
    // and last are partial days. An interval of 15 leaves 60 / 15 = 4 minute rows.
    EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(picker->componentForDay()), 3);
    EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(picker->componentForMinute()), 4);
    EXPECT_EQ(picker->pickerView()->titleForRow(0, picker->componentForDay()), "12月12日 周六");
    EXPECT_TRUE(renderToPNG(*picker, testing::outputPath("date_picker_limits.png")));

    // By code: clamped, and no ValueChanged.
    picker->setDate(at(2026, 12, 20, 12, 0));
    // The limit applies to the whole date and time: noon on the 20th becomes 17:00 on the 14th,
    // not noon on the 14th.
    EXPECT_EQ(text(picker->date()), "2026-12-14 17:00");
    picker->setDate(at(2026, 12, 1));
    EXPECT_EQ(text(picker->date()), "2026-12-12 09:00");
    EXPECT_EQ(changes, 0);

    ASSERT_TRUE(spinPicker(driver, *picker->pickerView(), picker->componentForMinute(), 1));
    EXPECT_EQ(text(picker->date()), "2026-12-12 09:15");
    EXPECT_EQ(changes, 1);
    // Earlier than the minimum: springs back to it.
    ASSERT_TRUE(spinPicker(driver, *picker->pickerView(), picker->componentForHour(), -2));
    // Two hours back from 09:15 is 07:15, below the minimum. The value returns to the minimum
    // itself, so the 15 minutes are lost as well.
    EXPECT_EQ(text(picker->date()), "2026-12-12 09:00");
    // The wheel must follow the value back: the hour rows start at 0, so 09:00 is row 9.
    EXPECT_EQ(picker->pickerView()->selectedRowInComponent(picker->componentForHour()), 9);
    // Past the last day and hour: springs back to the maximum.
    ASSERT_TRUE(spinPicker(driver, *picker->pickerView(), picker->componentForDay(), 5));
    // The day spin stops at the last of the three rows, the 14th at 09:00, which is still allowed.
    // Twelve hours more would be 21:00, past the maximum of 17:00.
    ASSERT_TRUE(spinPicker(driver, *picker->pickerView(), picker->componentForHour(), 12));
    EXPECT_EQ(text(picker->date()), "2026-12-14 17:00");
    // Taken here because the spins above may have added to the count. The next spin aims at 20:00
    // and springs back to the 17:00 it started from.
    const int before = changes;
    ASSERT_TRUE(spinPicker(driver, *picker->pickerView(), picker->componentForHour(), 3));
    EXPECT_EQ(changes, before) << "nothing changed, nothing sent";

    // An interval must be positive and divide 60 evenly: 7 and 45 do not, 0 and -5 are not
    // positive. A bad one is ignored and the earlier 15 stays.
    for (long bad : {0L, 7L, 45L, -5L}) picker->setMinuteInterval(bad);
    EXPECT_EQ(picker->minuteInterval(), 15);
}

// Serves as both data source and delegate, with provinces in component 0 and cities in component
// 1. The lists are public so that the test can change them under the picker; a reload must follow,
// because the picker is not told of the change by the list itself.
class Regions : public PickerViewDataSource, public PickerViewDelegate {
  public:
    long numberOfComponentsInPickerView(PickerView&) override { return 2; }
    long numberOfRowsInComponent(PickerView&, long component) override {
        return static_cast<long>(component == 0 ? provinces.size() : cities.size());
    }
    std::string titleForRow(PickerView&, long row, long component) override {
        // The row is used as an index directly, so it must be below the count last reported for
        // its component.
        return (component == 0 ? provinces : cities)[static_cast<std::size_t>(row)];
    }
    void didSelectRow(PickerView&, long row, long component) override {
        selections.push_back(std::to_string(component) + ":" + std::to_string(row));
    }
    std::vector<std::string> provinces{"北京市", "上海市", "广东省", "浙江省", "江苏省"};
    std::vector<std::string> cities{"广州市", "深圳市", "珠海市", "汕头市"};
    std::vector<std::string> selections;
};

TEST_F(WheelPickerTest, APlainPickerReportsASettledSpinOnce) {
    auto regions = std::make_shared<Regions>();
    auto picker = std::make_shared<PickerView>(Rect(0, 300, 320, PickerView::kDefaultHeight));
    picker->setDataSource(regions);
    picker->setDelegate(regions);
    window->addSubview(picker);
    RunLoop::main().runUntilIdle();
    picker->selectRow(2, 0, false);
    picker->selectRow(99, 1, false);
    // There are four cities, so row 99 becomes index 3.
    EXPECT_EQ(picker->selectedRowInComponent(1), 3) << "clamped to the last row";
    EXPECT_TRUE(regions->selections.empty()) << "selections by code are not reported";
    EXPECT_TRUE(renderToPNG(*picker, testing::outputPath("picker_view_regions.png")));

    Driver driver(window);
    ASSERT_TRUE(spinPicker(driver, *picker, 1, -2));
    ASSERT_TRUE(spinPicker(driver, *picker, 0, 10));
    // The cities go from row 3 back to 1. The provinces start at row 2 and ten more rows stop at
    // the last, 4. Each spin leaves one entry for the row where it settled, none for the rows it
    // passed.
    EXPECT_EQ(regions->selections, (std::vector<std::string>{"1:1", "0:4"}));
    ASSERT_TRUE(spinPicker(driver, *picker, 0, 1));
    EXPECT_EQ(regions->selections.size(), 2u) << "already at the last row";

    regions->cities = {"杭州市"};
    picker->reloadComponent(1);
    // The selected row 1 no longer exists when a single city is left, so the selection moves to
    // row 0.
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    regions->cities.clear();
    picker->reloadAllComponents();
    // An empty component has no row to select and reports -1. A component that does not exist,
    // such as 5 here, gives the same answer.
    EXPECT_EQ(picker->selectedRowInComponent(1), -1);
    EXPECT_EQ(picker->selectedRowInComponent(5), -1);
}

}  // namespace
}  // namespace kv

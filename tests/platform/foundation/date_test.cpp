/*
 * Exercises date formatting, parsing and calendar arithmetic, all of which turn a count of seconds
 * since 1970 into local fields or back. Most tests run with a fixed device zone and a manual
 * clock, which a fixture installs as global state and removes again. A separate fixture changes
 * the TZ variable to try daylight saving through the C library. The parser is strict and refuses
 * impossible fields, while Calendar::date carries them over, and the tables pin down both
 * behaviours.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/TimeZone.h"

namespace {

using kv::Calendar;
using kv::Date;
using kv::DateComponents;
using kv::DateFormatter;
using kv::DateStyle;
using kv::TimeZone;

// Seconds east of UTC, 28800.
constexpr int kBeijing = 8 * 3600;
// 2014-03-05 14:05:09.123 in +08:00, a Wednesday.
const Date kSample{1393999509.123};

// The device is in +08:00 and now is 2023-11-14 22:13:20 UTC for every test.
class DateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TimeZone::setDevice(TimeZone::fixed(kBeijing));
        // Parsing a two-digit year depends on the current time: "43" becomes 1943 and "42" becomes
        // 2042 because now lies in 2023. With the real clock those rows would change their meaning
        // as the years pass.
        kv::installClock(std::make_shared<kv::ManualClock>(1'700'000'000.0));
    }
    void TearDown() override {
        TimeZone::resetDevice();
        kv::installClock(nullptr);
    }

    // Reads the fields in the device zone at the moment of the call, so it gives +08:00 times as
    // long as the test has not changed that zone. Omitted time fields mean midnight.
    static Date local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return Calendar().date({y, mo, d, h, mi, s, ms});
    }
    // Turns a rejected parse into the text "(none)", so that tables can list failures beside
    // results. It formats in the device zone, like local().
    static std::string full(std::optional<Date> d) {
        return d ? DateFormatter("yyyy-MM-dd HH:mm:ss.SSS").string(*d) : "(none)";
    }
};

TEST_F(DateTest, PatternsFormatWithThePlatformsLetters) {
    struct Case {
        std::string pattern;
        Date date;
        std::string expected;
    };
    // In the 12-hour rows a quarter past midnight is 12:15 with the morning marker and noon is
    // 12:00 with the afternoon one; hour 0 is not printed. S takes the leading digits of the
    // fraction, so .123 gives "1" for S and "12" for SS. A doubled quote stands for one
    // apostrophe, inside quoted text and outside it.
    const std::vector<Case> cases = {
        {"yyyy-MM-dd HH:mm:ss", kSample, "2014-03-05 14:05:09"},
        {"yyyyMMddHHmmssSSS", kSample, "20140305140509123"},
        {"yyyyMMddHHmmss", kSample, "20140305140509"},
        {"yyyy-MM-dd HH:mm:ss.SSS", kSample, "2014-03-05 14:05:09.123"},
        {"yy/M/d H:m:s", kSample, "14/3/5 14:5:9"},
        {"MM-dd", kSample, "03-05"},
        {"HH:mm", kSample, "14:05"},
        {"yyyy年MM月dd日 ahh:mm", kSample, "2014年03月05日 下午02:05"},
        {"yyyy年MM月dd日 ahh:mm", Date{1393983000}, "2014年03月05日 上午09:30"},
        {"ahh:mm h", Date{1393949700}, "上午12:15 12"},  // a quarter past midnight
        {"ahh:mm", Date{1393992000}, "下午12:00"},       // noon
        {"EEEE", kSample, "星期三"},
        {"E EEE", kSample, "周三 周三"},
        {"EEEE", Date{1419732000}, "星期日"},
        {"S SS", kSample, "1 12"},
        {"'Date:' yyyy 'o''clock' ''", kSample, "Date: 2014 o'clock '"},
        {"yyyy-MM-dd", Date{1420056000}, "2015-01-01"},  // 20:00 UTC on New Year's Eve
        {"", kSample, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DateFormatter(c.pattern).string(c.date), c.expected) << c.pattern;
}

// Weeks start on Sunday and week 1 holds January 1, so the days of late
// December that share a week with January 1 belong to the next week-based year.
TEST_F(DateTest, WeekBasedYearAroundNewYear) {
    struct Case {
        int y, m, d;
        std::string yyyy;
        std::string YYYY;
    };
    const std::vector<Case> cases = {
        {2014, 12, 27, "2014", "2014"},  // Saturday before the week of 2015-01-01
        {2014, 12, 28, "2014", "2015"},  // Sunday of that week
        {2014, 12, 31, "2014", "2015"}, {2015, 1, 1, "2015", "2015"}, {2015, 1, 3, "2015", "2015"},
        {2016, 12, 31, "2016", "2016"},  // 2017-01-01 is a Sunday: its week starts that day
        {2012, 12, 30, "2012", "2013"}, {2010, 1, 1, "2010", "2010"}, {2014, 6, 15, "2014", "2014"},
    };
    for (const auto& c : cases) {
        Date d = local(c.y, c.m, c.d, 10);
        EXPECT_EQ(DateFormatter("yyyy").string(d), c.yyyy) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(DateFormatter("YYYY").string(d), c.YYYY) << c.y << "-" << c.m << "-" << c.d;
    }
    // Shows the effect of mixing YYYY with month and day: 29 December 2014 shares a week with 1
    // January 2015, so it prints with the year 2015, almost a year ahead.
    EXPECT_EQ(DateFormatter("YYYY-MM-dd HH:mm:ss").string(local(2014, 12, 29, 8)), "2015-12-29 08:00:00");
}

TEST_F(DateTest, ChineseStyles) {
    struct Case {
        DateStyle date;
        DateStyle time;
        std::string expected;
    };
    // A part set to None vanishes together with the blank that would separate it, and None for
    // both gives empty text.
    const std::vector<Case> cases = {
        {DateStyle::Short, DateStyle::None, "2014/3/5"},
        {DateStyle::Medium, DateStyle::None, "2014年3月5日"},
        {DateStyle::None, DateStyle::Short, "14:05"},
        {DateStyle::None, DateStyle::Medium, "14:05:09"},
        {DateStyle::Medium, DateStyle::Short, "2014年3月5日 14:05"},
        {DateStyle::None, DateStyle::None, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DateFormatter(c.date, c.time).string(kSample), c.expected);

    DateFormatter f("yyyy");
    f.setDateStyle(DateStyle::Short);  // a style replaces the pattern
    EXPECT_EQ(f.string(kSample), "2014/3/5");
    // The style also governs parsing, and the missing time is read as local midnight.
    EXPECT_EQ(f.date("2014/3/5"), local(2014, 3, 5));
}

TEST_F(DateTest, TheDeviceZoneIsTakenWhenAFormatterIsMade) {
    DateFormatter beijing("HH:mm");
    EXPECT_EQ(beijing.string(kSample), "14:05");
    EXPECT_EQ(DateFormatter("HH:mm", TimeZone::utc()).string(kSample), "06:05");
    // Changing the device zone affects formatters made from here on. The earlier one keeps +08:00
    // and still prints 14:05, while a new one prints 01:05 for the same moment, 06:05 UTC.
    TimeZone::setDevice(TimeZone::fixed(-5 * 3600));
    EXPECT_EQ(DateFormatter("HH:mm").string(kSample), "01:05");
    EXPECT_EQ(DateFormatter("yyyy-MM-dd").string(kSample), "2014-03-05");
    EXPECT_EQ(beijing.string(kSample), "14:05");
    EXPECT_EQ(TimeZone::fixed(kBeijing).name(), "GMT+0800");
    // The offset is -19800 seconds. Sign and magnitude have to be split first, giving 5 hours 30
    // minutes rather than a negative minute part.
    EXPECT_EQ(TimeZone::fixed(-(5 * 3600 + 1800)).name(), "GMT-0530");
}

TEST_F(DateTest, ParsingAcceptsOnlyTextThatFitsThePattern) {
    struct Case {
        std::string pattern;
        std::string text;
        std::string expected;  // "(none)" when rejected
    };
    // Fields with no separator between them take exactly their pattern width, 4+2+2+2+2+2+3 = 17
    // digits, so 16 or 18 digits fail. The whole text must be used, which is why one trailing
    // blank is enough to refuse it. Impossible days such as 30 February are refused, not moved to
    // March. With h, 12 in the morning becomes hour 0, 13 is out of range and the day-half marker
    // is required. Fields the pattern lacks fall back to midnight on 2000-01-01.
    const std::vector<Case> cases = {
        {"yyyyMMddHHmmssSSS", "20140305140509123", "2014-03-05 14:05:09.123"},
        {"yyyyMMddHHmmssSSS", "2014030514050912", "(none)"},    // 16 digits
        {"yyyyMMddHHmmssSSS", "201403051405091234", "(none)"},  // 18 digits
        {"yyyyMMddHHmmssSSS", "2014030514050912x", "(none)"},
        {"yyyyMMddHHmmssSSS", "20141305140509123", "(none)"},  // month 13
        {"yyyyMMdd", "20140305", "2014-03-05 00:00:00.000"},
        {"yyyy-MM-dd", "2014-13-45", "(none)"},
        {"yyyy-MM-dd", "2014-02-30", "(none)"},
        {"yyyy-MM-dd", "2013-02-29", "(none)"},
        {"yyyy-MM-dd", "2012-02-29", "2012-02-29 00:00:00.000"},
        {"yyyy-MM-dd", "2014-00-10", "(none)"},
        {"yyyy-MM-dd", "2014-3-5", "2014-03-05 00:00:00.000"},  // separated fields take 1 or more digits
        {"yyyy-MM-dd", "2014-03-05 ", "(none)"},
        {"yyyy-MM-dd", "2014/03/05", "(none)"},
        {"yyyy-MM-dd", "", "(none)"},
        {"yyyy-MM-dd", "-2014-03-05", "(none)"},
        {"yyyy-MM-dd HH:mm:ss", "2014-03-05 23:59:59", "2014-03-05 23:59:59.000"},
        {"yyyy-MM-dd HH:mm:ss", "2014-03-05 24:00:00", "(none)"},
        {"yyyy-MM-dd HH:mm:ss", "2014-03-05 23:60:00", "(none)"},
        {"yyyy-MM-dd HH:mm:ss", "2014-03-05 23:00:60", "(none)"},
        {"yyyy年MM月dd日 ahh:mm", "2014年03月05日 下午02:05", "2014-03-05 14:05:00.000"},
        {"yyyy年MM月dd日 ahh:mm", "2014年03月05日 上午12:30", "2014-03-05 00:30:00.000"},
        {"yyyy年MM月dd日 ahh:mm", "2014年03月05日 下午13:30", "(none)"},
        {"yyyy年MM月dd日 ahh:mm", "2014年03月05日 02:05", "(none)"},
        {"EEEE yyyy-MM-dd", "星期三 2014-03-05", "2014-03-05 00:00:00.000"},
        {"HH:mm", "14:05", "2000-01-01 14:05:00.000"},  // missing fields
        {"yy-MM-dd", "14-03-05", "2014-03-05 00:00:00.000"},
        {"yy-MM-dd", "99-03-05", "1999-03-05 00:00:00.000"},
        {"yy-MM-dd", "43-03-05", "1943-03-05 00:00:00.000"},  // the 100 years start in 1943
        {"yy-MM-dd", "42-03-05", "2042-03-05 00:00:00.000"},
        {"'T'HH", "T07", "2000-01-01 07:00:00.000"},
        {"", "", "(none)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(full(DateFormatter(c.pattern).date(c.text)), c.expected) << c.pattern << " / " << c.text;
    }
}

// The service's 17-digit time must come back to the same moment, whatever the
// milliseconds (a binary fraction must not turn .123 into .122).
TEST_F(DateTest, ServiceTimeRoundTripsEveryMillisecond) {
    const DateFormatter service("yyyyMMddHHmmssSSS");
    const std::vector<long long> baseSeconds = {
        1393999509,  // 2014-03-05 14:05:09 +08
        1456761599,  // 2016-02-29 23:59:59 +08
        946655999,   // 1999-12-31 23:59:59 +08
        -1,          // before 1970
        2147483647,  // 2038
    };
    // The negative base checks rounding below zero: at ms = 123 the moment is -0.877, which must
    // print as 123 ms into second -1, not as 877 ms.
    for (long long base : baseSeconds) {
        for (int ms = 0; ms < 1000; ++ms) {
            // Seconds and milliseconds are joined as an exact integer and divided once, giving the
            // double nearest to the true value. The parser must arrive at the same double, because
            // the comparison below has no tolerance.
            const Date d{static_cast<double>(base * 1000 + ms) / 1000.0};
            const std::string text = service.string(d);
            // ASSERT rather than EXPECT, so that one systematic error stops the test instead of
            // reporting up to 5000 failures.
            ASSERT_EQ(text.size(), 17u) << text;
            const auto back = service.date(text);
            ASSERT_TRUE(back.has_value()) << text;
            ASSERT_EQ(back->timeIntervalSince1970, d.timeIntervalSince1970) << text;
        }
    }
    EXPECT_EQ(service.string(*service.date("20131231235959999")), "20131231235959999");
}

TEST_F(DateTest, ComponentsInTheZone) {
    // The last field is the weekday, counted from Sunday as 1, so 4 is Wednesday.
    EXPECT_EQ(Calendar().components(kSample), (DateComponents{2014, 3, 5, 14, 5, 9, 123, 4}));
    EXPECT_EQ(Calendar(TimeZone::utc()).components(kSample), (DateComponents{2014, 3, 5, 6, 5, 9, 123, 4}));
    // 20:00 UTC on New Year's Eve is already a Thursday in the new year in +08.
    EXPECT_EQ(Calendar().components(Date{1420056000}), (DateComponents{2015, 1, 1, 4, 0, 0, 0, 5}));
    // Half a second before 1970 rounds down to second -1 plus 500 ms. Rounding toward zero would
    // give 1970 with a negative fraction.
    EXPECT_EQ(Calendar(TimeZone::utc()).components(Date{-0.5}),
              (DateComponents{1969, 12, 31, 23, 59, 59, 500, 4}));
    // No weekday is given here; the moment follows from the other fields.
    EXPECT_EQ(Calendar().date({2014, 3, 5, 14, 5, 9, 123}).timeIntervalSince1970,
              kSample.timeIntervalSince1970);
}

TEST_F(DateTest, DateFromComponentsCarriesOverflow) {
    struct Case {
        DateComponents given;
        std::string expected;
    };
    // Months are carried before days. In the last row month 25 of 2014 is January 2016; day 0 is
    // then 31 December 2015, and day -30 lies 30 days earlier, on 1 December. Day 0 of March is
    // therefore the last day of February, 28 or 29 depending on the year.
    const std::vector<Case> cases = {
        {{2014, 13, 1}, "2015-01-01 00:00:00.000"},
        {{2014, 0, 15}, "2013-12-15 00:00:00.000"},
        {{2014, 3, 0}, "2014-02-28 00:00:00.000"},
        {{2012, 3, 0}, "2012-02-29 00:00:00.000"},
        {{2014, 1, 32}, "2014-02-01 00:00:00.000"},
        {{2014, 12, 31, 24}, "2015-01-01 00:00:00.000"},
        {{2014, 1, 1, 0, -1}, "2013-12-31 23:59:00.000"},
        {{2014, 2, 1, 0, 0, 0, 1500}, "2014-02-01 00:00:01.500"},
        {{2014, 25, -30}, "2015-12-01 00:00:00.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(full(Calendar().date(c.given)), c.expected)
            << c.given.year << "-" << c.given.month << "-" << c.given.day;
    }
}

TEST_F(DateTest, DayAndMonthArithmeticAcrossMonthAndYearEnds) {
    const Calendar cal;
    struct Case {
        Date from;
        long days;
        long months;
        std::string expected;
    };
    // Adding months keeps the day number and cuts it to the length of the target month: 31 January
    // plus one month is 28 February, or the 29th in 2012. Adding days keeps the time of day, and
    // 365 days from 1 January 2012 end on 31 December because of the leap day.
    const std::vector<Case> cases = {
        {local(2014, 2, 28, 9), 1, 0, "2014-03-01 09:00:00.000"},
        {local(2012, 2, 28, 9), 1, 0, "2012-02-29 09:00:00.000"},
        {local(2014, 12, 31, 23, 30), 1, 0, "2015-01-01 23:30:00.000"},
        {local(2015, 1, 1), -1, 0, "2014-12-31 00:00:00.000"},
        {local(2012, 1, 1), 365, 0, "2012-12-31 00:00:00.000"},
        {local(2014, 1, 31), 0, 1, "2014-02-28 00:00:00.000"},
        {local(2012, 1, 31), 0, 1, "2012-02-29 00:00:00.000"},
        {local(2014, 12, 15, 8), 0, 1, "2015-01-15 08:00:00.000"},
        {local(2014, 3, 31), 0, -1, "2014-02-28 00:00:00.000"},
        {local(2012, 2, 29), 0, 12, "2013-02-28 00:00:00.000"},
        {local(2014, 1, 15), 0, -13, "2012-12-15 00:00:00.000"},
    };
    for (const auto& c : cases) {
        // A nonzero day count selects the day arithmetic and the months are then ignored, so a row
        // should set one of the two.
        Date d = c.days ? cal.addingDays(c.from, c.days) : cal.addingMonths(c.from, c.months);
        EXPECT_EQ(full(d), c.expected) << full(c.from) << " +" << c.days << "d +" << c.months << "m";
    }

    EXPECT_EQ(full(cal.startOfDay(kSample)), "2014-03-05 00:00:00.000");
    EXPECT_EQ(cal.startOfDay(kSample).timeIntervalSince1970, 1393948800);  // 16:00 UTC the day before

    // Counts local midnights crossed, not spans of 24 hours: two minutes around midnight give 1,
    // and nearly a full day within one date gives 0. The sign follows the order of the arguments.
    EXPECT_EQ(cal.daysBetween(local(2014, 12, 31, 23, 59), local(2015, 1, 1, 0, 1)), 1);
    EXPECT_EQ(cal.daysBetween(local(2015, 1, 1, 0, 1), local(2014, 12, 31, 23, 59)), -1);
    EXPECT_EQ(cal.daysBetween(local(2014, 3, 5, 0, 0), local(2014, 3, 5, 23, 59)), 0);
    EXPECT_EQ(cal.daysBetween(local(2012, 2, 28, 12), local(2012, 3, 1, 12)), 2);
    EXPECT_EQ(cal.daysBetween(local(2014, 1, 1), local(2015, 1, 1)), 365);
}

TEST(CalendarDays, CivilDayNumbersRoundTrip) {
    EXPECT_EQ(Calendar::dayNumber(1970, 1, 1), 0);
    EXPECT_EQ(Calendar::dayNumber(1969, 12, 31), -1);
    // 30 * 365 + 7 leap days reach 1 January 2000 at 10957; 31 + 29 more days give 11017, so 29
    // February 2000 is counted.
    EXPECT_EQ(Calendar::dayNumber(2000, 3, 1), 11017);
    EXPECT_EQ(Calendar::civilFromDayNumber(0).weekday, 5);  // a Thursday
    // Starts one step before the loop so that the first pass has a weekday to compare with.
    long long previous = Calendar::dayNumber(-2000, 1, 1) - 7;
    // Steps of a week walk through 5000 years, negative years and negative day numbers included,
    // while the weekday has to stay the same.
    for (long long z = Calendar::dayNumber(-2000, 1, 1); z < Calendar::dayNumber(3000, 1, 1); z += 7) {
        DateComponents c = Calendar::civilFromDayNumber(z);
        ASSERT_GE(c.month, 1);
        ASSERT_LE(c.day, Calendar::daysInMonth(c.year, c.month));
        ASSERT_EQ(Calendar::dayNumber(c.year, c.month, c.day), z);
        ASSERT_EQ(c.weekday, Calendar::civilFromDayNumber(previous).weekday);  // a week later, same weekday
        previous = z;
    }
    EXPECT_TRUE(Calendar::isLeapYear(2000));
    // Divisible by 100 but not by 400, unlike 2000.
    EXPECT_FALSE(Calendar::isLeapYear(1900));
    EXPECT_EQ(Calendar::daysInMonth(2012, 2), 29);
    // A month outside the year has no days, so the result is 0.
    EXPECT_EQ(Calendar::daysInMonth(2014, 13), 0);
}

// The system zone follows the C library's rules, daylight saving included.
class SystemZoneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        // Copied into a string at once, because the setenv below may invalidate the pointer from
        // getenv. The optional stays empty if TZ was not set, which differs from TZ being set to
        // empty text.
        if (tz) saved_ = tz;
        // Spells out the rule itself: five hours behind UTC, summer time from the second Sunday in
        // March to the first in November. The test thus needs no zone database on the machine, and
        // tzset() makes the C library read the new value.
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        tzset();
    }
    void TearDown() override {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    std::optional<std::string> saved_;
};

TEST_F(SystemZoneTest, OffsetsAndArithmeticFollowDaylightSaving) {
    const TimeZone zone = TimeZone::system();
    const Calendar cal(zone);
    EXPECT_TRUE(zone.isSystem());
    // Both moments are 12:00 UTC in 2014. The same zone must give different offsets for them, so
    // an offset has to be looked up per date and not stored once.
    EXPECT_EQ(zone.secondsFromGMT(Date{1404216000}), -4 * 3600);  // July
    EXPECT_EQ(zone.secondsFromGMT(Date{1388577600}), -5 * 3600);  // January
    EXPECT_EQ(DateFormatter("HH:mm", zone).string(Date{1404216000}), "08:00");

    const Date before = cal.date({2014, 3, 8, 12});
    // Noon on 8 March is 17:00 UTC and noon on 9 March is 16:00 UTC, so the clock time is kept and
    // just 23 hours pass. daysBetween still has to say 1, which dividing the seconds by 86400
    // would not.
    const Date after = cal.addingDays(before, 1);  // across the spring change
    EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm", zone).string(after), "2014-03-09 12:00");
    EXPECT_EQ(after.secondsSince(before), 23 * 3600);
    EXPECT_EQ(cal.daysBetween(before, after), 1);
    // 02:30 does not exist on the morning of the change; it comes out an hour later.
    EXPECT_EQ(DateFormatter("HH:mm", zone).string(cal.date({2014, 3, 9, 2, 30})), "03:30");
    // Parsing must apply the summer offset of the parsed date: 08:00 plus 4 hours is 12:00 UTC.
    EXPECT_EQ(DateFormatter("yyyy-MM-dd HH:mm:ss", zone).date("2014-07-01 08:00:00"), Date{1404216000});

    // A fixed zone is set first so that resetDevice() has something to undo; the device then
    // follows the system zone again.
    TimeZone::setDevice(TimeZone::fixed(kBeijing));
    TimeZone::resetDevice();
    EXPECT_TRUE(TimeZone::device().isSystem());
}

}  // namespace

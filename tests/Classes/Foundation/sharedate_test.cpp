// Date texts over tables of times, in a fixed device time zone (Beijing) and
// with the manual clock set to the moment each case is seen at.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Foundation/ShareDate.h"
#include "foundation/DateFormatter.h"
#include "foundation/RunLoop.h"
#include "foundation/TimeZone.h"

namespace {

using kv::ShareDate;
using kv::Value;

// The offset in seconds, 28800. A fixed offset has no daylight saving, so differences between
// local times stay exact.
constexpr int kBeijing = 8 * 3600;

class ShareDateTest : public testing::Test {
  protected:
    void SetUp() override { kv::TimeZone::setDevice(kv::TimeZone::fixed(kBeijing)); }
    // The device zone is shared by the whole process and would otherwise carry over into the next
    // test.
    void TearDown() override { kv::TimeZone::resetDevice(); }

    // "yyyy-MM-dd HH:mm:ss" in Beijing time.
    static kv::Date at(const std::string& local) {
        // The formatter is given no zone, so the text is read in the one in force. Call this while
        // Beijing is set, before a test switches zones.
        auto date = kv::DateFormatter("yyyy-MM-dd HH:mm:ss").date(local);
        // An ASSERT can't be used in a function that returns a value, so a mistyped time marks the
        // test as failed and goes on with a default date.
        EXPECT_TRUE(date) << local;
        return date.value_or(kv::Date{});
    }
    static std::string server(kv::Date date) { return ShareDate::detailTimeStringFromDate(date); }
    // The server text of a moment `seconds` before now (negative: after now).
    static std::string ago(double seconds) { return server(kv::now().addingSeconds(-seconds)); }

    // Must come before ago(), which counts from the current time of this clock.
    void seeAt(const std::string& local) { clock().set(at(local).timeIntervalSince1970); }
    kv::ManualClock& clock() { return clock_; }

  private:
    // Initialised when the fixture is constructed, before SetUp, so the manual clock is already in
    // force when a test begins. The reference moves the same clock that kv::now() reads.
    kv::ManualClock& clock_ = kv::RunLoop::main().useManualClock();
};

TEST_F(ShareDateTest, ServerTimesRoundTripAndBadInputGivesNothing) {
    seeAt("2015-06-01 09:08:07");
    const std::string text = server(kv::now().addingSeconds(0.123));
    EXPECT_EQ(text, "20150601090807123");
    // The number must be read as a 64-bit integer. Doubles of this size lie 4 apart, so a detour
    // through one would turn the final 123 into 124.
    EXPECT_EQ(ShareDate::dateFromServerTime(Value(20150601090807123LL)), ShareDate::dateFromServerTime(text));

    // Covers unset, null and empty values, another date format, a text of 16 digits instead of 17,
    // a month 13 and a boolean.
    for (const Value& bad : {Value(), Value::null(), Value(""), Value("2015-06-01"),
                             Value("2015060109080712"), Value("20151301090807123"), Value(true)}) {
        EXPECT_FALSE(ShareDate::dateFromServerTime(bad)) << bad.description();
        EXPECT_FALSE(ShareDate::ymdTmFormated(bad));
        EXPECT_FALSE(ShareDate::getApplyUserListTimeDescriptionByCreateTimeString(bad));
        EXPECT_FALSE(ShareDate::compareCurrentTime(bad));
        EXPECT_FALSE(ShareDate::getSmartDateFormatterTextByTimeString(bad));
        // The two count-downs answer bad input with an empty text, the same one they give for an
        // end that has passed.
        EXPECT_EQ(ShareDate::compareShareListCurrentTime(bad), "");
        EXPECT_EQ(ShareDate::compareCurrentTimeAndDisplayDetailTime(bad), "");
    }
}

TEST_F(ShareDateTest, FixedFormats) {
    const Value t("20140305140509123");
    // Month and day carry no leading zeros here, unlike in the dashed formats below.
    EXPECT_EQ(ShareDate::dateFormShitDateFromat(t), "2014/3/5");
    EXPECT_EQ(ShareDate::messageListFormattedFromTimeString(t), "2014年3月5日");
    EXPECT_EQ(ShareDate::friendNewsFeedListTimeFormatWithTimeString(t), "2014-03-05");
    EXPECT_EQ(ShareDate::systemMessageListTimeFormatWithTimeString(t), "03-05");
    EXPECT_EQ(ShareDate::myDetailListTimeFormatWithTimeString(t), "03-05");
    EXPECT_EQ(ShareDate::ymdTmFormated(t), "2014-03-05 14:05");
    // Takes off 20 minutes, 14:05 to 13:45, and keeps seconds and milliseconds as they were.
    EXPECT_EQ(ShareDate::subtractTimeFormatWithTimeString(t), "20140305134509123");
    // Ten past midnight minus 20 minutes is 23:50 on the day before, so the date has to move as
    // well.
    EXPECT_EQ(ShareDate::subtractTimeFormatWithTimeString("20140305001000000"), "20140304235000000");
    EXPECT_EQ(ShareDate::localInputDate(at("2014-03-05 23:59:59")), "2014-03-05");

    seeAt("2014-03-05 00:30:00");
    // This text stops at the seconds, with 14 digits, while the one an hour back has 17 and ends
    // in milliseconds.
    EXPECT_EQ(ShareDate::getSystemTimeString(), "20140305003000");
    EXPECT_EQ(ShareDate::getOnehourSystemTimeString(), "20140304233000000");
}

TEST_F(ShareDateTest, TimesAreReadAndShownInTheDeviceZone) {
    // Half past midnight in Beijing is still 4 March in UTC, so a mix-up of zones would show as a
    // wrong day.
    const Value t("20140305003000000");
    EXPECT_EQ(ShareDate::friendNewsFeedListTimeFormatWithTimeString(t), "2014-03-05");
    // The same text means another moment elsewhere, but reads back the same there.
    const auto beijing = ShareDate::dateFromServerTime(t);
    kv::TimeZone::setDevice(kv::TimeZone::utc());
    // The zone is UTC, whatever the variable is called.
    const auto london = ShareDate::dateFromServerTime(t);
    ASSERT_TRUE(beijing && london);
    // The same clock reading comes 8 hours later in UTC than in Beijing, hence +28800 seconds.
    EXPECT_DOUBLE_EQ(london->secondsSince(*beijing), kBeijing);
    // Reading and showing use the same zone, so the shift cancels out and the text keeps its own
    // hour.
    EXPECT_EQ(ShareDate::ymdTmFormated(t), "2014-03-05 00:30");
}

// Messages of a burst are stamped with one moment again and again: its text
// still follows the device zone in force and the moment's own millisecond.
TEST_F(ShareDateTest, TheServerTextOfAMomentFollowsTheDeviceZone) {
    // Fixed once, while Beijing is in force; the loop below then changes the zone but not the
    // moment.
    const kv::Date moment = at("2015-06-01 09:08:07").addingSeconds(0.123);
    struct Step {
        kv::TimeZone zone;
        double later;  // seconds after the moment
        const char* text;
    };
    // The first two steps repeat one moment, and the third changes nothing but the zone: 09:08:07
    // becomes 01:08:07. A text remembered by its moment alone would fail there, and one remembered
    // by zone alone would fail at the step one second later.
    const Step steps[] = {
        {kv::TimeZone::fixed(kBeijing), 0, "20150601090807123"},
        {kv::TimeZone::fixed(kBeijing), 0, "20150601090807123"},
        {kv::TimeZone::utc(), 0, "20150601010807123"},
        {kv::TimeZone::fixed(kBeijing), 0, "20150601090807123"},
        {kv::TimeZone::fixed(kBeijing), 1, "20150601090808123"},
        {kv::TimeZone::fixed(kBeijing), 0, "20150601090807123"},
    };
    for (const Step& step : steps) {
        // The zone has to be in force before server() is called in the next line, because the text
        // is made at that point.
        kv::TimeZone::setDevice(step.zone);
        EXPECT_EQ(server(moment.addingSeconds(step.later)), step.text) << step.zone.name() << " +" << step.later;
    }
}

// The calendar year around New Year: the week-based year would print 2027
// for the last days of December 2026 (the week of 2027-01-01 starts on 12-27).
TEST_F(ShareDateTest, YearsAroundNewYearAreCalendarYears) {
    struct Case {
        const char* day;
        const char* ymd;
    };
    const std::vector<Case> days = {
        {"2026-12-28", "2026-12-28"}, {"2026-12-29", "2026-12-29"}, {"2026-12-30", "2026-12-30"},
        {"2026-12-31", "2026-12-31"}, {"2027-01-01", "2027-01-01"}, {"2027-01-02", "2027-01-02"},
        {"2027-01-03", "2027-01-03"},
    };
    for (const Case& c : days) {
        // Noon keeps the moment well away from midnight, so the day can't tip over by a small
        // shift.
        const kv::Date noon = at(std::string(c.day) + " 12:00:00");
        const std::string t = server(noon);
        // The later dash is removed first so that position 4 still holds the other one:
        // 2026-12-28, then 2026-1228, then 20261228.
        EXPECT_EQ(t.substr(0, 8), std::string(c.ymd).erase(7, 1).erase(4, 1)) << c.day;
        EXPECT_EQ(ShareDate::friendNewsFeedListTimeFormatWithTimeString(t), c.ymd);
        EXPECT_EQ(ShareDate::ymdTmFormated(t), std::string(c.ymd) + " 12:00");
        EXPECT_EQ(ShareDate::localInputDate(noon), c.ymd);
        // Compares the year alone, as this format and the next write month and day differently
        // from the dashed text.
        EXPECT_EQ(ShareDate::dateFormShitDateFromat(t)->substr(0, 4), std::string(c.ymd).substr(0, 4));
        EXPECT_EQ(ShareDate::messageListFormattedFromTimeString(t)->substr(0, 4),
                  std::string(c.ymd).substr(0, 4));

        // Seen a week later: the relative texts fall back to the full date.
        clock().set(noon.addingSeconds(7 * 86400).timeIntervalSince1970);
        // The first day is seen on 2027-01-04 and the later ones after that, so at this point the
        // clock stands in 2027 for the whole table.
        EXPECT_EQ(ShareDate::getApplyUserListTimeDescriptionByCreateTimeString(t), c.ymd);
        EXPECT_EQ(ShareDate::compareCurrentTime(t), c.ymd);
        // Seen in 2027: "MM-dd" for days of 2027, the full date for those of 2026.
        const std::string monthDay = std::string(c.ymd).substr(5);
        // Zero-padded year-month-day texts sort like the dates they name, so comparing strings is
        // enough.
        const bool of2027 = std::string(c.day) >= "2027-01-01";
        EXPECT_EQ(ShareDate::getSmartDateFormatterTextByTimeString(t), of2027 ? monthDay : c.ymd) << c.day;
        clock().set(at("2027-01-05 18:00:00").timeIntervalSince1970);
        EXPECT_EQ(ShareDate::getSmartDateFormatterTextByTimeString(t), of2027 ? monthDay : c.ymd) << c.day;
        // Seen on the last day of 2026: "MM-dd" for its earlier days.
        clock().set(at("2026-12-31 23:00:00").timeIntervalSince1970);
        // Leaves out 31 December, which is the day of viewing and gets no month-day text, and the
        // days of 2027, which lie ahead of the clock.
        if (std::string(c.day) < "2026-12-31") {
            EXPECT_EQ(ShareDate::getSmartDateFormatterTextByTimeString(t), monthDay) << c.day;
        }
    }
    // The server's own stamps carry the calendar year too.
    seeAt("2026-12-29 08:00:00");
    // A week-based year would make this start with 2027, since 29 December 2026 falls in the week
    // of New Year.
    EXPECT_EQ(ShareDate::getSystemTimeString(), "20261229080000");
    EXPECT_EQ(ShareDate::getOnehourSystemTimeString(), "20261229070000000");
}

TEST_F(ShareDateTest, RelativeTextOfAPastTime) {
    struct Case {
        const char* seenAt;
        double secondsAgo;
        const char* expected;
    };
    // Under 10 minutes counts as just now, then come minutes, then hours, with the minutes left
    // out when they are 0. The day matters more than the distance: 00:05 minus 15 minutes is
    // yesterday and gives a date, while 15 hours 29 minutes still stay within today. Midnight
    // itself already gives a date.
    const std::vector<Case> cases = {
        {"2015-06-01 15:30:00", 0, "刚刚"},
        {"2015-06-01 15:30:00", 9 * 60 + 59, "刚刚"},
        {"2015-06-01 15:30:00", -3600, "刚刚"},  // in the future
        {"2015-06-01 15:30:00", 10 * 60, "10分钟前"},
        {"2015-06-01 15:30:00", 59 * 60 + 59, "59分钟前"},
        {"2015-06-01 15:30:00", 3 * 3600, "3小时前"},
        {"2015-06-01 15:30:00", 3 * 3600 + 60, "3小时1分钟前"},
        {"2015-06-01 15:30:00", 15 * 3600 + 29 * 60, "15小时29分钟前"},  // 00:01 today
        {"2015-06-01 15:30:00", 15 * 3600 + 30 * 60, "2015-06-01"},      // midnight itself
        {"2015-06-01 00:05:00", 15 * 60, "2015-05-31"},                  // late yesterday
        {"2015-06-01 15:30:00", 40 * 86400, "2015-04-22"},
    };
    for (const Case& c : cases) {
        // Sets the clock first, as both the text and the date below are counted back from it.
        seeAt(c.seenAt);
        const std::string t = ago(c.secondsAgo);
        EXPECT_EQ(ShareDate::getApplyUserListTimeDescriptionByCreateTimeString(t), c.expected)
            << c.seenAt << " - " << c.secondsAgo;
        // The variant that takes a date must give the same text as the one that parses the
        // server's.
        EXPECT_EQ(ShareDate::getApplyUserListTimeDescriptionByCreateTimeDate(
                      kv::now().addingSeconds(-c.secondsAgo)),
                  c.expected);
    }
}

TEST_F(ShareDateTest, PastTimeInMinutesHoursAndDays) {
    seeAt("2015-06-20 12:00:00");
    struct Case {
        double secondsAgo;
        const char* expected;
    };
    // Here the distance alone decides, without regard to midnight. Values are cut, not rounded:
    // 1439 minutes are 23 hours, 1440 are a day, and 8639 are still 5 days. From 8640 minutes,
    // which is 6 days, the date takes over.
    const std::vector<Case> cases = {
        {-600, "刚刚"},
        {0, "刚刚"},
        {59, "刚刚"},
        {60, "1分钟前"},
        {59 * 60 + 59, "59分钟前"},
        {60 * 60, "1小时前"},
        {1439 * 60, "23小时前"},
        {1440 * 60, "1天前"},
        {8639 * 60, "5天前"},
        {8640 * 60, "2015-06-14"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShareDate::compareCurrentTime(ago(c.secondsAgo)), c.expected) << c.secondsAgo;
    }
}

TEST_F(ShareDateTest, CountDowns) {
    seeAt("2015-06-20 12:00:00");
    struct Case {
        double secondsAhead;
        const char* shortText;
        const char* fullText;
    };
    // The short text shows the two largest units and drops the rest, so 3661 seconds lose their
    // last second; below a minute it shows seconds alone. The full text keeps the zero units too.
    // From 2592000 seconds, 30 days, both are empty, just as for an end already reached.
    const std::vector<Case> cases = {
        {-5, "", ""},
        {0, "", ""},
        {0.9, "", ""},  // cut to whole seconds: reached
        {1, "01秒", "00天00时00分01秒"},
        {5, "05秒", "00天00时00分05秒"},
        {59, "59秒", "00天00时00分59秒"},
        {60, "01分钟00秒", "00天00时01分钟00秒"},
        {65, "01分钟05秒", "00天00时01分钟05秒"},
        {3599, "59分钟59秒", "00天00时59分钟59秒"},
        {3600, "01小时00分钟", "00天01小时00分钟00秒"},
        {3661, "01小时01分钟", "00天01小时01分钟01秒"},
        {86399, "23小时59分钟", "00天23小时59分钟59秒"},
        {86400, "01天00小时", "01天00小时00分钟00秒"},
        {90000, "01天01小时", "01天01小时00分钟00秒"},
        {2592000 - 1, "29天23小时", "29天23小时59分钟59秒"},
        {2592000, "", ""},
        {40 * 86400, "", ""},
    };
    for (const Case& c : cases) {
        // The minus turns ago() around, giving an end that lies ahead of the clock.
        const std::string t = ago(-c.secondsAhead);
        EXPECT_EQ(ShareDate::compareShareListCurrentTime(t), c.shortText) << c.secondsAhead;
        EXPECT_EQ(ShareDate::compareCurrentTimeAndDisplayDetailTime(t), c.fullText) << c.secondsAhead;
    }
}

TEST_F(ShareDateTest, CountDownFollowsTheClock) {
    seeAt("2015-06-20 12:00:00");
    // The end is fixed once as a text. From here only the clock moves, and 65 seconds shrink to 5
    // and then to 0.
    const std::string end = ago(-65);
    EXPECT_EQ(ShareDate::compareShareListCurrentTime(end), "01分钟05秒");
    kv::RunLoop::main().advance(60);
    EXPECT_EQ(ShareDate::compareShareListCurrentTime(end), "05秒");
    kv::RunLoop::main().advance(5);
    EXPECT_EQ(ShareDate::compareShareListCurrentTime(end), "");
}

TEST_F(ShareDateTest, ChatTimeStamps) {
    seeAt("2015-06-20 12:00:00");
    // An hour before the clock, 11:00:00. The other messages are placed relative to this one.
    const std::string first = ago(3600);
    struct Case {
        Value time;
        Value before;
        bool noStamp;
    };
    // The gap to the message before decides: ago(3600 - 179) is 179 seconds after the first and
    // gets no stamp, while 180 seconds do. A message older than its predecessor gets none either,
    // nor does one without a time.
    const std::vector<Case> cases = {
        {Value(), Value(), true},
        {Value(""), Value(""), true},
        {Value(first), Value(), false},  // the first message gets a stamp
        {Value(ago(3600 - 179)), Value(first), true},
        {Value(ago(3600 - 180)), Value(first), false},
        {Value(ago(3700)), Value(first), true},  // older than the one before
        {Value(), Value(first), true},
    };
    for (const Case& c : cases) {
        // True means that the stamp is left out, so the stamp function below must return a value
        // exactly when this is false.
        EXPECT_EQ(ShareDate::isLessThanNowTime(c.time, c.before), c.noStamp)
            << c.time.description() << " after " << c.before.description();
        const auto stamp = ShareDate::getChatViewDescriptionByCreateTimeString(c.time, c.before);
        EXPECT_EQ(stamp.has_value(), !c.noStamp);
    }
    // The stamp is relative to the clock, not to the message before: 3600 - 180 = 3420 seconds, or
    // 57 minutes.
    EXPECT_EQ(ShareDate::getChatViewDescriptionByCreateTimeString(ago(3600 - 180), first), "57分钟前");
}

TEST_F(ShareDateTest, SmartText) {
    struct Case {
        const char* seenAt;
        const char* time;
        const char* expected;
    };
    // Minutes appear just within the same clock hour, from 3 minutes on. At 11:02 a time of 10:10
    // shows as 10:10, although it is 52 minutes old, and 23:50 seen at 00:30 shows as a day. The
    // last row needs month and year compared too, since its hour and day number match.
    const std::vector<Case> cases = {
        {"2015-06-20 11:12:00", "2015-06-20 11:10:00", "刚刚"},
        {"2015-06-20 11:13:00", "2015-06-20 11:10:00", "3分钟前"},
        {"2015-06-20 11:59:59", "2015-06-20 11:00:00", "59分钟前"},
        {"2015-06-20 11:02:00", "2015-06-20 10:10:00", "10:10"},  // another hour, same day
        {"2015-06-20 11:02:00", "2015-06-20 11:03:00", "刚刚"},   // a minute ahead
        {"2015-06-20 00:30:00", "2015-06-19 23:50:00", "06-19"},  // another day, 40 minutes ago
        {"2015-06-20 11:02:00", "2015-03-01 08:00:00", "03-01"},
        {"2015-06-20 11:02:00", "2014-12-31 08:00:00", "2014-12-31"},
        {"2015-06-20 11:02:00", "2015-05-20 11:02:00", "05-20"},  // same hour and day number, a month ago
    };
    for (const Case& c : cases) {
        seeAt(c.seenAt);
        EXPECT_EQ(ShareDate::getSmartDateFormatterTextByTimeString(server(at(c.time))), c.expected)
            << c.time << " seen at " << c.seenAt;
    }
}

TEST_F(ShareDateTest, CompareDate) {
    EXPECT_EQ(ShareDate::compareDate("20150620120000000", "20150620120000000"), 0);
    // The sign tells where the second time lies: 1 when it is later, -1 when it is earlier. One
    // millisecond is enough.
    EXPECT_EQ(ShareDate::compareDate("20150620120000000", "20150620120000001"), 1);
    EXPECT_EQ(ShareDate::compareDate("20150620120000001", "20150620120000000"), -1);
    // An unreadable time on either side gives 0, the same as equal times, so a caller can't tell
    // the two apart by the result.
    EXPECT_EQ(ShareDate::compareDate("nonsense", "20150620120000000"), 0);
    EXPECT_EQ(ShareDate::compareDate("20150620120000000", Value()), 0);
}

}  // namespace

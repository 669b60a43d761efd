// The Gregorian calendar in a time zone: the components of a moment, a moment
// from components, and day and month arithmetic as the platform's calendar does
// it (carrying across month and year ends, leap years included).
#pragma once

#include "foundation/TimeZone.h"
#include "foundation/Value.h"

namespace kv {

struct DateComponents {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int weekday = 0;  // 1 = Sunday ... 7 = Saturday; set by Calendar::components, ignored by Calendar::date

    bool operator==(const DateComponents&) const = default;
};

class Calendar {
  public:
    // The device's zone at the time the calendar is made, unless given.
    Calendar();
    explicit Calendar(TimeZone zone) : zone_(zone) {}

    const TimeZone& timeZone() const { return zone_; }

    // Milliseconds are cut, not rounded (a moment read from "...123" stays 123).
    DateComponents components(Date d) const;
    // Fields out of range carry over: month 13 is January of the next year, day 0
    // the last day of the month before, hour 25 one o'clock the next day.
    Date date(const DateComponents& c) const;

    // The same wall-clock time the given number of days later (or earlier).
    Date addingDays(Date d, long days) const;
    // The same day of a later month, or that month's last day when it is shorter
    // (January 31 plus one month is February 28 or 29).
    Date addingMonths(Date d, long months) const;
    Date startOfDay(Date d) const;
    // Calendar days from the day of `from` to the day of `to` (yesterday 23:59 to
    // today 00:01 is 1), negative when `to` is the earlier day.
    long daysBetween(Date from, Date to) const;

    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);
    // Days from 1970-01-01 to a civil date (negative before), and back.
    static long long dayNumber(int year, int month, int day);
    static DateComponents civilFromDayNumber(long long days);  // sets year, month, day, weekday

  private:
    long long localMilliseconds(Date d) const;

    TimeZone zone_;
};

}  // namespace kv

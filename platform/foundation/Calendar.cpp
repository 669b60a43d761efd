/*
 * Converts between moments and civil date fields by way of whole milliseconds and day numbers.
 * components shifts a moment by the zone's offset, splits it at day borders and turns the day
 * number into year, month and day; date runs the same path backwards. The day and month arithmetic
 * goes through that pair, so it works on wall-clock fields and the offset is looked up again for
 * the result.
 */
#include "foundation/Calendar.h"

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

constexpr long long kMsPerDay = 86'400'000;
// Years beyond this are clamped so that millisecond sums cannot overflow.
constexpr long long kMaxYear = 1'000'000;

// Rounds towards minus infinity, where plain division rounds towards zero. One millisecond before
// 1970 must fall on day -1, not on day 0.
long long floorDiv(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Whole milliseconds of a moment; a read-back "...123" is 123, not 122.999.
long long momentMilliseconds(Date d) {
    double t = d.timeIntervalSince1970;
    // A NaN counts as 1970, and the clamp keeps the product within long long.
    if (std::isnan(t)) return 0;
    t = std::clamp(t, -1e13, 1e13);
    return static_cast<long long>(std::floor(t * 1000.0 + 1e-3));
}

}  // namespace

Calendar::Calendar() : zone_(TimeZone::device()) {}

bool Calendar::isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Calendar::daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1-12 gives 0 days instead of reading past the table.
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Howard Hinnant's days_from_civil.
long long Calendar::dayNumber(int year, int month, int day) {
    // Years are counted from March, so the leap day is the last day of its year and needs no
    // special case. 1970-01-01 is in year 1969: era 4, yoe 369, doy 306, doe 135080, and 584388 +
    // 135080 - 719468 is 0.
    long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long mp = month > 2 ? month - 3 : month + 9;
    const long long doy = (153 * mp + 2) / 5 + day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Howard Hinnant's civil_from_days, plus the weekday (1970-01-01 was a Thursday).
DateComponents Calendar::civilFromDayNumber(long long days) {
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    DateComponents c;
    c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    c.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2 ? 1 : 0));
    // The added 7 keeps the remainder positive for days before 1970. Day 0 gives 4 + 1 = 5, a
    // Thursday.
    c.weekday = static_cast<int>(((days % 7) + 7 + 4) % 7) + 1;
    return c;
}

long long Calendar::localMilliseconds(Date d) const {
    return momentMilliseconds(d) + static_cast<long long>(zone_.secondsFromGMT(d)) * 1000;
}

DateComponents Calendar::components(Date d) const {
    const long long local = localMilliseconds(d);
    // Floored, so ms lies in 0 to 86,399,999 for early moments too and no time field turns
    // negative.
    const long long days = floorDiv(local, kMsPerDay);
    long long ms = local - days * kMsPerDay;
    DateComponents c = civilFromDayNumber(days);
    c.hour = static_cast<int>(ms / 3'600'000);
    ms %= 3'600'000;
    c.minute = static_cast<int>(ms / 60'000);
    ms %= 60'000;
    c.second = static_cast<int>(ms / 1000);
    c.millisecond = static_cast<int>(ms % 1000);
    return c;
}

Date Calendar::date(const DateComponents& c) const {
    // Months are counted from year 0 to carry them: month 13 of 2023 is 24288, which is year 2024
    // with remainder 0, January.
    const long long months = std::clamp<long long>(c.year, -kMaxYear, kMaxYear) * 12 + (c.month - 1);
    const long long year = floorDiv(months, 12);
    const int month = static_cast<int>(months - year * 12) + 1;
    // The day is added to the first of the month as a plain count, so day 0 or day 40 runs into
    // the neighbouring months.
    const long long days = dayNumber(static_cast<int>(year), month, 1) + (static_cast<long long>(c.day) - 1);
    const long long local = days * kMsPerDay + static_cast<long long>(c.hour) * 3'600'000 +
                            static_cast<long long>(c.minute) * 60'000 +
                            static_cast<long long>(c.second) * 1000 + c.millisecond;
    // The fields are local time, so the offset has to be found from local seconds; the moment is
    // not known yet.
    const long long offset = zone_.secondsFromGMTForLocal(floorDiv(local, 1000));
    return Date{static_cast<double>(local - offset * 1000) / 1000.0};
}

Date Calendar::addingDays(Date d, long days) const {
    DateComponents c = components(d);
    // Clamped before the cast so that the sum fits an int; date then carries the day across
    // months.
    c.day = static_cast<int>(
        std::clamp<long long>(static_cast<long long>(c.day) + days, -kMaxYear * 366, kMaxYear * 366));
    return date(c);
}

Date Calendar::addingMonths(Date d, long months) const {
    DateComponents c = components(d);
    const long long total = std::clamp<long long>(
        static_cast<long long>(c.year) * 12 + (c.month - 1) + months, -kMaxYear * 12, kMaxYear * 12);
    const long long year = floorDiv(total, 12);
    c.year = static_cast<int>(year);
    c.month = static_cast<int>(total - year * 12) + 1;
    // Without this, date would carry January 31 plus one month into March.
    c.day = std::min(c.day, daysInMonth(c.year, c.month));
    return date(c);
}

Date Calendar::startOfDay(Date d) const {
    DateComponents c = components(d);
    // Going back through date finds the offset for midnight itself, which can differ from the one
    // at d.
    c.hour = c.minute = c.second = c.millisecond = 0;
    return date(c);
}

long Calendar::daysBetween(Date from, Date to) const {
    // Each moment is shifted by its own offset, so a day of 23 or 25 hours still counts as one.
    return static_cast<long>(floorDiv(localMilliseconds(to), kMsPerDay) -
                             floorDiv(localMilliseconds(from), kMsPerDay));
}

}  // namespace kv

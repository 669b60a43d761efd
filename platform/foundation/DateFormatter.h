// Dates to text and back with the platform's pattern letters, in the zh_CN
// locale the app runs in ("上午"/"下午", "星期一", "周一").
//
// Pattern letters: y yy yyyy (year; "yy" is two digits), Y YYYY (week-based
// year: weeks start on Sunday and week 1 holds January 1, so 2014-12-28..31
// print 2015; when parsing, Y reads as the calendar year), M MM (month), d dd,
// H HH (0-23), h hh (1-12), m mm, s ss, S SS SSS (fractions of a second), a
// (上午/下午), E EE EEE (周一), EEEE (星期一), EEEEE (一). MMM and longer print as
// MM. Text in single quotes is literal ('' is a quote); any other character,
// unknown letters included, is literal.
//
// Parsing is strict: the whole text must fit the pattern and every field must
// be in range ("2014-13-45" and "2014-02-30" give nothing). Numeric fields next
// to each other ("yyyyMMdd") take exactly as many digits as the pattern has
// letters; a field followed by a separator takes one or more digits, as the
// platform does ("2014-3-5" fits "yyyy-MM-dd"). A two-digit year falls in the 100
// years starting 80 years before now. Fields missing from the pattern take
// 2000-01-01 00:00:00.000 local time. A weekday name must be one of the names
// but is not checked against the date.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/TimeZone.h"
#include "foundation/Value.h"

namespace kv {

// The zh_CN styles: short date "2014/3/5", medium date "2014年3月5日", short time
// "14:05", medium time "14:05:09"; a date and a time are joined by a space.
enum class DateStyle { None, Short, Medium };

class DateFormatter {
  public:
    // Without a zone, the device's zone at the time the formatter is made.
    DateFormatter();
    explicit DateFormatter(std::string_view pattern);
    DateFormatter(std::string_view pattern, TimeZone zone);
    DateFormatter(DateStyle dateStyle, DateStyle timeStyle);
    DateFormatter(DateStyle dateStyle, DateStyle timeStyle, TimeZone zone);

    // Setting a style replaces the pattern with the style's, as on the platform.
    void setDateFormat(std::string_view pattern) { pattern_ = pattern; }
    const std::string& dateFormat() const { return pattern_; }
    void setDateStyle(DateStyle style);
    void setTimeStyle(DateStyle style);
    void setTimeZone(TimeZone zone) { zone_ = zone; }
    const TimeZone& timeZone() const { return zone_; }

    std::string string(Date d) const;
    // Nothing when the text does not fit the pattern (or the pattern is empty).
    std::optional<Date> date(std::string_view text) const;

  private:
    void applyStyles();

    std::string pattern_;
    TimeZone zone_;
    DateStyle dateStyle_ = DateStyle::None;
    DateStyle timeStyle_ = DateStyle::None;
};

}  // namespace kv

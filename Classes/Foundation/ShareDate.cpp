/*
 * Turns the service's 17-digit times into display texts and compares them. Methods that take a
 * Value parse it through dateFromServerTime, and an unreadable input ends there as nothing, an
 * empty text or a fixed answer. The parsed moment is then printed in a fixed pattern, measured
 * against now() for a relative text, or cut to whole seconds for a count-down. The two count-down
 * shapes live in helpers, while the callers decide which spans are shown. The state kept between
 * calls is a per-thread copy of the last stamp text.
 */
#include "Foundation/ShareDate.h"

#include <cmath>

#include "foundation/Calendar.h"
#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/Format.h"
#include "foundation/TimeZone.h"

namespace kv {

namespace {

// Every year here is the calendar year ("yyyy"); the week-based "YYYY" would
// print the next year for the last days of December.
constexpr const char* kDayFormat = "yyyy-MM-dd";

// The bound itself lies outside: an age of 599 s reads "刚刚", one of 600 s earlier today reads
// "10分钟前".
constexpr double kJustNowSeconds = 600;
// Tested with a strict less-than, so a message exactly 180 s after the one before it does get a
// stamp.
constexpr double kChatStampGapSeconds = 180;
// 2592000 s; a moment exactly this far ahead already counts as too far.
constexpr long kCountDownLimitSeconds = 30L * 86400;

std::string formatted(Date date, const char* pattern) {
    return DateFormatter(pattern).string(date);
}

std::optional<std::string> reformatted(const Value& serverTime, const char* pattern) {
    const std::optional<Date> date = ShareDate::dateFromServerTime(serverTime);
    if (!date) return std::nullopt;
    return formatted(*date, pattern);
}

// The same path as reformatted, but the locale sets the order and separators. The second style is
// the one for the clock time; None keeps it out of the text.
std::optional<std::string> inStyle(const Value& serverTime, DateStyle style) {
    const std::optional<Date> date = ShareDate::dateFromServerTime(serverTime);
    if (!date) return std::nullopt;
    return DateFormatter(style, DateStyle::None).string(*date);
}

// The detail count-down of r seconds ahead (r > 0).
std::string detailCountdown(long r) {
    // Units above the span are written as literal zeros, so all four parts are present. 3725 s
    // takes the third branch: 3725 / 3600 = 1, 3725 % 3600 / 60 = 2, 3725 % 60 = 5, giving
    // "00天01小时02分钟05秒".
    if (r < 60) return kv::format("00天00时00分%02ld秒", r);
    if (r < 3600) return kv::format("00天00时%02ld分钟%02ld秒", r / 60, r % 60);
    if (r < 86400) return kv::format("00天%02ld小时%02ld分钟%02ld秒", r / 3600, r % 3600 / 60, r % 60);
    return kv::format("%02ld天%02ld小时%02ld分钟%02ld秒", r / 86400, r % 86400 / 3600, r % 3600 / 60, r % 60);
}

// Whole seconds from now to the moment, cut toward zero (positive ahead).
long secondsAhead(Date moment) {
    // Because of the cut, 0.9 s ahead gives 0, and the callers' test for r <= 0 treats that last
    // part of a second as already reached.
    return static_cast<long>(moment.secondsSince(now()));
}

}  // namespace

std::optional<Date> ShareDate::dateFromServerTime(const Value& serverTime) {
    std::string text;
    // Booleans are shut out explicitly; they, null and other non-text values leave the text empty
    // and end as nothing.
    if (serverTime.isString()) {
        text = serverTime.asString();
    } else if (serverTime.isNumber() && !serverTime.isBool()) {
        text = serverTime.stringValue();
    }
    if (text.empty()) return std::nullopt;
    return DateFormatter(kServerTimeFormat).date(text);
}

std::optional<std::string> ShareDate::dateFormShitDateFromat(const Value& serverTime) {
    return inStyle(serverTime, DateStyle::Short);
}

std::optional<std::string> ShareDate::friendNewsFeedListTimeFormatWithTimeString(const Value& serverTime) {
    return reformatted(serverTime, kDayFormat);
}

std::optional<std::string> ShareDate::systemMessageListTimeFormatWithTimeString(const Value& serverTime) {
    return reformatted(serverTime, "MM-dd");
}

std::optional<std::string> ShareDate::subtractTimeFormatWithTimeString(const Value& serverTime) {
    const std::optional<Date> date = dateFromServerTime(serverTime);
    if (!date) return std::nullopt;
    // The shift is made on the moment, not on the digits, so it carries over midnight:
    // 20140305001000000 becomes 20140304235000000.
    return formatted(date->addingSeconds(-1200), kServerTimeFormat);
}

std::optional<std::string> ShareDate::ymdTmFormated(const Value& serverTime) {
    return reformatted(serverTime, "yyyy-MM-dd HH:mm");
}

std::optional<std::string> ShareDate::messageListFormattedFromTimeString(const Value& serverTime) {
    return inStyle(serverTime, DateStyle::Medium);
}

std::optional<std::string> ShareDate::myDetailListTimeFormatWithTimeString(const Value& serverTime) {
    return reformatted(serverTime, "MM-dd");
}

std::string ShareDate::getSystemTimeString() {
    return formatted(now(), "yyyyMMddHHmmss");
}

std::string ShareDate::getOnehourSystemTimeString() {
    return formatted(now().addingSeconds(-3600), kServerTimeFormat);
}

std::string ShareDate::detailTimeStringFromDate(Date date) {
    // Every message of a burst is stamped with this, mostly within one
    // millisecond: the last text is kept for its moment and the offset in
    // force then, which is all the text depends on.
    struct Stamp {
        double seconds = 0;
        int offset = 0;
        std::string text;
    };
    // One per thread, so it needs no lock; an empty text marks that nothing has been stored yet.
    thread_local Stamp last;
    // Taken for the given date rather than for now, since daylight saving can make the two differ.
    // A change of the device's zone shows up here too and forces a fresh text.
    const int offset = TimeZone::device().secondsFromGMT(date);
    if (last.text.empty() || last.seconds != date.timeIntervalSince1970 || last.offset != offset)
        last = {date.timeIntervalSince1970, offset, formatted(date, kServerTimeFormat)};
    return last.text;
}

std::string ShareDate::localInputDate(Date date) {
    return formatted(date, kDayFormat);
}

std::optional<std::string> ShareDate::getApplyUserListTimeDescriptionByCreateTimeString(
    const Value& serverTime) {
    const std::optional<Date> date = dateFromServerTime(serverTime);
    if (!date) return std::nullopt;
    return getApplyUserListTimeDescriptionByCreateTimeDate(*date);
}

std::string ShareDate::getApplyUserListTimeDescriptionByCreateTimeDate(Date date, bool /*withChat*/) {
    const Date current = now();
    const double age = current.secondsSince(date);
    // Must come before the midnight test: at 00:05 a time of 23:58 the day before is 420 s old and
    // still reads "刚刚".
    if (age < kJustNowSeconds) return "刚刚";
    const Date startOfToday = Calendar().startOfDay(current);
    // Both sides count seconds back from now. At 10:00 today began 36000 s ago, so an age of 36000
    // or more is midnight or earlier and shows the date.
    if (age >= current.secondsSince(startOfToday)) return formatted(date, kDayFormat);
    // The age is at least 600 s here, so hours and minutes cannot both be 0 and leave a bare "前".
    // 4000 s gives "1小时6分钟前"; 7230 s gives "2小时前".
    const long whole = static_cast<long>(age);
    const long hours = whole / 3600;
    const long minutes = whole % 3600 / 60;
    return kv::format("%@%@前", hours ? kv::format("%ld小时", hours) : std::string(),
                      minutes ? kv::format("%ld分钟", minutes) : std::string());
}

std::optional<std::string> ShareDate::getChatViewDescriptionByCreateTimeString(const Value& time,
                                                                               const Value& beforeTime) {
    // An unreadable time also answers true here, so the call below gets a time that parses.
    if (isLessThanNowTime(time, beforeTime)) return std::nullopt;
    return getApplyUserListTimeDescriptionByCreateTimeString(time);
}

bool ShareDate::isLessThanNowTime(const Value& time, const Value& beforeTime) {
    const std::optional<Date> message = dateFromServerTime(time);
    // A message without a time gets no stamp; one without a message before it gets one.
    if (!message) return true;
    const std::optional<Date> before = dateFromServerTime(beforeTime);
    if (!before) return false;
    // The difference is signed: a message dated before its predecessor gives a negative value and
    // gets no stamp.
    return message->secondsSince(*before) < kChatStampGapSeconds;
}

int ShareDate::compareDate(const Value& first, const Value& second) {
    const std::optional<Date> a = dateFromServerTime(first);
    const std::optional<Date> b = dateFromServerTime(second);
    if (!a || !b || *a == *b) return 0;
    // The sign is the reverse of strcmp's, which matters when this result drives a sort.
    return *a < *b ? 1 : -1;
}

std::optional<std::string> ShareDate::compareCurrentTime(const Value& serverTime) {
    const std::optional<Date> date = dateFromServerTime(serverTime);
    if (!date) return std::nullopt;
    // Negative for the past, so a future time passes the next test and reads "刚刚".
    const double interval = date->secondsSince(now());
    if (interval > -60) return "刚刚";
    // -7500 s gives 125 minutes and then 125 / 60 = 2, "2小时前". The limits 1439 and 8639 are the
    // last minutes before 1 day and 6 days, so the day count runs from 1 to 5.
    const long minutes = static_cast<long>(-interval / 60);
    if (minutes <= 59) return kv::format("%ld分钟前", minutes);
    if (minutes <= 1439) return kv::format("%ld小时前", minutes / 60);
    if (minutes <= 8639) return kv::format("%ld天前", minutes / 1440);
    // At least 6 days old by now, so this call gives the plain date, not one of its relative
    // texts.
    return getApplyUserListTimeDescriptionByCreateTimeDate(*date);
}

namespace {

// Shows the two largest units and drops the rest: 93784 s is 1 day and 7384 s, giving "01天02小时".
// Callers pass r > 0.
std::string countDownText(long r) {
    if (r < 60) return kv::format("%02ld秒", r);
    if (r < 3600) return kv::format("%02ld分钟%02ld秒", r / 60, r % 60);
    if (r < 86400) return kv::format("%02ld小时%02ld分钟", r / 3600, r % 3600 / 60);
    return kv::format("%02ld天%02ld小时", r / 86400, r % 86400 / 3600);
}

}  // namespace

std::string ShareDate::compareShareListCurrentTime(const Value& serverTime) {
    const std::optional<Date> date = dateFromServerTime(serverTime);
    if (!date) return {};
    const long r = secondsAhead(*date);
    if (r <= 0 || r >= kCountDownLimitSeconds) return {};
    return countDownText(r);
}

std::string ShareDate::auctionCountDown(const Value& serverTime) {
    const std::optional<Date> date = dateFromServerTime(serverTime);
    if (!date) return {};
    const long r = secondsAhead(*date);
    return r <= 0 ? std::string() : countDownText(r);
}

std::string ShareDate::compareCurrentTimeAndDisplayDetailTime(const Value& serverTime) {
    const std::optional<Date> date = dateFromServerTime(serverTime);
    if (!date) return {};
    const long r = secondsAhead(*date);
    if (r <= 0 || r >= kCountDownLimitSeconds) return {};
    return detailCountdown(r);
}

std::optional<std::string> ShareDate::auctionCountdownText(const Value& serverTime) {
    const std::optional<Date> date = dateFromServerTime(serverTime);
    if (!date) return std::nullopt;
    const long r = secondsAhead(*date);
    if (r <= 0) return std::nullopt;
    return detailCountdown(r);
}

std::optional<std::string> ShareDate::getSmartDateFormatterTextByTimeString(const Value& serverTime) {
    const std::optional<Date> date = dateFromServerTime(serverTime);
    if (!date) return std::nullopt;
    const Date current = now();
    const Calendar calendar;
    const DateComponents nowParts = calendar.components(current);
    const DateComponents parts = calendar.components(*date);
    const long age = static_cast<long>(std::fabs(current.secondsSince(*date)));
    // The hour is an hour of the day, so the age test keeps out the same hour of another day.
    // 10:59 seen at 11:01 is in a different hour and shows as "10:59", though 2 minutes old.
    if (nowParts.hour == parts.hour && age <= 3600) {
        const long minutes = age / 60;
        // 179 s gives 2 minutes and reads "刚刚"; 180 s gives "3分钟前".
        return minutes >= 3 ? kv::format("%ld分钟前", minutes) : std::string("刚刚");
    }
    // The day is a day of the month; without the age limit, the 5th of an earlier month would pass
    // for today, the 5th.
    if (nowParts.day == parts.day && age <= 86400) return formatted(*date, "HH:mm");
    return formatted(*date, nowParts.year == parts.year ? "MM-dd" : kDayFormat);
}

}  // namespace kv

// Date texts of lists, detail pages and chat, made from the service's
// 17-digit times ("yyyyMMddHHmmssSSS", device time zone): fixed formats,
// relative texts ("刚刚", "%ld分钟前"), chat time stamps and count-downs.
// "Now" is the clock in force, so tests move it instead of waiting.
#pragma once

#include <optional>
#include <string>

#include "foundation/Value.h"

namespace kv {

class ShareDate {
  public:
    // The service's time form, read and written in the device's time zone.
    static constexpr const char* kServerTimeFormat = "yyyyMMddHHmmssSSS";

    // A server time (text, or the number the JSON may carry) as a date;
    // nothing when it does not fit the server form.
    static std::optional<Date> dateFromServerTime(const Value& serverTime);

    // Fixed formats. Each gives nothing when the input does not parse.
    // Short date style of the device's locale, without time ("2014/3/5").
    static std::optional<std::string> dateFormShitDateFromat(const Value& serverTime);
    static std::optional<std::string> friendNewsFeedListTimeFormatWithTimeString(
        const Value& serverTime);  // yyyy-MM-dd
    static std::optional<std::string> systemMessageListTimeFormatWithTimeString(
        const Value& serverTime);  // MM-dd
    // The same server form, 20 minutes earlier.
    static std::optional<std::string> subtractTimeFormatWithTimeString(const Value& serverTime);
    static std::optional<std::string> ymdTmFormated(const Value& serverTime);  // yyyy-MM-dd HH:mm
    // Medium date style of the device's locale, without time ("2014年3月5日").
    static std::optional<std::string> messageListFormattedFromTimeString(const Value& serverTime);
    static std::optional<std::string> myDetailListTimeFormatWithTimeString(const Value& serverTime);  // MM-dd

    // Now as "yyyyMMddHHmmss" (14 digits), and an hour ago in the server form (17 digits).
    static std::string getSystemTimeString();
    static std::string getOnehourSystemTimeString();
    static std::string detailTimeStringFromDate(Date date);  // the server form
    static std::string localInputDate(Date date);            // yyyy-MM-dd

    // "刚刚" under 10 minutes (also for a future time), "%ld小时%ld分钟前" earlier
    // today (a zero part left out), the date "yyyy-MM-dd" before today.
    static std::optional<std::string> getApplyUserListTimeDescriptionByCreateTimeString(
        const Value& serverTime);
    static std::string getApplyUserListTimeDescriptionByCreateTimeDate(Date date, bool withChat = false);

    // The time stamp above a chat message: nothing when it follows the message
    // before it within 3 minutes (or has no time), else the relative text.
    static std::optional<std::string> getChatViewDescriptionByCreateTimeString(const Value& time,
                                                                               const Value& beforeTime);
    static bool isLessThanNowTime(const Value& time, const Value& beforeTime);

    // 1 when the first time is earlier, 0 when equal (or either does not
    // parse), -1 when the first is later.
    static int compareDate(const Value& first, const Value& second);

    // A past time in minutes, hours, days (up to 6 days), then the date.
    static std::optional<std::string> compareCurrentTime(const Value& serverTime);
    // Count-downs to a future moment; the empty text when it is reached, 30
    // days or more away, or does not parse.
    static std::string compareShareListCurrentTime(const Value& serverTime);
    // The auction lists' count-down: as above, except that an end 30 days
    // or more away shows its days and hours instead of reading as ended.
    static std::string auctionCountDown(const Value& serverTime);
    static std::string compareCurrentTimeAndDisplayDetailTime(const Value& serverTime);

    // "刚刚" / "%ld分钟前" within the same hour, "HH:mm" the same day,
    // "MM-dd" this year, else "yyyy-MM-dd".
    static std::optional<std::string> getSmartDateFormatterTextByTimeString(const Value& serverTime);

    // The auction count-down every auction screen shows: nothing once the end
    // is reached (0 s or less) or unreadable; else the detail form, 30 days
    // and more included ("45天03小时00分钟00秒"), so a far end never reads as ended.
    static std::optional<std::string> auctionCountdownText(const Value& serverTime);
};

}  // namespace kv

/*
 * Writes dates as text and reads them back by one pattern. tokenize splits the pattern into fields
 * and literal text on each call; string writes the tokens one after another from the calendar's
 * components, while date walks the same tokens along the input, gathers the numbers, fills in what
 * is missing and checks the ranges before it asks Calendar for the moment. The pattern is either
 * given directly or put together by applyStyles from the two styles. Both directions use the
 * formatter's own zone.
 */
#include "foundation/DateFormatter.h"

#include <algorithm>
#include <array>
#include <vector>

#include "foundation/Calendar.h"
#include "foundation/Clock.h"

namespace kv {

namespace {

// A letter that is not listed here is copied as literal text. A letter added here also needs a
// case in both string and date, and a place in the next list if it is read as digits.
constexpr std::string_view kFieldLetters = "yYMdHhmsSaE";
constexpr std::string_view kNumericLetters = "yYMdHhmsS";

constexpr std::array<std::string_view, 2> kAmPm = {"上午", "下午"};
// Indexed by weekday - 1 (Sunday first).
constexpr std::array<std::string_view, 7> kWeekdayFull = {"星期日", "星期一", "星期二", "星期三",
                                                          "星期四", "星期五", "星期六"};
constexpr std::array<std::string_view, 7> kWeekdayShort = {"周日", "周一", "周二", "周三",
                                                           "周四", "周五", "周六"};
constexpr std::array<std::string_view, 7> kWeekdayNarrow = {"日", "一", "二", "三", "四", "五", "六"};

// One piece of a pattern: a field letter with its repeat count, or a run of literal text with
// letter 0.
struct Token {
    char letter = 0;  // 0 for literal text
    int count = 0;
    std::string literal;

    bool isNumeric() const { return letter != 0 && kNumericLetters.find(letter) != std::string_view::npos; }
};

// "yyyy-MM'T'HH" becomes y with count 4, "-", M with count 2, "T" and H with count 2. The scan
// goes byte by byte; the bytes of a character such as "年" match no field letter and pass through
// unchanged.
std::vector<Token> tokenize(std::string_view pattern) {
    std::vector<Token> tokens;
    auto addLiteral = [&](std::string_view text) {
        if (text.empty()) return;
        // Neighbouring literals join into one token, so a three-byte character or "-'T'" is
        // matched as a whole. A new token starts only after a field.
        if (tokens.empty() || tokens.back().letter != 0) tokens.emplace_back();
        tokens.back().literal.append(text);
    };
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        if (c == '\'') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                addLiteral("'");
                i += 2;
                continue;
            }
            // Quoted text up to the closing quote; '' inside is a quote.
            ++i;
            std::string text;
            // A quote that is never closed takes the rest of the pattern as literal text.
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        text += '\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += pattern[i++];
            }
            addLiteral(text);
        } else if (kFieldLetters.find(c) != std::string_view::npos) {
            std::size_t j = i;
            while (j < pattern.size() && pattern[j] == c) ++j;
            tokens.push_back({c, static_cast<int>(j - i), {}});
            i = j;
        } else {
            addLiteral(pattern.substr(i, 1));
            ++i;
        }
    }
    return tokens;
}

// Pads to at least width digits and never cuts: 7 at width 2 is "07", 12 at width 1 is "12". The
// minus sign is not counted, so -5 at width 4 is "-0005".
void appendPadded(std::string& out, long long n, int width) {
    if (n < 0) {
        out += '-';
        n = -n;
    }
    std::string digits = std::to_string(n);
    if (static_cast<int>(digits.size()) < width)
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    out += digits;
}

// The week-based year with weeks starting on Sunday and week 1 holding January 1:
// the last days of December belong to the next year when they share its first week.
int weekYear(const DateComponents& c) {
    // Week 1 starts on or before January 1, so only days in December can belong to another year
    // than their own.
    if (c.month != 12) return c.year;
    const long long jan1 = Calendar::dayNumber(c.year + 1, 1, 1);
    const int jan1Weekday = Calendar::civilFromDayNumber(jan1).weekday;  // 1 = Sunday
    // Steps back to the Sunday of that week. January 1, 2025 is a Wednesday, weekday 4, so week 1
    // starts three days earlier: December 29, 2024 gives 2025 and December 28 still 2024.
    const long long firstWeekStart = jan1 - (jan1Weekday - 1);
    return Calendar::dayNumber(c.year, c.month, c.day) >= firstWeekStart ? c.year + 1 : c.year;
}

void appendYear(std::string& out, int year, int count) {
    // Exactly two letters mean the last two digits, 2024 as "24"; the double remainder keeps years
    // below zero in 0-99. Other counts are a minimum width, so "y" gives "2024" and "yyyy" writes
    // 987 as "0987".
    if (count == 2) {
        appendPadded(out, ((year % 100) + 100) % 100, 2);
    } else {
        appendPadded(out, year, count);
    }
}

// pos must not lie beyond the end of the text, or substr throws. date keeps to this by moving pos
// only over what it has matched.
bool startsWith(std::string_view text, std::size_t pos, std::string_view word) {
    return text.substr(pos, word.size()) == word;
}

// Matches one of the names at pos; returns its index, or -1.
template <std::size_t N>
int matchName(std::string_view text, std::size_t& pos, const std::array<std::string_view, N>& names) {
    // pos moves only on a match, so after -1 the caller can try another table at the same place.
    for (std::size_t i = 0; i < N; ++i) {
        if (startsWith(text, pos, names[i])) {
            pos += names[i].size();
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

DateFormatter::DateFormatter() : zone_(TimeZone::device()) {}

DateFormatter::DateFormatter(std::string_view pattern) : pattern_(pattern), zone_(TimeZone::device()) {}

DateFormatter::DateFormatter(std::string_view pattern, TimeZone zone) : pattern_(pattern), zone_(zone) {}

DateFormatter::DateFormatter(DateStyle dateStyle, DateStyle timeStyle)
    : DateFormatter(dateStyle, timeStyle, TimeZone::device()) {}

DateFormatter::DateFormatter(DateStyle dateStyle, DateStyle timeStyle, TimeZone zone)
    : zone_(zone), dateStyle_(dateStyle), timeStyle_(timeStyle) {
    // Runs in the body because it reads both styles, which must be set by then.
    applyStyles();
}

void DateFormatter::setDateStyle(DateStyle style) {
    dateStyle_ = style;
    applyStyles();
}

void DateFormatter::setTimeStyle(DateStyle style) {
    timeStyle_ = style;
    applyStyles();
}

// Replaces the whole pattern, including one given to a constructor, whenever a style is set. Two
// Short styles give "y/M/d HH:mm"; a style other than Short and Medium leaves its part out, and
// the blank appears only between two parts.
void DateFormatter::applyStyles() {
    std::string datePart = dateStyle_ == DateStyle::Short    ? "y/M/d"
                           : dateStyle_ == DateStyle::Medium ? "y年M月d日"
                                                             : "";
    std::string timePart = timeStyle_ == DateStyle::Short    ? "HH:mm"
                           : timeStyle_ == DateStyle::Medium ? "HH:mm:ss"
                                                             : "";
    pattern_ = datePart + (!datePart.empty() && !timePart.empty() ? " " : "") + timePart;
}

std::string DateFormatter::string(Date d) const {
    const DateComponents c = Calendar(zone_).components(d);
    std::string out;
    for (const Token& t : tokenize(pattern_)) {
        switch (t.letter) {
            case 0:
                out += t.literal;
                break;
            case 'y':
                appendYear(out, c.year, t.count);
                break;
            case 'Y':
                appendYear(out, weekYear(c), t.count);
                break;
            case 'M':
                // Capped at two digits, so "MMMM" writes March as "03" and not as a wider number.
                appendPadded(out, c.month, std::min(t.count, 2));
                break;
            case 'd':
                appendPadded(out, c.day, t.count);
                break;
            case 'H':
                appendPadded(out, c.hour, t.count);
                break;
            case 'h':
                // Midnight and noon are both 12 on this clock, and 13 becomes 1.
                appendPadded(out, c.hour % 12 == 0 ? 12 : c.hour % 12, t.count);
                break;
            case 'm':
                appendPadded(out, c.minute, t.count);
                break;
            case 's':
                appendPadded(out, c.second, t.count);
                break;
            case 'S': {
                // Fractions are cut: S is tenths, SS hundredths, SSS milliseconds.
                std::string ms;
                // Padded first so that the digits stand in their decimal places: 45 ms is "045",
                // which makes "SS" give "04" and "SSSS" give "0450".
                appendPadded(ms, c.millisecond, 3);
                if (t.count <= 3) {
                    out += ms.substr(0, static_cast<std::size_t>(t.count));
                } else {
                    out += ms;
                    out.append(static_cast<std::size_t>(t.count - 3), '0');
                }
                break;
            }
            case 'a':
                out += kAmPm[c.hour < 12 ? 0 : 1];
                break;
            case 'E': {
                // Four letters give the full name, five the single character, and any other count
                // the short form.
                const auto& names = t.count == 4   ? kWeekdayFull
                                    : t.count == 5 ? kWeekdayNarrow
                                                   : kWeekdayShort;
                // Calendar::components sets weekday to 1-7, which makes the index 0-6.
                out += names[static_cast<std::size_t>(c.weekday - 1)];
                break;
            }
            default:
                break;
        }
    }
    return out;
}

std::optional<Date> DateFormatter::date(std::string_view text) const {
    const std::vector<Token> tokens = tokenize(pattern_);
    // An empty pattern reads nothing, not even an empty text.
    if (tokens.empty()) return std::nullopt;

    // -1 marks a field the pattern does not have.
    int year = -1, weekBasedYear = -1, month = -1, day = -1, hour24 = -1, hour12 = -1, minute = -1,
        second = -1;
    int millisecond = -1, pm = -1;
    // Set only when both the pattern and the input have two digits; "yy" given "2024" keeps 2024
    // as it stands.
    bool twoDigitYear = false;

    std::size_t pos = 0;
    for (std::size_t k = 0; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.letter == 0) {
            if (!startsWith(text, pos, t.literal)) return std::nullopt;
            pos += t.literal.size();
            continue;
        }
        if (t.letter == 'a') {
            int which = matchName(text, pos, kAmPm);
            if (which < 0) return std::nullopt;
            pm = which;
            continue;
        }
        if (t.letter == 'E') {
            // Any of the three forms is accepted whatever the letter count. The name is only
            // stepped over: it is not compared with the date.
            if (matchName(text, pos, kWeekdayFull) < 0 && matchName(text, pos, kWeekdayShort) < 0 &&
                matchName(text, pos, kWeekdayNarrow) < 0) {
                return std::nullopt;
            }
            continue;
        }
        // A numeric field beside another numeric field takes exactly its width.
        const bool abutting =
            (k > 0 && tokens[k - 1].isNumeric()) || (k + 1 < tokens.size() && tokens[k + 1].isNumeric());
        std::size_t digits = 0;
        // In "yyyyMMdd" the fields touch, so "20240315" splits by width into 2024, 03 and 15;
        // without the limit the year would take all eight digits. A field standing alone takes the
        // digits it finds, so "yyyy-MM-dd" also reads "2024-3-5". Nine digits at most keep the
        // value within an int.
        while (pos + digits < text.size() && isDigit(text[pos + digits]) && digits < 9 &&
               (!abutting || digits < static_cast<std::size_t>(t.count))) {
            ++digits;
        }
        if (digits == 0 || (abutting && digits != static_cast<std::size_t>(t.count))) return std::nullopt;
        const std::string_view field = text.substr(pos, digits);
        pos += digits;
        int value = 0;
        for (char ch : field) value = value * 10 + (ch - '0');
        switch (t.letter) {
            case 'y':
            case 'Y':
                (t.letter == 'y' ? year : weekBasedYear) = value;
                twoDigitYear = t.count == 2 && digits == 2;
                break;
            case 'M':
                month = value;
                break;
            case 'd':
                day = value;
                break;
            case 'H':
                hour24 = value;
                break;
            case 'h':
                hour12 = value;
                break;
            case 'm':
                minute = value;
                break;
            case 's':
                second = value;
                break;
            case 'S': {
                // A fraction of a second: "5" is 500 ms, "123" 123 ms; digits past
                // the milliseconds are cut.
                millisecond = 0;
                for (std::size_t i = 0; i < 3; ++i)
                    millisecond = millisecond * 10 + (i < digits ? field[i] - '0' : 0);
                break;
            }
            default:
                break;
        }
    }
    // The pattern must use up the whole text; even a trailing blank makes it fail.
    if (pos != text.size()) return std::nullopt;

    // The number read for y wins; the one for Y is used only when the pattern has no y.
    if (year < 0) year = weekBasedYear;
    if (year < 0) {
        // 2000 is a leap year, so a pattern without a year still accepts February 29.
        year = 2000;
    } else if (twoDigitYear) {
        // Places the two digits in the hundred years that begin 80 years before the current one.
        // With the clock in 2024 the window starts at 1944: "50" becomes 1950, while "24" first
        // becomes 1924, lies before the start and moves to 2024. The year comes from the clock in
        // force, so a manual clock fixes the result.
        const int startYear = Calendar(zone_).components(now()).year - 80;
        year += startYear / 100 * 100;
        if (year < startYear) year += 100;
    }
    if (month < 0) month = 1;
    if (day < 0) day = 1;
    // Calendar::date would carry February 30 into March without complaint, so days that do not
    // exist have to be refused here.
    if (month < 1 || month > 12 || day < 1 || day > Calendar::daysInMonth(year, month)) return std::nullopt;
    int hour = 0;
    // A 24-hour field decides alone, and a morning or afternoon mark beside it has no effect.
    if (hour24 >= 0) {
        if (hour24 > 23) return std::nullopt;
        hour = hour24;
    } else if (hour12 >= 0) {
        if (hour12 < 1 || hour12 > 12) return std::nullopt;
        // The remainder turns 12 into 0, so 12 in the morning is hour 0, 12 in the afternoon 12
        // and 3 in the afternoon 15. Without a mark the hour counts as morning.
        hour = hour12 % 12 + (pm == 1 ? 12 : 0);
    } else if (pm == 1) {
        // An afternoon mark with no hour at all means noon.
        hour = 12;
    }
    // Fields the pattern lacks are still -1 here; they pass this check and become 0 below.
    if (minute > 59 || second > 59) return std::nullopt;

    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = std::max(minute, 0);
    c.second = std::max(second, 0);
    c.millisecond = std::max(millisecond, 0);
    return Calendar(zone_).date(c);
}

}  // namespace kv

/*
 * Shows a date as rows on a PickerView and turns the rows a finger picks back into a date. The
 * nested Wheels object answers the picker view's questions about rows and titles from the mode,
 * limits, time zone and date_, and reports each selection to wheelsChanged. That reads the rows,
 * clamps the result, stores it, shows it again and sends ValueChanged if it differs. Day and year
 * rows are offsets from a first day or year that itself depends on date_ when no minimum is set.
 * So rows must be read before date_ changes, and the wheels reloaded afterwards.
 */
#include "ui/DatePicker.h"

#include <algorithm>

#include "foundation/Clock.h"
#include "foundation/Format.h"
#include "ui/PickerView.h"

namespace kv {

namespace {

constexpr long kOpenDays = 365;   // days either side of the date when unlimited
constexpr long kOpenYears = 100;  // years likewise

const char* const kWeekdays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};

// Day numbers run on across months and years, so the distance between two dates in rows is a plain
// subtraction.
long long dayOf(const DateComponents& c) {
    return Calendar::dayNumber(c.year, c.month, c.day);
}

}  // namespace

// The picker's wheels: rows and titles for the mode, and the finger's spins
// handed back to the picker.
class DatePicker::Wheels : public PickerViewDataSource, public PickerViewDelegate {
  public:
    explicit Wheels(DatePicker* picker) : picker_(picker) {}

    long numberOfComponentsInPickerView(PickerView&) override {
        return picker_->mode_ == DatePickerMode::Time ? 2 : 3;
    }

    long numberOfRowsInComponent(PickerView&, long component) override {
        const DatePicker& p = *picker_;
        // A part the mode lacks has component -1, which matches no wheel, so one chain of tests
        // serves all modes.
        if (component == p.componentForYear()) return p.lastYear() - p.firstYear() + 1;
        if (component == p.componentForMonth()) return 12;
        // In Date mode the wheel has 31 rows whatever the month; dateFromWheels brings a day that
        // is too high back to the month's end.
        if (component == p.componentForDay()) return p.mode_ == DatePickerMode::Date ? 31 : p.dayRows();
        if (component == p.componentForHour()) return 24;
        // The interval divides 60, so the rows fill the hour evenly: 15 gives four rows, 00, 15,
        // 30 and 45.
        if (component == p.componentForMinute()) return 60 / p.minuteInterval_;
        return 0;
    }

    std::string titleForRow(PickerView&, long row, long component) override {
        const DatePicker& p = *picker_;
        if (component == p.componentForYear()) return std::to_string(p.firstYear() + row) + "年";
        if (component == p.componentForMonth()) return std::to_string(row + 1) + "月";
        if (component == p.componentForDay()) {
            if (p.mode_ == DatePickerMode::Date) return std::to_string(row + 1) + "日";
            const long long day = p.firstDay() + row;
            // Today is judged in the picker's time zone, like the rows, so the two agree near
            // midnight.
            if (day == dayOf(p.calendar().components(now()))) return "今天";
            const DateComponents c = Calendar::civilFromDayNumber(day);
            // The shift turns weekday 1 into index 0 (周日) and 7 into index 6 (周六).
            return std::to_string(c.month) + "月" + std::to_string(c.day) + "日 " + kWeekdays[(c.weekday + 6) % 7];
        }
        if (component == p.componentForHour()) return std::to_string(row);
        if (component == p.componentForMinute()) return format("%02ld", row * p.minuteInterval_);
        return {};
    }

    // In a view 320 points wide the day wheel gets (320 - 20) / 2 = 150 points.
    double widthForComponent(PickerView& view, long component) override {
        // The day of the combined wheels takes half; the rest share equally.
        if (picker_->mode_ == DatePickerMode::DateAndTime && component == 0) return (view.bounds().width() - 20) / 2;
        return 0;
    }

    void didSelectRow(PickerView&, long, long) override { picker_->wheelsChanged(); }

  private:
    // A plain pointer, because the picker owns this object through source_ and a shared one back
    // would keep both alive forever.
    DatePicker* picker_;
};

DatePicker::DatePicker() : DatePicker(Rect(0, 0, 320, PickerView::kDefaultHeight)) {}

DatePicker::DatePicker(const Rect& frame) : Control(frame) {
    setUp(frame);
}

DatePicker::~DatePicker() = default;

void DatePicker::setUp(const Rect& frame) {
    // The date comes first, since the row counts and titles the wheels ask for are worked out from
    // it.
    date_ = now();
    source_ = std::make_shared<Wheels>(this);
    wheels_ = std::make_shared<PickerView>(Rect(0, 0, frame.width(), frame.height()));
    wheels_->setAutoresizingMask(Autoresizing::FlexibleSize);
    addSubview(wheels_);
    wheels_->setDelegate(source_);
    wheels_->setDataSource(source_);
    showDate();
}

void DatePicker::layoutSubviews() {
    Control::layoutSubviews();
    wheels_->setFrame(bounds());
}

long DatePicker::componentForDay() const {
    return mode_ == DatePickerMode::Date ? 2 : mode_ == DatePickerMode::DateAndTime ? 0 : -1;
}

long DatePicker::componentForHour() const {
    return mode_ == DatePickerMode::Time ? 0 : mode_ == DatePickerMode::DateAndTime ? 1 : -1;
}

long DatePicker::componentForMinute() const {
    return mode_ == DatePickerMode::Time ? 1 : mode_ == DatePickerMode::DateAndTime ? 2 : -1;
}

// The date stays whole, including the parts the new mode does not show, so switching to Time and
// back loses no day.
void DatePicker::setDatePickerMode(DatePickerMode mode) {
    mode_ = mode;
    showDate();
}

void DatePicker::setDate(Date date, bool) {
    date_ = clamped(date);
    showDate();
}

void DatePicker::setMinimumDate(std::optional<Date> date) {
    minimum_ = date;
    // The limit set last wins: a minimum of March 10 over a maximum of March 5 moves the maximum
    // to March 10, leaving one possible moment.
    if (minimum_ && maximum_ && *maximum_ < *minimum_) maximum_ = minimum_;
    date_ = clamped(date_);
    showDate();
}

void DatePicker::setMaximumDate(std::optional<Date> date) {
    maximum_ = date;
    if (minimum_ && maximum_ && *maximum_ < *minimum_) minimum_ = maximum_;
    date_ = clamped(date_);
    showDate();
}

void DatePicker::setMinuteInterval(long interval) {
    // The lower bound is tested first, so the remainder is never taken by zero. 15 passes; 7
    // leaves a remainder of 4 and is refused.
    if (interval < 1 || interval > 30 || 60 % interval != 0) return;
    minuteInterval_ = interval;
    showDate();
}

TimeZone DatePicker::timeZone() const {
    // The device's zone is asked for on each call, not stored, so no old copy of it is kept here.
    return zone_ ? *zone_ : TimeZone::device();
}

void DatePicker::setTimeZone(std::optional<TimeZone> zone) {
    zone_ = zone;
    showDate();
}

Calendar DatePicker::calendar() const {
    return Calendar(timeZone());
}

Date DatePicker::clamped(Date date) const {
    // Both setters keep the minimum at or below the maximum, so the order of these two tests does
    // not matter.
    if (minimum_ && date < *minimum_) return *minimum_;
    if (maximum_ && date > *maximum_) return *maximum_;
    return date;
}

long long DatePicker::firstDay() const {
    const Calendar cal = calendar();
    // Without a minimum the window moves with the date, so the same row means another day once
    // date_ has changed.
    return minimum_ ? dayOf(cal.components(*minimum_)) : dayOf(cal.components(date_)) - kOpenDays;
}

long DatePicker::dayRows() const {
    const Calendar cal = calendar();
    const long long last = maximum_ ? dayOf(cal.components(*maximum_)) : dayOf(cal.components(date_)) + kOpenDays;
    // Both end days count: with no limits that is 365 + 365 + 1 = 731 rows.
    return static_cast<long>(std::max(0LL, last - firstDay()) + 1);
}

int DatePicker::firstYear() const {
    // Limits narrow this wheel by whole years only, so months before the minimum can still be
    // picked in its year; clamping then brings them back.
    return minimum_ ? calendar().components(*minimum_).year
                    : calendar().components(date_).year - static_cast<int>(kOpenYears);
}

int DatePicker::lastYear() const {
    return maximum_ ? calendar().components(*maximum_).year
                    : calendar().components(date_).year + static_cast<int>(kOpenYears);
}

void DatePicker::showDate() {
    if (!wheels_) return;
    // Reloaded before any row is selected, because a new date, mode or limit changes how many rows
    // there are and what they mean.
    wheels_->reloadAllComponents();
    const DateComponents c = calendar().components(date_);
    if (mode_ == DatePickerMode::Date) {
        wheels_->selectRow(c.year - firstYear(), componentForYear(), false);
        wheels_->selectRow(c.month - 1, componentForMonth(), false);
        wheels_->selectRow(c.day - 1, componentForDay(), false);
        return;
    }
    if (mode_ == DatePickerMode::DateAndTime)
        wheels_->selectRow(static_cast<long>(dayOf(c) - firstDay()), componentForDay(), false);
    wheels_->selectRow(c.hour, componentForHour(), false);
    // Whole division rounds down: minute 50 with an interval of 15 stands on row 3, shown as 45,
    // while date_ keeps its 50.
    wheels_->selectRow(c.minute / minuteInterval_, componentForMinute(), false);
}

Date DatePicker::dateFromWheels() const {
    const Calendar cal = calendar();
    // Starts from the current date, so parts without a wheel survive: Date mode keeps the time of
    // day, Time mode keeps the day.
    DateComponents c = cal.components(date_);
    if (mode_ == DatePickerMode::Date) {
        c.year = firstYear() + static_cast<int>(wheels_->selectedRowInComponent(componentForYear()));
        c.month = static_cast<int>(wheels_->selectedRowInComponent(componentForMonth())) + 1;
        // A day the month lacks (February 30) becomes the month's last day.
        c.day = std::min(static_cast<int>(wheels_->selectedRowInComponent(componentForDay())) + 1,
                         Calendar::daysInMonth(c.year, c.month));
        return cal.date(c);
    }
    if (mode_ == DatePickerMode::DateAndTime) {
        const DateComponents day =
            Calendar::civilFromDayNumber(firstDay() + wheels_->selectedRowInComponent(componentForDay()));
        c.year = day.year;
        c.month = day.month;
        c.day = day.day;
    }
    c.hour = static_cast<int>(wheels_->selectedRowInComponent(componentForHour()));
    c.minute = static_cast<int>(wheels_->selectedRowInComponent(componentForMinute()) * minuteInterval_);
    // A time picked on the wheels falls on the full minute; Date mode has returned above and keeps
    // its seconds.
    c.second = 0;
    c.millisecond = 0;
    return cal.date(c);
}

void DatePicker::wheelsChanged() {
    const Date chosen = clamped(dateFromWheels());
    // Compared after clamping, so a spin past a limit the date already stands on sends nothing.
    const bool changed = chosen != date_;
    date_ = chosen;
    showDate();  // a spin past a limit springs back
    // Sent last, so an action that reads date() or the wheels finds the new value in both.
    if (changed) sendActionsForControlEvents(ControlEvents::ValueChanged);
}

}  // namespace kv

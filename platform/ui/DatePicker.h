// The date-and-time picker: wheels for the date (year, month, day), the time
// (hour, minute) or both (day, hour, minute), drawn on a `PickerView`. The
// value stays within the minimum and maximum: a spin past either springs
// back to it. Minutes step by the minute interval. Everything is read in the
// picker's time zone (the device's unless set), so tests fix the zone. A
// finger's spin that changes the value sends ValueChanged; setting the date
// by code sends nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/Calendar.h"
#include "foundation/TimeZone.h"
#include "foundation/Value.h"
#include "ui/Control.h"

namespace kv {

class PickerView;

enum class DatePickerMode { Time = 0, Date = 1, DateAndTime = 2 };

class DatePicker : public Control {
  public:
    DatePicker();
    explicit DatePicker(const Rect& frame);
    ~DatePicker() override;

    DatePickerMode datePickerMode() const { return mode_; }
    void setDatePickerMode(DatePickerMode mode);
    Date date() const { return date_; }
    // Clamped to the limits; the wheels follow.
    void setDate(Date date, bool animated = false);
    const std::optional<Date>& minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<Date> date);
    const std::optional<Date>& maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<Date> date);
    long minuteInterval() const { return minuteInterval_; }
    // 1 to 30 and a divisor of 60; anything else is ignored, as on the platform.
    void setMinuteInterval(long interval);
    TimeZone timeZone() const;
    void setTimeZone(std::optional<TimeZone> zone);

    // The wheels, for drawing and for driving.
    const std::shared_ptr<PickerView>& pickerView() const { return wheels_; }
    // The wheel of each part; -1 when the mode has none.
    long componentForYear() const { return mode_ == DatePickerMode::Date ? 0 : -1; }
    long componentForMonth() const { return mode_ == DatePickerMode::Date ? 1 : -1; }
    long componentForDay() const;
    long componentForHour() const;
    long componentForMinute() const;

    void layoutSubviews() override;

  private:
    class Wheels;
    friend class Wheels;
    void setUp(const Rect& frame);
    Calendar calendar() const;
    Date clamped(Date date) const;
    // The rows the date stands on, and the date the rows stand on.
    void showDate();
    Date dateFromWheels() const;
    void wheelsChanged();
    // The first day of the day wheel (DateAndTime), as a day number.
    long long firstDay() const;
    long dayRows() const;
    int firstYear() const;
    int lastYear() const;

    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    Date date_;
    std::optional<Date> minimum_;
    std::optional<Date> maximum_;
    std::optional<TimeZone> zone_;
    long minuteInterval_ = 1;
    std::shared_ptr<Wheels> source_;
    std::shared_ptr<PickerView> wheels_;
};

}  // namespace kv

// The pick-up time picker a hand-over screen lays over its bottom edge when
// the service wants a booked pick-up: a date-and-time picker held to the
// city's daily service window (one hour inside it at both ends) over three
// calendar days, from today or, once the server's clock has passed today's
// window, from tomorrow. It reports the chosen moment, or nothing for cancel,
// through one block, and sends no request. The host removes it.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "foundation/Calendar.h"
#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DatePicker;
class Label;

class OrderDateViewController : public ViewController {
  public:
    using DismissBlock = std::function<void(const std::optional<Date>& date)>;
    static constexpr double kHeight = 260;

    // From an answer with "res.serviceTime" ("HH:mm-HH:mm") and
    // "res.currentTime" ("yyyy-MM-dd HH:mm:ss"), in the device's zone.
    static std::shared_ptr<OrderDateViewController> initWithOrderInfo(const Value& answer);
    // The answer of a refusal that wants a booked pick-up (code 10 of the
    // service's domain, its "responseString"); nothing for any other error.
    static std::optional<Value> bookingAnswer(const Error& error);
    // Lays the picker flush with the bottom of the host's view and makes it a child.
    void embedIn(ViewController& host);
    // Takes the picker off its host.
    void removeFromHost();

    void viewDidLoad() override;

    std::shared_ptr<DatePicker> datePicker;
    std::shared_ptr<Button> finishButton;
    std::shared_ptr<Button> cancelButton;
    std::shared_ptr<Label> serviceTime;
    std::shared_ptr<Label> orderDate;

    // Hour and minute of the bookable window; nothing when the answer's
    // window could not be read (then nothing can be booked).
    std::optional<DateComponents> serivceStartTime;
    std::optional<DateComponents> serivceFinishTime;
    std::optional<Date> serverTime;
    DismissBlock orderDateViewControllerDismissBlock;

    void dismiss();
    void cancel();
    void datePickerValueChanged();
    Date serviceStartDate(Date date) const;
    Date serviceFinishDate(Date date) const;
    void reloadData();
    // Whether the moment's time of day lies in the bookable window.
    bool isBookable(Date date) const;

  private:
    Calendar calendar() const;
};

}  // namespace kv

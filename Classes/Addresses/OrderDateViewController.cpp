/*
 * Turns the service's answer to a hand-over into a pick-up time the user can choose. The window is
 * narrowed once at creation, and the labels, the picker's limits and the finish button are then
 * derived from it. It has to be in place before the view loads, because loading fills the controls
 * straight away. The limits span whole days, nights included, so a change of the wheel is checked
 * again against the window of its own day. Finish and cancel both leave through the one block.
 */
#include "Addresses/OrderDateViewController.h"

#include "Foundation/NetConnection.h"
#include "Foundation/WeakCall.h"
#include "foundation/Json.h"
#include "foundation/Clock.h"
#include "foundation/DateFormatter.h"
#include "foundation/Format.h"
#include "ui/Button.h"
#include "ui/DatePicker.h"
#include "ui/Font.h"
#include "ui/Label.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

// "HH:mm" as hour and minute; nothing for anything else.
std::optional<DateComponents> clockTime(const std::string& text) {
    // Parsed and read back in UTC, so the hour and minute come out as written whatever the
    // device's zone or daylight saving; "09:30" gives 9 and 30.
    auto parsed = DateFormatter("HH:mm", TimeZone::utc()).date(text);
    if (!parsed) return std::nullopt;
    const DateComponents c = Calendar(TimeZone::utc()).components(*parsed);
    DateComponents time;
    time.hour = c.hour;
    time.minute = c.minute;
    return time;
}

const DateFormatter& orderDateFormatter() {
    static const DateFormatter formatter(DateStyle::Medium, DateStyle::Short);
    return formatter;
}

}  // namespace

std::shared_ptr<OrderDateViewController> OrderDateViewController::initWithOrderInfo(const Value& answer) {
    auto picker = std::make_shared<OrderDateViewController>();
    const Value& window = answer.valueForKeyPath("res.serviceTime");
    if (window.isString()) {
        const std::string& text = window.asString();
        const auto dash = text.find('-');
        if (dash != std::string::npos) {
            auto start = clockTime(text.substr(0, dash));
            auto finish = clockTime(text.substr(dash + 1));
            if (start && finish) {
                // "09:00-18:00" becomes 10:00 to 17:00. The shift cannot carry a kept window
                // across midnight: a start pushed to 24 or a finish pushed to -1 fails the
                // comparison below. "09:00-10:30" becomes 10:00 to 9:30 and is dropped too.
                start->hour += 1;
                finish->hour -= 1;
                // A window of two hours or less leaves nothing to book.
                if (start->hour * 60 + start->minute <= finish->hour * 60 + finish->minute) {
                    picker->serivceStartTime = start;
                    picker->serivceFinishTime = finish;
                }
            }
        }
    }
    const Value& clock = answer.valueForKeyPath("res.currentTime");
    // A missing or unreadable clock leaves serverTime empty, and reloadData then starts from
    // today.
    if (clock.isString()) picker->serverTime = DateFormatter("yyyy-MM-dd HH:mm:ss").date(clock.asString());
    return picker;
}

// Code 10 with a missing or unparsable response text still gives an empty Value rather than
// nothing, so the caller can tell that a booking is wanted even when its window is unknown.
std::optional<Value> OrderDateViewController::bookingAnswer(const Error& error) {
    if (error.domain != kKovantoErrorDomain || error.code != 10) return std::nullopt;
    const Value& raw = error.userInfo["responseString"];
    auto parsed = raw.isString() ? parseJSON(raw.asString()) : Result<Value>(Value());
    return parsed ? *parsed : Value();
}

// Days are cut in the zone of the picker, so the window's hours match what the user reads on the
// wheel; until the picker exists, the device's zone is used.
Calendar OrderDateViewController::calendar() const {
    return Calendar(datePicker ? datePicker->timeZone() : TimeZone::device());
}

// In a host 568 high the picker starts at 308. shared_from_this needs the picker to be owned by a
// shared_ptr already, as initWithOrderInfo makes it.
void OrderDateViewController::embedIn(ViewController& host) {
    const Rect hostBounds = host.view()->bounds();
    view()->setFrame(Rect{0, hostBounds.height() - kHeight, hostBounds.width(), kHeight});
    host.view()->addSubview(view());
    host.addChildViewController(std::static_pointer_cast<ViewController>(shared_from_this()));
}

void OrderDateViewController::removeFromHost() {
    // Asks first, so that a picker never shown is not loaded just to be removed.
    if (isViewLoaded()) view()->removeFromSuperview();
    removeFromParentViewController();
}

void OrderDateViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setFrame(Rect{0, 0, 320, kHeight});
    view()->setBackgroundColor(Color::white());
    auto bar = std::make_shared<View>(Rect{0, 0, 320, 40});
    bar->setBackgroundColor(Color::rgb(245, 240, 235));
    view()->addSubview(bar);
    cancelButton = std::make_shared<Button>(Rect{0, 0, 60, 40});
    cancelButton->setTitle("取消");
    cancelButton->setTitleColor(Color::rgb(100, 100, 100));
    cancelButton->addTarget(weakCall(*this, &OrderDateViewController::cancel), ControlEvents::TouchUpInside);
    finishButton = std::make_shared<Button>(Rect{260, 0, 60, 40});
    finishButton->setTitle("完成");
    finishButton->setTitleColor(Color::rgb(232, 58, 22));
    finishButton->setTitleColor(Color::rgb(200, 200, 200), ControlState::Disabled);
    finishButton->addTarget(weakCall(*this, &OrderDateViewController::dismiss), ControlEvents::TouchUpInside);
    auto caption = std::make_shared<Label>(Rect{60, 2, 200, 18});
    caption->setText("预约取件时间");
    caption->setTextAlignment(TextAlignment::Center);
    caption->setFont(Font::named(kFontName, 13));
    serviceTime = std::make_shared<Label>(Rect{60, 20, 200, 18});
    serviceTime->setTextAlignment(TextAlignment::Center);
    serviceTime->setFont(Font::named(kFontName, 12));
    serviceTime->setTextColor(Color::rgb(120, 120, 120));
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{cancelButton, finishButton, caption, serviceTime})
        bar->addSubview(v);
    orderDate = std::make_shared<Label>(Rect{0, 44, 320, 20});
    orderDate->setTextAlignment(TextAlignment::Center);
    orderDate->setFont(Font::named(kFontName, 14));
    view()->addSubview(orderDate);
    datePicker = std::make_shared<DatePicker>(Rect{0, 66, 320, 194});
    datePicker->setDatePickerMode(DatePickerMode::DateAndTime);
    datePicker->setClipsToBounds(true);
    datePicker->addTarget(weakCall(*this, &OrderDateViewController::datePickerValueChanged), ControlEvents::ValueChanged);
    view()->addSubview(datePicker);
    reloadData();
}

// Keeps the date's own calendar day and swaps in the window's start. Seconds and milliseconds are
// cleared so that comparisons fall on the whole minute.
Date OrderDateViewController::serviceStartDate(Date date) const {
    DateComponents c = calendar().components(date);
    c.hour = serivceStartTime ? serivceStartTime->hour : 0;
    c.minute = serivceStartTime ? serivceStartTime->minute : 0;
    c.second = c.millisecond = 0;
    return calendar().date(c);
}

Date OrderDateViewController::serviceFinishDate(Date date) const {
    DateComponents c = calendar().components(date);
    c.hour = serivceFinishTime ? serivceFinishTime->hour : 0;
    c.minute = serivceFinishTime ? serivceFinishTime->minute : 0;
    c.second = c.millisecond = 0;
    return calendar().date(c);
}

bool OrderDateViewController::isBookable(Date date) const {
    if (!serivceStartTime || !serivceFinishTime) return false;
    // Both ends count: with a window of 10:00 to 17:00, 17:00:00 passes and 17:00:01 does not.
    return serviceStartDate(date) <= date && date <= serviceFinishDate(date);
}

void OrderDateViewController::reloadData() {
    if (!serivceStartTime || !serivceFinishTime) {
        // A window that could not be read: nothing to book, only cancel.
        serviceTime->setText("暂无可预约时间");
        orderDate->setText("");
        finishButton->setEnabled(false);
        return;
    }
    const Date today = kv::now();
    Date first = serviceStartDate(today);
    // With a window ending at 17:00, a server time of 17:20 today moves the first day to tomorrow;
    // 17:00 exactly keeps today.
    if (serverTime && *serverTime > serviceFinishDate(today)) first = calendar().addingDays(first, 1);
    const long hours = serivceFinishTime->hour - serivceStartTime->hour;
    // For 10:00 to 17:00 starting on a Monday, the limits are Monday 10:00 and Wednesday 17:00:
    // two days plus seven hours.
    const Date last = calendar().addingDays(first, 2).addingSeconds(static_cast<double>(hours) * 3600);
    datePicker->setMinimumDate(first);
    datePicker->setMaximumDate(last);
    datePicker->setDate(first);
    serviceTime->setText(kv::format("%ld:%02ld - %ld:%02ld", static_cast<long>(serivceStartTime->hour),
                                    static_cast<long>(serivceStartTime->minute),
                                    static_cast<long>(serivceFinishTime->hour),
                                    static_cast<long>(serivceFinishTime->minute)));
    orderDate->setText(orderDateFormatter().string(datePicker->date()));
    finishButton->setEnabled(isBookable(datePicker->date()));
}

void OrderDateViewController::datePickerValueChanged() {
    orderDate->setText(orderDateFormatter().string(datePicker->date()));
    finishButton->setEnabled(isBookable(datePicker->date()));
}

void OrderDateViewController::dismiss() {
    // The moment is not tested again here, so the finish button's enabled state has to follow
    // every change of the picker's date.
    if (orderDateViewControllerDismissBlock) orderDateViewControllerDismissBlock(datePicker->date());
}

void OrderDateViewController::cancel() {
    if (orderDateViewControllerDismissBlock) orderDateViewControllerDismissBlock(std::nullopt);
}

}  // namespace kv

// What the two confirmation screens of a hand-over share: one hand-over at a
// time, and none after one succeeded (a second tap does nothing), the overlay while it
// runs, the pick-up time picker when the service wants a booked time (code
// 10) with the same operation sent again at the chosen time, and the courier
// order of a share whose request confirmed it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "foundation/Calendar.h"
#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/ViewController.h"

namespace kv {

class DonationModel;
class OrderDateViewController;

class HandOverScreen : public ViewController {
  public:
    using Booking = std::optional<Date>;

    // The courier order for the share's chosen receiver (API 33): "下单中...",
    // then "下单成功" and back to the share, a booked time on code 10, or the
    // service's refusal in an alert.
    void confirmDonationWithBookDate(const Booking& date);

    // The picker while one is laid over the screen.
    std::shared_ptr<OrderDateViewController> orderPicker;

  protected:
    using Finish = std::function<void(bool success, const Value& answer, const std::optional<Error>& error)>;
    using Operation = std::function<void(Finish)>;
    using Retry = std::function<void(const Booking&)>;
    using Success = std::function<void(const Value& answer)>;
    using Failure = std::function<void(const std::optional<Error>& error)>;

    // The share the courier order is placed for; none leaves nothing to order.
    virtual std::shared_ptr<DonationModel> orderedShare() const = 0;
    // Overlay with `label`, the operation, then `succeeded`, the picker for
    // code 10 (which runs `retry` with the chosen time), nothing for a
    // refusal before sending (it told the member itself), or `failed`.
    void handOver(const std::string& label, Operation operation, Retry retry, Success succeeded, Failure failed);
    void showPicker(const Value& answer, Retry retry);
    // A hand-over is out, or one succeeded: the confirm does nothing more.
    bool handOverHeld() const { return handOverGuard_.held(); }

  private:
    InFlightGuard handOverGuard_;
};

}  // namespace kv

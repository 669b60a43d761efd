#include "Addresses/HandOverScreen.h"

#include "Addresses/HandOverLook.h"
#include "Addresses/OrderDateViewController.h"
#include "Foundation/ErrorText.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

namespace kv {

void HandOverScreen::handOver(const std::string& label, Operation operation, Retry retry, Success succeeded,
                              Failure failed) {
    auto ticket = handOverGuard_.begin();
    if (!ticket) return;
    ProgressOverlay::showAddedTo(*view(), true)->setLabelText(label);
    std::weak_ptr<ViewController> weak = weak_from_this();
    operation([weak, ticket = *ticket, retry, succeeded, failed](bool success, const Value& answer,
                                                                 const std::optional<Error>& error) {
        // A booked time asked for is no hand-over yet: the retry takes the guard anew.
        ticket.finish(success);
        auto self = std::dynamic_pointer_cast<HandOverScreen>(weak.lock());
        if (!self) return;
        // Every answer ends the overlay, a refusal before sending included.
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (success) return succeeded(answer);
        if (error) {
            if (error->code == kItemRequestRefused) return;
            if (auto booking = OrderDateViewController::bookingAnswer(*error)) return self->showPicker(*booking, retry);
        }
        failed(error);
    });
}

void HandOverScreen::showPicker(const Value& answer, Retry retry) {
    if (orderPicker) orderPicker->removeFromHost();
    orderPicker = OrderDateViewController::initWithOrderInfo(answer);
    std::weak_ptr<ViewController> weak = weak_from_this();
    orderPicker->orderDateViewControllerDismissBlock = [weak, retry](const std::optional<Date>& date) {
        auto self = std::dynamic_pointer_cast<HandOverScreen>(weak.lock());
        if (!self) return;
        auto picker = std::move(self->orderPicker);
        if (picker) picker->removeFromHost();
        if (date && retry) retry(date);
    };
    orderPicker->embedIn(*this);
}

void HandOverScreen::confirmDonationWithBookDate(const Booking& date) {
    auto share = orderedShare();
    // Without a share there is no order to place, and no overlay to leave standing.
    if (!share) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::dynamic_pointer_cast<HandOverScreen>(weak.lock()); };
    handOver(
        "下单中...", [share, date](Finish finish) { share->confirmApplyingAtBookTime(date, std::move(finish)); },
        [self](const Booking& d) {
            if (auto s = self()) s->confirmDonationWithBookDate(d);
        },
        [self](const Value&) {
            Tool::alertWithTitle("下单成功", "", "确定", std::nullopt);
            if (auto s = self(); s && s->navigationController())
                handover::returnToShareDetail(*s->navigationController());
        },
        [](const std::optional<Error>& error) {
            // A refusal without an error (not the owner, nothing chosen) still says
            // something: the general text, never an empty alert.
            SimplifyAlertView::alertWithTitle(std::nullopt, errorText(error), nullptr, "确认");
        });
}

}  // namespace kv

#include "Addresses/RecevicerInfoViewController.h"

#include "Foundation/NetController.h"
#include "Items/DonationModel.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

namespace kv {

void RecevicerInfoViewController::confirmDonationWithBookDate(const std::optional<Date>& bookDate) {
    ++confirmCount;
    if (!donation) return;
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<RecevicerInfoViewController> weak =
        std::static_pointer_cast<RecevicerInfoViewController>(shared_from_this());
    donation->confirmApplyingAtBookTime(bookDate, [weak](bool, const Value&, const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        if (error) {
            NetController::showAlertForError(*error);
            return;
        }
        if (auto navigation = self->navigationController()) navigation->popViewControllerAnimated(true);
    });
}

}  // namespace kv

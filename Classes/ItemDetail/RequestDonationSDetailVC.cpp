/*
 * Adapts the common share detail to one share: the factory attaches the model and passes a flag on
 * to it, viewDidLoad restyles the button the base has already built, and the two remaining
 * overrides adjust a base result or add a step before it.
 */
#include "ItemDetail/RequestDonationSDetailVC.h"

#include "Foundation/CUserInfoDTO.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "ui/Button.h"

namespace kv {

std::shared_ptr<RequestDonationSDetailVC> RequestDonationSDetailVC::initWithItemModel(std::shared_ptr<ItemModel> itemModel) {
    auto screen = std::make_shared<RequestDonationSDetailVC>();
    screen->itemModel = std::move(itemModel);
    // The new screen's praiseType is still false here, so this line clears the flag on the share.
    if (auto share = screen->donation()) share->isRequestPraised = screen->praiseType;
    return screen;
}

void RequestDonationSDetailVC::viewDidLoad() {
    RequestDonationSBaseVC<DonationDetailViewController>::viewDidLoad();
    // A plain green button.
    actionButton->setBackgroundImage(nullptr);
    actionButton->setBackgroundColor(Color::rgb(134, 168, 41));
}

share_detail::FlowerLook RequestDonationSDetailVC::flowerLook(const DonationModel& share) const {
    // Only shown is overridden; the rest of the look still follows the two flags.
    auto look = share_detail::flowerLook(share.canSendFlower, share.alreadySendFlower);
    look.shown = true;
    return look;
}

void RequestDonationSDetailVC::DidTapOnItemAtIndex(long index) {
    // An index outside the targets records nothing, yet still reaches the base call below.
    if (itemModel && index >= 0 && index < static_cast<long>(shareTargets().size())) {
        if (auto cache = CUserInfoDTO::instance())
            cache->setShareDic(Value::dictionary({{"id", items::orEmpty(itemModel->itemLocalID)}, {"type", "REQ"}}));
    }
    // The bean type is the base's "REQ"; the share detail's own "SHA" record is skipped.
    ItemDetailViewController::DidTapOnItemAtIndex(index);
}

}  // namespace kv

/*
 * Builds a read-only page that tells where a finished share's item goes. The factory just stores
 * the record; viewDidLoad turns it into one text and two delivery flags and hands them to the
 * shared receiver-page layout. The record is read at that one moment, so it has to be set before
 * the view loads, and later changes to it do not reach the labels.
 */
#include "ItemDetail/ExhibitionDonationsAddressViewController.h"

#include "Addresses/ItemAddressModel.h"
#include "Addresses/MoreExhibitionDonationsAddressViewController.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "foundation/Value.h"
#include "ui/Label.h"

namespace kv {

std::shared_ptr<ExhibitionDonationsAddressViewController> ExhibitionDonationsAddressViewController::initWithSuccessfulItem(
    std::shared_ptr<SuccessfulSharedItemModel> item) {
    auto page = std::make_shared<ExhibitionDonationsAddressViewController>();
    page->itemModel = std::move(item);
    return page;
}

const std::shared_ptr<Label>& ExhibitionDonationsAddressViewController::receiverAddressLabel() {
    // Made on first use, so a caller that asks before the view loads gets the same label that
    // viewDidLoad later adds.
    if (!receiverAddressLabel_) receiverAddressLabel_ = makeAddressLabel();
    return receiverAddressLabel_;
}

void ExhibitionDonationsAddressViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto& label = receiverAddressLabel();
    view()->addSubview(label);
    // Missing parts stay empty: no receiver, name, phone or address part
    // shows as an empty text, never as a placeholder.
    std::string name, phone, address;
    bool faceToFace = false, senderPays = false;
    if (itemModel) {
        if (!itemModel->successfulApprovedUsers.empty()) {
            if (const auto& receiver = itemModel->successfulApprovedUsers.front()) {
                name = receiver->receiverTrueName.value_or("");
                phone = receiver->phone.value_or("");
                if (const auto& a = receiver->applyAddressModel)
                    address = receiverRegionText(a->provinceName, a->cityName, a->districtName) + a->address;
            }
        }
        if (const auto& share = itemModel->donatedItem) {
            faceToFace = share->isFaceToFaceShare;
            // The payer is kept as text: "2" sets senderPays, while "1" leaves it false.
            senderPays = Value(share->whoPays.value_or("")).intValue() == 2;
        }
    }
    layOutReceiverPage(*this, *label, name + "\t" + phone + "\n\n" + address, faceToFace, senderPays,
                       deliveryWayLabel, whoPayLabel);
}

}  // namespace kv

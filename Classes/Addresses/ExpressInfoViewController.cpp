#include "Addresses/ExpressInfoViewController.h"

#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Items/DonationModel.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/NavigationController.h"

namespace kv {

std::shared_ptr<ExpressInfoViewController> ExpressInfoViewController::init() {
    // Made before the opener sets its share, so the buttons exist to be set up.
    auto form = std::make_shared<ExpressInfoViewController>();
    form->faceShareButton = std::make_shared<Button>(Rect{20, 300, 130, 36});
    form->confirmButton = std::make_shared<Button>(Rect{170, 300, 130, 36});
    return form;
}

void ExpressInfoViewController::viewDidLoad() {
    TitledViewController::viewDidLoad();
    if (!faceShareButton) faceShareButton = std::make_shared<Button>(Rect{20, 300, 130, 36});
    if (!confirmButton) confirmButton = std::make_shared<Button>(Rect{170, 300, 130, 36});
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<ExpressInfoViewController>(weak.lock()); };
    faceShareButton->setTitle("当面交接");
    faceShareButton->setTitleColor(Color::rgb(232, 58, 22));
    faceShareButton->addTarget([self](Control&) { if (auto f = self()) f->faceShareButtonDidPressed(); },
                               ControlEvents::TouchUpInside);
    confirmButton->setTitle("发送");
    confirmButton->setBackgroundColor(Color::rgb(232, 58, 22));
    confirmButton->setTitleColor(Color::white());
    confirmButton->addTarget([self](Control&) { if (auto f = self()) f->confirmButtonDidPressed(); },
                             ControlEvents::TouchUpInside);
    view()->addSubview(faceShareButton);
    view()->addSubview(confirmButton);
}

void ExpressInfoViewController::faceShareButtonDidPressed() {
    if (confirmBlock) confirmBlock();
}

void ExpressInfoViewController::confirmButtonDidPressed() {
    // An opener that prepared the receiver goes on its own way.
    if (confirmBlock) {
        confirmBlock();
        return;
    }
    auto confirmation = MoreRecevicerInfoViewController::init();
    confirmation->donation = donationModel;
    if (donationModel) confirmation->donationLocalIDStr = donationModel->itemLocalID.value_or("");
    if (auto* navigation = navigationController()) navigation->pushViewController(confirmation, true);
}

}  // namespace kv

/*
 * Submits the chosen applicant as soon as the view loads and builds its content only after the
 * service accepts. viewDidLoad gathers the login and the share fields into one request, and its
 * completion either shows a toast or posts a notification and calls showPanel. The panel's two
 * buttons lead to the action methods, which push the next screen with the models this controller
 * was given. The share fields have to be set before the view loads, because they are read once
 * there.
 */
#include "ItemDetail/succeedForShareViewController.h"

#include "Addresses/ExpressInfoViewController.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/ShareApplicantModels.h"
#include "Shell/UserModel.h"
#include "foundation/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Toast.h"

namespace kv {

void succeedForShareViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("已挑选申请人");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    auto user = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"userId", user->userId().value_or("")}, {"ticket", user->ticket().value_or("")}});
    // An unset reason, share id or application id leaves its key out of the request, whereas a
    // missing user id or ticket is sent as empty text.
    if (shareReason) parameters.set("reason", *shareReason);
    if (shareId) parameters.set("id", *shareId);
    if (applyId) parameters.set("applyId", *applyId);
    ProgressOverlay::showAddedTo(*view(), true);
    // The request may outlast the screen. Holding it weakly lets the screen be released meanwhile,
    // and the completion then returns before touching a view that is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    succeedForShareModel::requestSucceedForShareData(
        [weak](const Value&, bool success) {
            auto self = std::static_pointer_cast<succeedForShareViewController>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (!success) {
                Toast::show(*self->view(), "挑选申请人失败，请重新再试", 1.5, ToastPosition::Center);
                return;
            }
            // Posted only after a successful answer, so observers never react to a refused choice.
            NotificationCenter::defaultCenter().post(kPickSupplyDonationPersonKey);
            self->showPanel();
        },
        parameters);
}

void succeedForShareViewController::showPanel() {
    const Rect bounds = view()->bounds();
    panel_ = std::make_shared<View>(bounds);
    panel_->setBackgroundColor(Color::rgb(245, 240, 235));
    auto image = std::make_shared<ImageView>(Rect{bounds.midX() - 40, 38, 80, 80});
    image->setImage(Image::named("Auction_supply_complete"));
    panel_->addSubview(image);
    auto text = std::make_shared<Label>(Rect{0, image->frame().maxY() + 28, bounds.size.width, 20});
    text->setText("成功挑选分享对象!");
    text->setTextAlignment(TextAlignment::Center);
    text->setTextColor(Color::rgb(120, 120, 120));
    panel_->addSubview(text);
    // The heights add up from the top: the image spans 38 to 118, the text 146 to 166, so the band
    // starts at 192 and takes the rest of the view.
    const double bandTop = text->frame().maxY() + 26;
    auto band = std::make_shared<View>(Rect{0, bandTop, bounds.size.width, bounds.size.height - bandTop});
    band->setBackgroundColor(Color::rgb(250, 248, 245));
    panel_->addSubview(band);
    std::weak_ptr<ViewController> weak = weak_from_this();
    const double half = bounds.size.width / 2;
    struct Choice {
        const char* title;
        Color color;
        void (succeedForShareViewController::*action)();
    };
    const Choice choices[] = {{"叫快递快件", Color::rgb(232, 58, 2), &succeedForShareViewController::callExpressBtnAction},
                              {"查看物品详情", Color::rgb(86, 86, 86), &succeedForShareViewController::shareBackBtnAction}};
    for (int i = 0; i < 2; ++i) {
        const Choice& choice = choices[i];
        // Centres a button of width 125 in its half of the band. At a width of 320 each half is
        // 160 and the margin 17.5, which puts the buttons at x 17.5 and 177.5.
        auto button = std::make_shared<Button>(Rect{half * i + (half - 125) / 2, 35, 125, 33});
        button->setTitle(std::string(choice.title));
        button->setTitleColor(choice.color);
        button->titleLabel()->setFont(Font::system(14));
        button->layer()->setBorderColor(choice.color);
        button->layer()->setBorderWidth(1);
        button->layer()->setCornerRadius(5);
        // Copied out because the choices array is gone by the time a button is tapped; the handler
        // must not refer back to it.
        auto action = choice.action;
        button->addTarget(
            [weak, action](Control&) {
                if (auto self = std::static_pointer_cast<succeedForShareViewController>(weak.lock())) ((*self).*action)();
            },
            ControlEvents::TouchUpInside);
        band->addSubview(button);
    }
    view()->addSubview(panel_);
}

void succeedForShareViewController::callExpressBtnAction() {
    auto* navigation = navigationController();
    if (!navigation) return;
    auto booking = ExpressInfoViewController::init();
    booking->setDeliverModle(deliverModle);
    booking->setDonationModel(donationModel);
    booking->setModel(moreDonationModel);
    navigation->pushViewController(booking, true);
}

void succeedForShareViewController::shareBackBtnAction() {
    auto* navigation = navigationController();
    // The detail screen is built from donationModel, so without one the tap does nothing. The
    // courier button has no such condition and hands its models on as they are.
    if (!navigation || !donationModel) return;
    navigation->pushViewController(moreShareDetailViewController::initWithItemModel(donationModel), true);
}

}  // namespace kv

/*
 * Confirms a placed bid with its price, a running countdown and a button back to the first page of
 * the navigation stack. creatView lays everything out once and clears the share's cached detail.
 * The countdown follows visibility instead: viewWillAppear starts the timer, viewWillDisappear
 * stops it, and refreshAuctionTime ends it early when no time is left. The price comes from
 * auctionPrice on the share, so that has to be set before the view loads.
 */
#include "Rewards/AuctionDonationViewController.h"

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/ShareDate.h"
#include "Items/DonationModel.h"
#include "Rewards/RewardsLook.h"
#include "foundation/Format.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/TextLayout.h"

namespace kv {

// A null share is accepted: the price and title stay blank and the first tick shows the auction as
// ended.
std::shared_ptr<AuctionDonationViewController> AuctionDonationViewController::initWithItemModel(
    std::shared_ptr<DonationModel> share) {
    auto page = std::make_shared<AuctionDonationViewController>();
    page->model = std::move(share);
    return page;
}

AuctionDonationViewController::~AuctionDonationViewController() {
    if (autionTime) autionTime->invalidate();
}

void AuctionDonationViewController::viewDidLoad() {
    creatView();
}

void AuctionDonationViewController::creatView() {
    // The next opening of the share fetches its detail afresh.
    if (model && CUserInfoDTO::instance()) {
        const Value id(model->itemLocalID.value_or(""));
        CUserInfoDTO::instance()->deleteCacheArray(id);
        // Reads the entry back after deleting it; if something is still returned, the wider
        // deleteAllArray is used, so a stale detail cannot survive under this id.
        if (!CUserInfoDTO::instance()->getCacheArray(id).isNil()) CUserInfoDTO::instance()->deleteAllArray();
    }
    setTitle("竞拍物品");
    view()->setAutoresizingMask(Autoresizing::FlexibleSize);
    view()->setBackgroundColor(rewards::pageBackground());
    const double centreX = view()->bounds().size.width / 2;

    titleLaber = rewards::label({10, 38, 300, 25}, 15, Color::black());
    titleLaber->setNumberOfLines(0);
    view()->addSubview(titleLaber);

    pictureView = std::make_shared<ImageView>(Rect{centreX - 90, titleLaber->frame().maxY() + 25, 181, 181});
    pictureView->setImage(Image::named("Auction_supply_complete"));
    view()->addSubview(pictureView);

    const Rect picture = pictureView->frame();
    amountLaber = std::make_shared<MarkupLabel>(Rect{picture.origin.x, picture.maxY() + 30, 181, 40});
    amountLaber->setTextAlignment(TextAlignment::Center);
    const std::string price = model ? model->auctionPrice.value_or("") : "";
    // The label parses its text as markup, so the price is escaped; a "<" in it would otherwise be
    // taken for a tag.
    amountLaber->setText("<font size=13 color='#999999'>本次竞拍花费分享豆</font><font size=13 color='#E83A16'>" +
                         MarkupLabel::escape(price) + "</font><font size=13 color='#999999'>颗</font>");
    // Measured only after the text is set, then centred by hand: on a 320 wide view a text 150
    // wide starts at 160 - 75 = 85. The time label below is placed from this fitted frame, so it
    // has to come later.
    Rect amount = amountLaber->frame();
    amount.size = amountLaber->optimumSize();
    amount.origin.x = centreX - amount.size.width / 2;
    amountLaber->setFrame(amount);
    view()->addSubview(amountLaber);

    donationTimeTapLaber = std::make_shared<MarkupLabel>(Rect{44, amountLaber->frame().maxY() + 20, 232, 30});
    donationTimeTapLaber->setBackgroundColor(Color::clear());
    donationTimeTapLaber->setTextAlignment(TextAlignment::Center);
    view()->addSubview(donationTimeTapLaber);

    auto back = Image::named("registe_now_btn_n");
    // Without the image the button still gets 300 by 40 points, so the way back keeps an area to
    // tap.
    const Size backSize = back ? back->size() : Size{300, 40};
    double backY = donationTimeTapLaber->frame().maxY() + 60;
    // Short screens shrink the gap above the button from 60 to 10 points: with the time label
    // ending at 360, the button starts at 370 instead of 420.
    if (Screen::size().height < 500) backY -= 50;
    backButton = std::make_shared<Button>(Rect{10, backY, backSize.width, backSize.height});
    backButton->setBackgroundColor(Color::clear());
    backButton->setTitle("返回频道首页");
    backButton->setTitleColor(Color::white());
    backButton->setBackgroundImage(back);
    std::weak_ptr<ViewController> weak = weak_from_this();
    backButton->addTarget(
        [weak](Control&) {
            if (auto page = std::static_pointer_cast<AuctionDonationViewController>(weak.lock()))
                page->popChannelViewController();
        },
        ControlEvents::TouchUpInside);
    view()->addSubview(backButton);

    titleLaber->setText(format("出价竞拍 %@", model ? model->title : std::string()));
    // The font must match the one given to titleLaber above, or the frame will not fit the drawn
    // text. The height is capped at 100, and a text 120 wide starts at 160 - 60 = 100 on a 320
    // wide view.
    const Size fits = measureText(titleLaber->text(), rewards::font(15), Size{300, 100});
    titleLaber->setFrame({centreX - fits.width / 2, titleLaber->frame().origin.y, fits.width, fits.height});
}

void AuctionDonationViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    startTimer();
}

void AuctionDonationViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    if (autionTime) autionTime->invalidate();
    autionTime.reset();
}

void AuctionDonationViewController::startTimer() {
    // Never more than one countdown: a running one is stopped first.
    if (autionTime) autionTime->invalidate();
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The timer holds the page weakly, so a forgotten timer cannot keep the page alive and stops
    // itself once the page is gone.
    autionTime = Timer::scheduled(1.0, true, [weak](Timer& timer) {
        if (auto page = std::static_pointer_cast<AuctionDonationViewController>(weak.lock())) {
            page->refreshAuctionTime();
        } else {
            timer.invalidate();
        }
    });
}

void AuctionDonationViewController::refreshAuctionTime() {
    // No share, no countdown text and an empty text all mean the same here: the auction is over.
    const auto left = model ? ShareDate::auctionCountdownText(Value(model->auctionEndTime.value_or(""))) : std::nullopt;
    if (left && !left->empty()) {
        donationTimeTapLaber->setText("<font size=11 color='#999999'>该物品将在</font><font size=11 color='#E83A16'>" +
                                      *left + "</font><font size=11 color='#999999'>后结束竞拍请留意消息通知!</font>");
        return;
    }
    donationTimeTapLaber->setText("<font size=11 color='#999999'>该物品已经结束竞拍</font>");
    // Nothing is left to count, so the timer whose tick is running is ended. If the page appears
    // again, startTimer makes a new one and its first tick comes back here.
    if (autionTime) autionTime->invalidate();
    autionTime.reset();
}

void AuctionDonationViewController::popChannelViewController() {
    // Outside a navigation stack the tap does nothing.
    if (auto* navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}

}  // namespace kv

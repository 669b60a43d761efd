// The page after a bid was placed: what was bid, how long the auction still
// runs (ticking while the page shows), and the way back to the channel home
// page; the navigation conventions give it no back button.
#pragma once

#include <memory>

#include "foundation/RunLoop.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DonationModel;
class ImageView;
class Label;
class MarkupLabel;

class AuctionDonationViewController : public ViewController {
  public:
    static std::shared_ptr<AuctionDonationViewController> initWithItemModel(std::shared_ptr<DonationModel> share);
    ~AuctionDonationViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void creatView();
    void startTimer();
    void refreshAuctionTime();
    void popChannelViewController();

    std::shared_ptr<DonationModel> model;
    std::shared_ptr<Label> titleLaber;
    std::shared_ptr<ImageView> pictureView;
    std::shared_ptr<MarkupLabel> amountLaber;
    std::shared_ptr<MarkupLabel> donationTimeTapLaber;
    std::shared_ptr<Button> backButton;
    std::shared_ptr<Timer> autionTime;
};

}  // namespace kv

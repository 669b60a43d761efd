// Answering another member's request with one of my shares: an earlier share
// chosen from the history or a new one written here. The courier booking
// comes next and gives the share away (or publishes the new one) through the
// confirm block handed to it; every answer gives its overlay and button back.
#pragma once

#include <memory>

#include "Foundation/InFlightGuard.h"
#include "ui/ViewController.h"

namespace kv {

class BarButtonItem;
class CreateShareViewController;
class DonationModel;
class HistoricalShareViewController;
class RequestModel;
class SegmentedControl;

class ShareToViewController : public ViewController {
  public:
    static std::shared_ptr<ShareToViewController> initWithApplyingItemModel(std::shared_ptr<RequestModel> request);

    void viewDidLoad() override;
    // Shows the history (segment 0) or the form (1) and sets the done button.
    void reloadData();
    void nextBtnDidTapped();
    void shareExsitDonation();
    void shareNewDonaion();

    std::shared_ptr<RequestModel> applyingModel;
    const std::shared_ptr<HistoricalShareViewController>& historyViewController();
    const std::shared_ptr<CreateShareViewController>& createViewController();
    const std::shared_ptr<SegmentedControl>& segment() const { return segment_; }
    const std::shared_ptr<BarButtonItem>& doneButton() const { return done_; }

  private:
    void titleTextFieldValueChange();
    // Pushes the courier booking with the share; `give` runs on its confirmation.
    void openBooking(const std::shared_ptr<DonationModel>& share, bool published);
    void handOver(const std::shared_ptr<DonationModel>& share, bool published);
    void succeeded();

    std::shared_ptr<HistoricalShareViewController> history_;
    std::shared_ptr<CreateShareViewController> create_;
    std::shared_ptr<SegmentedControl> segment_;
    std::shared_ptr<BarButtonItem> done_;
    // One share given from the booking screen.
    InFlightGuard handOverGuard_;
};

}  // namespace kv

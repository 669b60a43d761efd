// The bidder's side of an auction: the bid screen ("竞拍物品") shows the
// share, its countdown and the member's balance, checks the bid and hands it
// to the receiver form, which sends it.
#pragma once

#include <memory>
#include <string>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DonationModel;
class ImageView;
class Label;
class MarkupLabel;
class RequestModel;
class TextField;

class AttendAuctionViewController : public ViewController {
  public:
    static std::shared_ptr<AttendAuctionViewController> initWithItemModel(std::shared_ptr<DonationModel> share);
    ~AttendAuctionViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void creatAuctionView();
    void loadData();
    // The confirm button: checks the bid and opens the receiver form.
    void giveAddress();
    void clickFullBtn();
    void keyboardWillAppear(const Notification& notification);
    void keyboardWillHidden(const Notification& notification);
    void startTimer();
    void refreshAuctionTime();
    void layoutView() {}

    // "请填写竞拍豆", "您所出价的豆豆值大于您的豆豆值", or nothing for a bid
    // that may go: a whole number from 1 up to the balance.
    static std::optional<std::string> bidRefusal(const std::string& bid, const std::string& balance);

    std::shared_ptr<DonationModel> model;
    std::shared_ptr<RequestModel> requestModel;
    std::shared_ptr<Label> titleLaber;
    std::shared_ptr<ImageView> auctionImageView;
    std::shared_ptr<MarkupLabel> auctionTimeLaber;
    std::shared_ptr<Label> balanceLaber;
    std::shared_ptr<TextField> spendBeanTextView;
    std::shared_ptr<Button> confirmButton;
    std::shared_ptr<Label> explainLaber;
    std::shared_ptr<Button> fullButton;
    std::shared_ptr<Timer> autionTime;

  private:
    ObserverSet keyboardObservers_;
};

}  // namespace kv

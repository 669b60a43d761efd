// Applying for a calendar activity: the reason (at most 500 characters),
// then the receiving address, whose done button sends the application and
// returns to the activity's detail, which reloads.
#pragma once

#include <memory>
#include <string>

#include "Rewards/RewardAddressForms.h"
#include "Support/InputLengthLimit.h"
#include "foundation/NotificationCenter.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class ActivitysMOdel;
class ItemModel;
class Label;
class PlaceHolderTextView;

class CalendarApplyReasonVC : public ViewController, public TextViewDelegate {
  public:
    static constexpr std::size_t kReasonLimit = 500;
    // Marks the record as applied for (creation type 11), as every apply step does.
    static std::shared_ptr<CalendarApplyReasonVC> initWithDonationItem(std::shared_ptr<ItemModel> activity);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void nextButtonDidTapped();
    void textViewDidChange(TextView& textView) override;
    void textFiledEditChanged();

    const std::shared_ptr<PlaceHolderTextView>& placeHolderTextView();
    const std::shared_ptr<Label>& reminingCountLabel();

    std::shared_ptr<ItemModel> activity;

  private:
    void showRemaining(const InputLengthLimit::Counter& counter);
    InputLengthLimit limit_{kReasonLimit, "请限制长度在%ld字以内哦"};
    std::shared_ptr<PlaceHolderTextView> placeHolderTextView_;
    std::shared_ptr<Label> reminingCountLabel_;
    ObserverSet textObserver_;
};

// The receiving address: the prize form's fields, limits and checks, sending
// the application instead.
class CalendarReciveAddressVC : public RunGameAddressVC {
  public:
    static std::shared_ptr<CalendarReciveAddressVC> initWithNibName(const std::string& /*nibName*/) {
        return std::make_shared<CalendarReciveAddressVC>();
    }

    // After a sent application: back to the activity's detail on the stack
    // (reloaded), else to the screen above the root.
    void popToTheRightViewController();
    static Value getTrueString(const Value& value);

    std::string seasonStr;
    std::shared_ptr<ActivitysMOdel> activityModel;

  protected:
    std::string formTitle() const override { return "收件地址"; }
    void send() override;

  private:
    bool sending_ = false;
};

}  // namespace kv

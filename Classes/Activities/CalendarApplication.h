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
class Button;
class ItemModel;
class Label;
class PlaceHolderTextView;

// The apply-reason step of the activities: "我要申请:<title>", a reason of at
// most 500 characters with its counter, cut (whole characters) past 500 and
// told on the Chinese keyboard. Marks the record applied for (creation type 11).
class ActivityApplyReasonForm : public ViewController, public TextViewDelegate {
  public:
    static constexpr std::size_t kReasonLimit = 500;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void textViewDidChange(TextView& textView) override;
    virtual void textFiledEditChanged();
    virtual void nextButtonDidTapped() = 0;

    const std::shared_ptr<PlaceHolderTextView>& placeHolderTextView();
    const std::shared_ptr<Label>& reminingCountLabel();

  protected:
    explicit ActivityApplyReasonForm(std::string limitMessage) : limit_{kReasonLimit, std::move(limitMessage)} {}
    void takeRecord(const std::shared_ptr<ItemModel>& record);
    virtual const std::shared_ptr<ItemModel>& record() const = 0;
    virtual void installNextButton(const std::shared_ptr<Button>& next) = 0;
    const std::shared_ptr<Button>& nextButton() const { return next_; }

  private:
    void showRemaining(const InputLengthLimit::Counter& counter);
    InputLengthLimit limit_;
    std::shared_ptr<PlaceHolderTextView> placeHolderTextView_;
    std::shared_ptr<Label> reminingCountLabel_;
    std::shared_ptr<Button> next_;
    ObserverSet textObserver_;
};

// Applying for a calendar activity: the reason, then the receiving address.
class CalendarApplyReasonVC : public ActivityApplyReasonForm {
  public:
    CalendarApplyReasonVC() : ActivityApplyReasonForm("请限制长度在%ld字以内哦") {}
    static std::shared_ptr<CalendarApplyReasonVC> initWithDonationItem(std::shared_ptr<ItemModel> activity);
    // Over 500 characters: "已超过500个字！"; else the address step.
    void nextButtonDidTapped() override;

    std::shared_ptr<ItemModel> activity;

  protected:
    const std::shared_ptr<ItemModel>& record() const override { return activity; }
    void installNextButton(const std::shared_ptr<Button>& next) override;
};

// Applying for a share released inside a DIY activity: the reason ("下一步"
// only while there is one), then the receiver form of the addresses.
class ActivitysReleaseApplyReasonVC : public ActivityApplyReasonForm {
  public:
    ActivitysReleaseApplyReasonVC() : ActivityApplyReasonForm("已超过%ld字") {}
    static std::shared_ptr<ActivitysReleaseApplyReasonVC> initWithDonationItem(std::shared_ptr<ItemModel> share);
    void textFiledEditChanged() override;
    void nextButtonDidTapped() override;

    std::shared_ptr<ItemModel> donationItem;
    std::string shareId, templateId, reqPutUrl, reqRedirectStatus;

  protected:
    const std::shared_ptr<ItemModel>& record() const override { return donationItem; }
    void installNextButton(const std::shared_ptr<Button>&) override {}
};

// The receiving address: the prize form's fields, limits and checks, sending
// the application instead.
class CalendarReciveAddressVC : public RunGameAddressVC, private TextViewDelegate {
  public:
    ~CalendarReciveAddressVC() override;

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
    void formDidLoad() override;
    void send() override;

  private:
    // The street is one line: its return key ends typing and writes nothing.
    bool textViewShouldChangeTextInRange(TextView&, Range range, const std::string& text) override;
};

}  // namespace kv

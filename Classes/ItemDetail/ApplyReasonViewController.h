// The apply-reason screen: the member writes why he wants the share, in at
// most 500 characters (a counter of what is left, red near the end), and
// "下一步" hands a request record with the reason to the receiver form, which
// posts the application.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Support/InputLengthLimit.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class BarButtonItem;
class ItemModel;
class Label;
class PlaceHolderTextView;

class ApplyReasonViewController : public ViewController, protected TextViewDelegate {
  public:
    static constexpr std::size_t kLimit = 500;

    // The card before applying ("我要申请", the item's name after `colon`, the
    // transport notice) whose button runs `onContinue`.
    static std::shared_ptr<View> confirmCard(const std::string& title, const std::string& colon,
                                             std::function<void()> onContinue,
                                             const std::string& costLine = "申请该物品会产生");
    // The card's continue: closes it, runs the login gate and, when passed,
    // pushes this screen for the share on `from`'s navigation.
    static void continueApplying(ViewController& from, std::shared_ptr<ItemModel> share);

    static std::shared_ptr<ApplyReasonViewController> initWithDonationItem(std::shared_ptr<ItemModel> share);
    ~ApplyReasonViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewWillAppear(bool animated) override;

    const std::shared_ptr<PlaceHolderTextView>& placeHolderTextView();
    const std::shared_ptr<Label>& reminingCountLabel();
    const std::shared_ptr<BarButtonItem>& nextBarButton();

    void changeReminingInputTextAs(const std::string& text, bool red = false);
    void textFiledEditChanged();
    void showToast();
    void nextButtonDidTapped();

    std::shared_ptr<ItemModel> donationItem;

  protected:
    void textViewDidChange(TextView& textView) override;

  private:
    std::shared_ptr<PlaceHolderTextView> field_;
    std::shared_ptr<Label> counter_;
    std::shared_ptr<BarButtonItem> next_;
    InputLengthLimit limit_{kLimit, "请限制长度在%ld字以内哦"};
    bool pushing_ = false;  // "下一步" once until this screen shows again
};

}  // namespace kv

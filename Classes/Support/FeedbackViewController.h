// The plain feedback form ("意见反馈"): a free text of at most 500
// characters with a live counter, kept within the limit also while a Chinese
// input method composes, sent with API 39. Nothing in the app opens it (the
// More page's feedback row opens the publishing form); the driver can.
#pragma once

#include <memory>

#include "Foundation/InFlightGuard.h"
#include "Support/InputLengthLimit.h"
#include "ui/Geometry.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;

class FeedbackViewController : public ViewController, public TextViewDelegate {
  public:
    static constexpr std::size_t kLimit = 500;
    static std::shared_ptr<FeedbackViewController> init() { return std::make_shared<FeedbackViewController>(); }
    ~FeedbackViewController() override;

    std::shared_ptr<TextView> mainTextView;
    std::shared_ptr<Button> submitButton;
    std::shared_ptr<Button> fullScreenButton;
    const std::shared_ptr<Label>& reminingInputTextCounter();
    Rect viewOrignalFrame;
    InputLengthLimit limit{kLimit, "请限制吐槽长度在%ld字以内哦"};

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void textViewDidChange(TextView& textView) override;
    void textViewDidBeginEditing(TextView& textView) override;
    void textViewDidEndEditing(TextView& textView) override;
    void textFiledEditChanged();
    void showToast();
    void changeReminingInputTextAs(const std::string& text, bool red = false);
    void fullScreenButtonAction() { view()->endEditing(true); }
    void rightBarButtonAction();

  private:
    std::shared_ptr<Label> counter_;
    InFlightGuard submitGuard_;
};

}  // namespace kv

// The password recovery: a new password set with the mobile number and the
// SMS code sent to it (a 90-second countdown on the code button). The member
// is not logged in by it; after the change the screen returns to the login.
#pragma once

#include <memory>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class RegisteUserModel;
class Timer;

class FindPasswordViewController : public ViewController, public TextFieldDelegate {
  public:
    static constexpr long kCountdownStart = 90;
    static constexpr double kCountdownInterval = 1.0;
    static constexpr double kAnimationSeconds = 0.3;

    FindPasswordViewController();
    ~FindPasswordViewController() override;

    std::shared_ptr<TextField> phoneNumberTextField;
    std::shared_ptr<TextField> phoneCodeTextField;
    std::shared_ptr<TextField> passwordTextField;
    std::shared_ptr<TextField> confirmPsdTextField;
    std::shared_ptr<Button> getPhoneCodelButton;
    std::shared_ptr<Button> submitButton;

    long btnTextMaxCounter = kCountdownStart;
    // The code button: held from a code request until its countdown ran out.
    InFlightGuard codeGuard;
    // The password change.
    InFlightGuard sendGuard;
    // The running countdown; the run loop holds it.
    std::weak_ptr<Timer> getPhoneCodeTimer;

    std::shared_ptr<RegisteUserModel> userModel();

    void getChapterButtonAction();
    void submitButtonAction();
    void changePhoneCodeBtnText();
    // Ends editing and puts the view back to its resting place.
    void setNormalViewFrame(bool animated);
    // The form's check; a failure shows its alert and answers NO.
    bool isValidToSubmit();

    void loadView() override;
    void viewDidLoad() override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;

    void textFieldDidBeginEditing(TextField& textField) override;
    bool textFieldShouldReturn(TextField& textField) override;
    bool textFieldShouldChangeCharactersInRange(TextField& textField, Range range,
                                                const std::string& replacement) override;

  private:
    void FindPasswordViewControllerNib();
    void moveViewTo(double y, bool animated);

    std::shared_ptr<RegisteUserModel> userModel_;
};

}  // namespace kv

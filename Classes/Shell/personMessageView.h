// The three-field profile form (nickname, mobile number, invitation code) of
// the profile forms after a registration or a social-platform login.
#pragma once

#include <functional>
#include <memory>

#include "ui/View.h"

namespace kv {

class Button;
class NavigationController;
class TextField;

class personMessageView : public View {
  public:
    personMessageView(const Rect& frame, std::shared_ptr<NavigationController> navigation);
    static std::shared_ptr<personMessageView> initWithFrame(const Rect& frame,
                                                            std::shared_ptr<NavigationController> navigation);

    // The phone field passes the phone-number check; otherwise the short tip
    // "请输入正确的手机号" and NO.
    bool isValidForPhoneSubmit();

    std::shared_ptr<TextField> nickNameTextfield;
    std::shared_ptr<TextField> phonenumTextfield;
    std::shared_ptr<TextField> inviteCodeTextField;
    // Not owned: the form lives inside a screen of that navigation controller.
    std::weak_ptr<NavigationController> threeLoginControll;
    std::function<void(bool)> resultBlock;
    // Set by the owner.
    std::shared_ptr<Button> registBtn;

  private:
    void creatView();
};

}  // namespace kv

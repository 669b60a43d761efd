/*
 * Lets a user replace a forgotten password by giving the phone number, an SMS code and the new
 * password twice. Edits to the phone field switch the code button on or off, and focus on a
 * password field slides the whole view up on some screens. Submitting goes through local checks,
 * then a guard that issues a ticket, then the model's request, whose reply closes the ticket and
 * shows an alert. Confirming the success alert pops the screen. The delegate methods tell the
 * fields apart by tag, so tags and layout must stay in step.
 */
#include "Shell/FindPasswordViewController.h"

#include "Foundation/ErrorText.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Shell/RegisteUserModel.h"
#include "Shell/RegisterViewController.h"
#include "Shell/VerificationCodeCountdown.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

// The tag is what the delegate methods switch on, so each field needs its own. The clear 12-point
// left view keeps the text off the border, and its mode must be Always for the gap to show when
// the field is idle.
std::shared_ptr<TextField> makeField(const Rect& frame, long tag, std::string placeholder) {
    auto field = std::make_shared<TextField>(frame);
    field->setTag(tag);
    field->setPlaceholder(std::move(placeholder));
    field->setBackgroundColor(Color::white());
    field->setFont(Font::named(kFontName, 15));
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->layer()->setBorderWidth(0.8);
    field->layer()->setBorderColor(Color::rgb(222, 210, 201));
    auto padding = std::make_shared<View>(Rect{0, 0, 12, 21});
    padding->setBackgroundColor(Color::clear());
    field->setLeftView(padding);
    field->setLeftViewMode(TextFieldViewMode::Always);
    return field;
}

// The disabled title is the same white at 60 percent, which makes a code button that cannot be
// pressed look dim.
std::shared_ptr<Button> makeButton(const Rect& frame, std::string title) {
    auto button = std::make_shared<Button>(frame);
    button->setTitle(std::move(title));
    button->setTitleColor(Color::white());
    button->setTitleColor(Color::white(1, 0.6), ControlState::Disabled);
    button->setBackgroundColor(Color::rgb(232, 58, 22));
    button->titleLabel()->setFont(Font::named(kFontName, 15));
    button->layer()->setCornerRadius(4);
    return button;
}

// Chooses between the two sets of vertical positions: the view rests at y 64 from major version 7
// on, and at 0 before.
bool newerSystem() {
    return Tool::DeviceSystemMajorVersion() >= 7;
}

}  // namespace

FindPasswordViewController::FindPasswordViewController() = default;

FindPasswordViewController::~FindPasswordViewController() {
    // The fields are shared objects that may outlive this controller, so their delegate pointers
    // to it are cleared. They are null if the view was never loaded, hence the check.
    for (const auto& field :
         {phoneNumberTextField, phoneCodeTextField, passwordTextField, confirmPsdTextField})
        if (field) field->setDelegate(nullptr);
}

// Created on first use and then kept, so later requests from this screen go through the same
// model.
std::shared_ptr<RegisteUserModel> FindPasswordViewController::userModel() {
    if (!userModel_) userModel_ = std::make_shared<RegisteUserModel>();
    return userModel_;
}

// --- Layout --------------------------------------------------------------------------------

void FindPasswordViewController::FindPasswordViewControllerNib() {
    // Dereferences the view without a check, so it may only run after the base loadView, as it
    // does here.
    View& root = *viewIfLoaded();
    auto action = [this](void (FindPasswordViewController::*method)()) { return weakCall(*this, method); };

    phoneNumberTextField = makeField(Rect{20, 20, 280, 45}, kPhoneFieldTag, "请输入注册时的手机号码");
    phoneNumberTextField->setKeyboardType(KeyboardType::NumberPad);
    phoneNumberTextField->setReturnKeyType(ReturnKeyType::Done);
    // Ends at x 190, leaving 10 points before the code button, which spans 200 to 300 and so lines
    // up with the right edge of the full-width fields.
    phoneCodeTextField = makeField(Rect{20, 75, 170, 45}, kPhoneCodeFieldTag, "请输入短信验证码");
    phoneCodeTextField->setKeyboardType(KeyboardType::NumberPad);
    phoneCodeTextField->setReturnKeyType(ReturnKeyType::Next);
    passwordTextField = makeField(Rect{20, 130, 280, 45}, kPasswordFieldTag, "请输入新密码（6~30位）");
    passwordTextField->setSecureTextEntry(true);
    passwordTextField->setReturnKeyType(ReturnKeyType::Next);
    confirmPsdTextField = makeField(Rect{20, 185, 280, 45}, kConfirmPasswordFieldTag, "请再次输入新密码");
    confirmPsdTextField->setSecureTextEntry(true);
    confirmPsdTextField->setReturnKeyType(ReturnKeyType::Done);
    for (const auto& field :
         {phoneNumberTextField, phoneCodeTextField, passwordTextField, confirmPsdTextField})
        root.addSubview(field);

    getPhoneCodelButton = makeButton(Rect{200, 75, 100, 45}, "获取验证码");
    getPhoneCodelButton->titleLabel()->setFont(Font::named(kFontName, 14));
    getPhoneCodelButton->addTarget(action(&FindPasswordViewController::getChapterButtonAction),
                                   ControlEvents::TouchUpInside);
    root.addSubview(getPhoneCodelButton);

    submitButton = makeButton(Rect{20, 250, 280, 42}, "确认修改");
    submitButton->titleLabel()->setFont(Font::named(kFontName, 17));
    submitButton->addTarget(action(&FindPasswordViewController::submitButtonAction),
                            ControlEvents::TouchUpInside);
    root.addSubview(submitButton);
}

void FindPasswordViewController::loadView() {
    ViewController::loadView();
    FindPasswordViewControllerNib();
}

void FindPasswordViewController::viewDidLoad() {
    setTitle("找回密码");
    UIViewDraw::setBackGroundViewGlobal(*view());
    // Stays off until an edit of the phone field yields a number that passes the phone check.
    getPhoneCodelButton->setEnabled(false);
    for (const auto& field :
         {phoneNumberTextField, phoneCodeTextField, passwordTextField, confirmPsdTextField})
        field->setDelegate(this);
}

void FindPasswordViewController::touchesBegan(const std::vector<Touch>&, const Event&) {
    setNormalViewFrame(true);
}

// --- Keeping the lower fields visible ------------------------------------------------------------

void FindPasswordViewController::moveViewTo(double y, bool animated) {
    // The move holds the view weakly, so a pending animation block does not keep a closed screen's
    // view alive.
    std::weak_ptr<View> weakView = view();
    auto move = [weakView, y] {
        if (auto v = weakView.lock()) {
            // Only y changes, and to an absolute value, so moving twice to the same target does
            // not shift the view further.
            Rect frame = v->frame();
            frame.origin.y = y;
            v->setFrame(frame);
        }
    };
    if (animated) {
        View::animate(kAnimationSeconds, move);
    } else {
        move();
    }
}

void FindPasswordViewController::setNormalViewFrame(bool animated) {
    view()->endEditing(true);
    moveViewTo(newerSystem() ? 64 : 0, animated);
}

void FindPasswordViewController::textFieldDidBeginEditing(TextField& textField) {
    // Only the two password fields lift the view, and not on screens 568 points high. From rest,
    // version 7 and later goes from 64 to -20, which is 84 points up; earlier versions go from 0
    // to -80. Passing from one password field to the other keeps the same target.
    const bool lowerField =
        textField.tag() == kPasswordFieldTag || textField.tag() == kConfirmPasswordFieldTag;
    if (lowerField && Screen::bounds().size.height != 568) moveViewTo(newerSystem() ? -20 : -80, true);
}

bool FindPasswordViewController::textFieldShouldReturn(TextField& textField) {
    // Return walks from the code to the password to the confirmation; there it ends editing first,
    // so the fields have given up focus before the checks run and may show an alert.
    switch (textField.tag()) {
        case kPhoneFieldTag:
            view()->endEditing(true);
            break;
        case kPhoneCodeFieldTag:
            passwordTextField->becomeFirstResponder();
            break;
        case kPasswordFieldTag:
            confirmPsdTextField->becomeFirstResponder();
            break;
        case kConfirmPasswordFieldTag:
            view()->endEditing(true);
            submitButtonAction();
            break;
        default:
            break;
    }
    return true;
}

bool FindPasswordViewController::textFieldShouldChangeCharactersInRange(TextField& textField, Range range,
                                                                        const std::string& replacement) {
    if (textField.tag() == kPhoneFieldTag) {
        // A number edited may get a code of its own.
        codeGuard.rearm();
        // The delegate is asked before the edit is applied, so text() still holds the old number.
        // With "12" in the field and "3" typed at the end, "123" must be checked, not "12".
        getPhoneCodelButton->setEnabled(
            Tool::isCommenPhoneNumber(textAfterEdit(textField.text(), range, replacement)));
    }
    // Every edit is accepted; a wrong number only disables the code button here and is reported on
    // submit.
    return true;
}

// --- SMS code ----------------------------------------------------------------------------------

void FindPasswordViewController::getChapterButtonAction() {
    // The member pointer selects the model's password-change variant of the code request; the
    // shared helper does the rest with this controller.
    requestVerificationCode(*this, &RegisteUserModel::getPhoneIdentifyingCodeForChangePwdWithPhoneNumber,
                            "获取验证码", "获取验证码");
}

void FindPasswordViewController::changePhoneCodeBtnText() {
    // Counter and timer are members because the countdown must carry its state from one tick to
    // the next.
    tickVerificationCodeCountdown(*getPhoneCodelButton, btnTextMaxCounter, getPhoneCodeTimer, "%ld秒...");
}

// --- Change ----------------------------------------------------------------------------------

bool FindPasswordViewController::isValidToSubmit() {
    const std::string phone = phoneNumberTextField->text();
    const std::string code = phoneCodeTextField->text();
    const std::string password = passwordTextField->text();
    const std::string confirmation = confirmPsdTextField->text();
    // Counts UTF-16 units rather than bytes: six Chinese characters count as 6, although they take
    // 18 bytes in UTF-8.
    const std::size_t length = utf16Length(password);
    const char* message = nullptr;
    // The first failed check wins, so the user sees one message at a time. An empty phone field
    // together with two different passwords reports only the phone. Empty fields come before the
    // comparison, and format checks come last.
    if (phone.empty()) {
        message = "手机号码不能为空";
    } else if (code.empty()) {
        message = "验证码不能为空";
    } else if (password.empty()) {
        message = "请输入密码";
    } else if (confirmation.empty()) {
        message = "请确认密码";
    } else if (confirmation != password) {
        message = "两次输入的密码不相同";
    } else if (!Tool::isCommenPhoneNumber(phone)) {
        // Needed although the code button has the same check, because submit can be pressed
        // without ever requesting a code.
        message = "请输入正确的手机号码";
    } else if (length < 6 || length > 30) {
        // Both bounds are allowed: 6 and 30 pass, 5 and 31 do not.
        message = "密码长度应在6~30位之间";
    } else if (utf16Length(code) != 6) {
        // Only the length is checked here; whether the code is right is left to the service.
        message = "请输入正确的验证码";
    }
    if (!message) return true;
    Tool::alertWithTitle("", message, "好", std::nullopt);
    return false;
}

void FindPasswordViewController::submitButtonAction() {
    if (!isValidToSubmit()) return;
    // Taken after the checks, so a rejected form does not use up a ticket. Without a ticket
    // nothing is sent and no overlay appears.
    auto ticket = sendGuard.begin();
    if (!ticket) return;
    showDimmedOverlay(*view());
    // The reply may come after the screen has gone. The pointer is to the base class, so the reply
    // casts it down before use.
    std::weak_ptr<ViewController> weak = weak_from_this();
    userModel()->sendRequestForChangPasswordWithPhoneNum(
        phoneNumberTextField->text(), phoneCodeTextField->text(), passwordTextField->text(),
        [weak, ticket = *ticket](const Value& reply, const std::optional<Error>& error) {
            // Done before the controller is looked up, so the ticket is closed with its result
            // even if the screen no longer exists.
            ticket.finish(!error);
            if (auto self = std::dynamic_pointer_cast<FindPasswordViewController>(weak.lock()))
                ProgressOverlay::hideAllFor(*self->view(), true);
            if (error) {
                // The screen stays open with its fields untouched, so the user can correct them
                // and submit again.
                Tool::alertWithTitle("修改密码", error->localizedDescription, "好", std::nullopt);
                return;
            }
            // The pop waits for the alert's button, so the user sees the result before the screen
            // goes. The alert itself does not need the controller and appears even if it is gone.
            SimplifyAlertView::alertWithTitle(
                "", successText(reply["msg"], "密码修改成功"),
                [weak](long) {
                    // Back to the login screen under this one, on its own navigation
                    // controller (the login flow is presented over the tabs).
                    auto self = weak.lock();
                    if (self && self->navigationController())
                        self->navigationController()->popViewControllerAnimated(true);
                },
                "确认");
        });
}

}  // namespace kv

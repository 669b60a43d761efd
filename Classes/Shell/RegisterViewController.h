// The registration screen: a mobile number, the SMS code it asks for (with a
// 90-second countdown on its button), a password that satisfies the password
// rule and, once the service asks for it, a picture code. A registration logs
// the member in and continues to the profile completion, which reports to the
// login screen's callback.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Foundation/InFlightGuard.h"
#include "foundation/Text.h"
#include "foundation/Value.h"
#include "ui/MarkupLabel.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class RegisteUserModel;
class Timer;

// The field tags of the registration and password-recovery layouts.
inline constexpr long kPhoneFieldTag = 7777;
inline constexpr long kPhoneCodeFieldTag = 6666;
inline constexpr long kPasswordFieldTag = 5555;
inline constexpr long kConfirmPasswordFieldTag = 4444;
inline constexpr long kPictureCodeFieldTag = 8888;

// The text a field would hold after an edit: `replacement` put in place of
// the UTF-16 `range` of `text` (a range past the end is clamped).
std::string textAfterEdit(std::string_view text, Range range, std::string_view replacement);

class RegisterViewController : public ViewController,
                               public TextFieldDelegate,
                               public TableViewDataSource,
                               public TableViewDelegate,
                               public MarkupLabelDelegate {
  public:
    using ResultBlock = std::function<void(bool)>;

    static constexpr long kCountdownStart = 90;
    static constexpr double kCountdownInterval = 1.0;
    static constexpr double kAreaCodeRowHeight = 44;
    static constexpr double kAnimationSeconds = 0.3;

    RegisterViewController();
    ~RegisterViewController() override;

    // The countdown at 90; `resultBlock` is handed on to the profile completion.
    static std::shared_ptr<RegisterViewController> initWithOperationAuthorizeBlock(ResultBlock resultBlock);

    // Where the picture code comes from: the web site's "checkCode".
    static std::string pictureCodeAddress();

    // --- Layout ---------------------------------------------------------------------------
    std::shared_ptr<TextField> phoneNumberTextField;
    std::shared_ptr<TextField> phoneCodeTextField;
    std::shared_ptr<TextField> passwordTextField;
    std::shared_ptr<TextField> pictureCodeTextField;
    std::shared_ptr<Button> selectAreaCodeButton;
    std::shared_ptr<Button> getPhoneCodelButton;
    std::shared_ptr<Button> displayKeyWordBtn;
    std::shared_ptr<Button> checkButton;
    std::shared_ptr<Button> registAppBtn;
    std::shared_ptr<Button> gotoLoginButton;
    // The button of the picture-code row; a tap loads a new picture.
    std::shared_ptr<Button> verifyCodeImageView;
    std::shared_ptr<View> registerView;
    std::shared_ptr<View> verifyCodeView;
    std::shared_ptr<ImageView> pictureCodeImageView;
    std::shared_ptr<MarkupLabel> protocolLabel;

    // --- State ----------------------------------------------------------------------------
    long btnTextMaxCounter = kCountdownStart;
    // The code button: held from a code request until its countdown ran out.
    InFlightGuard codeGuard;
    // The registration.
    InFlightGuard sendGuard;
    // The picture code: one picture on its way at a time, so the picture shown
    // is the one the service keeps.
    InFlightGuard pictureGuard;
    // The running countdown; the run loop holds it.
    std::weak_ptr<Timer> getPhoneCodeTimer;
    Array areaCodeList;
    Value selectedAreaCodeDict;
    std::shared_ptr<TableView> areaCodeSelectTableView;
    Rect areaCodeTableViewRect;
    bool isPictureVerifyViewShows = false;
    ResultBlock resultBlock;
    Rect viewOrignalFrame;

    std::shared_ptr<RegisteUserModel> userModel();
    Array& areaCodes();

    // --- Actions --------------------------------------------------------------------------
    void selectAreaCodeButtonAction();
    void getChapterButtonAction();
    void showOrHiddenPwdBtn();
    void checkProtocolButtonAction();
    void refreshPictureCode();
    void registeRightNowButtonAction();
    void gotoLoginViewButtonAction();

    void changePhoneCodeBtnText();
    void requestForPictureVerifyCodeWithURL(const std::string& url);
    void changeVerifyCodeViewForShow(bool show, bool animated);

    // The form's check; a failure shows its alert and answers NO.
    bool isValidToSubmit();
    // 6 to 30 characters with at least three of: digit, a-z, A-Z, one of "!-=@$#%^&*".
    static bool isValidToSubmitForSecurityCode(std::string_view password);

    // --- View controller ------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;

    bool textFieldShouldReturn(TextField& textField) override;
    bool textFieldShouldChangeCharactersInRange(TextField& textField, Range range,
                                                const std::string& replacement) override;
    void markupLabelDidSelectLinkWithURL(MarkupLabel& label, const std::string& url) override;

    long numberOfRows(TableView& tableView, long section) override;
    // An area by its code and name.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;

  private:
    void RegisterViewControllerNib();
    void configUIAppearence();
    void setCodeButtonsEnabled(bool enabled);
    void showAreaCodeList(bool open);
    void registrationSucceeded(const Value& reply);

    std::shared_ptr<RegisteUserModel> userModel_;
    bool areaCodeListOpen_ = false;
};

}  // namespace kv

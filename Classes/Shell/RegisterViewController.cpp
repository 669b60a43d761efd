/*
 * Builds and runs the sign-up screen: phone number, SMS code, password and, when the service asks
 * for it, a picture code. loadView() makes the controls and viewDidLoad() connects them and sets
 * their starting state. A valid phone number enables both the code button and the register button.
 * The code request leaves its token in the one RegisteUserModel the screen keeps, and the submit
 * sends that token after the local checks. Error code -1 brings out the picture row for another
 * try; success fills the shared user, logs in and pushes the settings screen.
 */
#include "Shell/RegisterViewController.h"

#include <algorithm>

#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Foundation/WebSiteAddress.h"
#include "Shell/AppDelegate.h"
#include "Shell/RegisteUserModel.h"
#include "Shell/SettingForRegisteViewController.h"
#include "Shell/TavorTabBarController.h"
#include "Shell/UserModel.h"
#include "Shell/VerificationCodeCountdown.h"
#include "foundation/Dispatch.h"
#include "foundation/Keychain.h"
#include "foundation/Regex.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "net/CookieStore.h"
#include "net/HttpClient.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TableViewCell.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
constexpr const char kAreaCodeCellIdentifier[] = "AreaCodeTableViewCell";
constexpr const char kIncompleteTitle[] = "注册信息不完整";
constexpr const char kPasswordRuleMessage[] =
    "密码长度应在6~30位之间，且必须至少包含数字、大写字母、小写字母或者特殊字符（!-=@$#%^&*）其中的三种";
// The same characters are spelled out in kPasswordRuleMessage above; change both together, or the
// alert will describe another rule than the one checked.
constexpr std::string_view kSpecialCharacters = "!-=@$#%^&*";

// The rows' resting places count from the top of the screen, under the
// status and navigation bars.
constexpr double kBarsHeight = 64;
// In the root view's coordinates the block of SMS code, password and buttons rests at 285 - 64 =
// 221 while the picture-code row shows. Without the row it rests at 205 - 64 = 141 on a 568-point
// screen and at 218 - 64 = 154 on the others.
constexpr double kRegisterViewShownY = 285 - kBarsHeight;
constexpr double kRegisterViewHiddenY568 = 205 - kBarsHeight;
constexpr double kRegisterViewHiddenY = 218 - kBarsHeight;

Color activeColor() {
    return Color::rgb(232, 58, 22);
}
Color paleColor() {
    return Color::rgb(242, 173, 159);
}

// True at exactly 568 points. Every other height, smaller or larger, takes kRegisterViewHiddenY
// and the "bg" image.
bool isTallScreen() {
    return Screen::bounds().size.height == 568;
}

// A pattern that does not compile counts as no match, so a mistyped pattern makes the password
// rule stricter and raises no error.
bool matchesPattern(std::string_view pattern, std::string_view text) {
    Result<Regex> regex = Regex::compile(pattern);
    return regex && regex->matchesWhole(text);
}

// Also serves as plain left padding: with an empty text and a width of 20 it only moves the typed
// text away from the field's edge.
std::shared_ptr<Label> leftLabel(const Rect& frame, std::string text) {
    auto label = std::make_shared<Label>(frame);
    label->setText(std::move(text));
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(Font::named(kFontName, 16));
    label->setTextColor(Color::rgb(155, 155, 155));
    label->setBackgroundColor(Color::clear());
    return label;
}

// The tag is what the delegate methods tell the fields apart by, so each field needs its own.
std::shared_ptr<TextField> makeField(const Rect& frame, long tag, std::string placeholder) {
    auto field = std::make_shared<TextField>(frame);
    field->setTag(tag);
    field->setPlaceholder(std::move(placeholder));
    field->setBackgroundColor(Color::white());
    field->setFont(Font::named(kFontName, 15));
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    return field;
}

std::shared_ptr<Button> makeButton(const Rect& frame, std::string title, const Color& background) {
    auto button = std::make_shared<Button>(frame);
    button->setTitle(std::move(title));
    button->setTitleColor(Color::white());
    button->setBackgroundColor(background);
    button->titleLabel()->setFont(Font::named(kFontName, 15));
    button->layer()->setCornerRadius(4);
    return button;
}

void setY(View& view, double y) {
    Rect frame = view.frame();
    frame.origin.y = y;
    view.setFrame(frame);
}

}  // namespace

// Gives the text a field will hold once a pending edit is applied. Positions count UTF-16 units
// and are clamped to the text: "138" with range (1, 1) and replacement "9" gives "198". A
// kNotFound location appends, and a range running past the end is cut at the end.
std::string textAfterEdit(std::string_view text, Range range, std::string_view replacement) {
    const std::size_t length = utf16Length(text);
    const std::size_t start = std::min(range.location == Range::kNotFound ? length : range.location, length);
    const std::size_t end = std::min(start + range.length, length);
    return substringToIndex(text, start) + std::string(replacement) + substringFromIndex(text, end);
}

RegisterViewController::RegisterViewController() = default;

// The fields, the label and the table were given this controller as their delegate and may outlive
// it if something else still holds them, so the pointers are cleared here. The null checks cover a
// screen whose view was never loaded and a list that was never opened.
RegisterViewController::~RegisterViewController() {
    for (const auto& field :
         {phoneNumberTextField, phoneCodeTextField, passwordTextField, pictureCodeTextField})
        if (field) field->setDelegate(nullptr);
    if (protocolLabel) protocolLabel->setDelegate(nullptr);
    if (areaCodeSelectTableView) {
        areaCodeSelectTableView->setDataSource(nullptr);
        areaCodeSelectTableView->setDelegate(nullptr);
    }
}

std::shared_ptr<RegisterViewController> RegisterViewController::initWithOperationAuthorizeBlock(
    ResultBlock resultBlock) {
    auto controller = std::make_shared<RegisterViewController>();
    // The countdown starts full; changePhoneCodeBtnText() hands this counter to the tick helper.
    controller->btnTextMaxCounter = kCountdownStart;
    controller->resultBlock = std::move(resultBlock);
    return controller;
}

std::string RegisterViewController::pictureCodeAddress() {
    return webSiteBaseAddress() + "checkCode";
}

// One record is made on first use and kept for the life of the screen. The token stored by the SMS
// request has to be on the same record when the registration reads it.
std::shared_ptr<RegisteUserModel> RegisterViewController::userModel() {
    if (!userModel_) userModel_ = std::make_shared<RegisteUserModel>();
    return userModel_;
}

// An empty list is filled with one entry on first use, so the result has at least one element and
// front() is valid. Go through this method, not through areaCodeList directly.
Array& RegisterViewController::areaCodes() {
    if (areaCodeList.empty())
        areaCodeList.push_back(Value::dictionary({{"areaCode", "0086"}, {"areaName", "中国大陆"}}));
    return areaCodeList;
}

// --- Layout --------------------------------------------------------------------------------

void RegisterViewController::RegisterViewControllerNib() {
    // The view must already exist here, which is why loadView() calls the base class first.
    View& root = *viewIfLoaded();
    // Button actions go through weakCall, so the buttons do not keep the screen that owns them
    // alive.
    auto action = [this](void (RegisterViewController::*method)()) { return weakCall(*this, method); };

    selectAreaCodeButton = std::make_shared<Button>(Rect{20, 14, 280, 40});
    selectAreaCodeButton->setTitleColor(Color::rgb(80, 60, 50));
    selectAreaCodeButton->titleLabel()->setFont(Font::named(kFontName, 15));
    selectAreaCodeButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    selectAreaCodeButton->setContentEdgeInsets(EdgeInsets{0, 15, 0, 0});
    selectAreaCodeButton->addTarget(action(&RegisterViewController::selectAreaCodeButtonAction),
                                    ControlEvents::TouchUpInside);
    root.addSubview(selectAreaCodeButton);

    phoneNumberTextField = makeField(Rect{20, 62, 280, 45}, kPhoneFieldTag, "请输入手机号码");
    phoneNumberTextField->setKeyboardType(KeyboardType::NumberPad);
    phoneNumberTextField->setReturnKeyType(ReturnKeyType::Next);
    root.addSubview(phoneNumberTextField);

    // The picture-code row waits where the block below starts until the service asks for it.
    verifyCodeView = std::make_shared<View>(Rect{20, kRegisterViewHiddenY568, 280, 45});
    verifyCodeView->setBackgroundColor(Color::clear());
    pictureCodeTextField = makeField(Rect{0, 0, 170, 45}, kPictureCodeFieldTag, "请输入图形验证码");
    pictureCodeTextField->setReturnKeyType(ReturnKeyType::Done);
    verifyCodeView->addSubview(pictureCodeTextField);
    verifyCodeImageView = std::make_shared<Button>(Rect{180, 0, 100, 45});
    verifyCodeImageView->setBackgroundColor(Color::white());
    verifyCodeImageView->addTarget(action(&RegisterViewController::refreshPictureCode),
                                   ControlEvents::TouchUpInside);
    pictureCodeImageView = std::make_shared<ImageView>(Rect{0, 0, 100, 45});
    // The picture lies on top of the button that reloads it. With its own touches off, a tap on
    // the picture reaches the button.
    pictureCodeImageView->setUserInteractionEnabled(false);
    verifyCodeImageView->addSubview(pictureCodeImageView);
    verifyCodeView->addSubview(verifyCodeImageView);
    root.addSubview(verifyCodeView);

    // Set-up lifts the block by 80 (40 on short screens) to its resting place.
    const double lift = Screen::bounds().size.height < 500 ? 40 : 80;
    // The block starts low and configUIAppearence() takes the same lift off again: on a 568-point
    // screen it is placed at 141 + 80 = 221 and ends at 141. The height test and both amounts must
    // match the ones there, or the block rests in the wrong place.
    const double restingY = isTallScreen() ? kRegisterViewHiddenY568 : kRegisterViewHiddenY;
    registerView = std::make_shared<View>(Rect{20, restingY + lift, 280, 230});
    registerView->setBackgroundColor(Color::clear());
    root.addSubview(registerView);

    phoneCodeTextField = makeField(Rect{0, 0, 170, 45}, kPhoneCodeFieldTag, "请输入短信验证码");
    phoneCodeTextField->setKeyboardType(KeyboardType::NumberPad);
    phoneCodeTextField->setReturnKeyType(ReturnKeyType::Next);
    registerView->addSubview(phoneCodeTextField);
    getPhoneCodelButton = makeButton(Rect{180, 0, 100, 45}, "获取验证码", paleColor());
    getPhoneCodelButton->titleLabel()->setFont(Font::named(kFontName, 14));
    getPhoneCodelButton->addTarget(action(&RegisterViewController::getChapterButtonAction),
                                   ControlEvents::TouchUpInside);
    registerView->addSubview(getPhoneCodelButton);

    passwordTextField = makeField(Rect{0, 55, 210, 45}, kPasswordFieldTag, "6~30位密码");
    passwordTextField->setSecureTextEntry(true);
    passwordTextField->setReturnKeyType(ReturnKeyType::Join);
    registerView->addSubview(passwordTextField);
    displayKeyWordBtn = std::make_shared<Button>(Rect{220, 55, 60, 45});
    displayKeyWordBtn->setTitle("显示");
    displayKeyWordBtn->setTitleColor(Color::rgb(120, 100, 90));
    displayKeyWordBtn->setBackgroundColor(Color::white());
    displayKeyWordBtn->titleLabel()->setFont(Font::named(kFontName, 14));
    displayKeyWordBtn->addTarget(action(&RegisterViewController::showOrHiddenPwdBtn),
                                 ControlEvents::TouchUpInside);
    registerView->addSubview(displayKeyWordBtn);

    checkButton = std::make_shared<Button>(Rect{0, 107, 30, 30});
    checkButton->setImage(Image::named("regist_check_box"));
    checkButton->setImage(Image::named("regist_check_box_selected"), ControlState::Selected);
    checkButton->addTarget(action(&RegisterViewController::checkProtocolButtonAction),
                           ControlEvents::TouchUpInside);
    registerView->addSubview(checkButton);

    registAppBtn = makeButton(Rect{0, 147, 280, 42}, "立即注册", paleColor());
    registAppBtn->titleLabel()->setFont(Font::named(kFontName, 17));
    registAppBtn->addTarget(action(&RegisterViewController::registeRightNowButtonAction),
                            ControlEvents::TouchUpInside);
    registerView->addSubview(registAppBtn);

    gotoLoginButton = std::make_shared<Button>(Rect{0, 197, 280, 30});
    gotoLoginButton->setTitle("已有账号，返回登录");
    gotoLoginButton->setTitleColor(Color::rgb(160, 110, 80));
    gotoLoginButton->titleLabel()->setFont(Font::named(kFontName, 14));
    gotoLoginButton->addTarget(action(&RegisterViewController::gotoLoginViewButtonAction),
                               ControlEvents::TouchUpInside);
    registerView->addSubview(gotoLoginButton);
}

void RegisterViewController::loadView() {
    ViewController::loadView();
    RegisterViewControllerNib();
}

// loadView() has already made the controls, so the fields can be given their delegate here.
// configUIAppearence() comes last because it styles those controls and moves the finished block.
void RegisterViewController::viewDidLoad() {
    setTitle("注册新账号");
    viewOrignalFrame = view()->frame();
    for (const auto& field :
         {phoneNumberTextField, phoneCodeTextField, passwordTextField, pictureCodeTextField})
        field->setDelegate(this);
    configUIAppearence();
}

void RegisterViewController::configUIAppearence() {
    View& root = *view();
    root.setBackgroundColor(Color::pattern(Image::named(isTallScreen() ? "bg-568h" : "bg")));

    // Both buttons stay off until the phone field holds a valid number; setCodeButtonsEnabled()
    // switches them together. The agreement box starts ticked and the picture-code row starts
    // hidden and fully transparent, ready to fade in.
    registAppBtn->setEnabled(false);
    getPhoneCodelButton->setEnabled(false);
    checkButton->setSelected(true);
    verifyCodeView->setHidden(true);
    verifyCodeView->setAlpha(0);

    displayKeyWordBtn->layer()->setBorderWidth(0.5);
    displayKeyWordBtn->layer()->setBorderColor(Color::rgb(236, 236, 236));
    displayKeyWordBtn->layer()->setCornerRadius(4);

    phoneNumberTextField->setLeftView(leftLabel(Rect{0, 0, 55, 45}, "+86"));
    phoneNumberTextField->setLeftViewMode(TextFieldViewMode::Always);
    for (const auto& field : {phoneCodeTextField, passwordTextField, pictureCodeTextField}) {
        field->setLeftView(leftLabel(Rect{0, 0, 20, 21}, ""));
        field->setLeftViewMode(TextFieldViewMode::Always);
    }
    for (const auto& field : {phoneNumberTextField, phoneCodeTextField, passwordTextField}) {
        field->layer()->setBorderWidth(0.8);
        field->layer()->setBorderColor(Color::rgb(222, 210, 201));
    }
    selectAreaCodeButton->layer()->setCornerRadius(4);
    selectAreaCodeButton->layer()->setMasksToBounds(true);
    selectAreaCodeButton->setBackgroundImage(Image::named("setting_text_bk"));
    // The first area code is preselected. The code and the name are set apart with tabs, as in
    // didSelectRow().
    selectedAreaCodeDict = areaCodes().front();
    selectAreaCodeButton->setTitle(selectedAreaCodeDict["areaCode"].stringValue() + "\t\t" +
                                   selectedAreaCodeDict["areaName"].stringValue());

    const Rect box = checkButton->frame();
    protocolLabel = std::make_shared<MarkupLabel>(Rect{box.maxX() - 5, box.origin.y + 5, 275, 20});
    protocolLabel->setBackgroundColor(Color::clear());
    // The address is escaped because it stands inside a quoted attribute of the markup. A tap on
    // the link arrives in markupLabelDidSelectLinkWithURL().
    protocolLabel->setText("<font size=\"13\" color=\"#808080\">已阅读并同意</font><a href=\"" +
                           MarkupLabel::escape(webSiteBaseAddress() + "serviceProtocol.html#PrivacyPolicy") +
                           "\"><font size=\"13\" color=\"#000000\">Kovanto网络使用条款及隐私协议</font></a>");
    protocolLabel->setDelegate(this);
    // The label joins the tick box's parent, which is registerView, so it moves with the block
    // when the picture-code row comes or goes. Its frame is in that view's coordinates: x = 30 - 5
    // = 25, y = 107 + 5 = 112.
    checkButton->superview()->addSubview(protocolLabel);

    // The lift is relative to the current position, so this method may run only once per view; a
    // second run would raise the block by another 80 (or 40).
    setY(*registerView, registerView->frame().origin.y - (Screen::bounds().size.height < 500 ? 40 : 80));
}

void RegisterViewController::viewWillAppear(bool animated) {
    if (auto tab = AppDelegate::shared()->tab()) tab->hidesTabBar(true, animated);
}

// Brings the tab bar back whenever this screen leaves, whether it is popped or another screen is
// pushed over it.
void RegisterViewController::viewWillDisappear(bool animated) {
    if (auto tab = AppDelegate::shared()->tab()) tab->hidesTabBar(false, animated);
}

void RegisterViewController::touchesBegan(const std::vector<Touch>&, const Event&) {
    view()->endEditing(true);
    // The action toggles, so it is called only while the list is open; without the test a tap on
    // the background would open it.
    if (areaCodeListOpen_) selectAreaCodeButtonAction();
}

// --- Area code -------------------------------------------------------------------------------

void RegisterViewController::selectAreaCodeButtonAction() {
    // The button's selected state doubles as "the list is open", which showAreaCodeList() keeps in
    // step with areaCodeListOpen_.
    showAreaCodeList(!selectAreaCodeButton->isSelected());
}

// Opens or closes the list by animating its height between zero and the full list. The table is
// made on first use, directly under the button: with the button at y 14 and 40 high it starts at y
// 54. The open height is worked out only then, so areaCodeList has to be filled before the first
// opening.
void RegisterViewController::showAreaCodeList(bool open) {
    if (!areaCodeSelectTableView) {
        const Rect button = selectAreaCodeButton->frame();
        areaCodeTableViewRect = Rect{button.origin.x, button.maxY(), button.width(),
                                     kAreaCodeRowHeight * static_cast<double>(areaCodes().size())};
        areaCodeSelectTableView =
            std::make_shared<TableView>(Rect{areaCodeTableViewRect.origin.x, areaCodeTableViewRect.origin.y,
                                             areaCodeTableViewRect.width(), 0},
                                        TableViewStyle::Plain);
        areaCodeSelectTableView->setDataSource(this);
        areaCodeSelectTableView->setDelegate(this);
        selectAreaCodeButton->superview()->addSubview(areaCodeSelectTableView);
    }
    areaCodeListOpen_ = open;
    selectAreaCodeButton->setSelected(open);
    // Raised on each call, because the list unfolds over the phone field and the block below,
    // which are its siblings.
    areaCodeSelectTableView->superview()->bringSubviewToFront(areaCodeSelectTableView.get());
    Rect target = areaCodeTableViewRect;
    if (!open) target.size.height = 0;
    std::weak_ptr<ViewController> weak = weak_from_this();
    View::animate(
        kAnimationSeconds, [this, target] { areaCodeSelectTableView->setFrame(target); },
        [weak](bool) {
            // Reads the current flag and not the `open` of this call. If the list was toggled
            // again before this animation finished, the button shows the latest state.
            if (auto self = std::dynamic_pointer_cast<RegisterViewController>(weak.lock()))
                self->selectAreaCodeButton->setSelected(self->areaCodeListOpen_);
        });
}

long RegisterViewController::numberOfRows(TableView&, long) {
    return static_cast<long>(areaCodes().size());
}

std::string RegisterViewController::itemForRow(TableView&, const IndexPath& indexPath) {
    const auto& codes = areaCodes();
    // A row outside the list yields an empty string; a valid one yields, for example,
    // "area:0086/中国大陆".
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= codes.size()) return {};
    const Value& area = codes[static_cast<std::size_t>(indexPath.row)];
    return "area:" + area["areaCode"].stringValue() + "/" + area["areaName"].stringValue();
}

std::shared_ptr<TableViewCell> RegisterViewController::cellForRow(TableView& tableView,
                                                                  const IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kAreaCodeCellIdentifier);
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kAreaCodeCellIdentifier);
    // The row shows only the name; the code appears on the button once the row is chosen.
    cell->textLabel()->setText(
        areaCodes()[static_cast<std::size_t>(indexPath.row)]["areaName"].stringValue());
    return cell;
}

double RegisterViewController::heightForRow(TableView&, const IndexPath&) {
    // The same constant sizes the open list in showAreaCodeList(). A different height here would
    // cut rows off or leave a gap.
    return kAreaCodeRowHeight;
}

void RegisterViewController::didSelectRow(TableView& tableView, const IndexPath& indexPath) {
    selectedAreaCodeDict = areaCodes()[static_cast<std::size_t>(indexPath.row)];
    std::string tabs = "\t\t";
    // Systems before version 7 get four tabs between code and name instead of two.
    if (Tool::DeviceSystemMajorVersion() < 7) tabs += "\t\t";
    selectAreaCodeButton->setTitle(selectedAreaCodeDict["areaCode"].stringValue() + tabs +
                                   selectedAreaCodeDict["areaName"].stringValue());
    tableView.deselectRow(indexPath, true);
    showAreaCodeList(false);
}

// --- Text fields ------------------------------------------------------------------------------

void RegisterViewController::setCodeButtonsEnabled(bool enabled) {
    // Covers the register button as well as the code button. The colour is set along with the
    // enabled state, so a pale button is one that cannot be tapped.
    for (const auto& button : {registAppBtn, getPhoneCodelButton}) {
        button->setBackgroundColor(enabled ? activeColor() : paleColor());
        button->setEnabled(enabled);
    }
}

bool RegisterViewController::textFieldShouldChangeCharactersInRange(TextField& textField, Range range,
                                                                    const std::string& replacement) {
    if (textField.tag() == kPhoneFieldTag) {
        // A number edited may get a code of its own.
        codeGuard.rearm();
        // The field still holds the old text at this point, so the number is judged as it will
        // read after the edit. Each keystroke decides again: deleting one digit of a valid number
        // turns both buttons off. The edit itself is always allowed.
        setCodeButtonsEnabled(Tool::isCommenPhoneNumber(textAfterEdit(textField.text(), range, replacement)));
    }
    return true;
}

// The return key walks down the form: phone number to SMS code, SMS code to password, and from the
// password straight to the submit with all its checks. In the picture-code field it only puts the
// keyboard away.
bool RegisterViewController::textFieldShouldReturn(TextField& textField) {
    switch (textField.tag()) {
        case kPhoneFieldTag:
            phoneCodeTextField->becomeFirstResponder();
            break;
        case kPhoneCodeFieldTag:
            passwordTextField->becomeFirstResponder();
            break;
        case kPasswordFieldTag:
            registeRightNowButtonAction();
            break;
        case kPictureCodeFieldTag:
            view()->endEditing(true);
            break;
        default:
            break;
    }
    return true;
}

void RegisterViewController::markupLabelDidSelectLinkWithURL(MarkupLabel&, const std::string& url) {
    Application::shared()->openURLOutside(url);
}

void RegisterViewController::showOrHiddenPwdBtn() {
    // Selected means the password is readable. The first tap finds the button unselected, so
    // secure entry goes off, the title becomes "隐藏" and the button ends up selected. The title is
    // set for both states, so it reads the same before and after the flip.
    const bool wasSelected = displayKeyWordBtn->isSelected();
    displayKeyWordBtn->setTitle(wasSelected ? "显示" : "隐藏");
    displayKeyWordBtn->setTitle(wasSelected ? "显示" : "隐藏", ControlState::Selected);
    passwordTextField->setSecureTextEntry(wasSelected);
    displayKeyWordBtn->setSelected(!wasSelected);
}

void RegisterViewController::checkProtocolButtonAction() {
    checkButton->setSelected(!checkButton->isSelected());
}

void RegisterViewController::gotoLoginViewButtonAction() {
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// --- SMS code ----------------------------------------------------------------------------------

void RegisterViewController::getChapterButtonAction() {
    // The member function passed here decides which kind of code is requested: this one posts
    // ApiType::RegisterCode, while the password change has its own method on the same model.
    requestVerificationCode(*this, &RegisteUserModel::getPhoneIdentifyingCodeForRegisteWithPhoneNumber,
                            "获取验证码失败", "成功验证码");
}

void RegisterViewController::changePhoneCodeBtnText() {
    // The tick helper gets the button, the counter and the timer and reports whether the countdown
    // is still running. The colour follows from that: pale while waiting, active once a new code
    // may be requested.
    const bool running = tickVerificationCodeCountdown(*getPhoneCodelButton, btnTextMaxCounter,
                                                       getPhoneCodeTimer, "%ld秒后获取");
    getPhoneCodelButton->setBackgroundColor(running ? paleColor() : activeColor());
}

// --- Checks ------------------------------------------------------------------------------------

bool RegisterViewController::isValidToSubmitForSecurityCode(std::string_view password) {
    // The password needs 6 to 30 UTF-16 units and at least three of four kinds: digit, lower case,
    // upper case, special character. "Abc123" has three and passes, "abc123" has two and fails,
    // "abc12!" passes again. "Ab1!" has all four but is refused for its length.
    const std::size_t length = utf16Length(password);
    if (length < 6 || length > 30) return false;
    int classes = 0;
    for (const char* pattern : {"^(?=.*\\d+).*$", "^(?=.*[a-z]+).*$", "^(?=.*[A-Z]+).*$"})
        if (matchesPattern(pattern, password)) ++classes;
    for (std::size_t at = 0; at < length;) {
        // Walks whole composed characters, not single units, so a "!" joined with a combining mark
        // has length 2 and does not count as special. The first hit ends the loop, since the kind
        // counts once however many such characters there are. A zero length also ends it, because
        // `at` would no longer move forward.
        const Range character = rangeOfComposedCharacterSequence(password, at);
        if (character.length == 0) break;
        const char16_t unit = characterAtIndex(password, character.location);
        if (character.length == 1 && unit < 0x80 &&
            kSpecialCharacters.find(static_cast<char>(unit)) != std::string_view::npos) {
            ++classes;
            break;
        }
        at = character.end();
    }
    return classes >= 3;
}

// Reports only the first problem found, in one alert, and returns false. Empty fields are tested
// before malformed ones: with phone "123" and no code the alert is about the missing code. The SMS
// code must be six units long, and the picture code is required only while its row shows.
bool RegisterViewController::isValidToSubmit() {
    const std::string phone = phoneNumberTextField->text();
    const std::string code = phoneCodeTextField->text();
    const std::string password = passwordTextField->text();
    const char* message = nullptr;
    if (phone.empty()) {
        message = "手机号码不能为空";
    } else if (code.empty()) {
        message = "验证码不能为空";
    } else if (password.empty()) {
        message = "请输入密码";
    } else if (!Tool::isCommenPhoneNumber(phone)) {
        message = "请输入正确的手机号码";
    } else if (!isValidToSubmitForSecurityCode(password)) {
        message = kPasswordRuleMessage;
    } else if (utf16Length(code) != 6) {
        message = "请输入正确的验证码";
    } else if (isPictureVerifyViewShows && pictureCodeTextField->text().empty()) {
        message = "请输入图形验证码";
    }
    if (!message) return true;
    Tool::alertWithTitle(kIncompleteTitle, message, "好", std::nullopt);
    return false;
}

// --- Registration -------------------------------------------------------------------------------

void RegisterViewController::registeRightNowButtonAction() {
    if (!isValidToSubmit()) return;
    if (!checkButton->isSelected()) {
        Tool::alertWithTitle(kIncompleteTitle, "请先阅读服务条款，并勾选", "好", std::nullopt);
        return;
    }
    // Without this test a submit with no stored token would go out with the placeholder, because
    // encrypt() fills it in.
    if (!userModel()->isSuccessGetPhoneCode()) {
        Tool::alertWithTitle(kIncompleteTitle, "请填入正确的验证码", "好", std::nullopt);
        return;
    }
    // No ticket means this submit may not start, and the tap is dropped silently. It is taken
    // after the local checks, so a refused form does not use one up.
    auto ticket = sendGuard.begin();
    if (!ticket) return;
    auto overlay = showDimmedOverlay(*view());
    view()->endEditing(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The picture text is passed even while the row is hidden; it is then normally empty and the
    // model leaves the key out. The address goes along only while the row shows, so that the
    // cookies received with the picture accompany the code typed from it.
    userModel()->registeWithName(
        phoneNumberTextField->text(), passwordTextField->text(), phoneCodeTextField->text(),
        pictureCodeTextField->text(), isPictureVerifyViewShows ? pictureCodeAddress() : std::string(),
        [weak, overlay, ticket = *ticket](const Value& reply, const std::optional<Error>& error) {
            // The guard and the overlay are settled before the test for the screen, so both are
            // released even when the screen has gone in the meantime. The callback owns the
            // overlay but not the screen.
            ticket.finish(!error);
            auto self = std::dynamic_pointer_cast<RegisterViewController>(weak.lock());
            overlay->hide(true);
            if (!self) return;
            // This code means the service wants a picture code. The row comes out and a picture is
            // loaded only after the member confirms the alert; nothing is resent by itself. From
            // then on isValidToSubmit() insists on the picture code. Other errors are just shown
            // as a tip.
            if (error && error->code == -1) {
                std::weak_ptr<ViewController> again = self->weak_from_this();
                SimplifyAlertView::alertWithTitle(
                    std::nullopt, "系统检测到注册异常，为了您的信息安全请输入图形验证码！",
                    [again](long) {
                        auto screen = std::dynamic_pointer_cast<RegisterViewController>(again.lock());
                        if (!screen) return;
                        screen->changeVerifyCodeViewForShow(true, true);
                        screen->refreshPictureCode();
                    },
                    "确认");
                return;
            }
            if (error) {
                Tool::showTipsOnViewWithText(error->localizedDescription);
                return;
            }
            self->registrationSucceeded(reply);
        });
}

// Copies the reply into the shared user, then saves the login name and the password, and only then
// runs the login steps, which need the ticket and the user id in place. "res.true_name" fills
// three fields: user name, true name and nickname. The login name is the phone number as typed,
// not the one in the reply.
void RegisterViewController::registrationSucceeded(const Value& reply) {
    auto text = [&reply](std::string_view path) { return textField(reply.valueForKeyPath(path)); };
    const std::string loginName = phoneNumberTextField->text();
    auto user = UserModel::sharedUser();
    user->setTicket(text("res.ticket"));
    user->email = text("res.email");
    user->phone = text("res.phone");
    user->tm = text("res.tm");
    user->setUserId(text("res.userid"));
    user->setUserName(text("res.true_name"));
    user->xmppServerAddress = text("res.server");
    user->userImage = text("res.usr_img");
    user->rank = text("res.rank");
    user->true_name = text("res.true_name");
    user->succeedLoginUserName = loginName;
    user->nickName = text("res.true_name");
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value(loginName), kUserDefaultCachedLoginNameKey);
    defaults->synchronize();
    // Written before the common login steps, which bring up the chat connection
    // that authenticates with it. A keychain failure costs only the chat.
    (void)Keychain::setPassword(passwordTextField->text(), kQBKCKeyLoginUserPassword, kQBKCKeyServeiceName);
    user->loginSucceed();

    std::weak_ptr<ViewController> weak = weak_from_this();
    // The push is queued, not made inside the reply handling, so the screen is looked up again: it
    // may have been closed or taken off its navigation stack by then. resultBlock is not called
    // here but handed on to the next screen.
    dispatch::main([weak] {
        auto self = std::dynamic_pointer_cast<RegisterViewController>(weak.lock());
        if (!self || !self->navigationController()) return;
        self->navigationController()->pushViewController(
            SettingForRegisteViewController::initWithOperationAuthorizeBlock(self->resultBlock), true);
    });
}

// --- Picture code ----------------------------------------------------------------------------------

void RegisterViewController::refreshPictureCode() {
    // Both the tap on the picture and the confirmed alert come here. It uses the same address the
    // submit passes for its cookies; if the two differed, the code would travel without the cookie
    // its picture belongs to.
    requestForPictureVerifyCodeWithURL(pictureCodeAddress());
}

void RegisterViewController::requestForPictureVerifyCodeWithURL(const std::string& url) {
    // Loads a picture and shows it. While the guard gives no ticket the call does nothing, so
    // quick taps cannot start overlapping loads whose picture and cookie might not match.
    auto ticket = pictureGuard.begin();
    if (!ticket) return;
    // The service ties a picture to a fresh cookie.
    if (auto address = Url::parse(url)) CookieStore::shared()->deleteCookiesForURL(*address);
    auto overlay = showDimmedOverlay(*pictureCodeImageView);
    HttpClient& client = NetController::sharedNetController()->client();
    std::optional<HttpRequest> request = client.requestWithMethod("GET", url, Value());
    // No request could be built from the address, so no callback will come and the overlay has to
    // be taken down here.
    if (!request) {
        overlay->hide(true);
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    client.send(std::move(*request), [weak, overlay, ticket = *ticket](HttpOperation& operation) {
        overlay->hide(true);
        auto self = std::dynamic_pointer_cast<RegisterViewController>(weak.lock());
        // A closed screen is reported to the guard as a failure, just like an HTTP error. In both
        // cases the picture already showing stays.
        if (!self || operation.httpError()) return ticket.failed();
        ticket.succeeded();
        const std::string& body = operation.responseString();
        ImagePtr picture = Image::fromData(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
        // A body that does not decode as an image leaves the previous picture in place.
        if (picture) self->pictureCodeImageView->setImage(picture);
        // The answer is in, so what shows belongs to the service's cookie: the
        // member may ask for another picture.
        self->pictureGuard.rearm();
    });
}

// Moves the block and fades the picture-code row in or out. Shown, the block sits at 221 and the
// row fills 141 to 186 above it; hidden, the block returns to 141 or 154 and covers the row's
// place. The flag set first also drives the submit: it makes the picture code required and sends
// the cookie address.
void RegisterViewController::changeVerifyCodeViewForShow(bool show, bool animated) {
    isPictureVerifyViewShows = show;
    const double y =
        show ? kRegisterViewShownY : (isTallScreen() ? kRegisterViewHiddenY568 : kRegisterViewHiddenY);
    // A hidden view would not be seen fading in, so it is unhidden before the animation. When
    // closing, it is hidden only afterwards, in `done`.
    if (show) verifyCodeView->setHidden(false);
    auto changes = [this, y, show] {
        setY(*registerView, y);
        verifyCodeView->setAlpha(show ? 1 : 0);
    };
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto done = [weak](bool) {
        auto self = std::dynamic_pointer_cast<RegisterViewController>(weak.lock());
        // Uses the flag as it is now, not the `show` of this call: if the row was shown again
        // during a fade-out, the end of that fade does not hide it.
        if (self) self->verifyCodeView->setHidden(!self->isPictureVerifyViewShows);
    };
    if (animated) {
        View::animate(kAnimationSeconds, changes, done);
    } else {
        // Without animation the same two steps run at once in the same order, so both ways end in
        // the same state.
        changes();
        done(true);
    }
}

}  // namespace kv

/*
 * Lets a member complete the profile after a social-platform login. viewDidLoad builds the header
 * and form and fills them from the shared user; changeUserInfo then checks the input and sends one
 * update at a time. Success shows a confirmation and, after a delay, popToBeforeView closes the
 * flow, while an error leaves the form open for another try. While a field is edited, placeForm
 * keeps header and form shifted up together.
 */
#include "Shell/thirdLoginMessageVC.h"

#include "Foundation/NetController.h"
#include "Foundation/WeakCall.h"
#include "Shell/AppDelegate.h"
#include "Shell/AvatarPicking.h"
#include "Shell/LoginFlowEnd.h"
#include "Shell/TavorTabBarController.h"
#include "Shell/UserModel.h"
#include "Shell/headImageSet.h"
#include "Shell/personMessageView.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"

namespace kv {

namespace {

constexpr double kHeaderHeight = 120;
constexpr double kFormY = 130;

// Turns an empty field into "no value", so the update can tell it from a text that was entered.
std::optional<std::string> presentText(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace

thirdLoginMessageVC::thirdLoginMessageVC() = default;

thirdLoginMessageVC::~thirdLoginMessageVC() {
    // The delayed close after a successful save is registered under this object's address, so it
    // is withdrawn before that address becomes invalid.
    RunLoop::main().cancelPerforms(this);
    // The form exists only once the view has loaded. Its fields were given this screen as a plain
    // pointer and may be held elsewhere.
    if (messageView) {
        messageView->nickNameTextfield->setDelegate(nullptr);
        messageView->phonenumTextfield->setDelegate(nullptr);
        messageView->inviteCodeTextField->setDelegate(nullptr);
    }
}

void thirdLoginMessageVC::viewDidLoad() {
    View& root = *view();
    root.setBackgroundColor(Color::rgb(238, 238, 238));
    const double width = root.bounds().size.width;

    headimageSetView = headImageSet::initWithFrame(Rect{0, 0, width, kHeaderHeight});
    root.addSubview(headimageSetView);
    headPickBtn = std::make_shared<Button>(Rect{100, 30, 100, 100});
    headPickBtn->setBackgroundColor(Color::clear());
    // The button is transparent and lies over the header, so a tap on the picture area reaches it.
    headimageSetView->addSubview(headPickBtn);

    user = UserModel::sharedUser();
    setTitle("加入Kovanto");

    std::shared_ptr<NavigationController> navigation;
    // The controller comes as a plain pointer, but the form's constructor wants shared ownership.
    // The form stores it weakly, so no cycle arises.
    if (auto* nav = navigationController())
        navigation = std::static_pointer_cast<NavigationController>(nav->shared_from_this());
    messageView = personMessageView::initWithFrame(Rect{0, kFormY, width, 140}, navigation);
    for (const auto& field :
         {messageView->nickNameTextfield, messageView->phonenumTextfield, messageView->inviteCodeTextField})
        field->setDelegate(this);
    root.addSubview(messageView);

    if (user->userImage && !user->userImage->empty()) {
        setImageWithURL(headimageSetView->headImageview, *user->userImage, Image::named("default_avatar"));
    } else {
        // Something to tap on until a picture is picked.
        headimageSetView->headImageview->setImage(Image::named("default_avatar"));
    }
    if (user->nickName && !user->nickName->empty()) messageView->nickNameTextfield->setText(*user->nickName);

    // Sits 10 below the form: 130 + 140 + 10 = 280. With a width of 320 its left edge is at 20, in
    // line with the fields.
    registBtn = std::make_shared<Button>(Rect{(width - 280) / 2, kFormY + 140 + 10, 280, 30});
    registBtn->setBackgroundColor(Color::rgb(211, 211, 211));
    registBtn->setTitle("立即开通账号");
    registBtn->setTitleColor(Color::black());
    registBtn->layer()->setCornerRadius(3);
    messageView->registBtn = registBtn;
    root.addSubview(registBtn);

    auto action = [this](void (thirdLoginMessageVC::*method)()) { return weakCall(*this, method); };
    headPickBtn->addTarget(action(&thirdLoginMessageVC::changeAvatar), ControlEvents::TouchUpInside);
    registBtn->addTarget(action(&thirdLoginMessageVC::changeUserInfo), ControlEvents::TouchUpInside);
}

void thirdLoginMessageVC::viewDidDisappear(bool) {
    tellLoginWhenFlowGone(*this);
}

void thirdLoginMessageVC::touchesBegan(const std::vector<Touch>&, const Event&) {
    view()->endEditing(true);
}

// --- Avatar ---------------------------------------------------------------------------------

void thirdLoginMessageVC::changeAvatar() {
    auto self = std::dynamic_pointer_cast<ActionSheetDelegate>(shared_from_this());
    auto sheet = std::make_shared<ActionSheet>("更换头像", self);
    for (const std::string& title : availableAvatarSourceTitles(kAvatarSources))
        sheet->addButtonWithTitle(title);
    sheet->setCancelButtonIndex(sheet->addButtonWithTitle("取消"));
    sheet->showInView(*view());
}

void thirdLoginMessageVC::actionSheetClickedButtonAtIndex(ActionSheet& sheet, long buttonIndex) {
    if (buttonIndex == sheet.cancelButtonIndex()) return;
    // The source is looked up by its title and not by the button's position, so the sheet needn't
    // list the sources in the order of kAvatarSources.
    const AvatarSource* source = avatarSourceTitled(kAvatarSources, sheet.buttonTitleAtIndex(buttonIndex));
    if (!source) return;
    if (auto picker = makeAvatarPicker(source->type, this)) presentViewController(picker, true);
}

void thirdLoginMessageVC::imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                                     const PickedMedia& media) {
    // The cropped picture is preferred, and the original is used when nothing was edited.
    avatar = media.editedImage ? media.editedImage : media.originalImage;
    headimageSetView->setHeadimageView(avatar);
    didChangedUserAvatar = true;
    dismissAvatarPicker(picker);
}

void thirdLoginMessageVC::imagePickerControllerDidCancel(ImagePickerController& picker) {
    dismissAvatarPicker(picker);
}

// --- Submitting ------------------------------------------------------------------------------

bool thirdLoginMessageVC::isValidForNickNameSubmit() {
    // Length is counted in UTF-16 units, so an emoji outside the basic plane takes two of the
    // allowed ones. Spaces count as well.
    const std::size_t length = utf16Length(messageView->nickNameTextfield->text());
    return length >= 1 && length <= static_cast<std::size_t>(kNickNameMaxLength);
}

bool thirdLoginMessageVC::isValidForPhoneSubmit() {
    return messageView->isValidForPhoneSubmit();
}

bool thirdLoginMessageVC::checkEnableForRighBarButton() {
    // The nickname comes first; if it fails, the phone check and its tip are skipped.
    return isValidForNickNameSubmit() && isValidForPhoneSubmit();
}

void thirdLoginMessageVC::setFormEnabled(bool enabled) {
    headPickBtn->setEnabled(enabled);
    messageView->nickNameTextfield->setEnabled(enabled);
    messageView->phonenumTextfield->setEnabled(enabled);
}

void thirdLoginMessageVC::changeUserInfo() {
    if (!checkEnableForRighBarButton()) return;
    // The ticket is taken after the checks, so a rejected form doesn't use one up. The button and
    // the keyboard's return key both lead here, and without a ticket the call ends before anything
    // is sent.
    auto ticket = saveGuard_.begin();
    if (!ticket) return;
    messageView->nickNameTextfield->resignFirstResponder();
    messageView->phonenumTextfield->resignFirstResponder();
    setFormEnabled(false);
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    nickName = messageView->nickNameTextfield->text();

    // The strong reference keeps the screen alive until the answer arrives, because the handler
    // works on its fields, alert and ticket.
    auto self = std::static_pointer_cast<thirdLoginMessageVC>(shared_from_this());
    user->updateUserAvatar(
        avatar, nickName, presentText(messageView->inviteCodeTextField->text()),
        presentText(messageView->phonenumTextfield->text()), std::nullopt,
        [self, overlay, ticket = *ticket](const std::optional<Error>& error) {
            // Finished on both outcomes, with true for success.
            ticket.finish(!error);
            overlay->hide(true);
            if (error) {
                NetController::showAlertForError(*error);
            } else {
                self->didChangedUserAvatar = false;
                self->alert = std::make_shared<AlertView>("修改完成", "您的个人资料已经成功更新");
                self->alert->show();
                // Unlike the request, the delayed close must not keep the screen alive. The last
                // argument of performAfter is the key the destructor cancels by.
                std::weak_ptr<ViewController> weak = self;
                RunLoop::main().performAfter(
                    kConfirmationSeconds,
                    [weak] {
                        if (auto screen = std::dynamic_pointer_cast<thirdLoginMessageVC>(weak.lock()))
                            screen->popToBeforeView();
                    },
                    self.get());
            }
            // Reached after success and failure alike, so the fields never stay locked once an
            // answer has come.
            self->setFormEnabled(true);
        });
}

void thirdLoginMessageVC::popToBeforeView() {
    // The confirmation may still be showing when the delay ends, so it is taken down without
    // animation before the screen goes.
    if (alert) {
        alert->dismissWithClickedButtonIndex(0, false);
        alert.reset();
    }
    // Closes the login flow this screen belongs to, then the first tab at its root.
    AppDelegate::shared()->returnVisibleTabToRoot();
}

void thirdLoginMessageVC::registerAccount() {
    if (isValidForPhoneSubmit()) AppDelegate::shared()->tab()->setSelectedIndex(0);
}

// --- Keyboard ----------------------------------------------------------------------------------

void thirdLoginMessageVC::placeForm(double headerY) {
    // headerY is 0 at rest and negative while lifted. At -100 the form's top moves from 130 to 30.
    // Positions are absolute, so repeated calls don't add up.
    Rect header = headimageSetView->frame();
    header.origin.y = headerY;
    headimageSetView->setFrame(header);
    Rect form = messageView->frame();
    form.origin.y = kFormY + headerY;
    messageView->setFrame(form);
}

bool thirdLoginMessageVC::textFieldShouldBeginEditing(TextField& textField) {
    // A screen 568 high leaves 548 and is lifted by 20, while one 480 high leaves 460 and needs
    // 100 to make room for the keyboard.
    const double lift = Screen::bounds().size.height - 20 > 500 ? 20 : 100;
    placeForm(-lift);
    oldTextField = &textField;
    return true;
}

void thirdLoginMessageVC::textFieldDidEndEditing(TextField& textField) {
    // When editing moves to another field, that field may have become oldTextField already. The
    // end of the previous one is then ignored, and the form stays up instead of dropping and
    // rising again.
    if (&textField != oldTextField) return;
    placeForm(0);
}

bool thirdLoginMessageVC::textFieldShouldReturn(TextField&) {
    changeUserInfo();
    // Closes the keyboard even when the submission was turned down, and also for the invitation
    // code field, which changeUserInfo doesn't resign.
    view()->endEditing(true);
    return true;
}

}  // namespace kv

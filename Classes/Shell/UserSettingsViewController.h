// The logged-in member's profile screen ("编辑个人资料"): avatar, nickname and
// declaration edited and saved as one profile change; also shows the rank,
// invite code, user type and area, and leads to the address book.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "foundation/Error.h"
#include "ui/Image.h"
#include "ui/ImagePicker.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class AlertView;
class Button;
class ImageView;
class Label;
class UserModel;

class UserSettingsViewController : public ViewController,
                                   public TextFieldDelegate,
                                   public TextViewDelegate,
                                   public ImagePickerControllerDelegate {
  public:
    using Text = std::optional<std::string>;

    static constexpr std::size_t kNickNameMaxLength = 15;
    static constexpr std::size_t kDeclarationMaxLength = 100;
    static constexpr long kInviteCodeFieldTag = 100;
    static constexpr double kMoveSeconds = 0.3;
    static constexpr double kSuccessAlertSeconds = 1.0;
    static constexpr const char* kNickNameMessage = "昵称必须在15个字以内且不能为空！";
    static constexpr const char* kDeclarationMessage = "分享宣言必须在100字以内哦！";

    // Made with its view loaded, so the creator can set the properties at once.
    static std::shared_ptr<UserSettingsViewController> init();
    // What the creators give as declareLaberH: the height of the member's
    // signature in the app font at 15 points within 240 x 1000 points.
    static double declarationHeightForSignature(const std::string& signature);

    UserSettingsViewController();
    ~UserSettingsViewController() override;

    // --- Properties ------------------------------------------------------------------
    const std::shared_ptr<UserModel>& user() const { return user_; }
    // Keeps the member and reloads the form.
    void setUser(std::shared_ptr<UserModel> user);
    // How the member logged in; shown as the user type.
    Text loginType;
    double declareLaberH() const { return declareLaberH_; }
    // Lays out the declaration box for that text height; from then on a tap on
    // the invite-code row opens the invitation screen.
    void setDeclareLaberH(double height);
    // The newly picked avatar, until a successful save clears it.
    ImagePtr avatar;
    // What the last save sent, until it succeeded.
    Text nickName;
    Text declaration;
    bool didChangedUserAvatar = false;

    // --- Layout ------------------------------------------------------------------------
    std::shared_ptr<View> userHeadView;
    std::shared_ptr<ImageView> avatarImageView;
    std::shared_ptr<Button> changeAvatarButton;
    std::shared_ptr<Label> nickNameLabel;
    std::shared_ptr<Label> rankLabel;
    std::shared_ptr<View> nickNameWarpView;
    std::shared_ptr<TextField> nickNameTextField;
    std::shared_ptr<View> declarationWarpView;
    std::shared_ptr<TextView> declarationTextView;
    std::shared_ptr<View> inviteCodeView;
    std::shared_ptr<TextField> inviteCodeTextField;
    std::shared_ptr<View> userTypeView;
    std::shared_ptr<Label> userTypename;
    std::shared_ptr<Label> areaLaber;
    std::shared_ptr<View> myAddressView;
    // The navigation bar's Done button.
    std::shared_ptr<Button> doneButton;
    // The view's frame at load; the editing moves are taken from it.
    Rect loadFrame;
    // The success alert while it shows.
    std::shared_ptr<AlertView> successAlert;

    // --- Actions ----------------------------------------------------------------------
    // Shows the member's values; only once the view is loaded.
    void reloadData();
    // The sheet of picture sources, then the picker.
    void changeAvatar();
    // The Done button: checks, then the profile change.
    void changeUserInfo();

    // --- View controller ---------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;

    bool textFieldShouldBeginEditing(TextField& textField) override;
    bool textFieldShouldEndEditing(TextField& textField) override;
    bool textFieldShouldReturn(TextField& textField) override;
    bool textViewShouldBeginEditing(TextView& textView) override;
    bool textViewShouldEndEditing(TextView& textView) override;
    bool textViewShouldChangeTextInRange(TextView& textView, Range range, const std::string& text) override;
    void imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                    const PickedMedia& media) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;

  private:
    void UserSettingsViewControllerNib();
    void placeRowsBelowDeclaration();
    void nickNameDidChange();
    void declarationDidChange();
    void moveViewBy(double d);
    void setFormEnabled(bool enabled);
    void openPicker(ImagePickerSourceType source);
    void finishSave(const std::optional<Error>& error);
    void pushInvitation();
    void pushAddressBook();

    std::shared_ptr<View> areaRow_;
    std::shared_ptr<UserModel> user_;
    InFlightGuard saveGuard_;
    double declareLaberH_ = 0;
    bool invitationTapAdded_ = false;
    std::weak_ptr<ImagePickerController> picker_;
};

}  // namespace kv

// The profile completion after a social-platform login created a new member:
// avatar, nickname, mobile number and an optional invitation code, sent as
// one profile change; on success a short confirmation, then the first tab.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "ui/ActionSheet.h"
#include "ui/AlertView.h"
#include "ui/Image.h"
#include "ui/ImagePicker.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace kv {

// Declaring these names is enough here because the class holds them only through shared_ptr. A
// source file that calls into one of them has to include its full header.
class Button;
class UserModel;
class headImageSet;
class personMessageView;

// One object answers for the text fields, the action sheet and the image picker, so their
// callbacks all work on the same form state below.
class thirdLoginMessageVC : public ViewController,
                            public TextFieldDelegate,
                            public ActionSheetDelegate,
                            public ImagePickerControllerDelegate {
  public:
    static constexpr double kConfirmationSeconds = 0.5;
    // Upper bound of the nickname rule stated at isValidForNickNameSubmit: with 15, a name of 15
    // characters still fits and one of 16 does not.
    static constexpr long kNickNameMaxLength = 15;

    thirdLoginMessageVC();
    ~thirdLoginMessageVC() override;

    std::shared_ptr<UserModel> user;
    ImagePtr avatar;
    // Starts false, and shouldChangedUserAvatar hands it out unchanged, so whatever sets avatar
    // has to keep this flag in step with it.
    bool didChangedUserAvatar = false;
    bool isThirdLogin = false;
    std::string nickName;
    std::string phoneNum;
    std::shared_ptr<Button> registBtn;
    std::shared_ptr<headImageSet> headimageSetView;
    std::shared_ptr<personMessageView> messageView;
    std::shared_ptr<Button> headPickBtn;
    // A plain pointer that owns nothing. It is null at the start, so test it before use, and it
    // must not outlast the field it points to.
    TextField* oldTextField = nullptr;
    std::shared_ptr<AlertView> alert;

    void changeAvatar();
    void changeUserInfo();
    bool checkEnableForRighBarButton();
    // 1 to 15 characters.
    bool isValidForNickNameSubmit();
    bool isValidForPhoneSubmit();
    bool shouldChangedUserAvatar() const { return didChangedUserAvatar; }
    void popToBeforeView();
    void registerAccount();

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;

    bool textFieldShouldBeginEditing(TextField& textField) override;
    void textFieldDidEndEditing(TextField& textField) override;
    bool textFieldShouldReturn(TextField& textField) override;
    void actionSheetClickedButtonAtIndex(ActionSheet& sheet, long buttonIndex) override;
    void imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                    const PickedMedia& media) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;

  private:
    void setFormEnabled(bool enabled);
    void placeForm(double headerY);

    // Held by value, so the guard lives exactly as long as the screen.
    InFlightGuard saveGuard_;
};

}  // namespace kv

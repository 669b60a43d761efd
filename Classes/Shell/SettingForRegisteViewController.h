// The first profile right after a registration: an avatar from the camera or
// the photos, a nickname, an optional invitation code and a mobile number,
// saved as one profile change; the confirmation closes the login flow and
// reports success to whoever asked for the login.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "ui/ImagePicker.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;

class SettingForRegisteViewController : public ViewController,
                                        public TextFieldDelegate,
                                        public ImagePickerControllerDelegate {
  public:
    using ResultBlock = std::function<void(bool)>;

    static constexpr double kAnimationSeconds = 0.3;
    static constexpr double kEditingBoardY = -55;

    SettingForRegisteViewController();
    ~SettingForRegisteViewController() override;

    static std::shared_ptr<SettingForRegisteViewController> initWithOperationAuthorizeBlock(
        ResultBlock resultBlock);

    // The titles of the picture sources, by source number.
    static const char* sourceTitle(ImagePickerSourceType source);

    // --- Layout ---------------------------------------------------------------------------
    std::shared_ptr<ImageView> avatarImageView;
    std::shared_ptr<Button> avatarButton;
    std::shared_ptr<View> boardView;
    std::shared_ptr<TextField> nickTextField;
    std::shared_ptr<TextField> inviteCodeTextField;
    std::shared_ptr<TextField> telephoneTextField;
    // The navigation bar's done button.
    std::shared_ptr<Button> doneButton;

    bool hasChangedDefaultAvatar = false;
    ResultBlock resultBlock;
    Rect orignalViewRect;

    // --- Actions --------------------------------------------------------------------------
    void avatarSettingButtonAction();
    void rightBarButtonItemAction();
    // The phone field passes the phone-number check; otherwise a short tip and NO.
    bool isValidForPhoneSubmit();

    // --- View controller ------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;

    bool textFieldShouldBeginEditing(TextField& textField) override;
    bool textFieldShouldEndEditing(TextField& textField) override;
    bool textFieldShouldReturn(TextField& textField) override;
    void imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                    const PickedMedia& media) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;

    // Reports the login to the flow's caller once and closes the whole flow;
    // after the confirmation, or when the member leaves this screen.
    void finishLoginFlow();

  private:
    void SettingForRegisteViewControllerNib();
    void moveBoard(const Rect& frame);

    // The field whose editing lifted the board; compared only, never used.
    const TextField* editingField_ = nullptr;
    InFlightGuard saveGuard_;
};

}  // namespace kv

/*
 * Builds the profile form in code, tracks its editing state and sends the entries as one user
 * update. loadView creates the board with the avatar and fields, and viewDidLoad then records its
 * resting frame and connects the delegates, so the two must run in that order. Picking a picture
 * changes the avatar view and sets a flag, which the done action reads to decide whether an image
 * is sent. The reply to that update leads either to an error alert or to a confirmation whose
 * handler ends the login flow. Handlers hold the controller weakly, so it has to be owned by a
 * shared_ptr.
 */
#include "Shell/SettingForRegisteViewController.h"

#include "Foundation/ImageTransforms.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Shell/AvatarPicking.h"
#include "Shell/LoginFlowEnd.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
// This screen's menu names the sources its own way.
constexpr AvatarSource kSources[] = {
    {ImagePickerSourceType::PhotoLibrary, "相册"},
    {ImagePickerSourceType::Camera, "拍照"},
    {ImagePickerSourceType::SavedPhotosAlbum, "照片流"},
};

// Returns a styled field that has no parent view, delegate or left padding yet; the layout loop
// and viewDidLoad supply those.
std::shared_ptr<TextField> makeField(const Rect& frame, std::string placeholder, KeyboardType keyboard) {
    auto field = std::make_shared<TextField>(frame);
    field->setPlaceholder(std::move(placeholder));
    field->setKeyboardType(keyboard);
    field->setBackgroundColor(Color::white());
    field->setFont(Font::named(kFontName, 15));
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    field->layer()->setBorderWidth(0.8);
    field->layer()->setBorderColor(Color::rgb(222, 210, 201));
    field->layer()->setCornerRadius(4);
    return field;
}

// Leaves the alignment at the label's default; the avatar prompt, which spans the full 320 points,
// centres itself afterwards.
std::shared_ptr<Label> caption(const Rect& frame, std::string text) {
    auto label = std::make_shared<Label>(frame);
    label->setText(std::move(text));
    label->setFont(Font::named(kFontName, 14));
    label->setTextColor(Color::rgb(120, 100, 90));
    label->setBackgroundColor(Color::clear());
    return label;
}

}  // namespace

SettingForRegisteViewController::SettingForRegisteViewController() = default;

SettingForRegisteViewController::~SettingForRegisteViewController() {
    // The fields hold a raw pointer to this controller as their delegate and may be kept alive by
    // someone else, so it is cleared here. They are still null if the view was never loaded, hence
    // the check.
    for (const auto& field : {nickTextField, inviteCodeTextField, telephoneTextField})
        if (field) field->setDelegate(nullptr);
}

std::shared_ptr<SettingForRegisteViewController>
SettingForRegisteViewController::initWithOperationAuthorizeBlock(ResultBlock resultBlock) {
    // make_shared matters here: weak_from_this, used by the layout and the actions, yields a
    // usable pointer only for an object owned by a shared_ptr.
    auto controller = std::make_shared<SettingForRegisteViewController>();
    controller->hasChangedDefaultAvatar = false;
    controller->resultBlock = std::move(resultBlock);
    return controller;
}

const char* SettingForRegisteViewController::sourceTitle(ImagePickerSourceType source) {
    // Searches the same table that the avatar menu is built from, so both give a source the same
    // title.
    for (const AvatarSource& entry : kSources)
        if (entry.type == source) return entry.title;
    return "";
}

// --- Layout --------------------------------------------------------------------------------

void SettingForRegisteViewController::SettingForRegisteViewControllerNib() {
    View& root = *viewIfLoaded();
    root.setBackgroundColor(UIViewDraw::pageBackgroundColor());

    // The board holds the avatar as well as the fields: lifted by 55 points
    // while a field is edited, it keeps every field below the navigation bar
    // and above the keyboard.
    boardView = std::make_shared<View>(Rect{0, 0, 320, 304});
    boardView->setBackgroundColor(Color::clear());
    root.addSubview(boardView);

    avatarImageView = std::make_shared<ImageView>(Rect{120, 20, 80, 80});
    avatarImageView->setImage(Image::named("default_avatar"));
    avatarImageView->layer()->setCornerRadius(40);
    avatarImageView->layer()->setMasksToBounds(true);
    boardView->addSubview(avatarImageView);
    // The clear button has the same frame as the picture and is added after it, so it lies on top
    // and takes the tap.
    avatarButton = std::make_shared<Button>(Rect{120, 20, 80, 80});
    avatarButton->setBackgroundColor(Color::clear());
    // The controller owns the button and the button keeps this handler; a strong pointer in it
    // would form a cycle that keeps both alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    avatarButton->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<SettingForRegisteViewController>(weak.lock()))
                self->avatarSettingButtonAction();
        },
        ControlEvents::TouchUpInside);
    boardView->addSubview(avatarButton);
    auto prompt = caption(Rect{0, 104, 320, 20}, "点击设置头像");
    prompt->setTextAlignment(TextAlignment::Center);
    boardView->addSubview(prompt);

    struct Row {
        // Points at the controller's own member, so the loop below fills nickTextField and its
        // siblings directly.
        std::shared_ptr<TextField>* field;
        const char* title;
        const char* placeholder;
        KeyboardType keyboard;
        double y;
    };
    // Rows start 55 points apart and are 44 high, which leaves gaps of 11. The last one ends at
    // 244 + 44 = 288, inside the board's 304.
    for (const Row& row :
         {Row{&nickTextField, "昵称", "请输入昵称", KeyboardType::Default, 134},
          Row{&telephoneTextField, "手机", "请输入个人手机号", KeyboardType::NumberPad, 189},
          Row{&inviteCodeTextField, "邀请码", "请输入邀请码（选填）", KeyboardType::NamePhonePad, 244}}) {
        boardView->addSubview(caption(Rect{20, row.y, 60, 44}, row.title));
        *row.field = makeField(Rect{80, row.y, 220, 44}, row.placeholder, row.keyboard);
        // Keeps the text 13 points away from the field's left border. Each field needs its own
        // padding view, since a view can have only one parent.
        auto padding = std::make_shared<View>(Rect{0, 0, 13, 21});
        padding->setBackgroundColor(Color::clear());
        padding->setUserInteractionEnabled(false);
        (*row.field)->setLeftView(padding);
        (*row.field)->setLeftViewMode(TextFieldViewMode::Always);
        boardView->addSubview(*row.field);
    }
}

void SettingForRegisteViewController::loadView() {
    ViewController::loadView();
    SettingForRegisteViewControllerNib();
}

void SettingForRegisteViewController::viewDidLoad() {
    setTitle("填写资料");
    // Taken before any editing can lift the board; this is the frame it returns to when editing
    // ends.
    orignalViewRect = boardView->frame();

    std::weak_ptr<ViewController> weak = weak_from_this();
    auto items = UIViewDraw::lineBarButtonsWithTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<SettingForRegisteViewController>(weak.lock()))
                self->rightBarButtonItemAction();
        },
        "nav_bar_btn_done", "nav_fliter_line", true);
    // Must be read before the items are moved into the navigation item. doneButton stays null if
    // the first item carries no Button, which is why its later uses check it.
    if (!items.empty()) doneButton = std::dynamic_pointer_cast<Button>(items.front()->customView());
    navigationItem()->setRightBarButtonItems(std::move(items));

    for (const auto& field : {nickTextField, inviteCodeTextField, telephoneTextField})
        field->setDelegate(this);
    UIViewDraw::drawShadowForInputView(*nickTextField);
}

void SettingForRegisteViewController::viewDidDisappear(bool) {
    tellLoginWhenFlowGone(*this);
}

void SettingForRegisteViewController::touchesBegan(const std::vector<Touch>&, const Event&) {
    // Ending the editing asks the active field through textFieldShouldEndEditing, which brings the
    // board down again. A number pad has no return key, so the phone field depends on this route.
    view()->endEditing(true);
}

// --- Editing -------------------------------------------------------------------------------

void SettingForRegisteViewController::moveBoard(const Rect& frame) {
    std::weak_ptr<View> board = boardView;
    View::animate(kAnimationSeconds, [board, frame] {
        if (auto view = board.lock()) view->setFrame(frame);
    });
}

bool SettingForRegisteViewController::textFieldShouldBeginEditing(TextField& textField) {
    editingField_ = &textField;
    // Lifted, the avatar sits half under the bar: a touch there ends the
    // editing like any touch outside the fields, rather than opening the picker.
    avatarButton->setUserInteractionEnabled(false);
    // Only the origin changes. At -55 the nickname row moves from 134 to 79 and the bottom of the
    // last row from 288 to 233.
    moveBoard(Rect{0, kEditingBoardY, orignalViewRect.width(), orignalViewRect.height()});
    return true;
}

bool SettingForRegisteViewController::textFieldShouldEndEditing(TextField& textField) {
    // Going from one field to the next asks the new field first: the board
    // stays up until the field being edited is the one that ends.
    if (editingField_ != &textField) return true;
    editingField_ = nullptr;
    avatarButton->setUserInteractionEnabled(true);
    moveBoard(orignalViewRect);
    return true;
}

bool SettingForRegisteViewController::textFieldShouldReturn(TextField& textField) {
    // The board is not moved here; resigning leads to textFieldShouldEndEditing, which does it.
    textField.resignFirstResponder();
    return true;
}

// --- Avatar --------------------------------------------------------------------------------

void SettingForRegisteViewController::avatarSettingButtonAction() {
    std::vector<std::string> titles = availableAvatarSourceTitles(kSources);
    // Added last, so its index is always titles.size() - 1, however many sources are available:
    // with two sources it is 2.
    titles.emplace_back("取消");
    std::weak_ptr<ViewController> weak = weak_from_this();
    SimplifyActionSheet::actionSheetWithTitle(
        std::nullopt, titles,
        [weak](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto self = weak.lock()) sheet->showInView(*self->view());
        },
        [weak](long, const std::string& title) {
            auto self = std::dynamic_pointer_cast<SettingForRegisteViewController>(weak.lock());
            if (!self) return;
            // The choice is matched by title because indexes shift when a source is unavailable.
            // The cancel title is not in kSources, so it finds no source and ends here.
            const AvatarSource* source = avatarSourceTitled(kSources, title);
            if (!source) return;
            if (auto picker = makeAvatarPicker(source->type, self.get()))
                self->presentViewController(picker, true);
        },
        -1, static_cast<long>(titles.size()) - 1);
}

void SettingForRegisteViewController::imagePickerControllerDidFinishPickingMedia(
    ImagePickerController& picker, const PickedMedia& media) {
    auto overlay = ProgressOverlay::showAddedTo(*avatarImageView, true);
    overlay->setDimBackground(true);
    overlay->setRemoveFromSuperViewOnHide(true);
    overlay->setLabelText("处理照片");
    ImagePtr picture = media.editedImage ? media.editedImage : media.originalImage;
    const Size size = avatarImageView->frame().size;
    // Without an edited or original image the avatar and the flag stay as they were, but the
    // picker is still dismissed.
    if (picture) {
        // Scaled to twice the view's size in points: 160 by 160 for the 80-point avatar, whose
        // corner radius stays 40.
        avatarImageView->setImage(scaleToSize(picture, Size{size.width * 2, size.height * 2}));
        avatarImageView->layer()->setCornerRadius(size.width / 2);
        hasChangedDefaultAvatar = true;
    }
    overlay->hide(true);
    dismissAvatarPicker(picker);
}

void SettingForRegisteViewController::imagePickerControllerDidCancel(ImagePickerController& picker) {
    Application::shared()->setStatusBarHidden(false);
    dismissAvatarPicker(picker);
}

// --- Done ----------------------------------------------------------------------------------

bool SettingForRegisteViewController::isValidForPhoneSubmit() {
    // The phone number is the only entry checked; nickname and invitation code are sent as typed,
    // even when empty.
    if (Tool::isCommenPhoneNumber(telephoneTextField->text())) return true;
    Tool::showTipsOnViewWithText("请输入正确的手机号");
    return false;
}

void SettingForRegisteViewController::rightBarButtonItemAction() {
    if (!isValidForPhoneSubmit()) return;
    // Taken after the phone check, so a rejected number leaves no ticket to finish. Without a
    // ticket the tap ends here, before the overlay and the request.
    auto ticket = saveGuard_.begin();
    if (!ticket) return;
    if (doneButton) doneButton->setEnabled(false);
    view()->endEditing(true);
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setRemoveFromSuperViewOnHide(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Until a picture has been picked, a null image is passed instead of the default one on
    // screen.
    UserModel::sharedUser()->updateUserAvatar(
        hasChangedDefaultAvatar ? avatarImageView->image() : nullptr, nickTextField->text(),
        inviteCodeTextField->text(), telephoneTextField->text(), std::nullopt,
        [weak, overlay, ticket = *ticket](const std::optional<Error>& error) {
            // The ticket and overlay are captured by value, so both are settled on success and on
            // failure, even if the controller is gone by then.
            ticket.finish(!error);
            overlay->hide(true);
            auto self = std::dynamic_pointer_cast<SettingForRegisteViewController>(weak.lock());
            if (error) {
                NetController::showAlertForError(*error);
            } else {
                SimplifyAlertView::alertWithTitle(
                    "已经完成设置，现在开启分享之旅吧~~", std::nullopt,
                    [weak](long) {
                        // The weak pointer is locked again inside the dispatched block, so a
                        // screen released in the meantime is simply skipped.
                        dispatch::main([weak] {
                            if (auto screen =
                                    std::dynamic_pointer_cast<SettingForRegisteViewController>(weak.lock()))
                                screen->finishLoginFlow();
                        });
                    },
                    "确认");
            }
            // Runs after a failure as well, so the member can correct the form and send it again.
            if (self && self->doneButton) self->doneButton->setEnabled(true);
        });
}

void SettingForRegisteViewController::finishLoginFlow() {
    // The block is moved out before it is called, so a second or nested call finds none and
    // success is reported at most once. The explicit null is needed because a moved-from
    // std::function has an unspecified state.
    if (auto result = std::move(resultBlock)) {
        resultBlock = nullptr;
        result(true);
    }
    // The flow may be presented as this controller or as the navigation controller around it, so
    // the second is tried when the first has no presenter. With neither, nothing is dismissed,
    // though the result has been reported.
    ViewController* presenting = presentingViewController();
    if (!presenting && navigationController())
        presenting = navigationController()->presentingViewController();
    if (presenting) presenting->dismissViewControllerAnimated(true);
}

}  // namespace kv

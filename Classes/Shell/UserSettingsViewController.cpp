/*
 * Lets a member change picture, nickname and declaration, and leads on to the address and
 * invitation screens. init creates the screen and loads its view at once; the widgets are built
 * first, then styled and filled from user_, and reloadData fills them again after setUser or a
 * successful save. Edits stay in the widgets, and a picked picture in avatar, until changeUserInfo
 * checks them and passes them to the UserModel. finishSave takes the outcome, unlocks the form
 * and, on success, leaves the screen after a short alert.
 */
#include "Shell/UserSettingsViewController.h"

#include "Addresses/DirectionTableViewController.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Shell/AvatarPicking.h"
#include "Shell/UserModel.h"
#include "Shell/invitationFriendsVC.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
// The declaration is laid out by the caller's measured height only on screens
// of this height; the editing moves leave such a screen alone.
constexpr double kTallScreenHeight = 568;
// The declaration's text view: as wide as its box lets it be.
constexpr double kDeclarationWidth = 245;
// Shared by the real text view and the probe that measures for it. If the two used different
// sizes, the box would no longer fit its text.
constexpr double kDeclarationFontSize = 15;

// Cuts an input's text to `limit` UTF-16 units, on whole characters. A
// composition in progress is left alone until it is committed, so an input
// method never loses the characters it is still building.
template <class Input>
void cutToLimit(Input& input, std::size_t limit) {
    if (input.markedTextRange()) return;
    // Lengths count UTF-16 units, so an emoji outside the basic plane counts as two. With a limit
    // of 10, nine letters and such an emoji make 11 and are cut back to the nine letters, not to
    // half a character.
    if (utf16Length(input.text()) <= limit) return;
    input.setText(cutToUtf16Length(input.text(), limit));
}

std::shared_ptr<Label> makeLabel(const Rect& frame, std::string text, double size, const Color& color) {
    auto label = std::make_shared<Label>(frame);
    label->setText(std::move(text));
    label->setFont(Font::named(kFontName, size));
    label->setTextColor(color);
    label->setBackgroundColor(Color::clear());
    return label;
}

// The row is already in its parent when it is returned, so a caller needs the pointer just to fill
// or move it.
std::shared_ptr<View> makeRow(View& parent, double y, double height) {
    auto row = std::make_shared<View>(Rect{0, y, 320, height});
    row->setBackgroundColor(Color::white());
    parent.addSubview(row);
    return row;
}

const Color& captionColor() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const Color color = Color::rgb(120, 100, 90);
    return color;
}

bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

}  // namespace

UserSettingsViewController::UserSettingsViewController() = default;

// The text inputs and the picker were given this screen as delegate by raw pointer, and they can
// outlive it while someone else still holds them. Clearing the delegates prevents calls into a
// destroyed screen. The inputs are null if the view was never built, hence the checks.
UserSettingsViewController::~UserSettingsViewController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    if (nickNameTextField) nickNameTextField->setDelegate(nullptr);
    if (inviteCodeTextField) inviteCodeTextField->setDelegate(nullptr);
    if (declarationTextView) declarationTextView->setDelegate(nullptr);
    if (auto picker = picker_.lock()) picker->setDelegate(nullptr);
}

std::shared_ptr<UserSettingsViewController> UserSettingsViewController::init() {
    auto screen = std::make_shared<UserSettingsViewController>();
    // The screen holds the button and the button holds the handler, so a shared pointer in the
    // handler would form a cycle and the screen would never be freed.
    std::weak_ptr<ViewController> weak = screen;
    auto items = UIViewDraw::lineBarButtonsWithTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<UserSettingsViewController>(weak.lock()))
                self->changeUserInfo();
        },
        "nav_bar_btn_done", "", true);
    // Has to happen before the items are moved away on the next line. With no items, or a custom
    // view that is no Button, doneButton stays null, which is why its users check it.
    if (!items.empty()) screen->doneButton = std::dynamic_pointer_cast<Button>(items.front()->customView());
    screen->navigationItem()->setRightBarButtonItems(std::move(items));
    screen->setTitle("编辑个人资料");
    screen->didChangedUserAvatar = false;
    // Asking for the view builds it now, so callers can use methods that touch the widgets, such
    // as setDeclareLaberH, right after init. The flag and doneButton must be set before this,
    // because viewDidLoad runs reloadData, which reads both.
    screen->view();
    return screen;
}

double UserSettingsViewController::declarationHeightForSignature(const std::string& signature) {
    // An empty declaration needs no text height; setDeclareLaberH still adds its own 20 points to
    // that.
    if (signature.empty()) return 0;
    // Measured as the box's text view draws it, within its own insets, so
    // the box sized from it holds every line.
    TextView probe(Rect{0, 0, kDeclarationWidth, 40});
    probe.setFont(Font::named(kFontName, kDeclarationFontSize));
    const EdgeInsets& inset = probe.textContainerInset();
    // The insets are taken off because setDeclareLaberH adds space again. With insets of 8 above
    // and below, a measured 52 gives 36, and the box then becomes 56 high.
    return probe.heightForText(signature, kDeclarationWidth) - inset.top - inset.bottom;
}

// --- Layout ---------------------------------------------------------------------------------

void UserSettingsViewController::UserSettingsViewControllerNib() {
    // Called from loadView, when the root view exists but the screen is still being loaded, so it
    // takes the view as it is and doesn't ask for loading.
    View& root = *viewIfLoaded();
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto action = [this](void (UserSettingsViewController::*method)()) { return weakCall(*this, method); };

    userHeadView = makeRow(root, 8, 76);
    avatarImageView = std::make_shared<ImageView>(Rect{15, 8, 60, 60});
    avatarImageView->setImage(Image::named("default_avatar"));
    userHeadView->addSubview(avatarImageView);
    rankLabel = makeLabel(Rect{88, 14, 150, 20}, "", 14, Color::rgb(230, 120, 40));
    userHeadView->addSubview(rankLabel);
    userHeadView->addSubview(makeLabel(Rect{88, 42, 150, 20}, "点击更换头像", 12, captionColor()));
    changeAvatarButton = std::make_shared<Button>(Rect{236, 23, 70, 30});
    changeAvatarButton->setTitle("更换头像");
    changeAvatarButton->setTitleColor(Color::rgb(230, 120, 40));
    // This paler title is what shows while setFormEnabled has the button switched off during a
    // save.
    changeAvatarButton->setTitleColor(Color::white(0.7), ControlState::Disabled);
    changeAvatarButton->layer()->setCornerRadius(4);
    changeAvatarButton->layer()->setBorderWidth(1);
    changeAvatarButton->layer()->setBorderColor(Color::rgb(230, 120, 40));
    changeAvatarButton->addTarget(action(&UserSettingsViewController::changeAvatar),
                                  ControlEvents::TouchUpInside);
    userHeadView->addSubview(changeAvatarButton);

    auto nickRow = makeRow(root, 92, 44);
    // The box starts close after the two-character caption: the longest
    // nickname (15 Chinese characters) shows whole in it.
    nickNameLabel = makeLabel(Rect{15, 12, 40, 20}, "昵称", 15, captionColor());
    // Stays hidden until reloadData shows it along with the member's values.
    nickNameLabel->setHidden(true);
    nickRow->addSubview(nickNameLabel);
    nickNameWarpView = std::make_shared<View>(Rect{60, 5, 245, 34});
    nickNameWarpView->setBackgroundColor(Color::white());
    nickRow->addSubview(nickNameWarpView);
    nickNameTextField = std::make_shared<TextField>(Rect{6, 0, 233, 34});
    nickNameTextField->setFont(Font::named(kFontName, 15));
    nickNameTextField->setPlaceholder("请输入昵称");
    nickNameTextField->setReturnKeyType(ReturnKeyType::Done);
    nickNameTextField->setDelegate(this);
    // Typing in the nickname arrives through this control event. The declaration is a text view
    // and is followed by a notification instead, which viewDidAppear registers.
    nickNameTextField->addTarget(
        [weak](Control&) {
            if (auto self = std::dynamic_pointer_cast<UserSettingsViewController>(weak.lock()))
                self->nickNameDidChange();
        },
        ControlEvents::EditingChanged);
    nickNameWarpView->addSubview(nickNameTextField);

    root.addSubview(makeLabel(Rect{15, 144, 200, 20}, "分享宣言", 15, captionColor()));
    declarationWarpView = std::make_shared<View>(Rect{35, 166, 250, 40});
    declarationWarpView->setBackgroundColor(Color::white());
    root.addSubview(declarationWarpView);
    declarationTextView = std::make_shared<TextView>(Rect{2, 0, kDeclarationWidth, 40});
    declarationTextView->setFont(Font::named(kFontName, kDeclarationFontSize));
    declarationTextView->setBackgroundColor(Color::clear());
    declarationTextView->setDelegate(this);
    declarationWarpView->addSubview(declarationTextView);

    // This row and the next ones start at y 0; their real place comes from
    // placeRowsBelowDeclaration at the end, once they have all been made.
    inviteCodeView = makeRow(root, 0, 40);
    inviteCodeView->addSubview(makeLabel(Rect{15, 10, 70, 20}, "邀请码", 15, captionColor()));
    inviteCodeTextField = std::make_shared<TextField>(Rect{91, 3, 200, 34});
    inviteCodeTextField->setFont(Font::named(kFontName, 15));
    inviteCodeTextField->setTextColor(Color::rgb(90, 90, 90));
    inviteCodeView->addSubview(inviteCodeTextField);
    inviteCodeView->addSubview(makeLabel(Rect{296, 10, 14, 20}, ">", 15, captionColor()));

    userTypeView = makeRow(root, 0, 40);
    userTypeView->addSubview(makeLabel(Rect{15, 10, 70, 20}, "用户类型", 15, captionColor()));
    userTypename = makeLabel(Rect{91, 10, 214, 20}, "其他", 15, Color::rgb(90, 90, 90));
    userTypeView->addSubview(userTypename);

    areaRow_ = makeRow(root, 0, 40);
    areaRow_->addSubview(makeLabel(Rect{15, 10, 70, 20}, "地区", 15, captionColor()));
    areaLaber = makeLabel(Rect{91, 10, 214, 20}, "", 15, Color::rgb(90, 90, 90));
    areaRow_->addSubview(areaLaber);

    myAddressView = makeRow(root, 0, 40);
    myAddressView->addSubview(makeLabel(Rect{15, 10, 200, 20}, "我的地址", 15, captionColor()));
    myAddressView->addSubview(makeLabel(Rect{296, 10, 14, 20}, ">", 15, captionColor()));
    placeRowsBelowDeclaration();
}

// The declaration sits high, above the keyboard; the rows under it follow its
// height so a long declaration never covers them.
void UserSettingsViewController::placeRowsBelowDeclaration() {
    // With the box as first laid out, 166 + 40 + 8 puts the first row at 214. Each row is 40 high
    // plus a gap of 1, so the others follow at 255 and 296, and the address row, with 7 more,
    // lands at 344.
    double y = declarationWarpView->frame().maxY() + 8;
    for (const auto& row : {inviteCodeView, userTypeView, areaRow_}) {
        row->setFrame(Rect{0, y, 320, 40});
        y += 41;
    }
    myAddressView->setFrame(Rect{0, y + 7, 320, 40});
}

void UserSettingsViewController::loadView() {
    // The base class has to run first: the layout below adds its rows to the root view, which must
    // exist by then.
    ViewController::loadView();
    UserSettingsViewControllerNib();
}

void UserSettingsViewController::viewDidLoad() {
    View& root = *view();
    root.setBackgroundColor(Color::rgb(245, 240, 235));

    nickNameWarpView->layer()->setCornerRadius(5);
    nickNameWarpView->layer()->setMasksToBounds(true);
    nickNameWarpView->layer()->setBorderColor(Color::rgb(128, 128, 128).withAlpha(0.15));
    nickNameWarpView->layer()->setBorderWidth(1.6);

    inviteCodeTextField->setDelegate(this);
    // Both text fields report to the same delegate methods, and this tag is how those tell the
    // invitation field from the nickname field.
    inviteCodeTextField->setTag(kInviteCodeFieldTag);

    declarationWarpView->layer()->setCornerRadius(5);
    declarationWarpView->layer()->setMasksToBounds(true);
    // A tenth of the height: the 60-point picture gets a corner radius of 6.
    avatarImageView->layer()->setCornerRadius(avatarImageView->frame().height() / 10);
    avatarImageView->layer()->setMasksToBounds(true);

    reloadData();
    // The resting position from which moveViewBy works out each move. It must be taken before the
    // first move, or that shift would become part of every later one.
    loadFrame = root.frame();

    // Judged from the text reloadData has just filled in: 29 units are still aligned right, 30 are
    // aligned left.
    declarationTextView->setTextAlignment(
        utf16Length(declarationTextView->text()) > 29 ? TextAlignment::Left : TextAlignment::Right);

    auto tapRunning = [this](void (UserSettingsViewController::*method)()) {
        return std::make_shared<TapGestureRecognizer>(weakCall(*this, method));
    };
    myAddressView->addGestureRecognizer(tapRunning(&UserSettingsViewController::pushAddressBook));
    // The whole head row opens the picture choice, not just the button in it. The invitation row
    // gets its tap later, in setDeclareLaberH.
    userHeadView->addGestureRecognizer(tapRunning(&UserSettingsViewController::changeAvatar));
}

void UserSettingsViewController::viewDidAppear(bool) {
    // Removing first keeps a single registration even if the screen appears twice without
    // disappearing in between; otherwise each change would be handled twice.
    NotificationCenter::defaultCenter().removeObserver(this, kTextViewTextDidChangeNotification);
    // The handler captures the raw this pointer, so it must be removed before the screen dies;
    // viewDidDisappear and the destructor both do that. The last argument limits it to this
    // screen's own text view.
    NotificationCenter::defaultCenter().addObserver(
        this, kTextViewTextDidChangeNotification, [this](const Notification&) { declarationDidChange(); },
        declarationTextView.get());
}

void UserSettingsViewController::viewDidDisappear(bool) {
    NotificationCenter::defaultCenter().removeObserver(this, kTextViewTextDidChangeNotification);
}

void UserSettingsViewController::touchesBegan(const std::vector<Touch>&, const Event&) {
    view()->endEditing(true);
}

// --- Properties ----------------------------------------------------------------------------

void UserSettingsViewController::setUser(std::shared_ptr<UserModel> user) {
    // May be called before the view is loaded: reloadData then returns at once, and viewDidLoad
    // fills the widgets from user_ later.
    user_ = std::move(user);
    reloadData();
}

void UserSettingsViewController::setDeclareLaberH(double height) {
    // Expects the bare text height, as declarationHeightForSignature returns it, and a loaded
    // view, since the widgets are used without a check.
    declareLaberH_ = height;
    Rect box = declarationWarpView->frame();
    // Box and text view both get 20 points more than the text. A height of 36 gives a box of 56,
    // which ends at 222 and moves the first row below it to 230.
    box.size.height = height + 20;
    declarationWarpView->setFrame(box);
    declarationWarpView->setBackgroundColor(Color::white());
    const Rect text = declarationTextView->frame();
    declarationTextView->setFrame(Rect{text.origin.x, text.origin.y, kDeclarationWidth, height + 20});
    placeRowsBelowDeclaration();
    // One recogniser however often the height is set, so one tap opens one screen.
    if (invitationTapAdded_) return;
    invitationTapAdded_ = true;
    std::weak_ptr<ViewController> weak = weak_from_this();
    inviteCodeView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak](GestureRecognizer&) {
        if (auto self = std::dynamic_pointer_cast<UserSettingsViewController>(weak.lock()))
            self->pushInvitation();
    }));
}

// --- Showing the member ---------------------------------------------------------------------

void UserSettingsViewController::reloadData() {
    // Before the view is loaded there are no widgets to fill.
    if (!isViewLoaded()) return;
    setImageWithURL(avatarImageView, user_ && user_->userImage ? *user_->userImage : std::string(),
                    Image::named("default_avatar"));

    nickNameLabel->setHidden(false);
    rankLabel->setText(user_ && user_->rank ? *user_->rank : std::string());
    // A missing member or field gives an empty text, so nothing from a member shown earlier stays
    // behind.
    nickNameTextField->setText(user_ && user_->nickName ? *user_->nickName : std::string());
    declarationTextView->setText(user_ && user_->signature ? *user_->signature : std::string());
    // The invitation code comes from the CUserInfoDTO instance, not from user_, and is blank when
    // there is no instance.
    const Value inviteCode = CUserInfoDTO::instance()
                                 ? getRealString(CUserInfoDTO::instance()->getInviteCode())
                                 : Value(std::string());
    inviteCodeTextField->setText(inviteCode.stringValue());

    if (!userTypename->text().empty()) {
        userTypename->setText(loginType.value_or(std::string()));
    } else {
        userTypename->setText("其他");
    }
    areaLaber->setText(user_ && hasText(user_->fromCity) ? *user_->fromCity : std::string("保密"));

    const std::size_t nickLength = utf16Length(nickNameTextField->text());
    // Nickname lengths from 1 to the limit are valid, both ends included, and the declaration may
    // be empty. A newly picked picture enables the button whatever the texts hold, as
    // changeUserInfo checks them again when it is pressed.
    const bool formValid = nickLength >= 1 && nickLength <= kNickNameMaxLength &&
                           utf16Length(declarationTextView->text()) <= kDeclarationMaxLength;
    if (doneButton) doneButton->setEnabled(didChangedUserAvatar || formValid);
}

// --- Editing --------------------------------------------------------------------------------

void UserSettingsViewController::nickNameDidChange() {
    // Runs after each change, so text typed or pasted beyond the limit is cut straight away. An
    // uncommitted composition is let through, which is one reason changeUserInfo still checks the
    // length.
    cutToLimit(*nickNameTextField, kNickNameMaxLength);
}

void UserSettingsViewController::declarationDidChange() {
    cutToLimit(*declarationTextView, kDeclarationMaxLength);
}

void UserSettingsViewController::moveViewBy(double d) {
    auto root = view();
    // Measured from loadFrame, not from where the view is now, so moves don't add up: -120
    // followed by -25 ends 25 points above the resting place, not 145.
    const Rect target = loadFrame.offsetBy(0, d);
    // The animation owns the view and a copy of the target, so it doesn't depend on the screen
    // object.
    View::animate(kMoveSeconds, [root, target] { root->setFrame(target); });
}

bool UserSettingsViewController::textFieldShouldBeginEditing(TextField& textField) {
    // Returning true lets editing begin in either field; the tag decides just whether the screen
    // moves up.
    if (textField.tag() == kInviteCodeFieldTag) moveViewBy(-120);
    return true;
}

bool UserSettingsViewController::textFieldShouldEndEditing(TextField& textField) {
    if (textField.tag() == kInviteCodeFieldTag) moveViewBy(65);
    return true;
}

bool UserSettingsViewController::textFieldShouldReturn(TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

bool UserSettingsViewController::textViewShouldBeginEditing(TextView&) {
    // The distance depends on the system version: 25 points up from version 7 on, 80 points before
    // it.
    if (Screen::size().height != kTallScreenHeight)
        moveViewBy(Tool::DeviceSystemMajorVersion() >= 7 ? -25 : -80);
    return true;
}

bool UserSettingsViewController::textViewShouldEndEditing(TextView&) {
    if (Screen::size().height != kTallScreenHeight)
        moveViewBy(Tool::DeviceSystemMajorVersion() >= 7 ? 65 : 0);
    return true;
}

bool UserSettingsViewController::textViewShouldChangeTextInRange(TextView& textView, Range,
                                                                 const std::string& text) {
    // The return key closes the keyboard and its line break is rejected. The comparison is with a
    // lone line break, so a pasted text that contains one among other characters still goes in.
    if (text == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}

// --- Avatar ---------------------------------------------------------------------------------

void UserSettingsViewController::changeAvatar() {
    std::vector<std::string> titles = availableAvatarSourceTitles(kAvatarSources);
    titles.push_back("取消");
    // Cancel is added last, so its index equals the number of sources offered: 2 with two sources,
    // 0 with none.
    const long cancelIndex = static_cast<long>(titles.size()) - 1;
    std::weak_ptr<ViewController> weakScreen = weak_from_this();
    // The sheet's callbacks hold view and screen weakly; if either has gone, its callback does
    // nothing.
    std::weak_ptr<View> weakView = view();
    SimplifyActionSheet::actionSheetWithTitle(
        "更换头像", titles,
        [weakView](const std::shared_ptr<ActionSheet>& sheet) {
            if (auto root = weakView.lock()) sheet->showInView(*root);
        },
        [weakScreen, cancelIndex](long index, const std::string& title) {
            auto self = std::dynamic_pointer_cast<UserSettingsViewController>(weakScreen.lock());
            if (!self || index == cancelIndex) return;
            // Found by title rather than by index, so the order of the sheet need not match that
            // of kAvatarSources.
            if (const AvatarSource* source = avatarSourceTitled(kAvatarSources, title))
                self->openPicker(source->type);
        },
        -1, cancelIndex);
}

void UserSettingsViewController::openPicker(ImagePickerSourceType source) {
    auto picker = makeAvatarPicker(source, this);
    // Without a picker for this source nothing is presented and the screen stays as it was.
    if (!picker) return;
    // Kept weakly, just so the destructor can clear the delegate of a picker that is still alive.
    picker_ = picker;
    presentViewController(picker, true);
}

void UserSettingsViewController::imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                                            const PickedMedia& media) {
    // The picture as cropped by the member is preferred; the original stands in when there is no
    // edited one.
    avatar = media.editedImage ? media.editedImage : media.originalImage;
    avatarImageView->setImage(avatar);
    // Makes reloadData keep the done button enabled until a save succeeds and finishSave clears
    // the flag.
    didChangedUserAvatar = true;
    if (doneButton) doneButton->setEnabled(true);
    dismissAvatarPicker(picker);
}

void UserSettingsViewController::imagePickerControllerDidCancel(ImagePickerController& picker) {
    dismissAvatarPicker(picker);
}

// --- Saving ---------------------------------------------------------------------------------

void UserSettingsViewController::setFormEnabled(bool enabled) {
    // Locks the inputs while a save runs, so what is on screen stays what was sent; finishSave
    // unlocks them.
    declarationTextView->setUserInteractionEnabled(enabled);
    changeAvatarButton->setEnabled(enabled);
    nickNameTextField->setEnabled(enabled);
    if (doneButton) doneButton->setEnabled(enabled);
}

void UserSettingsViewController::changeUserInfo() {
    const std::size_t nickLength = utf16Length(nickNameTextField->text());
    const char* message = nullptr;
    // The nickname is checked first, so when both texts are out of range the member sees just the
    // nickname message.
    if (nickLength == 0 || nickLength > kNickNameMaxLength) {
        message = kNickNameMessage;
    } else if (utf16Length(declarationTextView->text()) > kDeclarationMaxLength) {
        message = kDeclarationMessage;
    }
    if (message) {
        SimplifyAlertView::alertWithTitle(std::nullopt, std::string(message), {}, std::string("确定"));
        return;
    }
    if (!user_) return;
    // Taken after the checks, so refused input never leaves a ticket open. If begin() gives none,
    // the method stops before the form is locked or anything is sent.
    auto ticket = saveGuard_.begin();
    if (!ticket) return;

    // Ending the editing first lets the end-editing handlers run before the inputs are switched
    // off.
    nickNameTextField->resignFirstResponder();
    declarationTextView->resignFirstResponder();
    setFormEnabled(false);
    ProgressOverlay::showAddedTo(*view(), true);
    nickName = nickNameTextField->text();
    // Set even when the text is empty, and updateUserAvatar sends a declaration that is present,
    // so clearing it reaches the server.
    declaration = declarationTextView->text();

    std::weak_ptr<ViewController> weak = weak_from_this();
    user_->updateUserAvatar(
        avatar, nickName, std::string(), std::string(), declaration,
        [weak, ticket = *ticket](const std::optional<Error>& error) {
            // Finished before looking for the screen, so the save is closed even if the member has
            // left meanwhile.
            ticket.finish(!error);
            if (auto self = std::dynamic_pointer_cast<UserSettingsViewController>(weak.lock()))
                self->finishSave(error);
        });
}

void UserSettingsViewController::finishSave(const std::optional<Error>& error) {
    if (auto overlay = ProgressOverlay::overlayFor(*view())) overlay->hide(true);
    if (error) {
        // After a failure the typed texts and the picked picture are kept, so the member can press
        // done again without entering them anew.
        NetController::showAlertForError(*error);
    } else {
        // Must come before reloadData, which reads the flag to decide about the done button.
        didChangedUserAvatar = false;
        successAlert = std::make_shared<AlertView>("修改完成", "您的个人资料已经成功更新");
        successAlert->show();
        nickName.reset();
        avatar.reset();
        declaration.reset();
        // Shows the server's version of the profile: UserModel has taken the answer into its
        // fields before it calls back.
        reloadData();
        // The alert has no button: it goes after the delay even if the screen
        // has gone meanwhile, so it can never stay up.
        std::weak_ptr<ViewController> weak = weak_from_this();
        // The task owns the alert but holds the screen weakly, so the alert can be closed without
        // keeping the screen alive.
        RunLoop::main().performAfter(kSuccessAlertSeconds, [weak, alert = successAlert] {
            alert->dismissWithClickedButtonIndex(0, false);
            auto self = std::dynamic_pointer_cast<UserSettingsViewController>(weak.lock());
            if (!self) return;
            self->successAlert.reset();
            auto* navigation = self->navigationController();
            // Goes back just when this screen is still on top. If the member opened another screen
            // during the delay, popping would close that one instead.
            if (navigation && navigation->topViewController().get() == self.get())
                navigation->popViewControllerAnimated(true);
        });
    }
    // Reached after success and failure alike, so the form never stays locked.
    setFormEnabled(true);
}

// --- Further screens ------------------------------------------------------------------------

void UserSettingsViewController::pushAddressBook() {
    // Outside a navigation controller the tap has no effect.
    if (auto* navigation = navigationController())
        navigation->pushViewController(DirectionTableViewController::init(), true);
}

void UserSettingsViewController::pushInvitation() {
    if (auto* navigation = navigationController())
        navigation->pushViewController(invitationFriendsVC::init(), true);
}

}  // namespace kv

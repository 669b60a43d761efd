/*
 * Moves an input bar between its rest place, the keyboard, the emoticon panel and the photo panel,
 * and handles the state of a send. The bits in bottomShowComponent_ say what stands under the bar;
 * the panel buttons, the keyboard notifications and the dismissal all read and write them. Code
 * that closes the keyboard sets those bits first, because handleWillHideKeyboard decides from them
 * whether the bar stops above a panel or goes down to rest. A send locks the button in
 * sendMessageBtnDidTapped, and sendTextEnd or sendTextFail must follow to unlock it.
 */
#include "Comments/BaseCommentKeyBoardVC.h"

#include "Comments/EmotionsModule.h"
#include "foundation/Text.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Keyboard.h"
#include "ui/Screen.h"

namespace kv {

namespace {

// The clear cover over the screen while the member types: a touch on it ends
// the typing, unless the screen lets that touch through to what lies below.
class TypingCover : public Button {
  public:
    TypingCover(const Rect& frame, std::weak_ptr<BaseCommentKeyBoardVC> owner)
        : Button(frame), owner_(std::move(owner)) {}
    // Returning false makes hit testing skip the cover, so the touch goes to the view below it.
    // The point is converted first because touchPassesCover takes it in the screen's own view.
    bool pointInside(Point p, const Event* event) const override {
        auto owner = owner_.lock();
        if (owner && owner->isViewLoaded() && owner->touchPassesCover(convertPointTo(p, owner->view().get())))
            return false;
        return Button::pointInside(p, event);
    }

  private:
    // Weak, since the owner holds the cover; a strong pointer back would keep both alive for good.
    std::weak_ptr<BaseCommentKeyBoardVC> owner_;
};

}  // namespace

BaseCommentKeyBoardVC::BaseCommentKeyBoardVC() {
    // A 40-point status bar means a call is in progress: the bar rests higher.
    if (Application::shared()->statusBarFrame().size.height == 40) {
        hotStatusHeight_ = 20;
        isHotStatus = true;
    }
}

// The panels and the bar are shared objects that may outlive this screen, and their delegate is a
// plain pointer to it, so each is cleared here.
BaseCommentKeyBoardVC::~BaseCommentKeyBoardVC() {
    observers_.removeAll();
    if (emotions) emotions->delegate = nullptr;
    if (ddUtility) ddUtility->delegate = nullptr;
    if (chatInputView) {
        chatInputView->delegate = nullptr;
        chatInputView->dissMissKeyBoard = nullptr;
    }
}

// --- Places ---------------------------------------------------------------------------

double BaseCommentKeyBoardVC::barRestY() const {
    // A grown bar rests higher, as its real height counts. On a 667-point screen with a 50-point
    // bar this gives 667 - 64 - 50 = 553, or 533 when hotStatusHeight_ is 20;
    // chatViewOffectYHeight_ moves it down again by 108 when set.
    const double bar = chatInputView ? chatInputView->height() : kBarHeight;
    return Screen::size().height - 64 - bar - hotStatusHeight_ + chatViewOffectYHeight_;
}

double BaseCommentKeyBoardVC::barAbovePanelY() const {
    const double bar = chatInputView ? chatInputView->height() : kBarHeight;
    // The bar's lower edge meets the panel's top: with a 50-point bar, 667 - 280 - 50 = 337, and
    // on a compact 480-point screen 480 - 211 - 50 = 219.
    return Screen::size().height - (isCompact() ? 211 : 280) - bar;
}

double BaseCommentKeyBoardVC::emotionRestY() const {
    return Screen::size().height - (isCompact() ? 0 : 64);
}

double BaseCommentKeyBoardVC::emotionShownY() const {
    return Screen::size().height - (isCompact() ? 211 : 280);
}

double BaseCommentKeyBoardVC::photoRestY() const {
    return Screen::size().height - 64;
}

double BaseCommentKeyBoardVC::photoShownY() const {
    return Screen::size().height - 280;
}

// Keeps the bar's size, puts it back to the left edge and tells barMovedTo, so whatever follows
// the bar should be moved from there.
void BaseCommentKeyBoardVC::moveBar(double y) {
    if (!chatInputView) return;
    Rect f = chatInputView->frame();
    f.origin = {0, y};
    chatInputView->setFrame(f);
    barMovedTo(y);
}

// A panel not made yet comes in as null and is skipped. The size is set anew with each move, so
// only y differs between rest and shown.
void BaseCommentKeyBoardVC::setPanelY(View* panel, double y) {
    if (!panel) return;
    panel->setFrame({0, y, Screen::size().width, kPanelHeight});
}

// --- Life cycle -----------------------------------------------------------------------------

void BaseCommentKeyBoardVC::viewDidLoad() {
    ViewController::viewDidLoad();
    // Must come before initialInput, which places the bar with this offset.
    chatViewOffectYHeight_ = isDisPlayBottomView ? 108 : 0;
    setTitle(detailItem.value_or(""));
    notificationCenter();
    initialInput();

    // shared_from_this needs the controller to be owned by a shared_ptr already, which is why this
    // wiring is here and not in the constructor. The handlers hold it weakly so that they do not
    // keep the screen alive.
    std::weak_ptr<BaseCommentKeyBoardVC> weak = std::static_pointer_cast<BaseCommentKeyBoardVC>(shared_from_this());
    fullScreenBtn = std::make_shared<TypingCover>(view()->bounds(), weak);
    fullScreenBtn->setBackgroundColor(Color::clear());
    fullScreenBtn->setHidden(true);
    fullScreenBtn->setAccessibilityLabel("fullScreenBtn");
    fullScreenBtn->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->fullScreenBtnDidTapped();
        },
        ControlEvents::TouchUpInside);
    // Above the content but under the bar, so the bar and its buttons still take touches while the
    // cover is up.
    view()->insertSubviewBelow(fullScreenBtn, chatInputView.get());

    // Called with false when typing begins and true when it ends.
    chatInputView->dissMissKeyBoard = [weak](bool ended) {
        auto self = weak.lock();
        if (!self) return;
        if (self->isDisPlayEmotionOnly) {
            // Kept while a panel stands under the bar; once typing ended with
            // nothing below, the cover goes, so a bubble takes the next tap.
            const bool panelUp = self->bottomShowComponent_ & (kEmotionPanel | kPhotoPanel);
            self->fullScreenBtn->setHidden(ended && !panelUp);
        } else if (!self->emotionViewHaveDisplay) {
            // Left alone while emotionViewHaveDisplay is set: the keyboard then closes only to
            // make room for a panel, and the cover must stay.
            self->fullScreenBtn->setHidden(ended);
        }
        if (!ended) {
            // Counts as a new opening, so an answer to an earlier send will not close the bar
            // under the member.
            self->answered_.opened();
            self->textViewDidBeginEditing();
        }
    };
    chatInputView->sendButton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->sendMessageBtnDidTapped();
        },
        ControlEvents::TouchUpInside);
}

void BaseCommentKeyBoardVC::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    // Text left from the last visit is dropped, unless some was put aside in tempstr_ or the photo
    // panel was up on leaving.
    if (tempstr_.empty() && !keepsTextOnReturn_ && chatInputView) chatInputView->textView->setText("");
    keepsTextOnReturn_ = false;
}

void BaseCommentKeyBoardVC::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    Application::shared()->setStatusBarStyle(StatusBarStyle::LightContent, animated);
}

void BaseCommentKeyBoardVC::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Leaving with the photo panel up is the picker (or the viewer) covering
    // the screen: the typed text stays for the return, as after the first pick.
    keepsTextOnReturn_ = (bottomShowComponent_ & kPhotoPanel) != 0;
    // Must follow the line above, since it clears the bits that keepsTextOnReturn_ is worked out
    // from.
    p_hideBottomComponent();
}

void BaseCommentKeyBoardVC::notificationCenter() {
    std::weak_ptr<BaseCommentKeyBoardVC> weak = std::static_pointer_cast<BaseCommentKeyBoardVC>(shared_from_this());
    observers_.observe(kKeyboardWillShowNotification, [weak](const Notification& n) {
        if (auto self = weak.lock()) self->handleWillShowKeyboard(n);
    });
    observers_.observe(kKeyboardWillHideNotification, [weak](const Notification& n) {
        if (auto self = weak.lock()) self->handleWillHideKeyboard(n);
    });
}

void BaseCommentKeyBoardVC::initialInput() {
    const double width = Screen::size().width;
    const Rect frame{0, Screen::size().height - 108 - hotStatusHeight_ + chatViewOffectYHeight_, width, kBarHeight};
    std::weak_ptr<BaseCommentKeyBoardVC> weak = std::static_pointer_cast<BaseCommentKeyBoardVC>(shared_from_this());
    // The emoticon-only bar gets no handler for the photo panel button.
    if (isDisPlayEmotionOnly) {
        chatInputView = QSMessageInputView::initWithFrame(frame, this, true);
    } else {
        chatInputView = QSMessageInputView::initWithFrame(frame, this);
        chatInputView->showUtilitysbutton->addTarget(
            [weak](Control&) {
                if (auto self = weak.lock()) self->showUtilitys();
            },
            ControlEvents::TouchDown);
    }
    chatInputView->emotionbutton->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->showEmotions();
        },
        ControlEvents::TouchUpInside);
    view()->addSubview(chatInputView);
    inputViewY_ = chatInputView->top();
}

// --- Dismissal -------------------------------------------------------------------------------

void BaseCommentKeyBoardVC::p_hideBottomComponent() {
    // Brings the bar and both panels back to rest. It can run again through handleWillHideKeyboard
    // when the field gives up the keyboard, so the count below is zeroed to post
    // kTalkingNotification once.
    emotionViewHaveDisplay = false;
    if (keyBoardShowCount > 0) {
        NotificationCenter::defaultCenter().post(kTalkingNotification);
        keyBoardShowCount = 0;
    }
    // Cleared before the field resigns, so that handleWillHideKeyboard finds no panel bit and does
    // not lift the bar above a panel that is leaving.
    bottomShowComponent_ = 0;
    if (chatInputView) chatInputView->textView->resignFirstResponder();
    std::weak_ptr<BaseCommentKeyBoardVC> weak = std::static_pointer_cast<BaseCommentKeyBoardVC>(shared_from_this());
    View::animate(kAnimation, [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->ddUtility) self->setPanelY(self->ddUtility->view().get(), self->photoRestY());
        if (self->emotions) self->setPanelY(self->emotions->view().get(), self->emotionRestY());
        self->moveBar(self->barRestY());
    });
    if (chatInputView) inputViewY_ = chatInputView->top();
    // Not posted when a panel button was tapped since the last dismissal. The flag is used up
    // here, so the next dismissal posts unless a button sets it again.
    if (!ddUtilityClick) NotificationCenter::defaultCenter().post(kCommentKeyBoardHaveBackBottomNotification);
    ddUtilityClick = false;
}

void BaseCommentKeyBoardVC::fullScreenBtnDidTapped() {
    // Cleared first, so a touch on the cover counts as a real dismissal and p_hideBottomComponent
    // posts its notification.
    ddUtilityClick = false;
    if (isViewLoaded()) view()->endEditing(true);
    p_hideBottomComponent();
    if (fullScreenBtn) fullScreenBtn->setHidden(true);
    NotificationCenter::defaultCenter().post(kDiyKeyboardWillHideKeyNotification);
}

void BaseCommentKeyBoardVC::setHiddenSendMessageView(bool hidden) {
    if (isViewLoaded() && chatInputView) chatInputView->setHidden(hidden);
}

// --- The keyboard ----------------------------------------------------------------------------

void BaseCommentKeyBoardVC::handleWillShowKeyboard(const Notification& notification) {
    auto info = KeyboardInfo::from(notification);
    if (!info || !chatInputView) return;
    // The end frame is converted into this view's coordinates, because the view need not start at
    // the top of the screen.
    const Rect keyboard = view()->convertRectFrom(info->endFrame, nullptr);
    // Added to the other bits, not put in their place, so a panel already up stays on record
    // beneath the keyboard.
    bottomShowComponent_ |= kKeyboard;
    // The bar sits right on the keyboard: a keyboard top at 343 and a 50-point bar give 293.
    const double top = keyboard.origin.y - chatInputView->height();
    std::weak_ptr<BaseCommentKeyBoardVC> weak = std::static_pointer_cast<BaseCommentKeyBoardVC>(shared_from_this());
    const double width = view()->bounds().size.width;
    View::animate(kAnimation, [weak, top, width] {
        if (auto self = weak.lock()) {
            Rect f = self->chatInputView->frame();
            self->chatInputView->setFrame({0, top, width, f.size.height});
            self->barMovedTo(top);
        }
    });
    inputViewY_ = top;
}

void BaseCommentKeyBoardVC::handleWillHideKeyboard(const Notification&) {
    // Only the keyboard bit goes. If a panel bit is left, the keyboard gave way to that panel and
    // the bar stops above it; otherwise everything returns to rest.
    bottomShowComponent_ &= ~static_cast<unsigned>(kKeyboard);
    if (bottomShowComponent_ & (kPhotoPanel | kEmotionPanel)) {
        const double top = barAbovePanelY();
        std::weak_ptr<BaseCommentKeyBoardVC> weak =
            std::static_pointer_cast<BaseCommentKeyBoardVC>(shared_from_this());
        View::animate(kAnimation, [weak, top] {
            if (auto self = weak.lock()) self->moveBar(top);
        });
        inputViewY_ = top;
    } else {
        p_hideBottomComponent();
    }
}

// The height passed in is not used; the bar's frame already holds the new place.
void BaseCommentKeyBoardVC::viewheightChanged(double) {
    if (!chatInputView) return;
    inputViewY_ = chatInputView->top();
    // The bar grew or shrank upward from where it stands.
    barMovedTo(inputViewY_);
}

// --- The panels ---------------------------------------------------------------------------------

void BaseCommentKeyBoardVC::makeEmotions() {
    emotions = EmotionsViewController::create();
    emotions->view()->setBackgroundColor(Color::darkGray());
    emotions->delegate = this;
    view()->addSubview(emotions->view());
    // Placed under the bar in the view order, so the bar is drawn over the panel where they
    // overlap.
    view()->insertSubviewBelow(emotions->view(), chatInputView.get());
    // On a compact screen the panel starts at its shown place, for example 480 - 211 = 269;
    // elsewhere it starts at rest and is moved up by showEmotions.
    setPanelY(emotions->view().get(), isCompact() ? Screen::size().height - 211 : emotionRestY());
}

void BaseCommentKeyBoardVC::makeUtility() {
    ddUtility = ChatUtilityViewController::create();
    ddUtility->delegate = this;
    addChildViewController(ddUtility);
    // Starts just below the visible area, so it can slide up from there when first shown.
    ddUtility->view()->setFrame({0, view()->bounds().size.height, view()->bounds().size.width, 280});
    view()->addSubview(ddUtility->view());
    view()->insertSubviewBelow(ddUtility->view(), chatInputView.get());
}

// Acts as a toggle and as a switch, depending on what is up now: keyboard to panel, panel off,
// photo panel to this one, or opening from rest. The state is read once into `before`, as the
// branches change it while they run.
void BaseCommentKeyBoardVC::showEmotions() {
    ddUtilityClick = true;
    // True when something was already up, so this is a switch and not an opening; the bar's typing
    // callback uses it to leave the cover alone.
    emotionViewHaveDisplay = (bottomShowComponent_ & (kKeyboard | kEmotionPanel | kPhotoPanel)) != 0;
    fullScreenBtn->setHidden(false);
    chatInputView->textView->setHidden(false);
    if (!emotions) makeEmotions();
    auto weak = std::weak_ptr<BaseCommentKeyBoardVC>(std::static_pointer_cast<BaseCommentKeyBoardVC>(shared_from_this()));
    const unsigned before = bottomShowComponent_;
    if (before & kKeyboard) {
        // Set before the field resigns: handleWillHideKeyboard must find the panel bit, or it
        // would send the bar and the panel to rest.
        bottomShowComponent_ = kEmotionPanel;
        chatInputView->textView->resignFirstResponder();
        // Put in place at once, so the panel already stands there when the keyboard slides away.
        View::performWithoutAnimation([&] {
            setPanelY(emotions->view().get(), emotionShownY());
            if (ddUtility) setPanelY(ddUtility->view().get(), photoRestY());
        });
    } else if (before & kEmotionPanel) {
        if (isDisPlayEmotionOnly)
            chatInputView->textView->becomeFirstResponder();
        else
            chatInputView->textView->resignFirstResponder();
        bottomShowComponent_ &= ~static_cast<unsigned>(kEmotionPanel);
    } else if (before & kPhotoPanel) {
        // The two panels trade places without moving the bar, which already stands at
        // barAbovePanelY for either of them.
        View::performWithoutAnimation([&] {
            if (ddUtility) setPanelY(ddUtility->view().get(), photoRestY());
            setPanelY(emotions->view().get(), emotionShownY());
        });
        bottomShowComponent_ = (bottomShowComponent_ & ~static_cast<unsigned>(kPhotoPanel)) | kEmotionPanel;
    } else {
        // Only the way up from rest counts as an opening here; switching between panels does not.
        answered_.opened();
        bottomShowComponent_ |= kEmotionPanel;
        const double top = barAbovePanelY();
        View::animate(kAnimation, [weak, top] {
            auto self = weak.lock();
            if (!self) return;
            self->moveBar(top);
            self->setPanelY(self->emotions->view().get(), self->emotionShownY());
        });
        inputViewY_ = top;
        if (isDisPlayEmotionOnly) chatInputView->textView->becomeFirstResponder();
    }
}

// The photo panel's counterpart of showEmotions, with the same four cases and the same rule of
// setting the bits before the keyboard goes.
void BaseCommentKeyBoardVC::showUtilitys() {
    ddUtilityClick = true;
    fullScreenBtn->setHidden(false);
    chatInputView->textView->setHidden(false);
    if (!ddUtility) makeUtility();
    auto weak = std::weak_ptr<BaseCommentKeyBoardVC>(std::static_pointer_cast<BaseCommentKeyBoardVC>(shared_from_this()));
    const unsigned before = bottomShowComponent_;
    if (before & kKeyboard) {
        bottomShowComponent_ = kPhotoPanel;
        // The typed text is put aside here, and showPhotoViewWithArr writes it back once photos
        // have been picked.
        tempstr_ = chatInputView->textView->text();
        chatInputView->textView->resignFirstResponder();
        View::performWithoutAnimation([&] {
            setPanelY(ddUtility->view().get(), photoShownY());
            if (emotions) setPanelY(emotions->view().get(), emotionRestY());
        });
        fullScreenBtn->setHidden(false);
    } else if (before & kPhotoPanel) {
        if (tempstr_.empty()) chatInputView->textView->becomeFirstResponder();
        bottomShowComponent_ &= ~static_cast<unsigned>(kPhotoPanel);
    } else if (before & kEmotionPanel) {
        View::performWithoutAnimation([&] {
            setPanelY(emotions->view().get(), emotionRestY());
            setPanelY(ddUtility->view().get(), photoShownY());
        });
        // Swaps one panel bit for the other and leaves the remaining bits as they are.
        bottomShowComponent_ = (bottomShowComponent_ & ~static_cast<unsigned>(kEmotionPanel)) | kPhotoPanel;
    } else {
        answered_.opened();
        bottomShowComponent_ |= kPhotoPanel;
        const double top = barAbovePanelY();
        View::animate(kAnimation, [weak, top] {
            auto self = weak.lock();
            if (!self) return;
            self->setPanelY(self->ddUtility->view().get(), self->photoShownY());
            self->moveBar(top);
        });
        inputViewY_ = top;
    }
}

void BaseCommentKeyBoardVC::showPhotoViewWithArr(const PhotoList& photos) {
    // A null list becomes an empty one, so imageArr can be used without a null check afterwards.
    // An empty list stops here and opens no panel.
    imageArr = photos ? photos : std::make_shared<std::vector<ImagePtr>>();
    if (imageArr->empty()) return;
    // A photo reported while the panel is already up leaves it up: the panel
    // button's toggle is the member's, not the photo's.
    if (!(bottomShowComponent_ & kPhotoPanel) || (bottomShowComponent_ & kKeyboard)) showUtilitys();
    fullScreenBtn->setHidden(false);
    chatInputView->setHidden(false);
    // Only text that was put aside replaces the field's; with nothing in tempstr_ the field keeps
    // what it holds.
    if (!tempstr_.empty()) {
        chatInputView->textView->setText(tempstr_);
        // Given back once: a later send or return must not bring it again.
        tempstr_.clear();
    }
}

// --- Emoticon panel ---------------------------------------------------------------------------

void BaseCommentKeyBoardVC::insertEmojiFace(const std::string& token) {
    // The token goes to the end of the text, wherever the cursor is.
    chatInputView->textView->setText(chatInputView->textView->text() + token);
}

void BaseCommentKeyBoardVC::deleteEmojiFace() {
    chatInputView->textView->setText(EmotionsModule::deleteBackward(chatInputView->textView->text()));
}

// --- Sending ------------------------------------------------------------------------------------

bool BaseCommentKeyBoardVC::sendMessageBtnDidTapped() {
    // Locked before anything else, so a second tap cannot send the same text while the answer is
    // pending. Blank text unlocks it at once and returns false; true tells the caller that there
    // is something to send, and the button then stays locked until sendTextEnd or sendTextFail.
    chatInputView->sendButton->setEnabled(false);
    if (trimWhitespaceAndNewlines(chatInputView->textView->text()).empty()) {
        chatInputView->sendButton->setEnabled(true);
        return false;
    }
    chatInputView->textView->setTextColor(Color::lightGray());
    // Marks the whole text as sent, so that sendTextEnd can take it out and leave what is typed
    // afterwards.
    answered_.sent(*chatInputView->textView);
    return true;
}

bool BaseCommentKeyBoardVC::barOpenedSinceSend() const {
    // Up on the keys (the candidates among them) or on a panel: the member's.
    return chatInputView &&
           answered_.openedSince(bottomShowComponent_ != 0 || chatInputView->textView->isFirstResponder());
}

// For a send that succeeded. The sent text must leave the field before the send title is coloured,
// since the colour follows the text that is left.
void BaseCommentKeyBoardVC::sendTextEnd() {
    auto& text = chatInputView->textView;
    text->setEditable(true);
    text->setTextColor(Color::black());
    answered_.takeSentText(*text);
    // Text put aside before the send must not come back with a later photo.
    tempstr_.clear();
    chatInputView->sendButton->setEnabled(true);
    // Drawn as it acts: what the member typed since the send is sent by the next tap.
    chatInputView->colourSendTitleFromText();
    chatInputView->sendButton->setSelected(false);
    // The bar closes only if it is still the one the text was sent from; one the member has opened
    // again stays up.
    if (!barOpenedSinceSend()) p_hideBottomComponent();
}

// For a send that failed. It unlocks the bar as sendTextEnd does, but the text stays in the field,
// so the next tap can send it again, and tempstr_ is kept.
void BaseCommentKeyBoardVC::sendTextFail() {
    auto& text = chatInputView->textView;
    text->setEditable(true);
    text->setTextColor(Color::black());
    answered_.kept(*text);
    chatInputView->sendButton->setEnabled(true);
    chatInputView->colourSendTitleFromText();
    chatInputView->sendButton->setSelected(false);
    if (!barOpenedSinceSend()) p_hideBottomComponent();
}

}  // namespace kv

/*
 * Builds a modal message screen, lets it answer once, and keeps a process-wide record of what was
 * sent. `viewDidLoad` copies `recipients` and `body` into labels, so both must be filled in before
 * the view loads; `send` reads the fields again when tapped. Both buttons end in `finish`, which
 * lets a single result through per composer. The settings, sent messages and list of visible
 * composers are shared by every instance through `settings()`.
 */
#include "device/MessageComposer.h"

#include <algorithm>

#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace kv {

namespace {

// `visible` owns its composers, so one stays alive from `viewWillAppear` until `viewDidDisappear`
// even if its presenter lets go. `canSend` is only reported by `canSendText`; `send` does not
// consult it.
struct ComposerSettings {
    bool canSend = true;
    bool sendsFail = false;
    std::vector<SentMessage> sent;
    std::vector<std::shared_ptr<MessageComposeViewController>> visible;
};

std::shared_ptr<ComposerSettings> settings() {
    return SharedInstance<ComposerSettings>::get();
}

const Color kTint = Color::rgb(0, 122, 255);

}  // namespace

bool MessageComposeViewController::canSendText() {
    return settings()->canSend;
}

void MessageComposeViewController::setCanSendText(bool can) {
    settings()->canSend = can;
}

void MessageComposeViewController::setSendsFail(bool fail) {
    settings()->sendsFail = fail;
}

std::vector<SentMessage> MessageComposeViewController::sentMessages() {
    return settings()->sent;
}

// Returns a copy, so a caller can loop over it while dismissals change the shared list.
std::vector<std::shared_ptr<MessageComposeViewController>> MessageComposeViewController::visibleComposers() {
    return settings()->visible;
}

MessageComposeViewController::MessageComposeViewController() = default;
MessageComposeViewController::~MessageComposeViewController() = default;

void MessageComposeViewController::viewDidLoad() {
    std::shared_ptr<View> root = view();
    root->setBackgroundColor(Color::white());
    const Rect b = root->bounds();
    auto bar = std::make_shared<View>(Rect(0, 0, b.width(), 64));
    bar->setBackgroundColor(Color::white(0.97));
    bar->setAutoresizingMask(Autoresizing::FlexibleWidth);
    auto title = std::make_shared<Label>(Rect(80, 20, b.width() - 160, 44));
    title->setTextAlignment(TextAlignment::Center);
    title->setFont(Font::boldSystem(17));
    title->setText("新信息");
    bar->addSubview(title);
    // The buttons sit in this controller's own view tree, so a strong capture in their actions
    // would form a cycle and the composer would never be freed.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto addBarButton = [&](const char* text, double x, bool bold, bool (MessageComposeViewController::*act)()) {
        auto button = std::make_shared<Button>(Rect(x, 20, 60, 44), ButtonType::Custom);
        button->setTitle(text);
        button->setTitleColor(kTint);
        if (bold) button->titleLabel()->setFont(Font::boldSystem(17));
        button->addTarget(
            [weak, act](Control&) {
                if (auto self = std::static_pointer_cast<MessageComposeViewController>(weak.lock())) ((*self).*act)();
            },
            ControlEvents::TouchUpInside);
        bar->addSubview(button);
    };
    addBarButton("取消", 8, false, &MessageComposeViewController::cancel);
    // The button is 60 wide, so 68 leaves an 8-point margin: on a 320-point view it spans 252 to
    // 312.
    addBarButton("发送", b.width() - 68, true, &MessageComposeViewController::send);
    root->addSubview(bar);

    auto to = std::make_shared<Label>(Rect(15, 64, b.width() - 30, 44));
    to->setFont(Font::system(15));
    to->setTextColor(Color::rgb(110, 110, 110));
    to->setText("收件人：" + join(recipients, "、"));
    root->addSubview(to);
    auto line = std::make_shared<View>(Rect(0, 108, b.width(), 0.5));
    line->setBackgroundColor(Color::rgb(200, 200, 200));
    root->addSubview(line);

    // The body as the bubble it will become.
    auto bubble = std::make_shared<Label>();
    bubble->setFont(Font::system(16));
    bubble->setTextColor(Color::white());
    bubble->setNumberOfLines(0);
    bubble->setText(body);
    const double maxWidth = b.width() * 0.7;
    // The 24 is the bubble's side padding. On a 320-point view the bubble may be 224 wide, so text
    // wraps at 200; a full-width one then starts at 320 - 200 - 24 - 10 = 86 and ends 10 points
    // from the right edge.
    Size size = bubble->sizeThatFits({maxWidth - 24, kTextUnbounded});
    auto back = std::make_shared<View>(Rect(b.width() - size.width - 24 - 10, 124, size.width + 24, size.height + 16));
    back->setBackgroundColor(Color::rgb(52, 199, 89));
    back->layer()->setCornerRadius(16);
    // Insets of 12 and 8 are half the 24 and 16 added to the bubble's size, which centres the
    // text; change them together.
    bubble->setFrame(Rect(12, 8, size.width, size.height));
    back->addSubview(bubble);
    root->addSubview(back);
}

void MessageComposeViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    auto self = std::static_pointer_cast<MessageComposeViewController>(shared_from_this());
    auto& visible = settings()->visible;
    // A second appearance without a disappearance in between must not list the composer twice.
    if (std::find(visible.begin(), visible.end(), self) == visible.end()) visible.push_back(self);
}

void MessageComposeViewController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    auto self = std::static_pointer_cast<MessageComposeViewController>(shared_from_this());
    // `self` keeps the composer alive through the erase, as the list entry may be its last other
    // owner.
    std::erase(settings()->visible, self);
}

bool MessageComposeViewController::send() {
    // `finish` checks this too, but by then a second tap would already have recorded the message
    // again.
    if (answered_) return false;
    auto s = settings();
    if (s->sendsFail) return finish(MessageComposeResult::Failed);
    // Recorded before `finish`, so a delegate told `Sent` already finds the message in
    // `sentMessages()`.
    s->sent.push_back({recipients, body});
    return finish(MessageComposeResult::Sent);
}

bool MessageComposeViewController::cancel() {
    return finish(MessageComposeResult::Cancelled);
}

bool MessageComposeViewController::finish(MessageComposeResult result) {
    if (answered_) return false;
    // Set before the delegate runs, so a `send` or `cancel` made from inside its callback returns
    // false instead of reporting twice.
    answered_ = true;
    // The delegate may dismiss the composer and drop its last owner; this reference holds it until
    // the method returns.
    std::shared_ptr<ViewController> keep = shared_from_this();
    if (delegate_)
        delegate_->messageComposeViewControllerDidFinishWithResult(*this, result);
    else if (presentingViewController())
        dismissViewControllerAnimated(true);
    return true;
}

}  // namespace kv

/*
 * Builds a box from an optional label and an optional spinner, sizes it against the host view and
 * runs its life through animations and a run loop timer. A text toast fades in, waits out its
 * duration on the timer and fades out; an activity toast has no timer and stays until
 * hideActivity. The toast is the timer's target, so giveWay and the destructor can both call the
 * wait off.
 */
#include "ui/Toast.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Animation.h"
#include "ui/Label.h"
#include "ui/TipLog.h"

namespace kv {

namespace {

constexpr double kPadding = 10;
constexpr double kEdgeGap = 10;

}  // namespace

std::optional<ToastPosition> Toast::positionNamed(std::string_view name) {
    const std::string n = toLower(trimWhitespace(name));
    if (n == "top") return ToastPosition::Top;
    if (n == "center" || n == "centre") return ToastPosition::Center;
    if (n == "bottom") return ToastPosition::Bottom;
    return std::nullopt;
}

Toast::Toast(Private, std::string text, bool withActivity) : text_(std::move(text)) {
    setBackgroundColor(Color(0, 0, 0, 0.8));
    layer()->setCornerRadius(10);
    setUserInteractionEnabled(false);
    if (!text_.empty()) {
        label_ = std::make_shared<Label>();
        label_->setFont(Font::system(16));
        label_->setTextColor(Color::white());
        label_->setNumberOfLines(0);
        label_->setTextAlignment(TextAlignment::Center);
        label_->setText(text_);
        addSubview(label_);
    }
    if (withActivity) {
        spinner_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
        spinner_->startAnimating();
        addSubview(spinner_);
    }
}

Toast::~Toast() {
    RunLoop::main().cancelPerforms(this);
}

// Sizes the box from its contents. In a view 320 wide the text gets at most 0.8 * 320 - 20 = 236,
// so with its padding the box stays within 256, or 80% of the width. The std::max calls keep a
// very narrow view from asking for a negative width.
void Toast::place(View& view, ToastPosition position) {
    position_ = position;
    const Rect area = view.bounds();
    const double maxWidth = area.width() * 0.8 - 2 * kPadding;
    Size text = label_ ? label_->sizeThatFits({std::max(1.0, maxWidth), kTextUnbounded}) : Size{};
    text.width = std::min(text.width, std::max(0.0, maxWidth));
    text.height = std::min(text.height, area.height() * 0.8);
    Size spin = spinner_ ? spinner_->frame().size : Size{};
    const double gap = spinner_ && label_ ? kPadding : 0;
    double width = std::max(text.width, spin.width) + 2 * kPadding;
    double height = spin.height + gap + text.height + 2 * kPadding;
    if (activityOnly_) width = height = 100;

    double cy = area.midY();
    // Measured from the box's centre: adding half the height leaves the top edge kEdgeGap below
    // the top of the view.
    if (position == ToastPosition::Top) cy = area.minY() + kEdgeGap + height / 2;
    if (position == ToastPosition::Bottom) cy = area.maxY() - kEdgeGap - height / 2;
    setFrame(Rect(std::round(area.midX() - width / 2), std::round(cy - height / 2), width, height));
    double y = activityOnly_ ? (height - spin.height) / 2 : kPadding;
    if (spinner_) {
        spinner_->setFrame(Rect(std::round((width - spin.width) / 2), y, spin.width, spin.height));
        y += spin.height + gap;
    }
    if (label_) label_->setFrame(Rect(std::round((width - text.width) / 2), y, text.width, text.height));
}

std::shared_ptr<Toast> Toast::show(View& view, std::string text, double duration, ToastPosition position,
                                   bool withActivity) {
    auto toast = std::make_shared<Toast>(Private{}, std::move(text), withActivity);
    toast->place(view, position);
    // Words already in sight stay in sight: the toast takes their place and
    // its time begins anew.
    const bool replaces = tips::takePlaceOfSameWords(view, *toast);
    view.addSubview(toast);
    toast->setAlpha(replaces ? 1 : 0);
    tip_log::note(toast->text_, toast->label_);
    // The completion and the timer hold the toast weakly, so a long wait does not keep alive a
    // toast that has already left its view.
    std::weak_ptr<View> weak = toast;
    View::animate(
        replaces ? 0 : kFadeDuration, [toast] { toast->setAlpha(1); },
        [weak, duration](bool) {
            auto self = std::static_pointer_cast<Toast>(weak.lock());
            if (!self) return;
            // The wait starts when the fade-in completes, so the duration counts time at full
            // opacity.
            RunLoop::main().performAfter(
                std::max(0.0, duration),
                [weak] {
                    if (auto t = std::static_pointer_cast<Toast>(weak.lock())) t->fadeOut();
                },
                self.get());
        });
    return toast;
}

bool Toast::giveWay() {
    // A toast still fading out has a superview and so counts as in sight; one already removed does
    // not.
    if (!superview()) return false;
    tip_log::noteGoing(label_.get());
    RunLoop::main().cancelPerforms(this);
    removeFromSuperview();
    return true;
}

void Toast::fadeOut() {
    tip_log::noteGoing(label_.get());
    // The animation blocks own the toast, so it lives until the fade ends even if the view lets go
    // of it sooner.
    std::shared_ptr<View> self = shared_from_this();
    View::animate(
        kFadeDuration, [self] { self->setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

std::shared_ptr<Toast> Toast::showActivity(View& view, ToastPosition position) {
    // An activity toast already on the view is handed back where it stands; position counts only
    // for a new one.
    for (auto& t : toastsOn(view)) {
        if (t->activityOnly_) return t;
    }
    auto toast = std::make_shared<Toast>(Private{}, std::string(), true);
    // Set before place(), which reads it to choose the fixed 100 by 100 box and centre the spinner
    // in it.
    toast->activityOnly_ = true;
    toast->place(view, position);
    view.addSubview(toast);
    toast->setAlpha(0);
    View::animate(kFadeDuration, [toast] { toast->setAlpha(1); });
    return toast;
}

void Toast::hideActivity(View& view) {
    for (auto& t : toastsOn(view)) {
        if (t->activityOnly_) t->fadeOut();
    }
}

std::vector<std::shared_ptr<Toast>> Toast::toastsOn(View& view) {
    std::vector<std::shared_ptr<Toast>> out;
    for (const auto& v : view.subviews()) {
        if (auto t = std::dynamic_pointer_cast<Toast>(v)) out.push_back(t);
    }
    return out;
}

}  // namespace kv

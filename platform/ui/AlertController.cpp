/*
 * Lays out an alert or a bottom sheet as a single card, then runs its appearance, its dismissal
 * and the answer to a tap. frameForPresentation calls build, which places the content and records
 * cardSize_, from which the card's frame is made. viewWillAppear puts a backdrop under the card,
 * which must already be in a window, and viewDidDisappear takes it away. A tapped button leads to
 * actionTapped, which dismisses first and leaves the handler to the completion. Controllers on
 * show are kept in a shared list that holds them strongly.
 */
#include "ui/AlertController.h"

#include <cairo.h>

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/Singleton.h"
#include "ui/Animation.h"
#include "ui/Backdrop.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "ui/TextField.h"
#include "ui/Window.h"

namespace kv {

namespace {

constexpr double kSheetMargin = 8;
constexpr double kSheetRow = 57;
constexpr double kSheetRadius = 13;
constexpr double kAlertWidth = 270;
constexpr double kAlertRow = 44;
constexpr double kAlertRadius = 7;
constexpr double kFieldHeight = 25;
const Color kTint = Color::rgb(0, 122, 255);
const Color kDestructive = Color::rgb(255, 59, 48);
const Color kHeaderGrey = Color::rgb(143, 143, 143);
const Color kSeparator = Color::rgb(204, 204, 204);

// Order of appearance, oldest first. The strong references keep a shown controller alive even when
// its presenter's caller has dropped it.
struct ShownAlertControllers {
    std::vector<std::shared_ptr<AlertController>> controllers;
};

}  // namespace

// The card draws its rounded groups and the hairlines between rows; labels,
// fields, buttons and the caller's views lie on it.
class AlertController::Card : public View {
  public:
    // In card coordinates. build clears and refills both lists, so they always match the last
    // layout.
    std::vector<Rect> groups;
    std::vector<std::pair<Point, Point>> lines;
    double radius = kSheetRadius;

    void draw(cairo_t* cr, const Rect&) override {
        for (const Rect& g : groups) {
            addPath(cr, Path::roundedRect(g, radius));
            fillCurrentPath(cr, Color::white(0.97));
        }
        cairo_save(cr);
        cairo_set_source_rgba(cr, kSeparator.r, kSeparator.g, kSeparator.b, 1);
        cairo_set_line_width(cr, 0.5);
        for (const auto& [from, to] : lines) {
            // A stroke 0.5 wide is centred on its path, so moving it down 0.25 makes a horizontal
            // line cover y to y + 0.5 and not straddle the row's edge.
            cairo_move_to(cr, from.x, from.y + 0.25);
            cairo_line_to(cr, to.x, to.y + 0.25);
        }
        cairo_stroke(cr);
        cairo_restore(cr);
    }
};

// --- Actions ------------------------------------------------------------------------------

std::shared_ptr<AlertAction> AlertAction::actionWithTitle(std::string title, AlertActionStyle style,
                                                          Handler handler) {
    auto action = std::make_shared<AlertAction>();
    action->title_ = std::move(title);
    action->style_ = style;
    action->handler_ = std::move(handler);
    return action;
}

void AlertAction::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Before build has made a button there is nothing to lock. The flag alone is stored then, and
    // build copies it to the button.
    if (auto button = button_.lock()) button->setEnabled(enabled);
}

// --- The controller ------------------------------------------------------------------------

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(std::optional<std::string> title,
                                                                           std::optional<std::string> message,
                                                                           AlertControllerStyle preferredStyle) {
    auto controller = std::make_shared<AlertController>();
    controller->title_ = std::move(title);
    controller->message_ = std::move(message);
    controller->style_ = preferredStyle;
    return controller;
}

AlertController::AlertController() = default;

AlertController::~AlertController() = default;

bool AlertController::addAction(std::shared_ptr<AlertAction> action) {
    // Refusing null here lets the rest of the code dereference the entries of actions_ unchecked.
    if (!action) return false;
    if (action->style() == AlertActionStyle::Cancel &&
        std::any_of(actions_.begin(), actions_.end(),
                    [](const auto& a) { return a->style() == AlertActionStyle::Cancel; })) {
        logWarn("AlertController: only one cancel action is allowed; \"" + action->title() + "\" is not added");
        return false;
    }
    actions_.push_back(std::move(action));
    return true;
}

bool AlertController::addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure) {
    if (style_ != AlertControllerStyle::Alert) {
        logWarn("AlertController: text fields are for the alert style only");
        return false;
    }
    auto field = std::make_shared<TextField>();
    field->setFont(Font::system(13));
    field->setBackgroundColor(Color::white());
    field->layer()->setBorderWidth(0.5);
    field->layer()->setBorderColor(kSeparator);
    textFields_.push_back(field);
    // Runs at once, not when the alert is shown, and after the defaults above, so the caller's own
    // font, colour or border wins.
    if (configure) configure(*field);
    return true;
}

std::shared_ptr<Button> AlertController::buttonForAction(const AlertAction& action) const {
    return action.button_.lock();
}

std::vector<std::shared_ptr<AlertController>> AlertController::visibleAlertControllers() {
    return SharedInstance<ShownAlertControllers>::get()->controllers;
}

void AlertController::loadView() {
    // build casts view() to Card without a check, so the view made here must be a Card.
    setView(std::make_shared<Card>());
}

Rect AlertController::frameForPresentation(const Rect& windowBounds) {
    const bool sheet = style_ == AlertControllerStyle::ActionSheet;
    // The height is known only after the layout, so build has to run before cardSize_ is read. In
    // a window 320 wide a sheet is 304 wide, and an alert of 270 starts at x 25.
    build(sheet ? windowBounds.width() - 2 * kSheetMargin : kAlertWidth);
    if (sheet)
        return Rect(windowBounds.minX() + kSheetMargin, windowBounds.maxY() - kSheetMargin - cardSize_.height,
                    cardSize_.width, cardSize_.height);
    return Rect(windowBounds.midX() - cardSize_.width / 2, windowBounds.midY() - cardSize_.height / 2,
                cardSize_.width, cardSize_.height);
}

void AlertController::build(double width) {
    auto card = std::static_pointer_cast<Card>(view());
    // Old labels and buttons go first, so that a second layout doesn't stack copies. Text fields
    // and the caller's views stay on the card, which keeps what was typed.
    for (auto& l : labels_) l->removeFromSuperview();
    for (auto& b : buttons_) b->removeFromSuperview();
    labels_.clear();
    buttons_.clear();
    card->groups.clear();
    card->lines.clear();
    const bool sheet = style_ == AlertControllerStyle::ActionSheet;
    card->radius = sheet ? kSheetRadius : kAlertRadius;
    card->setBackgroundColor(Color::clear());

    // Header: title and message, centred.
    const double pad = sheet ? 14 : 20;
    const double textWidth = width - 32;
    double y = 0;
    // Adds one centred label at the current y and moves y down by its measured height, so the
    // calls must come in reading order.
    auto addText = [&](const std::string& text, const Font& font, const Color& color) {
        auto label = std::make_shared<Label>();
        label->setFont(font);
        label->setTextColor(color);
        label->setTextAlignment(TextAlignment::Center);
        label->setNumberOfLines(0);
        label->setText(text);
        const double h = label->sizeThatFits({textWidth, kTextUnbounded}).height;
        label->setFrame(Rect(16, y, textWidth, h));
        card->insertSubview(label, 0);  // under the caller's views
        labels_.push_back(label);
        y += h;
    };
    const bool hasTitle = title_ && !title_->empty();
    const bool hasMessage = message_ && !message_->empty();
    // An empty string counts as no text. Without title and message y stays 0 and no padding is
    // added. In a sheet, a title 16 high and a message 32 high give 14 + 16 + 2 + 32 + 14 = 78.
    if (hasTitle || hasMessage) {
        y = pad;
        if (hasTitle)
            addText(*title_, sheet ? Font::boldSystem(13) : Font::boldSystem(17),
                    sheet ? kHeaderGrey : Color::black());
        if (hasTitle && hasMessage) y += sheet ? 2 : 4;
        if (hasMessage) addText(*message_, Font::system(13), sheet ? kHeaderGrey : Color::black());
        y += pad;
    }
    for (auto& field : textFields_) {
        field->setFrame(Rect(16, y, width - 32, kFieldHeight));
        // The fields outlive a layout, so on a second pass they are only moved, not added again.
        if (field->superview() != card.get()) card->addSubview(field);
        y += kFieldHeight + 4;
    }
    // Two fields take 2 * 29 + 10 = 68 points.
    if (!textFields_.empty()) y += 10;

    auto makeButton = [&](const std::shared_ptr<AlertAction>& action) {
        auto button = std::make_shared<Button>(ButtonType::Custom);
        button->setTitle(action->title());
        button->setTitleColor(action->style() == AlertActionStyle::Destructive ? kDestructive : kTint);
        button->setTitleColor(Color::rgb(143, 143, 143), ControlState::Disabled);
        const double size = sheet ? 20 : 17;
        button->titleLabel()->setFont(action->style() == AlertActionStyle::Cancel ? Font::boldSystem(size)
                                                                                  : Font::system(size));
        button->setEnabled(action->isEnabled());
        // The controller owns the card and the card its buttons, so a strong capture of the
        // controller would close a cycle. The action is held weakly too, and a tap with either
        // gone does nothing.
        std::weak_ptr<ViewController> weak = weak_from_this();
        std::weak_ptr<AlertAction> weakAction = action;
        button->addTarget(
            [weak, weakAction](Control&) {
                auto self = std::static_pointer_cast<AlertController>(weak.lock());
                auto action = weakAction.lock();
                if (self && action) self->actionTapped(action);
            },
            ControlEvents::TouchUpInside);
        // The link through which setEnabled and buttonForAction find the button. A later layout
        // points it at the new one.
        action->button_ = button;
        buttons_.push_back(button);
        card->addSubview(button);
        return button;
    };

    std::shared_ptr<AlertAction> cancel;
    std::vector<std::shared_ptr<AlertAction>> others;
    // The conditional picks where to store the action: in cancel, or in a new slot at the end of
    // others. addAction lets in one cancel action at most, so cancel is never overwritten.
    for (const auto& a : actions_) (a->style() == AlertActionStyle::Cancel ? cancel : others.emplace_back()) = a;

    if (sheet) {
        for (const auto& action : others) {
            // Without a header the first row starts at y 0 and needs no line above it.
            if (y > 0) card->lines.push_back({{0, y}, {width, y}});
            makeButton(action)->setFrame(Rect(0, y, width, kSheetRow));
            y += kSheetRow;
        }
        // Covers header and other actions together. With a header of 78 and two actions it ends at
        // 78 + 2 * 57 = 192, the cancel group starts at 200 and the card is 257 high. A sheet with
        // only a cancel action has neither this group nor the gap.
        if (y > 0) card->groups.push_back(Rect(0, 0, width, y));
        if (cancel) {
            if (y > 0) y += kSheetMargin;
            card->groups.push_back(Rect(0, y, width, kSheetRow));
            makeButton(cancel)->setFrame(Rect(0, y, width, kSheetRow));
            y += kSheetRow;
        }
    } else {
        std::vector<std::shared_ptr<AlertAction>> order;
        if (cancel && others.size() == 1) {
            order = {cancel, others[0]};  // two side by side, cancel on the left
            card->lines.push_back({{0, y}, {width, y}});
            card->lines.push_back({{width / 2, y}, {width / 2, y + kAlertRow}});
            makeButton(order[0])->setFrame(Rect(0, y, width / 2, kAlertRow));
            makeButton(order[1])->setFrame(Rect(width / 2, y, width / 2, kAlertRow));
            y += kAlertRow;
        } else if (!cancel && others.size() == 2) {
            // Two actions without a cancel also share a row, 135 points each, in the order added.
            card->lines.push_back({{0, y}, {width, y}});
            card->lines.push_back({{width / 2, y}, {width / 2, y + kAlertRow}});
            makeButton(others[0])->setFrame(Rect(0, y, width / 2, kAlertRow));
            makeButton(others[1])->setFrame(Rect(width / 2, y, width / 2, kAlertRow));
            y += kAlertRow;
        } else {
            // Any other number is stacked, with cancel moved to the end wherever it was added.
            // Three actions take 3 * 44 = 132 points.
            order = others;
            if (cancel) order.push_back(cancel);
            for (const auto& action : order) {
                card->lines.push_back({{0, y}, {width, y}});
                makeButton(action)->setFrame(Rect(0, y, width, kAlertRow));
                y += kAlertRow;
            }
        }
        card->groups.push_back(Rect(0, 0, width, y));
    }
    cardSize_ = Size{width, y};
    card->setNeedsDisplay();
}

void AlertController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    std::shared_ptr<AlertController> self = std::static_pointer_cast<AlertController>(shared_from_this());
    auto& shown = SharedInstance<ShownAlertControllers>::get()->controllers;
    // The search keeps a controller from being listed twice if it appears again before it has
    // disappeared.
    if (std::find(shown.begin(), shown.end(), self) == shown.end()) shown.push_back(self);
    const std::shared_ptr<View>& card = view();
    View* window = card->window();
    // Outside a window there is nowhere to put a backdrop, so backdrop_ can still be null when the
    // controller disappears.
    if (!window) return;
    // The dim behind takes every touch that misses the card: nothing behind
    // can be touched, and a tap outside does nothing (as on a phone).
    backdrop_ = std::make_shared<Backdrop>(Color(0, 0, 0, 0.4));
    backdrop_->setFrame(window->bounds());
    window->insertSubviewBelow(backdrop_, card.get());
    if (!animated) return;
    // Read before the card is moved, since this frame is where the slide has to end.
    const Rect end = card->frame();
    auto backdrop = backdrop_;
    backdrop->setAlpha(0);
    if (style_ == AlertControllerStyle::ActionSheet) {
        // Starts with the card's top on the window's bottom edge: with a window 568 high and the
        // card at 303, it is moved down by 265.
        card->setFrame(end.offsetBy(0, window->bounds().maxY() - end.minY()));
        View::animate(kAnimationDuration, [card, backdrop, end] {
            card->setFrame(end);
            backdrop->setAlpha(1);
        });
    } else {
        card->setAlpha(0);
        View::animate(kAnimationDuration, [card, backdrop] {
            card->setAlpha(1);
            backdrop->setAlpha(1);
        });
    }
}

void AlertController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    // Without animation there is nothing to prepare, because viewDidDisappear removes the backdrop
    // in both cases.
    if (!animated) return;
    const std::shared_ptr<View>& card = view();
    auto backdrop = backdrop_;
    View* window = card->window();
    const bool sheet = style_ == AlertControllerStyle::ActionSheet;
    // The same distance as on appearing, worked out from the card's present frame.
    const Rect gone = window ? card->frame().offsetBy(0, window->bounds().maxY() - card->frame().minY())
                             : card->frame();
    View::animate(kAnimationDuration, [card, backdrop, sheet, gone] {
        if (sheet)
            card->setFrame(gone);
        else
            card->setAlpha(0);
        if (backdrop) backdrop->setAlpha(0);
    });
}

void AlertController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    if (backdrop_) backdrop_->removeFromSuperview();
    backdrop_.reset();
    // Holds the controller until the end of this method, as the list may have had the last other
    // reference.
    std::shared_ptr<ViewController> self = shared_from_this();
    std::erase(SharedInstance<ShownAlertControllers>::get()->controllers, self);
}

void AlertController::actionTapped(const std::shared_ptr<AlertAction>& action) {
    // answered_ is set by the first accepted tap and stays set, so further taps while the card is
    // leaving can't run a second handler. A disabled action leaves it unset and the card open.
    if (answered_ || !action->isEnabled()) return;
    answered_ = true;
    // The completion holds the controller and the action, so both last until the handler has run,
    // though the list lets go of the controller earlier. An action without a handler just
    // dismisses.
    std::shared_ptr<ViewController> keep = shared_from_this();
    // The handler runs once the controller is gone, as on the platform.
    dismissViewControllerAnimated(true, [keep, action] {
        if (action->handler_) action->handler_(*action);
    });
}

}  // namespace kv

/*
 * Turns one text field's editing events into calls to two optional listeners: the bar's delegate,
 * and the display that may be attached to the bar. The bar is the field's delegate and its change
 * target. Start of editing activates the display, each change goes through textChanged to place,
 * and the cancel button deactivates it again. The display registers itself through the bar's raw
 * display_ pointer, so its constructor and destructor must keep that pointer in step.
 */
#include "ui/SearchBar.h"

#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/TableView.h"
#include "ui/TypingEnd.h"
#include "ui/ViewController.h"

namespace kv {

namespace {

constexpr double kCancelWidth = 52;
const Color kBarGrey = Color::rgb(201, 201, 206);

}  // namespace

// --- The bar --------------------------------------------------------------------------------

SearchBar::SearchBar() : SearchBar(Rect(0, 0, 320, kHeight)) {}

SearchBar::SearchBar(const Rect& frame) : View(frame) {
    setUp();
}

SearchBar::~SearchBar() {
    // The field is shared through textField() and can outlive the bar, so its pointer back to the
    // bar is cleared here.
    if (field_) field_->setDelegate(nullptr);
}

void SearchBar::setUp() {
    setBackgroundColor(kBarGrey);
    field_ = std::make_shared<TextField>();
    field_->setBackgroundColor(Color::white());
    field_->layer()->setCornerRadius(5);
    field_->setFont(Font::system(14));
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setDelegate(this);
    // The delegate hears the change before the display does, so data it refreshes in
    // searchBarTextDidChange is ready when the display reloads the results table.
    field_->addTarget(
        [this](Control&) {
            if (delegate_) delegate_->searchBarTextDidChange(*this, field_->text());
            if (display_) display_->textChanged();
        },
        ControlEvents::EditingChanged);
    addSubview(field_);
    cancel_ = std::make_shared<Button>(ButtonType::Custom);
    cancel_->setTitle("取消");
    cancel_->setTitleColor(Color::rgb(0, 122, 255));
    cancel_->titleLabel()->setFont(Font::system(16));
    cancel_->setHidden(true);
    cancel_->addTarget([this](Control&) { cancelTapped(); }, ControlEvents::TouchUpInside);
    addSubview(cancel_);
    setNeedsLayout();
}

void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    // The field gives up the button's width only while the button shows. In a bar 320 wide the
    // field then runs from 8 to 260 and the button from 264 to 316; without the button the field
    // runs to 312.
    const double right = showsCancel_ ? kCancelWidth : 0;
    field_->setFrame(Rect(8, 8, bounds().width() - 16 - right, bounds().height() - 16));
    cancel_->setFrame(Rect(bounds().width() - kCancelWidth - 4, 0, kCancelWidth, bounds().height()));
    cancel_->setHidden(!showsCancel_);
}

const std::string& SearchBar::text() const {
    return field_->text();
}

void SearchBar::setText(std::string text) {
    field_->setText(std::move(text));
}

const std::string& SearchBar::placeholder() const {
    return field_->placeholder();
}

void SearchBar::setPlaceholder(std::string placeholder) {
    field_->setPlaceholder(std::move(placeholder));
}

void SearchBar::setShowsCancelButton(bool shows, bool) {
    if (showsCancel_ == shows) return;
    showsCancel_ = shows;
    setNeedsLayout();
    // Applies the new frames at once instead of waiting for the next layout pass.
    layoutIfNeeded();
}

// Focus belongs to the inner field; the bar only passes these three calls on.
bool SearchBar::becomeFirstResponder() {
    return field_->becomeFirstResponder();
}

bool SearchBar::resignFirstResponder() {
    return field_->resignFirstResponder();
}

bool SearchBar::isFirstResponder() const {
    return field_->isFirstResponder();
}

bool SearchBar::textFieldShouldBeginEditing(TextField&) {
    return !delegate_ || delegate_->searchBarShouldBeginEditing(*this);
}

void SearchBar::textFieldDidBeginEditing(TextField&) {
    // The display goes first, so the cancel button and the dim are requested before the delegate
    // hears that editing began. If the search is already active this call does nothing.
    if (display_) display_->setActive(true, true);
    if (delegate_) delegate_->searchBarTextDidBeginEditing(*this);
}

// Leaves the display active on purpose of the search staying open: losing the keyboard does not
// remove the results; setActive(false) does.
void SearchBar::textFieldDidEndEditing(TextField&) {
    if (delegate_) delegate_->searchBarTextDidEndEditing(*this);
}

bool SearchBar::textFieldShouldChangeCharactersInRange(TextField&, Range range, const std::string& replacement) {
    return !delegate_ || delegate_->searchBarShouldChangeTextInRange(*this, range, replacement);
}

bool SearchBar::textFieldShouldReturn(TextField&) {
    if (delegate_) delegate_->searchBarSearchButtonClicked(*this);
    return true;
}

void SearchBar::cancelTapped() {
    // The callbacks below may drop the last outside reference to the bar. This one keeps it alive
    // until the method returns, because display_ is read after the delegate has run.
    std::shared_ptr<View> keep = shared_from_this();
    if (delegate_) delegate_->searchBarCancelButtonClicked(*this);
    if (display_) display_->setActive(false, true);
}

// --- The display ------------------------------------------------------------------------------

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                                                 ViewController& contentsController)
    : bar_(std::move(searchBar)), contents_(contentsController.weak_from_this()) {
    // The bar must not be null. A later display on the same bar takes this pointer over.
    bar_->display_ = this;
    // As the platform's display does: the Search key puts the keyboard away and the results stay.
    endTypingOnReturn(*bar_->textField());
    results_ = std::make_shared<TableView>(TableViewStyle::Plain);
    results_->setBackgroundColor(Color::white());
    dim_ = std::make_shared<View>();
    dim_->setBackgroundColor(Color(0, 0, 0, 0.4));
}

SearchDisplayController::~SearchDisplayController() {
    // Cleared only if it still names this display, so destroying an older display does not detach
    // a newer one from the bar.
    if (bar_->display_ == this) bar_->display_ = nullptr;
    results_->setDataSource(nullptr);
    results_->setDelegate(nullptr);
    results_->removeFromSuperview();
    dim_->removeFromSuperview();
}

void SearchDisplayController::setSearchResultsDataSource(TableViewDataSource* dataSource) {
    results_->setDataSource(dataSource);
}

void SearchDisplayController::setSearchResultsDelegate(TableViewDelegate* delegate) {
    results_->setDelegate(delegate);
}

bool SearchDisplayController::showsResults() const {
    return results_->superview() != nullptr && !results_->isHidden();
}

// The flag changes before any callback, so a nested call with the same value returns at once. On
// the way in the delegate is told before anything shows; on the way out it is told last, when
// text, table and dim are gone.
void SearchDisplayController::setActive(bool active, bool) {
    if (active == active_) return;
    active_ = active;
    if (active) {
        if (delegate_) delegate_->searchDisplayControllerWillBeginSearch(*this);
        bar_->setShowsCancelButton(true);
        place();
        return;
    }
    bar_->setText("");
    bar_->setShowsCancelButton(false);
    bar_->resignFirstResponder();
    results_->removeFromSuperview();
    dim_->removeFromSuperview();
    if (delegate_) delegate_->searchDisplayControllerDidEndSearch(*this);
}

// The dim (no text yet) or the results (some text) cover the screen below the bar.
void SearchDisplayController::place() {
    // The screen is held weakly, so once its controller is gone there is nothing to cover and the
    // call ends here.
    auto contents = contents_.lock();
    if (!contents || !active_) return;
    const std::shared_ptr<View>& screen = contents->view();
    const Rect barInScreen = bar_->convertRectTo(bar_->bounds(), screen.get());
    // With the bar's bottom edge at 108 on a screen 568 high, this covers from 108 down, 460 high.
    // The height stops at 0 if the bar ends below the screen.
    const Rect below(0, barInScreen.maxY(), screen->bounds().width(),
                     std::max(0.0, screen->bounds().height() - barInScreen.maxY()));
    const bool hasText = !bar_->text().empty();
    std::shared_ptr<View> show = hasText ? results_ : dim_;
    std::shared_ptr<View> hide = hasText ? dim_ : results_;
    hide->removeFromSuperview();
    show->setFrame(below);
    // Added only when it is not already there, so typing more letters does not add the same view
    // again.
    if (show->superview() != screen.get()) screen->addSubview(show);
}

// Text arriving while the search is inactive starts it. The table is placed before it reloads, and
// empty text stops early: only the dim shows and the delegate is not asked. Without a delegate
// each non-empty text reloads.
void SearchDisplayController::textChanged() {
    if (!active_) setActive(true);
    place();
    if (bar_->text().empty()) return;
    if (!delegate_ || delegate_->searchDisplayControllerShouldReloadTableForSearchString(*this, bar_->text()))
        results_->reloadData();
}

}  // namespace kv

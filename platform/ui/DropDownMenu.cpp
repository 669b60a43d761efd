/*
 * Shows a title button that unfolds a column of row buttons beneath it. The rows are laid out at
 * their full positions from the start and the view clips to its bounds, so opening and closing
 * change only the frame's height. A tap on a row closes the menu first, then gives the delegate
 * that row's index.
 */
#include "ui/DropDownMenu.h"

#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace kv {

DropDownMenu::DropDownMenu(const Rect& frame, std::string title, std::vector<std::string> items)
    : View(frame), buttonHeight_(frame.height()) {
    setClipsToBounds(true);
    title_ = std::make_shared<Button>(Rect(0, 0, frame.width(), frame.height()), ButtonType::Custom);
    title_->setTitle(std::move(title));
    title_->setTitleColor(Color::white(0.2));
    title_->setBackgroundColor(Color::white(0.96));
    title_->addTarget(
        [this](Control&) {
            if (expanded_) {
                collapse(true);
            } else {
                expand(true);
            }
        },
        ControlEvents::TouchUpInside);
    addSubview(title_);
    // The title must already be a subview here, since each row is inserted below it.
    setItems(std::move(items));
}

void DropDownMenu::setItems(std::vector<std::string> items) {
    for (auto& r : rows_) r->removeFromSuperview();
    rows_.clear();
    items_ = std::move(items);
    const double width = frame().width();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto row = std::make_shared<Button>(
            Rect(0, buttonHeight_ + kRowHeight * static_cast<double>(i), width, kRowHeight),
            ButtonType::Custom);
        row->setTitle(items_[i]);
        row->setTitleColor(Color::white(0.2));
        row->setBackgroundColor(Color::white());
        row->titleLabel()->setFont(Font::system(15));
        const long index = static_cast<long>(i);
        row->addTarget(
            [this, index](Control&) {
                // Keeps the menu alive to the end of the handler, even if the delegate lets go of
                // its last owner.
                std::shared_ptr<View> keep = weak_from_this().lock();
                collapse(true);
                if (delegate_) delegate_->dropDownMenuDidSelectItemAtIndex(*this, index);
            },
            ControlEvents::TouchUpInside);
        rows_.push_back(row);
        insertSubviewBelow(row, title_.get());
    }
    // An open menu fits its new rows at once: three items give buttonHeight_ + 3 * kRowHeight.
    if (expanded_) resize(buttonHeight_ + kRowHeight * static_cast<double>(rows_.size()), false);
}

void DropDownMenu::expand(bool animated) {
    if (expanded_) return;
    // Flips before the frame moves, so expanded_ tells the state being moved to, not a finished
    // animation.
    expanded_ = true;
    resize(buttonHeight_ + kRowHeight * static_cast<double>(rows_.size()), animated);
}

void DropDownMenu::collapse(bool animated) {
    if (!expanded_) return;
    expanded_ = false;
    resize(buttonHeight_, animated);
}

void DropDownMenu::resize(double height, bool animated) {
    Rect f = frame();
    f.size.height = height;
    if (!animated) {
        setFrame(f);
        return;
    }
    // A weak reference, so the animation block does not own the menu and does nothing once it is
    // gone.
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(kAnimationDuration, [weak, f] {
        if (auto self = weak.lock()) self->setFrame(f);
    });
}

}  // namespace kv

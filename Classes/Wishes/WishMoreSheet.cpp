/*
 * Builds the wish menu in one of two looks and turns each choice into a call of the matching
 * handler. show() stores the targets and handlers first, because both looks read them, and then
 * either opens the icon sheet, which answers through the delegate methods, or builds an alert
 * whose closures do the same work. The alert's closures hold the sheet weakly, so the caller has
 * to keep the returned pointer for a choice there to have any effect.
 */
#include "Wishes/WishMoreSheet.h"

#include "Foundation/Tool.h"
#include "ui/AlertController.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/ViewController.h"

namespace kv {

// A sheet still on screen must not call a menu that is gone.
WishMoreSheet::~WishMoreSheet() {
    // show() hands the icon delegate over as a plain pointer, which does not clear itself.
    // iconSheet_ stays null when the alert look was chosen.
    if (iconSheet_) iconSheet_->setIconDelegate(nullptr);
}

std::shared_ptr<WishMoreSheet> WishMoreSheet::show(ViewController& screen, std::vector<ShareTarget> targets,
                                                   Handlers handlers, unsigned systemMajorVersion) {
    // Shared ownership is required: weak_from_this() in showAlert would give an empty pointer for
    // a sheet made any other way, and no choice would arrive.
    auto sheet = std::make_shared<WishMoreSheet>();
    sheet->targets_ = std::move(targets);
    sheet->handlers_ = std::move(handlers);
    if (systemMajorVersion == 0) systemMajorVersion = Tool::DeviceSystemMajorVersion();
    if (systemMajorVersion < 8) {
        // Buttons: "关注" 0, "举报" 1, "取消" last; none drawn as destructive.
        sheet->iconSheet_ = ODActionSheet::initwithIconSheetDelegate(
            sheet.get(), static_cast<std::int32_t>(sheet->targets_.size()), std::string("关注"), std::string("取消"),
            std::string("举报"));
        sheet->iconSheet_->setDestructiveButtonIndex(-1);
        sheet->iconSheet_->setDelegate(sheet);
        sheet->iconSheet_->showInView(*screen.view());
    } else {
        sheet->showAlert(screen);
    }
    return sheet;
}

void WishMoreSheet::showAlert(ViewController& screen) {
    const bool withIcons = !targets_.empty();
    // The twelve line breaks reserve the message area that the grid is laid over. Without targets
    // there is no message and only the actions show.
    alert_ = AlertController::alertControllerWithTitle(
        std::nullopt, withIcons ? std::optional<std::string>(std::string(12, '\n')) : std::nullopt,
        AlertControllerStyle::ActionSheet);
    if (withIcons) {
        auto grid = std::make_shared<ScrollView>(Rect{0, 10, 300, 230});
        grid->setPagingEnabled(true);
        grid->setBackgroundColor(Color::clear());
        grid->setShowsHorizontalScrollIndicator(false);
        grid->setShowsVerticalScrollIndicator(false);
        grid->setBounces(false);
        auto caption = std::make_shared<Label>(Rect{20, 0, 80, 50});
        caption->setText("分享到");
        caption->setBackgroundColor(Color::clear());
        caption->setTag(10);
        grid->addSubview(caption);
        std::weak_ptr<WishMoreSheet> weak = weak_from_this();
        for (std::size_t i = 0; i < targets_.size(); ++i) {
            // Positions 0 to 3 sit at x 10, 80, 150 and 220, so the first row ends at 290 inside
            // the 300 wide grid. Position 4 opens the second row at y 110, right below the first
            // (30 + 80).
            const long position = static_cast<long>(i);
            const Rect frame = position < 4 ? Rect{10.0 + 70.0 * static_cast<double>(position), 30, 70, 80}
                                            : Rect{10, 110, 70, 80};
            auto tile = AlerkCellView::initWithImageName(targets_[i].icon, targets_[i].title, frame);
            tile->index = position;
            tile->setUserInteractionEnabled(true);
            // A strong capture would close a ring: the sheet owns the alert, which owns the grid,
            // the tile and this closure.
            tile->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, position](GestureRecognizer&) {
                if (auto self = weak.lock()) self->DidTapOnItemAtIndex(position);
            }));
            grid->addSubview(tile);
        }
        alert_->view()->addSubview(grid);
    }
    std::weak_ptr<WishMoreSheet> weak = weak_from_this();
    alert_->addAction(AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel));
    alert_->addAction(AlertAction::actionWithTitle("关注", AlertActionStyle::Default, [weak](AlertAction&) {
        if (auto self = weak.lock(); self && self->handlers_.follow) self->handlers_.follow();
    }));
    alert_->addAction(AlertAction::actionWithTitle("举报", AlertActionStyle::Default, [weak](AlertAction&) {
        if (auto self = weak.lock(); self && self->handlers_.report) self->handlers_.report();
    }));
    screen.presentViewController(alert_, true);
}

std::shared_ptr<View> WishMoreSheet::cellForActionAtIndex(long index) {
    auto cell = ODActionSheetCell::init();
    // An index outside the targets still gets a cell, without picture or title.
    if (index >= 0 && static_cast<std::size_t>(index) < targets_.size()) {
        cell->iconView->setImage(Image::named(targets_[static_cast<std::size_t>(index)].icon));
        cell->titleLabel->setText(targets_[static_cast<std::size_t>(index)].title);
    }
    cell->index = index;
    return cell;
}

void WishMoreSheet::DidTapOnItemAtIndex(long index) {
    if (handlers_.share) handlers_.share(index);
}

// The cancel button's index matches neither test, so cancelling calls no handler.
void WishMoreSheet::actionSheetClickedButtonAtIndex(ActionSheet&, long buttonIndex) {
    if (buttonIndex == 0 && handlers_.follow) handlers_.follow();
    if (buttonIndex == 1 && handlers_.report) handlers_.report();
}

}  // namespace kv

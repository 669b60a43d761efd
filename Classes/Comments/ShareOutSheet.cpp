/*
 * Builds a sheet of share targets and, as a separate job, sends an item to a target. The show
 * functions create a ShareOutSheet and hand over to present, which uses an icon sheet below system
 * version 8 and an alert with a grid of tiles from 8 on. A tile's index reaches the caller's tap
 * through DidTapOnItemAtIndex. shareItem and shareItemTo keep no state in the sheet; both end in
 * sendTo, which chooses the channel by icon name.
 */
#include "Comments/ShareOutSheet.h"

#include "Foundation/CUserInfoDTO.h"
#include "Foundation/Tool.h"
#include "Items/ItemModel.h"
#include "Shell/ShareQQ.h"
#include "Shell/ShareView.h"
#include "ui/AlertController.h"
#include "ui/Color.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/ViewController.h"

namespace kv {

// Pairs icons and titles by position and stops at the shorter list. No cache, or an icon value
// that is not an array, gives an empty list.
std::vector<ShareTarget> ShareOutSheet::installedTargets() {
    std::vector<ShareTarget> targets;
    auto cache = CUserInfoDTO::instance();
    if (!cache) return targets;
    const Value icons = cache->isInstallShareAPP();
    const Array titles = cache->installShareAppTitleArr();
    if (!icons.isArray()) return targets;
    const Array& list = icons.asArray();
    for (std::size_t i = 0; i < list.size() && i < titles.size(); ++i)
        targets.push_back({list[i].asString(), titles[i].asString()});
    return targets;
}

// Order and titles come from the table here; the installed list just decides which are present.
// With weixin and weibo installed the result is weibo, then weixin.
std::vector<ShareTarget> ShareOutSheet::installedDetailTargets() {
    static const std::vector<ShareTarget> order = {
        {"pengyouquang", "朋友圈"}, {"weibo", "微博"}, {"weixin", "微信好友"}, {"qqpenguin", "QQ好友"}, {"qzone", "QQ空间"}};
    const auto installed = installedTargets();
    std::vector<ShareTarget> targets;
    for (const auto& target : order) {
        for (const auto& present : installed) {
            if (present.icon == target.icon) targets.push_back(target);
        }
    }
    return targets;
}

// The caller can set count_ to a number other than the size of targets_, so an index past the end
// is possible; it gives a cell without picture or title.
std::shared_ptr<View> ShareOutSheet::cellForActionAtIndex(long index) {
    const auto& targets = targets_;
    auto cell = ODActionSheetCell::init();
    if (index >= 0 && static_cast<std::size_t>(index) < targets.size()) {
        cell->iconView->setImage(Image::named(targets[static_cast<std::size_t>(index)].icon));
        cell->titleLabel->setText(targets[static_cast<std::size_t>(index)].title);
    }
    cell->index = index;
    return cell;
}

void ShareOutSheet::DidTapOnItemAtIndex(long index) {
    if (tap_) tap_(index);
}

// Finds the action by the button's title, not its index, so titles should differ: the first match
// with something to run wins. A title with no action does nothing.
void ShareOutSheet::actionSheetClickedButtonAtIndex(ActionSheet& sheet, long index) {
    const std::string title = sheet.buttonTitleAtIndex(index);
    for (const auto& action : actions_) {
        if (action.title == title && action.run) {
            action.run();
            return;
        }
    }
}

std::shared_ptr<ShareOutSheet> ShareOutSheet::show(ViewController& screen, long itemCount, Tap tap) {
    auto sheet = show(screen, installedTargets(), std::move(tap));
    // Set after the sheet is up, so it changes what numberOfItemsInActionSheet answers from then
    // on, not the tiles of the alert.
    sheet->count_ = itemCount;
    return sheet;
}

std::shared_ptr<ShareOutSheet> ShareOutSheet::show(ViewController& screen, std::vector<ShareTarget> targets, Tap tap,
                                                   std::vector<ShareSheetAction> actions, const std::string& caption) {
    auto sheet = std::make_shared<ShareOutSheet>();
    sheet->actions_ = std::move(actions);
    sheet->caption_ = caption;
    sheet->present(screen, std::move(targets), std::move(tap), false);
    return sheet;
}

std::shared_ptr<ShareOutSheet> ShareOutSheet::show(ViewController& screen, std::vector<ShareTarget> targets, Tap tap,
                                                   bool successShare) {
    auto sheet = std::make_shared<ShareOutSheet>();
    sheet->present(screen, std::move(targets), std::move(tap), successShare);
    return sheet;
}

void ShareOutSheet::present(ViewController& screen, std::vector<ShareTarget> targets, Tap tap, bool successShare) {
    // Throws unless a shared pointer already owns the object, which is why the show functions use
    // make_shared.
    auto sheet = shared_from_this();
    sheet->count_ = static_cast<long>(targets.size());
    sheet->targets_ = targets;
    sheet->tap_ = std::move(tap);
    if (Tool::DeviceSystemMajorVersion() < 8) {
        if (successShare) {
            sheet->iconSheet_ = ODActionSheet::initwithNewIconSheetDelegate(
                sheet.get(), static_cast<std::int32_t>(sheet->count_), std::string(), "取消", std::nullopt);
            sheet->iconSheet_->setIsSuccessShare(true);
            sheet->iconSheet_->showNewInView(*screen.view());
        } else {
            // The first action goes in with the sheet and the rest are added from index 1, so none
            // is listed twice.
            std::optional<std::string> first;
            if (!actions_.empty()) first = actions_.front().title;
            sheet->iconSheet_ = ODActionSheet::initwithIconSheetDelegate(
                sheet.get(), static_cast<std::int32_t>(sheet->count_), std::nullopt, "取消", first);
            for (std::size_t i = 1; i < actions_.size(); ++i) sheet->iconSheet_->addButtonWithTitle(actions_[i].title);
            if (!actions_.empty()) sheet->iconSheet_->setDelegate(weak_from_this());
            sheet->iconSheet_->showInView(*screen.view());
        }
        return;
    }
    // One row of tiles needs less room than two.
    const bool oneRow = targets.size() <= 4;
    // The blank lines of the message make room in the alert for the grid laid over it.
    auto alert = AlertController::alertControllerWithTitle(std::nullopt, std::string(oneRow ? 8 : 12, '\n'),
                                                           AlertControllerStyle::ActionSheet);
    auto grid = std::make_shared<ScrollView>(Rect{0, 10, 300, oneRow ? 130.0 : 230.0});
    grid->setPagingEnabled(true);
    grid->setBackgroundColor(Color::clear());
    grid->setShowsHorizontalScrollIndicator(false);
    grid->setShowsVerticalScrollIndicator(false);
    grid->setBounces(false);
    grid->setScrollEnabled(true);
    auto caption = std::make_shared<Label>(Rect{20, 0, 80, 50});
    caption->setText(caption_);
    caption->setBackgroundColor(Color::clear());
    caption->setTag(kCaptionTag);
    grid->addSubview(caption);
    // This object holds the alert, which holds the tiles, so a shared pointer in their handlers
    // would form a cycle. The caller must therefore keep the result here too: once it is gone, a
    // tile tap does nothing.
    std::weak_ptr<ShareOutSheet> weak = sheet;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The first row has four tiles at x 10, 80, 150 and 220; the fifth, with i = 4, starts the
        // second row at 70 * 4 - 270 = 10.
        const double x = i <= 3 ? 10.0 + 70.0 * static_cast<double>(i) : 70.0 * static_cast<double>(i) - 270;
        const double y = i <= 3 ? 30 : 110;
        auto tile = AlerkCellView::initWithImageName(targets[i].icon, targets[i].title, {x, y, 70, 80});
        tile->index = static_cast<long>(i);
        tile->setUserInteractionEnabled(true);
        const long index = static_cast<long>(i);
        tile->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, index](GestureRecognizer&) {
            if (auto self = weak.lock()) self->DidTapOnItemAtIndex(index);
        }));
        grid->addSubview(tile);
    }
    for (const auto& action : actions_) {
        // Copied into the handler, so the button does not depend on this object still being there.
        auto run = action.run;
        alert->addAction(AlertAction::actionWithTitle(action.title, AlertActionStyle::Default, [run](AlertAction&) {
            if (run) run();
        }));
    }
    alert->addAction(AlertAction::actionWithTitle("取消", AlertActionStyle::Cancel));
    sheet->alert_ = alert;
    alert->view()->addSubview(grid);
    screen.presentViewController(alert, true);
}

// The index counts in installedTargets as it is at this moment. installedDetailTargets has another
// order, so a choice from that list goes through shareItemTo by its icon.
void ShareOutSheet::shareItem(const std::shared_ptr<ItemModel>& item, long index, std::shared_ptr<View>* holder) {
    const auto targets = installedTargets();
    if (!item || index < 0 || static_cast<std::size_t>(index) >= targets.size()) return;
    sendTo(item, targets[static_cast<std::size_t>(index)].icon, holder, false);
}

void ShareOutSheet::shareItemTo(const std::shared_ptr<ItemModel>& item, const std::string& icon,
                                std::shared_ptr<View>* holder) {
    sendTo(item, icon, holder, true);
}

void ShareOutSheet::sendTo(const std::shared_ptr<ItemModel>& item, const std::string& icon,
                           std::shared_ptr<View>* holder, bool reuseBar) {
    if (!item) return;
    if (icon == "qqpenguin") {
        ShareQQ::sharedInstance()->shareToFriends(item);
        return;
    }
    if (icon == "qzone") {
        ShareQQ::sharedInstance()->shareToQzone(item);
        return;
    }
    // A held view that is not a ShareView counts as none and is replaced. The item is handed over
    // when a bar is made, not to a reused one, so a holder should serve one item.
    auto bar = reuseBar && holder && *holder ? std::dynamic_pointer_cast<ShareView>(*holder) : nullptr;
    if (!bar) {
        bar = ShareView::initWithWidth(Screen::size().width, item);
        bar->setHidden(true);
        if (holder) *holder = bar;
    }
    if (icon == "weixin")
        bar->weixiFriendShare();
    else if (icon == "pengyouquang")
        bar->weixiAcrossShare();
    else if (icon == "weibo")
        bar->Share();
}

}  // namespace kv

/*
 * Fills a table cell with a scrolling grid of round avatars, one per item. The constructor makes
 * the scroll view once; setItem can run again on the same cell, because it empties the grid before
 * laying it out anew. A tapped avatar hands its member's details to whatever parentController
 * refers to at that moment, and does nothing if that has gone.
 */
#include "Rewards/RunGameTableViewCell.h"

#include "Items/ItemModel.h"
#include "Rewards/RewardsLook.h"
#include "Shell/UserModel.h"
#include "ui/ImageView.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

RunGameTableViewCell::RunGameTableViewCell(std::string reuseIdentifier)
    : TableViewCell(TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    personScrollView = std::make_shared<ScrollView>(contentView()->bounds());
    personScrollView->setAutoresizingMask(Autoresizing::FlexibleSize);
    personScrollView->setClipsToBounds(true);
    personScrollView->setCanCancelContentTouches(false);
    contentView()->addSubview(personScrollView);
}

void RunGameTableViewCell::setItem(const std::vector<std::shared_ptr<ItemModel>>& items) {
    itemArray = items;
    // Walks a copy of the list, since removeFromSuperview changes the original during the loop.
    for (const auto& old : std::vector<std::shared_ptr<View>>(personScrollView->subviews())) old->removeFromSuperview();
    // Rounds up to whole rows: 11 items give (11 + 4) / 5 = 3 rows, 159 points of content; no
    // items give 0.
    const std::size_t rows = (items.size() + kPerRow - 1) / kPerRow;
    personScrollView->setContentSize({320, kStepY * static_cast<double>(rows)});
    for (std::size_t i = 0; i < items.size(); ++i) {
        // A null item, or one without an owner, still takes its place in the grid, with empty
        // strings as its details.
        const auto owner = items[i] ? items[i]->itemOwner : nullptr;
        const double x = 15 + kStepX * static_cast<double>(i % kPerRow);
        const double y = 10 + kStepY * static_cast<double>(i / kPerRow);
        auto avatar = std::make_shared<ImageView>(Rect{x, y, kSide, kSide});
        avatar->layer()->setCornerRadius(kSide / 2);
        avatar->layer()->setBorderWidth(0);
        avatar->setClipsToBounds(true);
        avatar->setUserInteractionEnabled(true);
        rewards::loadAvatar(avatar, owner ? owner->userImage.value_or("") : std::string());
        const Value member = Value::dictionary({{"userid", owner ? owner->userId().value_or("") : ""},
                                                {"usr_img", owner ? owner->userImage.value_or("") : ""},
                                                {"nickName", owner ? owner->nickName.value_or("") : ""},
                                                {"true_name", owner ? owner->userName().value_or("") : ""}});
        // The cell owns the avatars and so their handlers: a strong capture would keep the cell
        // alive for good.
        std::weak_ptr<View> weak = shared_from_this();
        avatar->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, member](GestureRecognizer&) {
            auto cell = std::static_pointer_cast<RunGameTableViewCell>(weak.lock());
            if (!cell) return;
            if (auto parent = cell->parentController.lock()) parent->gotoCommentPersonalCenter(member);
        }));
        personScrollView->addSubview(avatar);
    }
}

}  // namespace kv

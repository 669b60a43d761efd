#include "Wishes/WishTableListModel.h"

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

WishTableListTableViewCell::WishTableListTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    setBackgroundColor(Color::clear());
    auto card = std::make_shared<View>(Rect{0, 5, 320, kCellHeight - 5});
    card->setBackgroundColor(Color::white());
    card->setUserInteractionEnabled(false);
    contentView()->addSubview(card);
    avatarView = std::make_shared<ImageView>(Rect{15, 18, 44, 44});
    avatarView->layer()->setCornerRadius(22);
    avatarView->layer()->setMasksToBounds(true);
    contentView()->addSubview(avatarView);
    titleLabel = std::make_shared<Label>(Rect{70, 16, 235, 20});
    titleLabel->setFont(Font::named("FZLTXHJW--GB1-0", 15));
    contentView()->addSubview(titleLabel);
    storyLabel = std::make_shared<Label>(Rect{70, 40, 235, 36});
    storyLabel->setFont(Font::named("FZLTXHJW--GB1-0", 12));
    storyLabel->setTextColor(Color::rgb(124, 124, 124));
    storyLabel->setNumberOfLines(2);
    contentView()->addSubview(storyLabel);
    rewardLabel = std::make_shared<Label>(Rect{70, 80, 235, 18});
    rewardLabel->setFont(Font::named("FZLTXHJW--GB1-0", 12));
    rewardLabel->setTextColor(Color::rgb(232, 58, 22));
    contentView()->addSubview(rewardLabel);
}

void WishTableListTableViewCell::setItem(const std::shared_ptr<WishTableListModel>& wish) {
    item = wish;
    if (!wish) return;
    setImageWithURL(avatarView, wish->usr_img, Image::named("default_avatar"));
    titleLabel->setText("心愿：" + wish->title);
    storyLabel->setText(wish->story);
    rewardLabel->setText(wish->true_name + " · 悬赏" + (wish->rewardBean.empty() ? "0" : wish->rewardBean) + "分享豆");
}

}  // namespace kv

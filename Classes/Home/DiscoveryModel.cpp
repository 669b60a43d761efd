#include "Home/DiscoveryModel.h"

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

DiscoveryTableViewCell::DiscoveryTableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    pictureView = std::make_shared<ImageView>(Rect{15, 15, 80, 80});
    pictureView->layer()->setMasksToBounds(true);
    contentView()->addSubview(pictureView);
    titleLabel = std::make_shared<Label>(Rect{105, 14, 200, 20});
    titleLabel->setFont(Font::named("FZLTXHJW--GB1-0", 15));
    contentView()->addSubview(titleLabel);
    contentLabel = std::make_shared<Label>(Rect{105, 38, 200, 36});
    contentLabel->setFont(Font::named("FZLTXHJW--GB1-0", 12));
    contentLabel->setTextColor(Color::rgb(124, 124, 124));
    contentLabel->setNumberOfLines(2);
    contentView()->addSubview(contentLabel);
    countLabel = std::make_shared<Label>(Rect{105, 78, 200, 16});
    countLabel->setFont(Font::named("FZLTXHJW--GB1-0", 11));
    countLabel->setTextColor(Color::rgb(155, 155, 155));
    contentView()->addSubview(countLabel);
}

void DiscoveryTableViewCell::setItem(const std::shared_ptr<DiscoveryModel>& entry) {
    item = entry;
    if (!entry) return;
    const std::string first = entry->imgs.isArray() && !entry->imgs.asArray().empty()
                                  ? entry->imgs.asArray().front().stringValue()
                                  : std::string();
    setImageWithURL(pictureView, first, Image::named("home_cell_image_default"));
    titleLabel->setText(entry->title);
    contentLabel->setText(entry->content);
    countLabel->setText((entry->source.empty() ? std::string() : entry->source + " · ") + "评论 " +
                        (entry->commentNum.empty() ? "0" : entry->commentNum));
}

}  // namespace kv

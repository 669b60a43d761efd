/*
 * Builds and fills the row for one collection record, and picks out which records get a row. The
 * constructor lays out the avatar and four labels once; setEntry then writes a record into them,
 * reading nested values by dotted key path through one helper. The static functions touch no cell,
 * so a table can count its rows before any cell exists.
 */
#include "ItemDetail/RequestDonationSBaseVC.h"

#include "Addresses/ReceiverRegionText.h"
#include "ItemDetail/DetailViews.h"
#include "Items/ItemModel.h"
#include "Items/ItemReadings.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace kv {

namespace {

std::string field(const Value& entry, std::string_view path) {
    return items::readTextOrEmpty(entry.valueForKeyPath(std::string(path)));
}

}  // namespace

// --- The collection row ---------------------------------------------------------------------

RequestDonationSDetailCell::RequestDonationSDetailCell(const std::string& identifier)
    : TableViewCell(TableViewCellStyle::Default, identifier) {
    setSelectionStyle(TableViewCellSelectionStyle::None);
    auto& content = *contentView();
    headImg = std::make_shared<ImageView>(Rect{10, 12, 44, 44});
    // Stands in until the first entry is set.
    headImg->setImage(Image::named("default_avatar"));
    // Round, without a border.
    headImg->layer()->setCornerRadius(22);
    // The corner radius is half of the 44-point side, so clipping cuts the picture to a circle.
    headImg->setClipsToBounds(true);
    content.addSubview(headImg);
    nameLbl = detail_views::addLabel(content, {64, 10, 240, 20}, 15, Color::rgb(51, 51, 51));
    topLbl = detail_views::addLabel(content, {64, 32, 240, 18}, 13, Color::rgb(102, 102, 102));
    phoneLbl = detail_views::addLabel(content, {64, 52, 240, 18}, 13, Color::rgb(102, 102, 102));
    addressLbl = detail_views::addLabel(content, {64, 72, 246, 34}, 13, Color::rgb(102, 102, 102));
    // Two lines share the 34 points from y = 72, ending at 106, inside the fixed row height of
    // 112.
    addressLbl->setNumberOfLines(2);
}

std::string RequestDonationSDetailCell::addressText(const Value& entry) {
    // As every receiver address reads; a missing name is left out.
    return "收件地址:" +
           receiverRegionText(field(entry, "detailAddress.provinceName"), field(entry, "detailAddress.cityName"),
                              field(entry, "detailAddress.districtName")) +
           field(entry, "detailAddress.address");
}

// Cells are reused, so each view is written even when its value is empty; skipping one would leave
// the previous record's text showing.
void RequestDonationSDetailCell::setEntry(const Value& entry) {
    setImageWithURL(headImg, field(entry, "requestUserInfo.usr_img"), Image::named("default_avatar"));
    nameLbl->setText(field(entry, "requestUserInfo.true_name"));
    topLbl->setText("活动主题:" + field(entry, "stuffName"));
    phoneLbl->setText("联系电话:" + field(entry, "tel"));
    addressLbl->setText(addressText(entry));
}

Value RequestDonationSDetailCell::entriesOf(const ItemModel* item) {
    Value list = Value::array();
    // A null item or a non-array value gives an empty list, hence no rows. Row indexes count kept
    // entries only: from dictionary, null, dictionary, row 1 is the third record.
    if (item && item->collectionInfos.isArray())
        for (const Value& entry : item->collectionInfos.asArray())
            if (entry.isDictionary()) list.append(entry);
    return list;
}

}  // namespace kv

#include "ItemDetail/RequestDonationSBaseVC.h"

#include "Foundation/CUserInfoDTO.h"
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
    headImg->setImage(Image::named("default_avatar"));
    // Round, without a border.
    headImg->layer()->setCornerRadius(22);
    headImg->setClipsToBounds(true);
    content.addSubview(headImg);
    nameLbl = detail_views::addLabel(content, {64, 10, 240, 20}, 15, Color::rgb(51, 51, 51));
    topLbl = detail_views::addLabel(content, {64, 32, 240, 18}, 13, Color::rgb(102, 102, 102));
    phoneLbl = detail_views::addLabel(content, {64, 52, 240, 18}, 13, Color::rgb(102, 102, 102));
    addressLbl = detail_views::addLabel(content, {64, 72, 246, 34}, 13, Color::rgb(102, 102, 102));
    addressLbl->setNumberOfLines(2);
}

std::string RequestDonationSDetailCell::addressText(const Value& entry) {
    // The parts run together as the record holds them; a missing one is left out.
    return "收件地址:" + field(entry, "detailAddress.provinceName") + field(entry, "detailAddress.cityName") +
           field(entry, "detailAddress.districtName") + field(entry, "detailAddress.address");
}

void RequestDonationSDetailCell::setEntry(const Value& entry) {
    setImageWithURL(headImg, field(entry, "requestUserInfo.usr_img"), Image::named("default_avatar"));
    nameLbl->setText(field(entry, "requestUserInfo.true_name"));
    topLbl->setText("活动主题:" + field(entry, "stuffName"));
    phoneLbl->setText("联系电话:" + field(entry, "tel"));
    addressLbl->setText(addressText(entry));
}

// --- The screen ------------------------------------------------------------------------------------

void RequestDonationSBaseVC::viewDidLoad() {
    ItemDetailViewController::viewDidLoad();
    detail_views::fitTableAboveBar(*this);
    activityTableView->registerCell(RequestDonationSDetailCell::kIdentifier, [](const std::string& identifier) {
        return std::make_shared<RequestDonationSDetailCell>(identifier);
    });
    // No comment counter on the owner's view.
    commentCountLabel->setHidden(true);
    // A share started from another screen is not this one's to reward.
    if (auto cache = CUserInfoDTO::instance()) cache->clearShareDic();
}

void RequestDonationSBaseVC::refreshData() {
    refreshItemInfo();
    refreshComments();
}

void RequestDonationSBaseVC::reloadData() {
    ItemDetailViewController::reloadData();
    commentCountLabel->setHidden(true);
}

Value RequestDonationSBaseVC::collectionEntries() const {
    Value list = Value::array();
    if (itemModel && itemModel->collectionInfos.isArray())
        for (const Value& entry : itemModel->collectionInfos.asArray())
            if (entry.isDictionary()) list.append(entry);
    return list;
}

long RequestDonationSBaseVC::numberOfRows(TableView& table, long section) {
    if (section == kCollectionSection) return static_cast<long>(collectionEntries().size());
    return ItemDetailViewController::numberOfRows(table, section);
}

double RequestDonationSBaseVC::heightForRow(TableView& table, const IndexPath& path) {
    if (path.section == kCollectionSection) return RequestDonationSDetailCell::kHeight;
    return ItemDetailViewController::heightForRow(table, path);
}

std::shared_ptr<TableViewCell> RequestDonationSBaseVC::cellForRow(TableView& table, const IndexPath& path) {
    if (path.section != kCollectionSection) return ItemDetailViewController::cellForRow(table, path);
    auto cell = std::static_pointer_cast<RequestDonationSDetailCell>(
        table.dequeueReusableCell(RequestDonationSDetailCell::kIdentifier));
    const Value entries = collectionEntries();
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < entries.size())
        cell->setEntry(entries[static_cast<std::size_t>(path.row)]);
    return cell;
}

void RequestDonationSBaseVC::didSelectRow(TableView& table, const IndexPath& path) {
    if (path.section == kCollectionSection) {
        table.deselectRow(path, false);
        return;
    }
    ItemDetailViewController::didSelectRow(table, path);
}

}  // namespace kv

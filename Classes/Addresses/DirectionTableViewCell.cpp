#include "Addresses/DirectionTableViewCell.h"

#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

std::shared_ptr<Button> smallButton(const Rect& frame, const std::string& title, const Color& color) {
    auto button = std::make_shared<Button>(frame);
    button->setTitle(title);
    button->setTitleColor(color);
    button->titleLabel()->setFont(Font::named(kFontName, 13));
    button->layer()->setBorderWidth(0.5);
    button->layer()->setBorderColor(Color::rgb(210, 200, 190));
    button->layer()->setCornerRadius(3);
    return button;
}

}  // namespace

std::shared_ptr<DirectionTableViewCell> DirectionTableViewCell::DirectionTableViewCellNib() {
    auto cell = std::make_shared<DirectionTableViewCell>();
    cell->build();
    return cell;
}

DirectionTableViewCell::DirectionTableViewCell() : TableViewCell(TableViewCellStyle::Default, kIdentifier) {}

void DirectionTableViewCell::build() {
    setFrame(Rect{0, 0, 320, kCellHeight});
    setBackgroundColor(Color::clear());
    setSelectionStyle(TableViewCellSelectionStyle::None);
    auto card = std::make_shared<View>(Rect{10, 8, 300, kCellHeight - 8});
    card->setBackgroundColor(Color::white());
    card->layer()->setCornerRadius(3);
    contentView()->addSubview(card);

    nameLabel = std::make_shared<Label>(Rect{12, 8, 150, 22});
    nameLabel->setFont(Font::boldSystem(15));
    phoneLabel = std::make_shared<Label>(Rect{160, 8, 128, 22});
    phoneLabel->setFont(Font::named(kFontName, 14));
    phoneLabel->setTextAlignment(TextAlignment::Right);
    addressLabel = std::make_shared<Label>(Rect{12, 32, 276, 36});
    addressLabel->setFont(Font::named(kFontName, 13));
    addressLabel->setTextColor(Color::rgb(110, 110, 110));
    addressLabel->setNumberOfLines(2);
    auto line = std::make_shared<View>(Rect{12, 72, 276, 0.5});
    line->setBackgroundColor(Color::rgb(230, 225, 220));

    defaultButton = std::make_shared<Button>(Rect{6, 78, 110, 26});
    defaultButton->titleLabel()->setFont(Font::named(kFontName, 13));
    defaultButton->setImage(Image::named("regist_check_box"));
    defaultButton->setImage(Image::named("regist_check_box_selected"), ControlState::Selected);
    defaultButton->setTitle("设为默认");
    defaultButton->setTitle("默认地址", ControlState::Selected);
    defaultButton->setTitleColor(Color::rgb(100, 100, 100));
    defaultButton->setTitleColor(Color::rgb(232, 58, 22), ControlState::Selected);
    editButton = smallButton(Rect{176, 78, 52, 24}, "编辑", Color::rgb(80, 80, 80));
    deleteButton = smallButton(Rect{236, 78, 52, 24}, "删除", Color::rgb(232, 58, 22));

    auto report = [this](void (DirectionCellDelegate::*callback)(const IndexPath&)) {
        return [this, callback](Control&) {
            if (delegate_) (delegate_->*callback)(indexPath_);
        };
    };
    defaultButton->addTarget(report(&DirectionCellDelegate::cellSetDefaultAddressWithIndex), ControlEvents::TouchUpInside);
    editButton->addTarget(report(&DirectionCellDelegate::cellEditDirectionCellWithIndex), ControlEvents::TouchUpInside);
    deleteButton->addTarget(report(&DirectionCellDelegate::cellDeleteDirectionCellWithIndex), ControlEvents::TouchUpInside);
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{nameLabel, phoneLabel, addressLabel, line,
                                                                       defaultButton, editButton, deleteButton})
        card->addSubview(v);
}

void DirectionTableViewCell::setDirectionModel(const std::shared_ptr<DirectionModel>& model) {
    if (!model) return;
    nameLabel->setText(model->directionRealName);
    phoneLabel->setText(model->directionPhone);
    const ItemAddressModel& a = *model->addressModel;
    addressLabel->setText(a.provinceName + a.cityName + a.districtName + " " + a.address);
}

void DirectionTableViewCell::setChecked(bool checked) {
    defaultButton->setSelected(checked);
}

}  // namespace kv

/*
 * Draws one row of the address list: a card with name and phone, a two-line address, a default
 * mark and the edit and delete buttons. The views are created once in build, and setDirectionModel
 * then fills them for an entry. setChecked goes over the default mark again and also sets the
 * colours, so the later of the two calls decides what the mark shows. Taps are not handled here
 * but passed to the delegate with the row's index path.
 */
#include "Addresses/DirectionTableViewCell.h"

#include "Addresses/HandOverLook.h"

#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
const Color kDefaultTint = Color::rgb(223, 230, 250);

std::shared_ptr<Button> rowButton(const Rect& frame, const std::string& title, const Color& color) {
    auto button = std::make_shared<Button>(frame);
    button->setTitle(title);
    button->setTitleColor(color);
    button->titleLabel()->setFont(Font::named(kFontName, 13));
    return button;
}

}  // namespace

// Cells should be made through this function. The constructor creates no subviews, and the fill
// methods use the labels without checking that they exist.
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
    setBackgroundView(std::make_shared<View>(Rect{0, 0, 320, kCellHeight}));
    // The card leaves 10 points on each side of the 320 wide row (10 + 300 + 10) and 8 above,
    // which makes the gap between rows.
    directionCellView = std::make_shared<View>(Rect{10, 8, 300, kCellHeight - 8});
    directionCellView->setBackgroundColor(Color::white());
    directionCellView->layer()->setCornerRadius(3);
    contentView()->addSubview(directionCellView);

    userNameLabel = std::make_shared<Label>(Rect{12, 8, 0, 22});
    userPhoneNumberLabel = std::make_shared<Label>(Rect{12, 8, 276, 22});
    userPhoneNumberLabel->setFont(Font::boldSystem(15));
    userDirection = std::make_shared<MarkupLabel>(Rect{12, 32, kDirectionWidth, 38});
    auto line = std::make_shared<View>(Rect{12, 74, 276, 0.5});
    line->setBackgroundColor(Color::rgb(230, 225, 220));

    // The image spans x 12 to 32 and the label x 36 to 116, both inside y 81 to 107. The untitled
    // button below covers x 6 to 116 and y 78 to 110, so a tap on either one lands on it. Moving
    // one of the three means moving the others.
    directionDefaultImV = std::make_shared<ImageView>(Rect{12, 84, 20, 20});
    directionDefault = std::make_shared<Label>(Rect{36, 81, 80, 26});
    directionDefault->setFont(Font::named(kFontName, 13));
    directionDefault->setTextColor(Color::rgb(100, 100, 100));
    // The whole mark, image and title, is the default button.
    directionDefaultBt = rowButton(Rect{6, 78, 110, 32}, "", Color::rgb(100, 100, 100));
    editDirectionButton = rowButton(Rect{176, 78, 52, 32}, "编辑", Color::rgb(80, 80, 80));
    directionDeleteImv = std::make_shared<ImageView>(Rect{0, 0, 0, 0});
    directionDeleteBt = rowButton(Rect{236, 78, 52, 32}, "删除", Color::rgb(232, 58, 22));

    // Makes the tap handler for a button. It captures the cell as a plain pointer, because a
    // shared one would form a cycle: the cell owns the button and the button owns the handler.
    auto report = [this](void (DirectionCellDelegate::*callback)(const IndexPath&), bool holdsButton) {
        return [this, callback, holdsButton](Control& sender) {
            // A button that asks the list to change the book is off until the list returns.
            if (holdsButton) sender.setEnabled(false);
            // The index path is read at the time of the tap, not when the handler is made, so a
            // cell reused for another row reports its current one. Without a delegate the tap does
            // nothing.
            if (delegate_) (delegate_->*callback)(indexPath_);
            if (holdsButton) sender.setEnabled(true);
        };
    };
    directionDefaultBt->addTarget(report(&DirectionCellDelegate::cellSetDefaultAddressWithIndex, true),
                                  ControlEvents::TouchUpInside);
    editDirectionButton->addTarget(report(&DirectionCellDelegate::cellEditDirectionCellWithIndex, false),
                                   ControlEvents::TouchUpInside);
    directionDeleteBt->addTarget(report(&DirectionCellDelegate::cellDeleteDirectionCellWithIndex, true),
                                 ControlEvents::TouchUpInside);
    // The default button comes after the image and label it covers, so that it lies above them;
    // keep that order.
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             userNameLabel, userPhoneNumberLabel, userDirection, line, directionDefaultImV, directionDefault,
             directionDefaultBt, editDirectionButton, directionDeleteImv, directionDeleteBt})
        directionCellView->addSubview(v);
}

std::string DirectionTableViewCell::directionMarkup(const DirectionModel& entry) {
    // Stands in when the entry has no address model, so the text below can be built without null
    // checks.
    const ItemAddressModel empty;
    const ItemAddressModel& a = entry.addressModel ? *entry.addressModel : empty;
    // Two lines in the row, each cut to its width: a long address ends in "…".
    const auto line = [](const std::string& text) {
        // The text is cut first and escaped afterwards. The other way round, escape sequences
        // would count towards the width and could be cut in the middle. The font size here has to
        // match the size=14 in the markup, or the cut would not fit the drawn text.
        return MarkupLabel::escape(handover::fitOnOneLine(text, Font::system(14), kDirectionWidth - 4));
    };
    // A city that is its own province is named once: "北京", "北京", "朝阳区" gives "北京市朝阳区", while "广东",
    // "深圳", "南山区" gives "广东省深圳市南山区". The province and city names are expected without their "省"
    // and "市", which are added here.
    const std::string region = a.provinceName == a.cityName ? a.cityName + "市" + a.districtName
                                                            : a.provinceName + "省" + a.cityName + "市" + a.districtName;
    return "<font size=14 color='#000000'>" + line(region) + "\n" + line(a.address) + "</font>";
}

// A null model leaves the row showing what it had. Name and phone share one label, with three
// spaces between them. Colours are not set here, so a reused cell keeps its tint until setChecked
// is called.
void DirectionTableViewCell::setDirectionModel(const std::shared_ptr<DirectionModel>& model) {
    if (!model) return;
    userPhoneNumberLabel->setText(model->directionRealName + "   " + model->directionPhone);
    userDirection->setText(directionMarkup(*model));
    directionDefault->setText(model->directionFlag ? "默认地址" : "设为默认");
    // "choose_selectUp @2x.png" and "choose_selectUp" are the one image.
    directionDefaultImV->setImage(Image::named(model->directionFlag ? "choose_select" : "choose_selectUp"));
}

// Sets both states in full, so a reused cell loses the tint and red text of its previous row when
// called with false. It changes only the look and setDefaultBool; the model's directionFlag is
// neither read nor written.
void DirectionTableViewCell::setChecked(bool checked) {
    setDefaultBool = checked;
    directionDefault->setText(checked ? "默认地址" : "设为默认");
    directionDefault->setTextColor(checked ? Color::rgb(232, 58, 22) : Color::rgb(100, 100, 100));
    directionDefaultImV->setImage(Image::named(checked ? "choose_select" : "choose_selectUp"));
    // The strip around the card and the card itself get the same colour, so a checked row is
    // tinted across its whole width.
    if (auto background = backgroundView()) background->setBackgroundColor(checked ? kDefaultTint : Color::white());
    directionCellView->setBackgroundColor(checked ? kDefaultTint : Color::white());
}

}  // namespace kv

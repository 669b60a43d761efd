/*
 * Builds two read-only receiver pages on one shared layout. Each page turns its own record into a
 * text of name, phone and address plus two flags, and layOutReceiverPage measures that text and
 * stacks the delivery and payer lines under it. The receiver label is made on first request and
 * kept, so asking for it before the view loads gives the same label. A page opened without its
 * record still loads, with blank texts in place of the details.
 */
#include "Addresses/MoreExhibitionDonationsAddressViewController.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/NullHandle.h"
#include "Items/ItemModel.h"
#include "Items/ShareApplicantModels.h"
#include "Shell/UserModel.h"
#include "ui/Font.h"
#include "ui/Label.h"

namespace kv {

namespace {

// A value that is still no string after getRealString reads as "", so missing keys can go straight
// into the joined address.
std::string text(const Value& v) {
    const Value real = getRealString(v);
    return real.isString() ? real.asString() : "";
}

// An absent text is read like an empty one, so callers just compare the result with the one code
// they look for.
int number(const std::optional<std::string>& t) { return Value(t.value_or("")).intValue(); }

}  // namespace

std::shared_ptr<Label> makeAddressLabel() {
    // The 270 by 180 frame is only the space offered to the text; layOutReceiverPage replaces it
    // with the measured size.
    auto label = std::make_shared<Label>(Rect{26, 48, 270, 180});
    label->setNumberOfLines(0);
    label->setFont(Font::system(14));
    label->setTextColor(Color::darkGray());
    label->setLineBreakMode(LineBreakMode::WordWrap);
    return label;
}

void layOutReceiverPage(ViewController& page, Label& label, const std::string& receiverText, bool faceToFace,
                        bool senderPays, std::shared_ptr<Label>& deliveryWay, std::shared_ptr<Label>& whoPay) {
    page.setTitle("收件信息");
    page.view()->setBackgroundColor(Color::white());
    label.setText(receiverText);
    // Measured after setText, because the two lines below are placed from the fitted height. A
    // label at y 48 that fits in 60 points ends at 108, which puts the delivery line at 123 and
    // the payer line at 148.
    const Size fits = label.sizeThatFits(label.frame().size);
    label.setFrame(Rect{label.frame().origin.x, label.frame().origin.y, fits.width, fits.height});
    deliveryWay = std::make_shared<Label>(Rect{label.frame().origin.x, label.frame().maxY() + 15, 270, 20});
    deliveryWay->setFont(Font::system(14));
    deliveryWay->setTextColor(Color::black());
    deliveryWay->setText(std::string("配送方式：") + (faceToFace ? "当面送出" : "Velkor速运"));
    // Face to face wins over senderPays: there is no carriage then, so the payer flag is not
    // looked at.
    whoPay = std::make_shared<Label>(Rect{deliveryWay->frame().origin.x, deliveryWay->frame().maxY() + 5, 270, 20});
    whoPay->setFont(Font::system(14));
    whoPay->setTextColor(Color::black());
    // The record's mapping: "2" the sender pays, anything else the receiver.
    whoPay->setText(std::string("运费承担：") + (faceToFace ? "无" : senderPays ? "寄付" : "到付"));
    page.view()->addSubview(deliveryWay);
    page.view()->addSubview(whoPay);
}

std::shared_ptr<MoreExhibitionDonationsAddressViewController>
MoreExhibitionDonationsAddressViewController::initWithSuccessfulItem(std::shared_ptr<MoreShareModel> item) {
    auto page = std::make_shared<MoreExhibitionDonationsAddressViewController>();
    page->moreItemModel = std::move(item);
    return page;
}

const std::shared_ptr<Label>& MoreExhibitionDonationsAddressViewController::receiverAddressLabel() {
    if (!receiverAddressLabel_) receiverAddressLabel_ = makeAddressLabel();
    return receiverAddressLabel_;
}

void MoreExhibitionDonationsAddressViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto& label = receiverAddressLabel();
    view()->addSubview(label);
    // Stands in for a missing record. It has to live as long as m, which may refer to it.
    const MoreShareModel empty;
    const MoreShareModel& m = moreItemModel ? *moreItemModel : empty;
    const Value& d = m.detailAddress;
    // Both city entries, as the service fills either.
    const std::string address =
        receiverRegionText(text(d["provinceName"]), text(d["positionCityName"]), text(d["cityName"]), text(d["districtName"])) +
        text(d["address"]);
    layOutReceiverPage(*this, *label, m.name.value_or("") + "   " + m.tel.value_or("") + "\n" + address,
                       number(m.isOrder) == 1, number(m.whoPays) == 2, deliveryWayLabel, whoPayLabel);
}

std::shared_ptr<MoreExhibitionSuccessViewController> MoreExhibitionSuccessViewController::initWithDonSuccessfulItem(
    std::shared_ptr<ItemModel> item) {
    auto page = std::make_shared<MoreExhibitionSuccessViewController>();
    page->itemModel = std::move(item);
    return page;
}

const std::shared_ptr<Label>& MoreExhibitionSuccessViewController::receiverAddressLabel() {
    if (!receiverAddressLabel_) receiverAddressLabel_ = makeAddressLabel();
    return receiverAddressLabel_;
}

void MoreExhibitionSuccessViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    auto& label = receiverAddressLabel();
    view()->addSubview(label);
    // These stay blank without an itemModel. The delivery mode comes from isOrder, which is read
    // once here, so setIsOrder has no effect on a page already laid out.
    std::string name, phone, address;
    bool senderPays = false;
    if (itemModel) {
        name = itemModel->itemOwner ? itemModel->itemOwner->userName().value_or("") : "";
        phone = itemModel->contactPhone.value_or("");
        if (const auto& a = itemModel->addressModel)
            // The located city as well, unless it repeats the city.
            address = receiverRegionText(a->provinceName, a->positionCityName, a->cityName, a->districtName) + a->address;
        senderPays = number(itemModel->whoPays) == 2;
    }
    layOutReceiverPage(*this, *label, name + "   " + phone + "\n" + address, isOrder, senderPays, deliveryWayLabel,
                       whoPayLabel);
}

}  // namespace kv

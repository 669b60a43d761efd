#include "Addresses/MoreExhibitionDonationsAddressViewController.h"

#include "Foundation/NullHandle.h"
#include "Items/ShareApplicantModels.h"
#include "ui/Font.h"
#include "ui/Label.h"

namespace kv {

namespace {

std::string text(const Value& v) {
    const Value real = getRealString(v);
    return real.isString() ? real.asString() : "";
}

int number(const std::optional<std::string>& t) { return Value(t.value_or("")).intValue(); }

}  // namespace

std::shared_ptr<MoreExhibitionDonationsAddressViewController>
MoreExhibitionDonationsAddressViewController::initWithSuccessfulItem(std::shared_ptr<MoreShareModel> item) {
    auto page = std::make_shared<MoreExhibitionDonationsAddressViewController>();
    page->moreItemModel = std::move(item);
    return page;
}

const std::shared_ptr<Label>& MoreExhibitionDonationsAddressViewController::receiverAddressLabel() {
    if (!receiverAddressLabel_) {
        receiverAddressLabel_ = std::make_shared<Label>(Rect{26, 48, 270, 180});
        receiverAddressLabel_->setNumberOfLines(0);
        receiverAddressLabel_->setFont(Font::system(14));
        receiverAddressLabel_->setTextColor(Color::darkGray());
        receiverAddressLabel_->setLineBreakMode(LineBreakMode::WordWrap);
    }
    return receiverAddressLabel_;
}

void MoreExhibitionDonationsAddressViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("收件信息");
    view()->setBackgroundColor(Color::white());
    auto& label = receiverAddressLabel();
    view()->addSubview(label);
    const MoreShareModel empty;
    const MoreShareModel& m = moreItemModel ? *moreItemModel : empty;
    const Value& d = m.detailAddress;
    // Both city entries, as the service fills either.
    const std::string address = text(d["provinceName"]) + text(d["positionCityName"]) + text(d["cityName"]) +
                                text(d["districtName"]) + text(d["address"]);
    label->setText(m.name.value_or("") + "   " + m.tel.value_or("") + "\n" + address);
    const Size fits = label->sizeThatFits(label->frame().size);
    label->setFrame(Rect{label->frame().origin.x, label->frame().origin.y, fits.width, fits.height});

    const bool faceToFace = number(m.isOrder) == 1;
    deliveryWayLabel = std::make_shared<Label>(Rect{label->frame().origin.x, label->frame().maxY() + 15, 270, 20});
    deliveryWayLabel->setFont(Font::system(14));
    deliveryWayLabel->setText(std::string("配送方式：") + (faceToFace ? "当面送出" : "Velkor速运"));
    whoPayLabel = std::make_shared<Label>(Rect{deliveryWayLabel->frame().origin.x, deliveryWayLabel->frame().maxY() + 5, 270, 20});
    whoPayLabel->setFont(Font::system(14));
    whoPayLabel->setText(std::string("运费承担：") + (faceToFace ? "无" : number(m.whoPays) == 2 ? "寄付" : "到付"));
    view()->addSubview(deliveryWayLabel);
    view()->addSubview(whoPayLabel);
}

}  // namespace kv

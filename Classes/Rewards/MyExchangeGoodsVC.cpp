/*
 * Lists what the member has obtained, coupon groups first and exchanged goods after them, in one
 * strip fed by a single request in viewDidLoad. The answer fills exchangeArray, whose entries are
 * one of two types, and each picture gets the tap handler for its type. A group goes through
 * saveDict to gotoTheNextPage, which opens the coupon page; a goods item goes through modelToDict
 * to imageRotating, which fills the panel under the strip. The handlers keep these dictionaries,
 * not the models, so the keys written and read must match.
 */
#include "Rewards/MyExchangeGoodsVC.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Rewards/ExchangeModel.h"
#include "Rewards/MyCouponVC.h"
#include "Rewards/RewardsLook.h"
#include "foundation/Text.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"

namespace kv {

namespace {

// A panel line: "key" of the dictionary, a missing or null value as empty.
std::string line(const Value& dictionary, const char* key) { return getRealString(dictionary[key]).stringValue(); }

std::shared_ptr<Label> panelLabel(View& panel, const Rect& frame, double size) {
    auto label = rewards::label(frame, size, Color::rgb(51, 51, 51));
    panel.addSubview(label);
    return label;
}

}  // namespace

// gotoTheNextPage reads these six keys back to set up the coupon page; a key renamed here alone
// would reach that page as an empty string.
Value MyExchangeGoodsVC::saveDict(const ExtGoodsListModel& group) {
    return Value::dictionary({{"count", group.count},
                              {"delUrl", group.delUrl},
                              {"img", group.img},
                              {"isCall", group.isCall},
                              {"url", group.url},
                              {"name", group.name}});
}

Value MyExchangeGoodsVC::modelToDict(const ExchangeModel& goods) {
    const Value& record = goods.mGoodsDict;
    // Stays empty for goods without an addressModel. The parts are joined without separators; an
    // address of 40 UTF-16 units passes unchanged, while one of 45 is cut to at most 37 and gets
    // three dots, so it is no longer than 40 again.
    std::string address;
    if (goods.addressModel) {
        const ItemAddressModel& a = *goods.addressModel;
        address = a.provinceName + a.cityName + a.districtName + a.address;
    }
    // Whole characters: a long address keeps its first 37 and says it goes on.
    if (utf16Length(address) > 40) address = cutToUtf16Length(address, 37) + "...";
    // A record that isn't a dictionary counts as not sent, since that check comes before isOrder
    // is read.
    return Value::dictionary({{"id", line(record, "id")},
                              {"isOrder", record.isDictionary() && record["isOrder"].boolValue() ? "是" : "否"},
                              {"name", line(record, "name")},
                              {"address", address}});
}

void MyExchangeGoodsVC::viewDidLoad() {
    setTitle("我的兑换");
    view()->setBackgroundColor(rewards::pageBackground());
    const Rect bounds = view()->bounds();
    myExchangeScrollView = std::make_shared<ScrollView>(Rect{0, 20, bounds.size.width, 65});
    myExchangeScrollView->setBackgroundColor(Color::white());
    view()->addSubview(myExchangeScrollView);

    exchangeView = std::make_shared<View>(Rect{0, 100, bounds.size.width, 110});
    exchangeView->setBackgroundColor(Color::white());
    view()->addSubview(exchangeView);
    // The captions share their y values with the three value labels made next, so each pair stands
    // on one row.
    for (auto [y, caption] : {std::pair{14.0, "物品名称:"}, std::pair{42.0, "是否发货:"}, std::pair{70.0, "收货地址:"}})
        panelLabel(*exchangeView, {12, y, 62, 17}, 13)->setText(caption);
    couponNameLbl = panelLabel(*exchangeView, {75, 14, 234, 17}, 13);
    couponCostLbl = panelLabel(*exchangeView, {75, 42, 234, 17}, 13);
    couponDateLbl = panelLabel(*exchangeView, {75, 70, 234, 17}, 13);
    // Zero means no limit on lines, which lets a long address wrap when loadCouponDeail fits the
    // label to it.
    couponDateLbl->setNumberOfLines(0);

    teamPhoneLebelView = std::make_shared<View>(Rect{0, 230, bounds.size.width, 40});
    markLabel = rewards::label({12, 10, bounds.size.width - 24, 20}, 12, Color::white(0.5));
    teamPhoneLebelView->addSubview(markLabel);
    view()->addSubview(teamPhoneLebelView);

    searchEmptyDonationLabel = rewards::label({0, 0, 100, 24}, 17, Color::gray());
    searchEmptyDonationLabel->setText("暂无数据");
    searchEmptyDonationLabel->setShadowColor(Color::white());
    searchEmptyDonationLabel->setShadowOffset({0, 1});
    searchEmptyDonationLabel->sizeToFit();
    // Centred only after sizeToFit, since a later change of size would move the text off the
    // middle.
    searchEmptyDonationLabel->setCenter({bounds.midX(), bounds.midY()});
    searchEmptyDonationLabel->setAutoresizingMask(Autoresizing::FlexibleMargins);
    searchEmptyDonationLabel->setHidden(true);
    view()->addSubview(searchEmptyDonationLabel);

    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    ExchangeModel::getGoodsWithPages(1, 150, [weak](const auto& mine, const std::optional<Error>& error) {
        auto screen = std::static_pointer_cast<MyExchangeGoodsVC>(weak.lock());
        if (!screen) return;
        ProgressOverlay::hideFor(*screen->view(), true);
        // A failed load leaves the 暂无数据 label hidden, so the page doesn't say there is nothing
        // when it doesn't know.
        if (error) {
            NetController::showAlertForError(*error);
            return;
        }
        // Groups go in before goods; this order is the order of the strip.
        screen->exchangeArray.clear();
        for (const auto& group : mine->groups) screen->exchangeArray.emplace_back(group);
        for (const auto& goods : mine->goods) screen->exchangeArray.emplace_back(goods);
        screen->searchEmptyDonationLabel->setHidden(!screen->exchangeArray.empty());
        if (auto cache = CUserInfoDTO::instance()) screen->markLabel->setText(cache->getSevicePhoneNum().stringValue());
        screen->loadImageViewToScrollView();
    });
    // On a screen higher than 560 points the phone text moves from y 230 to 400; on a smaller one
    // it stays 20 points under the panel, which ends at 210.
    if (Screen::size().height > 560) {
        Rect frame = teamPhoneLebelView->frame();
        frame.origin.y += 170;
        teamPhoneLebelView->setFrame(frame);
    }
    hideExchangeImage(true);
}

void MyExchangeGoodsVC::loadImageViewToScrollView() {
    std::vector<RewardPictureStrip::Picture> pictures;
    for (const Entry& entry : exchangeArray) {
        if (auto group = std::get_if<std::shared_ptr<ExtGoodsListModel>>(&entry)) {
            pictures.push_back({(*group)->img, (*group)->itemName()});
        } else {
            const auto& goods = std::get<std::shared_ptr<ExchangeModel>>(entry);
            pictures.push_back({line(goods->mGoodsDict, "img"), "exchange:" + goods->exchangeId});
        }
    }
    // The loop below pairs views[i] with exchangeArray[i], which holds because the pictures were
    // pushed one for each entry in the same order.
    const auto views = strip.lay(*myExchangeScrollView, pictures, 65);
    std::weak_ptr<ViewController> weak = weak_from_this();
    for (std::size_t i = 0; i < views.size(); ++i) {
        std::weak_ptr<View> picture = views[i];
        if (auto group = std::get_if<std::shared_ptr<ExtGoodsListModel>>(&exchangeArray[i])) {
            const Value info = saveDict(**group);
            views[i]->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, info](GestureRecognizer&) {
                if (auto screen = std::static_pointer_cast<MyExchangeGoodsVC>(weak.lock())) screen->gotoTheNextPage(info);
            }));
        } else {
            const Value info = modelToDict(*std::get<std::shared_ptr<ExchangeModel>>(exchangeArray[i]));
            views[i]->addGestureRecognizer(
                std::make_shared<TapGestureRecognizer>([weak, picture, info](GestureRecognizer&) {
                    auto screen = std::static_pointer_cast<MyExchangeGoodsVC>(weak.lock());
                    if (screen) screen->imageRotating(picture.lock(), info);
                }));
        }
    }
}

void MyExchangeGoodsVC::gotoTheNextPage(const Value& group) {
    // A group whose isCall is false has a picture but no page: the tap ends here.
    if (!group["isCall"].boolValue()) return;
    // The fields are set before the push, because the page's viewDidLoad uses name and url as soon
    // as its view is loaded.
    auto page = MyCouponVC::init();
    page->count = line(group, "count");
    page->delUrl = line(group, "delUrl");
    page->img = line(group, "img");
    page->isCall = line(group, "isCall");
    page->name = line(group, "name");
    page->url = line(group, "url");
    if (auto* navigation = navigationController()) navigation->pushViewController(page, true);
}

void MyExchangeGoodsVC::imageRotating(const std::shared_ptr<View>& picture, const Value& goods) {
    hideExchangeImage(!strip.tapped(picture));
    loadCouponDeail(goods);
}

void MyExchangeGoodsVC::hideExchangeImage(bool hidden) {
    exchangeView->setHidden(hidden);
}

void MyExchangeGoodsVC::loadCouponDeail(const Value& goods) {
    // sizeToFit below narrows the label to its last address, so the full 234 points are given back
    // first; otherwise a long address after a short one would wrap in the short one's width.
    couponDateLbl->setFrame({75, 70, 234, 17});
    couponNameLbl->setText(line(goods, "name"));
    couponCostLbl->setText(line(goods, "isOrder"));
    couponDateLbl->setText(line(goods, "address"));
    couponDateLbl->sizeToFit();
}

}  // namespace kv

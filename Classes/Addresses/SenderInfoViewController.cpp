/*
 * Edits the sender's phone, region and detail address in creatingModel and can publish that item.
 * Data enters from the user defaults, from typing, from the region picker or from the located
 * position; apart from typing, these sources change the item first and then let reloadData copy it
 * into the fields. Changes of the address also refresh the confirm button of an embedding courier
 * form and call the recordChanged hook. commitBtnDidTapped checks the fields, stores them for next
 * time and publishes, with publishGuard_ holding back a second attempt until the first one ends.
 */
#include "Addresses/SenderInfoViewController.h"
#include "Foundation/ErrorText.h"
#include "Addresses/HandOverLook.h"

#include "Addresses/AddressModel.h"
#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/DetailAddressLimit.h"
#include "Addresses/DirectionModel.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ImageModel.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/ItemModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
constexpr const char kPhoneKey[] = "kCachedContactPhone";
constexpr const char kDetailKey[] = "kCachesDetailAddress";

// A key that holds no string reads as an empty string, so callers need no check of their own.
std::string cached(const char* key) {
    const Value v = UserDefaults::standard()->objectForKey(key);
    return v.isString() ? v.asString() : "";
}

}  // namespace

// Only stores the item. The cached values come in when fetchCachedAddressData is called; without
// it the form shows what the item already holds.
std::shared_ptr<SenderInfoViewController> SenderInfoViewController::initWithItemModel(std::shared_ptr<ItemModel> item) {
    auto form = std::make_shared<SenderInfoViewController>();
    form->creatingModel = std::move(item);
    return form;
}

SenderInfoViewController::SenderInfoViewController() { setTitle("选择联系方式"); }

// The text view was given a plain pointer to this form as its delegate, so the pointer is cleared
// before the form goes. Both checks are needed because the text view exists only after viewDidLoad
// and the location manager only after a first search.
SenderInfoViewController::~SenderInfoViewController() {
    if (locationManager) locationManager->stopUpdatingLocation();
    if (detailAddressTextView) detailAddressTextView->setDelegate(nullptr);
}

void SenderInfoViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithTitle(
        "发布", BarButtonItemStyle::Plain, [this](BarButtonItem&) { commitBtnDidTapped(); }));

    auto contact = std::make_shared<View>(Rect{0, 10, 320, 90});
    contact->setBackgroundColor(Color::white());
    contactPhoneTextField = handover::field(*contact, 0, "联系电话", "请输入联系电话");
    contactPhoneTextField->setKeyboardType(KeyboardType::NumberPad);
    contactPhoneTextField->addTarget(weakCall(*this, &SenderInfoViewController::contactPhoneTextFieldDidEdit),
                                     ControlEvents::EditingChanged);
    addressReceiveName = handover::field(*contact, 45, "寄件人", "请输入寄件人姓名");
    view()->addSubview(contact);

    addressView = std::make_shared<View>(Rect{0, 110, 320, 190});
    addressView->setBackgroundColor(Color::white());
    addressView->layer()->setBorderWidth(0.5);
    addressView->layer()->setBorderColor(Color::white(0.8));
    selectAddressButton = std::make_shared<Button>(Rect{12, 4, 200, 36});
    selectAddressButton->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    selectAddressButton->titleLabel()->setFont(Font::named(kFontName, 15));
    selectAddressButton->addTarget(weakCall(*this, &SenderInfoViewController::selectingAddressTapped),
                                   ControlEvents::TouchUpInside);
    locateButton = std::make_shared<Button>(Rect{214, 4, 96, 36});
    locateButton->setTitle("定位");
    locateButton->setTitleColor(Color::rgb(232, 58, 22));
    locateButton->titleLabel()->setFont(Font::named(kFontName, 14));
    locateButton->addTarget(weakCall(*this, &SenderInfoViewController::startingGetLocation),
                            ControlEvents::TouchUpInside);
    locationIndicator = std::make_shared<ImageView>(Image::named("check_image_07"));
    locationIndicator->setFrame(Rect{12, 50, 15, 15});
    locationIndicator->setHidden(true);
    locationActivityView = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    locationActivityView->setFrame(Rect{10, 47, 20, 20});
    getLocationLabel = std::make_shared<Label>(Rect{34, 44, 270, 26});
    getLocationLabel->setFont(Font::named(kFontName, 13));
    getLocationLabel->setTextColor(Color::rgb(124, 124, 124));
    detailAddressTextView = PlaceHolderTextView::initWithFrame(Rect{7, 76, 306, 100});
    detailAddressTextView->setPlaceholder("输入详细地址...");
    detailAddressTextView->setPlaceholderColor(Color::gray());
    detailAddressTextView->setFont(Font::system(14));
    UIViewDraw::drawCommonBorderStyle(*detailAddressTextView);
    detailAddressTextView->setDelegate(this);
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{
             selectAddressButton, locateButton, locationIndicator, locationActivityView, getLocationLabel,
             detailAddressTextView})
        addressView->addSubview(v);
    // Right-aligned over the text view's bottom edge, as wide as it.
    const Rect box = detailAddressTextView->frame();
    // The box starts at y 76 and is 100 high, so the label starts at 176 - 30 = 146. Its right end
    // is at 7 + 298 = 305, which keeps the digits 8 points inside the box's edge at 313.
    counterLabel = std::make_shared<Label>(Rect{7, box.maxY() - 30, box.width() - 8, 30});
    counterLabel->setTextAlignment(TextAlignment::Right);
    counterLabel->setTextColor(Color::lightGray());
    counterLabel->setBackgroundColor(Color::clear());
    // The full allowance stays on show when there is no item, because reloadData then returns
    // before it reaches the counter.
    counterLabel->setText(std::to_string(kDetailMaxLength));
    addressView->addSubview(counterLabel);
    view()->addSubview(addressView);
    // Comes last because reloadData writes to the button, the text view and the counter, which
    // must all exist by now.
    reloadData();
}

// Null when the form has no parent or its parent is another kind of controller, such as a
// navigation controller; updateHostButton then does nothing.
ExpressInfoViewController* SenderInfoViewController::expressInfo() const {
    return dynamic_cast<ExpressInfoViewController*>(parentViewController());
}

void SenderInfoViewController::updateHostButton() {
    if (auto* host = expressInfo()) host->updateConfirmState();
}

// --- Cache -----------------------------------------------------------------------------------

void SenderInfoViewController::getCachedAddressFromUserDefaults() {
    if (!creatingModel) return;
    ItemAddressModel& a = *creatingModel->address();
    // All six region fields are overwritten, so a key missing from the cache empties its field
    // instead of leaving the item's old value beside new ones. The detail address is left alone
    // here.
    a.provinceId = cached("kCachedProvinceIdKey");
    a.provinceName = cached("kCachedProvinceNameKey");
    a.cityId = cached("kCachedCityIdKey");
    a.cityName = cached("kCachedCityNameKey");
    a.districtId = cached("kCachedDistrictIdKey");
    a.districtName = cached("kCachedDistrictNameKey");
}

// The region picker, the located address and cacheSenderInfoToUserDefaults all store through this
// hook, so an override changes all three.
void SenderInfoViewController::cacheAddressIntoUserDefaults(const ItemAddressModel& address) {
    DirectionModel::cacheAddressIntoUserDefaults(address);
}

void SenderInfoViewController::cacheSenderInfoToUserDefaults() {
    if (!creatingModel) return;
    // An item without a phone stores an empty string, which replaces any number cached before.
    UserDefaults::standard()->setObject(Value(creatingModel->contactPhone.value_or("")), kPhoneKey);
    cacheAddressIntoUserDefaults(*creatingModel->address());
}

void SenderInfoViewController::fetchCachedAddressData() {
    if (!creatingModel) return;
    // Asking for the view makes it load, and viewDidLoad creates the text fields used below.
    // Without this call they would still be null on a form that was never shown.
    view();
    const std::string phone = cached(kPhoneKey);
    contactPhoneTextField->setText(phone);
    creatingModel->contactPhone = phone;
    const Value name = USerDefalut::shareInstance()->receiveName();
    addressReceiveName->setText(name.isString() ? name.asString() : "");
    // Without a cached name the item's name becomes unset, while a missing phone above becomes an
    // empty string.
    creatingModel->receiveName = name.isString() ? std::optional<std::string>(name.asString()) : std::nullopt;
    // Whole characters only: a cached emoji is never split.
    creatingModel->address()->address = cutToUtf16Length(cached(kDetailKey), kDetailMaxLength);
    getCachedAddressFromUserDefaults();
    reloadData();
}

// Copies the item into the controls, and may be called before the view is loaded, when it does
// nothing. The name field is not touched here; fetchCachedAddressData fills it directly.
void SenderInfoViewController::reloadData() {
    if (!isViewLoaded()) return;
    if (!creatingModel) {
        selectAddressButton->setTitle("选择省市区");
        selectAddressButton->setTitleColor(Color::lightGray());
        return;
    }
    contactPhoneTextField->setText(creatingModel->contactPhone.value_or(""));
    const ItemAddressModel& a = *creatingModel->address();
    // The three names are joined without a separator, so 浙江省, 杭州市 and 西湖区 show as 浙江省杭州市西湖区. Only
    // when all three are empty does the prompt appear, in light gray.
    const std::string region = a.provinceName + a.cityName + a.districtName;
    selectAddressButton->setTitle(region.empty() ? "选择省市区" : region);
    selectAddressButton->setTitleColor(region.empty() ? Color::lightGray() : Color::darkGray());
    detailAddressTextView->setText(a.address);
    refreshCounter();
}

// Counts in UTF-16 units, so an emoji outside the basic plane uses two and a text of just that
// leaves 40 - 2 = 38. The subtraction is done in signed numbers because an item may bring a longer
// text: 45 units give -5, shown as 0, where unsigned arithmetic would wrap to a huge number.
void SenderInfoViewController::refreshCounter() {
    const auto used = static_cast<long>(utf16Length(detailAddressTextView->text()));
    counterLabel->setText(std::to_string(std::max(0L, static_cast<long>(kDetailMaxLength) - used)));
}

// --- Edits -----------------------------------------------------------------------------------

void SenderInfoViewController::textViewDidChange(TextView& textView) {
    // holdDetailAddress runs before the text is copied into the item, so whatever it does to the
    // text view's content reaches the item too. Its result is the number the counter shows.
    counterLabel->setText(std::to_string(holdDetailAddress(textView, *view(), kDetailMaxLength)));
    if (creatingModel) creatingModel->address()->address = detailAddressTextView->text();
    updateHostButton();
    recordChanged();
}

// Needs an item: creatingModel is used without a check, and contactPhoneTextFieldDidEdit has made
// sure of it before the call. An override must keep to that or check for itself.
void SenderInfoViewController::takePhone(const std::string& phone) { creatingModel->contactPhone = phone; }

void SenderInfoViewController::contactPhoneTextFieldDidEdit() {
    if (!creatingModel) return;
    const std::string phone = contactPhoneTextField->text();
    takePhone(phone);
    recordChanged();
    // The item has the text at every keystroke, but the number is judged only from 11 units on, so
    // no tip interrupts someone still typing. From then on a valid number refreshes the host's
    // button, and an invalid one closes the keyboard and shows the tip.
    if (utf16Length(phone) < 11) return;
    if (Tool::isCommenPhoneNumber(phone)) return updateHostButton();
    view()->endEditing(true);
    Toast::show(*view(), "请输入正确的电话号码", 0.3, ToastPosition::Center);
}

void SenderInfoViewController::selectingAddressTapped() {
    view()->endEditing(true);
    DeliverAddressPickViewController::pickFor(*this, [this](const ItemAddressModel& address, bool typedByHand) {
        if (!creatingModel) return;
        // The item gets its own copy of the choice as a new address object, so an address
        // reference taken from the item earlier should not be used after this.
        auto picked = std::make_shared<ItemAddressModel>(address);
        // The detail typed so far stays with the new region, where the form keeps it.
        picked->address = keepsDetailOnRegionChoice() ? detailAddressTextView->text() : address.address;
        creatingModel->addressModel = picked;
        cacheAddressIntoUserDefaults(*picked);
        // Must follow the reading of the typed detail above, since reloadData overwrites the text
        // view with the item's address.
        reloadData();
        updateHostButton();
        recordChanged();
        if (typedByHand) {
            std::weak_ptr<ViewController> weak = weak_from_this();
            // The focus is handed to the main queue instead of being taken inside the picker's
            // callback. The form is held weakly, so one that has gone by then is skipped.
            dispatch::main([weak] {
                if (auto self = std::dynamic_pointer_cast<SenderInfoViewController>(weak.lock()))
                    self->detailAddressTextView->becomeFirstResponder();
            });
        }
    });
}

// --- Location --------------------------------------------------------------------------------

void SenderInfoViewController::startingGetLocation() {
    // Only a running search blocks a new one; after Found or Failed the button starts over. The
    // manager is made once and reused.
    if (locating == Locating::Locating) return;
    locating = Locating::Locating;
    locationIndicator->setHidden(true);
    getLocationLabel->setText("正在获取位置");
    if (!locationManager) {
        locationManager = LocationManager::make();
        locationManager->desiredAccuracy = kLocationAccuracyBest;
        locationManager->distanceFilter = 1000;
        locationManager->purpose = "将根据您的位置获取地址信息";
    }
    locationManager->setDelegate(std::dynamic_pointer_cast<SenderInfoViewController>(shared_from_this()));
    locationManager->startUpdatingLocation();
    locationActivityView->startAnimating();
}

void SenderInfoViewController::locationManagerDidUpdateToLocation(LocationManager&, const Location& newLocation,
                                                                  const Location&) {
    // The manager may report several positions during one search, and only the first is looked up.
    // geocoding_ both keeps the lookup object alive and marks it as running; positions that arrive
    // after the search has ended are dropped by the state check.
    if (locating != Locating::Locating || geocoding_) return;
    geocoding_ = std::make_shared<AddressModel>();
    std::weak_ptr<ViewController> weak = weak_from_this();
    geocoding_->getLocationFromNetWithCoordinate(
        newLocation.coordinate.latitude, newLocation.coordinate.longitude, Value("0"),
        [weak](bool success, const Value& answer) {
            auto self = std::dynamic_pointer_cast<SenderInfoViewController>(weak.lock());
            if (!self) return;
            // Cleared before the result is handled, so the next search finds no lookup pending and
            // can start its own.
            self->geocoding_.reset();
            // A failed lookup ends the search instead of leaving it turning.
            success ? self->located(answer) : self->locationFailed();
        });
}

// Ends the search first, even without an item, so the spinner and the location updates stop in any
// case. Then it replaces the item's region and detail address with the answer's.
void SenderInfoViewController::located(const Value& answer) {
    locationActivityView->stopAnimating();
    locationManager->stopUpdatingLocation();
    locating = Locating::Found;
    getLocationLabel->setText("已经获取到位置");
    locationIndicator->setHidden(false);
    if (!creatingModel) return;
    const Value& parts = answer.valueForKeyPath("res.result.addressComponent");
    // A part that is missing or not a string reads as empty, so an incomplete answer still goes
    // through the steps below.
    const auto read = [&](const char* key) { return parts[key].isString() ? parts[key].asString() : std::string(); };
    // The ids are the region table's for the names (empty when it has none),
    // so a courier order never carries another place's codes.
    ItemAddressModel& a = *creatingModel->address();
    // Each level is looked up only inside the one above it, which keeps a district name that
    // occurs in several cities from matching the wrong one. An unknown province therefore leaves
    // the city and district without a table entry too.
    const auto province = AddressModel::regionNamed(read("province"), "1");
    const auto city = province ? AddressModel::regionNamed(read("city"), "2", AddressModel::text(province->addrCode))
                               : nullptr;
    const auto district =
        city ? AddressModel::regionNamed(read("district"), "3", AddressModel::text(city->addrCode)) : nullptr;
    // A region found in the table gives both its id and its name; otherwise the answer's own name
    // is shown with an empty id. If the province is found but the city is not, the province has an
    // id while city and district carry only names.
    const auto take = [](const std::shared_ptr<AddressModel>& region, const std::string& name, std::string& id,
                         std::string& shown) {
        id = region ? AddressModel::text(region->addrCode) : "";
        shown = region ? AddressModel::text(region->addrName) : name;
    };
    take(province, read("province"), a.provinceId, a.provinceName);
    take(city, read("city"), a.cityId, a.cityName);
    take(district, read("district"), a.districtId, a.districtName);
    // Street 文三路 with number 12 becomes 文三路12号, cut to 40 units like a cached detail. It replaces
    // what was typed before.
    a.address = cutToUtf16Length(read("street") + read("street_number") + "号", kDetailMaxLength);
    reloadData();
    cacheAddressIntoUserDefaults(a);
    updateHostButton();
    recordChanged();
}

// Shares the indicator image with the found state, so the label's text is what tells the two
// apart. Leaving the Locating state lets the button try again.
void SenderInfoViewController::locationFailed() {
    locating = Locating::Failed;
    getLocationLabel->setText("获取位置失败");
    locationIndicator->setHidden(false);
    if (locationManager) locationManager->stopUpdatingLocation();
    locationActivityView->stopAnimating();
}

void SenderInfoViewController::locationManagerDidFailWithError(LocationManager&, const Error&) {
    // An error that arrives after the search has ended is ignored, so it cannot replace the
    // message of an address already found.
    if (locating == Locating::Locating) locationFailed();
}

// --- Publish ---------------------------------------------------------------------------------

bool SenderInfoViewController::publishChecksPass(const std::string& phone, const std::string& detail) {
    // The trimmed text serves only to detect an empty field; the format check below gets the phone
    // as typed. The checks stop at the first failure, so a single tip is shown.
    if (trimWhitespaceAndNewlines(phone).empty()) {
        Tool::showTipsOnViewWithText("请输入联系电话");
        return false;
    }
    if (!Tool::isCommenPhoneNumber(phone)) {
        Tool::showTipsOnViewWithText("请输入正确的联系电话");
        return false;
    }
    if (detail.empty()) {
        Tool::showTipsOnViewWithText("请输入寄件地址");
        return false;
    }
    return true;
}

// Uses the same two keys that fetchCachedAddressData reads, so the next form starts with these
// values. commitBtnDidTapped calls it before the publish begins, so they are kept even if
// publishing fails.
void SenderInfoViewController::storePublishedSender(const std::string& phone, const std::string& detail) {
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value(phone), kPhoneKey);
    defaults->setObject(Value(detail), kDetailKey);
    defaults->synchronize();
}

void SenderInfoViewController::commitBtnDidTapped() {
    view()->endEditing(true);
    if (!creatingModel) return;
    const std::string phone = contactPhoneTextField->text();
    creatingModel->contactPhone = phone;
    const std::string detail = detailAddressTextView->text();
    if (!publishChecksPass(phone, detail)) return;
    // Taken only after the checks, so a refused form holds no ticket. Both callbacks carry a copy
    // and report the end through it, which allows the next attempt.
    auto ticket = publishGuard_.begin();
    if (!ticket) return;  // one publish at a time
    creatingModel->address()->address = detail;
    storePublishedSender(phone, detail);
    // The photo grid's add-picture tile is no photo; it goes back if publishing fails.
    auto& images = creatingModel->itemImagesModelArray;
    // The tile is recognised by its thumbnail path; records that are not images are passed over.
    const auto tile = std::find_if(images.begin(), images.end(), [](const auto& record) {
        auto image = std::dynamic_pointer_cast<ImageModel>(record);
        return image && image->imageThumbPath.find("add_photo_bk") != std::string::npos;
    });
    std::shared_ptr<Record> removed;
    std::size_t removedAt = 0;
    if (tile != images.end()) {
        removed = *tile;
        // The position is noted before the erase, while the iterator is still valid: with two
        // photos and then the tile it is 2. A null removed means there was no tile to put back.
        removedAt = static_cast<std::size_t>(tile - images.begin());
        images.erase(tile);
    }
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The callbacks own the item but hold the form only weakly, so the draft can be deleted or the
    // tile restored even when the form has gone.
    auto item = creatingModel;
    // Set before publishing starts, since the failure callback below shows the alert itself.
    creatingModel->publishFailureToldByForm = true;
    creatingModel->publishFinish(
        [weak, item, ticket = *ticket] {
            ticket.succeeded();
            auto self = std::dynamic_pointer_cast<SenderInfoViewController>(weak.lock());
            SimplifyAlertView::alertWithTitle("发布成功，我们将尽快审核，请耐心等待", std::nullopt, nullptr, "确定");
            // A published draft no longer needs its database copy, and its local id is cleared so
            // that the item does not point to a deleted record.
            if (item->isDraftItem) {
                item->deleteInDatabase();
                item->itemLocalID.reset();
            }
            if (!self) return;
            // Only items of type 9 go back to the root screen; for others the form stays and just
            // loses its overlay.
            if (item->itemCreateType == 9 && self->navigationController())
                self->navigationController()->popToRootViewControllerAnimated(true);
            ProgressOverlay::hideAllFor(*self->view(), true);
        },
        [weak, item, removed, removedAt, ticket = *ticket](const std::optional<Error>& error) {
            ticket.failed();
            if (removed) {
                auto& list = item->itemImagesModelArray;
                // The list may have become shorter during publishing, so the position is capped at
                // its size: a tile from position 3 goes to the end, position 2, of a list that now
                // holds two.
                list.insert(list.begin() + static_cast<long>(std::min(removedAt, list.size())), removed);
            }
            auto self = std::dynamic_pointer_cast<SenderInfoViewController>(weak.lock());
            if (self) ProgressOverlay::hideAllFor(*self->view(), true);
            // The one alert of a failure, saying why when the record knows.
            SimplifyAlertView::alertWithTitle(
                "发布失败", std::optional<std::string>(errorText(error)), nullptr,
                "确定");
        });
}

}  // namespace kv

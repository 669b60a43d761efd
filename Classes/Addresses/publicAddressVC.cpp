/*
 * Fills the contact part of a wish and passes the record on after changes. fetchCachedAddressData
 * is the entry: it fills from the local cache when that is complete, otherwise it asks the address
 * book and fills from the cache when the answer comes. Both paths end in reloadData, which shows
 * the region, copies the typed detail into creatingModel and reports it. Later edits go through
 * recordChanged to the same report. The record is shared with the host, so the form needs
 * creatingModel set before filling does anything.
 */
#include "Addresses/publicAddressVC.h"

#include "Addresses/DirectionModel.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/WeakCall.h"
#include "Items/ItemModel.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"
#include "ui/TypingEnd.h"
#include "Foundation/PlaceHolderTextView.h"

namespace kv {

namespace {

// A missing key and a value that is not a string both give "", so callers test only for empty.
std::string cached(const char* key) {
    const Value v = UserDefaults::standard()->objectForKey(key);
    return v.isString() ? v.asString() : "";
}

std::string text(const Value& v) { return v.isString() ? v.asString() : ""; }

}  // namespace

// Without a record the form can be shown, but filling and reporting return early until
// creatingModel is set.
std::shared_ptr<publicAddressVC> publicAddressVC::init() { return std::make_shared<publicAddressVC>(); }

std::shared_ptr<publicAddressVC> publicAddressVC::initWithItemModel(std::shared_ptr<ItemModel> item) {
    auto form = init();
    form->setCreatingModel(std::move(item));
    return form;
}

publicAddressVC::~publicAddressVC() = default;

void publicAddressVC::viewDidLoad() {
    SenderInfoViewController::viewDidLoad();
    addressReceiveName->setPlaceholder("请输入名字");
    // The wish's contact, not a sender.
    if (auto* row = addressReceiveName->superview())
        for (const auto& sub : row->subviews())
            if (auto caption = std::dynamic_pointer_cast<Label>(sub); caption && caption->text() == "寄件人")
                caption->setText("联系人");
    // EditingChanged fires on each edit, so the record follows the name while it is typed, not
    // only when typing ends.
    addressReceiveName->addTarget(weakCall(*this, &publicAddressVC::nameTextField), ControlEvents::EditingChanged);
    // No locating here.
    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{locateButton, getLocationLabel, locationIndicator})
        v->setHidden(true);
    // A tap on the background ends editing.
    endTypingOnTouch(*view());
}

void publicAddressVC::getCachedAddressFromUserDefaults() {
    if (!creatingModel) return;
    // The contact form also takes the detail line the last publication left.
    SenderInfoViewController::getCachedAddressFromUserDefaults();
    // Runs after the base class, so the detail line from the cache is the one that stays in the
    // record.
    creatingModel->address()->address = cached("kCachesDetailAddress");
}

// Fills the fields first and then the record. The detail must reach the text view too, because
// reloadData copies that view's text back into the record and an empty view would wipe the cached
// detail.
void publicAddressVC::fillFromCache() {
    if (!creatingModel) return;
    auto cache = USerDefalut::shareInstance();
    addressReceiveName->setText(text(cache->receiveName()));
    contactPhoneTextField->setText(text(cache->phone()));
    // Read back from the field, so the record holds just what the member sees.
    creatingModel->owner()->phone = contactPhoneTextField->text();
    creatingModel->owner()->setUserName(addressReceiveName->text());
    detailAddressTextView->setText(cached("kCachesDetailAddress"));
    getCachedAddressFromUserDefaults();
}

void publicAddressVC::fetchCachedAddressData() {
    if (!creatingModel) return;
    // Asking for the view loads it if needed; the text fields must exist before fillFromCache
    // writes to them, and reloadData does nothing without a loaded view.
    view();
    auto cache = USerDefalut::shareInstance();
    bool complete = !text(cache->receiveName()).empty() && !text(cache->phone()).empty();
    // Seven values must all be present: name, phone, and these five. One empty city id, for
    // instance, sends the form to the address book even if the other six are there. The district
    // is not required.
    for (const char* key : {"kCachesDetailAddress", "kCachedProvinceIdKey", "kCachedProvinceNameKey", "kCachedCityIdKey",
                            "kCachedCityNameKey"})
        complete = complete && !cached(key).empty();
    if (complete) {
        // Set before reloadData, since that calls the delegate, which may read the flag.
        loadFinished = true;
        fillFromCache();
        reloadData();
        return;
    }
    loadFinished = false;
    auto user = UserModel::sharedUser();
    const Value parameters = Value::dictionary({{"userId", user->userId().value_or("")},
                                                {"ticket", user->ticket().value_or("")},
                                                {"sPage", "1"},
                                                {"pageSize", kBookPageSize}});
    // Weak, because the form may be closed before the book answers; the answer is then dropped.
    std::weak_ptr<ViewController> weak = weak_from_this();
    DirectionModel::getUserAddressListDict(parameters, [weak](const auto&, const auto& error) {
        auto self = std::dynamic_pointer_cast<publicAddressVC>(weak.lock());
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        self->loadFinished = true;
        // The book stored the default address in the cache; a failure leaves
        // the form for the member to fill.
        if (!error) self->fillFromCache();
        // Runs after a failure too, so the button title is drawn and the delegate still hears that
        // loading has ended.
        self->reloadData();
    });
}

void publicAddressVC::reloadData() {
    if (!isViewLoaded() || !creatingModel) return;
    const ItemAddressModel& a = *creatingModel->address();
    // With 广东省, 深圳市 and 南山区 the title is 广东省深圳市南山区; with all three empty it is the grey prompt.
    const std::string region = a.provinceName + a.cityName + a.districtName;
    selectAddressButton->setTitle(region.empty() ? "选择省市区" : region);
    selectAddressButton->setTitleColor(region.empty() ? Color::lightGray() : Color::darkGray());
    // The typed detail stays: it is written into the record, not read from it.
    creatingModel->address()->address = detailAddressTextView->text();
    refreshCounter();
    savePublicWishData(creatingModel);
}

void publicAddressVC::takePhone(const std::string& phone) { creatingModel->owner()->phone = phone; }

void publicAddressVC::nameTextField() {
    if (!creatingModel) return;
    creatingModel->owner()->setUserName(addressReceiveName->text());
    recordChanged();
}

// Copies the detail text before reporting, so the delegate gets a record that matches the screen
// whichever field changed.
void publicAddressVC::recordChanged() {
    if (!creatingModel) return;
    creatingModel->address()->address = detailAddressTextView->text();
    savePublicWishData(creatingModel);
}

void publicAddressVC::savePublicWishData(const std::shared_ptr<ItemModel>& item) {
    if (publicWishDelegate) publicWishDelegate->getPublicWishData(item);
}

// The checks run in order and stop at the first failure, so one tip shows at a time. The name is
// read from the field and trimmed, so "  " counts as empty; phone and detail are tested as the
// caller passes them.
bool publicAddressVC::publishChecksPass(const std::string& phone, const std::string& detail) {
    if (trimWhitespaceAndNewlines(addressReceiveName->text()).empty()) {
        Tool::showTipsOnViewWithText("请输入名字");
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

}  // namespace kv

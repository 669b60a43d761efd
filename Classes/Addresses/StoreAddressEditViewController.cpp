/*
 * Lets the member change the region and detail text of one stored address, then writes the result
 * over the old entry. The entry is read into addressModel at creation, viewDidLoad builds the form
 * from both, and the region picker changes addressModel alone. Confirming checks both inputs,
 * builds new field values and replaces the stored entry. The entry as first read is what finds
 * that record again, so it must stay unchanged until the replacement is made.
 */
#include "Addresses/StoreAddressEditViewController.h"

#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/HandOverLook.h"
#include "Addresses/DetailAddressLimit.h"
#include "Addresses/RecentAddresses.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "foundation/Dispatch.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

}  // namespace

std::shared_ptr<StoreAddressEditViewController> StoreAddressEditViewController::initWithEntry(const Value& entry) {
    auto screen = std::make_shared<StoreAddressEditViewController>();
    screen->entry = entry;
    screen->addressModel = RecentAddresses::addressOf(entry);
    return screen;
}

StoreAddressEditViewController::~StoreAddressEditViewController() {
    // The panel shares ownership of the text view, which could therefore outlast this screen while
    // holding a bare pointer to it. The field is still null if viewDidLoad never ran.
    if (detailTextView) detailTextView->setDelegate(nullptr);
}

void StoreAddressEditViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("编缉收件地址");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &StoreAddressEditViewController::rightBarButtonDidTapped), "nav_bar_btn_done",
        "nav_fliter_line", true));
    handover::addCancelWhenPresented(*this);

    auto panel = std::make_shared<View>(Rect{0, 10, 320, 150});
    panel->setBackgroundColor(Color::white());
    auto caption = std::make_shared<Label>(Rect{12, 5, 80, 36});
    caption->setText("所在地区");
    caption->setFont(Font::named(kFontName, 15));
    panel->addSubview(caption);
    distTextField = std::make_shared<Button>(Rect{92, 5, 216, 36});
    distTextField->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
    distTextField->titleLabel()->setFont(Font::named(kFontName, 15));
    distTextField->addTarget(weakCall(*this, &StoreAddressEditViewController::EditButtonClicked),
                             ControlEvents::TouchUpInside);
    panel->addSubview(distTextField);
    detailTextView = std::make_shared<TextView>(Rect{7, 47, 306, 90});
    UIViewDraw::drawCommonBorderStyle(*detailTextView);
    detailTextView->setFont(Font::system(14));
    detailTextView->setTextColor(Color::white(0.2));
    detailTextView->setText(entry["DetailTextView"].stringValue());
    // Attached after the stored text is set, so that filling the field does not reach
    // textViewDidChange as if it were typing.
    detailTextView->setDelegate(this);
    panel->addSubview(detailTextView);
    view()->addSubview(panel);
    // A touch beside the detail ends the typing, as on every form.
    endTypingOnTouch(*view());
    reloadData();
}

std::string StoreAddressEditViewController::regionText() const {
    return addressModel.provinceName + addressModel.cityName + addressModel.districtName;
}

void StoreAddressEditViewController::reloadData() {
    // The names are joined without separators: "A", "B" and "C" give "ABC" in black. When all
    // three are empty, the button shows the grey prompt instead.
    const std::string text = regionText();
    distTextField->setTitle(text.empty() ? "选择所在地区" : text);
    distTextField->setTitleColor(text.empty() ? Color::rgb(190, 190, 190) : Color::black());
}

void StoreAddressEditViewController::EditButtonClicked() {
    view()->endEditing(true);
    // A pick changes only the form. The stored entry waits for rightBarButtonDidTapped, so going
    // back without confirming drops the new region.
    DeliverAddressPickViewController::pickFor(*this, [this](const ItemAddressModel& address, bool typedByHand) {
        // The entry keeps its store; only the region is picked again.
        addressModel.provinceId = address.provinceId;
        addressModel.provinceName = address.provinceName;
        addressModel.cityId = address.cityId;
        addressModel.cityName = address.cityName;
        addressModel.districtId = address.districtId;
        addressModel.districtName = address.districtName;
        reloadData();
        if (typedByHand) {
            // The focus change is queued, and the screen may be gone by the time it runs; the weak
            // pointer lets the block do nothing then.
            std::weak_ptr<ViewController> weak = weak_from_this();
            dispatch::main([weak] {
                if (auto self = std::dynamic_pointer_cast<StoreAddressEditViewController>(weak.lock()))
                    self->detailTextView->becomeFirstResponder();
            });
        }
    });
}

void StoreAddressEditViewController::textViewDidChange(TextView& textView) {
    holdDetailAddress(textView, *view(), kDetailMaxLength);
}

void StoreAddressEditViewController::rightBarButtonDidTapped() {
    view()->endEditing(true);
    const std::string detail = detailTextView->text();
    // An entry without region or detail could not be applied with later.
    if (regionText().empty()) return Tool::showTipsOnViewWithText("请选择所在区");
    // Trimming serves the check alone: a detail of blanks or line breaks is refused, while an
    // accepted one is passed on as typed.
    if (trimWhitespaceAndNewlines(detail).empty()) return Tool::showTipsOnViewWithText("请输入详细地址");
    // Starts from the old entry so that fields outside the eight keys below survive the edit.
    Value updated = entry;
    const Value fresh = RecentAddresses::entryFor(addressModel, " " + regionText(), detail);
    for (const char* key : {"provinceName", "cityName", "districtName", "provinceId", "cityId", "districtId",
                            "AddressTextField", "DetailTextView"})
        updated.set(key, fresh[key]);
    // The old entry is the search key here, so it may be overwritten only after this call. A
    // further confirm then looks for the updated version.
    RecentAddresses::replaceEntryOfCurrentMember(entry, updated);
    entry = updated;
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace kv

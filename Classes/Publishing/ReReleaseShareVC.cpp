/*
 * Reopens an ended share in the create form and publishes it again. Once the base form has loaded,
 * the values set by the opener are copied into its fields and into creatingModel. The publish
 * button then checks the form, writes the member's choices into the share and sends it, carrying a
 * guard ticket from the tap to whichever result handler runs.
 */
#include "Publishing/ReReleaseShareVC.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"

namespace kv {

void ReReleaseShareVC::viewDidLoad() {
    // The base form has to load first, since the filling step writes to its controls without
    // testing them.
    CreateShareViewController::viewDidLoad();
    setTitle("重新发布");
    oldParamtersToNewParamters();
}

void ReReleaseShareVC::oldParamtersToNewParamters() {
    auto& item = *creatingModel;
    itemTitleTextField()->setText(donationtitle);
    tagTokenField()->setText(tagLabel);
    // An empty story leaves the model's own story alone, though the text view is still cleared and
    // the placeholder shown.
    if (!stroy.empty()) item.story = stroy;
    itemStoryTextView()->setText(stroy);
    itemStoryTextPlaceholder()->setHidden(!stroy.empty());
    if (!isCreateForSpecial) {
        applyLimitView();
        goodsTextField->setText(donationCount);
        addressButton->setTitleColor(Color::rgb(50, 50, 50));
        addressButton->setTitle(cityName);
    }
    // Works on a copy, so the new city does not reach others who hold the same address object; the
    // remaining address fields are kept.
    auto address = item.addressModel ? std::make_shared<ItemAddressModel>(*item.addressModel)
                                     : std::make_shared<ItemAddressModel>();
    address->cityName = cityName;
    address->cityId = cityId;
    item.addressModel = address;
    if (auto share = this->share()) {
        share->cityName = cityName;
        share->cityId = cityId;
        share->shareId = donationId;
    }
    // Photos are appended, so running this method twice would list them twice. The strip is
    // restored afterwards because it has to see them.
    for (const auto& photo : releaseImageArray) item.itemImagesModelArray.push_back(photo);
    item.firstImageUrl = firstImgUrl;
    if (photoStrip) photoStrip->restorePhotoStrip();
    // Compared as text: "10" selects the button "10". If nothing matches, no button is selected,
    // and publishing stops until the member picks a limit.
    const auto& limits = limitButtonTextArray();
    for (std::size_t i = 0; i < limits.size() && i < limitButtons.size(); ++i)
        limitButtons[i]->setSelected(limits[i] == maxAppCount);
}

std::optional<std::string> ReReleaseShareVC::chosenLimit() const {
    const auto& limits = limitButtonTextArray();
    for (std::size_t i = 0; i < limitButtons.size() && i < limits.size(); ++i)
        if (limitButtons[i]->isSelected()) return limits[i];
    return std::nullopt;
}

std::optional<std::string> ReReleaseShareVC::firstFailedCheck() const {
    // The cast is there to reach accessors that a const form cannot call; the check itself sets no
    // values.
    auto& self = const_cast<ReReleaseShareVC&>(*this);
    if (self.itemTitleTextField()->text().empty()) return "请输入分享标题";
    if (self.tagTokenField()->text().empty()) return "请选择添加标签";
    if (!isCreateForSpecial) {
        const std::string count = goodsTextField ? goodsTextField->text() : std::string();
        if (count.empty()) return "您还没有设置物品数量呢";
        const auto limit = chosenLimit();
        if (!limit) return "您还没有设置申请人数上限呢";
        if (!creatingModel->addressModel) return "您还没有设置发货地址呢";
        // Compared as numbers, because as text "9" would rank above "10". Equal is allowed: 10
        // items with a limit of 10 pass, 11 do not.
        if (countValue(count) > countValue(*limit)) return "物品数已超过申请上限人数，请重置";
    }
    if (creatingModel->itemImagesModelArray.empty()) return "您还没有设置物品图片呢";
    return std::nullopt;
}

void ReReleaseShareVC::rightBarButtonItemAction() {
    // Taken before the checks; without a ticket the tap does nothing.
    auto ticket = publishGuard_.begin();
    if (!ticket) return;
    view()->endEditing(true);
    if (auto tip = firstFailedCheck()) {
        Tool::showTipsOnViewWithText(*tip);
        return;
    }
    auto item = share();
    if (!isCreateForSpecial) {
        item->maxAppCount = chosenLimit();
        // The address needs no test here: for a form that is not special, firstFailedCheck has
        // already refused a missing one.
        item->cityId = item->addressModel->cityId;
        item->cityName = item->addressModel->cityName;
        item->donationCount = goodsTextField->text();
    }
    if (!fillModelWithTips(true)) return;
    submitShare(*ticket);
}

void ReReleaseShareVC::submitShare(InFlightGuard::Ticket ticket) {
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    overlay->setRemoveFromSuperViewOnHide(true);
    // Switches the buttons of the parent as well, since the form may sit inside a container whose
    // bar is the one on screen.
    const auto setDoneEnabled = [](ViewController& form, bool on) {
        for (const auto& button : form.navigationItem()->rightBarButtonItems()) button->setEnabled(on);
        if (auto* parent = form.parentViewController())
            for (const auto& button : parent->navigationItem()->rightBarButtonItems()) button->setEnabled(on);
    };
    setDoneEnabled(*this, false);
    // The form tells a refusal itself, once.
    creatingModel->publishFailureToldByForm = true;
    // The handlers hold the form weakly, so a request still running does not keep a closed form
    // alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    creatingModel->reReleaseMyshareFinish(
        [weak, setDoneEnabled, ticket](const Value&) {
            // The ticket is settled before looking for the form, so that this happens even when
            // the form is gone.
            ticket.succeeded();
            auto self = std::dynamic_pointer_cast<ReReleaseShareVC>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            setDoneEnabled(*self, true);
            self->shouldCacheItemIntoDatabase = false;
            SimplifyAlertView::alertWithTitle("温馨提示", std::string("你已重新发布分享，我们将尽快审核，请耐心等待"),
                                              nullptr, "确定");
            // The list is refreshed and the form popped only if it was opened from such a list;
            // otherwise the form stays, with its buttons enabled again.
            if (auto* list = dynamic_cast<ReleasedSharesList*>(self->superVC.get())) {
                list->updateDate();
                if (auto* navigation = self->navigationController()) navigation->popViewControllerAnimated(true);
            }
        },
        [weak, setDoneEnabled, ticket](const std::optional<Error>& error) {
            ticket.failed();
            auto self = std::dynamic_pointer_cast<ReReleaseShareVC>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (self->photoStrip) self->photoStrip->restorePhotoStrip();
            // The service's reason when it gave one ("该分享已被下架…").
            std::optional<std::string> reason;
            // An empty description counts as none, so the alert then shows its title without a
            // reason.
            if (error && !error->localizedDescription.empty()) reason = error->localizedDescription;
            SimplifyAlertView::alertWithTitle("发布失败", reason, nullptr, "确定");
            setDoneEnabled(*self, true);
        });
}

void ReReleaseShareVC::backBarButtonAction() {
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace kv

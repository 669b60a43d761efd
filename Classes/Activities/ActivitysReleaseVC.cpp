/*
 * Publishes a share inside a DIY activity on top of the share form. The activity's template id and
 * addresses sit on the screen, viewDidLoad copies them onto the share, and the done button runs
 * the checks, fills the model and hands over to submitShare. One in-flight ticket goes with the
 * tap into the request, whose two callbacks settle it. Success leads to the activity's web page or
 * back to the activity page, while failure leaves the member on the form.
 */
#include "Activities/ActivitysReleaseVC.h"

#include "Activities/UserDIYActivityDetailVC.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Items/DonationModel.h"
#include "Publishing/ItemPhotoStrip.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TextField.h"
#include "ui/ProgressOverlay.h"

namespace kv {

std::shared_ptr<ActivitysReleaseVC> ActivitysReleaseVC::init() {
    auto form = std::make_shared<ActivitysReleaseVC>();
    form->share()->setIsDonationsItem(true);
    form->shouldCacheItemIntoDatabase = false;
    return form;
}

void ActivitysReleaseVC::viewDidLoad() {
    CreateShareViewController::viewDidLoad();
    auto item = share();
    // These five fields are copied only here, so an opener has to set them before the view loads;
    // a later change would not reach the share. webPageAddress reads the screen's own copies
    // instead.
    item->templateId = templateId;
    item->shaPutUrl = shaPutUrl;
    item->reqPutUrl = reqPutUrl;
    item->shaRedirectStatus = shaRedirectStatus;
    item->reqRedirectStatus = reqRedirectStatus;
}

std::string activityWebPageAddress(const std::string& pageAddress, const std::string& shareId,
                                   const std::string& templateId) {
    auto user = UserModel::sharedUser();
    // The "?" is added without a look at the address, so pageAddress must not bring a query of its
    // own. With share "7" and template "a b" the values are encoded one by one, which keeps a
    // space or "&" inside a value from breaking the query. A missing member id or ticket leaves
    // its key with an empty value.
    return pageAddress + "?shareId=" + percentEncodeQueryValue(shareId) + "&templateId=" + percentEncodeQueryValue(templateId) +
           "&userid=" + percentEncodeQueryValue(user->userId().value_or("")) +
           "&ticket=" + percentEncodeQueryValue(user->ticket().value_or(""));
}

std::string ActivitysReleaseVC::webPageAddress(const std::string& shareId) const {
    return activityWebPageAddress(shaPutUrl, shareId, templateId);
}

// The first failure wins, so the order here is the order in which the member is told. Passing also
// means goodsTextField exists: without the field the count is empty and fails, and
// rightBarButtonItemAction relies on that when it reads the field.
std::optional<std::string> ActivitysReleaseVC::firstFailedReleaseCheck() {
    if (!photoStrip || photoStrip->photoCount() == 0) return "请添加照片";
    if (itemTitleTextField()->text().empty()) return "请输入分享标题";
    if (tagTokenField()->text().empty()) return "请选择添加标签";
    const std::string count = goodsTextField ? goodsTextField->text() : std::string();
    // No item at all is as good as no count.
    if (count.empty() || countValue(count) == 0) return "您还没有设置物品数量呢";
    if (!creatingModel->addressModel || creatingModel->addressModel->cityName.empty())
        return "您还没有设置发货地址呢";
    // The count may equal the limit: 5 items for at most 5 applicants pass, 6 are refused.
    if (countValue(count) > countValue(selectedLimit())) return "物品数已超过申请上限人数，请重置";
    return std::nullopt;
}

void ActivitysReleaseVC::rightBarButtonItemAction() {
    auto ticket = publishGuard_.begin();
    if (!ticket) return;
    // Typing ends before the checks, so they read fields that are no longer being edited.
    view()->endEditing(true);
    if (auto tip = firstFailedReleaseCheck()) {
        Tool::showTipsOnViewWithText(*tip);
        return;
    }
    auto item = share();
    item->maxAppCount = selectedLimit();
    item->cityId = item->addressModel->cityId;
    item->cityName = item->addressModel->cityName;
    item->donationCount = goodsTextField->text();
    // The base's filling and checks run last, when limit, region and count are already on the
    // share; false stops the publish before anything is sent.
    if (!fillModelWithTips(true)) return;
    submitShare(*ticket);
}

void ActivitysReleaseVC::setDoneEnabled(bool enabled) {
    for (const auto& button : navigationItem()->rightBarButtonItems()) button->setEnabled(enabled);
    // Inside a parent controller the bar on show may be the parent's, so its buttons are switched
    // together with the form's own.
    if (auto* parent = parentViewController())
        for (const auto& button : parent->navigationItem()->rightBarButtonItems()) button->setEnabled(enabled);
}

void ActivitysReleaseVC::submitShare(InFlightGuard::Ticket ticket) {
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    setDoneEnabled(false);
    // The request may outlive the form, so its callbacks hold the form weakly. Both settle the
    // ticket before they test whether the form is still there.
    std::weak_ptr<ViewController> weak = weak_from_this();
    share()->shareDIYFinish(
        [weak, ticket](const Value& answer) {
            ticket.succeeded();
            auto self = std::static_pointer_cast<ActivitysReleaseVC>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            self->setDoneEnabled(true);
            self->shouldCacheItemIntoDatabase = false;
            auto* navigation = self->navigationController();
            // Both conditions are needed for the web page: flg 1 with a state other than 8 goes on
            // to the alert below.
            if (answer["flg"].integerValue() == 1 && answer.valueForKeyPath("res.state").integerValue() == 8) {
                auto page = std::make_shared<ActivitysReleaseToHtmlVC>();
                page->urlstr = self->webPageAddress(answer.valueForKeyPath("res.id").stringValue());
                if (navigation) navigation->pushViewController(page, true);
                return;
            }
            SimplifyAlertView::alertWithTitle("温馨提示", "你已成功发布分享，我们将尽快审核，请耐心等待", nullptr, "确定");
            // superVC is weak and may hold another kind of screen; in either case the form stays
            // where it is after the alert.
            auto activity = std::dynamic_pointer_cast<UserDIYActivityDetailVC>(self->superVC.lock());
            if (!activity) return;
            activity->updateDate();
            if (navigation) navigation->popToViewController(activity.get(), true);
        },
        [weak, ticket] {
            ticket.failed();
            auto self = std::static_pointer_cast<ActivitysReleaseVC>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            self->setDoneEnabled(true);
            self->photoStrip->restorePhotoStrip();
            SimplifyAlertView::alertWithTitle("发布失败", std::nullopt, nullptr, "确定");
        });
}

}  // namespace kv

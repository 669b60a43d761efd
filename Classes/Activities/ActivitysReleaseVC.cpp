#include "Activities/ActivitysReleaseVC.h"

#include "Activities/UserDIYActivityDetailVC.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Items/DonationModel.h"
#include "Publishing/ItemPhotoStrip.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"
#include "ui/NavigationController.h"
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
    item->templateId = templateId;
    item->shaPutUrl = shaPutUrl;
    item->reqPutUrl = reqPutUrl;
    item->shaRedirectStatus = shaRedirectStatus;
    item->reqRedirectStatus = reqRedirectStatus;
}

std::string activityWebPageAddress(const std::string& pageAddress, const std::string& shareId,
                                   const std::string& templateId) {
    auto user = UserModel::sharedUser();
    return pageAddress + "?shareId=" + percentEncodeQueryValue(shareId) + "&templateId=" + percentEncodeQueryValue(templateId) +
           "&userid=" + percentEncodeQueryValue(user->userId().value_or("")) +
           "&ticket=" + percentEncodeQueryValue(user->ticket().value_or(""));
}

std::string ActivitysReleaseVC::webPageAddress(const std::string& shareId) const {
    return activityWebPageAddress(shaPutUrl, shareId, templateId);
}

void ActivitysReleaseVC::submitShare() {
    // One publish at a time.
    if (sending_) return;
    sending_ = true;
    ProgressOverlay::showAddedTo(*view(), true)->setDimBackground(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    share()->shareDIYFinish(
        [weak](const Value& answer) {
            auto self = std::static_pointer_cast<ActivitysReleaseVC>(weak.lock());
            if (!self) return;
            self->sending_ = false;
            ProgressOverlay::hideAllFor(*self->view(), true);
            self->shouldCacheItemIntoDatabase = false;
            auto* navigation = self->navigationController();
            if (answer["flg"].integerValue() == 1 && answer.valueForKeyPath("res.state").integerValue() == 8) {
                auto page = std::make_shared<ActivitysReleaseToHtmlVC>();
                page->urlstr = self->webPageAddress(answer.valueForKeyPath("res.id").stringValue());
                if (navigation) navigation->pushViewController(page, true);
                return;
            }
            SimplifyAlertView::alertWithTitle("温馨提示", "你已成功发布分享，我们将尽快审核，请耐心等待", nullptr, "确定");
            auto activity = std::dynamic_pointer_cast<UserDIYActivityDetailVC>(self->superVC.lock());
            if (!activity) return;
            activity->updateDate();
            if (navigation) navigation->popToViewController(activity.get(), true);
        },
        [weak] {
            auto self = std::static_pointer_cast<ActivitysReleaseVC>(weak.lock());
            if (!self) return;
            self->sending_ = false;
            ProgressOverlay::hideAllFor(*self->view(), true);
            self->photoStrip->restorePhotoStrip();
            SimplifyAlertView::alertWithTitle("发布失败", std::nullopt, nullptr, "确定");
        });
}

}  // namespace kv

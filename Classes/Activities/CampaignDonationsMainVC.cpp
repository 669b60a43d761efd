/*
 * Puts the campaign's pictures above the inherited page and gives its two buttons their work: one
 * opens the donation form once the user is authorized, the other opens the comments. Everything
 * shown here is read from the shared itemModel, first as the view loads and again in reloadData,
 * which refreshes the pictures and the comment count. The picture pager must exist before either
 * pass, because it is filled without a null check.
 */
#include "Activities/CampaignDonationsMainVC.h"

#include "Activities/ActivityPicturePager.h"
#include "Activities/CampaignDonation.h"
#include "Comments/CommentBaseVC.h"
#include "Items/HomePageTemplateModel.h"
#include "Items/ItemImageModel.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"

namespace kv {

std::shared_ptr<CampaignDonationsMainVC> CampaignDonationsMainVC::initWithItemModel(
    std::shared_ptr<HomePageTemplateModel> model) {
    // The model is set before the view loads, since viewDidLoad already reads its state and
    // pictures; a null one gives a closed button and no pictures.
    auto screen = std::make_shared<CampaignDonationsMainVC>();
    screen->itemModel = std::move(model);
    return screen;
}

void CampaignDonationsMainVC::buildTop(View& header) {
    titleView = std::make_shared<ActivityPicturePager>(Rect{0, 0, 320, kPicturesHeight});
    header.addSubview(titleView);
}

void CampaignDonationsMainVC::viewDidLoad() {
    CampaignDonationSBaseVC::viewDidLoad();
    setTitle("募捐活动");
    // The handlers hold the screen weakly: the screen owns the buttons, so a strong capture would
    // form a cycle and keep it alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<CampaignDonationsMainVC>(weak.lock()); };
    rightBarButton->addTarget([self](Control&) { if (auto s = self()) s->reviewUserListButtonAction(); },
                              ControlEvents::TouchUpInside);
    rightBarButton->setTitle("评论");
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(rightBarButton));
    actionButton->setBackgroundImage(Image::withColor(Color::rgb(134, 168, 41)), ControlState::Normal);
    actionButton->addTarget([self](Control&) { if (auto s = self()) s->applyButtonAction(); },
                            ControlEvents::TouchUpInside);
    updateActivityButtonStatus();
    reloadImages();
}

void CampaignDonationsMainVC::updateActivityButtonStatus() {
    // A missing model or unset state counts as closed, so only "1" enables donating.
    const bool open = itemModel && itemModel->state && *itemModel->state == "1";
    actionButton->setTitle(open ? "我要捐赠" : "活动结束");
    actionButton->setEnabled(open);
}

void CampaignDonationsMainVC::reloadData() {
    CampaignDonationSBaseVC::reloadData();
    reloadImages();
    rightBarButton->setTitle(format("%ld条评论", itemModel ? itemModel->commentCounts : 0L));
}

void CampaignDonationsMainVC::reloadImages() {
    std::vector<std::string> urls;
    if (itemModel) {
        for (const auto& record : itemModel->itemImagesModelArray) {
            // Records of another type, or null ones, fail the cast and are skipped, while the rest
            // keep their order.
            if (auto picture = std::dynamic_pointer_cast<ItemImageModel>(record)) urls.push_back(picture->imageOrignalPath);
        }
    }
    titleView->reloadImages(urls);
}

void CampaignDonationsMainVC::applyButtonAction() {
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak](bool passed) {
            auto self = std::static_pointer_cast<CampaignDonationsMainVC>(weak.lock());
            // The answer may come after the screen has been released or has left its navigation
            // stack, so both are checked before pushing.
            if (!passed || !self || !self->navigationController()) return;
            auto form = CompaignDSReceiveVC::init();
            form->setDonationModel(self->itemModel);
            self->navigationController()->pushViewController(form, true);
        },
        view());
}

void CampaignDonationsMainVC::reviewUserListButtonAction() {
    auto comments = CommentsVC::initWithNibName("CommentsVC");
    comments->itemModel = itemModel;
    if (auto* navigation = navigationController()) navigation->pushViewController(comments, true);
}

}  // namespace kv

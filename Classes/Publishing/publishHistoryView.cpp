/*
 * Turns the base form into a one-page story form with its own submit button. A tap takes a ticket,
 * checks the photos, writes the channel into the record, copies and checks the texts, and then
 * publishes through the base class. channelName has to be set before the view loads, since the
 * title and the placeholder use it; the other channel fields are read at the tap.
 */
#include "Publishing/publishHistoryView.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Items/DonationModel.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"

namespace kv {

void publishHistoryView::viewDidLoad() {
    // Creates the title field and the first page used below, so it has to run first.
    publishShareModle::viewDidLoad();
    observePublishImageFail();
    setTitle(channelName);
    itemTitleTextField->addTarget(weakCall(*this, &publishHistoryView::titleTextFieldValueChange),
                                  ControlEvents::EditingChanged);
    // Placed by layoutPages.
    submitBtn = std::make_shared<Button>(Rect{10, 0, view()->bounds().width() - 20, 30});
    submitBtn->setBackgroundImage(Image::named("Img_publishShare"));
    submitBtn->setBackgroundColor(Color::rgb(232, 58, 22));
    submitBtn->setTitle("     发     布      ");
    submitBtn->setTitleColor(Color::white());
    submitBtn->addTarget(weakCall(*this, &publishHistoryView::bottomButtonItemAction), ControlEvents::TouchUpInside);
    publishFirstView->addSubview(submitBtn);
}

void publishHistoryView::layoutPages(Size size) {
    publishShareModle::layoutPages(size);
    scrollViewPublish->setContentSize(size);
    // The button's lower edge stays 65 above the page's: on a page 568 high it runs from 473 to
    // 503. A pass before the button exists is skipped.
    if (submitBtn) submitBtn->setFrame(Rect{10, size.height - 95, size.width - 20, 30});
}

void publishHistoryView::bottomButtonItemAction() {
    // Taken before any check, so a tap that gets no ticket changes nothing.
    auto ticket = publishGuard.begin();
    if (!ticket) return;
    view()->endEditing(true);
    if (photoCount() == 0) {
        Tool::showTipsOnViewWithText("您还没有上传图片呢");
        return;
    }
    auto& item = *creatingModel;
    item.shareType = stringSharedType;
    item.channelId = channelIdPublish;
    item.sectionCode = setionCodePublish;
    if (!fillModelWithTips(true)) return;
    submitShare(*ticket);
}

bool publishHistoryView::fillModelWithTips(bool showTips) {
    auto& item = *creatingModel;
    // titleAndStoryTip reads the record and not the fields, so the texts are copied first. They
    // stay in the record even when the check fails.
    item.title = itemTitleTextField->text();
    item.story = itemStoryTextView->text();
    const auto where = GlobalDataManager::shared()->userCoordinate();
    item.address()->coordinate = {where.latitude, where.longitude};
    if (auto tip = titleAndStoryTip(kStoryMinLength, kStoryMaxLength, "标题长度不能超过20字符",
                                    "分享故事长度在10到2048字符之间哦！")) {
        if (showTips) Tool::showTipsOnViewWithText(*tip);
        return false;
    }
    // Done last, so a form that fails a check keeps its photo strip as it is.
    takeOutAddPhotoEntry();
    return true;
}

void publishHistoryView::shareDontionToOtherPerson(InFlightGuard::Ticket ticket) {
    // The final true picks the story variant of the success page.
    publishCreatingModel(std::move(ticket), &DonationModel::publishDonation_Finish, shareSuccessDonationVC::kShareText, true);
}

}  // namespace kv

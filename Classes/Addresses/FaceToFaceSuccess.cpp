/*
 * Turns the service's answer to an approved hand-over into what the member sees.
 * faceToFaceSucceeded works in a fixed order: reload the detail, post the reward and beans, then
 * leave showSuccessView to a timer on the main run loop. Rewards and beans are both optional in
 * the answer; with neither, only the notification falls away and the page still comes.
 */
#include "Addresses/FaceToFaceSuccess.h"

#include "Addresses/HandOverLook.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "Items/DonationModel.h"
#include "Publishing/ShareDonationViewController.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"

namespace kv::handover {

namespace {

// Anything but a dictionary counts as 0 beans, so callers need no check of their own.
long beansOf(const Value& bcInfo) { return bcInfo.isDictionary() ? bcInfo["bean"].integerValue() : 0; }

}  // namespace

std::string faceToFaceRewardText(const Value& answer) { return "分享成功\n" + actionPropsText(answer); }

Value faceToFaceSuccessInfo(const Value& answer) {
    Value info = Value::dictionary();
    const Value& props = answer.valueForKeyPath("res.actionProps");
    if (props.isArray() && !props.empty()) info.set("faceToFaceShowInfluence", faceToFaceRewardText(answer));
    // As text: the face-to-face screen shows only text values.
    const long beans = beansOf(answer.valueForKeyPath("res.bcInfo"));
    if (beans >= 1) info.set("faceToFaceBeanCount", std::to_string(beans));
    return info;
}

void faceToFaceSucceeded(ViewController& host, const std::shared_ptr<DonationModel>& share, const Value& answer) {
    if (auto* navigation = host.navigationController()) {
        const auto stack = navigation->viewControllers();
        if (stack.size() > 1)
            if (auto detail = std::dynamic_pointer_cast<DonationDetailViewController>(stack[1])) detail->refreshData();
    }
    const Value info = faceToFaceSuccessInfo(answer);
    if (!info.empty()) NotificationCenter::defaultCenter().post(kFaceToFaceSuccessNotification, &host, info);
    const Value& bcInfo = answer.valueForKeyPath("res.bcInfo");
    const bool withBeans = bcInfo.isDictionary() && !bcInfo.empty() && beansOf(bcInfo) != 0;
    // The timer holds the host weakly, so waiting does not keep a closed screen alive; the bean
    // information is captured as a Value of its own, since `answer` belongs to the caller and may
    // be gone by then.
    std::weak_ptr<ViewController> weak = host.weak_from_this();
    RunLoop::main().performAfter(
        withBeans ? kSuccessPageDelayWithBeans : kSuccessPageDelay,
        [weak, share, shown = withBeans ? bcInfo : Value::dictionary()] {
            if (auto self = weak.lock()) showSuccessView(*self, share, shown);
        },
        &host);
}

void showSuccessView(ViewController& host, const std::shared_ptr<DonationModel>& share, const Value& info) {
    auto* navigation = host.navigationController();
    // The host may have left its stack during the delay; there is then nowhere to push.
    if (!navigation) return;
    auto page = ShareDonationViewController::init();
    page->setTitleStr("您已成功送出分享!");
    if (info.isDictionary() && !info.empty()) page->setShowInfoMessage(info);
    page->setDonationModel(share);
    navigation->pushViewController(page, true);
}

}  // namespace kv::handover

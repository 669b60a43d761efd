// What every screen that hands a share over face to face does once the
// service said yes: the share detail below it reloads, the reward text and
// the beans won go out as "faceTofaceSuccess" (the face-to-face screen shows
// them), and the success page follows two or three seconds later.
#pragma once

#include <memory>
#include <string>

#include "foundation/Value.h"

namespace kv {

class DonationModel;
class ViewController;

namespace handover {

inline constexpr const char kFaceToFaceSuccessNotification[] = "faceTofaceSuccess";
inline constexpr double kSuccessPageDelay = 2.0;
inline constexpr double kSuccessPageDelayWithBeans = 3.0;

// "分享成功\n" and the text of each reward of "res.actionProps", in order.
std::string faceToFaceRewardText(const Value& answer);
// The notification's user info: "faceToFaceShowInfluence" (the reward text,
// when the answer has rewards) and "faceToFaceBeanCount" (the beans of
// "res.bcInfo" as text, when at least 1); empty when neither.
Value faceToFaceSuccessInfo(const Value& answer);

// After a successful face-to-face approval by `host` (a screen on a
// navigation stack): refreshes the share detail at index 1 of that stack,
// posts the notification with `host` as its object when there is something
// to show, and pushes the success page onto the stack 3.0 s later with
// "res.bcInfo" when it holds beans, else 2.0 s later. The page is dropped
// when `host` has gone by then.
void faceToFaceSucceeded(ViewController& host, const std::shared_ptr<DonationModel>& share, const Value& answer);
// The success page "您已成功送出分享!" with the reward information (when it
// has entries), pushed onto `host`'s navigation controller.
void showSuccessView(ViewController& host, const std::shared_ptr<DonationModel>& share, const Value& info);

}  // namespace handover
}  // namespace kv

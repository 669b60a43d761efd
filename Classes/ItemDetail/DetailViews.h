// What the detail screens build alike: a plain label in a header, and the
// alert of a detail that failed to load, whose button leaves the screen.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "foundation/Error.h"
#include "ui/Color.h"
#include "ui/Geometry.h"

namespace kv {

class BaseCommentViewController;
class Button;
class DonationModel;
class ItemModel;
class Label;
class LumenImageViewerDatasource;
class NavigationController;
class View;
class ViewController;

namespace detail_views {

std::shared_ptr<Label> addLabel(View& parent, const Rect& frame, double fontSize, const Color& color);
// The letter about a share to one member: "关于[title]", "[title]" as the
// letter's title, the share's id as its "key" ("SHA"), "发送" only with text;
// the tip "站内信已发送" once it went, "站内信发送失败" when it did not. With
// `dimmed` a dimmed overlay covers that view while the letter is on its way.
void writeLetterAbout(const std::string& title, const std::string& nickName, const std::string& userId,
                      const std::string& shareId, std::weak_ptr<View> dimmed = {});
// After a request was answered: back to the second screen of the stack,
// reloading it when it is the request's detail; to the root when there is none.
void returnToRequestDetail(NavigationController* navigation);
// The owner's actions on a share, alike on every share detail.
// Cancelling: "取消分享" with `message`, "取消" and "确定"; "确定" cancels
// (API type 25) under a dimmed overlay; success runs `reloaded`, tells the
// home lists and says "成功取消分享", failure "取消分享失败".
void cancelShare(ViewController& screen, const std::shared_ptr<ItemModel>& share, const std::string& message,
                 std::function<void()> reloaded);
// The share's web page for completing its details: the address, "?" and the
// share's id and template, the member's id and ticket, each value encoded.
std::string dataPageAddress(const ItemModel& share, const std::string& address);
void openDataPage(ViewController& screen, const ItemModel& share, const std::string& address);
// Confirming the order of an accepted share: the receiver's form, whose
// confirm places the order without a booking date.
void confirmOrder(ViewController& screen, const std::shared_ptr<ItemModel>& share);
// "服务器异常" with the error's text and "好", which pops the screen.
void showLoadFailureAndLeave(ViewController& screen, const Error& error);
// The full-screen viewer's pictures: every photo record of the share, also
// those the header leaves out; "logo_default_share" where a record is missing.
std::shared_ptr<LumenImageViewerDatasource> photoSource(std::weak_ptr<ItemModel> share);
// The praise heart ("haveSupport"): from the praise button it grows from 0.85
// to 1.3 times its size, rises 120 points and fades out in 1.2 s, then goes.
std::shared_ptr<View> showPraiseHeart(ViewController& screen, Button& button);
// Sends the share's praise, the button disabled until the answer. `answered`
// hears every answer first (the error, or none); after a success the header
// is filled and laid out again, the share's cached detail goes and its reward
// text shows once for `seconds`.
void sendPraise(BaseCommentViewController& screen, const std::shared_ptr<DonationModel>& share,
                const std::shared_ptr<Button>& button, double seconds,
                std::function<void(BaseCommentViewController&, const std::optional<Error>&)> answered);

}  // namespace detail_views
}  // namespace kv

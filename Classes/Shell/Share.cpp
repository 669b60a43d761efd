/*
 * Settles a share message once, in initWithTitle, where the text is shortened, the picture gets
 * its fallback and the link is composed, so that the two send methods mostly just read the fields.
 * The WeChat route sends the composed url. The Weibo route looks at url only to choose its wording
 * and builds its own link from the stored download address. The reward request is independent of
 * any Share object and reports through a callback.
 */
#include "Shell/Share.h"

#include <optional>
#include <utility>
#include <vector>

#include "Foundation/ActionPropModel.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NullHandle.h"
#include "Foundation/ShareDate.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Foundation/WebSiteAddress.h"
#include "Rewards/ExchangeModel.h"
#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Text.h"

namespace kv {

namespace {

constexpr const char kThumbnailImage[] = "Icon-72.png";

std::string currentUserId() {
    return UserModel::sharedUser()->userId().value_or("");
}

// A link worth composing: a non-empty text.
std::optional<std::string> linkText(const Value& link) {
    if (!link.isString() || link.asString().empty()) return std::nullopt;
    return link.asString();
}

std::string downloadPageLink() {
    return webSiteBaseAddress() + "mobileDownload?userId=";
}

}  // namespace

// An existing query decides the shape: for member 7, "page?a=1" becomes "page?a=1&userId=7", while
// "page" becomes "page?userId=7&type=...&id=...&random=...". The result is never empty, since a
// missing base still yields the download page.
std::string composeShareLink(const Value& link) {
    const std::optional<std::string> base = linkText(link);
    if (!base) return downloadPageLink();
    if (base->find('?') != std::string::npos) return format("%@&userId=%@", *base, currentUserId());
    const auto cache = CUserInfoDTO::instance();
    const Value shareDic = cache ? cache->getShareDic() : Value();
    return format("%@?userId=%@&type=%@&id=%@&random=%@", *base, currentUserId(),
                  getRealString(shareDic["type"]), getRealString(shareDic["id"]),
                  ShareDate::getSystemTimeString());
}

// The id and type of the reward are read from the defaults at the moment of the call. The title is
// captured by value because the answer may come after the caller's string is gone.
void requestShareReward(const std::string& title) {
    auto defaults = USerDefalut::shareInstance();
    Value parameters = Value::dictionary();
    parameters.set("userId", currentUserId());
    parameters.set("id", defaults->beansTypeId());
    parameters.set("type", defaults->shareBeansType());
    ExchangeModel::promotionRewardWithParamters(
        parameters, [title](const Value& result, const std::optional<Error>& error) {
            if (error) {
                Tool::showTipsOnViewWithText(error->localizedDescription);
                return;
            }
            // A missing or non-text "msg" starts the message empty; each dictionary in
            // "actionProps" then appends its own line of text, and entries of other kinds are
            // skipped.
            std::string message = result["msg"].isString() ? result["msg"].asString() : std::string();
            const Value& props = result["res"]["actionProps"];
            if (props.isArray()) {
                for (const Value& entry : props.asArray()) {
                    if (!entry.isDictionary()) continue;
                    message += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
                }
            }
            Tool::alertWithTitle(title, message, "确定", std::nullopt);
        });
}

std::shared_ptr<Share> Share::initWithTitle(const std::string& title, const std::string& content,
                                            ImagePtr image, const Value& url, std::int32_t scene) {
    auto share = std::make_shared<Share>();
    share->title = title;
    // Lengths are in UTF-16 units, so a character outside the basic plane counts as two. A content
    // of 100 units stays whole; one of 101 is cut to 40.
    share->content = utf16Length(content) > kContentLimit ? cutToUtf16Length(content, kContentCut) : content;
    share->image = image ? std::move(image) : Image::named(kThumbnailImage);
    // Runs after the cut, so a link standing in for the content is never shortened. It is the base
    // link as given, without the member's tag.
    if (share->content.empty()) share->content = linkText(url).value_or("");
    share->url = composeShareLink(url);
    share->scene = scene;
    return share;
}

void Share::weixinAppinstalled() {
    // The alert offers no way to the install page: its only button postpones.
    if (!WeChatKit::shared()->isWXAppInstalled())
        Tool::alertWithTitle("您尚未安装微信", "", "以后再说", std::nullopt);
}

void Share::sendMsgToWX() {
    weixinAppinstalled();
    WeChatSendRequest request;
    // An object from initWithTitle has a url in every case, so there it is an empty title, an
    // empty content or an absent image that leads to the plain text form.
    if (!title.empty() && !url.empty() && !content.empty() && image) {
        request.bText = false;
        request.message.title = title;
        request.message.description = content;
        request.message.thumbnail = image;
        request.message.url = url;
    } else {
        request.bText = true;
        request.text = content;
    }
    // Scene 1 is the timeline; every other value, including the default 0, goes to a chat.
    request.scene = scene == 1 ? WeChatScene::Timeline : WeChatScene::Session;
    WeChatKit::shared()->sendReq(request);
}

WeiboMessage Share::messageToShare() const {
    WeiboMessage message;
    // Both must be empty for the bare content; a title alone is enough to get a link appended.
    if (title.empty() && url.empty()) {
        message.text = content;
    } else if (const std::optional<std::string> download =
                   linkText(USerDefalut::shareInstance()->wxDownUrl())) {
        const char* pattern =
            download->find('?') != std::string::npos ? "%@%@详情%@&userId=%@" : "%@%@详情%@?userId=%@";
        message.text = format(pattern, title, content, *download, currentUserId());
    } else {
        message.text = format("%@%@详情%@", title, content, downloadPageLink());
    }
    if (image) {
        // A picture that can't be encoded is left out, and the text still goes.
        if (Result<Bytes> png = image->pngData()) message.imageData = std::move(*png);
    }
    return message;
}

void Share::sendMsgToWB() {
    WeiboSendMessageRequest request;
    request.message = messageToShare();
    request.shouldOpenWeiboAppInstallPageIfNotInstalled = false;
    WeiboKit::shared()->sendRequest(request);
}

}  // namespace kv

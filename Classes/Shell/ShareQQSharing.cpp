// The sharing half of ShareQQ: news messages of an item to QQ friends or
// QZone, the kit's send codes, and QQ's later answers.
#include <charconv>
#include <optional>
#include <string>

#include "Foundation/ImageModel.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Foundation/USerDefalut.h"
#include "Items/ItemModel.h"
#include "Shell/Share.h"
#include "Shell/ShareQQ.h"
#include "foundation/Text.h"

namespace kv {

namespace {

constexpr const char kDefaultTitle[] = "来自Kovanto";
constexpr const char kDefaultDescription[] = "Kovanto一个闲置物品的分享平台";
// QQ refuses longer titles and descriptions, so those get the defaults.
constexpr std::size_t kTitleLimit = 49;
constexpr std::size_t kDescriptionLimit = 399;

enum class Destination { Friends, QZone };

std::string textWithin(const std::string& text, std::size_t limit, const char* fallback) {
    const std::size_t length = utf16Length(text);
    return length >= 1 && length <= limit ? text : std::string(fallback);
}

// "images/default.png" at the root of the service's API host.
std::string defaultPreviewAddress() {
    const std::string base = NetController::apiBaseAddress();
    const std::size_t hostStart = base.find("://");
    const std::size_t pathStart = base.find('/', hostStart == std::string::npos ? 0 : hostStart + 3);
    return base.substr(0, pathStart) + "/images/default.png";
}

// The whole text as a number; QQ's result is text and anything else counts as nothing.
std::optional<long> integerOf(const std::string& text) {
    long number = 0;
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, number);
    if (text.empty() || failure != std::errc() || stop != end) return std::nullopt;
    return number;
}

void alertWithoutTitle(const std::string& message) {
    Tool::alertWithTitle("", message, "确定", std::nullopt);
}

class ClassResponder : public QQApiDelegate {
  public:
    void onResp(const QQResponse& response) override { ShareQQ::onResp(response); }
};

}  // namespace

std::shared_ptr<Record> ShareQQ::image(const std::shared_ptr<ItemModel>& item) {
    if (!item || !item->firstImageUrl.value_or("").empty() || item->itemImagesModelArray.empty()) return nullptr;
    return item->itemImagesModelArray.front();
}

namespace {

// The news message of an item: its picture (or the first picture record's
// file, or the default picture), the member's link, title and description.
QQNewsMessage newsOf(ShareQQ& qq, const std::shared_ptr<ItemModel>& item) {
    QQNewsMessage message;
    message.previewImageURL = item->firstImageUrl.value_or("");
    if (message.previewImageURL.empty()) {
        if (auto record = std::dynamic_pointer_cast<ImageModel>(qq.image(item)))
            message.previewImageURL = record->imageOrignalPath;
    }
    if (message.previewImageURL.empty()) message.previewImageURL = defaultPreviewAddress();
    message.url = composeShareLink(USerDefalut::shareInstance()->wxDownUrl());
    message.title = textWithin(item->title, kTitleLimit, kDefaultTitle);
    message.description = textWithin(item->story.value_or(""), kDescriptionLimit, kDefaultDescription);
    return message;
}

}  // namespace

void ShareQQ::shareToFriends(const std::shared_ptr<ItemModel>& item) {
    if (!item) return;
    // Sending needs the app id registered, which the authorisation object does.
    if (!tencentOAuth) TencentOAuth();
    handleSendResult(QQKit::shared()->sendReq(newsOf(*this, item)));
}

void ShareQQ::shareToQzone(const std::shared_ptr<ItemModel>& item) {
    if (!item) return;
    if (!tencentOAuth) TencentOAuth();
    handleSendResult(QQKit::shared()->sendReqToQZone(newsOf(*this, item)));
}

void ShareQQ::handleSendResult(int sendResult) {
    switch (sendResult) {
        case -1:
            alertView("发送失败");
            break;
        case 1:
            alertView("未安装QQ");
            break;
        case 2:
            alertView("API接口不支持");
            break;
        case 3:
        case 4:
        case 5:
            alertView("发送参数错误");
            break;
        case 6:
            alertView("App未注册");
            break;
        case 10000:
            alertView("空间分享不支持纯文本分享，请使用图文分享");
            break;
        case 10001:
            alertView("空间分享不支持纯图片分享，请使用图文分享");
            break;
        default:
            break;
    }
}

void ShareQQ::alertView(const std::string& text) {
    Tool::alertWithTitle("提示", text, "取消", std::nullopt);
}

void ShareQQ::onResp(const QQResponse& response) {
    if (response.type != kQQSendMessageToQQResponseType) return;
    const std::optional<long> result = integerOf(response.result);
    if (!result) return;
    switch (*result) {
        case 0:
            requestShareReward("分享成功");
            break;
        case -4:
            alertWithoutTitle("你取消了分享");
            break;
        case 1:
            alertWithoutTitle("未知错误");
            break;
        case 3:
            alertWithoutTitle("token无效或用户未授权相应权限需要重新登录");
            break;
        case 4:
            alertWithoutTitle("应用没有该api操作的权限");
            break;
        default:
            break;
    }
}

QQApiDelegate& ShareQQ::responseDelegate() {
    static ClassResponder responder;
    return responder;
}

}  // namespace kv

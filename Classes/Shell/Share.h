// One message to WeChat (a chat or the moments timeline) or to Weibo, with
// the sharing member's download link; the link composition every share uses;
// and the bean reward asked for after a share the platform confirmed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/Value.h"
#include "ui/Image.h"

namespace kv {

// The shared page's address tagged with the current member: a link with a
// query gets "&userId="; one without gets "?userId=&type=&id=&random=" from
// the share dictionary and the time; nil or empty gives the site's download
// page for no one in particular.
std::string composeShareLink(const Value& link);

// Asks for the bean reward of a confirmed share and shows what was earned
// in an alert with the title; a failed request shows only a short tip.
void requestShareReward(const std::string& title);

class Share {
  public:
    // Contents longer than this many characters go out shortened...
    static constexpr std::size_t kContentLimit = 100;
    // ...to this many.
    static constexpr std::size_t kContentCut = 40;

    // `url` is the base link (nil: none); an empty content is replaced by it,
    // a missing image by the app icon.
    static std::shared_ptr<Share> initWithTitle(const std::string& title, const std::string& content,
                                                ImagePtr image, const Value& url, std::int32_t scene);

    // Warns when WeChat is missing, then hands a web page (title, content,
    // image and link all present) or else a text to the kit.
    void sendMsgToWX();
    // Hands messageToShare to the Weibo kit, which must not open its install page.
    void sendMsgToWB();
    // Title, content and the stored download link tagged with the member, with the image as PNG.
    WeiboMessage messageToShare() const;
    // The alert shown when WeChat is not installed.
    void weixinAppinstalled();

    std::string title;
    std::string content;
    ImagePtr image;
    std::string url;  // the composed link
    std::int32_t scene = 0;
};

}  // namespace kv

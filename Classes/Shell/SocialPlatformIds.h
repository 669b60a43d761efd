// The ids this app is registered with at WeChat, Weibo and QQ. Each also
// forms the URL scheme the platform answers on: the WeChat id itself,
// "wb" + the Weibo key and "tencent" + the QQ id.
#pragma once

namespace kv {

inline constexpr const char kWeChatAppId[] = "wx4a6b1c2d3e5f7081";
inline constexpr const char kWeiboAppKey[] = "2045436852";
inline constexpr const char kQQAppId[] = "100571378";

}  // namespace kv

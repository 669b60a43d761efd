// The in-site letter prompt of every screen that writes to a member (the
// personal pages, the fans and follow lists, the detail pages): one text field
// ("请输入消息内容"), "发送给：<name>", "取消" and "发送"; the letter goes out as API
// type 22. A letter the service took shows "发送成功" (or the caller's own
// success) and asks the message centre's letter list to reload by its own
// notification; one it refused shows the error and offers the text again.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kv {

class AlertView;

// The notification the letter list of the message centre reloads on.
inline constexpr const char kRefreshLetterCountNotification[] = "refreshDataMassageCount";

// How a refused letter comes back when the caller has no answer of its own:
// behind the error's "重新发送", or at once under the error ("确认").
enum class LetterRetry { Ask, AtOnce };

struct InSiteLetter {
    std::string alertTitle;   // the prompt's title ("站内信", ...)
    std::string nickName;     // shown as "发送给：%@"
    std::string toUserId;     // the addressee
    std::string letterTitle;  // "title" of the letter ("无主题", ...)
    std::string text;         // the text the field starts with
    // After the service took the letter; empty shows "发送成功".
    std::function<void()> onSent;
    // "发送" only while the field holds text.
    bool requireText = false;
    // After a refusal or a failed send; empty shows the error and offers the text again.
    std::function<void()> onFailed = nullptr;
    // The item the letter is about, sent as "key" and "type" when given.
    std::string aboutKey = {};
    std::string aboutType = {};
    // As the letter goes out (an overlay while it is on its way).
    std::function<void()> onSending = nullptr;
    LetterRetry retry = LetterRetry::Ask;
    long tag = 0;  // the prompt's tag
};

// Shows the prompt; returns it (for tests and the driver).
std::shared_ptr<AlertView> showLetterPrompt(InSiteLetter letter);

}  // namespace kv

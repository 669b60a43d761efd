// The in-site letter alert of the friend screens: a plain text field
// ("请输入消息内容"), "发送给：<name>", "取消" and "发送". A letter that fails
// is offered again with its text, so nothing the member typed is lost.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kv {

class AlertView;

// `send` gets the typed text (empty text is sent too) and a completion that
// reports whether the service took the letter (and the error text if not).
using LetterSend = std::function<void(const std::string& text,
                                      std::function<void(bool ok, const std::string& error)> done)>;

// Shows the alert; on "发送" runs `send`; a success shows "发送成功" and runs
// `sent`; a failure shows the error and the alert again with the text.
std::shared_ptr<AlertView> showLetterAlert(const std::string& title, const std::string& addressee,
                                           const std::string& text, LetterSend send, std::function<void()> sent);

}  // namespace kv

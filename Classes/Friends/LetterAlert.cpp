/*
 * Shows a text-input alert for a letter and hands the typed text to the caller's send function.
 * The delegate carries everything needed to build the alert again, so a failed send reports its
 * error and reopens the alert with the same text, while success runs the sent callback. A static
 * list keeps each delegate alive while its alert exists, and the pending answer keeps it alive
 * after that.
 */
#include "Friends/LetterAlert.h"

#include "Foundation/InFlightGuard.h"
#include "Foundation/Tool.h"
#include "foundation/Format.h"
#include "ui/AlertView.h"
#include "ui/TextField.h"

namespace kv {

namespace {

class LetterAlertDelegate : public AlertViewDelegate {
  public:
    LetterAlertDelegate(std::string title, std::string addressee, LetterSend send, std::function<void()> sent)
        : title_(std::move(title)), addressee_(std::move(addressee)), send_(std::move(send)), sent_(std::move(sent)) {}

    void alertViewClickedButtonAtIndex(AlertView& alert, long index) override {
        // Cancelling returns before the guard is touched, so no ticket is taken.
        if (index == alert.cancelButtonIndex()) return;
        // "发送" reached twice before the alert is gone sends one letter.
        auto ticket = sendGuard_.begin();
        if (!ticket) return;
        auto field = alert.textFieldAtIndex(0);
        const std::string text = field ? field->text() : "";
        // The delegate is held by the alert only while it shows: keep it for the answer.
        auto self = self_.lock();
        send_(text, [self, text, ticket = *ticket](bool ok, const std::string& error) {
            // The ticket is settled first, ahead of every return below.
            ticket.finish(ok);
            if (!self) return;
            if (ok) {
                Tool::alertWithTitle("", "发送成功", "确认", std::nullopt);
                if (self->sent_) self->sent_();
                return;
            }
            Tool::alertWithTitle("", error.empty() ? "发送失败" : error, "确认", std::nullopt);
            // The new alert has its own delegate and guard, so the retry is not blocked by this
            // attempt.
            showLetterAlert(self->title_, self->addressee_, text, self->send_, self->sent_);
        });
    }

    // Weak, so the delegate does not own itself. It must be set right after construction, or the
    // answer finds no delegate and shows nothing.
    std::weak_ptr<LetterAlertDelegate> self_;

  private:
    std::string title_;
    std::string addressee_;
    LetterSend send_;
    std::function<void()> sent_;
    InFlightGuard sendGuard_;
};

}  // namespace

std::shared_ptr<AlertView> showLetterAlert(const std::string& title, const std::string& addressee,
                                           const std::string& text, LetterSend send, std::function<void()> sent) {
    auto delegate = std::make_shared<LetterAlertDelegate>(title, addressee, std::move(send), std::move(sent));
    delegate->self_ = delegate;
    auto alert = std::make_shared<AlertView>(title, kv::format("发送给：%@", addressee), delegate,
                                             std::string("取消"), std::vector<std::string>{"发送"});
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    if (auto field = alert->textFieldAtIndex(0)) {
        field->setPlaceholder("请输入消息内容");
        field->setText(text);
    }
    // The alert holds its delegate weakly; the alert's own lifetime keeps it.
    alert->setTag(1213);
    static std::vector<std::pair<std::weak_ptr<AlertView>, std::shared_ptr<LetterAlertDelegate>>> held;
    // Entries are dropped at the next call after their alert has gone, so the list does not grow
    // with each letter.
    std::erase_if(held, [](const auto& entry) { return entry.first.expired(); });
    held.emplace_back(alert, delegate);
    alert->show();
    return alert;
}

}  // namespace kv

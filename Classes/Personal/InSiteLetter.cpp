#include "Personal/InSiteLetter.h"

#include <utility>
#include <vector>

#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/InFlightGuard.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Shell/UserModel.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/AlertView.h"
#include "ui/TextField.h"

namespace kv {

namespace {

void sendLetter(InSiteLetter letter, InFlightGuard::Ticket ticket);
class LetterPromptDelegate;

// The prompts' delegates, which an alert holds only weakly, while their prompts are open.
std::vector<std::shared_ptr<LetterPromptDelegate>>& openPrompts() {
    static std::vector<std::shared_ptr<LetterPromptDelegate>> prompts;
    return prompts;
}

// Keeps the letter while its prompt is open.
class LetterPromptDelegate : public AlertViewDelegate {
  public:
    explicit LetterPromptDelegate(InSiteLetter letter) : letter_(std::move(letter)) {}
    void alertViewClickedButtonAtIndex(AlertView& alert, long buttonIndex) override {
        if (buttonIndex == alert.cancelButtonIndex() || letter_.toUserId.empty()) return;
        // "发送" reached twice before the prompt is gone sends one letter.
        auto ticket = sendGuard_.begin();
        if (!ticket) return;
        InSiteLetter letter = letter_;
        if (auto field = alert.textFieldAtIndex(0)) letter.text = field->text();
        sendLetter(std::move(letter), *ticket);
    }
    bool alertViewShouldEnableFirstOtherButton(AlertView& alert) override {
        if (!letter_.requireText) return true;
        auto field = alert.textFieldAtIndex(0);
        return field && !field->text().empty();
    }
    void alertViewDidDismissWithButtonIndex(AlertView&, long) override {
        // Let go on the next turn: this call is still running on the delegate.
        RunLoop::main().post([this] {
            std::erase_if(openPrompts(), [this](const auto& open) { return open.get() == this; });
        });
    }

  private:
    InSiteLetter letter_;
    InFlightGuard sendGuard_;
};

void sendLetter(InSiteLetter letter, InFlightGuard::Ticket ticket) {
    auto current = UserModel::sharedUser();
    Value parameters = Value::dictionary({{"userId", current->userId().value_or("")},
                                          {"title", letter.letterTitle},
                                          {"content", letter.text},
                                          {"toUser", letter.toUserId},
                                          {"ticket", current->ticket().value_or("")}});
    if (!letter.aboutKey.empty()) {
        parameters.set("key", letter.aboutKey);
        parameters.set("type", letter.aboutType);
    }
    if (letter.onSending) letter.onSending();
    NetController::sharedNetController()->postType(
        ApiType::SendLetter, std::move(parameters),
        [letter = std::move(letter), ticket](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            ticket.finish(!operation->error());
            if (auto error = operation->error()) {
                if (letter.onFailed) return letter.onFailed();
                // The member sees why and gets the text back to try again.
                if (letter.retry == LetterRetry::AtOnce) {
                    showLetterPrompt(letter);
                    SimplifyAlertView::alertWithTitle(std::nullopt, errorText(error), {}, std::string("确认"));
                    return;
                }
                SimplifyAlertView::alertWithTitle(
                    std::nullopt, error->localizedDescription,
                    [letter](long buttonIndex) {
                        if (buttonIndex == 1) showLetterPrompt(letter);
                    },
                    std::string("取消"), {Value("重新发送")});
                return;
            }
            NotificationCenter::defaultCenter().post(kRefreshLetterCountNotification);
            if (letter.onSent) {
                letter.onSent();
            } else {
                SimplifyAlertView::alertWithTitle(std::nullopt, std::string("发送成功"), {}, std::string("确定"));
            }
        });
}

}  // namespace

std::shared_ptr<AlertView> showLetterPrompt(InSiteLetter letter) {
    auto delegate = std::make_shared<LetterPromptDelegate>(letter);
    auto alert = std::make_shared<AlertView>(letter.alertTitle, "发送给：" + letter.nickName, delegate,
                                             std::string("取消"), std::vector<std::string>{"发送"});
    alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
    if (auto field = alert->textFieldAtIndex(0)) {
        field->setPlaceholder("请输入消息内容");
        field->setText(letter.text);
    }
    alert->setTag(letter.tag);
    openPrompts().push_back(delegate);
    alert->show();
    return alert;
}

}  // namespace kv

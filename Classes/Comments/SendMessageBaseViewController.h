// The second input-bar base: a 48-point bar at the bottom with a growing
// text field, an optional emoticon key that swaps the system keyboard for the
// shared emoticon keyboard, and a send button "发送". The bar rides on the
// keyboard and returns to the bottom when it goes. A subclass overrides
// `sendMessageBtnDidTapped`, calls it first (false: stop), sends the text
// itself and ends with `sendTextEnd` or `sendTextFail`; the base never talks
// to the service and applies no length limit.
#pragma once

#include <memory>

#include "Comments/AnsweredSend.h"
#include "foundation/NotificationCenter.h"
#include "ui/GrowingTextView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;

class SendMessageBaseViewController : public ViewController, protected GrowingTextViewDelegate {
  public:
    static constexpr double kBarHeight = 48;
    static constexpr double kFieldHeight = 30;

    SendMessageBaseViewController() = default;
    ~SendMessageBaseViewController() override;

    // The views, made on first use.
    const std::shared_ptr<GrowingTextView>& messageTextView();
    const std::shared_ptr<View>& sendMessageView();
    const std::shared_ptr<Button>& sendMessageBtn();
    // A subclass that wants no key answers null.
    virtual std::shared_ptr<Button> emotionBtn();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void touchesBegan(const std::vector<Touch>& touches, const Event& event) override;

    void emotionBtnAction();
    void fullScreenBtnDidTapped();
    void setHiddenSendMessageView(bool hidden);
    void hiddenSendMessageView() { setHiddenSendMessageView(true); }

    // The send contract. A talk view (chat) greys the text and disables send
    // but keeps the field editable and answers false: it sends by itself.
    // An answer's end takes only what it answered: the text that went
    // (sendTextEnd) and, unless the member opened the bar again since, the
    // bar's place above the keys.
    virtual bool sendMessageBtnDidTapped();
    void sendTextFail();
    void sendTextEnd();
    bool barOpenedSinceSend();
    virtual void textViewDidBeginEditing() {}

    void registerForKeyboardNotifications();
    void removeKeyboardNotifications();
    void defaultKeyboardAppears();
    virtual void keyboardWillShow(const Notification& notification);
    virtual void keyboardWillHide(const Notification& notification);
    void leftBarBtnDidTapped();
    // Keyboard observations held now (one of each while visible).
    std::size_t keyboardObservationCount() const { return keyboardObservers_.size(); }

    bool isNeedHideEmotion = false;
    bool isTalkView = false;
    std::shared_ptr<Button> fullScreenBtn;

  protected:
    AnsweredSend answered_;
    void growingTextViewDidBeginEditing(GrowingTextView&) override;
    void growingTextViewDidEndEditing(GrowingTextView&) override;
    void growingTextViewDidChange(GrowingTextView&) override;
    void growingTextViewWillChangeHeight(GrowingTextView&, double height) override;
    // Past `limit` UTF-16 units the member is told the limit and the text is cut to it on a
    // whole character.
    static void capTypedText(GrowingTextView& field, std::size_t limit);

  private:
    std::shared_ptr<GrowingTextView> messageTextView_;
    std::shared_ptr<View> sendMessageView_;
    std::shared_ptr<Button> sendMessageBtn_;
    std::shared_ptr<Button> emotionBtn_;
    bool emotionBtnMade_ = false;
    ObserverSet keyboardObservers_;
};

}  // namespace kv

// The text-message composer: a screen presented modally with the recipients
// and the body the app filled in, and the buttons "取消" and "发送". The
// delegate hears exactly one result (cancelled, sent or failed) and dismisses
// the composer; without a delegate it dismisses itself. Whether the phone can
// send texts, and whether a send goes out or fails, are settings for tests and
// the command line; every message sent is recorded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/ViewController.h"

namespace kv {

class Button;
class MessageComposeViewController;

// The numbers are the platform's.
enum class MessageComposeResult { Cancelled = 0, Sent = 1, Failed = 2 };

class MessageComposeViewControllerDelegate {
  public:
    virtual ~MessageComposeViewControllerDelegate() = default;
    virtual void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController&,
                                                                 MessageComposeResult) = 0;
};

struct SentMessage {
    std::vector<std::string> recipients;
    std::string body;
};

class MessageComposeViewController : public ViewController {
  public:
    // The phone's abilities and what the network does with a send.
    static bool canSendText();
    static void setCanSendText(bool can);
    static void setSendsFail(bool fail);
    // Every message that went out, in order.
    static std::vector<SentMessage> sentMessages();
    // The composers on screen, bottom to top.
    static std::vector<std::shared_ptr<MessageComposeViewController>> visibleComposers();

    MessageComposeViewController();
    ~MessageComposeViewController() override;

    std::vector<std::string> recipients;
    std::string body;
    // Held without ownership; the owner clears it before it goes.
    void setMessageComposeDelegate(MessageComposeViewControllerDelegate* delegate) { delegate_ = delegate; }

    // What the buttons do; false when the composer already answered.
    bool send();
    bool cancel();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

  private:
    bool finish(MessageComposeResult result);
    MessageComposeViewControllerDelegate* delegate_ = nullptr;
    bool answered_ = false;
};

}  // namespace kv

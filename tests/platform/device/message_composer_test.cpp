// The text-message composer as the invitation screen uses it: presented with
// a recipient and a body, pressed through the window like a finger, it tells
// its delegate exactly one result (sent, cancelled or failed) and records
// what went out; without a delegate it goes by itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "device/MessageComposer.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/Driver.h"
#include "ui/Renderer.h"
#include "ui/Window.h"

namespace kv {
namespace {

class Inviter : public ViewController, public MessageComposeViewControllerDelegate {
  public:
    // The result is stored before the dismissal starts, so it is on record even while the animated
    // dismissal is still running. A second call would add a second entry, which is how the tests
    // detect a composer that answers twice.
    void messageComposeViewControllerDidFinishWithResult(MessageComposeViewController& composer,
                                                         MessageComposeResult result) override {
        results.push_back(result);
        composer.dismissViewControllerAnimated(true);
    }
    std::vector<MessageComposeResult> results;
};

// Holds the window and its root controller for the length of a test. The composer gets the inviter
// as a plain pointer, so this object has to outlive the use of any composer it presents.
struct Screen {
    std::shared_ptr<Window> window = std::make_shared<Window>();
    std::shared_ptr<Inviter> inviter = std::make_shared<Inviter>();
    Screen() {
        window->setRootViewController(inviter);
        window->makeKeyAndVisible();
        RunLoop::main().runUntilIdle();
    }
    std::shared_ptr<MessageComposeViewController> present(bool withDelegate = true) {
        auto composer = std::make_shared<MessageComposeViewController>();
        composer->recipients = {"13800000001"};
        composer->body = "闲置分享手留余香，公益又环保^_^下载安装Kovanto http://t.cn/abc，输入邀请码K42还可以赚分享豆兑换iPad mini哦";
        if (withDelegate) composer->setMessageComposeDelegate(inviter.get());
        EXPECT_TRUE(inviter->presentViewController(composer, true));
        // The presentation is animated, so the loop is moved on before anyone looks for the
        // composer's texts or buttons.
        RunLoop::main().advance(1);
        return composer;
    }
};

TEST(MessageComposer, EachWayOutGivesOneResult) {
    struct Case {
        const char* button;
        bool sendsFail;
        MessageComposeResult result;
        std::size_t sent;
    };
    const Case cases[] = {
        {"发送", false, MessageComposeResult::Sent, 1},
        {"取消", false, MessageComposeResult::Cancelled, 0},
        {"发送", true, MessageComposeResult::Failed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + std::string(c.sendsFail ? " failing" : ""));
        {
        // A static setting, not one of the composer's own, so every case sets it before its screen
        // is built.
        MessageComposeViewController::setSendsFail(c.sendsFail);
        Screen screen;
        auto composer = screen.present();
        Driver driver(screen.window);
        EXPECT_TRUE(driver.showsText("收件人：13800000001"));
        if (c.result == MessageComposeResult::Sent) {
            EXPECT_TRUE(renderToPNG(*screen.window, test::outputDirectory() + "/sms_composer.png"));
        }
        ASSERT_TRUE(driver.tap(c.button));
        // The tap has used up the one answer. A late send() must return false and leave both the
        // results and the list of sent messages as they were.
        EXPECT_FALSE(composer->send()) << "answered already";
        RunLoop::main().advance(1);
        EXPECT_EQ(screen.inviter->results, (std::vector<MessageComposeResult>{c.result}));
        EXPECT_EQ(screen.inviter->presentedViewController(), nullptr);
        EXPECT_TRUE(MessageComposeViewController::visibleComposers().empty());
        ASSERT_EQ(MessageComposeViewController::sentMessages().size(), c.sent);
        if (c.sent) {
            EXPECT_EQ(MessageComposeViewController::sentMessages()[0].recipients[0], "13800000001");
        }
        }
        // The inner block has already destroyed driver, composer and screen, so no interface
        // object outlives the singletons it used. The second case expects 0 sent messages after
        // the first recorded 1, so the record must not carry over.
        resetAllSingletons();
    }
}

TEST(MessageComposer, WithoutADelegateItGoesByItself) {
    EXPECT_TRUE(MessageComposeViewController::canSendText());
    MessageComposeViewController::setCanSendText(false);
    EXPECT_FALSE(MessageComposeViewController::canSendText());
    Screen screen;
    auto composer = screen.present(false);
    // No delegate exists to call dismissViewControllerAnimated here, so an empty
    // presentedViewController afterwards shows that the composer dismissed itself. That it could
    // be presented at all shows that canSendText() being false does not block presentation.
    EXPECT_TRUE(composer->cancel());
    RunLoop::main().advance(1);
    EXPECT_EQ(screen.inviter->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace kv

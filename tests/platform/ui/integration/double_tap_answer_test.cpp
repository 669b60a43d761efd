// A double tap on a control that sends a request, against the loopback
// server: it sends once, whether the first tap's request is answered between
// the taps (a success or a refusal alike) or after both. A member's next tap
// 0.4 s after the last acts either way.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "../TextTestSupport.h"
#include "foundation/RunLoop.h"
#include "net/HttpClient.h"
#include "ui/Button.h"
#include "ui/Driver.h"

namespace kv {
namespace {

using test::AnswerGate;
using test::ApiServer;
using test::ScriptedAnswer;

// The row that server.answer() scripts: "api/send" is the first and sole entry of the table built
// below, so its index is 0.
constexpr int kSend = 0;

ApiServer::Options sendTable() {
    ApiServer::Options options;
    options.requestTable = Value::array({Value::dictionary({{"url", "api/send"}})});
    return options;
}

class DoubleTapAnswer : public testing::WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(server.start());
        client = std::make_unique<HttpClient>(*Url::parse(server.baseUrl()));
        send = std::make_shared<Button>(Rect(100, 278, 120, 44), ButtonType::Custom);
        send->setTitle("发送");
        // The action keeps no guard of its own: it neither disables the button nor looks for a
        // request under way. If a double tap's second touch reached it, a second POST would go out
        // and both counts below would show 2.
        send->addTarget(
            [this](Control&) {
                auto request = client->requestWithMethod("POST", "api/send", Value::dictionary());
                ASSERT_TRUE(request);
                client->send(*request, [this](HttpOperation&) { ++answers; });
            },
            ControlEvents::TouchUpInside);
        window->addSubview(send);
    }
    void TearDown() override {
        client.reset();
        WindowTest::TearDown();
    }

    ApiServer server{sendTable()};
    std::unique_ptr<HttpClient> client;
    std::shared_ptr<Button> send;
    int answers = 0;
};

TEST_F(DoubleTapAnswer, ADoubleTapSendsOnceWhateverAnswerComesBetween) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        bool answeredBetween;
        std::size_t sent;  // by the double tap
    };
    const Case cases[] = {
        {"a success between the taps", ScriptedAnswer::envelope(), true, 1},
        {"a refusal between the taps", ScriptedAnswer::envelope(Value::dictionary(), 0, "太快了"), true, 1},
        {"a failed transfer between the taps", ScriptedAnswer::statusCode(500), true, 1},
        {"the answer after both taps", ScriptedAnswer::envelope(), false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = server.requestCount();
        answers = 0;
        // Made anew for each case, because the gate of the case before has already been opened and
        // would hold nothing back.
        auto gate = std::make_shared<AnswerGate>();
        ScriptedAnswer answer = c.answer;
        server.answer(kSend, answer.heldBy(gate));
        Driver driver(window);
        ASSERT_TRUE(driver.tap(*send).ok());
        // The request has to be at the server before the script goes on; otherwise "answered
        // between the taps" could open the gate for a request still on its way.
        ASSERT_TRUE(test::waitUntil([&] { return gate->held() >= 1 || server.requestCount() > before; }));
        if (c.answeredBetween) {
            gate->open();
            // Waits for the completion to run in the client, not just for the server to reply, so
            // the second tap comes after the button's owner has its answer.
            ASSERT_TRUE(driver.waitUntil([&] { return answers == 1; }));
        }
        // The pace counts from the first tap, so the wait for the answer does not turn the pair
        // into two separate taps.
        driver.waitSinceLastTap(Driver::kDoubleTapPace);
        ASSERT_TRUE(driver.tapAt(*driver.touchPoint(*send)).ok());
        // Releases the answer in the last row; in the other three the gate is open by now.
        gate->open();
        ASSERT_TRUE(test::waitForAnswers());
        EXPECT_EQ(answers, static_cast<int>(c.sent));
        // The server counts requests across the whole test, hence the difference from the count
        // taken at the start of the case.
        EXPECT_EQ(server.requestCount() - before, c.sent);

        // The member's next tap acts on its first touch.
        ASSERT_TRUE(driver.tap(*send).ok());
        ASSERT_TRUE(test::waitForAnswers());
        // One answer from the double tap and one from this tap make 2, which also shows that the
        // ignored touch left the button working.
        EXPECT_EQ(answers, static_cast<int>(c.sent) + 1);
        EXPECT_EQ(server.requestCount() - before, c.sent + 1);
        driver.advance(1);
    }
}

}  // namespace
}  // namespace kv

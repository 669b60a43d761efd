// The message centre's two lists as a member opens them from the tab bar
// (消息, then 通知 or 站内信), their first page refused three ways: the
// failure is told in words, never drawn as an empty list alone; a pull that
// the service answers builds the list as a successful pull does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../support/FailedLoads.h"
#include "../../../support/FingerPulls.h"
#include "../../../support/FingerRoad.h"
#include "../../Foundation/integration/sandbox_app_support.h"
#include "Foundation/ApiTypes.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

struct MessageList {
    const char* name;
    int apiType;
    std::vector<std::string_view> road;
    const char* sampleRow;  // a row the sample answer draws
};

const MessageList kLists[] = {
    {"notices", ApiType::FriendNotices, {"消息"}, "陈静"},
    {"letters", ApiType::LetterThreads, {"消息", "站内信"}, "阿芳"},
};

class MessageListFailed : public SandboxAppTest,
                          public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {
  protected:
    void settleAnswers() {
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
    }
    // The list the member reads: the topmost table on screen.
    std::shared_ptr<TableView> shownList() {
        for (const auto& view :
             finger().findAll([](const View& v) { return dynamic_cast<const TableView*>(&v); }))
            return std::static_pointer_cast<TableView>(view);
        return nullptr;
    }
    bool pullAfresh() {
        auto list = shownList();
        return list && pullList(finger(), *list, false);
    }
};

TEST_P(MessageListFailed, AFirstPageRefusedIsToldAndAPullBuildsTheList) {
    const MessageList& list = kLists[std::get<0>(GetParam())];
    const LoadRefusal refusal = loadRefusals()[std::get<1>(GetParam())];
    SCOPED_TRACE(std::string(list.name) + ", " + refusal.name);
    server->answerOnce(list.apiType, refusal.answer);
    showApp();
    finger().markTips();
    for (std::string_view step : list.road) {
        ASSERT_TRUE(tapThrough(finger(), {step}));
        settleAnswers();
    }
    ASSERT_GE(server->requestsOfType(list.apiType).size(), 1u);
    const auto words = failureWords(refusal);
    EXPECT_TRUE(toldInWords(finger(), words));
    EXPECT_FALSE(finger().showsText(list.sampleRow));
    const auto refused = drawnTexts(finger());

    // The member pulls the list down; the service answers now.
    ASSERT_TRUE(pullAfresh());
    settleAnswers();
    ASSERT_TRUE(finger().waitForText(list.sampleRow)) << "the pull brought no rows";
    RunLoop::main().advance(3);  // the tips go
    finger().settle();
    const auto retried = drawnTexts(finger());
    EXPECT_EQ(madeUpTexts(refused, retried, words), std::vector<std::string>{});

    // A successful pull after a success draws the same list.
    ASSERT_TRUE(pullAfresh());
    settleAnswers();
    RunLoop::main().advance(3);
    finger().settle();
    EXPECT_EQ(drawnTexts(finger()), retried);
}

INSTANTIATE_TEST_SUITE_P(Refused, MessageListFailed,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kLists)),
                                            ::testing::Range<std::size_t>(0, 3)));

}  // namespace
}  // namespace kv::test

// The message centre's two lists as a member opens them from the tab bar
// (消息, then 站内信 for the letters), their first page refused three ways:
// the failure is told in words, never drawn as an empty list alone; a pull
// that the service answers draws the list as a first success does.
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
};

const MessageList kLists[] = {
    {"notices", ApiType::FriendNotices, {"消息"}},
    {"letters", ApiType::LetterThreads, {"消息", "站内信"}},
};

class MessageListFailed : public SandboxAppTest, public ::testing::WithParamInterface<std::size_t> {
  protected:
    // The list the member reads: the visible table a finger reaches.
    std::shared_ptr<TableView> shownList() {
        for (const auto& view : finger().findAll([&](const View& v) {
                 return dynamic_cast<const TableView*>(&v) && finger().isVisible(v) &&
                        finger().canTakeFinger(v).ok();
             }))
            return std::static_pointer_cast<TableView>(view);
        return nullptr;
    }
};

TEST_P(MessageListFailed, AFirstPageRefusedIsToldAndAPullBuildsTheList) {
    const MessageList& list = kLists[GetParam()];
    SCOPED_TRACE(list.name);
    showApp();
    RefusedRoad road;
    road.refuse = [&](ScriptedAnswer answer) { server->answerOnce(list.apiType, std::move(answer)); };
    road.open = [&] {
        for (std::string_view step : list.road) {
            finger().waitSinceLastTap(Driver::kMemberPace);
            ASSERT_TRUE(tapThrough(finger(), {step}));
            ASSERT_TRUE(waitForAnswers(*server));
            finger().settle();
        }
    };
    road.retry = [&] {
        auto shown = shownList();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(pullList(finger(), *shown, false));
        ASSERT_TRUE(waitForAnswers(*server));
        finger().settle();
    };
    // The lists ask for their first page as they first show.
    road.leave = [&] { relaunch(); };
    walkRefusals([&]() -> Driver& { return finger(); }, road);
}

INSTANTIATE_TEST_SUITE_P(Refused, MessageListFailed, ::testing::Range<std::size_t>(0, std::size(kLists)),
                         [](const auto& info) { return std::string(kLists[info.param].name); });

}  // namespace
}  // namespace kv::test

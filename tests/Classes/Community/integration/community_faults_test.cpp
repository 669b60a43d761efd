// Every way a request fails on the member's letters: the threads' page says
// nothing of a failed load (it keeps what it last had), its pulling ends, and
// the member's pull shows the threads; a letter thread deleted by a long press
// and "确定" comes back in its place, the error's text shows in an alert the
// member closes with "确认", never the service's "删除成功", and the next press
// deletes it. A letter thread says nothing of a failed load (it shows no
// letters), and the member's pull shows them; a failed reply says nothing,
// stays in its bubble with the resend button and in the input bar, and the
// next tap on "发送" sends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../../Foundation/integration/fault_table.h"
#include "Comments/QSMessageInputView.h"
#include "Foundation/PullingDelegate.h"
#include "Community/MessageDetailViewController.h"
#include "Community/MyFriendsViewController.h"
#include "Community/UserMessageViewController.h"
#include "Shell/UserModel.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/GrowingTextView.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"

namespace kv::test {
namespace {

// The member's letter threads of the ids given, none read yet.
ScriptedAnswer threadsPage(const std::vector<std::string>& ids) {
    Array threads;
    for (const std::string& id : ids)
        threads.push_back(Value::dictionary({{"id", id},
                                             {"friendNickName", std::string("会员") + id},
                                             {"unReadCount", "0"},
                                             {"flag", "false"},
                                             {"lastMsg", std::string("最近的信 ") + id},
                                             {"latestMessageCreateAt", "20240101120000000"}}));
    return ScriptedAnswer::envelope(Value(threads));
}

// The letters of a thread: one from the other member naming the thread's id.
ScriptedAnswer lettersPage(const std::string& id) {
    return ScriptedAnswer::envelope(Value::array({Value::dictionary({{"msgId", "m" + id},
                                                                     {"senderUserId", "10002"},
                                                                     {"senderNickName", "小周"},
                                                                     {"receiverUserId", "10001"},
                                                                     {"receiverNickName", "小林"},
                                                                     {"content", "来信 " + id},
                                                                     {"createTm", "20240101100000000"}})}));
}

class CommunityFaults : public FaultRoadTest {
  protected:
    // A letter thread as the message centre opens it. Each thread has an id
    // of its own, so none is shown from the cache of an earlier one.
    std::shared_ptr<MessageDetailViewController> openThread(const std::string& id) {
        auto thread = std::make_shared<MessageListItemModel>();
        thread->id = id;
        thread->friendNickName = "小周";
        auto dialogue = MessageDetailViewController::initWithMessageModel(thread);
        navigation()->pushViewController(dialogue, false);
        RunLoop::main().advance(1);
        return dialogue;
    }
    // Whether the screen reads the text: a bubble lays its letter out a
    // character at a time, so the texts shown are read in a row.
    bool reads(const std::string& text) const {
        std::string all;
        for (const auto& shown : app->driver->readTexts()) all += shown;
        return all.find(text) != std::string::npos;
    }
};

TEST_F(CommunityFaults, TheLettersSayNothingOfAFailureEndTheirPullingAndThePullShowsThem) {
    std::shared_ptr<MyFriendsViewController> centre;
    std::string opened;
    const auto letters = [&] { return centre->userMessageListVC(); };
    const auto listed = [&](const std::string& id) {
        return std::any_of(letters()->messageList.begin(), letters()->messageList.end(),
                           [&](const auto& thread) { return thread->id == id; });
    };
    runLoadRoad({ApiType::LetterThreads, [](const std::string& id) { return threadsPage({id}); },
                 [&](const std::string& id) {
                     opened = id;
                     centre = MyFriendsViewController::init();
                     navigation()->pushViewController(centre, false);
                     RunLoop::main().advance(1);
                     // The member turns to the letters, unless an expired ticket's
                     // login screen came first: the page shows the threads below it.
                     const auto asks = [] { return UserModel::sharedUser()->presentedLoginViewController() != nullptr; };
                     const auto tab = centre->messageBtn;
                     ASSERT_TRUE(tab);
                     ASSERT_TRUE(until([&] { return asks() || app->driver->touchPoint(*tab).ok(); }));
                     if (asks()) return;
                     ASSERT_TRUE(app->driver->tap(*tab).ok());
                     app->driver->settle();
                 },
                 [&](const std::string& id) {
                     if (!listed(id)) return false;
                     auto row = std::dynamic_pointer_cast<UserMessageTableViewCell>(
                         letters()->tableView()->cellForRow({0, 2}));
                     return row && row->userNameLabel->text() == "会员" + id;
                 },
                 [&] { return !listed(opened) && !app->driver->showsText("会员" + opened); },
                 [&] {
                     return letters()->pagesAnswered > 0 && !letters()->pullingDelegate()->isReloading() &&
                            ProgressOverlay::allOverlaysFor(*centre->view()).empty();
                 },
                 [&] {
                     settleScrolling(*letters()->tableView());
                     ASSERT_FALSE(std::isnan(pullDown(*letters()->tableView(), 80))) << "the letters pull";
                 },
                 [&] { leave(); }, "", {}, {}, true},
                6001);
}

TEST_F(CommunityFaults, ADeletedThreadComesBackOnEveryFailureAndTheNextPressDeletesIt) {
    std::shared_ptr<MyFriendsViewController> centre;
    const auto letters = [&] { return centre->userMessageListVC(); };
    const auto listed = [&] {
        return std::any_of(letters()->messageList.begin(), letters()->messageList.end(),
                           [](const auto& thread) { return thread->id == "2"; });
    };
    runFormRoad({ApiType::DeleteThread, ScriptedAnswer::envelope(Value::dictionary(), 1, "删除成功"),
                 [&] {
                     server->answer(ApiType::LetterThreads, threadsPage({"1", "2", "3"}));
                     centre = MyFriendsViewController::init();
                     navigation()->pushViewController(centre, false);
                     RunLoop::main().advance(1);
                     ASSERT_TRUE(until([&] { return letters()->pagesAnswered > 0; }));
                     ASSERT_TRUE(app->driver->tap("站内信").ok());
                     app->driver->settle();
                     ASSERT_TRUE(app->driver->waitForTouchable("会员2"));
                     // The service lists the thread no more once it is deleted: the
                     // refresh that a login again brings shows what it holds.
                     server->answer(ApiType::LetterThreads, threadsPage({"1", "3"}));
                 },
                 [&] {
                     // The second thread sits in the fourth row, under the two entry rows.
                     auto row = letters()->tableView()->cellForRow({0, 3});
                     ASSERT_TRUE(row);
                     ASSERT_TRUE(app->driver->longPress(*row, 1.1).ok());
                     ASSERT_TRUE(until([] { return alertMessage() == "亲，要删除:会员2 该主题包含未读消息吗？"; })) << alertMessage();
                     ASSERT_TRUE(app->driver->waitForTouchable("确定"));
                     ASSERT_TRUE(driving::pressAlertButton(*app->driver, "确定").ok());
                 },
                 [&] { return !listed() && tipText() == "删除成功"; },
                 [&] { return ProgressOverlay::allOverlaysFor(*centre->view()).empty(); },
                 [&] {
                     // The thread is back in its row before the member reads why.
                     if (!listed()) return std::string();
                     EXPECT_EQ(letters()->messageList[1]->id, "2");
                     return alertMessage();
                 },
                 [&] {
                     closeAlert();
                     EXPECT_TRUE(app->driver->showsText("会员2")) << "the row shows again";
                 },
                 [&] {
                     EXPECT_EQ(server->requestsOfType(ApiType::DeleteThread).back().field("subjectId"), "2");
                     EXPECT_FALSE(app->driver->showsText("会员2"));
                     EXPECT_TRUE(until([&] { return tipText().empty(); })) << "the tip goes";
                     leave();
                 }});
}

TEST_F(CommunityFaults, ALetterThreadSaysNothingOfAFailedLoadAndThePullShowsTheLetters) {
    std::shared_ptr<MessageDetailViewController> dialogue;
    std::string opened;
    runLoadRoad({.type = ApiType::MessagePage,
                 .good = lettersPage,
                 .open =
                     [&](const std::string& id) {
                         opened = id;
                         dialogue = openThread(id);
                     },
                 .shows = [&](const std::string& id) { return reads("来信 " + id); },
                 .showsNothing = [&] { return dialogue->dataArray.empty() && !reads("来信 " + opened); },
                 .loadingEnded =
                     [&] {
                         return dialogue->newestPagesAnswered > 0 && !dialogue->pullingDelegate()->isReloading() &&
                                ProgressOverlay::allOverlaysFor(*dialogue->view()).empty();
                     },
                 .retry =
                     [&] {
                         // An empty thread's pull asks for the letters again.
                         settleScrolling(*dialogue->messageTableView());
                         ASSERT_FALSE(std::isnan(pullDown(*dialogue->messageTableView(), 80))) << "the thread pulls";
                     },
                 .leave = [&] { leave(); },
                 .saysNothing = true},
                6101);
}

TEST_F(CommunityFaults, AFailedReplySaysNothingKeepsItsTextAndTheNextTapSendsIt) {
    std::shared_ptr<MessageDetailViewController> dialogue;
    const auto input = [&] { return dialogue->chatInputView->textView->text(); };
    // The reply's own bubble: the last row, with its resend button while unconfirmed.
    const auto replyRow = [&]() -> std::shared_ptr<MessageDetailTableViewwexoCell> {
        const long rows = static_cast<long>(dialogue->dataArray.size());
        if (rows == 0) return nullptr;
        return std::dynamic_pointer_cast<MessageDetailTableViewwexoCell>(
            dialogue->messageTableView()->cellForRow({0, rows - 1}));
    };
    runFormRoad({.type = ApiType::MessageReply,
                 .good = ScriptedAnswer::envelope(Value::dictionary(), 1, "发送成功"),
                 .open =
                     [&] {
                         server->answer(ApiType::MessagePage, lettersPage("6201"));
                         dialogue = openThread("6201");
                         ASSERT_TRUE(until([&] { return dialogue->newestPagesAnswered > 0; })) << "the letters load";
                         ASSERT_TRUE(until([&] { return reads("来信 6201"); }));
                         ASSERT_TRUE(driving::typeInto(*app->driver, *dialogue->chatInputView->textView, "我的回信").ok());
                         app->driver->settle();
                     },
                 .send = [&] { ASSERT_TRUE(app->driver->tap(*dialogue->chatInputView->sendButton).ok()); },
                 .succeeded =
                     [&] {
                         return !dialogue->dataArray.empty() && dialogue->dataArray.back()->content == "我的回信" &&
                                dialogue->dataArray.back()->isSendSuccess && input().empty();
                     },
                 .loadingEnded = [&] { return answeredWithNoOverlay(*dialogue->view()); },
                 .told = [] { return alertMessage(); },
                 .dismiss =
                     [&] {
                         EXPECT_EQ(tipText(), "") << "no tip";
                         // The reply stays unconfirmed in its bubble, and in the input bar.
                         ASSERT_FALSE(dialogue->dataArray.empty());
                         EXPECT_EQ(dialogue->dataArray.back()->content, "我的回信");
                         EXPECT_FALSE(dialogue->dataArray.back()->isSendSuccess);
                         auto row = replyRow();
                         ASSERT_TRUE(row);
                         EXPECT_FALSE(row->reSendMessageButton->isHidden()) << "the bubble offers to send again";
                         EXPECT_EQ(input(), "我的回信");
                     },
                 .leave =
                     [&] {
                         const auto sent = server->requestsOfType(ApiType::MessageReply).back();
                         EXPECT_EQ(sent.field("content"), "我的回信");
                         EXPECT_EQ(sent.field("subjectId"), "6201");
                         auto row = replyRow();
                         ASSERT_TRUE(row);
                         EXPECT_TRUE(row->reSendMessageButton->isHidden()) << "a confirmed reply";
                         leave();
                     },
                 .expected = nothingTold});
}

}  // namespace
}  // namespace kv::test

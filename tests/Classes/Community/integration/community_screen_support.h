// The message-centre screens in tests: the friend screens' fixture (loopback
// service, member 10001 logged in, a shown window with a navigation stack and
// a finger on it) with the message centre's own screenshots and helpers.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../../../support/DrawnContrast.h"
#include "../../Friends/integration/friends_screen_support.h"
#include "Community/MessageDetailViewController.h"
#include "Community/MessagePublicModel.h"
#include "Foundation/ShareDatabaseManager.h"
#include "foundation/UserDefaults.h"
#include "media/Bitmap.h"
#include "ui/Image.h"
#include "ui/TableView.h"
#include "ui/Window.h"

namespace kv::community_test {

using friends_test::kMe;
using test::ScriptedAnswer;

class CommunityScreenFixture : public friends_test::FriendScreenFixture {
  protected:
    void shot(const std::string& name) {
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/community-" + name + ".png").ok());
    }
    // A pending team notification of a member.
    static void pendingPush(const std::string& owner, const std::string& id) {
        ASSERT_TRUE(ShareDatabaseManager::sharedDBManager()->insert(
            MessagePublicModel::tablePushName(),
            Value::dictionary({{"kvteamId", Value(id)}, {"isSendSucceed", Value(1L)}, {"masterUserId", Value(owner)}})));
    }
    static Value thread(const std::string& id, const std::string& name, const std::string& unread = "0",
                        const std::string& flag = "false") {
        return Value::dictionary({{"id", Value(id)},
                                  {"friendNickName", Value(name)},
                                  {"unReadCount", Value(unread)},
                                  {"flag", Value(flag)},
                                  {"lastMsg", Value("最近的信 " + id)},
                                  {"latestMessageCreateAt", Value("20240101120000000")}});
    }
    // The table's last row fully in sight: inside the table's frame, which
    // the view shows, and above the input bar (window coordinates).
    static ::testing::AssertionResult lastRowAboveBar(TableView& table, const View& bar) {
        const long rows = table.numberOfRows(0);
        if (rows == 0) return ::testing::AssertionFailure() << "no rows";
        const Rect row = table.convertRectTo(table.rectForRow({0, rows - 1}), nullptr);
        const Rect shown = table.superview()->convertRectTo(table.frame(), nullptr);
        const Rect barFrame = bar.superview()->convertRectTo(bar.frame(), nullptr);
        const Rect screen = table.window() ? table.window()->bounds() : Rect{};
        const double bottom = row.origin.y + row.size.height;
        if (bar.isHidden() || bottom <= barFrame.origin.y + 0.5) {
            if (bottom <= shown.origin.y + shown.size.height + 0.5 && row.origin.y >= shown.origin.y - 0.5 &&
                bottom <= screen.size.height + 0.5)
                return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "last row " << row.origin.y << "-" << bottom << ", table "
                                             << shown.origin.y << "-" << shown.origin.y + shown.size.height
                                             << ", bar from " << barFrame.origin.y;
    }
    // The contrast ratio between a text as drawn on screen and what it is drawn on.
    double drawnContrast(const View& text) {
        return test::drawnContrast(*driver, text.superview()->convertRectTo(text.frame(), nullptr));
    }
    static Array threads(int count, int from = 1) {
        Array list;
        for (int i = 0; i < count; ++i) list.push_back(thread(std::to_string(from + i), "会员" + std::to_string(from + i)));
        return list;
    }
};

// A letter between 小周 (10002) and the member, as the service sends it.
inline Value letter(const std::string& id, const std::string& from, const std::string& to, const std::string& text,
                    const std::string& tm) {
    return Value::dictionary({{"msgId", Value(id)},
                              {"senderUserId", Value(from)},
                              {"senderNickName", Value(from == kMe ? "小林" : "小周")},
                              {"receiverUserId", Value(to)},
                              {"receiverNickName", Value(to == kMe ? "小林" : "小周")},
                              {"content", Value(text)},
                              {"createTm", Value(tm)}});
}

// A letter thread with 小周 as the message centre opens it: his "你好", then
// the member's "在的".
class LetterDialogueFixture : public CommunityScreenFixture {
  protected:
    void SetUp() override {
        CommunityScreenFixture::SetUp();
        server->answer(13, ScriptedAnswer::envelope(Value::array(
                               {letter("1", "10002", kMe, "你好", "20240101100000000"),
                                letter("2", kMe, "10002", "在的", "20240101100500000")})));
    }
    std::shared_ptr<MessageDetailViewController> open(const std::string& id, const std::string& name = "小周") {
        auto thread = std::make_shared<MessageListItemModel>();
        thread->id = id;
        thread->friendNickName = name;
        auto screen = MessageDetailViewController::initWithMessageModel(thread);
        push(screen);
        until([&] { return screen->newestPagesAnswered > 0; });
        return screen;
    }
};

}  // namespace kv::community_test

// The chat list's load for a member with 200 conversations and 20,000 stored
// messages (the friend rows, then each conversation's newest message read
// and its time stored), and a page of 20 chat rows full of emoticons: the
// row heights and the bubble cells filled.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchHome.h"
#include "Community/ChatLayout.h"
#include "Community/ChatListViewController.h"
#include "Community/ChatViewController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Foundation/ShareDate.h"
#include "Friends/FriendListUserModel.h"
#include "Shell/UserModel.h"
#include "foundation/Clock.h"

namespace {

// Together with the next constant this gives the 20,000 messages: 200 times 100.
constexpr int kConversations = 200;
constexpr int kMessagesEach = 100;
constexpr const char* kMe = "10001";

// Used for the friend row and for its messages alike, which is what ties a conversation to its
// history.
std::string jidOf(int i) { return "member" + std::to_string(30000 + i) + "@localhost"; }

// The library may call a benchmark function several times while it settles on an iteration count;
// the static flag keeps the later calls from inserting everything again.
void fill() {
    static bool filled = false;
    if (filled) return;
    filled = true;
    kv::bench::home("messages");
    kv::UserModel::sharedUser()->setUserId(std::string(kMe));
    auto db = kv::ShareDatabaseManager::sharedDBManager();
    // Opens one transaction around all 20,200 inserts, closed by the commit after the loops;
    // otherwise each insert would be committed on its own.
    db->executeDeleteSQLString("begin");
    for (int i = 0; i < kConversations; ++i) {
        kv::FriendListUserModel f;
        f.jidStr = kv::FriendListUserModel::friendsTableJid(jidOf(i));
        f.true_name = "会员" + std::to_string(i);
        f.setUserId(std::to_string(30000 + i));
        f.unreadMessageCount = std::to_string(i % 5);
        // All friends start with the same time, which is older than any of their messages.
        f.lastestMessageTimeStamp = "20240101120000000";
        f.masterUserId = kMe;
        f.insertOrUpdateInDatabase();
        for (int m = 0; m < kMessagesEach; ++m) {
            kv::ChatMessageModel row;
            row.isOutGoing = m % 2 == 0;
            row.messageBody = "第" + std::to_string(m) + "条[face101]";
            row.masterUserId = kMe;
            row.chatWithUserJidStr = jidOf(i);
            row.isSendSucceed = true;
            // Message 0 is dated 100 minutes back and message 99 one minute back, so the newest
            // message of each conversation is also the last inserted.
            row.timeStamp = kv::ShareDate::detailTimeStringFromDate(kv::now().addingSeconds(-60.0 * (kMessagesEach - m)));
            row.insertIntoDatabase();
        }
    }
    db->executeDeleteSQLString("commit");
}

void BM_ChatListLoad(benchmark::State& state) {
    fill();
    auto list = kv::ChatListViewController::init();
    for (auto _ : state) {
        auto model = list->fetchFriendsControllerModel();
        // Must be the member that fill() stored the rows under.
        model->masterUserId = kMe;
        // Set before the next call, which takes no argument and works from the list object itself.
        list->userList = model->chatListFriendsWhenViewAppears();
        list->prepareForLastestMessageDate();
        benchmark::DoNotOptimize(list->userList.size());
    }
    state.counters["conversations"] = static_cast<double>(list->userList.size());
}
BENCHMARK(BM_ChatListLoad)->Unit(benchmark::kMillisecond);

void BM_TwentyEmoticonRows(benchmark::State& state) {
    const std::string body = "[face101][face102]你好[face103][face104][face105]谢谢[face106][face107][face108][face109]";
    std::vector<kv::ChatMessageModel::Ptr> page;
    for (int i = 0; i < 20; ++i) {
        auto m = std::make_shared<kv::ChatMessageModel>();
        m->isOutGoing = i % 2 == 0;
        m->isSendSucceed = true;
        // The row number makes the twenty bodies differ from one another, though the same twenty
        // return on every pass.
        m->messageBody = body + std::to_string(i);
        // Starting at 10 keeps the minutes at two digits, from 10 to 29, so the stamp always has
        // 17 digits.
        m->timeStamp = "2024010112" + std::to_string(10 + i) + "00000";
        page.push_back(m);
    }
    for (auto _ : state) {
        double height = 0;
        for (std::size_t i = 0; i < page.size(); ++i) {
            height += kv::chat_layout::messageRowHeight(*page[i]->messageBody);
            // A fresh cell for each row, so its construction is part of the measured time.
            kv::ChatTableViewCell cell(kv::TableViewCellStyle::Default, "chatcell");
            cell.setMessageObject(page[i]);
            // Each cell gets the time of the row before it. The first has none, and the test also
            // keeps the unsigned i - 1 from wrapping.
            cell.setReceiveBeforeTime(i == 0 ? "one" : *page[i - 1]->timeStamp);
        }
        benchmark::DoNotOptimize(height);
    }
}
BENCHMARK(BM_TwentyEmoticonRows)->Unit(benchmark::kMillisecond);

}  // namespace

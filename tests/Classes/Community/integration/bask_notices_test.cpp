// The bask notices: the pending pushes fetched by id, the paging marks kept
// per member and sent for older notices, refused answers that change
// nothing, and the comment text shown as written.
#include "community_screen_support.h"

#include "Community/NewsBaskMassageVC.h"
#include "ui/ListDriving.h"
#include "ui/MarkupLabel.h"
#include "ui/TableView.h"

namespace kv::community_test {
namespace {

Value baskNotice(const std::string& type, const std::string& content, const std::string& tm) {
    return Value::dictionary({{"_type", Value(type)},
                              {"content", Value(content)},
                              {"nickName", Value("阿芳")},
                              {"createTm", Value(tm)},
                              {"snapshotId", Value("601")}});
}

class BaskNotices : public CommunityScreenFixture {
  protected:
    std::shared_ptr<NewsBaskMassageVC> open(const Value& payloads) {
        auto screen = NewsBaskMassageVC::init();
        screen->setNewsArr(payloads);
        push(screen);
        until([&] { return screen->requestsAnswered > 0; });
        return screen;
    }
    // The finger taps "查看更早的消息" on the list's last row.
    void tapOlder(NewsBaskMassageVC& screen) {
        auto& table = *screen.newsBaskListTableView();
        scrollTableToRow(table, {0, table.numberOfRows(0) - 1}, TableViewScrollPosition::Bottom);
        driver->settle();
        const auto tapped = driver->tap("查看更早的消息");
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
        driver->settle();
    }
    static Value payload(const std::string& type, const std::string& id) {
        return Value::dictionary({{"msgType", Value(type)}, {"id", Value(id)}});
    }
};

TEST_F(BaskNotices, PendingPushesAreFetchedByIdAndMarksArePerMember) {
    server->answer(130, ScriptedAnswer::envelope(Value::array(
                            {baskNotice("SSPRAISE", "", "20240103000000000"),
                             baskNotice("SSCOMMENT", "好看 <b>吗</b>", "20240102000000000"),
                             baskNotice("SSPRAISE", "", "20240101000000000")})));
    auto screen = open(Value::array({payload("SSPRAISE", "11"), payload("SSPRAISE", "12"), payload("SSCOMMENT", "21"),
                                     payload("OTHER", "99")}));
    const auto first = server->requestsOfType(130).front();
    EXPECT_EQ(first.field("praiseIds"), "11,12");
    EXPECT_EQ(first.field("commentIds"), "21");
    EXPECT_EQ(first.field("isById"), "1");
    ASSERT_EQ(screen->dataOwnerArray.size(), 3u);
    // The last of each kind is the member's mark.
    EXPECT_EQ(UserDefaults::standard()->stringForKey(NewsBaskMassageModel::praiseMarkKey()), "20240101000000000");
    EXPECT_EQ(UserDefaults::standard()->stringForKey(NewsBaskMassageModel::commentMarkKey()), "20240102000000000");
    // Heights: a praise without text 94; the comment measured with its text.
    auto& table = *screen->newsBaskListTableView();
    EXPECT_DOUBLE_EQ(screen->heightForRow(table, {0, 0}), 94);
    EXPECT_GT(screen->heightForRow(table, {0, 1}), 83);
    // The text as written, in the six-digit colour.
    EXPECT_EQ(NewsBaskMassageModel::commentMarkup("a<b"), "<font size=14 color='#333333'>a&lt;b</font>");
    shot("bask-notices");

    // Older notices: both marks go out; refusals append nothing.
    for (auto failure : {ScriptedAnswer::envelope(Value(), 0), ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson()}) {
        server->answerOnce(130, failure);
        const int answered = screen->requestsAnswered;
        tapOlder(*screen);
        ASSERT_TRUE(until([&] { return screen->requestsAnswered > answered; }));
        EXPECT_EQ(screen->dataOwnerArray.size(), 3u);
    }
    const auto older = server->requestsOfType(130).back();
    EXPECT_EQ(older.field("pMinTm"), "20240101000000000");
    EXPECT_EQ(older.field("cMinTm"), "20240102000000000");
    EXPECT_EQ(older.field("pageSize"), "15");
    // Another member has no marks: nothing is asked.
    logInStored("20002", "t2");
    const auto sent = server->requestsOfType(130).size();
    tapOlder(*screen);
    settle();
    EXPECT_EQ(server->requestsOfType(130).size(), sent);
}

TEST_F(BaskNotices, NoPendingPushesAskWithEmptyIds) {
    auto screen = open(Value::array());
    const auto first = server->requestsOfType(130).front();
    EXPECT_EQ(first.field("praiseIds"), "");
    EXPECT_EQ(first.field("commentIds"), "");
    EXPECT_TRUE(screen->dataOwnerArray.empty());
    EXPECT_EQ(screen->numberOfRows(*screen->newsBaskListTableView(), 0), 1);
}

}  // namespace
}  // namespace kv::community_test

// A friend-circle post's detail against the loopback service: rows and
// heights by praises and comment lengths (in UTF-16 units), the header's
// places, a reply to a row, a refused load that sends nothing, a failed
// praise that tells why, a failed reload that keeps the post, and a delete
// that returns to the root. The screen loads again as a member makes it: a
// praise the service takes reloads the post.
#include <gtest/gtest.h>

#include "Friends/FriendFeedinfoCell.h"
#include "Friends/detailCircleMessageVC.h"
#include "foundation/Format.h"
#include "ui/AlertDriving.h"
#include "ui/GrowingTextView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TextDriving.h"
#include "ui/TextLayout.h"
#include "ui/Font.h"
#include "ui/Toast.h"
#include "friends_failure_support.h"
#include "../../../support/DoubleTaps.h"
#include "../../../support/TypingEnds.h"
#include "friends_screen_support.h"

namespace kv {
namespace {

using friends_test::FriendScreenFixture;
using test::ScriptedAnswer;
using namespace driving;

// Builds the answer to a type 131 load. One number drives both the praise count and the list of
// praising members, so the two agree: 12 praises give "praiseCount" "12" and twelve entries. The
// comment count is likewise taken from the list. By default the post is a "SAI" one by member
// 10002, without pictures.
ScriptedAnswer detail(long praises, const std::vector<std::pair<std::string, std::string>>& comments,
                      const std::string& type = "SAI", const std::string& author = "10002", long pictures = 0,
                      const std::string& content = "内容", const std::string& declaration = "爱分享") {
    Value users = Value::array();
    for (long i = 0; i < praises; ++i) users.append(Value::dictionary({{"usr_img", ""}}));
    Value list = Value::array();
    for (const auto& [name, text] : comments) list.append(Value::dictionary({{"true_name", name}, {"content", text}}));
    Value imgs = Value::array();
    // Each picture gets its own address by index, so five pictures run from 0.png to 4.png.
    for (long i = 0; i < pictures; ++i) imgs.append(kv::format("http://127.0.0.1:1/%ld.png", i));
    return ScriptedAnswer::envelope(Value::dictionary(
        {{"snapshotInfo", Value::dictionary({{"id", "s7"}, {"_type", type}, {"content", content}, {"imgs", imgs}})},
         {"relateToSnapshotInfo",
          Value::dictionary({{"praises", Value::dictionary({{"isPraise", "false"},
                                                            {"praiseCount", std::to_string(praises)},
                                                            {"userInfos", users}})},
                             {"comments", Value::dictionary({{"commentCount", static_cast<long>(comments.size())},
                                                             {"comments", list}})}})},
         {"user", Value::dictionary({{"userid", author}, {"true_name", "小周"}, {"declaration", declaration}})}}));
}

class PostDetail : public FriendScreenFixture {
  protected:
    // The answer is scripted and the notice set before the push, so the load finds both in place.
    // An empty id skips the wait, because the caller expects no request then. The check inside is
    // an EXPECT, since gtest's ASSERT macros do not compile in a function that returns a value.
    std::shared_ptr<detailCircleMessageVC> open(const ScriptedAnswer& answer, const std::string& id = "s7") {
        server->answer(131, answer);
        auto notice = std::make_shared<NewsBaskMassageModel>();
        notice->newsBaskSnapshotId = id;
        auto screen = detailCircleMessageVC::init();
        screen->receiModel = notice;
        push(screen);
        if (!id.empty()) {
            EXPECT_TRUE(until([&] { return screen->loadAnswers == 1; }));
        }
        return screen;
    }
    // The member's road to a fresh load: a praise the service takes reloads
    // the post, which then answers with `next`.
    ::testing::AssertionResult reloadByPraise(detailCircleMessageVC& s, const ScriptedAnswer& next) {
        // Both answers must be in place before the tap, because the praise's success sets off the
        // reload by itself. The counters are read before it too, as the same screen and server may
        // already have served earlier loads and praises.
        server->answer(131, next);
        server->answer(36, ScriptedAnswer::envelope(Value::dictionary()));
        const int answers = s.loadAnswers;
        const std::size_t praises = server->requestsOfType(36).size();
        driver->settle();
        const Status tapped = driver->tap(*s.headView->pariseView);
        if (!tapped.ok()) return ::testing::AssertionFailure() << "the praise: " << tapped.error().localizedDescription;
        // loadAnswers also rises for a reload that fails, so this wait works with failing answers
        // as well as good ones.
        if (!until([&] { return s.loadAnswers == answers + 1; }))
            return ::testing::AssertionFailure() << "the praise brought no reload (praises sent: "
                                                 << server->requestsOfType(36).size() - praises << ")";
        // Exactly one new praise may have gone out. With that settled the list cannot be empty, so
        // back() below has something to read.
        if (server->requestsOfType(36).size() != praises + 1) return ::testing::AssertionFailure() << "not one praise";
        // field() gives an optional, so it is compared with an optional: a praise without a "key"
        // counts as a mismatch. The helper therefore fits only posts opened under the id "s7".
        if (server->requestsOfType(36).back().field("key") != std::optional<std::string>("s7"))
            return ::testing::AssertionFailure() << "the praise named no post";
        // The caller reads frames, cells and visible text straight after this, so the screen must
        // have come to rest first.
        driver->settle();
        return ::testing::AssertionSuccess();
    }
    // Asks the screen itself for the height, so the row's cell need not be in sight.
    double height(detailCircleMessageVC& s, long row) {
        return s.heightForRow(*s.detailTabelView, IndexPath::forRow(row, 0));
    }
    long rows(detailCircleMessageVC& s) { return s.numberOfRows(*s.detailTabelView, 0); }
    // Avatars have no mark of their own, so they are told by kind and by a width of exactly 18.
    // Direct subviews alone are looked at, and hidden ones would be counted too.
    static long avatars(TableViewCell& cell) {
        long n = 0;
        for (const auto& v : cell.contentView()->subviews())
            if (v->frame().size.width == 18 && std::dynamic_pointer_cast<ImageView>(v)) ++n;
        return n;
    }
};

// Praises share row 0 with the first comment, so three comments make three rows with or without
// praises, and praises alone still make one. A comment of 20 units or more adds its measured text
// height, while one of 19 keeps the fixed height.
TEST_F(PostDetail, RowsAndHeightsFollowPraisesAndCommentLengths) {
    auto screen = open(detail(3, {}));
    EXPECT_EQ(server->requestsOfType(131)[0].field("id"), "s7");
    EXPECT_EQ(rows(*screen), 1);
    EXPECT_EQ(height(*screen, 0), 40);
    auto cell = screen->cellForRow(*screen->detailTabelView, IndexPath::forRow(0, 0));
    EXPECT_EQ(avatars(*cell), 3);

    // Each of these characters is one UTF-16 unit but three UTF-8 bytes, so a count of bytes would
    // give 57 here.
    const std::string nineteen = "一二三四五六七八九十一二三四五六七八九";  // 19 units
    const std::string twenty = nineteen + "十";
    // The emoji is one character but a surrogate pair in UTF-16. Counted by characters this text
    // has 19 and would get the plain 39; counted by units it has 20 and gets its text height on
    // top.
    const std::string emojiTwenty = std::string("一二三四五六七八九十一二三四五六七八") + "😀";  // 18 + 2 units
    struct Case {
        long praises;
        std::string first;
        double row0;
    };
    // The fixed part of row 0 is 65 with praises and 39 without. The cases without praises come
    // last, and the avatar check after the loop relies on that.
    const Case cases[] = {
        {12, nineteen, 65},
        {12, twenty, detailCircleMessageVC::commentTextHeight(twenty) + 65},
        {0, nineteen, 39},
        {0, twenty, detailCircleMessageVC::commentTextHeight(twenty) + 39},
        {0, emojiTwenty, detailCircleMessageVC::commentTextHeight(emojiTwenty) + 39},
    };
    // All cases reload one screen, so a height kept from the case before would show up as a
    // mismatch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " / " + std::to_string(c.praises));
        ASSERT_TRUE(reloadByPraise(*screen, detail(c.praises, {{"Li", c.first}, {"阿芳", twenty}, {"阿梅", nineteen}})));
        EXPECT_EQ(rows(*screen), 3);
        EXPECT_EQ(height(*screen, 0), c.row0);
        // Rows below the first have a fixed part of 25 whatever the praises. Row 1 is a 20-unit
        // comment and adds its text height; row 2 has 19 units and stays at 25.
        EXPECT_EQ(height(*screen, 1), detailCircleMessageVC::commentTextHeight(twenty) + 25);
        EXPECT_EQ(height(*screen, 2), 25);
    }
    // Twelve praises: eight avatars and the count beside them.
    driver->settle();
    // This asks the table for the cell it holds, unlike the earlier call, which had the screen
    // supply one.
    auto top = std::dynamic_pointer_cast<detailCircleTableViewCell>(screen->detailTabelView->cellForRow(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(top);
    EXPECT_EQ(avatars(*top), 0) << "the last load had no praises";
    ASSERT_TRUE(reloadByPraise(*screen, detail(12, {{"Li", nineteen}, {"阿芳", twenty}})));
    // The cell is fetched again because a reload may have put another one in the row.
    top = std::dynamic_pointer_cast<detailCircleTableViewCell>(screen->detailTabelView->cellForRow(IndexPath::forRow(0, 0)));
    EXPECT_EQ(avatars(*top), 8);
    // The text gives the full count of twelve, not the four members left without an avatar.
    EXPECT_TRUE(driver->showsText("... 12人"));
    EXPECT_FALSE(top->cellCommentLaber->isHidden());
    // Row 0 shows its comment in cellCommentLaber, later rows in otherCellCommentLaber. The
    // label's text is the bare comment, without the commenter's name.
    auto second = std::dynamic_pointer_cast<detailCircleTableViewCell>(screen->detailTabelView->cellForRow(IndexPath::forRow(1, 0)));
    EXPECT_EQ(second->otherCellCommentLaber->text(), twenty);
    EXPECT_FALSE(second->otherCellCommentLaber->isHidden());
    screenshot("post-detail");
}

TEST_F(PostDetail, TheHeaderPlacesASharesAndABaskPostsButtons) {
    auto screen = open(detail(0, {}, "SHA"));
    // The reference is kept across both reloads below, so the test counts on the header being
    // filled again in place and not replaced.
    auto& head = *screen->headView;
    EXPECT_EQ(head.pariseView->frame().origin.y, 102);
    EXPECT_FALSE(head.supplyView->isHidden());
    EXPECT_TRUE(head.deleLaber->isHidden()) << "another member's snapshot";
    EXPECT_EQ(head.frame().size.height, 130);
    // Now the member's own post with five pictures: the delete label appears, the supply view
    // goes, and the buttons move below the picture row.
    ASSERT_TRUE(reloadByPraise(*screen, detail(0, {}, "SAI", friends_test::kMe, 5)));
    EXPECT_TRUE(head.supplyView->isHidden());
    EXPECT_FALSE(head.shaiShareImageView3->isHidden());
    EXPECT_EQ(head.shaiShareImageView2->frame().origin.x, head.shaiShareImageView1->frame().maxX() + 5);
    EXPECT_EQ(head.pariseView->frame().origin.y, head.shaiShareImageView1->frame().maxY() + 5);
    EXPECT_FALSE(head.deleLaber->isHidden());
    // 158 is the height of a "SAI" header without its declaration's lines. The default declaration
    // is not empty, so the real height must be greater.
    EXPECT_GT(head.frame().size.height, 158);
    // Without pictures the buttons follow the declaration directly.
    ASSERT_TRUE(reloadByPraise(*screen, detail(0, {}, "SAI")));
    EXPECT_TRUE(head.shaiShareImageView1->isHidden()) << "the earlier pictures go";
    // The gap of 5 belongs to the picture row. Once that row is gone, the buttons start exactly at
    // the declaration's lower edge.
    EXPECT_EQ(head.pariseView->frame().origin.y, head.declareLaber->frame().maxY());
}

// Under the author the header reads the author's own declaration, never the
// post's text (the circle's row shows that), and a bask post's header grows
// with it; a reload without one keeps no earlier declaration.
TEST_F(PostDetail, TheHeaderReadsTheAuthorsDeclaration) {
    // Long enough to need several lines at the header's text width, so a header sized for a single
    // line would fail the height check.
    const std::string longText = "整理了一下家里，分出五件闲置：电饭煲、音箱、卡片、吉他和旧电脑，有需要的朋友留言哦";
    struct Case {
        std::string type;
        std::string declaration;
        double plainHeight;  // without the declaration's lines
        bool sizedByText;
    };
    // A "SAI" header grows with its declaration. A "WISH" one stays at 130 although it has a
    // declaration too, which is why sizedByText is kept apart from the text.
    for (const Case& c : {Case{"SAI", longText, 158, true}, Case{"SAI", "", 158, false},
                          Case{"WISH", "想要一本字典", 130, false}}) {
        SCOPED_TRACE(c.type + " " + c.declaration);
        auto screen = open(detail(0, {}, c.type, "10002", 3, "这是帖子的正文", c.declaration));
        auto& head = *screen->headView;
        driver->settle();
        EXPECT_FALSE(driver->showsText("这是帖子的正文")) << "the post's text is the circle row's";
        if (c.sizedByText) {
            EXPECT_TRUE(driver->showsText(c.declaration));
        }
        EXPECT_EQ(head.declareLaber->text(), c.declaration);
        // The expected height is measured with the label's font in the view's width less 80; a
        // view 320 wide would give lines of 240. An empty declaration counts as 0 outright, so
        // nothing hangs on how an empty text measures.
        const double textHeight =
            c.declaration.empty() ? 0
                                  : measureText(c.declaration, Font::named("FZLTXHJW--GB1-0", 14),
                                                Size{screen->view()->bounds().size.width - 80, 1000})
                                        .height;
        EXPECT_EQ(head.frame().size.height, c.plainHeight + (c.sizedByText ? textHeight : 0));
        // Holds for all three cases: the pictures sit 5 below the declaration, whether it is long,
        // short or empty.
        EXPECT_EQ(head.shaiShareImageView1->frame().origin.y, head.declareLaber->frame().maxY() + 5);
        // Each case opens a screen of its own, so this one leaves the stack before the next is
        // pushed.
        navigation->popViewControllerAnimated(false);
        driver->settle();
    }
    // The same header loaded again, now without a declaration.
    auto screen = open(detail(0, {}, "SAI", "10002", 0, "这是帖子的正文", "爱分享"));
    // Makes sure there is a declaration to lose; otherwise the empty text after the reload would
    // prove nothing.
    ASSERT_EQ(screen->headView->declareLaber->text(), "爱分享");
    ASSERT_TRUE(reloadByPraise(*screen, detail(0, {}, "SAI", "10002", 0, "这是帖子的正文", "")));
    EXPECT_EQ(screen->headView->declareLaber->text(), "");
    EXPECT_FALSE(driver->showsText("爱分享"));
}

TEST_F(PostDetail, AReplyToARowNamesItsCommenter) {
    auto screen = open(detail(0, {{"Li", "我也想要"}}));
    driver->settle();
    ASSERT_TRUE(driver->tap("我也想要").ok());
    driver->settle();
    // The tap on the comment leaves its row in selectPath, and that row supplies the name for the
    // reply.
    ASSERT_TRUE(screen->selectPath.has_value());
    ASSERT_TRUE(test::tapKeys(*driver, "ok"));
    server->answer(41, ScriptedAnswer::envelope(Value::dictionary()));
    ASSERT_TRUE(driver->tap(*screen->sendMessageBtn()).ok());
    ASSERT_TRUE(until([&] { return !server->requestsOfType(41).empty(); }));
    // The sent text is the prefix with the commenter's name followed by what was typed: "Li" and
    // "ok" give "回复Li:ok".
    EXPECT_EQ(server->requestsOfType(41)[0].field("content"), "回复Li:ok");
    // One answer from opening and one from the reload that follows the comment. The selection must
    // be gone by then, or the next comment would still be a reply to Li.
    ASSERT_TRUE(until([&] { return screen->loadAnswers == 2; }));
    EXPECT_FALSE(screen->selectPath.has_value());
    // After a comment the input shows the reply placeholder.
    screen->replyCommentByCommentWithCell();
    EXPECT_EQ(screen->messageTextView()->placeholder(), "回复");
}

// The bar's 发送 ends the typing and sends what the drawn keys typed; the
// member's next tap, 0.4 s later, on Li's comment opens the bar again, and
// the reload that answers the comment leaves the keys up.
TEST_F(PostDetail, SendEndsTypingAndTheNextTapRepliesToARow) {
    auto screen = open(detail(0, {{"Li", "我也想要"}}));
    driver->settle();
    server->answer(41, ScriptedAnswer::envelope(Value::dictionary()));
    // A function rather than a view, so the text view is looked up at the moment it is asked for.
    auto bar = [&](Driver&) -> std::shared_ptr<View> { return screen->messageTextView()->internalTextView(); };
    const auto row = test::sendRow(
        "friends-post-comment-send",
        [&](Driver&) {
            // The bar is opened from the header and not from a row, so the comment goes out
            // without a reply prefix.
            ASSERT_TRUE(driver->tap(*screen->headView->conmentView).ok());
            driver->settle();
        },
        bar, [&](Driver& d) { return d.findByText("我也想要"); }, test::acts::focusesOnceAnswered(bar));
    EXPECT_TRUE(test::endsTyping(*driver, row));
    ASSERT_EQ(server->requestsOfType(41).size(), 1u);
    EXPECT_EQ(server->requestsOfType(41)[0].field("content"), "hao");
}

// The praise and the comment bar's 发送, each tapped twice 0.15 s apart,
// with the answer held past both taps and with a success or a refusal
// arriving between them: one praise naming the post, one comment as typed,
// nothing taken back, no second comment from the emptied (or refused) bar,
// each refusal told once at most, the member still on the post.
TEST_F(PostDetail, APraiseAndACommentTappedTwiceGoOnce) {
    // The 0 with a message makes this envelope a refusal; the same form serves as the failed
    // praise in a later test.
    const ScriptedAnswer refusal = ScriptedAnswer::envelope(Value(), 0, "操作太频繁");
    for (const test::AnswerTiming timing : test::kEveryTiming) {
        SCOPED_TRACE(test::describe(timing));
        const bool refused = test::refusedBetween(timing);
        auto screen = open(detail(0, {}));
        driver->settle();
        // The server outlives each round, so its counts are taken afresh here and compared by
        // difference.
        const std::size_t praises = server->requestsOfType(36).size();
        const std::size_t withdrawals = server->requestsOfType(37).size();
        const int loads = screen->loadAnswers;
        auto praised = std::make_shared<kv::test::AnswerGate>();
        server->answerOnce(36, test::heldAnswer(timing, ScriptedAnswer::envelope(Value::dictionary()), refusal, praised));
        std::uint64_t tips = tip_log::mark();
        ASSERT_TRUE(test::doubleTap(*driver, *screen->headView->pariseView, *praised, timing));
        // Releases an answer still held, now that both taps are done.
        praised->open();
        // A refused praise brings no reload to wait for, so that branch waits for the answers
        // themselves.
        if (refused) {
            ASSERT_TRUE(kv::test::waitForAnswers());
        } else {
            ASSERT_TRUE(until([&] { return screen->loadAnswers > loads; })) << "the praise reloads the post";
        }
        // Time passes before the count, so that a second praise sent late would still be caught.
        driver->advance(1);
        driver->settle();
        ASSERT_EQ(server->requestsOfType(36).size(), praises + 1) << "one praise for a double tap";
        if (refused) {
            EXPECT_LE(test::toldSince(tips, "操作太频繁"), 1u) << "the refusal told once at most";
            // Closes whatever alerts the refusal raised, since one left open would cover the
            // comment bar. The break keeps a failed press from looping for ever.
            while (topAlert())
                if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
        }
        EXPECT_EQ(server->requestsOfType(36).back().field("key"), "s7");
        EXPECT_EQ(server->requestsOfType(37).size(), withdrawals) << "nothing taken back";

        const std::size_t comments = server->requestsOfType(41).size();
        // The header's 评论 opens the bar with the keyboard.
        ASSERT_TRUE(driver->tap(*screen->headView->conmentView).ok());
        driver->settle();
        ASSERT_TRUE(typeText("还在吗").ok());
        driver->settle();
        // Read after the praise's own reload, so the wait below can be met only by a later one.
        const int reloads = screen->loadAnswers;
        auto sent = std::make_shared<kv::test::AnswerGate>();
        server->answerOnce(41, test::heldAnswer(timing, ScriptedAnswer::envelope(Value::dictionary()), refusal, sent));
        tips = tip_log::mark();
        ASSERT_TRUE(test::doubleTap(*driver, *screen->sendMessageBtn(), *sent, timing));
        sent->open();
        if (refused) {
            ASSERT_TRUE(kv::test::waitForAnswers());
        } else {
            ASSERT_TRUE(until([&] { return screen->loadAnswers > reloads; })) << "the comment reloads the post";
        }
        driver->advance(2);
        driver->settle();
        ASSERT_EQ(server->requestsOfType(41).size(), comments + 1) << "one comment for a double tap";
        EXPECT_EQ(server->requestsOfType(41).back().field("content"), "还在吗");
        if (refused) {
            EXPECT_LE(test::toldSince(tips, "操作太频繁"), 1u) << "the refusal told once at most";
            while (topAlert())
                if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
        } else {
            // Checked after a success only; what the bar holds after a refusal is left open here.
            EXPECT_EQ(screen->messageTextView()->text(), "");
        }
        EXPECT_EQ(topAlert(), nullptr);
        EXPECT_EQ(navigation->topViewController(), screen);
        // The next timing starts again from the root with a new screen.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(PostDetail, ARefusedLoadSendsNothingAndAFailedPraiseTellsWhy) {
    // An answer is scripted even for the empty id, so the absence of requests is the screen's own
    // doing.
    auto empty = open(detail(1, {}), "");
    driver->settle();
    EXPECT_TRUE(server->requestsOfType(131).empty());
    navigation->popViewControllerAnimated(false);
    driver->settle();

    auto screen = open(detail(1, {}));
    server->answer(36, ScriptedAnswer::envelope(Value::dictionary(), 0, "已经赞过了"));
    driver->markTips();
    ASSERT_TRUE(driver->tap(*screen->headView->pariseView).ok());
    ASSERT_TRUE(until([&] { return driver->seenText("已经赞过了") != nullptr; })) << "the member reads why";
    EXPECT_EQ(server->requestsOfType(36).size(), 1u);
    // An accepted praise would have raised this to 2, as the reload helper relies on.
    EXPECT_EQ(screen->loadAnswers, 1) << "no reload after a failure";
}

TEST_F(PostDetail, AFailedLoadLeavesTheScreenAsItWas) {
    auto screen = open(detail(2, {{"Li", "好"}}));
    // Each failed reload leaves the post as it was, and its praise still
    // names the post for the next try.
    for (const auto& [name, answer] : friends_test::failedAnswers()) {
        SCOPED_TRACE(name);
        // The praise succeeds and only the reload fails. The helper also checks that the praise
        // named "s7", so from the second round on it shows that the id outlived the failure
        // before.
        ASSERT_TRUE(reloadByPraise(*screen, answer));
        EXPECT_FALSE(topAlert());
        EXPECT_TRUE(driver->showsText("小周"));
        // The comment was scripted under "Li"; the colon is added by the row.
        EXPECT_TRUE(driver->showsText("Li:"));
    }
}

TEST_F(PostDetail, DeletingReturnsToTheRoot) {
    // The delete label shows only on the member's own post, so the author has to be kMe.
    auto screen = open(detail(0, {}, "SAI", friends_test::kMe));
    driver->settle();
    ASSERT_FALSE(screen->headView->deleLaber->isHidden());
    ASSERT_TRUE(driver->tap(*screen->headView->deleLaber).ok());
    driver->settle();
    // The tap on the label merely asks; the delete goes out once the sheet is confirmed.
    ASSERT_TRUE(topSheet());
    ASSERT_TRUE(pressSheetButton(*driver, "确定").ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController() == home; }));
    // A delete names the post in "id", where a praise uses "key".
    EXPECT_EQ(server->requestsOfType(115)[0].field("id"), "s7");
}

}  // namespace
}  // namespace kv

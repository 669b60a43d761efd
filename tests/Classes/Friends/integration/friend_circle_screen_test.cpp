// The friend circle page against the loopback service, as a finger uses it:
// its host's reload duty, paging and the refresh that returns to the same
// place, the welcome header of an empty circle, row heights, replies, 评论
// tapped right after 赞,
// pictures and their report, the notices bubble, delete, and failures that
// keep the rows and show the service's reason.
#include <gtest/gtest.h>

#include <cmath>

#include "Comments/SendMessageBaseViewController.h"
#include "Community/NewsBaskMassageVC.h"
#include "Foundation/CFileOperate.h"
#include "Friends/FriendFeedinfoViewController.h"
#include "net/HttpOperation.h"
#include "Support/ComplainViewController.h"
#include "foundation/Clock.h"
#include "foundation/Format.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/GrowingTextView.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/MarkupLabel.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Toast.h"
#include "friends_failure_support.h"
#include "friends_screen_support.h"
#include "ui/ListDriving.h"
#include "../../../support/FingerPulls.h"
#include "../../../support/TypingEnds.h"

namespace kv {
namespace {

using friends_test::FriendScreenFixture;
using test::ScriptedAnswer;
using namespace driving;

// The userid is the same for each comment, so the tests tell comments apart by name and text
// alone.
Value comment(const std::string& name, const std::string& text) {
    return Value::dictionary({{"userid", "3"}, {"true_name", name}, {"content", text}});
}

// What a test wants the service to say about one snapshot; entry() turns it into the answer's
// nested form. The default author is someone other than the signed-in member, which the delete
// test relies on: a snapshot gets a delete button there only after author is set to kMe.
struct Snap {
    std::string id;
    std::string type = "SAI";
    std::string content = "今天天气很好";
    long pictures = 0;
    long praises = 0;
    std::vector<Value> comments;
    std::string author = "10002";
    // Sent as text, like the other flags in the answer, so it is "true" or "false" and not a bool.
    std::string isPraise = "false";
};

// Covers the fields that vary most. author and isPraise keep their defaults, and a test that needs
// others sets them on the result.
Snap snap(std::string id, std::string type = "SAI", std::string content = "今天天气很好", long pictures = 0,
          long praises = 0, std::vector<Value> comments = {}) {
    Snap s;
    s.id = std::move(id);
    s.type = std::move(type);
    s.content = std::move(content);
    s.pictures = pictures;
    s.praises = praises;
    s.comments = std::move(comments);
    return s;
}

// Builds one element of the list answer. The praise count and the list of praising members both
// come from s.praises, so they always agree here; a test that needs them to differ has to change
// the loaded model. "_key" is the id with a "k" in front, so a request that sent it in place of
// the id would fail the key checks: for "s1" they expect "s1", not "ks1".
Value entry(const Snap& s, const std::string& createTm) {
    Value imgs = Value::array();
    // Pictures are numbered from 0, so a snapshot with one picture carries .../p/0.png, the
    // address from which the picture test derives its i_0.png and w_i_0.png.
    for (long i = 0; i < s.pictures; ++i) imgs.append(kv::format("http://127.0.0.1:1/p/%ld.png", i));
    Value users = Value::array();
    for (long i = 0; i < s.praises; ++i) users.append(Value::dictionary({{"usr_img", ""}}));
    Value comments = Value::array();
    for (const Value& c : s.comments) comments.append(c);
    return Value::dictionary(
        {{"snapshotInfo", Value::dictionary({{"id", s.id}, {"_type", s.type}, {"_key", "k" + s.id},
                                             {"content", s.content}, {"createTm", createTm}, {"imgs", imgs}})},
         {"relateToSnapshotInfo",
          Value::dictionary({{"isClick", "true"},
                             {"praises", Value::dictionary({{"isPraise", s.isPraise},
                                                            {"praiseCount", std::to_string(s.praises)},
                                                            {"userInfos", users}})},
                             {"comments", Value::dictionary({{"comments", comments}})}})},
         {"user", Value::dictionary({{"userid", s.author}, {"true_name", "小周"}, {"username", "zhou"}})},
         {"extDonatorInfo", Value::dictionary({{"fromCity", "上海"}})}});
}

// A whole list answer, newest first. With has "false" the page shows its welcome row alone, even
// when snapshots are sent along.
ScriptedAnswer page(const std::vector<Snap>& snaps, const std::string& has = "true", long firstTm = 100) {
    Value list = Value::array();
    long tm = firstTm;
    // Times fall by one per snapshot: ten snapshots from 100 get 100 down to 91, so the pull-up
    // that follows must send minTm 91. A next page starting at 90 continues the row without a gap
    // or a repeated time.
    for (const Snap& s : snaps) list.append(entry(s, std::to_string(tm--)));
    return ScriptedAnswer::envelope(Value::dictionary({{"hasSnapshot", has}, {"snapshots", list}}));
}

// Plain snapshots with consecutive ids: snaps(10, 11) gives "11" to "20". Distinct ids let a test
// see from a request's key which row it came from.
std::vector<Snap> snaps(long count, long from = 1) {
    std::vector<Snap> list;
    for (long i = 0; i < count; ++i) list.push_back(snap(std::to_string(from + i)));
    return list;
}

// The page's host: makes it once, shows its view, and sets the reload flag
// while it makes the page current.
class CircleHost : public ViewController {
  public:
    void viewDidLoad() override {
        ViewController::viewDidLoad();
        page = FriendFeedinfoViewController::init();
        addChildViewController(page);
        view()->addSubview(page->view());
    }
    // The pager tells the page it appears, as it does when it brings it forward.
    void makeCurrent() {
        // The flag is up only around this one call. If it stayed set, a later plain viewWillAppear
        // would reload as well, and the test could not tell the two kinds of appearing apart.
        page->needRefresh = true;
        page->viewWillAppear(false);
        page->needRefresh = false;
    }
    // Null until the host's view has loaded, so push the host before using it.
    std::shared_ptr<FriendFeedinfoViewController> page;
};

// Drives the page through the scripted service. Requests are told apart by type number: 113 asks
// for the list, 36 sends a praise, 41 sends a comment and 115 deletes a snapshot. An answer set
// with server->answer stays in force for later requests of that type until another replaces it, so
// a test sets the next answer before the action that asks for it.
class FriendCircleScreen : public FriendScreenFixture {
  protected:
    // Pushes a fresh page and returns once its first list has been answered. The answer is set
    // before the push because showing the page sends the request. The wait uses EXPECT because
    // gtest's ASSERT macros need a function returning void; on a timeout the test goes on with an
    // unloaded page.
    std::shared_ptr<FriendFeedinfoViewController> open(const ScriptedAnswer& first) {
        server->answer(113, first);
        auto circle = FriendFeedinfoViewController::init();
        push(circle);
        EXPECT_TRUE(until([&] { return circle->listAnswers > 0; }));
        return circle;
    }
    // Returns the requests seen so far as a new vector, so call it again after each action rather
    // than keeping the result.
    std::vector<test::RecordedRequest> lists() const { return server->requestsOfType(113); }
    // Counts the header at row 0 too: ten snapshots make eleven rows. The snapshot shown on row n
    // is therefore allBaskExhibitionDArr[n - 1].
    long rows(FriendFeedinfoViewController& c) { return c.numberOfRows(*c.baskDisplayTableView(), 0); }
    // The row's own button with that title ("   赞", "     评论"), the row
    // scrolled into sight as a finger does.
    std::shared_ptr<View> rowButton(FriendFeedinfoViewController& c, long row, const std::string& title) {
        // Scrolling comes first, since the search below only finds buttons that are in the view
        // tree, and both settles let the row come to rest before anyone takes its position.
        auto cell = scrollTableToRow(*c.baskDisplayTableView(), IndexPath::forRow(row, 0));
        settleScrolling(*c.baskDisplayTableView());
        driver->settle();
        if (!cell) return nullptr;
        // Each snapshot row has buttons with the same titles, so the match is narrowed to
        // descendants of this row's cell. The title is compared exactly, leading spaces included.
        for (const auto& found : driver->findAll([&](const View& v) {
                 auto* b = dynamic_cast<const Button*>(&v);
                 return b && b->currentTitle() == title && v.isDescendantOf(cell.get());
             }))
            return found;
        return nullptr;
    }
    ::testing::AssertionResult tapRowButton(FriendFeedinfoViewController& c, long row, const std::string& title) {
        // Failures come back as a message naming the title and row, so the caller's ASSERT_TRUE
        // says what went wrong. Nothing is tapped when the button is not found.
        auto button = rowButton(c, row, title);
        if (!button) return ::testing::AssertionFailure() << "no \"" << title << "\" on row " << row;
        if (Status tapped = driver->tap(*button); !tapped)
            return ::testing::AssertionFailure() << tapped.error().localizedDescription;
        driver->settle();
        return ::testing::AssertionSuccess();
    }
    // The member's finger on the bar's "发送".
    ::testing::AssertionResult tapSend(FriendFeedinfoViewController& c) {
        // Success means only that the tap was delivered. Whether a comment went out has to be
        // checked on the type 41 requests, as blank text is tapped through here and never sent.
        if (Status tapped = driver->tap(*c.sendMessageBtn()); !tapped)
            return ::testing::AssertionFailure() << tapped.error().localizedDescription;
        driver->settle();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(FriendCircleScreen, TheHostsFlagReloadsOnlyWhenTheHostMakesThePageCurrent) {
    // This one answer serves all three loads of the test: the first showing, the flagged
    // appearance and the notification.
    server->answer(113, page(snaps(2)));
    auto host = std::make_shared<CircleHost>();
    push(host);
    ASSERT_TRUE(until([&] { return host->page->listAnswers == 1; }));
    host->page->viewWillAppear(false);
    // Settling gives an unwanted reload the chance to go out before the requests are counted.
    driver->settle();
    EXPECT_EQ(lists().size(), 1u) << "appearing without the flag loads nothing";
    host->makeCurrent();
    ASSERT_TRUE(until([&] { return host->page->listAnswers == 2; }));
    // While current, a new-share notification refreshes the page.
    NotificationCenter::defaultCenter().post("kRefreshNewShareInfoRequestNotification");
    ASSERT_TRUE(until([&] { return host->page->listAnswers == 3; }));
    // Two snapshots and the header; the three loads replaced the list instead of adding to it,
    // which would have given seven rows.
    EXPECT_EQ(rows(*host->page), 3);
}

TEST_F(FriendCircleScreen, TheListReachesThePagesBottomWithNoBandBelow) {
    auto circle = open(page(snaps(10)));
    auto& table = *circle->baskDisplayTableView();
    // Converting to nullptr gives window coordinates for both rectangles, so the two bottoms can
    // be compared although the table and the page's view have different parents.
    const Rect list = table.convertRectTo(table.bounds(), nullptr);
    const Rect shown = circle->view()->convertRectTo(circle->view()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(list.maxY(), shown.maxY());
}

TEST_F(FriendCircleScreen, PagesFollowTheLastSnapshotAndAPraiseReturnsToTheSamePlace) {
    auto circle = open(page(snaps(10)));
    ASSERT_EQ(lists().size(), 1u);
    EXPECT_EQ(lists()[0].field("pageSize"), "10");
    // An empty minTm asks for the newest snapshots; a pull-up sends the time of the last one
    // loaded.
    EXPECT_EQ(lists()[0].field("minTm"), "");
    EXPECT_EQ(lists()[0].field("isFilter"), "false");
    EXPECT_EQ(rows(*circle), 11);

    // Pull-ups: the next page after the tenth snapshot's time, then after the 25th.
    server->answer(113, page(snaps(10, 11), "true", 90));
    // The argument true pulls the list up from its end, which asks for older snapshots.
    ASSERT_TRUE(test::pullList(*driver, *circle->baskDisplayTableView(), true));
    ASSERT_TRUE(until([&] { return circle->listAnswers == 2; }));
    // The first page ran from 100 down to 91, and its last time is the marker for the next one.
    EXPECT_EQ(lists()[1].field("minTm"), "91");
    EXPECT_EQ(lists()[1].field("pageSize"), "10");
    // Ids 21 to 25 with times 80 down to 76. Together with the two earlier pages of ten this makes
    // the 25 records checked below.
    server->answer(113, page(snaps(5, 21), "true", 80));
    driver->settle();
    ASSERT_TRUE(test::pullList(*driver, *circle->baskDisplayTableView(), true));
    ASSERT_TRUE(until([&] { return circle->listAnswers == 3; }));
    ASSERT_EQ(circle->allBaskExhibitionDArr.size(), 25u);

    // A praise down the list reloads all 25 and comes back to the same place.
    auto praise = rowButton(*circle, 3, "   赞");
    ASSERT_TRUE(praise);
    // Taken after rowButton has scrolled the row into sight and before the tap, so it is the place
    // the reload has to return to.
    const double at = circle->baskDisplayTableView()->contentOffset().y;
    ASSERT_GT(at, 0) << "the finger scrolled down to the row";
    // The reload has to bring all 25 back. With a shorter list the table might be too short to
    // hold the old offset, and the comparison at the end would say nothing about the page.
    server->answer(113, page(snaps(25)));
    ASSERT_TRUE(driver->tap(*praise).ok());
    ASSERT_TRUE(until([&] { return circle->listAnswers == 4; }));
    ASSERT_EQ(server->requestsOfType(36).size(), 1u);
    // Row 3 shows the snapshot with id "3", so the key proves that the praise came from the tapped
    // row.
    EXPECT_EQ(server->requestsOfType(36)[0].field("key"), "3");
    // The reload asks for as many snapshots as are loaded, in one request from the top, in place
    // of repeating three pages.
    EXPECT_EQ(lists()[3].field("pageSize"), "25");
    EXPECT_EQ(lists()[3].field("minTm"), "");
    driver->settle();
    EXPECT_EQ(circle->baskDisplayTableView()->contentOffset().y, at);
    // The next refresh, a finger's pull-down, asks the default page again.
    pullDown(*circle->baskDisplayTableView(), 80);
    ASSERT_TRUE(until([&] { return circle->listAnswers == 5; }));
    // The size of 25 was meant for the praise's reload alone; it must not stick to the refreshes
    // that follow.
    EXPECT_EQ(lists()[4].field("pageSize"), "10");
}

TEST_F(FriendCircleScreen, AnEmptyCircleShowsOnlyTheWelcomeWithTheFirstSuggestion) {
    // Three snapshots arrive with hasSnapshot "false", so the single row below shows that the flag
    // decides and not the number of records.
    auto circle = open(page(snaps(3), "false"));
    EXPECT_EQ(rows(*circle), 1);
    driver->settle();
    // The city comes from the extDonatorInfo that entry() writes into each snapshot.
    EXPECT_TRUE(driver->showsText("上海"));
    EXPECT_TRUE(driver->findByTag(1001) != nullptr) << "the suggestion card";
    screenshot("circle-welcome");
    // Pulling up adds records, but the welcome stays the only row.
    server->answer(113, page(snaps(2, 4), "false", 90));
    ASSERT_TRUE(test::pullList(*driver, *circle->baskDisplayTableView(), true));
    ASSERT_TRUE(until([&] { return circle->listAnswers == 2; }));
    // Three records from the first answer and two from the pull-up: paging still collects them
    // while the row count stays at one.
    EXPECT_EQ(circle->allBaskExhibitionDArr.size(), 5u);
    EXPECT_EQ(rows(*circle), 1);
}

TEST_F(FriendCircleScreen, AFailedRefreshKeepsTheRowsAndAFailedPraiseTellsWhy) {
    auto circle = open(page(snaps(3)));
    const auto failures = friends_test::failedAnswers();
    // listAnswers rises for failed answers as well as good ones, which is what lets the wait in
    // the loop end. It is read again after each pull, so each pass waits for exactly one more.
    int answers = circle->listAnswers;
    for (const auto& [name, answer] : failures) {
        SCOPED_TRACE(name);
        server->answer(113, answer);
        pullDown(*circle->baskDisplayTableView(), 80);
        ASSERT_TRUE(until([&] { return circle->listAnswers == answers + 1; }));
        answers = circle->listAnswers;
        // The list settles before the member pulls again.
        driver->advance(1);
        driver->settle();
        // The three snapshots loaded at the start plus the header; a failed answer neither clears
        // nor shortens the list.
        EXPECT_EQ(rows(*circle), 4);
    }
    // The praise is refused with a 0 and a reason, and that text must reach the member word for
    // word.
    server->answer(36, ScriptedAnswer::envelope(Value::dictionary(), 0, "今天的赞已用完"));
    // Marked before the tap, because the reason can already appear while the tap is settling,
    // ahead of the wait below.
    driver->markTips();
    ASSERT_TRUE(tapRowButton(*circle, 1, "   赞"));
    ASSERT_TRUE(until([&] { return driver->seenText("今天的赞已用完") != nullptr; })) << "the member reads why";
    EXPECT_EQ(server->requestsOfType(36).size(), 1u);
}

TEST_F(FriendCircleScreen, RowHeightsFollowTextPicturesCardsPraisesAndComments) {
    // Row n of the table is the n-th entry here, and each differs from the plain first one in a
    // single respect, except the last, a card with both praises and a comment. The comment of 90
    // letters in row 7 is long enough to need more than one line.
    std::vector<Snap> list = {
        snap("1"),
        snap("2", "SAI", "一张", 1),
        snap("3", "SAI", "五张", 5),
        snap("4", "SHA", "分享卡"),
        snap("5", "WISH", "心愿卡"),
        snap("6", "TRIAL", "试用卡"),
        snap("7", "SAI", "有评论", 0, 0, {comment("Li", "ok"), comment("甲", std::string(90, 'x'))}),
        snap("8", "SAI", "有赞", 0, 7),
        snap("9", "SHA", "卡和评论", 0, 2, {comment("Li", "ok")}),
    };
    auto circle = open(page(list));
    // A separate cell used only for measuring. Its label needs the font set before its height is
    // asked, or the text heights would not match the page's.
    auto measure = AllBaskExhibitionCell::fromNib();
    measure->_baskCommentLabel->setFont(Font::system(16));
    measure->_baskCommentLabel->setText("今天天气很好");
    // Rounded down because the heights are compared exactly; a fraction left in would make the
    // cases fail.
    const double t = std::floor(measure->_baskCommentLabel->optimumSize().height);
    const double u = Image::named("baskUser_bg")->size().height;
    const double a = Image::named("baskAply_Butbg")->size().height;
    auto block = [&](long row) { return BaskCommentCell::cellBaskHeightForComment(circle->commentData(row, false)); };
    // Reuses the one measuring label and leaves its text changed. t above is already a plain
    // number by then, so it is not affected.
    auto textOf = [&](const char* text) {
        measure->_baskCommentLabel->setText(text);
        return std::floor(measure->_baskCommentLabel->optimumSize().height);
    };
    struct Case {
        long row;
        double height;
    };
    // A plain row is text + u + a + 5 + 52. One picture adds 105 and several add 75; praises add
    // 47. Cards leave out the text and u and take 150 in place of 52. Comments add their block to
    // a text row, where 57 is the same 5 + 52, but on a card the block takes the place of the 5:
    // row 9 is a + block + 150 + 47.
    const Case cases[] = {
        {1, t + u + a + 5 + 52},
        {2, textOf("一张") + 105 + u + a + 5 + 52},
        {3, textOf("五张") + 75 + u + a + 5 + 52},  // one line of pictures, however many
        {4, a + 5 + 150},
        {5, a + 5 + 150},
        {6, a + 5 + 150},
        {7, textOf("有评论") + u + a + block(7) + 57},
        {8, textOf("有赞") + u + a + 5 + 52 + 47},
        {9, a + block(9) + 150 + 47},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(circle->heightForRow(*circle->baskDisplayTableView(), IndexPath::forRow(c.row, 0)), c.height);
    }
    // Two comments of one line each would come to 5 + 2 * 15 = 35, so anything above that shows
    // the long comment was given its extra lines.
    EXPECT_GT(block(7), 5 + 2 * 15);
    // The row's frame and comments sit where the height made room for them.
    const auto layout = FriendFeedinfoViewController::snapshotLayout(*circle->allBaskExhibitionDArr[6], *measure);
    // Index 6 is row 7, the one with comments: its frame ends right where the row of buttons does.
    EXPECT_EQ(layout.collapseHeight, layout.buttonLine + a);
    EXPECT_EQ(FriendFeedinfoViewController::snapshotLayout(*circle->allBaskExhibitionDArr[7], *measure).collapseHeight,
              textOf("有赞") + 37 + u + a + 43);

    // The header: 180 without notices, 260 with them.
    EXPECT_EQ(circle->heightForRow(*circle->baskDisplayTableView(), IndexPath::forRow(0, 0)), 180);
    // Two empty notices are enough to bring up the bubble, which makes the header 80 points
    // taller.
    circle->cFileOperateArr = Value::array({Value::dictionary(), Value::dictionary()});
    EXPECT_EQ(circle->heightForRow(*circle->baskDisplayTableView(), IndexPath::forRow(0, 0)), 260);
    // Emptied again, so the cells built below belong to a page without notices.
    circle->cFileOperateArr = Value::array();

    // A reused row shows only its own pictures and comments.
    auto& table = *circle->baskDisplayTableView();
    auto withFive = std::dynamic_pointer_cast<AllBaskExhibitionCell>(circle->cellForRow(table, IndexPath::forRow(3, 0)));
    ASSERT_TRUE(withFive);
    // Counts a row's own pictures: image views two levels below the content view that react to a
    // tap. Image views without a recognizer are left out.
    auto pictures = [](TableViewCell& cell) {
        long n = 0;
        for (const auto& v : cell.contentView()->subviews())
            for (const auto& w : v->subviews())
                if (std::dynamic_pointer_cast<ImageView>(w) && !w->gestureRecognizers().empty()) ++n;
        return n;
    };
    EXPECT_EQ(pictures(*withFive), 5);
    // All on one line, 80 apart: the fourth starts at x 297.5.
    for (const auto& v : withFive->contentView()->subviews())
        for (const auto& w : v->subviews())
            if (std::dynamic_pointer_cast<ImageView>(w) && !w->gestureRecognizers().empty()) {
                // The tag is the picture's index from 0, so the fourth has tag 3 and starts at
                // 57.5 + 80 * 3 = 297.5.
                EXPECT_EQ(w->frame().origin.x, 57.5 + 80.0 * static_cast<double>(w->tag())) << w->tag();
                EXPECT_EQ(w->frame().origin.y, textOf("五张") + 53) << w->tag();
            }
    table.reloadData();
    driver->settle();
    // Row 1 has neither pictures nor comments, so whatever a reused cell still carried from
    // another row would show up in these two checks.
    auto reused = std::dynamic_pointer_cast<AllBaskExhibitionCell>(circle->cellForRow(table, IndexPath::forRow(1, 0)));
    EXPECT_EQ(pictures(*reused), 0);
    EXPECT_TRUE(reused->commentViews().empty());
}

TEST_F(FriendCircleScreen, PraiseStripShowsFiveAvatarsAndTheCountBoundedByTheMembersSent) {
    Snap many = snap("1");
    // entry() sends twelve members along with the count of 12, so here it is the limit of five
    // that holds the strip back.
    many.praises = 12;
    Snap fewerSent = snap("2");
    fewerSent.praises = 0;
    auto circle = open(page({many, fewerSent}));
    // A count above the members sent asks no more avatars than were sent.
    Value relate = circle->allBaskExhibitionDArr[1]->relateToSnapshotInfo;
    // Four praises are claimed but only one member is sent. snap() cannot express this, so the
    // loaded record is changed directly before its cell is built.
    relate.setValueForKeyPath("praises.praiseCount", Value("4"));
    relate.setValueForKeyPath("praises.userInfos", Value::array({Value::dictionary({{"usr_img", ""}})}));
    circle->allBaskExhibitionDArr[1]->relateToSnapshotInfo = relate;
    auto& table = *circle->baskDisplayTableView();
    // Asks the page for the cell directly, so the row need not be on screen. Avatars are
    // recognised by their width of 24 at any depth; the walk is a std::function because a lambda
    // needs a name to call itself.
    auto avatarsIn = [&](long row) {
        auto cell = circle->cellForRow(table, IndexPath::forRow(row, 0));
        long n = 0;
        std::function<void(const View&)> walk = [&](const View& v) {
            for (const auto& w : v.subviews()) {
                if (w->frame().size.width == 24 && std::dynamic_pointer_cast<ImageView>(w)) ++n;
                walk(*w);
            }
        };
        walk(*cell->contentView());
        return n;
    };
    // Twelve members are cut to five; in the second row the count of 4 is cut to the one member
    // sent.
    EXPECT_EQ(avatarsIn(1), 5);
    EXPECT_EQ(avatarsIn(2), 1);
    driver->settle();
    // The text gives the full count, not the five faces shown.
    EXPECT_TRUE(driver->showsText("... 12人"));
    screenshot("circle-praises");
}

TEST_F(FriendCircleScreen, AReplyToLiSendsTheReplyTextAndAClosedKeyboardDropsTheTarget) {
    Snap withComment = snap("s1");
    withComment.comments = {comment("Li", "我也想要")};
    auto circle = open(page({withComment}));
    driver->settle();
    // rfind with position 0 tests whether the text starts with "  Li:", two spaces included, so a
    // label that merely mentions the name further on is not taken.
    auto line = driver->findAll([](const View& v) {
        auto* label = dynamic_cast<const MarkupLabel*>(&v);
        return label && label->plainText().rfind("  Li:", 0) == 0;
    });
    ASSERT_EQ(line.size(), 1u);
    ASSERT_TRUE(driver->tap(*line[0]).ok());  // the comment line
    driver->settle();
    EXPECT_EQ(circle->replyNameStr, "Li");
    EXPECT_EQ(circle->messageTextView()->placeholder(), "回复");
    ASSERT_TRUE(test::tapKeys(*driver, "ok"));
    server->answer(113, page({withComment}));
    ASSERT_TRUE(tapSend(*circle));
    ASSERT_TRUE(until([&] { return server->requestsOfType(41).size() == 1; }));
    // Only "ok" was typed. The page puts the reply prefix in front when it sends, using the name
    // kept in replyNameStr.
    EXPECT_EQ(server->requestsOfType(41)[0].field("content"), "回复Li:ok");
    EXPECT_EQ(server->requestsOfType(41)[0].field("key"), "s1");
    ASSERT_TRUE(until([&] { return !Toast::toastsOn(*circle->view()).empty(); }));
    EXPECT_EQ(Toast::toastsOn(*circle->view()).front()->text().rfind("评论成功", 0), 0u);

    // A reply the member closes the keyboard on: the next plain comment is plain.
    ASSERT_TRUE(until([&] { return circle->listAnswers >= 2; }));
    // Chooses Li's comment on row 1 through the page's own handler, which sets the reply target
    // again without a tap on the line.
    circle->didSelectMenuListItemAtIndex("Li", 1);
    driver->settle();
    // Closes the keyboard without sending. A target left behind here would put Li's name in front
    // of the next ordinary comment.
    circle->view()->endEditing(true);
    driver->settle();
    EXPECT_EQ(circle->replyNameStr, "");
    ASSERT_TRUE(tapRowButton(*circle, 1, "     评论"));
    ASSERT_TRUE(typeText("好").ok());
    ASSERT_TRUE(tapSend(*circle));
    ASSERT_TRUE(until([&] { return server->requestsOfType(41).size() == 2; }));
    // No prefix, so the dropped reply left nothing behind.
    EXPECT_EQ(server->requestsOfType(41)[1].field("content"), "好");
    // The comment's own reload ends the editing it answers: let it land first.
    ASSERT_TRUE(until([&] { return circle->listAnswers >= 3 && HttpOperation::inFlightCount() == 0; }));
    driver->settle();
    // Blank text is not sent.
    ASSERT_TRUE(tapRowButton(*circle, 1, "     评论"));
    ASSERT_TRUE(test::tapKeys(*driver, "   "));
    (void)tapSend(*circle);
    // Lets a wrongly sent comment go out before the count is compared with the two sent earlier.
    driver->settle();
    EXPECT_EQ(server->requestsOfType(41).size(), 2u) << "blanks are not sent";
}

// The bar's 发送 ends the typing and sends what the drawn keys typed; the
// member's next tap, 0.4 s later, on another snap's 评论 opens the bar for it,
// and the reload that answers the comment does not take the keys away again.
TEST_F(FriendCircleScreen, SendEndsTypingAndTheNextTapOpensTheBarForAnotherSnap) {
    auto circle = open(page(snaps(3)));
    driver->settle();
    server->answer(113, page(snaps(3)));
    // The text view inside the growing bar is the one that takes the keys, so it serves both as
    // the field typed into and as the one that must have focus at the end.
    auto bar = [&](Driver&) -> std::shared_ptr<View> { return circle->messageTextView()->internalTextView(); };
    // The shared sequence gets this page's parts: what opens the bar, the field, the control
    // tapped next, and the check made once the answers are in. The text "hao" checked below is
    // typed by that sequence.
    const auto row = test::sendRow(
        "friends-circle-comment-send", [&](Driver&) { ASSERT_TRUE(tapRowButton(*circle, 1, "     评论")); }, bar,
        [&](Driver&) { return rowButton(*circle, 2, "     评论"); }, test::acts::focusesOnceAnswered(bar));
    EXPECT_TRUE(test::endsTyping(*driver, row));
    ASSERT_EQ(server->requestsOfType(41).size(), 1u);
    EXPECT_EQ(server->requestsOfType(41)[0].field("content"), "hao");
    // The comment belongs to the first snapshot, even though the second one's 评论 was tapped right
    // after sending.
    EXPECT_EQ(server->requestsOfType(41)[0].field("key"), "1");
}

// The reload that answers a comment lands while the member's finger is down
// on another snap's 评论 (a busy line answers just then): the lift still
// opens the bar for that snap, and what he types there goes to it.
TEST_F(FriendCircleScreen, AReloadUnderTheFingerStillOpensTheBarForTheSnapTapped) {
    auto circle = open(page(snaps(3)));
    driver->settle();
    server->answer(113, page(snaps(3)));
    auto gate = std::make_shared<kv::test::AnswerGate>();
    // Holds only the next list answer, which is the comment's reload. Later reloads get the
    // ordinary answer set just above, so the second comment is not held up.
    server->answerOnce(113, page(snaps(3)).heldBy(gate));
    ASSERT_TRUE(tapRowButton(*circle, 1, "     评论"));
    ASSERT_TRUE(test::tapKeys(*driver, "hao"));
    ASSERT_TRUE(tapSend(*circle));
    // A held answer proves that the comment was accepted and its reload is now waiting, which is
    // the moment the finger has to go down.
    ASSERT_TRUE(until([&] { return gate->held() == 1; })) << "the comment's answer asked for no reload";
    const auto answersBefore = circle->listAnswers;

    auto next = rowButton(*circle, 2, "     评论");
    ASSERT_TRUE(next);
    driver->waitSinceLastTap(Driver::kMemberPace);
    // The touch below is sent by hand and not through driver->tap, so the test checks first that
    // the button can be reached.
    ASSERT_TRUE(driver->canTakeFinger(*next).ok());
    // Off the button's centre, as a finger lands.
    const Point at = next->convertPointTo({next->bounds().width() * 0.7, next->bounds().height() * 0.35}, nullptr);
    auto window = driver->windowAt(at);
    ASSERT_TRUE(window);
    // The press and the lift are sent as two events so that the reload can land between them;
    // driver->tap would do both at once. The same Touch with the same id is used twice, which
    // makes them one finger.
    Touch finger;
    finger.id = 9001;
    finger.locationInWindow = at;
    window->sendEvent({finger});
    gate->open();
    ASSERT_TRUE(until([&] { return circle->listAnswers == answersBefore + 1; }));
    // Lays out the reloaded rows while the finger is still down, so the lift meets the new rows
    // and not the ones that were pressed.
    circle->baskDisplayTableView()->layoutIfNeeded();
    finger.phase = TouchPhase::Ended;
    finger.timestamp = 0;
    window->sendEvent({finger});
    driver->settle();

    auto field = circle->messageTextView()->internalTextView();
    ASSERT_TRUE(field->isFirstResponder() && Keyboard::shared()->isVisible()) << "the tap under the reload was lost";
    ASSERT_TRUE(test::tapKeys(*driver, "ok"));
    ASSERT_TRUE(tapSend(*circle));
    ASSERT_TRUE(until([&] { return server->requestsOfType(41).size() == 2; }));
    EXPECT_EQ(server->requestsOfType(41)[1].field("content"), "ok");
    // Key "2" is the snapshot under the finger; "1" would mean the bar still pointed at the
    // comment sent before.
    EXPECT_EQ(server->requestsOfType(41)[1].field("key"), "2");
    EXPECT_TRUE(until([&] { return HttpOperation::inFlightCount() == 0; }));
}

// The comment's answer, or the reload it brings, lands only after the
// member's next tap opened the bar for another snap (a slow line): the keys
// he brought up stay, what he types there stays, and his 发送 sends it.
TEST_F(FriendCircleScreen, ALateAnswerToACommentLeavesTheBarOpenedSince) {
    // With 41 the comment's own answer is held, so its reload has not been asked for yet. With 113
    // the comment has been answered and the reload is what waits. Both must leave the newly opened
    // bar alone.
    for (const int late : {41, 113}) {
        SCOPED_TRACE(late == 41 ? "the comment's answer late" : "the reload late");
        auto circle = open(page(snaps(3)));
        driver->settle();
        server->answer(113, page(snaps(3)));
        auto gate = std::make_shared<kv::test::AnswerGate>();
        server->answerOnce(late, (late == 41 ? ScriptedAnswer::envelope() : page(snaps(3))).heldBy(gate));
        // The service's record runs on through both passes, so the counts are taken from here: the
        // first pass starts at 0, the second at the 2 comments the first one sent.
        const std::size_t sentBefore = server->requestsOfType(41).size();
        ASSERT_TRUE(tapRowButton(*circle, 1, "     评论"));
        ASSERT_TRUE(test::tapKeys(*driver, "hao"));
        ASSERT_TRUE(tapSend(*circle));
        ASSERT_TRUE(until([&] { return gate->held() == 1; }));
        auto next = rowButton(*circle, 2, "     评论");
        ASSERT_TRUE(next);
        ASSERT_TRUE(driver->tapAfter(Driver::kMemberPace, *next).ok());
        driver->settle();
        // Typed while the answer is still held, so the text is already in the bar when the late
        // answer lands.
        EXPECT_TRUE(test::tapKeys(*driver, "ok"));
        gate->open();
        // Waits until nothing is in flight, because in the first pass the released answer brings a
        // reload that must land too before the bar is checked.
        ASSERT_TRUE(until([&] { return HttpOperation::inFlightCount() == 0; }));
        driver->settle();
        auto field = circle->messageTextView()->internalTextView();
        EXPECT_TRUE(field->isFirstResponder() && Keyboard::shared()->isVisible()) << "the late answer took the keys away";
        EXPECT_EQ(circle->messageTextView()->text(), "ok");
        if (tapSend(*circle)) {
            EXPECT_TRUE(until([&] { return server->requestsOfType(41).size() == sentBefore + 2; }));
            EXPECT_EQ(server->requestsOfType(41).back().field("content"), "ok");
            EXPECT_EQ(server->requestsOfType(41).back().field("key"), "2");
        }
        EXPECT_TRUE(until([&] { return HttpOperation::inFlightCount() == 0; }));
        // Takes this pass's page away, so the next one opens its own and does not stack on top of
        // it.
        navigation->popViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(FriendCircleScreen, ThePendingCommentShowsUntilTheRefreshAnswers) {
    auto circle = open(page(snaps(1)));
    auto refresh = std::make_shared<kv::test::AnswerGate>();
    // The standing answer itself is held, so the reload after the comment stays open until
    // refresh->open().
    server->answer(113, page(snaps(1)).heldBy(refresh));
    ASSERT_TRUE(tapRowButton(*circle, 1, "     评论"));
    ASSERT_TRUE(typeText("新评论").ok());
    ASSERT_TRUE(tapSend(*circle));
    ASSERT_TRUE(until([&] { return !circle->pendingComments.empty(); }));
    const Value data = circle->commentData(1, true);
    // The service's snapshot has no comments, so the single entry can only be the one waiting to
    // be confirmed.
    ASSERT_EQ(data["commentMutabArr"].asArray().size(), 1u);
    EXPECT_EQ(data["commentMutabArr"][0]["content"].stringValue(), "新评论");
    refresh->open();
    ASSERT_TRUE(until([&] { return circle->listAnswers == 2; }));
    // The refresh carries no comments either, so it is the arrival of the answer that clears the
    // pending list, not finding the same text in it.
    EXPECT_TRUE(circle->pendingComments.empty());
}

// 赞 on a post, then 0.2 s later that post's 评论 by a finger 20-odd points
// away: the praise's answer and the list it reloads land between the taps
// and the row gains the member's face, yet 评论 is the same post's own
// control and opens the bar for it, as it does at a member's pace; the
// praise goes out once.
TEST_F(FriendCircleScreen, CommentTappedRightAfterThePraiseOpensTheBarForThatPost) {
    auto circle = open(page(snaps(3)));
    Snap praised = snap("1");
    praised.praises = 1;
    praised.isPraise = "true";
    // The list as the service gives it after the praise: the same three snapshots, the first now
    // with one praise marked as the member's own.
    std::vector<Snap> after = snaps(3);
    after[0] = praised;
    server->answer(113, page(after));
    auto praise = rowButton(*circle, 1, "   赞");
    auto comment = rowButton(*circle, 1, "     评论");
    ASSERT_TRUE(praise && comment);
    // Both places are worked out before the first tap. The second tap goes to where 评论 was then,
    // although the row has been reloaded and has gained a face in the meantime.
    const Rect onPraise = praise->convertRectTo(praise->bounds(), nullptr);
    const Rect onComment = comment->convertRectTo(comment->bounds(), nullptr);
    // A finger lands off centre: 3 points in from the edge facing the other
    // button, above the middle on 赞 and below it on 评论.
    const Point first{onPraise.maxX() - 3, onPraise.minY() + onPraise.height() * 0.35};
    const Point second{onComment.minX() + 3, onComment.minY() + onComment.height() * 0.65};
    ASSERT_LE(std::hypot(first.x - second.x, first.y - second.y), 30)
        << "the two lie within a double tap's reach";
    const auto faces = [&] {
        return driver
            ->findAll([&](const View& v) {
                return dynamic_cast<const ImageView*>(&v) && v.frame().size.width == 24 &&
                       v.isDescendantOf(circle->baskDisplayTableView().get());
            })
            .size();
    };
    // No faces at the start, so the one found after the reload can only be the member's.
    ASSERT_EQ(faces(), 0u);

    driver->waitSinceLastTap(Driver::kMemberPace);
    // Read before the first tap, so the gap checked below runs from when that finger went down.
    const double down = currentClock().now();
    ASSERT_TRUE(driver->tapAt(first).ok());
    // The loop turns on the wall clock: the answers land with the finger's
    // clock standing where the tap left it.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return circle->listAnswers == 2; }, 20))
        << "the praise reloaded nothing";
    ASSERT_EQ(faces(), 1u) << "the row shows the member's face before the next tap";
    // The first tap already took kTapHold of the 0.2 s, so only the rest is waited. The check that
    // follows allows 1e-6 for rounding in the sums.
    driver->waitSinceLastTap(0.2 - Driver::kTapHold);
    ASSERT_LE(currentClock().now() - down, 0.2 + 1e-6) << "the next tap comes 0.2 s after the first";
    ASSERT_TRUE(driver->tapAt(second).ok());
    driver->settle();

    auto field = circle->messageTextView()->internalTextView();
    ASSERT_TRUE(field->isFirstResponder() && Keyboard::shared()->isVisible()) << "no comment bar";
    // Two quick taps this close together could be taken for a second 赞; a count of one shows that
    // they were not.
    ASSERT_EQ(server->requestsOfType(36).size(), 1u) << "one praise";
    EXPECT_EQ(server->requestsOfType(36)[0].field("key"), "1");
    // What the member types goes to the post he praised.
    ASSERT_TRUE(test::tapKeys(*driver, "ok"));
    ASSERT_TRUE(tapSend(*circle));
    ASSERT_TRUE(until([&] { return server->requestsOfType(41).size() == 1; }));
    EXPECT_EQ(server->requestsOfType(41)[0].field("content"), "ok");
    EXPECT_EQ(server->requestsOfType(41)[0].field("key"), "1");
    EXPECT_TRUE(until([&] { return HttpOperation::inFlightCount() == 0; }));
    // Counted again at the very end, in case a second praise went out late.
    EXPECT_EQ(server->requestsOfType(36).size(), 1u);
}

TEST_F(FriendCircleScreen, APictureOpensFullScreenAndItsReportCarriesTheSnapshot) {
    // The small picture's name gets "i_" and the full-screen one "w_", each placed after the last
    // slash: a/b.jpg becomes a/i_b.jpg and then a/w_i_b.jpg. Without a slash the prefix goes at
    // the front.
    EXPECT_EQ(FriendFeedinfoViewController::getIconUrl("a/b.jpg"), "a/i_b.jpg");
    EXPECT_EQ(FriendFeedinfoViewController::getIconUrl("b.jpg"), "i_b.jpg");
    EXPECT_EQ(FriendFeedinfoViewController::fullScreenUrl("a/i_b.jpg"), "a/w_i_b.jpg");

    Snap withPicture = snap("s9", "SAI", "看图", 1);
    auto circle = open(page({withPicture}));
    driver->settle();
    // A single picture is 105 high, as in the row heights, and reacts to a tap; the two together
    // leave out the other image views of the row.
    auto picture = driver->findAll([](const View& v) {
        return dynamic_cast<const ImageView*>(&v) && !v.gestureRecognizers().empty() && v.frame().size.height == 105;
    });
    ASSERT_EQ(picture.size(), 1u);
    auto& tap = static_cast<TapGestureRecognizer&>(*picture[0]->gestureRecognizers()[0]);
    // The row loads the small version: .../p/0.png was sent by the service and i_0.png is asked
    // for.
    EXPECT_EQ(tap.attachedValues()["imageURL"].stringValue(), "http://127.0.0.1:1/p/i_0.png");
    circle->showBigImage(tap);
    driver->settle();
    // The viewer asks the full-screen address; its report names the snapshot.
    auto made = LumenImageViewer::init();
    // The viewer carries the tap that opened it, and the report finds its snapshot through that
    // recognizer, so it has to be set before the menu is used.
    made->causeTapGesture = std::static_pointer_cast<TapGestureRecognizer>(picture[0]->gestureRecognizers()[0]);
    circle->menuButtonDidTappedAtIndex(0, circle->view().get(), "http://127.0.0.1:1/p/w_i_0.png", *made);
    driver->settle();
    ASSERT_TRUE(topSheet());
    EXPECT_EQ(sheetButtonTitles(*topSheet()), (std::vector<std::string>{"举报", "取消"}));
    ASSERT_TRUE(pressSheetButton(*driver, "举报").ok());
    driver->settle();
    // The cast gives null if any other screen is on top, so the next check also proves that the
    // report form opened.
    auto form = std::dynamic_pointer_cast<ComplainViewController>(navigation->topViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->index, 8000);
    // The report names the snapshot by its id and the picture by the full-screen address the
    // viewer was showing.
    EXPECT_EQ(form->key, "s9");
    EXPECT_EQ(form->bcontent, "http://127.0.0.1:1/p/w_i_0.png");
    EXPECT_EQ(form->type, "DONATION");
}

TEST_F(FriendCircleScreen, TheBubbleOpensTheNoticesAndClearsThem) {
    CFileOperate files;
    // Saved before the page opens, because the page reads its notices from this file.
    const Value notices = Value::array({Value::dictionary({{"msgType", "SSPRAISE"}, {"id", "1"}, {"checkId", "c1"}}),
                                        Value::dictionary({{"msgType", "SSCOMMENT"}, {"id", "2"}, {"checkId", "c2"}}),
                                        Value::dictionary({{"msgType", "SSPRAISE"}, {"id", "3"}, {"checkId", "c3"}})});
    ASSERT_TRUE(files.saveArrayToFile(notices, Value("praiseMessage.plist")));
    auto defaults = UserDefaults::standard();
    // Four marks for three notices: NEWSHARE0 to NEWSHARE2 must go when the notices open, and
    // NEWSHARE3 must stay, which shows that only as many are removed as there were notices.
    for (int i = 0; i < 4; ++i) (void)defaults->setObject(Value("x"), kv::format("NEWSHARE%d", i));
    (void)defaults->setInteger(3, "APNSSHARETOTAL");
    (void)defaults->setInteger(5, "APSNTOTAL");
    auto circle = open(page(snaps(1)));
    circle->refreshNowRow();
    driver->settle();
    EXPECT_TRUE(driver->showsText("3条新消息"));
    screenshot("circle-bubble");
    ASSERT_TRUE(circle->pushViewDetails);
    ASSERT_TRUE(driver->tap(*circle->pushViewDetails).ok());
    driver->settle();
    auto opened = std::dynamic_pointer_cast<NewsBaskMassageVC>(navigation->topViewController());
    ASSERT_TRUE(opened);
    // The opened screen still has all three, although the stored file is removed on the way there.
    EXPECT_EQ(opened->newsArr.asArray().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(defaults->objectForKey(kv::format("NEWSHARE%d", i)).isNil()) << i;
    EXPECT_FALSE(defaults->objectForKey("NEWSHARE3").isNil());
    EXPECT_TRUE(defaults->objectForKey("APNSSHARETOTAL").isNil());
    EXPECT_FALSE(defaults->objectForKey("APSNTOTAL").isNil()) << "the chat total stays";
    EXPECT_TRUE(files.getArrayFromFile(Value("praiseMessage.plist")).isNil());
}

TEST_F(FriendCircleScreen, DeletingAnOwnSnapshotAsksFirst) {
    Snap mine = snap("m1");
    mine.author = friends_test::kMe;
    auto circle = open(page({mine, snap("o2")}));
    driver->settle();
    // A delete button's tag is its row plus 1122, so row 1 has 1123 and row 2 would have 1124.
    EXPECT_TRUE(driver->findByTag(1 + 1122) != nullptr);
    EXPECT_TRUE(driver->findByTag(2 + 1122) == nullptr) << "no delete on another's snapshot";
    ASSERT_TRUE(driver->tap(*driver->findByTag(1 + 1122)).ok());
    driver->settle();
    ASSERT_TRUE(topSheet());
    EXPECT_TRUE(driver->showsText("确定删除此条分享？"));
    ASSERT_TRUE(pressSheetButton(*driver, "取消").ok());
    driver->settle();
    // Cancelling sends nothing; only 确定 on the second sheet leads to the delete request.
    EXPECT_TRUE(server->requestsOfType(115).empty());
    // The button is looked up again by its tag and not kept from before the sheet.
    ASSERT_TRUE(driver->tap(*driver->findByTag(1 + 1122)).ok());
    driver->settle();
    ASSERT_TRUE(pressSheetButton(*driver, "确定").ok());
    ASSERT_TRUE(until([&] { return circle->listAnswers == 2; }));
    ASSERT_EQ(server->requestsOfType(115).size(), 1u);
    EXPECT_EQ(server->requestsOfType(115)[0].field("id"), "m1");
    // Two snapshots were loaded, yet the reload after a delete asks for the default ten.
    EXPECT_EQ(lists().back().field("pageSize"), "10");
}

}  // namespace
}  // namespace kv

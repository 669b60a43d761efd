// The wish detail against the loopback service, as a finger uses it: a
// record holding only the id fills, comments survive the detail's answer,
// the action bar by viewer and state, commenting and replying, praise, the
// header's pictures and cover, paging the comments, the help road and its
// bean toast, the hand-out, cancelling, and the "更多" menu.
#include <algorithm>

#include <gtest/gtest.h>

#include "../../../support/ShotLayout.h"
#include "../../../support/TypingEnds.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Addresses/FaceToFaceShareViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Addresses/MoreRecevicerInfoViewController.h"
#include "Comments/ItemDetailCommentCell.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/USerDefalut.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Support/ComplainViewController.h"
#include "Wishes/WishMoreSheet.h"
#include "Wishes/WishTableListViewController.h"
#include "Wishes/detailWishTableViewCell.h"
#include "Wishes/detailWishViewController.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/UserDefaults.h"
#include "ui/ActionSheet.h"
#include "ui/AlertController.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/GrowingTextView.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/MarkupLabel.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"
#include "wishes_support.h"

namespace kv {
namespace {

using namespace wishes_test;

// Shared ground for the tests below. Each test scripts the service through `api`, opens a detail
// with one of the helpers, acts through `driver` and reads the result off the screen, its record
// and the requests that were sent. An answer belongs to a request type and not to a wish id, so a
// test that opens another wish scripts that wish's row first.
class WishDetail : public WishesFixture {
  protected:
    // The base set-up comes first, then the standing answers: wish 5001 and two comments, one by
    // 阿芳 (10011) and one by the member (10001). `filled()` counts on exactly these two, so
    // changing their number here breaks `open()`.
    void SetUp() override {
        WishesFixture::SetUp();
        detailAnswer(wishRow({.id = "5001"}));
        api.answer(ApiType::CommentList,
                   ScriptedAnswer::envelope(commentPage({comment("c1", "10011", "阿芳", "我家有闲置的"),
                                                         comment("c2", "10001", "小林", "回复阿芳：[^_^]谢谢")},
                                                        2)));
    }
    // The screens are let go before the base takes its own set-up down, so the fixture's
    // references do not keep them alive past that point.
    void TearDown() override {
        screens.clear();
        WishesFixture::TearDown();
    }
    // Replaces the standing detail answer. Screens opened later get this row whatever id they ask
    // for, so the row's id should match the id passed to `open()`.
    void detailAnswer(const Value& row) { api.answer(ApiType::WishDetail, ScriptedAnswer::envelope(row)); }
    // 阿芳's comment, the member's reply to it and 小周's.
    void answerThreeComments(const std::string& reply, const std::string& third) {
        // Three comments make `filled()` stay false, as it wants exactly two. Tests that use this
        // answer go through `show()` or build the screen themselves, and wait for a size of 3.
        api.answer(ApiType::CommentList,
                   ScriptedAnswer::envelope(commentPage({comment("c1", "10011", "阿芳", "我家有闲置的"),
                                                         comment("c2", "10001", "小林", reply),
                                                         comment("c3", "10010", "小周", third)},
                                                        3)));
    }
    // The screen of a record with only its id, pushed; its requests are on their way.
    std::shared_ptr<detailWishViewController> show(const std::string& id = "5001") {
        // Gives back the screen without waiting, for tests that look at the time between push and
        // answer. The record has neither owner nor state yet, so whatever the screen shows of them
        // later came from the detail's answer.
        auto wish = WishTableListModel::init();
        wish->requestId = id;
        auto screen = detailWishViewController::initWithItemModel(wish);
        screens.push_back(screen);
        push(screen);
        return screen;
    }
    // All three conditions are needed. The overlay goes as soon as one answer has landed, so its
    // absence does not prove both. The name shows that the detail came, the two comments that the
    // list came.
    static bool filled(detailWishViewController& screen) {
        return !ProgressOverlay::overlayFor(*screen.view()) && !screen.itemModel->true_name.empty() &&
               screen.commentList().size() == 2;
    }
    // The wait is an EXPECT because ASSERT cannot be used in a function that returns a value.
    // After a time-out the test is marked failed but runs on with the half-filled screen.
    std::shared_ptr<detailWishViewController> open(const std::string& id = "5001") {
        auto screen = show(id);
        EXPECT_TRUE(until([&] { return filled(*screen); }));
        return screen;
    }
    // The wall of wishes pushed, its one wish tapped: the detail once its
    // `comments` comments came.
    std::shared_ptr<detailWishViewController> openFromTheWall(std::size_t comments) {
        // The wall builds the detail itself, so the screen is taken from the top of the navigation
        // stack and is not added to `screens`. The result is null when the row is absent or the
        // tap fails, which is why callers assert on it first.
        api.answer(ApiType::WishList, ScriptedAnswer::envelope(wishPage({{.id = "5001"}})));
        auto wall = WishTableListViewController::init();
        push(wall);
        // The `&&` order matters: the wall has to have built its tables before table 0 can be
        // asked for its rows.
        EXPECT_TRUE(until([&] { return wall->tablesBuilt() && wall->table(0)->numberOfRows(0) == 1; }));
        driver->settle();
        auto wishRowCell = wall->table(0)->cellForRow(IndexPath{0, 0});
        if (!wishRowCell || !driver->tap(*wishRowCell).ok()) return nullptr;
        // The count is a parameter because the callers script two or three comments. `top()` is
        // tested first, as it is null as long as the wall is still the top screen.
        EXPECT_TRUE(until([&] {
            return top() && top()->commentList().size() == comments && !top()->itemModel->true_name.empty();
        }));
        driver->settle();
        return top();
    }
    // Null when a screen of another class is on top, so the result also tells whether the detail
    // is showing.
    std::shared_ptr<detailWishViewController> top() {
        return std::dynamic_pointer_cast<detailWishViewController>(navigation->topViewController());
    }
    static bool toastOn(const std::shared_ptr<detailWishViewController>& s, const std::string& text) {
        return toastSays(*s->view(), text);
    }
    // The face-to-face screen's "done" in the navigation bar, once it is on top.
    std::shared_ptr<View> faceToFaceDone() {
        // Waits for the class name and then settles, so the bar control is looked up on a screen
        // that has finished coming in.
        EXPECT_TRUE(until([&] { return navigation->topViewController()->className() == "FaceToFaceShareViewController"; }));
        driver->settle();
        return driving::rightBarControl(*navigation->topViewController()->navigationItem());
    }
    // The cell lies whole in the part of the list the bottom bar leaves open.
    static bool wholeOnScreen(const View& cell, detailWishViewController& screen) {
        // Both rectangles are brought into window coordinates before they are compared, since the
        // cell's own frame moves with the scrolled content. With a list from 64 to 430, a cell
        // from 400 to 440 fails because 440 > 430. A cell without a window was taken off the
        // screen and does not count.
        const Rect frame = cell.convertRectTo(cell.bounds(), nullptr);
        const auto& table = *screen.detailWishTableView;
        const Rect list = table.convertRectTo(table.bounds(), nullptr);
        return cell.window() && frame.minY() >= list.minY() && frame.maxY() <= list.maxY();
    }
    // The sender data the member used last time, as the sender form keeps it.
    static void keepSenderFromLastTime() {
        // Has to run before the sender form opens, so that the form finds a phone, a province, a
        // city and a street already filled in. The keys must stay spelled as they are here,
        // "kCachesDetailAddress" included, to match what the form looks up.
        auto defaults = UserDefaults::standard();
        defaults->setObject(Value("13800000000"), "kCachedContactPhone");
        defaults->setObject(Value("330000"), "kCachedProvinceIdKey");
        defaults->setObject(Value("浙江"), "kCachedProvinceNameKey");
        defaults->setObject(Value("330100"), "kCachedCityIdKey");
        defaults->setObject(Value("杭州"), "kCachedCityNameKey");
        defaults->setObject(Value("文三路90号"), "kCachesDetailAddress");
    }
    // Strong references, so a screen that was popped, or covered by another, can still be asked
    // for its record and its view until the test ends.
    std::vector<std::shared_ptr<detailWishViewController>> screens;
};

TEST_F(WishDetail, ARecordWithOnlyItsIdFillsAndKeepsItsCommentsWhicheverAnswersFirst) {
    // Two rounds with the roles swapped: first the detail is held back, then the comments. The
    // count and the rows must come out the same, so neither answer may overwrite what the other
    // brought.
    for (const bool detailLast : {true, false}) {
        SCOPED_TRACE(detailLast ? "detail last" : "comments last");
        // The later answer waits behind a gate until the other has landed.
        auto late = std::make_shared<test::AnswerGate>();
        // Two comments again, so `filled()` fits, but with a picture in the row and another second
        // comment than in the standing answers.
        auto detail = ScriptedAnswer::envelope(wishRow({.id = "5001", .pictures = {"p1"}}));
        auto comments =
            ScriptedAnswer::envelope(commentPage({comment("c1", "10011", "阿芳", "好"), comment("c2", "10010", "小周", "加油")}, 2));
        (detailLast ? detail : comments).heldBy(late);
        api.answer(ApiType::WishDetail, detail);
        api.answer(ApiType::CommentList, comments);
        auto screen = show();
        // First the held request must have reached the gate, then the free answer must have been
        // delivered, then the screen settles. Checked any earlier, the overlay could still be up
        // simply because nothing had landed yet.
        ASSERT_TRUE(until([&] { return late->held() == 1; }));
        ASSERT_TRUE(test::waitForAnswers(api));
        driver->settle();
        // Either answer takes the loading overlay away: the wish or its
        // comments are there to read while the other is still out.
        auto loading = ProgressOverlay::overlayFor(*screen->view());
        // An overlay that still exists but can no longer be seen passes too; what counts is that
        // it does not cover the page.
        EXPECT_FALSE(loading && driver->isVisible(*loading)) << "the page still covered with one answer in";
        late->open();
        ASSERT_TRUE(until([&] { return filled(*screen); }));
        EXPECT_EQ(screen->headView->trueNameLaber->text(), "阿梅");
        EXPECT_EQ(screen->itemModel->commentNum, "2");
        EXPECT_EQ(screen->detailWishTableView->numberOfRows(0), 2);
        // Popped without animation, so the second round starts from the same stack as the first.
        navigation->popViewControllerAnimated(false);
    }
    // The record held just an id, so the request's user id comes from the logged-in member, 10001,
    // and not from the wish.
    const auto request = api.requestsOfType(ApiType::WishDetail).front();
    EXPECT_EQ(request.field("id"), "5001");
    EXPECT_EQ(request.field("userId"), "10001");
}

TEST_F(WishDetail, AFailedDetailKeepsTheOverlayUntilTheCommentsAnswer) {
    // The counterpart of the test above: an answer that fails brings nothing to read, so it must
    // not uncover the page. The gate holds the comments back while the detail's 500 lands.
    auto late = std::make_shared<test::AnswerGate>();
    auto comments = ScriptedAnswer::envelope(commentPage({comment("c1", "10011", "阿芳", "好")}, 1));
    comments.heldBy(late);
    api.answer(ApiType::WishDetail, ScriptedAnswer::statusCode(500));
    api.answer(ApiType::CommentList, comments);
    auto screen = show();
    ASSERT_TRUE(until([&] { return late->held() == 1; }));
    ASSERT_TRUE(test::waitForAnswers(api));
    driver->settle();
    // Asks for an overlay that exists and is visible. An overlay that is there but hidden would
    // otherwise pass for loading.
    auto loading = [&] {
        auto overlay = ProgressOverlay::overlayFor(*screen->view());
        return overlay && driver->isVisible(*overlay);
    };
    EXPECT_TRUE(loading()) << "the overlay went with the failed detail, before the comments answered";
    late->open();
    ASSERT_TRUE(until([&] { return !loading(); })) << "the comments' answer left the overlay";
    // The single comment is listed although the detail failed: the rows come from the comments'
    // answer and do not wait for the wish.
    EXPECT_EQ(screen->detailWishTableView->numberOfRows(0), 1);
}

TEST_F(WishDetail, TheActionBarFollowsViewerAndState) {
    struct Case {
        const char* wisher;
        const char* state;
        std::vector<std::string> titles;
        double height;
    };
    // The member is 10001, so rows with that wisher show the wisher's own view. The height cannot
    // be worked out from the titles: 10002 in state 5 has no buttons yet keeps the 50 points,
    // while state 10 has no buttons and height 0.
    const Case cases[] = {{"10002", "1", {"先聊聊", "帮助ta"}, 50}, {"10001", "1", {"取消心愿"}, 50},
                          {"10002", "10", {}, 0},                 {"10001", "10", {}, 0},
                          {"10001", "2", {}, 0},                  {"10002", "3", {"已取消"}, 50},
                          {"10001", "3", {"已取消"}, 50},          {"10001", "5", {"取消心愿"}, 50},
                          {"10002", "5", {}, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wisher) + "/" + c.state);
        // The screens are never pushed and no answer is awaited; titles and height are read
        // straight off the record's wisher and state.
        auto wish = WishTableListModel::init();
        wish->userid = c.wisher;
        wish->state = c.state;
        auto screen = detailWishViewController::initWithItemModel(wish);
        EXPECT_EQ(screen->actionBarTitles(), c.titles);
        // Just an argument for the call; the screen's own list is not involved.
        TableView table(Rect{0, 0, 320, 400}, TableViewStyle::Plain);
        EXPECT_EQ(screen->heightForHeader(table, 0), c.height);
    }
}

TEST_F(WishDetail, ACommentGoesAsTypedAndAReplyWithItsPrefix) {
    auto screen = open();
    shot("detail-other-member");
    // The toast's second line is built from this answer: the entry with prop "ACTIVE" and num "2"
    // becomes "活跃度:+2". An answer without such an entry could not account for that line.
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary(
                                         {{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "2"}, {"prop", "ACTIVE"}})})}})));
    ASSERT_TRUE(driver->tap("添加评论").ok());
    driver->settle();
    typeAndSend(*screen, "我也想要");
    // Waits for the request and the toast together, since the toast appears only after the answer
    // and a sent request alone does not prove success.
    ASSERT_TRUE(until([&] { return sent(ApiType::PostComment) == 1 && toastOn(screen, "评论成功\n活跃度:+2"); }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "我也想要");
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("type"), "WISH");

    // The reply button of the first comment (not the member's own).
    auto cell = std::dynamic_pointer_cast<ItemDetailCommentCell>(screen->detailWishTableView->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->replyCommentButton->isHidden());
    ASSERT_TRUE(driver->tap(*cell->replyCommentButton).ok());
    driver->settle();
    // The prefix stands in the placeholder and not in the text, so the member does not see it as
    // something typed. It is joined on when sending: "回复阿芳：" + "谢谢" goes out as "回复阿芳：谢谢".
    EXPECT_EQ(screen->messageTextView()->placeholder(), "回复阿芳：");
    // For one request the connection is dropped; the standing success answer from above stays in
    // place behind it.
    api.answerOnce(ApiType::PostComment, ScriptedAnswer::drop());
    typeAndSend(*screen, "谢谢");
    ASSERT_TRUE(until([&] { return sent(ApiType::PostComment) == 2 && toastOn(screen, "评论失败,请重新评论!"); }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[1].field("content"), "回复阿芳：谢谢");
    EXPECT_TRUE(screen->sendMessageBtn()->isEnabled()) << "a failed send unlocks the bar";
    // The typed words stay in the field after a failure, without the prefix, so another press can
    // send the same reply.
    EXPECT_EQ(screen->messageTextView()->text(), "谢谢");
    // The member's own comment offers neither reply nor report.
    auto own = std::dynamic_pointer_cast<ItemDetailCommentCell>(screen->detailWishTableView->cellForRow(IndexPath{0, 1}));
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->replyCommentButton->isHidden());
    EXPECT_TRUE(own->complaintButton->isHidden());
}

// The bar's 发送 ends the typing and sends what the drawn keys typed; the
// member's next tap, 0.4 s later, on 阿芳's 回复, starts a reply to her.
TEST_F(WishDetail, SendEndsTypingAndTheNextTapRepliesToTheRowBelow) {
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    // Declared empty and filled by the first step of the row below. The other lambdas hold it by
    // reference and so may run only after that step has opened the detail.
    std::shared_ptr<detailWishViewController> screen;
    auto bar = [&](Driver&) -> std::shared_ptr<View> { return screen->messageTextView()->internalTextView(); };
    test::layoutNote("wishes-detail-comment-send-typing", "小林", test::kBarOverRowsWhileTyping);
    // The row describes the scene in steps: reach the detail and start typing, the field being
    // typed in, the control the next tap goes to, and how to tell that this tap worked.
    // `endsTyping` then plays it.
    const auto row = test::sendRow(
        "wishes-detail-comment-send",
        [&](Driver&) {
            screen = openFromTheWall(2);
            ASSERT_TRUE(screen);
            ASSERT_TRUE(driver->tap("添加评论").ok());
            driver->settle();
        },
        bar,
        [&](Driver&) -> std::shared_ptr<View> {
            auto cell = std::dynamic_pointer_cast<ItemDetailCommentCell>(
                screen->detailWishTableView->cellForRow(IndexPath{0, 0}));
            // Looked up when the tap is due and not beforehand, because the rows may have been
            // laid out anew when the typing ended. Null means the row was not there to tap.
            return cell ? cell->replyCommentButton : nullptr;
        },
        test::acts::opensBarReading(bar, [&] { return screen->messageTextView()->placeholder(); }, "回复阿芳："));
    EXPECT_TRUE(test::endsTyping(*driver, row));
    ASSERT_TRUE(until([&] { return sent(ApiType::PostComment) == 1; }));
    // Exactly the typed letters: the reply begun by the second tap must not put its "回复阿芳：" in
    // front of the comment already on its way.
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "hao");
}

// Each comment row carries its separator on its own bottom edge, the first
// row (under the counters) and a reply row included: no line crosses a
// name or a time, and none is missing between two comments.
TEST_F(WishDetail, EveryCommentRowHasItsSeparatorAtItsOwnBottom) {
    // Row 1 is the member's own reply, which has no reply and report buttons, and row 2 is another
    // member's comment, so rows of differing make-up are measured.
    answerThreeComments("回复阿芳：[^_^]好心人，点个赞！", "我也有一个旧台灯，可以送你");
    auto screen = show();
    ASSERT_TRUE(until([&] { return screen->commentList().size() == 3 && !screen->itemModel->true_name.empty(); }));
    driver->settle();
    auto& table = *screen->detailWishTableView;
    // The line is recognised by its picture and not by its place, so one drawn at the wrong height
    // is still found and then fails the measurement.
    const auto separator = Image::named("wishDetailsepLine");
    for (long row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // A finger moves the list up until the row shows whole above the bottom bar.
        auto cell = table.cellForRow(IndexPath{0, row});
        // The row is asked for again after each stroke, because a row that is off the screen may
        // have no cell yet. The limit of five strokes of 80 points ends the loop if the row can
        // never show whole; the assertion after it reports that.
        for (int stroke = 0; stroke < 5 && (!cell || !wholeOnScreen(*cell, *screen)); ++stroke) {
            ASSERT_TRUE(dragScrollView(table, Point{0, -80}, Point{0, 0}));
            driver->settle();
            cell = table.cellForRow(IndexPath{0, row});
        }
        ASSERT_TRUE(cell && wholeOnScreen(*cell, *screen));
        const Rect rowFrame = cell->convertRectTo(cell->bounds(), nullptr);
        std::vector<Rect> lines;
        // Searches the whole screen and keeps the images that sit inside this cell, so a line that
        // belongs to a neighbouring row is not counted here.
        for (const auto& view : driver->findAll([&](const View& v) {
                 auto image = dynamic_cast<const ImageView*>(&v);
                 return image && image->image() == separator && v.isDescendantOf(cell.get());
             }))
            lines.push_back(view->convertRectTo(view->bounds(), nullptr));
        // Zero would be a gap between two comments, two would be a stray line across the row. The
        // bottom edge may be off by half a point for rounding.
        ASSERT_EQ(lines.size(), 1U) << "one separator per row";
        EXPECT_NEAR(lines[0].maxY(), rowFrame.maxY(), 0.5) << "the line lies on the row's bottom edge";
    }
    shot("detail-comment-separators");
}

// A reply of four lines and more in a row after the first (the shared comment
// row), reached from the wish wall: its text as the row draws it ends inside
// the row and above 回复 / 举报, so its last line reads whole.
TEST_F(WishDetail, AFourLineReplyInALaterRowShowsItsLastLineWhole) {
    // The length is what matters: it has to wrap to at least four lines in the label, which the
    // height check further down makes sure of.
    const std::string reply =
        "回复阿芳：[^_^]谢谢你愿意送给我，我下周六上午有空可以到你家楼下来取，如果不方便的话我们也可以约在地铁站附近，你愿意送"
        "的话留言告诉我就好，拿吧，我在家";
    // Another member's reply, so the row shows its reply and report buttons.
    api.answer(ApiType::CommentList,
               ScriptedAnswer::envelope(commentPage({comment("c1", "10011", "阿芳", "我家有闲置的"),
                                                     comment("c2", "10010", "小周", reply),
                                                     comment("c3", "10011", "阿芳", "加油")},
                                                    3)));
    auto screen = openFromTheWall(3);
    ASSERT_TRUE(screen);
    auto& table = *screen->detailWishTableView;
    auto cell = std::dynamic_pointer_cast<ItemDetailCommentCell>(table.cellForRow(IndexPath{0, 1}));
    // Same search as in the separator test, with the cast repeated after every stroke since each
    // stroke can bring a different cell object.
    for (int stroke = 0; stroke < 5 && (!cell || !wholeOnScreen(*cell, *screen)); ++stroke) {
        ASSERT_TRUE(dragScrollView(table, Point{0, -80}, Point{0, 0}));
        driver->settle();
        cell = std::dynamic_pointer_cast<ItemDetailCommentCell>(table.cellForRow(IndexPath{0, 1}));
    }
    ASSERT_TRUE(cell && wholeOnScreen(*cell, *screen));
    shot("detail-four-line-reply");
    const MarkupLabel& text = *cell->commentLabel;
    // Guards the test itself. At 16 points a line, four lines need 64; if the text or the width
    // changed so that it wrapped to fewer, the checks below would pass without proving anything.
    ASSERT_GE(text.optimumSize().height, 4 * 16) << "the reply runs to four lines or more";
    ASSERT_TRUE(driver->isVisible(text));
    const Rect row = cell->convertRectTo(cell->bounds(), nullptr);
    // The rectangle takes the height the text needs, not the height the label has. With a label 50
    // high and a text that needs 64, it ends 14 points below the label and the first check fails,
    // where the label's own frame would have hidden the cut.
    const Rect drawn = text.convertRectTo(Rect{0, 0, text.bounds().size.width, text.optimumSize().height}, nullptr);
    EXPECT_LE(drawn.maxY(), text.convertRectTo(text.bounds(), nullptr).maxY() + 0.5) << "the label holds its text";
    EXPECT_LE(drawn.maxY(), row.maxY() + 0.5) << "the last line lies inside the row";
    // Both buttons are checked, as either could cover the end of the last line. Each must be
    // visible first, or its position would mean nothing.
    for (const auto& button : {cell->replyCommentButton, cell->complaintButton}) {
        ASSERT_TRUE(driver->isVisible(*button));
        const Rect b = button->convertRectTo(button->bounds(), nullptr);
        EXPECT_LE(drawn.maxY(), b.minY() + 0.5) << button->titleLabel()->text() << " lies over the last line";
    }
}

// A comment written elsewhere can carry emoticon codes: the first row draws
// them as faces, as the later rows draw the same comment, never as "[face…]".
TEST_F(WishDetail, TheFirstCommentDrawsItsFacesAsTheLaterRowsDo) {
    // The same text is used in rows 0 and 2, so the two drawings can be compared letter by letter.
    // The codes stand in the middle and at the end.
    const std::string withFaces = "我家有一辆闲置的[face101]，孩子长大骑不了了，可以送你[face103]";
    api.answer(ApiType::CommentList,
               ScriptedAnswer::envelope(commentPage({comment("c1", "10011", "阿芳", withFaces),
                                                     comment("c2", "10001", "小林", "回复阿芳：[^_^]谢谢"),
                                                     comment("c3", "10010", "小周", withFaces)},
                                                    3)));
    auto screen = openFromTheWall(3);
    ASSERT_TRUE(screen);
    auto& table = *screen->detailWishTableView;
    // The rows' texts as drawn, the first row's and the third's, each read once it is on screen.
    auto drawnComment = [&](long row) -> std::string {
        auto cell = std::dynamic_pointer_cast<ItemDetailCommentCell>(table.cellForRow(IndexPath{0, row}));
        for (int stroke = 0; stroke < 5 && (!cell || !wholeOnScreen(*cell, *screen)); ++stroke) {
            EXPECT_TRUE(dragScrollView(table, Point{0, -80}, Point{0, 0}));
            driver->settle();
            cell = std::dynamic_pointer_cast<ItemDetailCommentCell>(table.cellForRow(IndexPath{0, row}));
        }
        // The two failures come back as words instead of stopping the lambda. They contain no
        // "[face", so it is the search for "孩子长大骑不了了" below that turns them into a failure.
        if (!cell) return "no row";
        for (const ScreenText& text : driver->visibleTexts())
            if (text.view == cell->commentLabel) return text.text;
        return "not drawn";
    };
    // The first row is read before the list moves on to the third, as it may have left the screen
    // by then.
    const std::string first = drawnComment(0);
    shot("detail-first-comment-faces");
    const std::string third = drawnComment(2);
    EXPECT_EQ(first.find("[face"), std::string::npos) << first;
    EXPECT_NE(first.find("孩子长大骑不了了"), std::string::npos) << first;
    // The equality is not enough alone: two rows that both showed the raw codes would be equal as
    // well. The checks above rule that out.
    EXPECT_EQ(first, third) << "the first row draws the comment as the third does";
}

TEST_F(WishDetail, TheRowMenuRepliesOrReportsOthersCommentsOnly) {
    answerThreeComments("回复阿芳：[^_^]谢谢", "加油");
    auto wish = WishTableListModel::init();
    wish->requestId = "5001";
    auto screen = detailWishViewController::initWithItemModel(wish);
    screens.push_back(screen);
    push(screen);
    ASSERT_TRUE(until([&] { return screen->commentList().size() == 3 && !screen->itemModel->true_name.empty(); }));
    auto& table = *screen->detailWishTableView;
    // A finger on a comment row, brought onto the screen first.
    const auto tapRow = [&](long row) {
        // Brings the row into view before the tap, since the tap is made on the cell as it lies on
        // the screen. The lambda settles afterwards, so a sheet has had time to come up before it
        // is looked for.
        auto cell = scrollTableToRow(table, IndexPath{0, row});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(*cell).ok());
        driver->settle();
    };
    tapRow(1);  // the member's own comment
    // No sheet at all for the member's own comment, rather than a sheet with fewer entries.
    EXPECT_FALSE(driving::topSheet());
    tapRow(2);
    auto sheet = driving::topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(driving::sheetButtonTitles(*sheet), (std::vector<std::string>{"举报", "回复小周", "取消"}));
    ASSERT_TRUE(driving::pressSheetButton(*driver, "回复小周").ok());
    driver->settle();
    EXPECT_EQ(screen->messageTextView()->placeholder(), "回复小周：");
    // The reply just begun has put the input bar to work. Typing is ended first so that the
    // keyboard is gone and the second tap lands on the row again.
    screen->view()->endEditing(true);
    driver->settle();
    tapRow(2);
    ASSERT_TRUE(driving::pressSheetButton(*driver, "举报").ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "ComplainViewController"; }));
    auto form = std::dynamic_pointer_cast<ComplainViewController>(navigation->topViewController());
    // The report names two people: the comment's author (10010, 小周) and the wish's owner (阿梅). The
    // content id is the comment's, c3, while the type stays "WISH".
    EXPECT_EQ(form->bconentid, "c3");
    EXPECT_EQ(form->buserid, "10010");
    EXPECT_EQ(form->bturename, "小周");
    EXPECT_EQ(form->turename, "阿梅");
    EXPECT_EQ(form->type, "WISH");
}

TEST_F(WishDetail, PraiseCountsOnceAndItsWithdrawalNeverGoesBelowZero) {
    // Starts from a count that does not fit its flag: already praised, yet 0 in total. Taking the
    // praise back would give -1 if it were simply subtracted; the record must stay at "0".
    detailAnswer(wishRow({.id = "5001", .praiseNum = "0", .isPraise = "true"}));
    auto screen = open();
    // The praise line of the wish's own row, as drawn now.
    const auto praiseLine = [&] {
        driver->settle();
        // Row 0 carries the wish's counters and the first comment together; other tests cast the
        // same row to `ItemDetailCommentCell`. The cell is fetched anew at every call because the
        // list may have rebuilt it after an answer.
        auto row = std::dynamic_pointer_cast<detailWishTableViewCell>(
            screen->detailWishTableView->cellForRow(IndexPath{0, 0}));
        return row ? row->conmenPariseLaber : nullptr;
    };
    ASSERT_TRUE(praiseLine());
    // Two taps before the run loop turns: one withdrawal.
    ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *praiseLine()).ok());
    ASSERT_TRUE(until([&] { return screen->itemModel->isParise == "false"; }));
    EXPECT_EQ(screen->itemModel->praiseNum, "0");
    // The second of the two taps came while the first was still out and must have been dropped, or
    // this would be 2, or a praise would have gone out behind the withdrawal.
    EXPECT_EQ(sent(ApiType::WithdrawPraise), 1U);
    // The service refuses once, with code 9 and a reason. The flag must stay "false", so the
    // following tap is again a praise and not a withdrawal; that one meets the standing answer and
    // takes the count from 0 to 1.
    api.answerOnce(ApiType::Praise, ScriptedAnswer::envelope(Value::dictionary(), 9, "心愿已结束"));
    ASSERT_TRUE(driver->tap(*praiseLine()).ok());
    ASSERT_TRUE(until([&] { return sent(ApiType::Praise) == 1 && !Toast::toastsOn(*screen->view()).empty(); }));
    EXPECT_FALSE(toastOn(screen, "不能赞自己")) << "the service's own reason is shown";
    EXPECT_EQ(screen->itemModel->isParise, "false");
    ASSERT_TRUE(driver->tap(*praiseLine()).ok());
    ASSERT_TRUE(until([&] { return screen->itemModel->isParise == "true"; }));
    EXPECT_EQ(screen->itemModel->praiseNum, "1");
    EXPECT_EQ(praiseLine()->text(), "已赞:(1)");
}

TEST_F(WishDetail, WithoutALoginNothingStaysLocked) {
    // The member is logged out before the screen is built, so it never had a user id to work with.
    UserModel::sharedUser()->setUserId(std::nullopt);
    auto wish = WishTableListModel::init();
    wish->requestId = "5001";
    auto screen = detailWishViewController::initWithItemModel(wish);
    screens.push_back(screen);
    push(screen);
    // `filled()` cannot be used here: without a user id no detail is requested, so the name stays
    // empty. The comments do load without a login and take the overlay away.
    ASSERT_TRUE(until([&] { return !ProgressOverlay::overlayFor(*screen->view()) && screen->commentList().size() == 2; }));
    EXPECT_EQ(sent(ApiType::WishDetail), 0U);
    ASSERT_TRUE(driver->tap("添加评论").ok());
    driver->settle();
    typeAndSend(*screen, "路过");
    // The same words as for a dropped connection, but nothing was sent. The bar has to be unlocked
    // on this road too, although no answer will come to do it.
    ASSERT_TRUE(until([&] { return toastOn(screen, "评论失败,请重新评论!"); }));
    EXPECT_TRUE(screen->sendMessageBtn()->isEnabled());
    EXPECT_EQ(sent(ApiType::PostComment), 0U);
}

TEST_F(WishDetail, TheHeaderShowsThreeOfFourPicturesAndTheCoverOnlyToTheWisher) {
    // The member is the wisher and the wish is being helped (state 10), which is the view that
    // shows the helper's cover. Four pictures are one more than the header's three image views.
    detailAnswer(wishRow({.id = "5002", .userId = "10001", .state = "10", .pictures = {"a", "b", "c", "d"}, .helper = "10010"}));
    auto own = open("5002");
    shot("detail-own-being-helped");
    auto& header = *own->headView;
    EXPECT_FALSE(header.wishImageView3->isHidden());
    LumenImageViewer viewer;
    // The viewer pages through all four pictures, so index 3 gives "d" even though the header has
    // no image view for it.
    EXPECT_EQ(header.numberImagesForImageViewer(viewer), 4);
    EXPECT_EQ(header.imageURLAtIndex(3, viewer), "d");
    EXPECT_FALSE(header.helpDetailCover->isHidden());
    EXPECT_EQ(header.helpState->text(), "帮助中");
    // With pictures the content starts 6 points below them. Without pictures, in the second half
    // of the test, it starts right at the lower edge of `declareLaber`, with no gap left for a
    // missing row.
    EXPECT_DOUBLE_EQ(header.contantView->frame().origin.y, header.wishImageView1->frame().maxY() + 6);

    // The same state and helper, but another member's wish: the cover depends on who is looking
    // and not just on the state.
    detailAnswer(wishRow({.id = "5002", .userId = "10002", .state = "10", .helper = "10010"}));
    auto other = open("5002");
    EXPECT_TRUE(other->headView->helpDetailCover->isHidden());
    EXPECT_DOUBLE_EQ(other->headView->contantView->frame().origin.y, other->headView->declareLaber->frame().maxY());
}

TEST_F(WishDetail, CommentPagesAdvanceOnlyPastNonEmptyPagesAndAFailureEndsLoading) {
    auto screen = open();
    // Opening the screen has loaded page 1. Here page 2 comes back empty though the total is still
    // 2, so `currentPage` has to stay at 1.
    api.answerOnce(ApiType::CommentList, ScriptedAnswer::envelope(commentPage({}, 2)));
    ASSERT_TRUE(pullUpList(*screen->detailWishTableView));
    ASSERT_TRUE(until([&] { return sent(ApiType::CommentList) == 2; }));
    // Received is not answered: a pull while the page is out asks nothing.
    settle();
    // The list must have stopped loading whether the page came empty or, further down, not at all;
    // otherwise the next pull would be ignored.
    EXPECT_FALSE(screen->pullingDelegate->isReloading());
    EXPECT_EQ(screen->currentPage, 1) << "an empty page is asked for again";
    api.answerOnce(ApiType::CommentList, ScriptedAnswer::drop());
    ASSERT_TRUE(pullUpList(*screen->detailWishTableView));
    ASSERT_TRUE(until([&] { return sent(ApiType::CommentList) == 3; }));
    settle();
    EXPECT_FALSE(screen->pullingDelegate->isReloading());
    // The third request again asks for page 2: the empty page did not move the counter on, so no
    // page is skipped.
    EXPECT_EQ(api.requestsOfType(ApiType::CommentList)[2].field("sPage"), "2");
    api.answerOnce(ApiType::CommentList, ScriptedAnswer::envelope(commentPage({comment("c3", "10010", "小周", "顶")}, 3)));
    ASSERT_TRUE(pullUpList(*screen->detailWishTableView));
    ASSERT_TRUE(until([&] { return screen->commentList().size() == 3; }));
    // Only now, with one comment in the page, does the counter go from 1 to 2. The total shown
    // follows the newest answer, 3.
    EXPECT_EQ(screen->currentPage, 2);
    EXPECT_EQ(screen->itemModel->commentNum, "3");
}

TEST_F(WishDetail, TheHelpNotificationActsOnTheHelpedWishOnlyAndOnce) {
    auto first = open("5001");
    detailAnswer(wishRow({.id = "5003"}));
    auto second = open("5003");
    // The notification goes to both open details at once; each has to decide by the wish id
    // whether it is meant.
    auto post = [](Value info) { NotificationCenter::defaultCenter().post(kWishShowAddBeanNotification, nullptr, info); };
    post(Value::dictionary({{"wishId", "5003"}}));
    driver->settle();
    EXPECT_EQ(second->itemModel->state, "10");
    EXPECT_EQ(first->itemModel->state, "1");
    // The notification carried no "wishBeanStr", so the toast names no number.
    EXPECT_TRUE(toastOn(second, "     已帮助\n成功冻结分享豆")) << "no number is made up";
    EXPECT_TRUE(second->actionBarTitles().empty());
    // The state is put back by hand. A second handling would set it to "10" again, so it staying
    // "1" shows that the notification was passed over.
    second->itemModel->state = "1";
    post(Value::dictionary({{"wishId", "5003"}, {"wishBeanStr", "20"}}));
    driver->settle();
    EXPECT_EQ(second->itemModel->state, "1") << "a second notification shows nothing";
    // Without a "wishId" the screens cannot go by the id. The first wish has no help under way, so
    // it must not take this notification for its own.
    post(Value::dictionary({{"wishBeanStr", "20"}}));
    driver->settle();
    EXPECT_EQ(first->itemModel->state, "1") << "a wish nobody started helping here stays as it is";
}

TEST_F(WishDetail, FaceToFaceHelpSendsFromTheDetailAndTheCourierGoesOnToTheReceiverScreen) {
    auto screen = open();
    ASSERT_TRUE(driver->tap("帮助ta").ok());
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }));
    auto form = std::dynamic_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
    shot("help-sender-form");
    // The form hands the result back through `confirmBlock`, which the detail must have set before
    // showing it.
    ASSERT_TRUE(form && form->confirmBlock);
    EXPECT_TRUE(form->faceShareButton->isEnabled());
    // The model handed to the form must carry the wish's id and its owner's name, since the later
    // screens and the request draw on them.
    EXPECT_EQ(screen->wishModel->itemLocalID, std::optional<std::string>("5001"));
    ASSERT_TRUE(screen->wishModel->belongToRequest);
    EXPECT_EQ(screen->wishModel->belongToRequest->owner()->true_name, std::optional<std::string>("阿梅"));

    // An empty number of frozen beans is shown as 0 in the toast below, unlike the notification
    // without any number, which leaves the count out.
    api.answer(ApiType::HelpWish, ScriptedAnswer::envelope(Value::dictionary({{"helpWishFrozen", ""}})));
    ASSERT_TRUE(driver->tap(*form->faceShareButton).ok());
    const auto done = faceToFaceDone();
    ASSERT_TRUE(done);
    // Two taps on "done" before the run loop turns: one help goes out.
    ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *done).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController() == screen && screen->itemModel->state == "10"; }));
    EXPECT_TRUE(toastOn(screen, "     已帮助\n成功冻结0颗分享豆"));
    ASSERT_EQ(sent(ApiType::HelpWish), 1U);
    // "1" stands for face to face; the courier road in the tests below sends "0".
    EXPECT_EQ(api.requestsOfType(ApiType::HelpWish)[0].field("order"), "1");
    EXPECT_EQ(api.requestsOfType(ApiType::HelpWish)[0].field("wishId"), "5001");

    // By courier, from the wish opened again, with the sender data the form
    // kept from last time: "下单收件" goes on to the receiver screen of this wish.
    keepSenderFromLastTime();
    // A fresh screen is needed because the first one is now in state 10 and has no help button.
    // The scripted detail still says the wish is open.
    screen = open();
    ASSERT_TRUE(driver->tap("帮助ta").ok());
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }));
    form = std::dynamic_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
    ASSERT_TRUE(form);
    ASSERT_TRUE(driver->tap(*form->confirmButton).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "MoreRecevicerInfoViewController"; }));
    auto receiver = std::dynamic_pointer_cast<MoreRecevicerInfoViewController>(navigation->topViewController());
    ASSERT_TRUE(receiver);
    EXPECT_EQ(receiver->helpType, "WISH");
    EXPECT_EQ(receiver->donationLocalIDStr, "5001");
    // The receiver screen needs its own way back to the detail, so the block has to be passed on
    // to it.
    EXPECT_TRUE(receiver->confirmBlock);
}

TEST_F(WishDetail, TheHelpRoadRunsThroughTheHandOverScreens) {
    api.answer(ApiType::HelpWish, ScriptedAnswer::envelope(Value::dictionary({{"helpWishFrozen", "20"}})));
    auto screen = open();
    // The two helps below begin alike: the button, the confirmation and the wait for the sender
    // form.
    auto startHelp = [&] {
        ASSERT_TRUE(driver->tap("帮助ta").ok());
        driver->settle();
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }));
    };
    // Face to face: the form's face-to-face screen confirms, the detail sends.
    startHelp();
    auto form = std::dynamic_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
    ASSERT_TRUE(driver->tap(*form->faceShareButton).ok());
    const auto done = faceToFaceDone();
    ASSERT_TRUE(done);
    shot("help-face-to-face");
    ASSERT_TRUE(driver->tap(*done).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController() == screen && screen->itemModel->state == "10"; }));
    // `back()` takes the newest request, as this test sends two helps: the first with order "1",
    // the second with "0".
    EXPECT_EQ(api.requestsOfType(ApiType::HelpWish).back().field("order"), "1");
    EXPECT_TRUE(toastOn(screen, "     已帮助\n成功冻结20颗分享豆"));

    // By courier, from the wish opened again: "下单收件" goes on to the
    // receiver screen, which sends and comes back.
    screen = open();
    startHelp();
    form = std::dynamic_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
    // A reference into the wish's own model, so writing here fills the sender in behind the form
    // that is already open. The other courier tests store the data before the form opens instead.
    auto& where = *screen->wishModel->address();
    where.provinceId = "330000";
    where.provinceName = "浙江";
    where.cityId = "330100";
    where.cityName = "杭州";
    where.address = "文三路90号";
    ASSERT_TRUE(driver->tap(*form->confirmButton).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "MoreRecevicerInfoViewController"; }));
    // Waits until the button can really be touched; the class name above changes as soon as the
    // screen is on the stack.
    const auto send = driver->waitForTouchable("确认发货");
    ASSERT_TRUE(send);
    shot("help-courier-receiver");
    ASSERT_TRUE(driver->tap(*send).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController() == screen; }));
    EXPECT_EQ(api.requestsOfType(ApiType::HelpWish).back().field("order"), "0");
    EXPECT_EQ(api.requestsOfType(ApiType::HelpWish).back().field("wishId"), "5001");
}

// The member begins a help on one wish and backs out, opens a second wish on
// top and helps it by courier: the member comes back to the wish helped,
// which alone turns "帮助中" with the frozen beans; the first stays open and
// stays on the stack.
TEST_F(WishDetail, ACourierHelpComesBackToTheHelpedWishAndMarksOnlyIt) {
    // Stored before any form opens, so both the abandoned help and the real one find the sender
    // filled in.
    keepSenderFromLastTime();
    api.answer(ApiType::HelpWish, ScriptedAnswer::envelope(Value::dictionary({{"helpWishFrozen", "20"}})));

    auto first = open("5001");
    ASSERT_TRUE(driver->tap("帮助ta").ok());
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }));
    // The first detail has now started a help without finishing it. This is the trap of the test:
    // the result of the later help must not be credited to it.
    navigation->popViewControllerAnimated(false);  // the member thinks again
    ASSERT_TRUE(until([&] { return navigation->topViewController() == first; }));

    detailAnswer(wishRow({.id = "5006"}));
    auto second = open("5006");
    ASSERT_TRUE(driver->tap("帮助ta").ok());
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }));
    ASSERT_TRUE(driver->tap("寄付").ok());
    ASSERT_TRUE(driver->tap("下单收件").ok());
    // Waits for the receiver screen and for its question about the city's service times, so the
    // send button is pressed on a screen whose own request has gone out.
    ASSERT_TRUE(until([&] {
        return navigation->topViewController()->className() == "MoreRecevicerInfoViewController" &&
               sent(ApiType::CityServiceTime) == 1;
    }));
    settle();
    shot("help-courier-receiver-of-the-second-wish");
    ASSERT_TRUE(driver->showsText("寄件信息"));
    // The result is kept so that a failed tap prints its reason instead of a bare false.
    const Status sending = driver->tap("确认发货");
    ASSERT_TRUE(sending.ok()) << sending.error().localizedDescription;
    // Coming back to `second` is part of the condition: a return to the first wish, or to the
    // sender form, would time out here.
    ASSERT_TRUE(until([&] { return sent(ApiType::HelpWish) == 1 && navigation->topViewController() == second; }));
    settle();
    shot("help-courier-back-on-the-helped-wish");

    EXPECT_EQ(api.requestsOfType(ApiType::HelpWish)[0].field("wishId"), "5006");
    EXPECT_EQ(api.requestsOfType(ApiType::HelpWish)[0].field("order"), "0");
    EXPECT_EQ(second->itemModel->state, "10");
    EXPECT_TRUE(toastOn(second, "     已帮助\n成功冻结20颗分享豆"));
    EXPECT_TRUE(second->actionBarTitles().empty());
    EXPECT_EQ(first->itemModel->state, "1") << "the wish whose help was abandoned stays open";
    EXPECT_FALSE(toastOn(first, "     已帮助\n成功冻结20颗分享豆"));
    EXPECT_EQ(first->actionBarTitles(), (std::vector<std::string>{"先聊聊", "帮助ta"}));
    // The stack is searched for the very object, since another screen for wish 5001 would not
    // prove that the first one was kept.
    const auto& stack = navigation->viewControllers();
    EXPECT_NE(std::find(stack.begin(), stack.end(), first), stack.end()) << "the first wish is still on the stack";
    EXPECT_EQ(sent(ApiType::HelpWish), 1U);
}

TEST_F(WishDetail, AFailedHelpHandOutOrCancelShowsTheError) {
    for (const auto& [name, failure] : failures()) {
        SCOPED_TRACE(name);
        detailAnswer(wishRow({.id = "5002", .userId = "10001", .state = "10", .helper = "10010"}));
        auto screen = open("5002");
        // The list of shown alerts grows over the rounds, so each round counts from its own
        // starting point and expects exactly one more.
        const auto alertsBefore = NetController::shownAlerts().size();
        api.answerOnce(ApiType::CancelItem, failure);
        // The wisher taps the helper's cover to hand the reward out.
        ASSERT_TRUE(driver->tap(*screen->headView->helpDetailCover).ok());
        driver->settle();
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        ASSERT_TRUE(until([&] { return NetController::shownAlerts().size() == alertsBefore + 1; }));
        // State and cover stay as they were, so the wisher can tap the cover again and retry after
        // the failure.
        EXPECT_EQ(screen->itemModel->state, "10");
        EXPECT_FALSE(screen->headView->helpDetailCover->isHidden());
        navigation->popViewControllerAnimated(false);
    }
}

// While the hand-out is under way the cover still shows: tapping it again
// and confirming again sends nothing more.
TEST_F(WishDetail, AHandOutConfirmedTwiceWhileTheFirstIsPendingGoesOnce) {
    detailAnswer(wishRow({.id = "5002", .userId = "10001", .state = "10", .helper = "10010"}));
    auto screen = open("5002");
    auto gate = std::make_shared<test::AnswerGate>();
    // With the answer held, the screen stays between confirmation and result for as long as the
    // test needs for its second round.
    api.answer(ApiType::CancelItem, ScriptedAnswer::envelope().heldBy(gate));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(driver->tap(*screen->headView->helpDetailCover).ok());
        driver->settle();
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        driver->settle();
    }
    // One request at the gate is not yet proof, as a second one might be under way. The number is
    // therefore counted again at the end, after the gate has opened and the screen has settled.
    ASSERT_TRUE(until([&] { return gate->held() == 1; }));
    ASSERT_TRUE(test::waitForAnswers(api));
    gate->open();
    ASSERT_TRUE(until([&] { return screen->itemModel->state == "2"; }));
    settle();
    EXPECT_EQ(sent(ApiType::CancelItem), 1U);
    EXPECT_TRUE(screen->headView->helpDetailCover->isHidden());
}

TEST_F(WishDetail, HandingOutAndCancelling) {
    detailAnswer(wishRow({.id = "5002", .userId = "10001", .state = "10", .helper = "10010"}));
    auto screen = open("5002");
    ASSERT_TRUE(driver->tap(*screen->headView->helpDetailCover).ok());
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return screen->itemModel->state == "2"; }));
    // Handing out and cancelling use the same request type and differ in the state they ask for:
    // "2" here, "3" for the cancelled wish below.
    EXPECT_EQ(api.requestsOfType(ApiType::CancelItem)[0].field("state"), "2");
    EXPECT_TRUE(screen->headView->helpDetailCover->isHidden());
    EXPECT_EQ(screen->headView->helpState->text(), "已帮助");
    EXPECT_TRUE(toastOn(screen, "悬赏豆已派发!"));

    detailAnswer(wishRow({.id = "5003", .userId = "10001"}));
    auto open3 = open("5003");
    ASSERT_TRUE(driver->tap("取消心愿").ok());
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    ASSERT_TRUE(until([&] { return open3->itemModel->state == "3"; }));
    EXPECT_EQ(open3->actionBarTitles(), std::vector<std::string>{"已取消"});
    // Index 1 is the second request of the whole test, since the hand-out above was the first.
    EXPECT_EQ(api.requestsOfType(ApiType::CancelItem)[1].field("state"), "3");
}

TEST_F(WishDetail, TheMoreMenuListsInstalledPlatformsInBothLooksAndRecordsTheShare) {
    struct Case {
        const char* name;
        bool weChat, qq, weibo;
        std::vector<std::string> titles;
    };
    // The titles follow the installed platforms: QQ and WeChat bring two targets each, Weibo one,
    // so WeChat with Weibo gives three.
    const Case cases[] = {{"none", false, false, false, {}},
                          {"QQ only", false, true, false, {"QQ好友", "QQ空间"}},
                          {"WeChat and Weibo", true, false, true, {"微信好友", "朋友圈", "微博"}}};
    auto screen = open();
    for (const unsigned version : {7U, 8U}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(version));
            // The installed flags are set before the menu opens, since its list of targets is read
            // right afterwards.
            WeChatKit::shared()->setWXAppInstalled(c.weChat);
            QQKit::shared()->setQQInstalled(c.qq);
            WeiboKit::shared()->setWeiboAppInstalled(c.weibo);
            // Emptied every round, so that the id and type read below were written by this round's
            // share and not by an earlier one.
            CUserInfoDTO::instance()->clearShareDic();
            screen->shareThirdPlatform(version);
            driver->settle();
            auto sheet = screen->moreSheet;
            ASSERT_TRUE(sheet);
            std::vector<std::string> titles;
            for (const auto& t : sheet->targets()) titles.push_back(t.title);
            EXPECT_EQ(titles, c.titles);
            // Below version 8 the menu is an icon sheet, from 8 on an alert. The entries are the
            // same, but the sheet has "取消" last and the alert has it first.
            if (version < 8) {
                ASSERT_TRUE(sheet->iconSheet());
                EXPECT_EQ(driving::sheetButtonTitles(*sheet->iconSheet()), (std::vector<std::string>{"关注", "举报", "取消"}));
            } else {
                ASSERT_TRUE(sheet->alert());
                EXPECT_EQ(driving::alertActionTitles(*sheet->alert()), (std::vector<std::string>{"取消", "关注", "举报"}));
                if (!c.titles.empty()) {
                    const auto tapped = driver->tap(c.titles.front());
                    ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
                    driver->settle();
                    // A presenting controller means the alert is still up. An ordinary action
                    // would have closed it.
                    EXPECT_TRUE(sheet->alert()->presentingViewController()) << "a tile leaves the alert open";
                }
            }
            if (!c.titles.empty()) {
                // Index 0 is the first title of the case: "QQ好友" or "微信好友". With no platform
                // installed there is nothing to pick, so that case is skipped.
                screen->DidTapOnItemAtIndex(0);
                EXPECT_EQ(CUserInfoDTO::instance()->getShareDic()["id"], Value("5001"));
                EXPECT_EQ(CUserInfoDTO::instance()->getShareDic()["type"], Value("WISH"));
                EXPECT_EQ(UserDefaults::standard()->stringForKey("shareBeansType"), "WISH");
                EXPECT_EQ(UserDefaults::standard()->stringForKey("beansTypeId"), "111");
                // WeChat sends once the picture has loaded.
                if (c.weChat) {
                    EXPECT_TRUE(until([&] { return !WeChatKit::shared()->sendRequests().empty(); }));
                }
            }
            if (version >= 8) shot(std::string("more-") + (c.titles.empty() ? "none" : c.titles.front()));
            // Either look is closed before the next round, or its menu would lie over the new one.
            // Index 2 on the icon sheet is "取消", the third of its three titles, so closing it
            // starts nothing.
            if (sheet->alert()) sheet->alert()->dismissViewControllerAnimated(false);
            if (sheet->iconSheet()) sheet->iconSheet()->dismissWithClickedButtonIndex(2, false);
            driver->settle();
            // A platform's answer may have left an alert.
            for (int i = 0; i < 3 && driving::topAlert(); ++i) {
                (void)driving::pressAlertButtonAtIndex(*driver, 0);
                driver->settle();
            }
        }
    }
    EXPECT_FALSE(QQKit::shared()->sends().empty());
}

TEST_F(WishDetail, FollowingTwiceFollowsThenUnfollowsAndReportingOpensTheForm) {
    auto screen = open();
    int posted = 0;
    // Declared after `posted`, so it is destroyed before it; the observer writes to the counter by
    // reference.
    ObserverSet watch;
    watch.observe("kRemoveFocuseOnItemNotification", [&posted](const Notification&) { ++posted; });
    // "更多" and the item the member picks in its menu.
    auto fromMore = [&](const char* item) {
        auto more = driver->findByAccessibilityLabel("更多");
        ASSERT_TRUE(more);
        ASSERT_TRUE(driver->tap(*more).ok());
        driver->settle();
        ASSERT_TRUE(driver->waitForTouchable(item)) << item;
        ASSERT_TRUE(driver->tap(item).ok()) << item;
        driver->settle();
    };
    // The menu entry reads "关注" both times. What it does depends on whether the wish is followed
    // already: the first choice sends the follow, the second the unfollow, and each posts the
    // notification once.
    fromMore("关注");
    ASSERT_TRUE(until([&] { return posted == 1; }));
    EXPECT_TRUE(toastOn(screen, "已经关注该物品"));
    fromMore("关注");
    ASSERT_TRUE(until([&] { return posted == 2; }));
    EXPECT_TRUE(toastOn(screen, "已经取消关注"));
    EXPECT_EQ(sent(ApiType::FocusItem), 1U);
    EXPECT_EQ(sent(ApiType::UnfocusItem), 1U);
    EXPECT_FALSE(screen->shareItem->isFocused);
    fromMore("举报");
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "ComplainViewController"; }));
    auto form = std::dynamic_pointer_cast<ComplainViewController>(navigation->topViewController());
    ASSERT_TRUE(form);
    // Reporting the wish itself opens the same form as reporting a comment, but with the wish's
    // index and the wish's own id as key.
    EXPECT_EQ(form->index, ComplainViewController::kWishIndex);
    EXPECT_EQ(form->key, "5001");
    EXPECT_EQ(form->type, "WISH");
}

TEST_F(WishDetail, AFailedDetailTellsTheMemberAndTheOverlayGoes) {
    for (const auto& [name, failure] : failures()) {
        SCOPED_TRACE(name);
        api.answer(ApiType::WishDetail, failure);
        auto wish = WishTableListModel::init();
        wish->requestId = "5001";
        auto screen = detailWishViewController::initWithItemModel(wish);
        screens.push_back(screen);
        // Marked before the push, so a tip shown earlier cannot count for this round.
        driver->markTips();
        push(screen);
        // The tip lives 1.5 s: seen on screen or, gone by the time the loop looked, by the driver.
        ASSERT_TRUE(until([&] { return sent(ApiType::WishDetail) >= 1 && driver->sawTip("请求数据失败"); }));
        ASSERT_TRUE(until([&] { return screen->commentList().size() == 2; })) << "the comments still load";
        // By now the detail has failed and the comments have come; the second of these is what
        // takes the overlay away.
        EXPECT_FALSE(ProgressOverlay::overlayFor(*screen->view()));
        navigation->popViewControllerAnimated(false);
        // The records are cleared so that the wait for a sent detail means the next round's
        // request, and the old tip must be gone before that round looks for the same words.
        api.clearRecords();
        letTipsGo();
    }
}

}  // namespace
}  // namespace kv

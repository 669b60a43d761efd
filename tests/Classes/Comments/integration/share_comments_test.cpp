// The share-detail comments against the loopback service and image store: the
// list, posting a comment or an answer (what goes out, the row shown at once,
// the rewards), the failures of a post or an upload, and the actions on the
// share (collect, share out, the main button by owner and state).
#include <gtest/gtest.h>

#include "loopback_support.h"
#include "Comments/BaseCommentViewController.h"
#include "Comments/ShareDonationCommentTableViewCell.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDate.h"
#include "ItemDetail/ApplyReasonViewController.h"
#include "ItemDetail/ShareDetailRules.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Rewards/AttendAuctionViewController.h"
#include "Shell/UserModel.h"
#include "Addresses/RecevicerInfoViewController.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "device/DeviceInfo.h"
#include "foundation/Clock.h"
#include "ui/Keyboard.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "net/UploadClient.h"
#include "ui/AlertController.h"
#include "ui/AlertDriving.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"
#include "ui/ImagePicker.h"
#include "ui/Label.h"
#include "ui/PopupContainer.h"
#include "ui/MarkupLabel.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

using comments_test::onDelete;
using comments_test::shareCommentEntry;
using comments_test::storedPictureSizes;
using comments_test::urlCount;

// Holds the open share-detail screen and plays the member's finger on it. SetUp scripts the share,
// its two comments and an upload token; a test scripts whatever else it needs, opens the screen
// with open(), then acts through send, choose, tapAnswer or pickInPanel and reads the outcome from
// the screen's models and the requests the service recorded. A test may script a type again, as
// the state cases do with the detail, and relies on the later answer being the one served.
class ShareCommentsTest : public comments_test::LoopbackFixture {
  protected:
    // The base comes first: it starts both servers and signs in member 10001. No answer for
    // PostComment is scripted here, so a test that expects a post to be answered must script it
    // itself.
    void SetUp() override {
        LoopbackFixture::SetUp();
        api.answer(ApiType::ShareDetail, ScriptedAnswer::envelope(detail("1")));
        // Comment c1 is by 10002, who is also the default owner of the share, and c2 by the
        // signed-in member. open() waits for exactly these two rows, so a list of another length
        // here would make its wait run out.
        api.answer(ApiType::ShareComments,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"commentCount", 2},
                        {"comments", Value::array({shareCommentEntry("c1", "10002", "阿梅", "请问自行车还在吗？[face101]"),
                                                   shareCommentEntry("c2", "10001", "小林", "还在的")})}})));
        // One answer with one file name serves for the uploads, so the photo tests tell pictures
        // apart by size and count, not by name.
        api.answer(ApiType::UploadToken,
                   ScriptedAnswer::envelope(Value::dictionary({{"uploadToken", "token-1"},
                                                               {"imgserver", "imgserver"},
                                                               {"dir", "2026/12"},
                                                               {"fileName", "c.jpg"}})));
    }
    // Gives up the test's own hold on the screen before the base resets NetController and clears
    // the service addresses. Left to the fixture's destructor, that hold would last beyond both.
    void TearDown() override {
        screen.reset();
        LoopbackFixture::TearDown();
    }
    // A share of goods with room for one more applicant, its auction (when it
    // is one) running for an hour yet: its menu offers the main entry.
    static Value detail(const std::string& state, const std::string& owner = "10002") {
        // The default owner 10002 is not the signed-in member, who therefore sees the share as a
        // visitor; pass "10001" to make it the member's own. With maxAppCount 3 and applyNum 2 one
        // place is left. The title carries "<b>" and "&" on purpose: the confirmation card has to
        // show them as plain characters. The end time is worked out from the clock at each call,
        // so an answer scripted anew gets a full hour again.
        return Value::dictionary(
            {{"applyState", "0"},
             {"applyNum", "2"},
             {"appSuccessNum", "0"},
             {"auctionEndTime", ShareDate::detailTimeStringFromDate(kv::now().addingSeconds(3600))},
             {"shareInfo", Value::dictionary({{"id", "2001"},
                                              {"title", "童车<b>&好</b>"},
                                              {"state", state},
                                              {"shareType", "GOODS"},
                                              {"donationCount", "1"},
                                              {"maxAppCount", "3"}})},
             {"donatorInfo", Value::dictionary({{"userId", owner}, {"nickName", "阿梅"}})}});
    }
    // Only the id is set on the model, so the rest of the share has to come from the service. The
    // detail type goes in before the push, to be in place when the screen loads. The wait asks for
    // both the two rows and the finished flag, since the list and the detail are separate requests
    // and either may be answered last.
    void open(long detailType = 0) {
        auto share = DonationModel::init();
        share->itemLocalID = "2001";
        screen = moreShareDetailViewController::initWithItemModel(share);
        screen->setShareDetailType(detailType);
        push(screen);
        ASSERT_TRUE(until([&] { return rows() == 2 && screen->isrequestFinist; }));
    }
    // Gives -1 while the model has no list at all, which keeps "not loaded yet" apart from an
    // empty list's 0.
    long rows() const { return screen->baseComentModel->comments ? static_cast<long>(screen->baseComentModel->comments->size()) : -1; }
    // Types into the bar and taps send, as a finger would.
    void send(const std::string& text) { comments_test::typeInBarAndSend(*driver, *screen->chatInputView, text); }
    // A finger opens the share's menu (the bar's right button) and taps the
    // entry of `action`; false when the menu does not offer it.
    bool choose(share_detail::Action action) {
        auto item = screen->navigationItem()->rightBarButtonItem();
        // This method returns a value, and gtest's ASSERT macros work only in void functions,
        // hence EXPECT followed by an explicit return. That return also guards the dereference of
        // the item below.
        EXPECT_TRUE(item);
        if (!item) return false;
        const auto opened = driver->tap(*item->view());
        EXPECT_TRUE(opened.ok()) << opened.error().localizedDescription;
        driver->settle();
        // The wanted entry is found by its action but tapped by its title, so a test need not know
        // how the entry is worded for the share's state. The entries are read only after the menu
        // has opened and settled.
        for (const auto& entry : screen->popoverEntries()) {
            if (entry.action != action) continue;
            const auto tapped = driver->tap(entry.title);
            EXPECT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
            driver->settle();
            return tapped.ok();
        }
        // Not offered: a tap beside the menu closes it (low on the page, where
        // the drawn keys would lie: none are up).
        EXPECT_FALSE(Keyboard::shared()->isVisible());
        EXPECT_TRUE(driver->tapAt(Point{20, 540}).ok());
        driver->settle();
        // Makes sure the tap really closed the menu, so that a test going on after a false result,
        // as the state cases do, works on the bare page.
        EXPECT_FALSE(screen->popover()->isVisible());
        return false;
    }
    // A finger taps "回复" on the row of the comment written by `writer`.
    void tapAnswer(const std::string& writer) {
        auto& table = *screen->commentTableView();
        for (long section = 0; section < table.numberOfSections(); ++section)
            for (long row = 0; row < table.numberOfRows(section); ++row) {
                // Each row is scrolled into view first, because a table has cells only for rows on
                // show. The cast gives null for a row of another class, and such rows are passed
                // over, as are cells without a name label. The first row whose name matches is
                // used, so a writer with several comments is answered on the topmost one.
                auto cell = std::dynamic_pointer_cast<ShareDonationCommentTableViewCell>(
                    scrollTableToRow(table, {section, row}));
                if (!cell || !cell->userNameLaber || cell->userNameLaber->text() != writer) continue;
                driver->settle();
                const auto tapped = driver->tap(*cell->replyCommentBtn);
                ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
                driver->settle();
                return;
            }
        // Reached only when no row matched; without it a missing row would pass unnoticed and the
        // test would go on with no answer begun.
        FAIL() << "no row of " << writer;
    }

    // The photos the bar's panel shows now: their deletes a finger can reach.
    std::vector<std::shared_ptr<View>> panelDeletes() const {
        // The panel's controller may not exist before the panel is first opened, and then there
        // are no photos. Otherwise a delete counts only if it lies inside the panel's view and can
        // take a finger at this moment, so a photo that is covered or out of reach is left out of
        // the number.
        if (!screen->ddUtility) return {};
        return driver->findAll([&](const View& v) {
            return v.accessibilityLabel() == "删除图片" &&
                   v.isDescendantOf(screen->ddUtility->view().get()) && driver->canTakeFinger(v).ok();
        });
    }
    // The album's picture at `picture` picked through the bar's photo panel:
    // its button opens the panel unless the panel stands, then "照片".
    void pickInPanel(long picture) {
        preparePhotos();
        if (!driver->findByText("照片")) {
            ASSERT_TRUE(driver->tap(*screen->chatInputView->showUtilitysbutton).ok());
            driver->settle();
        }
        // Counted before the pick, so that the wait below asks for one more than now: 0 to 1 for a
        // first photo, 1 to 2 for a second. `picture` is an index into the album, not the panel,
        // so the same index may be picked again and still has to add a photo.
        const std::size_t shown = panelDeletes().size();
        ASSERT_TRUE(driver->tap("照片").ok());
        driver->settle();
        auto picker = std::dynamic_pointer_cast<ImagePickerController>(navigation->presentedViewController());
        ASSERT_NE(picker, nullptr) << "the album opens";
        ASSERT_TRUE(picker->pickImageAtIndex(static_cast<std::size_t>(picture)));
        ASSERT_TRUE(waitFor([&] { return panelDeletes().size() == shown + 1; }))
            << "the photo shows in the panel";
        driver->settle();
    }

    // Null until open(), which puts a new screen here each time. Tests that open in a loop pop the
    // former one from the navigation between passes.
    std::shared_ptr<moreShareDetailViewController> screen;
};

TEST_F(ShareCommentsTest, ListShowsRowsAndALongCommentIsCutOnlyOnTheWire) {
    open();
    EXPECT_FALSE(screen->isMessageInputBarHidden()) << "the comment bar waits below the list";
    screenshot("share-detail-comments");
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    std::string text;
    // Every tenth character is "好", 100 in all, which makes 1000 UTF-16 units but 1200 bytes in
    // UTF-8. The expected cut keeps 900 units, that is 90 "好" and 810 "a" in 1080 bytes, so a cut
    // counted in bytes would land elsewhere and fail the check.
    for (int i = 0; i < 1000; ++i) text += i % 10 == 0 ? "好" : "a";
    send(text);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1 && rows() == 3; }));
    const auto posted = api.requestsOfType(ApiType::PostComment)[0];
    EXPECT_EQ(posted.field("content"), cutToUtf16Length(text, 900) + "...");
    EXPECT_EQ(posted.field("type"), "SHA");
    EXPECT_EQ(posted.field("key"), "2001");
    EXPECT_EQ(posted.field("isApplied"), "0");
    EXPECT_EQ(posted.field("toUserId"), "10002");
    // Without a photo the field is absent altogether, not sent empty.
    EXPECT_FALSE(posted.field("imgUrl"));
    // The new comment stands first in the list and keeps all 1000 characters; only the posted
    // content is shortened.
    auto first = (*screen->baseComentModel->comments)[0].recordAs<CompleteCommentModel>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->userCommentModel->user_content, text);
    EXPECT_EQ(first->userCommentModel->commentType, "NORMAL");
    ASSERT_TRUE(until([&] { return screen->chatInputView->textView->text().empty(); }));
    EXPECT_TRUE(screen->chatInputView->sendButton->isEnabled());
}

TEST_F(ShareCommentsTest, AnswerMarksTheLocalRowAndSendsTheAnsweredComment) {
    open();
    // The reward travels with the answer to the post: num "2" for the prop "ACTIVE" is what the
    // tip awaited at the end shows as "活跃度:+2".
    api.answer(ApiType::PostComment,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"actionProps", Value::array({Value::dictionary({{"code", "1"}, {"num", "2"}, {"prop", "ACTIVE"}})})}})));
    // Taken before the post, because afterwards index 0 holds the local answer and the answered
    // comment has moved down.
    auto answered = (*screen->baseComentModel->comments)[0].recordAs<CompleteCommentModel>();
    tapAnswer("阿梅");
    EXPECT_EQ(screen->chatInputView->textView->placeholder(), "回复:阿梅");
    send("周末来拿");
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
    const auto posted = api.requestsOfType(ApiType::PostComment)[0];
    // An answer is marked "1" where a plain comment sends "0". User 10002 is both the owner and
    // the writer of c1, so toUserId would look the same for a plain comment; commentId is what
    // shows which comment was answered.
    EXPECT_EQ(posted.field("isApplied"), "1");
    EXPECT_EQ(posted.field("toUserId"), "10002");
    EXPECT_EQ(posted.field("commentId"), "c1");
    auto local = (*screen->baseComentModel->comments)[0].recordAs<CompleteCommentModel>();
    EXPECT_EQ(local->userCommentModel->commentType, "REPLY");
    EXPECT_EQ(local->replyCommentModel, answered->userCommentModel);
    // The answering state has to be dropped after the post, or the member's next plain comment
    // would go out as an answer to c1 again.
    ASSERT_TRUE(until([&] { return !screen->isReplyCommentByComment; }));
    EXPECT_EQ(screen->replyRow(), BaseCommentViewController::kNoReplyRow);
    // The tip may come after the row is marked, or be going already on a slow
    // machine: what counts is that the member was shown it.
    EXPECT_TRUE(until([&] { return driver->sawTip("评论成功\n活跃度:+2"); }));
    screenshot("share-detail-answer-posted");
}

TEST_F(ShareCommentsTest, FailedPostKeepsTheTextAndDropsTheLocalRow) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    // Three ways to fail: a well-formed answer that refuses with a message, a connection dropped
    // without an answer, and a body cut off in the middle of its JSON. All must end in the same
    // state of the screen.
    const Case cases[] = {
        {"refused", ScriptedAnswer::envelope(Value::dictionary(), 0, "评论太频繁")},
        {"no connection", ScriptedAnswer::drop()},
        {"unparsable", ScriptedAnswer::truncatedJson()},
    };
    // Opened once for all cases, so each later case also shows that the failure before it left the
    // bar usable.
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the record so that the wait for one post counts this case alone. The alerts are
        // not emptied but add up over the cases, which is why their number is compared with the
        // one taken just before.
        api.clearRecords();
        const auto alerts = NetController::shownAlerts().size();
        api.answer(ApiType::PostComment, c.answer);
        send("还有吗");
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
        // The button coming back marks the end of the failed post. The request is recorded before
        // its answer is dealt with, so checking the rows right after the wait above could still
        // find the local row in place.
        ASSERT_TRUE(until([&] { return screen->chatInputView->sendButton->isEnabled(); }));
        EXPECT_EQ(rows(), 2);
        EXPECT_EQ(screen->chatInputView->textView->text(), "还有吗");
        EXPECT_FALSE(screen->chatInputView->textView->isHidden());
        EXPECT_EQ(NetController::shownAlerts().size(), alerts + 1);
    }
}

TEST_F(ShareCommentsTest, PhotoThatWasNotStoredSendsNothing) {
    open();
    // Takes the place of the token scripted in SetUp. The upload is refused at its first step, and
    // the comment, which would need the photo's address, must not go out without it.
    api.answer(ApiType::UploadToken, ScriptedAnswer::envelope(Value::dictionary(), 0, "上传太多"));
    preparePhotos();
    // Typed straight into the field, since send() would also tap the button before a photo is
    // picked.
    ASSERT_TRUE(driving::typeInto(*driver, *screen->chatInputView->textView->internalTextView(), "看图").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap(*screen->chatInputView->showUtilitysbutton).ok());
    driver->settle();
    ASSERT_TRUE(driver->tap("照片").ok());
    driver->settle();
    auto picker = std::dynamic_pointer_cast<ImagePickerController>(navigation->presentedViewController());
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->pickImageAtIndex(0));
    ASSERT_TRUE(waitFor([&] { return screen->imageArr->size() == 1; }));
    driver->settle();
    ASSERT_TRUE(driver->tap(*screen->chatInputView->sendButton).ok());
    ASSERT_TRUE(until([&] { return screen->chatInputView->sendButton->isEnabled(); }));
    EXPECT_TRUE(api.requestsOfType(ApiType::PostComment).empty());
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(screen->chatInputView->textView->text(), "看图");
}

TEST_F(ShareCommentsTest, CollectingTwiceSendsFocusThenUnfocus) {
    open();
    api.answer(ApiType::FocusItem, ScriptedAnswer::envelope());
    api.answer(ApiType::UnfocusItem, ScriptedAnswer::envelope());
    // The same notification comes after collecting and after giving it up again, whatever its name
    // suggests, so its count marks the end of either request. The second tap waits for the first
    // notice, because which request goes out depends on the state the first one left.
    int notices = 0;
    observers.observe("kRemoveFocuseOnItemNotification", [&](const Notification&) { ++notices; });
    ASSERT_TRUE(choose(share_detail::Action::Favourite));
    ASSERT_TRUE(until([&] { return notices == 1; }));
    ASSERT_TRUE(choose(share_detail::Action::Favourite));
    ASSERT_TRUE(until([&] { return notices == 2; }));
    EXPECT_EQ(api.requestsOfType(ApiType::FocusItem).size(), 1u);
    EXPECT_EQ(api.requestsOfType(ApiType::UnfocusItem).size(), 1u);
    EXPECT_EQ(api.requestsOfType(ApiType::UnfocusItem)[0].field("type"), "SHA");
}

TEST_F(ShareCommentsTest, MainButtonByOwnerStateAndAuction) {
    struct Case {
        const char* state;
        std::string owner;
        long detailType;
        const char* opened;  // the class pushed, or "" for none
    };
    // The member's own share in state 6 opens the receiver's page, while states 2 and 3 offer the
    // owner no main entry, given by an empty class name. The last case is another member's share
    // opened with detail type 2, which leads to the auction.
    const Case cases[] = {
        {"6", "10001", 0, "RecevicerInfoViewController"},
        {"2", "10001", 0, ""},
        {"3", "10001", 0, ""},
        {"1", "10002", 2, "AttendAuctionViewController"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        // All cases use share 2001, so what is kept under that id is dropped first; otherwise a
        // case could meet the state of the one before it. The new detail must also be scripted
        // before open() asks for it.
        CUserInfoDTO::instance()->deleteCacheArray(Value("2001"));
        api.answer(ApiType::ShareDetail, ScriptedAnswer::envelope(detail(c.state, c.owner)));
        open(c.detailType);
        // A closed share's menu offers no main entry: nothing to open.
        EXPECT_EQ(choose(share_detail::Action::Apply), *c.opened != 0);
        auto top = navigation->topViewController();
        if (*c.opened)
            EXPECT_EQ(top->className(), c.opened);
        else
            EXPECT_EQ(top, screen);
        // Takes away both the opened page and the share's screen, so that the next case starts
        // from the root.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(ShareCommentsTest, VisitorSeesTheConfirmationCardWithTheTitleAsText) {
    open();
    ASSERT_TRUE(choose(share_detail::Action::Apply));
    ASSERT_TRUE(PopupContainer::shared()->isShowing());
    screenshot("share-detail-confirm-card");
    auto label = driver->findByClass("MarkupLabel");
    ASSERT_TRUE(label);
    // The label's plain text is what remains once markup is read. Had the title gone in unescaped,
    // "<b>" and "</b>" would have been taken as tags and be missing here.
    EXPECT_TRUE(contains(std::static_pointer_cast<MarkupLabel>(label)->plainText(), "物品名称：童车<b>&好</b>"));
    ASSERT_TRUE(driver->tap(*driver->findByAccessibilityLabel("继续申请")).ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "ApplyReasonViewController"; }));
}

TEST_F(ShareCommentsTest, ShareSheetOffersOnlyInstalledAppsAndSharesToTheTappedOne) {
    // Set before the sheet is opened, as its entries follow from which apps are installed. QQ
    // alone accounts for two of them, friends and the zone.
    WeChatKit::shared()->setWXAppInstalled(false);  // QQ and Weibo only
    QQKit::shared()->setQQInstalled(true);
    WeiboKit::shared()->setWeiboAppInstalled(true);
    DeviceInfo::current().systemVersion = "8.1";
    open();
    ASSERT_TRUE(choose(share_detail::Action::Forward));
    EXPECT_TRUE(driver->showsText("QQ好友"));
    EXPECT_TRUE(driver->showsText("QQ空间"));
    EXPECT_TRUE(driver->showsText("微博"));
    EXPECT_FALSE(driver->showsText("微信好友"));
    screenshot("share-detail-share-sheet");
    ASSERT_TRUE(driver->tap("微博").ok());
    driver->settle();
    // The share's id in the shared dictionary shows that the tap prepared this share for sending;
    // what Weibo itself receives is not checked.
    EXPECT_EQ(CUserInfoDTO::instance()->getShareDic()["id"], Value("2001"));
}

TEST_F(ShareCommentsTest, DataPageQueryValuesAreEncoded) {
    // Each of "&", "=" and the space would break or alter a query if written as it is. In the
    // expected address they become %26, %3D and %20, the space not turning into "+", and the slash
    // of "t/1" becomes %2F.
    UserModel::sharedUser()->setTicket(std::string("a&b=c d"));
    open();
    screen->baseComentModel->shareId = "2001";
    screen->baseComentModel->templateId = "t/1";
    EXPECT_EQ(screen->dataPageAddress("http://x/y"),
              "http://x/y?shareId=2001&templateId=t%2F1&userid=10001&ticket=a%26b%3Dc%20d");
}

// Two photos in the bar's photo panel, the first one's delete tapped twice at
// one point: a double tap (0.15 s apart) deletes that photo alone and the
// comment goes with the other; the member's next tap (0.4 s) meets the next
// photo's delete and deletes it too. The same picture picked twice is two
// photos all the same.
TEST_F(ShareCommentsTest, ADoubleTapOnAPanelPhotosDeleteDeletesThatPhotoAlone) {
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    for (const auto& c : comments_test::kPhotoDeleteTaps) {
        SCOPED_TRACE(c.name);
        // Does nothing of note on the first pass; later it removes the former pass's screen, so
        // that each one starts with an empty bar and panel.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
        CUserInfoDTO::instance()->deleteCacheArray(Value("2001"));
        open();
        api.clearRecords();
        // The store keeps the pictures of earlier passes, and clearing the service's records does
        // not touch them. Reading from this count on gives this pass's pictures alone.
        const std::size_t storedBefore = store.storedObjects().size();
        ASSERT_TRUE(
            driving::typeInto(*driver, *screen->chatInputView->textView->internalTextView(), "看图").ok());
        driver->settle();
        pickInPanel(static_cast<long>(c.pictures[0]));
        pickInPanel(static_cast<long>(c.pictures[1]));
        ASSERT_EQ(panelDeletes().size(), 2u);
        // The photo that stands second, as the panel shows it.
        const Size second = screen->ddUtility->photoItems[1]->PhotoImageView->image()->size();
        // The point is worked out once, in window coordinates, and used for both taps. After the
        // first photo goes, the second is expected to move up so that its delete lies under the
        // same point; this is what makes a double tap risky.
        const Point finger = onDelete(*screen->ddUtility->photoItems[0]->deleBtn);
        // Keeps the first delete well apart from the tap that picked the last photo, so the two
        // cannot be taken for a double tap.
        driver->waitSinceLastTap(Driver::kMemberPace);
        ASSERT_TRUE(driver->tapAt(finger).ok());
        ASSERT_EQ(panelDeletes().size(), 1u) << "the first tap deletes the first photo";
        // At the double tap's pace the second tap must do nothing and one photo stays; at the
        // member's pace it must delete, leaving none. The tap's own result is ignored, because
        // only the number of photos left decides.
        driver->waitSinceLastTap(c.apart);
        (void)driver->tapAt(finger);
        driver->settle();
        EXPECT_EQ(panelDeletes().size(), c.left) << "photos left in the panel";
        ASSERT_TRUE(driver->tap(*screen->chatInputView->sendButton).ok());
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
        const auto posted = api.requestsOfType(ApiType::PostComment)[0];
        EXPECT_EQ(posted.field("content"), "看图");
        EXPECT_EQ(urlCount(posted.field("imgUrl")), c.left) << "the comment's photos";
        const auto stored = storedPictureSizes(store, storedBefore);
        // With two different pictures the size tells which photo was kept. With the same picture
        // twice both sizes are equal, so there only the count proves anything. When none is left
        // nothing may be stored, yet the text is still posted.
        EXPECT_EQ(stored, c.left ? std::vector<Size>{second} : std::vector<Size>{})
            << "the photo stored is the one that stood second";
        // The bar empties once the post has gone through; waiting for it keeps the next pass from
        // popping a screen that is still sending.
        ASSERT_TRUE(until([&] { return screen->chatInputView->textView->text().empty(); }));
    }
}

// The member types, opens the photo panel and picks a photo, then another:
// after each pick the text stands in the bar and the panel stays up with
// every photo picked, no keys over it. The keys come when the member taps
// the field, and the comment goes with the text and both photos.
TEST_F(ShareCommentsTest, ASecondPhotoPickedKeepsTheTextAndThePanel) {
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
    open();
    auto& field = *screen->chatInputView->textView->internalTextView();
    ASSERT_TRUE(driving::typeInto(*driver, field, "看图").ok());
    driver->settle();
    for (std::size_t picked = 1; picked <= 2; ++picked) {
        SCOPED_TRACE(picked == 1 ? "the first photo" : "the second photo");
        // Picks album picture 0, then 1. On the second pass the panel should still stand, so
        // pickInPanel goes straight to "照片" without tapping the bar's button.
        pickInPanel(static_cast<long>(picked - 1));
        EXPECT_EQ(screen->chatInputView->textView->text(), "看图") << "the bar keeps the text";
        EXPECT_TRUE(driver->showsText("看图")) << "drawn in the bar";
        EXPECT_FALSE(Keyboard::shared()->isVisible()) << "no keys over the panel";
        EXPECT_TRUE(driver->findByText("照片")) << "the panel stands";
        EXPECT_EQ(panelDeletes().size(), picked) << "every photo picked, within a finger's reach";
        // Both frames are converted to window coordinates, as the bar and the panel sit in
        // different parents. The half point allows for rounding in the layout.
        const Rect bar = screen->chatInputView->convertRectTo(screen->chatInputView->bounds(), nullptr);
        const Rect panel =
            screen->ddUtility->view()->convertRectTo(screen->ddUtility->view()->bounds(), nullptr);
        EXPECT_LE(bar.maxY(), panel.minY() + 0.5) << "the bar stands above the panel";
    }
    screenshot("share-detail-two-photos-picked");
    // The keys must return for the field without costing the member anything: the text is checked
    // again here, and the two addresses in the post show that both photos outlasted the change
    // from panel to keyboard.
    ASSERT_TRUE(driver->tap(field).ok());
    driver->settle();
    EXPECT_TRUE(Keyboard::shared()->isVisible()) << "the keys come when the member taps the field";
    EXPECT_TRUE(field.isFirstResponder());
    EXPECT_EQ(screen->chatInputView->textView->text(), "看图");
    ASSERT_TRUE(driver->tap(*screen->chatInputView->sendButton).ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
    const auto posted = api.requestsOfType(ApiType::PostComment)[0];
    EXPECT_EQ(posted.field("content"), "看图");
    EXPECT_EQ(urlCount(posted.field("imgUrl")), 2u) << "both photos go";
}

}  // namespace
}  // namespace kv

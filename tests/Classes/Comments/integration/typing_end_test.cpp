// Typing in the community feed's comment bar ends with its "发送": the
// keyboard goes before the comment is on its way, no letter lands anywhere
// else, the feed under the former keys takes a finger, and the service gets
// the typed text once.
#include "../../../support/ShotLayout.h"
#include "feed_support.h"

#include "Activities/CampaignDonationsMainVC.h"
#include "Comments/CommentBaseVC.h"
#include "Comments/EmotionsModule.h"
#include "Comments/QSMessageInputView.h"
#include "Comments/ItemDetailCommentCell.h"
#include "Comments/ShareDonationCommentTableViewCell.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "Items/DonationModel.h"
#include "Items/HomePageTemplateModel.h"
#include "foundation/UserDefaults.h"
#include "foundation/RunLoop.h"
#include "net/HttpOperation.h"
#include "ui/ImagePicker.h"
#include "ui/NavigationBar.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

class FeedTypingEnds : public comments_test::FeedFixture {};

TEST_F(FeedTypingEnds, SendPutsTheKeyboardAwayAndSendsTheTypedComment) {
    // Held, so the bar still holds the text when the keyboard is looked at.
    auto held = std::make_shared<test::AnswerGate>();
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope().heldBy(held));
    test::layoutNote("feed-comment-send-typing", "孩子长大了", test::kBarOverRowsWhileTyping);
    const auto row = comments_test::commentSendRow(
        "feed-comment-send",
        [this] {
            open();
            tapRowControl(1, "评论");
        },
        [this] { return screen; }, [this] { return rowControl(2, "取消赞"); },
        test::acts::until("the praise taken back",
                          [this] { return api.requestsOfType(ApiType::WithdrawPraise).size() == 1; }));
    EXPECT_TRUE(test::endsTyping(*driver, row));
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "hao");
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("key"), "2");
    held->open();
    ASSERT_TRUE(until([&] { return post(1)->postComments.size() == 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment).size(), 1u);
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

using test::ScriptedAnswer;
using test::TypingEndRow;
using test::TypingEndWay;

// A share's detail and a campaign's comment page, each with its own bar:
// typing there ends by a touch beside the bar, and the member's next tap,
// 0.4 s later, lands: on the share's bar it takes the keys again, on 阿芳's
// row's reply it opens the bar as a reply to her.
class CommentBarTypingEnds : public comments_test::LoopbackFixture {
  protected:
    void SetUp() override {
        LoopbackFixture::SetUp();
        api.answer(ApiType::ShareDetail,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"applyState", "0"},
                        {"applyNum", "0"},
                        {"appSuccessNum", "0"},
                        {"shareInfo", Value::dictionary({{"id", "2001"},
                                                         {"title", "童车"},
                                                         {"state", "1"},
                                                         {"shareType", "GOODS"},
                                                         {"donationCount", "1"},
                                                         {"maxAppCount", "3"}})},
                        {"donatorInfo", Value::dictionary({{"userId", "10002"}, {"nickName", "阿梅"}})}})));
        api.answer(ApiType::ShareComments,
                   ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 0}, {"comments", Value::array()}})));
        const auto entry = [](const char* id, const char* user, const char* name, const char* text) {
            return Value::dictionary({{"content", text}, {"userid", user}, {"true_name", name}, {"id", id},
                                      {"createTm", "20241203100000000"}, {"_type", "COLL"}, {"key", "C100"}});
        };
        api.answer(ApiType::CommentList,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"commentCount", 2},
                        {"comments", Value::array({entry("m1", "10002", "阿梅", "支持！"),
                                                   entry("m2", "10003", "阿芳", "已经捐了")})}})));
        api.answer(ApiType::PostComment, ScriptedAnswer::envelope());
        api.answer(ApiType::CampaignDetail, ScriptedAnswer::envelope(comments_test::campaignWithTwoComments()));
        api.answer(ApiType::CampaignDonors,
                   ScriptedAnswer::envelope(Value::dictionary({{"donationList", Value::array()}})));
        // The rules were read on an earlier visit.
        (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
    }
    void TearDown() override {
        (void)UserDefaults::standard()->removeObjectForKey(CommentBaseVC::rulesShownKey());
        LoopbackFixture::TearDown();
    }

    std::shared_ptr<moreShareDetailViewController> detail() const {
        return std::dynamic_pointer_cast<moreShareDetailViewController>(navigation->topViewController());
    }
    void reachShareDetail() {
        auto share = DonationModel::init();
        share->itemLocalID = "2001";
        push(moreShareDetailViewController::initWithItemModel(share));
        ASSERT_TRUE(until([&] { return detail() && detail()->isrequestFinist; }));
    }
    std::shared_ptr<View> detailBar() const {
        auto screen = detail();
        return screen ? screen->chatInputView->textView->internalTextView() : nullptr;
    }

    // The avatar of `writer`'s row on the share's detail.
    std::shared_ptr<View> avatarOf(const std::string& writer) const {
        auto screen = detail();
        if (!screen) return nullptr;
        for (const auto& cell : driver->findAllByClass("ShareDonationCommentTableViewCell")) {
            auto row = std::dynamic_pointer_cast<ShareDonationCommentTableViewCell>(cell);
            if (row && row->userNameLaber && row->userNameLaber->text() == writer) return row->ImageButton;
        }
        return nullptr;
    }

    std::shared_ptr<CommentsVC> comments() const {
        return std::dynamic_pointer_cast<CommentsVC>(navigation->topViewController());
    }
    // The campaign's page, its "2条评论", then 写评论.
    void reachCampaignComments() {
        auto campaign = HomePageTemplateModel::init();
        campaign->redirect_param = "C100";
        push(CampaignDonationsMainVC::initWithItemModel(campaign));
        ASSERT_TRUE(until([&] { return driver->showsText("2条评论"); }));
        ASSERT_TRUE(driver->tap("2条评论").ok());
        ASSERT_TRUE(until([&] { return comments() && comments()->comments().size() == 2; }));
        ASSERT_TRUE(driver->tap("写评论").ok());
        driver->settle();
    }
    std::shared_ptr<View> commentsBar() const {
        auto screen = comments();
        return screen ? screen->messageTextView()->internalTextView() : nullptr;
    }
    // 阿芳's row's reply control: a tap writes a reply to her.
    std::shared_ptr<View> replyToAfang() const {
        for (const auto& text : driver->findAllByText("已经捐了"))
            for (auto* up = text.get(); up; up = up->superview())
                if (auto* cell = dynamic_cast<ItemDetailCommentCell*>(up)) return cell->replyCommentButton;
        return nullptr;
    }
    // The answers on their way land, the clock standing still.
    void answersLanded() {
        (void)RunLoop::main().runUntil(
            [&] {
                driver->runUntilIdle();
                return HttpOperation::inFlightCount() == 0;
            },
            20);
    }
    std::vector<TypingEndRow> rows() {
        auto detailField = [this](Driver&) { return detailBar(); };
        auto detailAgain = [this](Driver&) { return detailBar(); };
        auto commentsField = [this](Driver&) { return commentsBar(); };
        auto replyAfang = [this](Driver&) { return replyToAfang(); };
        auto replying = test::acts::opensBarReading(
            commentsField, [this] { return comments()->messageTextView()->placeholder(); }, "回复阿芳：");
        return {
            {"comments-share-detail-beside", [this](Driver&) { reachShareDetail(); }, detailField, "hao",
             TypingEndWay::TouchAt, Point{160, 150}, {}, "", detailAgain, test::acts::focuses(detailAgain)},
            // The page's bar empties itself as its keyboard hides.
            {"comments-campaign-beside", [this](Driver&) { reachCampaignComments(); }, commentsField, "hao",
             TypingEndWay::TouchAt, Point{160, 150}, {}, "", replyAfang, replying, false},
            // 发送 sends what was typed, and the bar empties once it went;
            // the list comes again with the answer, before the next tap.
            test::sendRow("comments-campaign-send", [this](Driver&) { reachCampaignComments(); }, commentsField,
                          [this](Driver&) {
                              answersLanded();
                              return replyToAfang();
                          },
                          replying),
        };
    }
};

TEST_F(CommentBarTypingEnds, ATouchBesideEachBarPutsTheKeyboardAwayAndTheNextTapLands) {
    test::expectEachRowEndsTyping(*driver, rows(), [&] {
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    });
    ASSERT_EQ(api.requestsOfType(ApiType::PostComment).size(), 1u) << "a touch beside sends nothing, 发送 once";
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "hao");
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("key"), "C100");
}

// 发送 on the share's detail ends the typing and sends; while the comment is
// out the bar hides its text, and the member's next tap, 0.4 s after 发送,
// on 阿芳's row that lay under the keys, opens her page.
TEST_F(CommentBarTypingEnds, SendOnTheSharesBarEndsTypingAndTheRowBelowTakesTheNextTap) {
    api.answer(ApiType::ShareComments,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"commentCount", 2},
                    {"comments", Value::array({comments_test::shareCommentEntry("c1", "10002", "阿梅", "请问还在吗？"),
                                               comments_test::shareCommentEntry("c2", "10003", "阿芳", "想要")})}})));
    auto held = std::make_shared<test::AnswerGate>();
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope().heldBy(held));
    const auto row = test::sendRow(
        "comments-share-detail-send", [this](Driver&) { reachShareDetail(); },
        [this](Driver&) { return detailBar(); },
        [this](Driver&) -> std::shared_ptr<View> {
            EXPECT_TRUE(detail()->chatInputView->textView->isHidden()) << "the bar's text stands while the comment is out";
            return avatarOf("阿芳");
        },
        test::acts::until("阿芳's page open", [this] { return !detail(); }),
        // While the comment is out the bar keeps it.
        true);
    EXPECT_TRUE(test::endsTyping(*driver, row));
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "hao");
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("key"), "2001");
    held->open();
    driver->settle();
    RunLoop::main().advance(1);
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment).size(), 1u);
}

// The share's detail puts the keys away three more ways: its 表情 brings the
// emoticon panel where the keys stood, its 图片 the photo panel, each keeping
// what was typed, and the member's next tap on that panel acts (a face goes
// into the bar, 照片 opens the album); 返回 to the feed the detail was opened
// from leaves the keys behind with the detail, and the feed's own 评论 that
// lay under them opens the feed's bar.
TEST_F(CommentBarTypingEnds, EmoticonPhotoAndBackOnTheSharesDetailEndTyping) {
    api.answer(ApiType::CommunityPosts,
               ScriptedAnswer::envelope(comments_test::page({comments_test::snapshot("1", "SHA", "10002", 0, {}),
                                                             comments_test::snapshot("2", "WISH", "10002", 0, {}),
                                                             comments_test::snapshot("3", "SAI", "10002", 0, {})})));
    std::shared_ptr<SharingCommunityViewController> feed;
    auto detailField = [this](Driver&) { return detailBar(); };
    // The centre of a control of the detail's bar, in the window.
    auto barControl = [this](std::shared_ptr<Button> QSMessageInputView::*control) {
        return [this, control](Driver&) {
            const auto& button = detail()->chatInputView.get()->*control;
            return button->convertRectTo(button->bounds(), nullptr).center();
        };
    };
    const std::string face = EmotionsModule::token(EmotionsModule::kFirstFace);
    const std::vector<TypingEndRow> rows = {
        {"comments-share-detail-emoticon", [this](Driver&) { reachShareDetail(); }, detailField, "hao",
         TypingEndWay::TouchAt, Point{}, barControl(&QSMessageInputView::emotionbutton), "",
         [this, face](Driver&) -> std::shared_ptr<View> {
             EXPECT_EQ(detail()->bottomShowComponent(), unsigned{BaseCommentKeyBoardVC::kEmotionPanel});
             auto keys = driver->findAll([&](const View& v) {
                 return v.accessibilityLabel() == face && v.isDescendantOf(detail()->emotions->view().get());
             });
             return keys.empty() ? nullptr : keys.front();
         },
         test::acts::until("the face in the bar",
                           [this, face] { return detail()->chatInputView->textView->text() == "hao" + face; })},
        {"comments-share-detail-photo", [this](Driver&) { reachShareDetail(); }, detailField, "hao",
         TypingEndWay::TouchAt, Point{}, barControl(&QSMessageInputView::showUtilitysbutton), "",
         [this](Driver&) -> std::shared_ptr<View> {
             EXPECT_EQ(detail()->bottomShowComponent(), unsigned{BaseCommentKeyBoardVC::kPhotoPanel});
             auto tiles = driver->findAll([&](const View& v) {
                 return v.accessibilityLabel() == "照片" && v.isDescendantOf(detail()->ddUtility->view().get());
             });
             return tiles.empty() ? nullptr : tiles.front();
         },
         test::acts::until("the album open",
                           [this] {
                               return std::dynamic_pointer_cast<ImagePickerController>(
                                          navigation->presentedViewController()) != nullptr;
                           })},
        {"comments-share-detail-back",
         [this, &feed](Driver&) {
             feed = SharingCommunityViewController::init();
             push(feed);
             ASSERT_TRUE(until([&] { return feed->sharingList().size() == 3; }));
             auto share = comments_test::postRowControl(*driver, *feed, 0, "九成新儿童自行车");
             ASSERT_TRUE(share);
             ASSERT_TRUE(driver->tap(*share).ok());
             ASSERT_TRUE(until([&] { return detail() && detail()->isrequestFinist; }));
         },
         detailField, "hao", TypingEndWay::TouchAt, Point{},
         [this](Driver&) {
             auto back = navigation->navigationBar()->backButton();
             return back ? back->convertRectTo(back->bounds(), nullptr).center() : Point{};
         },
         "",
         [this, &feed](Driver&) -> std::shared_ptr<View> {
             EXPECT_EQ(navigation->topViewController(), feed) << "返回 leads back to the feed";
             return comments_test::postRowControl(*driver, *feed, 1, "评论");
         },
         test::acts::focuses(
             [&feed](Driver&) -> std::shared_ptr<View> { return feed->chatInputView->textView->internalTextView(); }),
         false},
    };
    test::expectEachRowEndsTyping(*driver, rows, [&] {
        if (navigation->presentedViewController()) navigation->dismissViewControllerAnimated(false);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    });
    RunLoop::main().advance(1);
    EXPECT_TRUE(api.requestsOfType(ApiType::PostComment).empty()) << "nothing sent";
}

}  // namespace
}  // namespace kv

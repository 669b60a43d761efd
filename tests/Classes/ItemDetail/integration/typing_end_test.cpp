// Typing on the applicant list's letter card ends the card's way, with the
// drawn keys: a touch on the card beside its fields, or the title's return.
// The card stays up with what was typed (its lower band lay under the keys),
// and its "发送" takes a finger and sends the letter as typed. On a finished
// share's detail the comment bar's "收起" puts the keyboard away; the bar
// empties, and its "评论", which lay under the keys, takes the keys again.
#include <gtest/gtest.h>

#include "../../../support/ShotLayout.h"
#include "../../../support/TypingEnds.h"
#include "Comments/CommentBaseVC.h"
#include "ItemDetail/MoreDonationUserListViewController.h"
#include "ItemDetail/SuccessDonationDetailViewController.h"
#include "Items/ApplicantRecords.h"
#include "Items/DonationModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "foundation/UserDefaults.h"
#include "itemdetail_support.h"
#include "ui/Button.h"
#include "ui/PopupContainer.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;
using test::TypingEndRow;
using test::TypingEndWay;

class ApplicantLetterTypingEnds : public itemdetail_test::DetailFixture {
  protected:
    void TearDown() override {
        list.reset();
        PopupContainer::shared()->hide(false);
        DetailFixture::TearDown();
    }
    // The applicant list of the member's share with its letter card up. No
    // control of the app opens the card: the list's own entry opens it.
    void reachLetterCard() {
        api.answer(ApiType::Applicants, applicantPage(Value::array({applicant("4001", "申请人1")})));
        auto share = DonationModel::init();
        share->itemLocalID = "2001";
        share->title = "九成新儿童自行车";
        share->itemOwner->setUserId(std::string("10001"));
        list = MoreDonationUserListViewController::initWithItemModel(share);
        const auto asked = api.requestsOfType(ApiType::Applicants).size();
        push(list);
        ASSERT_TRUE(afterClock([&] { return api.requestsOfType(ApiType::Applicants).size() == asked + 1; }));
        auto applicant = std::make_shared<ApplyingUserModel>();
        applicant->setUserId(std::string("u4001"));
        applicant->nickName = "申请人1";
        list->sendMessageToUser(applicant);
        ASSERT_TRUE(afterClock([&] { return list->messageCard()->window() != nullptr; }, 1));
        afterClock([] { return false; }, 0.4);
    }
    // The card's "发送"; the card must still be up.
    std::shared_ptr<View> sendButton() {
        EXPECT_TRUE(PopupContainer::shared()->isShowing()) << "the card stays up";
        for (const auto& v : driver->findAllByText("发送"))
            if (v->isDescendantOf(list->messageCard().get())) return v;
        return nullptr;
    }
    std::vector<TypingEndRow> rows() {
        auto reach = [this](Driver&) { reachLetterCard(); };
        auto send = [this](Driver&) { return sendButton(); };
        return {
            // The card's top band, above its title field.
            {"itemdetail-letter-card-touch", reach,
             [this](Driver&) -> std::shared_ptr<View> { return list->messageTextView(); }, "zhoumo",
             TypingEndWay::TouchAt, Point{},
             [this](Driver&) { return list->messageCard()->convertPointTo({140, 4}, nullptr); }, "", send},
            {"itemdetail-letter-card-title-return", reach,
             [this](Driver&) -> std::shared_ptr<View> { return list->messageTitleField(); }, "ok",
             TypingEndWay::Return, Point{}, {}, "", send},
        };
    }
    std::shared_ptr<MoreDonationUserListViewController> list;
};

TEST_F(ApplicantLetterTypingEnds, EachWayPutsTheKeyboardAwayAndKeepsTheCard) {
    test::expectEachRowEndsTyping(*driver, rows(), [&] {
        PopupContainer::shared()->hide(false);
        navigation->popToRootViewControllerAnimated(false);
        afterClock([] { return false; }, 1);
    });
}

// After the touch on the card the member's next tap, on "发送", sends the
// text typed.
TEST_F(ApplicantLetterTypingEnds, TheLetterGoesAsTypedAfterTheTouch) {
    api.answer(ApiType::SendLetter, itemdetail_test::ScriptedAnswer::envelope());
    auto row = rows().front();
    row.acted = test::acts::until("the letter sent", [this] { return api.requestsOfType(ApiType::SendLetter).size() == 1; });
    ASSERT_TRUE(test::endsTyping(*driver, row));
    const auto letter = api.requestsOfType(ApiType::SendLetter).front();
    EXPECT_EQ(letter.field("content"), "zhoumo");
    EXPECT_EQ(letter.field("title"), "关于（九成新儿童自行车）");
}

class FinishedShareTypingEnds : public itemdetail_test::DetailFixture {
  protected:
    void SetUp() override {
        DetailFixture::SetUp();
        // The civility notice was read on an earlier visit.
        (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
    }
    void TearDown() override {
        (void)UserDefaults::standard()->removeObjectForKey(CommentBaseVC::rulesShownKey());
        detail.reset();
        DetailFixture::TearDown();
    }
    // 阿梅's finished share, given to 王芳, opened by its id as a home entry opens it.
    void reachDetail() {
        api.answer(
            ApiType::DonationDetail,
            ScriptedAnswer::envelope(Value::dictionary(
                {{"donationInfo", Value::dictionary({{"id", "2007"}, {"title", "宝宝绘本二十本"}, {"state", "2"},
                                                     {"story", "孩子看完了。"}, {"imgs", Value::array()}})},
                 {"donationAction", Value::dictionary({{"req_num", "3"}, {"donationCount", "1"},
                                                       {"appSuccessNum", "1"}, {"canSendFlower", "0"},
                                                       {"alreadySendFlower", "0"}})},
                 {"userInfo", Value::dictionary({{"userid", "10002"}, {"true_name", "阿梅"}})},
                 {"applicationInfos",
                  Value::array({Value::dictionary(
                      {{"applicationUserInfo", Value::dictionary({{"userid", "10003"}, {"true_name", "王芳"}})},
                       {"reason", "女儿想看绘本。"}, {"createTm", "20241205090000000"}, {"isOrder", "0"},
                       {"whoPays", "2"}})})},
                 {"displayShareInfo", Value::array()}})));
        auto finished = SuccessfulSharedItemModel::init();
        finished->donatedItem = DonationModel::init();
        finished->donatedItem->itemLocalID = "2007";
        detail = SuccessDonationDetailViewController::initWithSuccessfulSharedItemModel(finished);
        push(detail);
        ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::DonationDetail).size() >= 2; }));
        ASSERT_TRUE(afterClock([&] { return detail->receivers().size() == 1; }, 2));
        afterClock([] { return false; }, 0.5);
    }
    std::shared_ptr<SuccessDonationDetailViewController> detail;
};

TEST_F(FinishedShareTypingEnds, TheBarsCloseKeyPutsTheKeyboardAwayAndCommentTakesItAgain) {
    auto field = [this](Driver&) -> std::shared_ptr<View> { return detail->messageTextView()->internalTextView(); };
    for (const char* text : {"宝宝绘本二十本", "阿梅"})
        test::layoutNote("itemdetail-finished-share-close-key-typing", text, test::kBarOverRowsWhileTyping);
    const TypingEndRow row{
        "itemdetail-finished-share-close-key", [this](Driver&) { reachDetail(); }, field, "hao",
        TypingEndWay::Titled, Point{}, {}, "收起",
        [this](Driver&) -> std::shared_ptr<View> {
            EXPECT_EQ(detail->messageTextView()->text(), "") << "the bar empties as the keys go";
            return detail->reviewButton;
        },
        test::acts::focuses(field),
        // The bar empties itself as its keyboard hides.
        false};
    EXPECT_TRUE(test::endsTyping(*driver, row));
    EXPECT_TRUE(api.requestsOfType(ApiType::PostComment).empty()) << "closing the keys sends nothing";
}

}  // namespace
}  // namespace kv

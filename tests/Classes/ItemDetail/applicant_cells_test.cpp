// The classic applicant rows: the state button by state and viewer for an
// offer and for an application, the hand-over mode, the city fallback, the
// owner's reason in the header cell, heights, and a reused row that keeps
// nothing of the record it showed before.
#include <gtest/gtest.h>

#include "Addresses/ItemAddressModel.h"
#include "ItemDetail/ApplyingUserListTableCell.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/EmojiLabel.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"

namespace kv {
namespace {

// Hands hand-built records straight to the classic row and header cells and reads back what their
// views show. SetUp makes kMe the signed-in user, so a test chooses the viewer's role by the side
// of the record on which it puts that id. The two builders join a record to its counterpart, an
// application to a share and an offer to a request, and the cell is given the record alone.
// Several tests pass different records through one cell in turn, so their expectations also cover
// what the record before left behind.
constexpr const char* kMe = "10001";

// application() leaves its share in the member `share`, so a test can alter the share behind a
// record it already holds. A second call replaces the member, which then means the newest share
// only. offer() does not touch it, so it stays null in tests that make nothing but offers.
class ApplicantCells : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        // The shared user outlives a single test, so the id is set before each one rather than
        // once.
        UserModel::sharedUser()->setUserId(std::string(kMe));
    }
    // An application for a share: `applicant` applied for a share of `sharer`.
    std::shared_ptr<RequestModel> application(const std::string& state, const std::string& applicant,
                                              const std::string& sharer) {
        share = DonationModel::init();
        share->itemOwner->setUserId(sharer);
        auto made = RequestModel::init();
        made->state = state;
        // On this record itemOwner is the applicant, while on the joined share it is the sharer;
        // swapping the two turns every viewer case round.
        made->itemOwner->setUserId(applicant);
        made->itemOwner->nickName = "阿芳";
        made->belongToDonation = share;
        made->story = "孩子上学要用";
        return made;
    }
    // An offer to a request: `giver` offers a share to a request of `asker`.
    std::shared_ptr<DonationModel> offer(const std::string& state, const std::string& giver, const std::string& asker) {
        // The sides are reversed from application(): the record's own owner gives, and the owner
        // of the joined request is the one who accepts.
        auto request = RequestModel::init();
        request->itemOwner->setUserId(asker);
        auto made = DonationModel::init();
        made->state = state;
        made->itemOwner->setUserId(giver);
        made->belongToRequest = request;
        return made;
    }
    std::shared_ptr<DonationModel> share;
};

TEST_F(ApplicantCells, AnOffersButtonFollowsStateAndViewer) {
    struct Case {
        std::string state, giver, asker, title;
        bool enabled;
    };
    // State 5 is the one that depends on the viewer here: with 10002 giving to kMe the button can
    // be pressed, with kMe giving it waits, and between 10002 and 10003 it only reports progress.
    // The other states are disabled even for the asker.
    const Case cases[] = {{"5", "10002", kMe, "接受", true},     {"5", kMe, "10002", "等待接受", false},
                          {"5", "10002", "10003", "进行中", false}, {"2", "10002", kMe, "申请成功", false},
                          {"3", "10002", kMe, "申请失败", false},   {"0", "10002", kMe, "", false},
                          {"4", "10002", kMe, "", false}};
    ApplyingUserListTableCell cell;
    for (const Case& c : cases) {
        cell.setItem(offer(c.state, c.giver, c.asker));
        EXPECT_EQ(cell.MyApproveButton->titleForState(ControlState::Normal).value_or(""), c.title) << c.state << c.giver << c.asker;
        EXPECT_EQ(cell.MyApproveButton->isEnabled(), c.enabled) << c.state << c.giver << c.asker;
        // setItem must take the previous button out before adding its own; otherwise the second
        // case would already count two subviews.
        EXPECT_EQ(cell.actionView->subviews().size(), 1u) << "the old button goes";
    }
}

TEST_F(ApplicantCells, AnApplicationsButtonOffersTheShareToItsOwnerOnly) {
    struct Case {
        std::string state, applicant, sharer, title;
        bool enabled;
    };
    // The first two rows differ only in the sharer, so ownership of the share alone turns the
    // enabled button into a disabled one.
    const Case cases[] = {{"1", "10003", kMe, "分享给Ta", true},   {"1", "10003", "10002", "申请中", false},
                          {"2", "10003", kMe, "申请成功", false},  {"3", "10003", kMe, "申请失败", false},
                          {"0", "10003", kMe, "", false}};
    DonationUserListTableCell cell;
    for (const Case& c : cases) {
        cell.setItem(application(c.state, c.applicant, c.sharer));
        EXPECT_EQ(cell.MyApproveButton->titleForState(ControlState::Normal).value_or(""), c.title) << c.state << c.sharer;
        EXPECT_EQ(cell.MyApproveButton->isEnabled(), c.enabled) << c.state << c.sharer;
    }
    // Here the viewer is the applicant, so the letter would go to the person writing it.
    cell.setItem(application("1", kMe, "10002"));
    EXPECT_FALSE(cell.messageButton->isEnabled()) << "no letter to oneself";
}

TEST_F(ApplicantCells, HandOverModeCityAndTheReusedRow) {
    DonationUserListTableCell cell;
    // Built first but shown second: the record with the fewest fields has to follow the fullest
    // one, or there would be nothing left over to clear.
    auto byCourier = application("1", "10003", kMe);
    byCourier->whoPays = "2";
    auto recommended = application("1", "10003", kMe);
    recommended->recommendValue = "88";
    recommended->isFaceToFaceShare = true;
    recommended->addressModel = std::make_shared<ItemAddressModel>();
    recommended->addressModel->cityName = "上海市";
    cell.setItem(recommended);
    EXPECT_EQ(cell.feeLabel->text(), "当面送出");
    EXPECT_FALSE(cell.faceToFactShareView->isHidden());
    EXPECT_EQ(cell.recommentLaber->text(), "推荐指数:88");
    EXPECT_TRUE(cell.transfermationView->plainText().find("上海市") != std::string::npos);
    // Clears the name that application() filled in, so the label must be emptied and not merely
    // left unset.
    byCourier->itemOwner->nickName.reset();
    cell.setItem(byCourier);
    EXPECT_EQ(cell.feeLabel->text(), "寄付");
    EXPECT_TRUE(cell.faceToFactShareView->isHidden());
    EXPECT_EQ(cell.recommentLaber->text(), "") << "a reused row drops the last recommendation";
    EXPECT_EQ(cell.nickNameLabel->text(), "") << "and the last nickname";
    EXPECT_TRUE(cell.transfermationView->plainText().find("地址保密") != std::string::npos);
}

TEST_F(ApplicantCells, TheHeaderShowsTheOwnersReasonForAnEndedShareOnly) {
    DonationUserListTableHeaderCell cell;
    auto chosen = application("2", "10003", kMe);
    // `share` is the one application() has just joined to `chosen`, so the edits below reach the
    // cell through the record.
    share->owner()->true_name = "小林";
    // The angle brackets check that typed text is not taken for markup: they must come back
    // unchanged in plainText().
    share->shareReason = "你的理由<最>打动我";
    share->state = "1";
    cell.setItem(chosen);
    EXPECT_TRUE(cell.shareReasonWarpView->isHidden());
    const double without = cell.sizeThatFits({320, 0}).height;
    share->state = "2";
    // The same record is set again after its share changed, so setItem may not skip a record it
    // already shows.
    cell.setItem(chosen);
    EXPECT_FALSE(cell.shareReasonWarpView->isHidden());
    EXPECT_EQ(cell.shareReasonLabel->plainText(), "小林的分享理由：你的理由<最>打动我");
    EXPECT_GT(cell.sizeThatFits({320, 0}).height, without);
    // The reason is now present but empty, while the share is still in state 2, so the state alone
    // must not open the box.
    share->shareReason = std::string();
    cell.setItem(chosen);
    EXPECT_TRUE(cell.shareReasonWarpView->isHidden());
}

TEST_F(ApplicantCells, ALongStoryMakesTheRowTallerAndAShortOneNeverLower) {
    ApplyingUserListTableCell cell;
    auto brief = offer("5", "10002", kMe);
    brief->story = "好";
    auto longer = offer("5", "10002", kMe);
    std::string story;
    for (int i = 0; i < 40; ++i) story += "这是一段很长的说明文字";
    longer->story = story;
    // The fixed height is a floor: one character gives exactly kOriginalHeight, while the 440
    // characters of the other story must add more than 100 to it.
    EXPECT_DOUBLE_EQ(cell.heightForItem(brief), ApplyingUserListTableCell::kOriginalHeight);
    EXPECT_GT(cell.heightForItem(longer), ApplyingUserListTableCell::kOriginalHeight + 100);
}

// One cell measures a whole list: every height is that of a row built for it,
// a row whose story changed is measured anew, and a cell showing a row keeps it.
TEST_F(ApplicantCells, AMeasuringCellAnswersAsFreshRowsDo) {
    std::string longStory;
    for (int i = 0; i < 12; ++i) longStory += "家里孩子多，冬天需要厚衣服";
    std::vector<std::shared_ptr<RequestModel>> rows;
    for (const std::string& story : {std::string("好"), longStory, std::string("好"), longStory + "。"}) {
        rows.push_back(application("1", "10002", kMe));
        rows.back()->story = story;
    }
    // Rows 0 and 2 have the same story but not the same address, so they are distinct inputs to
    // the measurement.
    rows[2]->addressModel = std::make_shared<ItemAddressModel>();
    rows[2]->addressModel->cityName = "上海市";
    DonationUserListTableCell measuring;
    // The second pass asks again for rows already measured, after others have gone through the
    // same cell; each answer is compared with a cell built for that one call.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& row : rows) EXPECT_DOUBLE_EQ(measuring.heightForItem(row), DonationUserListTableCell().heightForItem(row));
    const double before = measuring.heightForItem(rows[0]);
    // The record stays the same object and only its text grows, so a height remembered by record
    // alone would be out of date here.
    rows[0]->story = longStory + longStory;
    EXPECT_GT(measuring.heightForItem(rows[0]), before);

    // Measuring another record must leave the displayed one in place, so item() still has to
    // return rows[1] afterwards.
    DonationUserListTableCell shown;
    shown.setItem(rows[1]);
    (void)shown.heightForItem(rows[0]);
    EXPECT_EQ(shown.item(), rows[1]);
    EXPECT_NE(shown.storyView->text().find("家里孩子多"), std::string::npos);
}

}  // namespace
}  // namespace kv

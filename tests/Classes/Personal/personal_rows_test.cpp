// The rows of my shares and applications: which row and height each record
// gets, what the progress row offers in each view, and the auction
// count-down on the manual clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Foundation/ShareDate.h"
#include "Personal/AllMyShareViewController.h"
#include "Personal/MyShareListCell.h"
#include "Personal/MySupplyListTableViewCell.h"
#include "Personal/ShareListTableViewCell.h"
#include "foundation/RunLoop.h"
#include "foundation/TimeZone.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace kv {
namespace {

// Checks three rows that draw share and application records. Heights come straight from a static
// function of the record. The progress row is filled in either view, its button action is called,
// and a recording delegate shows which step it reported. The count-down row takes an end time
// written relative to the current moment, so the record must have its end set before the cell gets
// it; advancing the main run loop then drives the ticks without real waiting.
std::shared_ptr<MyshareAndSupplyModel> record(const std::string& extra, const std::string& fail,
                                              const std::string& state, const std::string& kind,
                                              const std::string& reason = "", bool open = false) {
    auto row = MyshareAndSupplyModel::init();
    row->extraState = extra;
    row->auctionFailState = fail;
    row->state = state;
    row->donationType = kind;
    row->approvaReason = reason;
    row->openRejectView = open;
    row->shareType = "GOODS";
    return row;
}

TEST(MyShareRowHeights, EachRecordTakesTheHeightOfItsKind) {
    const std::string reason = "图片与描述不符，请补充实物照片后重新发布";
    struct Case {
        const char* name;
        std::shared_ptr<MyshareAndSupplyModel> row;
        double height;
    };
    // A deal step outranks the state: extra "2" with state "4" gives 126, though state "4" alone
    // gives 188. Unfolding needs both a reason and the open flag, so either one without the other
    // stays at 188. Kind "8" without a step takes no height at all.
    const std::vector<Case> cases = {
        {"deal step over a revoked state", record("2", "0", "4", "1"), 126},
        {"idle share published", record("0", "0", "1", "1"), 126},
        {"idle share ended", record("", "", "2", "1"), 126},
        {"idle share under review", record("0", "0", "0", "1"), 188},
        {"idle share revoked, folded", record("0", "0", "4", "1", reason), 188},
        {"idle share revoked, unfolded", record("0", "0", "4", "1", reason, true),
         MyShareListCell::cellForHeightWithReason(reason)},
        {"unfolded without a reason", record("0", "0", "4", "1", "", true), 188},
        {"auction running", record("0", "0", "1", "9"), 162},
        {"auction failed", record("0", "1", "2", "9"), 188},
        {"trial share without a step", record("0", "0", "1", "8"), 0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(MyShareTableViewController::heightForRecord(*c.row), c.height) << c.name;
    }
    // The unfolded case above compares against this same helper, so it would pass whatever the
    // helper returned. This bound ties the helper to a real size: an unfolded row must be clearly
    // taller than the folded 188.
    EXPECT_GT(MyShareListCell::cellForHeightWithReason(reason), 198);
}

// What a progress row's button reports.
struct Reports : ShareListCellDelegate {
    // Kept in call order, so a test sees a missing, a doubled and a wrong report alike.
    std::vector<std::string> calls;
    void pushWaitForCommentDetail(const std::shared_ptr<MyshareAndSupplyModel>&) override {
        calls.push_back("evaluate");
    }
    void pushWaitForSendAddressList(const std::shared_ptr<MyshareAndSupplyModel>&) override {
        calls.push_back("ship");
    }
    void pickWhichOneOfSupplyPeople(const std::shared_ptr<MyshareAndSupplyModel>&) override {
        calls.push_back("pick");
    }
    // Name and id go into the entry, which proves that the row passes on the record's nickName and
    // userId: "letter 阿梅 10002".
    void connectUserWithNickName(const std::string& name, const std::string& id) override {
        calls.push_back("letter " + name + " " + id);
    }
};

TEST(ProgressRow, TheStepItOffersInTheOwnersAndTheApplicantsView) {
    struct Case {
        const char* extra;
        const char* ownerLabel;
        const char* ownerButton;
        const char* ownerCall;
        const char* applicantButton;
        const char* applicantCall;
    };
    const std::vector<Case> cases = {
        {"1", "等待挑选申请人", "挑选申请人", "pick", "联系分享人", "letter 阿梅 10002"},
        {"2", "已挑选申请人", "我要发货", "ship", "我要评价", "evaluate"},
        {"3", "已发货", "我要评价", "evaluate", "", ""},
        {"0", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra);
        // Fail state, state and kind stay the same in all cases, so the differences between them
        // come from the extra state alone.
        auto row = record(c.extra, "0", "2", "1");
        row->nickName = "阿梅";
        row->userId = "10002";
        Reports reports;
        auto owner = std::make_shared<ShareListTableViewCell>(TableViewCellStyle::Default, "cell");
        owner->setCellDelegate(&reports);
        owner->setShareListModel(row);
        EXPECT_EQ(owner->shareTypeLaber->text(), c.ownerLabel);
        EXPECT_EQ(owner->relationDonationButton->isHidden(), std::string(c.ownerButton).empty());
        EXPECT_EQ(owner->relationDonationButton->currentTitle(), c.ownerButton);
        // The action is called directly rather than by a tap, so it also runs when the button is
        // hidden. With extra "0" it must then report nothing.
        owner->relationDonationButtonClick();
        EXPECT_EQ(reports.calls, std::string(c.ownerCall).empty() ? std::vector<std::string>{}
                                                                   : std::vector<std::string>{c.ownerCall});

        // The recorder is shared by both views; without the clear, the owner's call would still be
        // there when the applicant's is compared.
        reports.calls.clear();
        auto applicant = std::make_shared<ShareListTableViewCell>(TableViewCellStyle::Default, "cell");
        applicant->setCellDelegate(&reports);
        applicant->setSupplyListModel(row);
        // The applicant's label is the same for each step, extra "0" included; what changes is the
        // button.
        EXPECT_EQ(applicant->shareTypeLaber->text(), "申请成功");
        EXPECT_EQ(applicant->relationDonationButton->currentTitle(), c.applicantButton);
        applicant->relationDonationButtonClick();
        if (std::string(c.extra) == "3") {
            // A shipped deal has no button for the applicant, yet its action still evaluates.
            EXPECT_EQ(reports.calls, std::vector<std::string>{"evaluate"});
        } else {
            EXPECT_EQ(reports.calls, std::string(c.applicantCall).empty()
                                         ? std::vector<std::string>{}
                                         : std::vector<std::string>{c.applicantCall});
        }
    }
}

class AuctionCountdown : public testing::Test {
  protected:
    // Sets the device zone to a fixed offset of 28800 seconds, so end times written as text do not
    // depend on the zone of the machine that runs the test.
    void SetUp() override { TimeZone::setDevice(TimeZone::fixed(8 * 3600)); }
    // The text is made from the moment of the call, so time advanced afterwards shortens what is
    // left until that end.
    static std::string ahead(double seconds) {
        return ShareDate::detailTimeStringFromDate(now().addingSeconds(seconds));
    }
    // The initialiser runs when the fixture is built, before SetUp and the test body, so the
    // manual clock is in place before the first end time is computed or a cell starts counting.
    ManualClock& clock_ = RunLoop::main().useManualClock();
};

TEST_F(AuctionCountdown, AnAuctionEndingInAMinuteCountsDownThenEndsAndStops) {
    auto cell = std::make_shared<MySupplyListTableViewCell>(TableViewCellStyle::Default, "nomalcell");
    auto auction = record("0", "0", "1", "9");
    // The half second keeps the checks off the whole-second edges. 59.5 seconds ahead shows 59;
    // one second later 58.5 are left and it shows 58; after 60 seconds in all the end is half a
    // second past, so the row shows the ended text and stops counting.
    auction->auctionEndTime = ahead(59.5);
    cell->setAuctionModel(auction);
    EXPECT_EQ(cell->showCancleLaber->text(), "该物品将在00天00时00分59秒后结束竞拍分享");
    EXPECT_TRUE(cell->isCounting());
    RunLoop::main().advance(1.0);
    EXPECT_EQ(cell->showCancleLaber->text(), "该物品将在00天00时00分58秒后结束竞拍分享");
    RunLoop::main().advance(59.0);
    EXPECT_EQ(cell->showCancleLaber->text(), "该物品已经结束竞拍");
    EXPECT_FALSE(cell->isCounting());
}

TEST_F(AuctionCountdown, AFarAuctionShowsItsDaysAndAnEndedOneShowsEnded) {
    struct Case {
        double seconds;
        const char* text;
        bool counting;
    };
    // Days are not folded into months: 40 * 86400 seconds reads as 40 days. These long waits use
    // 小时 and 分钟, while the one under a minute in the test before uses 时 and 分. An end at exactly 0
    // seconds already counts as ended.
    const std::vector<Case> cases = {
        {40 * 86400 + 0.5, "该物品将在40天00小时00分钟00秒后结束竞拍分享", true},
        {30 * 86400 + 0.5, "该物品将在30天00小时00分钟00秒后结束竞拍分享", true},
        {3600 + 0.5, "该物品将在00天01小时00分钟00秒后结束竞拍分享", true},
        {0, "该物品已经结束竞拍", false},
        {-60, "该物品已经结束竞拍", false},
    };
    for (const auto& c : cases) {
        auto cell = std::make_shared<MySupplyListTableViewCell>(TableViewCellStyle::Default, "nomalcell");
        auto auction = record("0", "0", "1", "9");
        auction->auctionEndTime = ahead(c.seconds);
        cell->setAuctionModel(auction);
        EXPECT_EQ(cell->showCancleLaber->text(), c.text) << c.seconds;
        EXPECT_EQ(cell->isCounting(), c.counting) << c.seconds;
    }
}

TEST_F(AuctionCountdown, AReusedRowKeepsNothingOfTheAuctionBefore) {
    auto cell = std::make_shared<MySupplyListTableViewCell>(TableViewCellStyle::Default, "nomalcell");
    auto auction = record("0", "0", "1", "9");
    auction->auctionEndTime = ahead(120.5);
    cell->setAuctionModel(auction);
    // Stops here unless a count is running, since the checks below would prove nothing about
    // stopping one.
    ASSERT_TRUE(cell->isCounting());

    auto share = record("0", "0", "1", "1");
    share->auctionEndTime = ahead(300);  // a plain share never counts down, even with an end
    cell->setShareModel(share);
    EXPECT_FALSE(cell->isCounting());
    EXPECT_TRUE(cell->showCancleLaber->isHidden());
    EXPECT_EQ(cell->showCancleLaber->text(), "");
    // Two seconds give a timer left over from the auction time to fire and write its text.
    RunLoop::main().advance(2.0);
    EXPECT_EQ(cell->showCancleLaber->text(), "") << "the old auction's timer wrote into the reused row";

    // An auction whose end was not set must neither count nor show a text.
    auto endless = record("0", "0", "1", "9");
    cell->setAuctionModel(endless);
    EXPECT_FALSE(cell->isCounting());
    EXPECT_EQ(cell->showCancleLaber->text(), "");
}

}  // namespace
}  // namespace kv

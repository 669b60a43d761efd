// What the live share detail decides from a loaded share: the state entry by
// viewer, state, the viewer's application, the limits and the mode; the
// stamp and the hidden parts; the entries of the action list; photo sizes.
#include <gtest/gtest.h>

#include "Foundation/SizeImageModel.h"
#include "ItemDetail/ShareDetailRules.h"
#include "Items/DonationModel.h"
#include "ui/Image.h"

namespace kv {
namespace {

using share_detail::Action;

// The counts describe a share with room left: one application of three allowed, and its single
// piece not given out. With neither limit reached, a caller that sets just state, appState and
// kind sees the effect of those alone.
std::shared_ptr<DonationModel> share(const std::string& state, const std::string& appState,
                                     const std::string& kind = "GOODS") {
    auto made = DonationModel::init();
    made->state = state;
    made->appState = appState;
    made->shareType = kind;
    made->applyNum = "1";
    made->maxAppCount = "3";
    made->appSuccessNum = "0";
    made->donationCount = "1";
    return made;
}

TEST(ShareDetailRules, StateEntryByViewerStateApplicationLimitsAndMode) {
    struct Case {
        bool owner;
        std::string state, appState, applyNum, maxAppCount, appSuccessNum;
        std::string normal;
        bool normalEnabled;
        std::string auction;
        bool auctionEnabled;
    };
    // The viewer rows hold state "1" and vary the application first, then the limits. The
    // applicant limit is reached at equality, so 3 of 3 is already refused. "10" of "9" needs a
    // numeric comparison: as texts "10" sorts before "9" and the share would still look open.
    const Case cases[] = {
        {true, "6", "0", "1", "3", "0", "确认下单", true, "确认下单", false},
        {true, "1", "0", "1", "3", "0", "取消分享", true, "竞拍中", false},
        {true, "2", "0", "1", "3", "0", "已结束", false, "已结束", false},
        {true, "8", "0", "1", "3", "0", "资料待完善", false, "资料待完善", false},
        {false, "1", "1", "1", "3", "0", "已经申请", false, "已经竞拍", false},
        {false, "1", "2", "1", "3", "0", "申请成功", false, "竞拍成功", false},
        {false, "1", "3", "1", "3", "0", "申请失败", false, "竞拍失败", false},
        {false, "1", "0", "1", "3", "0", "立即申请", true, "参与竞拍", true},
        {false, "1", "0", "3", "3", "0", "超过人数上限", false, "超过人数上限", false},
        {false, "1", "0", "10", "9", "0", "超过人数上限", false, "超过人数上限", false},  // as numbers, not texts
        {false, "1", "0", "1", "3", "1", "超过人数上限", false, "超过人数上限", false},   // all pieces given
        {false, "1", "7", "1", "3", "0", "状态未知", false, "状态未知", false},
    };
    for (const Case& c : cases) {
        auto record = share(c.state, c.appState);
        record->applyNum = c.applyNum;
        record->maxAppCount = c.maxAppCount;
        record->appSuccessNum = c.appSuccessNum;
        const auto normal = share_detail::activityStatus(*record, c.owner, false);
        const auto auction = share_detail::activityStatus(*record, c.owner, true);
        EXPECT_EQ(normal.text, c.normal) << c.state << "/" << c.appState;
        EXPECT_EQ(normal.enabled, c.normalEnabled) << c.normal;
        EXPECT_EQ(auction.text, c.auction) << c.state << "/" << c.appState;
        EXPECT_EQ(auction.enabled, c.auctionEnabled) << c.auction;
    }
}

TEST(ShareDetailRules, StampAndVisiblePartsFollowTheFirstRuleThatApplies) {
    struct Case {
        std::string state, appState, kind;
        bool owner, auction;
        std::string stamp;
        bool applicants, full;
    };
    // In state 9 an auction is stamped for a viewer but not for its owner, while state 10 stamps
    // it for the owner too. State 3 hides the applicants of a "GOODS" share, "OTHER" hides them in
    // an open state, and "STORY" drops the full facts as well.
    const Case cases[] = {
        {"2", "0", "GOODS", false, false, "Finish_Donation_share", true, true},
        {"9", "0", "GOODS", false, true, "Finish_Donation_share", true, true},
        {"10", "0", "GOODS", true, true, "Finish_Donation_share", true, true},
        {"9", "0", "GOODS", true, true, "", true, true},  // the owner's auction in state 9 stays open
        {"1", "1", "GOODS", false, false, "FinishSupplyViewBK", true, true},
        {"3", "0", "GOODS", false, false, "Cancle_Donation_share", false, true},
        {"1", "0", "GOODS", false, false, "", true, true},
        {"1", "0", "STORY", false, false, "", false, false},
        {"1", "0", "OTHER", false, false, "", false, true},
    };
    for (const Case& c : cases) {
        const auto look = share_detail::stateLook(*share(c.state, c.appState, c.kind), c.owner, c.auction);
        EXPECT_EQ(look.stamp, c.stamp) << c.state << c.kind;
        EXPECT_EQ(look.applicantsShown, c.applicants) << c.state << c.kind;
        EXPECT_EQ(look.factsFull, c.full) << c.state << c.kind;
    }
}

TEST(ShareDetailRules, ActionListActsByEntryNotByRow) {
    auto open = share("1", "0");
    // The four flags after the record are the owner's view, auction mode, an ended auction and a
    // social app to forward to, in that order, as the expectations below show.
    auto entries = share_detail::popoverEntries(*open, false, false, false, false);
    ASSERT_EQ(entries.size(), 3u) << "no forward entry without a social app";
    EXPECT_EQ(entries[1].action, Action::Report);
    EXPECT_EQ(entries[2].action, Action::Apply);
    EXPECT_EQ(entries[2].title, "立即申请");

    // The record stays followed in the calls below. Forward now stands at index 1, where Report
    // stood a moment ago, so an entry's action has to be read from the entry and not from its
    // position.
    open->isFocused = true;
    entries = share_detail::popoverEntries(*open, false, false, false, true);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].title, "取消收藏");
    EXPECT_EQ(entries[1].action, Action::Forward);

    EXPECT_EQ(share_detail::popoverEntries(*open, true, false, false, true).back().title, "取消分享");
    // With a social app the full list has four entries, so three means the state entry was left
    // out.
    EXPECT_EQ(share_detail::popoverEntries(*open, true, true, false, true).size(), 3u) << "the owner's auction";
    EXPECT_EQ(share_detail::popoverEntries(*open, false, true, true, true).size(), 3u) << "an ended auction";
    EXPECT_EQ(share_detail::popoverEntries(*open, false, true, false, true).back().title, "参与竞拍");
    // Report being last shows that no state entry follows it. The last record is open and not
    // applied for, so its "STORY" kind alone takes the entry away.
    for (const auto& closed : {share("2", "0"), share("1", "1"), share("3", "0"), share("4", "0"), share("1", "0", "STORY")})
        EXPECT_EQ(share_detail::popoverEntries(*closed, false, false, false, true).back().action, Action::Report);
}

TEST(ShareDetailRules, TheSaleListHasForwardAndTheStateEntryOnly) {
    auto titles = [](const std::vector<share_detail::Entry>& entries) {
        std::vector<std::string> made;
        for (const auto& entry : entries) made.push_back(entry.title);
        return made;
    };
    using Titles = std::vector<std::string>;
    // The flags are owner and social app. The parentheses around the expected list are needed
    // because the macro would split its arguments at the comma inside the braces.
    EXPECT_EQ(titles(share_detail::saleEntries(*share("1", "0"), false, true)), (Titles{"转发", "立即申请"}));
    EXPECT_EQ(titles(share_detail::saleEntries(*share("1", "0"), false, false)), (Titles{"立即申请"}));
    EXPECT_EQ(titles(share_detail::saleEntries(*share("1", "0"), true, false)), (Titles{"取消分享"}));
    for (const auto& closed : {share("2", "0"), share("1", "1"), share("3", "0"), share("4", "0")})
        EXPECT_EQ(titles(share_detail::saleEntries(*closed, false, true)), (Titles{"转发"}));
    // The stamp depends on the record alone, with no viewer or mode. State "4" closes the list
    // above yet carries no stamp.
    EXPECT_EQ(share_detail::saleStamp(*share("2", "0")), "Finish_Donation_share");
    EXPECT_EQ(share_detail::saleStamp(*share("1", "1")), "FinishSupplyViewBK");
    EXPECT_EQ(share_detail::saleStamp(*share("3", "0")), "Cancle_Donation_share");
    EXPECT_EQ(share_detail::saleStamp(*share("4", "0")), "");
}

TEST(ShareDetailRules, PhotoSizesFromTheRecordedPixels) {
    struct Case {
        std::string w, h;
        std::optional<Size> size;
    };
    // Widths under 300 are halved, and from 300 up the photo is scaled to a width of 300. So
    // 299x100 gives 149.5x50, with the fraction kept, while 300x300 stays as it is. An empty or
    // non-numeric width gives no size instead of zero.
    const Case cases[] = {
        {"200", "400", Size{100, 200}}, {"600", "300", Size{300, 150}}, {"300", "300", Size{300, 300}},
        {"299", "100", Size{149.5, 50}}, {"", "", std::nullopt},          {"abc", "10", std::nullopt},
    };
    for (const Case& c : cases) {
        SizeImageModel photo;
        photo.imageWidth = c.w;
        photo.imageHeight = c.h;
        const auto size = share_detail::photoSize(photo);
        ASSERT_EQ(size.has_value(), c.size.has_value()) << c.w << "x" << c.h;
        if (size) {
            EXPECT_DOUBLE_EQ(size->width, c.size->width);
            EXPECT_DOUBLE_EQ(size->height, c.size->height);
        }
    }
    // No width or height text is set here, so the pixels come from the image itself. 900x450
    // scales by one third to 300x150; halving would give 450x225.
    SizeImageModel local;
    local.localImage = Image::withColor(Color::white(), {900, 450});
    const auto fitted = share_detail::photoSize(local);
    ASSERT_TRUE(fitted);
    EXPECT_DOUBLE_EQ(fitted->width, 300);
    EXPECT_DOUBLE_EQ(fitted->height, 150);
}

}  // namespace
}  // namespace kv

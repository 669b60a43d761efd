// The records of my shares, my applications and a deal, read from every shape
// of answer the service may send, and the texts the centre and the deal
// detail derive from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Home/TemplateModel.h"
#include "Personal/MyDealDetailsModle.h"
#include "Personal/MyDealDetailsViewController.h"
#include "Personal/MyshareAndSupplyModel.h"
#include "Personal/NewHomeViewController.h"
#include "Personal/myShareAndRelatedControllerViewController.h"
#include "Shell/UserModel.h"
#include "foundation/Json.h"

namespace kv {
namespace {

// The result is unwrapped without a check, so each literal passed here must be well-formed JSON.
// The odd shapes under test are wrong in structure, not in syntax.
Value parse(const std::string& json) { return parseJSON(json).value(); }

// --- My shares and my applications -----------------------------------------------------------

TEST(MyShareRows, TheFirstApplicantIsTheOtherPartyAndMoreThanOneIsCounted) {
    const Value res = parse(R"({"shares":[
        {"shareInfo":{"id":"2002","title":"课外书","firstImg":"a.png","createTm":"20240101120000000",
                      "sectionName":"闲置分享","donationType":"1","shareType":"GOODS","approvaReason":"r"},
         "applicant":[{"nickName":"阿梅","userId":"10002"},{"nickName":"王芳","userId":"10003"},{"nickName":"小周","userId":"10004"}],
         "state":"1","flag":"1","failFlag":"0","applyId":"7","auctionEndTime":"20240102120000000"},
        {"shareInfo":{"id":"2003"},"applicant":[{"nickName":"老李","userId":"10005"}],"state":3,"flag":0},
        {"shareInfo":{},"applicant":[],"state":"4","flag":"2","failFlag":"1","applyId":"9"}]})");
    // The result is optional: the assertions on it and on its size stop the test before the rows
    // are indexed.
    const auto records = MyshareAndSupplyModel::recordsOfMyShares(res);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 3U);
    const auto& first = *records->at(0);
    EXPECT_EQ(first.shareID, "2002");
    EXPECT_EQ(first.shareTitle, "课外书");
    EXPECT_EQ(first.approvaReason, "r");
    // The name and id come from the first entry of "applicant". The two further entries only set
    // moreThanOne, so 阿梅 is shown and 王芳 and 小周 are not.
    EXPECT_EQ(first.nickName, "阿梅");
    EXPECT_EQ(first.userId, "10002");
    EXPECT_TRUE(first.moreThanOne);
    // The answer's "flag" ends up in extraState, and its "failFlag" in auctionFailState, as the
    // third row shows with "2" and "1".
    EXPECT_EQ(first.extraState, "1");
    EXPECT_EQ(first.auctionEndTime, "20240102120000000");
    // One applicant is not more than one; numbers arrive as their decimal text.
    EXPECT_FALSE(records->at(1)->moreThanOne);
    EXPECT_EQ(records->at(1)->state, "3");
    EXPECT_EQ(records->at(1)->extraState, "0");
    // An empty share part leaves the share fields empty but the deal fields are read.
    const auto& third = *records->at(2);
    EXPECT_EQ(third.shareID, "");
    EXPECT_EQ(third.nickName, "");
    EXPECT_EQ(third.state, "4");
    EXPECT_EQ(third.extraState, "2");
    EXPECT_EQ(third.auctionFailState, "1");
    EXPECT_EQ(third.applyId, "9");
}

// The same kind of row is read from the applicant's side: the other party comes from "donator",
// and the "applicant" list plays no part in the result.
TEST(MyApplicationRows, TheSharerIsTheOtherPartyAndNoAuctionFailureIsRead) {
    const Value res = parse(R"({"shares":[
        {"shareInfo":{"id":"2001","title":"自行车"},"donator":{"nickName":"阿梅","userId":"10002"},
         "applicant":[{"nickName":"x","userId":"1"},{"nickName":"y","userId":"2"}],
         "state":"2","flag":"2","failFlag":"1","applyId":"6001"},
        {"shareInfo":{"id":"2005"},"donator":"nobody","state":"1","flag":"1"}]})");
    const auto records = MyshareAndSupplyModel::recordsOfMyApplications(res);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2U);
    EXPECT_EQ(records->at(0)->nickName, "阿梅");
    EXPECT_EQ(records->at(0)->userId, "10002");
    // This row carries two applicants, which would set the mark among my shares. Here it must stay
    // false, since the other party is the one sharer.
    EXPECT_FALSE(records->at(0)->moreThanOne);
    // The row does send failFlag "1". The field still stays empty, unlike in recordsOfMyShares,
    // which reads the same key.
    EXPECT_EQ(records->at(0)->auctionFailState, "");
    // A "donator" that is a text instead of a dictionary costs only the name; the row itself is
    // kept, so the list still has two records.
    EXPECT_EQ(records->at(1)->nickName, "");
}

struct PageShape {
    const char* name;
    const char* res;
    // Separates a page that cannot be read, which gives no value, from a readable page without
    // rows, which gives an empty list.
    bool readable;
    std::size_t rows;
};

// A dictionary counts as a readable page even when "shares" is missing or is not a list. A res
// that is itself a list or a text gives no value, and both readers must agree on this.
TEST(MyShareRows, PagesOfEveryShape) {
    const std::vector<PageShape> shapes = {
        {"no shares", R"({})", true, 0},
        {"empty shares", R"({"shares":[]})", true, 0},
        {"shares not a list", R"({"shares":"x"})", true, 0},
        {"res a list", R"([1,2])", false, 0},
        {"res a text", R"("ok")", false, 0},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        const auto shares = MyshareAndSupplyModel::recordsOfMyShares(parse(shape.res));
        const auto applications = MyshareAndSupplyModel::recordsOfMyApplications(parse(shape.res));
        EXPECT_EQ(shares.has_value(), shape.readable);
        EXPECT_EQ(applications.has_value(), shape.readable);
        if (shares) {
            EXPECT_EQ(shares->size(), shape.rows);
        }
    }
}

// Unset fields are left out instead of being written as empty texts, so a reader of the dictionary
// has to expect missing keys.
TEST(MyShareRows, TheDictionaryLeavesEmptyFieldsOut) {
    MyshareAndSupplyModel record;
    record.shareID = "1";
    record.shareTitle = "t";
    const Value dictionary = record.convertToDictionary();
    EXPECT_EQ(dictionary["shareID"].stringValue(), "1");
    EXPECT_FALSE(dictionary.contains("approvaReason"));
    EXPECT_FALSE(dictionary.contains("nickName"));
}

// --- The personal centre's counters -----------------------------------------------------------

struct CounterCase {
    // The counts are kept as texts, the way the centre holds them, so an empty or a negative text
    // is a possible input. The first three add up to shareCounter; the fourth alone gives
    // applyCounter.
    const char* share;
    const char* send;
    const char* star;
    const char* apply;
    long shareCounter;
    long applyCounter;
    // True means the dot is hidden, which is the case when its own count is zero or empty. Each
    // dot follows one count: share for pickSupplyPeople, send for waitSend and star for
    // waitComment.
    bool pickHidden;
    bool sendHidden;
    bool commentHidden;
};

TEST(PersonalCentre, CountersAndTheRedDotsOfMyShares) {
    // Worked through, "0", "1" and "2" give a share counter of 3 and leave only the first dot
    // hidden. An empty text counts as 0, and an apply count of "-2" gives 0, not a negative
    // counter.
    const std::vector<CounterCase> cases = {
        {"0", "0", "0", "0", 0, 0, true, true, true},
        {"2", "0", "0", "", 2, 0, false, true, true},
        {"0", "1", "2", "1", 3, 1, true, false, false},
        {"", "", "", "3", 0, 3, true, true, true},
        {"1", "1", "1", "-2", 3, 0, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.share) + "/" + c.send + "/" + c.star);
        NewHomeViewController centre;
        centre.waitShareNum = c.share;
        centre.waitToSendNum = c.send;
        centre.waitStarNum = c.star;
        centre.applyStarNum = c.apply;
        EXPECT_EQ(centre.shareCounter(), c.shareCounter);
        EXPECT_EQ(centre.applyCounter(), c.applyCounter);
        const Value dots = centre.redTapDic();
        EXPECT_EQ(dots["pickSupplyPeople"].boolValue(), c.pickHidden);
        EXPECT_EQ(dots["waitSend"].boolValue(), c.sendHidden);
        EXPECT_EQ(dots["waitComment"].boolValue(), c.commentHidden);
    }
}

TEST(PersonalCentre, ABannerShowsThePictureOfItsState) {
    TemplateModel banner;
    banner.imageUrl = "on.png";
    banner.endImageUrl = "off.png";
    // Only the exact texts "ON" and "OFF" choose a picture. Another state, such as "1" or an empty
    // one, gives an empty address and does not fall back to either picture.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ON", "on.png"}, {"OFF", "off.png"}, {"1", ""}, {"", ""}};
    for (const auto& [state, address] : cases) {
        banner.state = state;
        EXPECT_EQ(NewHomeViewController::bannerAddressOfTemplate(banner), address) << state;
    }
}

// --- The deal's texts --------------------------------------------------------------------------

class DealTexts : public testing::Test {
  protected:
    // The member is 10001 in these tests, so a deal whose sharer is "10001" is the member's own
    // and one from "10002" is seen by an applicant.
    void SetUp() override { UserModel::sharedUser()->setUserId(std::string("10001")); }
    // The user object is shared by the whole process, so the id is cleared to keep the login from
    // leaking into tests that run later.
    void TearDown() override { UserModel::sharedUser()->setUserId(std::nullopt); }
    static MyDealDetailsModle deal(const std::string& sharer, const std::string& type, const std::string& kind) {
        MyDealDetailsModle record;
        record.sharerUserId = sharer;
        record.shareInfoShareType = type;
        record.shareInfoDonationType = kind;
        return record;
    }
};

struct LogisticsCase {
    const char* name;
    const char* sharer;
    const char* type;
    const char* kind;
    const char* isOrder;
    const char* applyState;
    const char* waybills;
    // Decides whether the record gets an applicant. For the sharer a waybill alone is not enough:
    // with the same number, the line shows it only when there is an applicant.
    bool applicants;
    const char* text;
    bool remind;
};

TEST_F(DealTexts, TheLogisticsLineForEveryRole) {
    // isOrder "1" wins over everything else, even a waybill of "123". Otherwise the sharer's line
    // depends on waybill, applicants and type, while an applicant sees a waybill or a waiting text
    // only with applyState "2". Kind "9" changes the waiting text to the auction wording, and only
    // that wait sets remind.
    const std::vector<LogisticsCase> cases = {
        {"face to face", "10001", "GOODS", "1", "1", "", "123", true, "面对面送出,无物流信息", false},
        {"face to face applicant", "10002", "GOODS", "1", "1", "2", "", false, "面对面送出,无物流信息", false},
        {"sharer shipped", "10001", "GOODS", "1", "0", "", "368512794023", true, "单号:368512794023", false},
        {"sharer waybill no applicant", "10001", "GOODS", "1", "0", "", "368512794023", false, "暂无物流信息", false},
        {"sharer story", "10001", "STORY", "", "0", "", "", false, "无", false},
        {"sharer nothing yet", "10001", "GOODS", "1", "0", "", "", true, "暂无物流信息", false},
        {"chosen applicant shipped", "10002", "GOODS", "1", "0", "2", "368512794023", false, "单号:368512794023", false},
        {"chosen applicant waiting", "10002", "GOODS", "1", "0", "2", "", false, "申请成功,暂无物流", true},
        {"auction winner waiting", "10002", "GOODS", "9", "0", "2", "", false, "竞拍成功,暂无物流", true},
        {"applicant waiting for choice", "10002", "GOODS", "1", "0", "1", "", false, "无物流信息", false},
        {"applicant not chosen", "10002", "GOODS", "1", "0", "3", "", false, "无物流信息", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MyDealDetailsModle record = deal(c.sharer, c.type, c.kind);
        record.isOrder = c.isOrder;
        record.applyState = c.applyState;
        record.waybills = c.waybills;
        if (c.applicants) record.applysArray = parse(R"([{"userId":"10003","nickName":"王芳"}])");
        // Starts as the opposite of the expected value, so the check passes only if logisticsText
        // writes the flag in both directions and does not merely leave it alone.
        bool remind = !c.remind;
        EXPECT_EQ(MyDealDetailsViewController::logisticsText(record, &remind), c.text);
        EXPECT_EQ(remind, c.remind);
    }
}

TEST_F(DealTexts, StateKindAndStatusTexts) {
    struct Case {
        const char* type;
        const char* kind;
        const char* state;
        const char* applyState;
        const char* stateText;
        const char* kindText;
        const char* statusText;
    };
    // State "1" reads 发布成功 for a story but 进行中 for the other types, and unlisted states such as
    // "7" end in 发布失败. Status texts exist for GOODS only: applyState "2" and "1" have their own,
    // and an empty one gets the refusal. Kind "9" has auction wording, and an unknown kind "5" has
    // no kind text.
    const std::vector<Case> cases = {
        {"STORY", "", "1", "2", "发布成功", "经验交流", ""},
        {"STORY", "", "0", "1", "审批中", "经验交流", ""},
        {"STORY", "", "7", "1", "发布失败", "经验交流", ""},
        {"GOODS", "1", "2", "2", "已结束", "闲置分享", "您的申请成功了哦!请静候宝贝的到来"},
        {"GOODS", "8", "3", "1", "已取消", "试用分享", "您已申请此物品,请静候分享结果"},
        {"GOODS", "9", "1", "2", "进行中", "竞拍分享", "由于您的聪明才智,您的竞拍中标啦"},
        {"GOODS", "9", "4", "3", "发布失败", "竞拍分享", "很遗憾,您参与竞拍未能中标"},
        {"GOODS", "5", "0", "", "审批中", "", "很遗憾,您的申请未成功"},
        {"OTHER", "1", "1", "2", "进行中", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + c.kind + c.state);
        // The sharer is someone else, so the logged-in member stands on the applicant's side, whom
        // the status texts address.
        MyDealDetailsModle record = deal("10002", c.type, c.kind);
        record.shareState = c.state;
        record.applyState = c.applyState;
        EXPECT_EQ(MyDealDetailsViewController::stateText(record), c.stateText);
        EXPECT_EQ(MyDealDetailsViewController::kindText(record), c.kindText);
        EXPECT_EQ(MyDealDetailsViewController::statusText(record), c.statusText);
    }
}

TEST_F(DealTexts, TheSharerIsTheMemberOnlyWhenLoggedIn) {
    EXPECT_TRUE(deal("10001", "GOODS", "1").isSharer());
    EXPECT_FALSE(deal("10002", "GOODS", "1").isSharer());
    // With nobody logged in, an empty sharer id could look equal to the missing user id. Logging
    // out here checks that the two do not match.
    UserModel::sharedUser()->setUserId(std::nullopt);
    EXPECT_FALSE(deal("", "GOODS", "1").isSharer()) << "no member is nobody's sharer";
}

TEST(DealRecord, AnAnswerWithoutResGivesAnEmptyRecord) {
    const auto record = MyDealDetailsModle::allocWithNetDict(Value());
    EXPECT_EQ(record->shareInfoId, "");
    EXPECT_TRUE(record->applicants().empty());
    EXPECT_TRUE(record->convertToDictionary().empty());
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// --- Read marks of the notices ------------------------------------------------------------------

std::vector<std::string> keys(std::size_t count) {
    // Builds "k0" up to "k" followed by count - 1, oldest first, which is the order
    // rememberReadKey works on.
    std::vector<std::string> list;
    for (std::size_t i = 0; i < count; ++i) list.push_back("k" + std::to_string(i));
    return list;
}

TEST(NoticeReadMarks, OpeningANoticeKeepsTheNewestTwentyKeysOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> before;
        std::string opened;
        std::size_t size;
        std::string first;
        std::string last;
    };
    // Twenty keys plus "a" make 21, so "k0" drops out and "k1" leads. Opening "k0" again moves it
    // to the end without growing the list. From 23 keys plus "a", four are dropped at once, which
    // leaves "k4" in front.
    const std::vector<Case> cases = {
        {"none yet", {}, "a", 1, "a", "a"},
        {"nineteen", keys(19), "a", 20, "k0", "a"},
        {"twenty: the oldest goes", keys(20), "a", 20, "k1", "a"},
        {"a key opened again moves to the end", keys(20), "k0", 20, "k1", "k0"},
        {"over twenty from an old file", keys(23), "a", 20, "k4", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto after = personal::rememberReadKey(c.before, c.opened);
        ASSERT_EQ(after.size(), c.size);
        EXPECT_EQ(after.front(), c.first);
        EXPECT_EQ(after.back(), c.last);
        EXPECT_EQ(std::count(after.begin(), after.end(), c.opened), 1);
    }
}

TEST(NoticeReadMarks, NoticesPastTwentyAndOpenedOnesAreRead) {
    relativeMineModel::Records notices;
    for (int i = 0; i < 25; ++i) {
        auto notice = std::make_shared<relativeMineModel>();
        notice->keyWord = "k" + std::to_string(i);
        notices.push_back(notice);
    }
    // Already read before the call and not among the keys passed, so it shows that markRead does
    // not reset earlier marks.
    notices[3]->isRead = true;
    personal::markRead(notices, {"k1", "k22"});
    for (int i = 0; i < 25; ++i) {
        // Among the first twenty, only "k1", by its key, and index 3, by its earlier mark, are
        // read. From index 20 on the position alone is enough, so "k22" is read on both grounds.
        const bool read = i == 1 || i == 3 || i >= 20;
        EXPECT_EQ(notices[static_cast<std::size_t>(i)]->isRead, read) << i;
    }
}

}  // namespace
}  // namespace kv

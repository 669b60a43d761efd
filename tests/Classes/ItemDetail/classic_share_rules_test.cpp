// What the classic share details decide from a loaded share: the owner's and
// a visitor's button (applicants, the server's application state, places
// left, the share's state, one piece or several), the step the apply rules
// make of a tap, and the flower control.
#include <gtest/gtest.h>

#include "ItemDetail/ShareDetailRules.h"
#include "Items/DonationModel.h"
#include "Items/RequestModel.h"
#include "Shell/UserModel.h"

namespace kv {
namespace {

using share_detail::ApplyStep;
using share_detail::ButtonLook;

// Checks the decisions of share_detail as plain functions, with no controller or view: a test
// fills a share or passes numbers and flags, then compares the returned look or step. Counts and
// states are strings on the model, and the defaults here, 1 applied of 3 places, leave room to
// apply. addApplicant() extends only the loaded list and leaves req_counts as it was, so a case
// can set the service's count and the loaded applicants independently, even in disagreement.
std::shared_ptr<DonationModel> share(const std::string& state, const std::string& appState,
                                     const std::string& applied = "1", const std::string& places = "3") {
    auto made = DonationModel::init();
    made->state = state;
    made->appState = appState;
    made->req_counts = applied;
    made->maxAppCount = places;
    return made;
}

void addApplicant(DonationModel& share, const std::string& userId) {
    auto request = std::make_shared<RequestModel>();
    request->itemOwner = std::make_shared<UserModel>();
    request->itemOwner->setUserId(userId);
    share.requests.push_back(request);
}

TEST(ClassicShareRules, OwnersButtonByState) {
    // States 1, 6 and 8 leave the owner something to press; the others only report. State 9 stands
    // for a value outside the known ones, which must give a disabled button and not another
    // state's title.
    const std::pair<std::string, ButtonLook> cases[] = {
        {"1", {"取消分享", true}},   {"6", {"确认下单", true}}, {"8", {"资料待完善", true}},
        {"4", {"审核未通过", false}}, {"2", {"已结束", false}},  {"3", {"已取消", false}},
        {"0", {"审核中", false}},     {"9", {"未知状态", false}},
    };
    for (const auto& [state, look] : cases) EXPECT_EQ(share_detail::ownerButton(*share(state, "0")), look) << state;
}

TEST(ClassicShareRules, VisitorsButtonByApplicationStateAndPlaces) {
    // `single` and `multi` are the looks expected for the same share when the last argument of
    // visitorButton is false and true.
    struct Case {
        std::string state, appState, applied, places;
        bool listed;  // among the applicants of the loaded page
        ButtonLook single, multi;
    };
    // appState from the detail answer: 0 nothing pending, 1 applied, 2 chosen, 3 failed, 4 details to complete.
    const Case cases[] = {
        {"1", "0", "1", "3", false, {"立即申请", true}, {"立即申请", true}},
        {"1", "0", "1", "3", true, {"已经申请", false}, {"已经申请", false}},
        {"1", "1", "3", "3", false, {"已经申请", false}, {"已经申请", false}},  // beyond the loaded page
        {"1", "2", "1", "3", false, {"已经申请", false}, {"已经申请", false}},
        {"1", "3", "1", "3", false, {"资料待完善", true}, {"立即申请", true}},
        {"1", "4", "1", "3", false, {"资料待完善", true}, {"资料待完善", true}},
        {"2", "4", "1", "3", false, {"资料待完善", true}, {"已经结束", false}},
        {"1", "0", "3", "3", false, {"超过人数上限", false}, {"超过人数上限", false}},
        {"1", "0", "5", "3", true, {"已经申请", false}, {"已经申请", false}},
        {"2", "0", "1", "3", false, {"已经结束", false}, {"已经结束", false}},
        {"2", "0", "3", "3", false, {"已经结束", false}, {"已经结束", false}},
        {"0", "0", "1", "3", false, {"立即申请", false}, {"立即申请", false}},
        {"3", "0", "1", "3", false, {"立即申请", false}, {"立即申请", false}},
        {"3", "1", "1", "3", false, {"已经申请", false}, {"已经申请", false}},
    };
    for (const Case& c : cases) {
        auto shown = share(c.state, c.appState, c.applied, c.places);
        // Somebody else is in the list in every case, so a list that is merely not empty must not
        // count as the viewer having applied.
        addApplicant(*shown, "10004");
        if (c.listed) addApplicant(*shown, "10001");
        const std::string label = c.state + "/" + c.appState + "/" + c.applied + "of" + c.places;
        EXPECT_EQ(share_detail::visitorButton(*shown, "10001", false), c.single) << label;
        EXPECT_EQ(share_detail::visitorButton(*shown, "10001", true), c.multi) << label;
    }
}

TEST(ClassicShareRules, ApplyStepByCreditAndTodaysApplications) {
    // With these limits credit below 20 is refused, 20 to 59 allows 3 applications a day, exactly
    // 60 meets no daily rule, and above 60 the cost starts at the 10th application already made.
    const share_detail::ApplyLimits limits{/*lowRPCannotLE*/ 20, /*lowRP*/ 60, /*limitApplyTimes*/ 3,
                                           /*maxApplyOneDay*/ 10};
    struct Case {
        long credit, today;
        ApplyStep step;
    };
    // The pairs sit on both sides of each edge: 20 with 2 made passes and with 3 stops, 61 with 9
    // passes and with 10 costs beans. Credit is signed, and -1 falls under the lowest rule.
    const Case cases[] = {
        {19, 0, ApplyStep::CreditTooLow},  // even with applications to spare
        {20, 2, ApplyStep::Card},          {20, 3, ApplyStep::DailyLimit}, {59, 9, ApplyStep::DailyLimit},
        {60, 50, ApplyStep::Card},  // equal to lowRP: neither daily rule
        {61, 9, ApplyStep::Card},          {61, 10, ApplyStep::BeanCost},  {100, 11, ApplyStep::BeanCost},
        {-1, 0, ApplyStep::CreditTooLow},
    };
    for (const Case& c : cases)
        EXPECT_EQ(share_detail::applyStep(c.credit, c.today, limits), c.step) << c.credit << "/" << c.today;
}

TEST(ClassicShareRules, FlowerOfferedOnlyWhileItMayBeSent) {
    struct Case {
        bool canSend, alreadySent, mayOffer;
        std::string image, label;
        bool enabled, shown;
    };
    // Only the first row has all three conditions right. The label follows alreadySent alone, so a
    // flower that cannot be sent keeps the sending label unless one has gone.
    const Case cases[] = {
        {true, false, true, "flower_flower.png", "送花", true, true},
        {false, false, true, "flower_gray@2x.png", "送花", false, false},
        {true, true, true, "flower_gray@2x.png", "已送", false, false},
        {false, true, true, "flower_gray@2x.png", "已送", false, false},
        {true, false, false, "flower_gray@2x.png", "送花", false, false},
    };
    for (const Case& c : cases) {
        const auto look = share_detail::flowerLook(c.canSend, c.alreadySent, c.mayOffer);
        EXPECT_EQ(look.image, c.image);
        EXPECT_EQ(look.label, c.label);
        EXPECT_EQ(look.enabled, c.enabled);
        EXPECT_EQ(look.shown, c.shown);
        // There is no column for red because it must equal enabled in every case.
        EXPECT_EQ(look.red, c.enabled);
    }
}

}  // namespace
}  // namespace kv

// The owner's view of a share given through an activity: the collection
// records in their own section above the comments, no users loaded and no
// comment counter, the item being shared forgotten at load, and a
// collection row that does nothing when tapped.
#include <gtest/gtest.h>

#include "../../../support/ShotLayout.h"
#include "../../../support/TypingEnds.h"

#include "itemdetail_support.h"
#include "ItemDetail/RequestDonationSBaseVC.h"
#include "ItemDetail/RequestDonationSDetailVC.h"
#include "Items/DonationModel.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Foundation/USerDefalut.h"
#include "device/DeviceInfo.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertController.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/PopupContainer.h"
#include "ui/Label.h"
#include "Shell/UserLevelGradeView.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;

// One collection record as the detail answer lists it. The address comes from the caller, so that
// a test can leave parts of it out; the topic and the telephone number are the same in each
// record.
Value collection(const std::string& name, const Value& address) {
    return Value::dictionary({{"requestUserInfo", Value::dictionary({{"usr_img", ""}, {"true_name", name}})},
                              {"stuffName", "旧衣新生"},
                              {"tel", "13900000007"},
                              {"detailAddress", address}});
}

// The detail answer of share 30430. With the default owner 10001 the logged-in member sees his own
// share; another id makes him a visitor and the owner "阿梅". The low credit, the 9 applications
// today and the refused flower are there for the visitor and flower tests below. The title holds
// angle brackets, and the tests expect them on the screen unchanged.
Value ownShare(const Value& collections, const std::string& state = "1", const std::string& owner = "10001") {
    return Value::dictionary(
        {{"donationInfo", Value::dictionary({{"id", "30430"},
                                             {"title", "冬衣<十件>"},
                                             {"story", "活动收来的冬衣，寄给报名的家庭。"},
                                             {"state", state},
                                             {"maxAppCount", "5"},
                                             {"imgs", Value::array()}})},
         {"donationAction", Value::dictionary({{"req_num", "2"},
                                               {"reputation", "0"},
                                               {"appState", "0"},
                                               {"userAppCountOneDay", "9"},
                                               {"canSendFlower", "0"}})},
         {"userInfo", Value::dictionary({{"userid", owner}, {"true_name", owner == "10001" ? "小林" : "阿梅"}})},
         {"extDonatorInfo", Value::dictionary({{"userLevelDetail", Value::dictionary({{"level", "3"}})}})},
         {"collectionInfos", collections}});
}

// The fields lie flat in the entry here, whereas answerComments in the base fixture nests them
// under "commentInfo".
Value comment(const std::string& id, const std::string& text) {
    return Value::dictionary({{"id", id},
                              {"content", text},
                              {"true_name", "阿梅"},
                              {"userid", "10002"},
                              {"createTm", "20241203150000000"},
                              {"key", "30430"},
                              {"_type", "SHA"}});
}

// These tests drive the base screen itself, not its share-detail subclass. A test scripts its
// answers first and then calls open(), which pushes the screen at once.
class OwnerDetail : public itemdetail_test::DetailFixture {
  protected:
    // The model carries nothing but its id, so whatever the screen shows of the share has to come
    // from the detail answer. The screen is returned without waiting for that answer; each test
    // waits for the rows or the title it needs.
    std::shared_ptr<RequestDonationSBaseVC<>> open() {
        auto share = DonationModel::init();
        share->itemLocalID = "30430";
        auto screen = std::make_shared<RequestDonationSBaseVC<>>();
        screen->itemModel = share;
        push(screen);
        return screen;
    }
    // Section 0 holds the collection records and section 1 the comments.
    long rows(RequestDonationSBaseVC<>& screen, long section) {
        return screen.activityTableView->numberOfRows(section);
    }
};

TEST_F(OwnerDetail, CollectionRowsSitAboveTheCommentsWithoutUsersOrCounter) {
    const Value shanghai = Value::dictionary(
        {{"provinceName", "上海市"}, {"cityName", "上海市"}, {"districtName", "徐汇区"}, {"address", "漕溪北路18号"}});
    // Only the parts the record has, run together.
    const Value partial = Value::dictionary({{"cityName", "杭州市"}, {"address", "文三路90号"}});
    api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(ownShare(
                                            Value::array({collection("王芳", shanghai), collection("李雷", partial)}))));
    api.answer(ApiType::ShareComments,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"commentCount", 1}, {"comments", Value::array({comment("c1", "衣服什么时候寄出？")})}})));
    // The cache is filled beforehand so that finding it empty later proves the load cleared it;
    // otherwise the check would pass on a cache that never held anything.
    if (auto cache = CUserInfoDTO::instance()) cache->setShareDic(Value::dictionary({{"id", "2001"}, {"type", "SHA"}}));
    auto screen = open();
    // The records and the comments come in separate answers, so the wait covers both sections and
    // does not depend on which lands first.
    ASSERT_TRUE(until([&] { return rows(*screen, 0) == 2 && rows(*screen, 1) == 1; }));
    EXPECT_TRUE(CUserInfoDTO::instance()->getShareDic().isNilOrNull()) << "the item being shared is forgotten at load";

    auto first = std::dynamic_pointer_cast<RequestDonationSDetailCell>(screen->activityTableView->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nameLbl->text(), "王芳");
    EXPECT_EQ(first->topLbl->text(), "活动主题:旧衣新生");
    EXPECT_EQ(first->phoneLbl->text(), "联系电话:13900000007");
    // Province and city are both "上海市" in this record, and the line names it just once.
    EXPECT_EQ(first->addressLbl->text(), "收件地址:上海市徐汇区漕溪北路18号");
    // Half the height as corner radius turns a square picture into a circle.
    EXPECT_DOUBLE_EQ(first->headImg->layer()->cornerRadius(), first->headImg->frame().size.height / 2);
    auto second = std::dynamic_pointer_cast<RequestDonationSDetailCell>(screen->activityTableView->cellForRow(IndexPath{0, 1}));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->addressLbl->text(), "收件地址:杭州市文三路90号");
    EXPECT_TRUE(driver->showsText("衣服什么时候寄出？"));

    EXPECT_TRUE(api.requestsOfType(ApiType::Applicants).empty()) << "no users are loaded";
    EXPECT_TRUE(screen->commentCountLabel->isHidden());
    EXPECT_FALSE(screen->donatorUserLevelGradeView->isHidden()) << "the level shows on every screen of the family";
    shot("owner-detail-collections");

    // A collection row does nothing; a comment row still offers its sheet.
    ASSERT_TRUE(driver->tap(*first).ok());
    driver->settle();
    // The tap on a comment row further down brings up this very text, which shows that its absence
    // here is not owed to a wrong wording.
    EXPECT_FALSE(driver->showsText("回复阿梅")) << "no comment sheet";
    EXPECT_EQ(navigation->topViewController(), screen);
    auto commentRow = screen->activityTableView->cellForRow(IndexPath{1, 0});
    ASSERT_TRUE(commentRow);
    ASSERT_TRUE(driver->tap(*commentRow).ok());
    driver->settle();
    EXPECT_TRUE(driver->showsText("回复阿梅"));
}

TEST_F(OwnerDetail, WithoutCollectionsTheCommentsFollowTheHeader) {
    api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(ownShare(Value::array())));
    api.answer(ApiType::ShareComments,
               ScriptedAnswer::envelope(Value::dictionary(
                   {{"commentCount", 1}, {"comments", Value::array({comment("c1", "辛苦了")})}})));
    auto screen = open();
    // The title is awaited along with the comment because section 0 also counts no rows before the
    // detail has landed; without it the next check would prove nothing.
    ASSERT_TRUE(until([&] { return rows(*screen, 1) == 1 && screen->titleLabel->text() == "冬衣<十件>"; }));
    EXPECT_EQ(rows(*screen, 0), 0);
    // The empty collection section stays in the table, so the comments keep section index 1 with
    // or without records.
    EXPECT_EQ(screen->activityTableView->numberOfSections(), 2);
}

// The owner's share button does nothing; his help button offers the targets
// and "关注", which follows the share as the follow button does.
TEST_F(OwnerDetail, TheShareButtonDoesNothingAndHelpOffersFollow) {
    withoutSocialApps();
    api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(ownShare(Value::array())));
    auto screen = open();
    ASSERT_TRUE(until([&] { return screen->titleLabel->text() == "冬衣<十件>"; }));
    // The handler is called directly, and the clock then runs for about half a second, long enough
    // for a sheet to show if one were coming.
    screen->shareButtonDidBut();
    afterClock([] { return false; }, 0.5);
    EXPECT_FALSE(driving::topSheet());
    screen->helpButtonDidBut();
    afterClock([] { return false; }, 0.5);
    ASSERT_TRUE(driving::topSheet());
    ASSERT_TRUE(driving::pressSheetButton(*driver, "关注").ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::FocusItem).size() == 1; }));
    // The share is followed under the id that open() gave the model.
    EXPECT_EQ(api.requestsOfType(ApiType::FocusItem).front().field("key"), "30430");
}

// The owner's view names a commenter by the comment's "nickName" on his home
// page, and its share sheet reads "分享给".
TEST_F(OwnerDetail, ACommentersHomeTakesTheNickNameAndTheSheetSharesWith) {
    withoutSocialApps();
    // The helper's comment has only a "true_name". Adding a different "nickName" lets the checks
    // at the end tell which of the two fills which property.
    Value entry = comment("c1", "衣服什么时候寄出？");
    entry.set("nickName", "梅子");
    entry.set("declaration", "旧物有新主");
    api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(ownShare(Value::array())));
    api.answer(ApiType::ShareComments,
               ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 1}, {"comments", Value::array({entry})}})));
    auto screen = open();
    ASSERT_TRUE(until([&] { return rows(*screen, 1) == 1 && screen->titleLabel->text() == "冬衣<十件>"; }));
    screen->helpButtonDidBut();
    afterClock([] { return false; }, 0.5);
    ASSERT_TRUE(screen->shareSheet);
    EXPECT_EQ(screen->shareSheet->caption(), "分享给");
    // The sheet is cancelled and given time to leave, so that the avatar in the row is free to be
    // tapped.
    ASSERT_TRUE(driving::pressSheetButton(*driver, "取消").ok());
    afterClock([] { return false; }, 0.5);

    auto row = std::dynamic_pointer_cast<ItemDetailCommentCell>(screen->activityTableView->cellForRow(IndexPath{1, 0}));
    ASSERT_TRUE(row);
    ASSERT_TRUE(driver->tap(*row->avatarView).ok());
    ASSERT_TRUE(afterClock([&] { return navigation->topViewController()->className() == "OtherUsersHomeVC"; }, 2));
    // The cast is unchecked and rests on the class name confirmed by the wait just above.
    auto home = std::static_pointer_cast<OtherUsersHomeVC>(navigation->topViewController());
    EXPECT_EQ(home->userModel->userId(), "10002");
    // "nickName" fills the nick name, "true_name" the user name and "declaration" the signature.
    EXPECT_EQ(home->userModel->nickName, "梅子");
    EXPECT_EQ(home->userModel->userName(), "阿梅");
    EXPECT_EQ(home->userModel->signature, "旧物有新主");
}

// The owner's detail of such a share is the share detail over its collection
// records: the owner's button by state, a visitor's card without the apply
// rules, the flower always in the bar, and sharing recorded as "REQ".
class OwnerShareDetail : public itemdetail_test::DetailFixture {
  protected:
    // Scripts the answer, pushes the screen and, unlike OwnerDetail's open(), waits for the title
    // and a further half second, so callers get a loaded screen. A function that returns a value
    // cannot use ASSERT, so a title that fails to come is recorded and the screen is returned all
    // the same.
    std::shared_ptr<RequestDonationSDetailVC> open(const std::string& state, const std::string& owner = "10001") {
        api.answer(ApiType::DonationDetail, ScriptedAnswer::envelope(ownShare(
                                                Value::array({collection("王芳", Value::dictionary({{"cityName", "上海市"}}))}),
                                                state, owner)));
        auto share = DonationModel::init();
        share->itemLocalID = "30430";
        auto screen = RequestDonationSDetailVC::initWithItemModel(share);
        push(screen);
        EXPECT_TRUE(until([&] { return screen->titleLabel->text() == "冬衣<十件>"; }));
        afterClock([] { return false; }, 0.5);
        return screen;
    }
};

TEST_F(OwnerShareDetail, TheOwnersButtonFollowsTheStateAndTheFlowerStaysInTheBar) {
    struct Case {
        const char *state, *text;
        bool enabled;
    };
    // States 1, 6 and 8 leave the owner something to do, so the button is enabled; in states 4 and
    // 2 it merely names the outcome and takes no tap.
    for (const Case& c : {Case{"1", "取消分享", true}, Case{"6", "确认下单", true}, Case{"8", "资料待完善", true},
                          Case{"4", "审核未通过", false}, Case{"2", "已结束", false}}) {
        SCOPED_TRACE(c.state);
        auto screen = open(c.state);
        EXPECT_EQ(screen->actionButton->currentTitle(), c.text);
        EXPECT_EQ(screen->actionButton->isEnabled(), c.enabled);
        EXPECT_FALSE(screen->sendFlowersButton->isHidden()) << "shown even when it may not go";
        // The scripted answer has "canSendFlower" at 0: that disables the flower but does not hide
        // it.
        EXPECT_FALSE(screen->sendFlowersButton->isEnabled());
        EXPECT_EQ(screen->activityTableView->numberOfRows(0), 1) << "the collection records above the comments";
        EXPECT_TRUE(screen->commentCountLabel->isHidden());
        // Each pass takes its screen off again, so the next one opens on the root and not on top
        // of the last.
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    // Standing after the loop, these two checks cover all five openings at once.
    EXPECT_TRUE(api.requestsOfType(ApiType::Applicants).empty()) << "no users are loaded";
    EXPECT_TRUE(api.requestsOfType(ApiType::SystemArguments).empty()) << "no apply rules are asked for";

    auto screen = open("1");
    ASSERT_TRUE(driver->tap(*screen->actionButton).ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "确定取消本次分享吗？\n取消后不能恢复");
    // "取消" turns the question down, so no cancelling of the share is confirmed.
    ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
    shot("owner-share-detail");
}

// The owner's comment bar: 发送 ends the typing and sends what the drawn
// keys typed; the idle field turns light grey, the flower stands in the bar
// again, and the comment tile, which lay under the keys, takes the bar back
// on the member's next tap.
TEST_F(OwnerShareDetail, SendEndsTypingTheFieldIdlesGreyAndTheCommentTileTakesTheNextTap) {
    (void)UserDefaults::standard()->setBool(true, CommentBaseVC::rulesShownKey());
    // The comment sent further down needs an answer of its own, scripted before the screen opens.
    api.answer(ApiType::PostComment, ScriptedAnswer::envelope(Value::dictionary()));
    // The member's name and the share's title may lie under the bar while the keys are up. The
    // layout check is told so before the typing begins, under the row's name with "-typing" added.
    for (const char* text : {"小林", "冬衣<十件>"})
        test::layoutNote("itemdetail-owner-bar-send-typing", text, test::kBarOverRowsWhileTyping);
    auto screen = open("1");
    // The field is looked up through a function, not held as a view. The same function names the
    // field to type in and the field that the closing tap has to focus.
    auto bar = [&](Driver&) -> std::shared_ptr<View> { return screen->messageTextView()->internalTextView(); };
    // The row describes the whole course: how typing starts, which field takes it, which view is
    // tapped afterwards and what that tap must bring about. endsTyping below then plays it.
    const auto row = test::sendRow(
        "itemdetail-owner-bar-send",
        [&](Driver&) {
            // The comment tile opens the bar for typing; the dismiss button coming out of hiding
            // is the sign that it is open.
            ASSERT_TRUE(driver->tap(*screen->reviewButton).ok());
            ASSERT_TRUE(afterClock([&] { return !screen->dismissKeyboardButton->isHidden(); }, 2));
        },
        bar,
        [&](Driver&) -> std::shared_ptr<View> {
            // These checks sit in the function that names the next view to tap because they belong
            // to the moment between the end of the typing and that tap. Afterwards the field has
            // the focus again and is no longer idle.
            EXPECT_EQ(screen->messageTextView()->backgroundColor(), Color::rgb(244, 244, 244)) << "the idle field";
            EXPECT_FALSE(screen->sendFlowersButton->isHidden()) << "the flower back in the bar";
            return screen->reviewButton;
        },
        test::acts::focuses(bar));
    EXPECT_TRUE(test::endsTyping(*driver, row));
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::PostComment).size() == 1; }));
    // Nothing in this test sets the text; "hao" is what the shared typing check enters on the
    // drawn keys.
    EXPECT_EQ(api.requestsOfType(ApiType::PostComment)[0].field("content"), "hao");
}

// Owner 10002 is not the logged-in member, so the same state 1 that gives the owner "取消分享" gives
// "立即申请" here.
TEST_F(OwnerShareDetail, AVisitorGoesToTheCardWhateverHisCreditAndSharingRecordsREQ) {
    auto screen = open("1", "10002");
    EXPECT_EQ(screen->actionButton->currentTitle(), "立即申请");
    ASSERT_TRUE(driver->tap(*screen->actionButton).ok());
    ASSERT_TRUE(afterClock([&] { return PopupContainer::shared()->isShowing(); }, 1));
    // The popup must hold the screen's own confirm view, which rules out a refusal or a rules page
    // shown in its place.
    EXPECT_EQ(PopupContainer::shared()->contentView(), screen->confirmView()) << "credit 0 and 9 applications today";
    // The popup container is shared, not part of the screen, so it is closed here without
    // animation before the test goes on to sharing.
    PopupContainer::shared()->hide(false);
    driver->settle();

    WeChatKit::shared()->setWXAppInstalled(true);
    // The sheet's handler is called directly with the first index, so no sheet has to be opened
    // for this part.
    screen->DidTapOnItemAtIndex(0);
    // The type is kept in two places, the cached share dictionary and the stored shareBeansType,
    // and both must read "REQ"; the dictionary must name this share as well.
    EXPECT_EQ(CUserInfoDTO::instance()->getShareDic()["type"].asString(), "REQ");
    EXPECT_EQ(CUserInfoDTO::instance()->getShareDic()["id"].asString(), "30430");
    EXPECT_EQ(USerDefalut::shareInstance()->shareBeansType().asString(), "REQ");
    // The installed flags live in shared objects, so they are set back for the tests that follow.
    withoutSocialApps();
}

// From system version 8 on its share sheet reads "分享到" (the owner's base reads "分享给").
TEST_F(OwnerShareDetail, TheSheetOfANewerSystemSharesTo) {
    // The version is changed in place on the shared device info, so the old value is kept here and
    // put back at the end.
    const std::string version = DeviceInfo::current().systemVersion;
    DeviceInfo::current().systemVersion = "8.1";
    WeChatKit::shared()->setWXAppInstalled(true);
    auto screen = open("1", "10002");
    ASSERT_TRUE(driver->tap(*screen->shareToButton).ok());
    // On this version the choices come up as an alert controller, so the test looks for that and
    // not for the sheet the tests of the base screen look for.
    ASSERT_TRUE(afterClock([&] { return driving::topAlertController() != nullptr; }, 2));
    EXPECT_TRUE(driver->showsText("分享到"));
    EXPECT_FALSE(driver->showsText("分享给"));
    // The controller is dismissed and seen to be gone before the shared settings are put back.
    screen->dismissViewControllerAnimated(false);
    ASSERT_TRUE(afterClock([&] { return driving::topAlertController() == nullptr; }, 2));
    withoutSocialApps();
    DeviceInfo::current().systemVersion = version;
}

}  // namespace
}  // namespace kv

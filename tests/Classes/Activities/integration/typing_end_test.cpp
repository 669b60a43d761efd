// Typing on the activity forms ends the way each says, with the drawn keys:
// the calendar application's reason by a touch on the page beside it; the
// activity's share form by the story's "Done", which takes the clear cover
// away with the keyboard; the organisation gift's reason panel by a touch on
// the panel, which stays up; the reason for a share released in an activity
// by a touch on the page beside it, or, on the Chinese keyboard, by the key
// past its 500 characters, which is refused and told. After it what lay under
// the keyboard takes a finger and no field gained a letter.
#include <gtest/gtest.h>

#include "../../../support/TypingEnds.h"
#include "Activities/ActivitysMOdel.h"
#include "Activities/ActivitysReleaseVC.h"
#include "Activities/CampaignDonation.h"
#include "Activities/CampaignDonationsMainVC.h"
#include "Activities/CalendarApplication.h"
#include "Activities/CalendarDetailViewController.h"
#include "Activities/PublicWelfareListVC.h"
#include "Activities/UserDIYActivityDetailVC.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Activities/DIYActivitysShareDetailVC.h"
#include "Addresses/DIYShareReceiverInfoVC.h"
#include "Addresses/DonSenderInfoVC.h"
#include "Home/TemplateModel.h"
#include "Items/DonationModel.h"
#include "Items/HomePageTemplateModel.h"
#include "Publishing/ItemPhotoStrip.h"
#include "ui/TextField.h"
#include "activities_support.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertDriving.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/PopupContainer.h"
#include "ui/SemiModal.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextView.h"

namespace kv {
namespace {

using test::ScriptedAnswer;
using test::TypingEndRow;
using test::TypingEndWay;

class ActivityTypingEnds : public test::ActivitiesFixture {
  protected:
    // The reason of a calendar application: the detail's "立即申请", then "继续申请" on its card.
    void reachCalendarReason() {
        server->answer(ApiType::CommentList,
                       ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 0}, {"comments", Value::array()}})));
        server->answer(ApiType::CalendarActivityDetail,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"activityId", "301"}, {"themeId", "501"}, {"title", "春日换书会"}, {"state", 2},
                            {"imgUrls", Value::array()}, {"introduction", "带一本读过的好书来。"},
                            {"remainCount", 14}, {"userId", "20001"}, {"commentCount", "0"}, {"isApplication", "true"}})));
        auto page = CalendarDetailViewController::initWithItemModel(ActivitysMOdel::withActivityId("301"));
        push(page);
        ASSERT_TRUE(until([&] { return page->numCoutLbl && page->numCoutLbl->text() == "剩余量:14"; }));
        ASSERT_TRUE(driver->tap(*page->actionButton).ok());
        ASSERT_TRUE(until([&] { return page->confirmView()->window() != nullptr; }));
        auto onward = driver->findByAccessibilityLabel("继续申请");
        ASSERT_TRUE(onward);
        ASSERT_TRUE(driver->tap(*onward).ok());
        ASSERT_TRUE(until([&] { return top<CalendarApplyReasonVC>() != nullptr; }));
        driver->advance(1);
        driver->settle();
    }
    // The share form of a DIY activity, by the activity page's "我要发布".
    void reachReleaseForm() {
        server->answer(ApiType::DIYActivityShares, ScriptedAnswer::envelope(Value::array()));
        auto diy = std::make_shared<TemplateModel>();
        diy->templateId = "7001";
        diy->state = "ON";
        diy->name = "冬日暖心手作";
        push(UserDIYActivityDetailVC::initWithItemModel(diy));
        ASSERT_TRUE(driver->tap("我要发布").ok());
        std::shared_ptr<ActivitysReleaseVC> form;
        ASSERT_TRUE(until([&] { return (form = top<ActivitysReleaseVC>()) != nullptr; }));
        ASSERT_TRUE(until([&] { return ProgressOverlay::allOverlaysFor(*form->view()).empty(); }));
        driver->advance(1);
        driver->settle();
    }
    // The gift form of a campaign, by the campaign page's donate button.
    void reachGiftForm() {
        server->answer(ApiType::CampaignDetail,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"requestInfo", Value::dictionary({{"id", "5001"}, {"title", "给山区孩子送冬衣"}, {"state", "1"},
                                                               {"story", "山里的冬天来得早。"},
                                                               {"createTm", "20261201093000000"}, {"imgs", Value::array()}})},
                            {"userInfo", Value::dictionary({{"userid", "20001"}, {"true_name", "爱心社"}, {"usr_img", ""}})},
                            {"reqAction", Value::dictionary({{"isPraise", "0"}, {"praiseNum", 3}, {"commentNum", 0},
                                                             {"donation_num", 0}})}})));
        server->answer(ApiType::CampaignDonors, ScriptedAnswer::envelope(Value::dictionary({{"donationList", Value::array()}})));
        auto campaign = HomePageTemplateModel::init();
        campaign->redirect_param = "5001";
        auto page = CampaignDonationsMainVC::initWithItemModel(campaign);
        push(page);
        ASSERT_TRUE(until([&] { return page->titleLabel->text() == "给山区孩子送冬衣"; }));
        answered();
        ASSERT_TRUE(driver->tap(*page->actionButton).ok());
        ASSERT_TRUE(until([&] { return top<CompaignDSReceiveVC>() != nullptr; }));
        driver->advance(1);
        driver->settle();
    }
    // The sender step: a photo from the album, a story, and the gift form's ✓.
    void reachSenderStep() {
        reachGiftForm();
        auto gift = top<CompaignDSReceiveVC>();
        ASSERT_TRUE(gift);
        ASSERT_TRUE(pickFromAlbum(*gift->photoStrip));
        driver->advance(1);
        ASSERT_TRUE(driver->tap(*gift->itemStoryTextView).ok());
        ASSERT_TRUE(test::tapKeys(*driver, "coat"));
        ASSERT_TRUE(driver->tap(*rightBarButton(*gift)).ok());
        ASSERT_TRUE(until([&] { return top<DonExpressInfoVC>() != nullptr; }));
        driver->advance(1);
        driver->settle();
    }
    // The receiving address: the reason's "下一步".
    void reachCalendarAddress() {
        reachCalendarReason();
        ASSERT_TRUE(driver->tap(*rightBarButton(*top<CalendarApplyReasonVC>())).ok());
        ASSERT_TRUE(until([&] { return top<CalendarReciveAddressVC>() != nullptr; }));
        driver->advance(1);
        driver->settle();
    }
    // The reason panel of a gift to an organisation: the list's "分享给他",
    // then "确认" in the reminder.
    void reachOrganisationReason() {
        (void)UserDefaults::standard()->removeObjectForKey(PublicWelfareListVC::kNoReminderKey);
        server->answer(ApiType::Organisations,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"ngoUsers", Value::array({Value::dictionary({{"userid", "70001"}, {"true_name", "春苗助学会"},
                                                                          {"usr_img", ""}, {"hasShared", "false"}})})}})));
        auto share = DonationModel::init();
        share->itemLocalID = "8801";
        auto list = PublicWelfareListVC::initWithNibName("PublicWelfareListVC");
        list->setDonationModel(share);
        push(list);
        ASSERT_TRUE(until([&] { return list->orgDataArray.size() == 1; }));
        auto row = std::dynamic_pointer_cast<PublicOrganiCell>(list->publicTableView->cellForRow(IndexPath{0, 0}));
        ASSERT_TRUE(row);
        ASSERT_TRUE(driver->tap(*row->shareToSBtn).ok());
        driver->settle();
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        ASSERT_TRUE(until([&] { return list->shareReasonTextView && list->shareReasonTextView->window(); }));
        driver->advance(1);
        driver->settle();
    }
    void reachShareReasonAtRest() {
        reachShareReason();
        driver->advance(1);
        driver->settle();
    }
    std::vector<TypingEndRow> rows() {
        auto shareReason = [this](Driver&) -> std::shared_ptr<View> {
            return top<ActivitysReleaseApplyReasonVC>()->placeHolderTextView();
        };
        // "下一步", which the typed reason brought, hands it to the receiver form.
        auto nextStep = [this](Driver&) -> std::shared_ptr<View> {
            return rightBarButton(*top<ActivitysReleaseApplyReasonVC>());
        };
        auto handedOver = test::acts::until("the receiver form open",
                                            [this] { return top<DIYShareReceiverInfoVC>() != nullptr; });
        std::string fiveHundred;
        while (fiveHundred.size() < ActivityApplyReasonForm::kReasonLimit) fiveHundred += "1234567890";
        auto address = [this] { return top<CalendarReciveAddressVC>(); };
        // The page between the region row and the street's box.
        const Point besideAddress{160, 232};
        auto region = [address](Driver&) -> std::shared_ptr<View> { return address()->regionButton; };
        auto release = [this] { return top<ActivitysReleaseVC>(); };
        auto gift = [this] { return top<CompaignDSReceiveVC>(); };
        return {
            {"activities-calendar-reason-beside", [this](Driver&) { reachCalendarReason(); },
             [this](Driver&) -> std::shared_ptr<View> { return top<CalendarApplyReasonVC>()->placeHolderTextView(); },
             "abc", TypingEndWay::TouchAt, Point{160, 330}, {}, "",
             [this](Driver&) -> std::shared_ptr<View> { return rightBarButton(*top<CalendarApplyReasonVC>()); }},
            {"activities-release-story-done", [this](Driver&) { reachReleaseForm(); },
             [release](Driver&) -> std::shared_ptr<View> { return release()->itemStoryTextView(); }, "abc",
             TypingEndWay::Return, Point{}, {}, "",
             // The clear view over the tag field, which opens the tag picker.
             [release](Driver&) -> std::shared_ptr<View> {
                 auto cell = release()->tableView()->cellForRow(IndexPath{0, 2});
                 return cell ? cell->contentView()->subviews().back() : nullptr;
             },
             test::acts::shows("选择标签")},
            {"activities-gift-story-done", [this](Driver&) { reachGiftForm(); },
             [gift](Driver&) -> std::shared_ptr<View> { return gift()->itemStoryTextView; }, "abc",
             TypingEndWay::Return, Point{}, {}, "",
             [gift](Driver&) -> std::shared_ptr<View> { return gift()->photoStrip->takePhotoView; },
             test::acts::shows("相册")},
            {"activities-gift-count-beside", [this](Driver&) { reachGiftForm(); },
             [gift](Driver&) -> std::shared_ptr<View> { return gift()->goodsTextField; }, "2",
             TypingEndWay::TouchAt, Point{160, 330}, {}, "",
             [gift](Driver&) -> std::shared_ptr<View> { return gift()->photoStrip->takePhotoView; },
             test::acts::shows("相册")},
            {"activities-gift-sender-beside", [this](Driver&) { reachSenderStep(); },
             [this](Driver&) -> std::shared_ptr<View> {
                 return top<DonExpressInfoVC>()->addressViewController->contactPhoneTextField;
             },
             "139", TypingEndWay::TouchAt, Point{160, 335}, {}, "",
             [this](Driver&) -> std::shared_ptr<View> { return rightBarButton(*top<DonExpressInfoVC>()); }},
            {"activities-calendar-address-name-return", [this](Driver&) { reachCalendarAddress(); },
             [address](Driver&) -> std::shared_ptr<View> { return address()->nameField; }, "lin",
             TypingEndWay::Return, Point{}, {}, "", region},
            // The number pad has no return key: only the page ends it.
            {"activities-calendar-address-phone-beside", [this](Driver&) { reachCalendarAddress(); },
             [address](Driver&) -> std::shared_ptr<View> { return address()->phoneField; }, "139",
             TypingEndWay::TouchAt, besideAddress, {}, "", region},
            {"activities-calendar-address-street-beside", [this](Driver&) { reachCalendarAddress(); },
             [address](Driver&) -> std::shared_ptr<View> { return address()->placeHolderTextView; }, "abc",
             TypingEndWay::TouchAt, besideAddress, {}, "", region},
            // A touch on the panel's caption ends the typing; the panel stays.
            {"activities-organisation-reason-caption", [this](Driver&) { reachOrganisationReason(); },
             [this](Driver&) -> std::shared_ptr<View> { return top<PublicWelfareListVC>()->shareReasonTextView; },
             "ai", TypingEndWay::TouchAt, Point{},
             [](Driver& driver) {
                 auto caption = driver.findByText("分享理由");
                 return caption ? caption->superview()->convertPointTo(caption->center(), nullptr) : Point{};
             },
             "",
             [this](Driver&) -> std::shared_ptr<View> {
                 EXPECT_TRUE(PopupContainer::shared()->isShowing()) << "the panel stays up";
                 EXPECT_EQ(top<PublicWelfareListVC>()->donationModel->shareReason, std::optional<std::string>("ai"));
                 return top<PublicWelfareListVC>()->confirmShareButton;
             }},
            {"activities-share-reason-beside", [this](Driver&) { reachShareReasonAtRest(); }, shareReason, "abc",
             TypingEndWay::TouchAt, Point{160, 330}, {}, "", nextStep, handedOver},
            // On the Chinese keyboard a key past the 500 characters is refused,
            // told, and takes the keyboard away; the 500 stay.
            {"activities-share-reason-past-limit",
             [this](Driver&) {
                 Keyboard::shared()->setInputLanguage("zh-Hans");
                 reachShareReasonAtRest();
                 driver->markTips();
             },
             shareReason, fiveHundred, TypingEndWay::TouchAt, Point{},
             [](Driver&) {
                 auto key = test::drawnKey("1");
                 return key ? key->superview()->convertPointTo(key->center(), nullptr) : Point{};
             },
             "",
             [this, nextStep](Driver& driver) {
                 EXPECT_TRUE(driver.sawTip("请限制字符在500字以内"));
                 return nextStep(driver);
             },
             handedOver},
        };
    }
};

TEST_F(ActivityTypingEnds, EachFormPutsTheKeyboardAwayItsOwnWay) {
    test::expectEachRowEndsTyping(*driver, rows(), [&] {
        Keyboard::shared()->setInputLanguage("en-US");
        if (auto form = top<ActivitysReleaseVC>()) {
            form->shouldCacheItemIntoDatabase = false;
            // The tag picker the next tap opened.
            if (SemiModal::isPresenting(*form)) SemiModal::dismiss(*form);
        }
        if (auto picker = navigation->presentedViewController()) picker->dismissViewControllerAnimated(false);
        PopupContainer::shared()->hide(false);
        navigation->popToRootViewControllerAnimated(false);
        driver->advance(2);
        answered();
    });
}

}  // namespace
}  // namespace kv

// The fixture of the activity screens' loopback tests: the rewards fixture
// (小林 logged in, a window with a navigation stack, the manual clock) with
// the screenshots named for this folder.
#pragma once

#include <string>
#include <vector>

#include "../../Rewards/integration/rewards_support.h"
#include "../../../support/FingerBack.h"
#include "Activities/CalendarApplication.h"
#include "Activities/DIYActivitysShareDetailVC.h"
#include "Addresses/ItemAddressModel.h"
#include "Comments/SendMessageBaseViewController.h"
#include "Foundation/ApiTypes.h"
#include "Items/DonationModel.h"
#include "Publishing/ItemPhotoStrip.h"
#include "ui/AlertDriving.h"
#include "ui/Control.h"
#include "ui/GrowingTextView.h"
#include "ui/ImagePicker.h"
#include "ui/NavigationBar.h"

namespace kv::test {

// The sender form's region as a finger picks it: its button, then 浙江, 杭州, 西湖区.
inline ::testing::AssertionResult pickXihu(Driver& driver, const View& regionButton) {
    if (Status s = driver.tap(regionButton); !s)
        return ::testing::AssertionFailure() << "the region button: " << s.error().localizedDescription;
    driver.settle();
    for (const char* place : {"浙江", "杭州", "西湖区"}) {
        if (Status s = driver.tap(place); !s)
            return ::testing::AssertionFailure() << place << ": " << s.error().localizedDescription;
        driver.settle();
    }
    return ::testing::AssertionSuccess();
}

// A courier address in Shanghai down to the city, with a detail line.
inline void inShanghai(ItemAddressModel& where, const std::string& detail = "漕溪北路88号") {
    where.provinceId = "310000";
    where.provinceName = "上海市";
    where.cityId = "310100";
    where.cityName = "上海市";
    where.address = detail;
}

// An activity page's comment bar as a finger finds it: each part the bar's own
// control, drawn inside the bar and reachable; the parts of the other mode not
// in the bar (or, where the page has no other control of those names,
// `goneEverywhere`, drawn nowhere).
class CommentBarParts {
  public:
    CommentBarParts(Driver& driver, SendMessageBaseViewController& page, bool goneEverywhere)
        : driver_(driver), page_(page), goneEverywhere_(goneEverywhere) {}
    std::shared_ptr<View> control(const char* text) const {
        const View& bar = *page_.sendMessageView();
        for (const ScreenText& shown : driver_.visibleTexts()) {
            if (shown.text != text || !shown.view->isDescendantOf(&bar)) continue;
            std::shared_ptr<View> at = shown.view;
            while (at && !dynamic_cast<Control*>(at.get()) && at.get() != &bar)
                at = at->superview() ? at->superview()->shared_from_this() : nullptr;
            return at && driver_.touchPoint(*at).ok() ? at : nullptr;
        }
        return nullptr;
    }
    void expect(const char* mode, const std::vector<const char*>& shown, const std::vector<const char*>& gone) const {
        SCOPED_TRACE(mode);
        const View& bar = *page_.sendMessageView();
        const Rect barRect = bar.convertRectTo(bar.bounds(), nullptr);
        for (const char* text : shown) {
            auto part = control(text);
            ASSERT_TRUE(part) << text;
            const Rect at = part->convertRectTo(part->bounds(), nullptr);
            EXPECT_TRUE(at.minX() >= barRect.minX() - 0.5 && at.maxX() <= barRect.maxX() + 0.5)
                << text << " lies inside the bar";
        }
        for (const char* text : gone) EXPECT_FALSE(goneEverywhere_ ? driver_.showsText(text) : control(text) != nullptr) << text;
        EXPECT_TRUE(driver_.touchPoint(*page_.messageTextView()).ok()) << "the field takes a finger";
    }
    // A tap on the field, the comment rules' notice (shown once) confirmed.
    void startTyping() const {
        ASSERT_TRUE(driver_.tap(*page_.messageTextView()).ok());
        driver_.settle();
        if (driving::topAlert()) {
            ASSERT_TRUE(driving::pressAlertButton(driver_, "确认").ok());
        }
        driver_.settle();
        ASSERT_TRUE(page_.messageTextView()->isFirstResponder());
    }

  private:
    Driver& driver_;
    SendMessageBaseViewController& page_;
    bool goneEverywhere_;
};

class ActivitiesFixture : public RewardsFixture {
  protected:
    void SetUp() override {
        RewardsFixture::SetUp();
        // A whole member: the login gate's chat connection would otherwise
        // reload the stored one (none) and leave nobody logged in.
        auto user = UserModel::sharedUser();
        user->setUserName(std::string("13800000000"));
        user->xmppServerAddress = "127.0.0.1:9";
        user->true_name = "小林";
    }
    void shot(const std::string& name) {
        driver->settle();
        ASSERT_TRUE(driver->screenshot(outputDirectory() + "/activities_" + name + ".png").ok());
    }
    // A visitor at the reason for a share released in a DIY activity, room
    // left: the share's page, "立即申请", then "继续申请" on its card.
    void reachShareReason(std::shared_ptr<DonationModel>* opened = nullptr) {
        server->answer(ApiType::ShareComments,
                       ScriptedAnswer::envelope(Value::dictionary({{"commentCount", 0}, {"comments", Value::array()}})));
        server->answer(ApiType::Applicants, ScriptedAnswer::envelope(Value::dictionary({{"requestList", Value::array()}})));
        server->answer(ApiType::DonationDetail,
                       ScriptedAnswer::envelope(Value::dictionary(
                           {{"donationInfo", Value::dictionary({{"id", "2003"}, {"title", "手工编织围巾"}, {"state", "1"},
                                                                {"maxAppCount", "3"}})},
                            {"donationAction", Value::dictionary({{"req_num", "0"}, {"appState", "0"},
                                                                  {"reqPutUrl", "http://x/diy.html"},
                                                                  {"reqRedirectStatus", "1"}, {"templateId", "7001"},
                                                                  {"donationCount", "1"}})},
                            {"userInfo", Value::dictionary({{"userid", "10002"}, {"true_name", "阿梅"}})}})));
        auto share = DonationModel::init();
        share->itemLocalID = "2003";
        if (opened) *opened = share;
        auto page = DIYActivitysShareDetailVC::initWithItemModel(share);
        push(page);
        ASSERT_TRUE(until([&] { return page->actionButton->currentTitle() == "立即申请" && page->actionButton->isEnabled(); }));
        ASSERT_TRUE(driver->tap(*page->actionButton).ok());
        std::shared_ptr<View> onward;
        ASSERT_TRUE(until([&] { return (onward = driver->findByAccessibilityLabel("继续申请")) != nullptr; }));
        ASSERT_TRUE(driver->tap(*onward).ok());
        ASSERT_TRUE(until([&] { return top<ActivitysReleaseApplyReasonVC>() != nullptr; }));
    }
    // The album's first picture into a form's empty photo area: the area
    // tapped, 相册 on the source sheet, the picker's first photo, then the
    // strip showing one photo more.
    ::testing::AssertionResult pickFromAlbum(ItemPhotoStrip& strip) {
        const std::size_t before = strip.photoCount();
        ImagePickerController::setPhotoFolder(std::string(KV_SOURCE_DIR) + "/tests/support/photos");
        struct Restore {
            ~Restore() { ImagePickerController::setPhotoFolder(""); }
        } restore;
        if (Status s = driver->tap(*strip.takePhotoView); !s)
            return ::testing::AssertionFailure() << "the photo area: " << s.error().localizedDescription;
        if (Status s = driver->tap("相册"); !s)
            return ::testing::AssertionFailure() << "相册: " << s.error().localizedDescription;
        std::shared_ptr<ImagePickerController> picker;
        if (!until([&] {
                return (picker = std::dynamic_pointer_cast<ImagePickerController>(
                            navigation->presentedViewController())) != nullptr;
            }))
            return ::testing::AssertionFailure() << "no picker came up";
        if (!picker->pickImageAtIndex(0)) return ::testing::AssertionFailure() << "the album has no picture";
        if (!until([&] { return strip.photoCount() == before + 1; }))
            return ::testing::AssertionFailure() << "the strip shows " << strip.photoCount() << " photos";
        return ::testing::AssertionSuccess();
    }
    // One step back as a finger goes: the screen's own left bar button, else
    // the bar's back button; then the screen below is on top.
    ::testing::AssertionResult goBack() { return test::goBack(*driver, *navigation); }
};

}  // namespace kv::test

// What every failure of the channel form's requests leaves the member: the
// channel publish (API 152), feedback (39), the channel's categories (150)
// and the feedback types (31) against each way a request can fail.
#include "Addresses/ItemAddressModel.h"
#include "Foundation/NetController.h"
#include "Items/ClassifyModel.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Publishing/UIViewShareCategory.h"
#include "Publishing/publishShareViewController.h"
#include "channel_form_steps.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

namespace kv {
namespace {

using driving::alertButtonTitles;
using driving::topAlert;
using test::ScriptedAnswer;

// Sends the channel form's requests into each way of failing that failures() lists and checks what
// the member is left with. A scripted answer is set first, then a new form is pushed, so its
// requests meet that answer. The publish and feedback cases need a loaded category list, so they
// go through openChannelForm, fill the form by finger and tap the band. The list case makes the
// loading itself fail and opens the form without that wait. Each pass ends with popAll, and the
// next one pushes a form of its own.
class ChannelFormFailures : public test::ChannelFormScreens {
  protected:
    // Sets the same fields as openChannelForm but does not wait for categoryTips to fill, a wait
    // that a failed list could not meet.
    std::shared_ptr<publishShareViewController> open(int publicType) {
        auto form = publishShareViewController::init();
        form->publicType = publicType;
        form->channelIdPublish = "11";
        form->channelName = "闲置分享";
        form->setionCodePublish = "GOODS";
        form->stringSharedType = "1";
        return push(form);
    }
    // Looks for the form's own addPhotoViewModel among the listed images, so another entry in the
    // list does not count as a match.
    static bool listsAddPhotoEntry(publishShareViewController& form) {
        const auto& list = form.creatingModel->itemImagesModelArray;
        return std::find(list.begin(), list.end(), form.addPhotoViewModel) != list.end();
    }
};

TEST_F(ChannelFormFailures, AFailedChannelPublishShowsOneAlertAndKeepsTheForm) {
    // Set once, outside the loop: openChannelForm waits for a non-empty list in every pass, and
    // fillByFinger then taps this very name.
    api.answer(ApiType::ChannelCategories,
               ScriptedAnswer::envelope(Value::array({Value::dictionary({{"stuffName", "图书教材"}})})));
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.what);
        api.answer(ApiType::PublishShareWithStory, failure.answer());
        auto form = openChannelForm(1, "11");
        Filling filling;
        filling.category = "图书教材";
        fillByFinger(*form, filling);
        tapPublish(*form);
        waitUntil([] { return topAlert() != nullptr; });
        // An assert, not an expect, because the lines below dereference the alert. If it fails,
        // the remaining failures are not run.
        ASSERT_TRUE(topAlert());
        EXPECT_EQ(topAlert()->title(), failure.servicesOwn1000 ? "提交失败" : "发布失败");
        EXPECT_EQ(alertButtonTitles(*topAlert()).size(), failure.servicesOwn1000 ? 2u : 1u)
            << "the appeal only for the service's own 1000";
        ASSERT_TRUE(driving::pressAlertButtonAtIndex(*driver, 0).ok());
        driver->settle();
        EXPECT_EQ(topAlert(), nullptr);
        EXPECT_EQ(overlaysOn(*form), 0u);
        EXPECT_TRUE(listsAddPhotoEntry(*form));
        // The default title of Filling, typed before the failed publish.
        EXPECT_EQ(form->itemTitleTextField->text(), "马克杯");
        run(1.1);
        EXPECT_TRUE(driver->canTakeFinger(*form->submitBtnShare).ok()) << "the band takes the next tap";
        popAll();
    }
}

TEST_F(ChannelFormFailures, FailedFeedbackShowsTheErrorAndKeepsEverythingTyped) {
    api.answer(ApiType::SystemCheck,
               ScriptedAnswer::envelope(Value::dictionary({{"sc", Value::dictionary({{"FB_BUG", "功能异常"}})}})));
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.what);
        api.answer(ApiType::Feedback, failure.answer());
        auto form = openChannelForm(2, "11");
        Filling filling;
        // Skips the picture and both pickers. The stroke to the second page still happens, since
        // the category is tapped there.
        filling.photo = filling.condition = filling.region = false;
        filling.title = "闪退";
        filling.story = "打开发布页面时闪退了两次";
        filling.category = "功能异常";
        fillByFinger(*form, filling);
        tapPublish(*form);
        waitUntil([] { return topAlert() != nullptr; });
        ASSERT_TRUE(topAlert());
        EXPECT_EQ(topAlert()->title(), "提交失败");
        EXPECT_FALSE(topAlert()->message().empty());
        ASSERT_TRUE(driving::pressAlertButtonAtIndex(*driver, 0).ok());
        driver->settle();
        EXPECT_EQ(topAlert(), nullptr);
        EXPECT_EQ(overlaysOn(*form), 0u);
        EXPECT_EQ(navigation->topViewController(), form);
        EXPECT_EQ(form->itemStoryTextView->text(), "打开发布页面时闪退了两次");
        popAll();
    }
}

TEST_F(ChannelFormFailures, AFailedCategoryOrTypeListTellsTheMemberAndLeavesTheSheetEmpty) {
    struct Road {
        const char* what;
        int apiType;
        int publicType;
    };
    // publicType picks the list a form loads: 1 the channel's categories, 2 the feedback types.
    const std::vector<Road> roads{{"the channel's categories", ApiType::ChannelCategories, 1},
                                  {"the feedback types", ApiType::SystemCheck, 2}};
    for (const Road& road : roads) {
        for (const Failure& failure : failures()) {
            SCOPED_TRACE(std::string(road.what) + ": " + failure.what);
            api.answer(road.apiType, failure.answer());
            // Counted before the form opens, so an alert recorded in an earlier pass cannot
            // satisfy the wait.
            const std::size_t before = NetController::shownAlerts().size();
            auto form = open(road.publicType);
            waitUntil([&] { return topAlert() != nullptr || NetController::shownAlerts().size() > before; });
            EXPECT_TRUE(topAlert() != nullptr || NetController::shownAlerts().size() > before) << "one alert";
            // Checked after the wait, as the tips would also be empty while the answer is still on
            // its way.
            EXPECT_TRUE(form->tableViewForCategory()->categoryTips.empty());
            EXPECT_EQ(overlaysOn(*form), 0u);
            popAll();
        }
    }
}

}  // namespace
}  // namespace kv

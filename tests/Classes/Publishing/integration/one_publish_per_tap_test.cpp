// A member who taps done twice on a publishing form publishes once: one
// upload, one post, one success page; and the form takes a tap again after a
// failure. The forms are filled as a finger fills them (the photo from the
// picker, the title and story typed), the tag as its picker leaves it and
// the region from the cache an earlier share left.
#include <gtest/gtest.h>

#include <algorithm>

#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/PlistArchiver.h"
#include "Items/DonationModel.h"
#include "Publishing/CreateShareViewController.h"
#include "Publishing/ItemPhotoStrip.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "publishing_fixture.h"
#include "../../../support/DoubleTaps.h"
#include "ui/BarButtonItem.h"
#include "ui/ImagePicker.h"
#include "ui/NavigationItem.h"
#include "ui/TextDriving.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/TextField.h"
#include "ui/Driver.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

class OnePublishPerTap : public test::PublishingScreens {
  protected:
    void SetUp() override {
        PublishingScreens::SetUp();
        api.answer(ApiType::ChannelCategories, ScriptedAnswer::envelope(Value::array(
                                                   {Value::dictionary({{"stuffName", "图书教材"}, {"code", "01"}, {"type", "SHA"}}),
                                                    Value::dictionary({{"stuffName", "家居日用"}, {"code", "05"}, {"type", "SHA"}})})));
        // The region an earlier share was sent from.
        ASSERT_TRUE(writeToPlistFile(Value::dictionary({{"provinceId", "330000"},
                                                        {"provinceName", "浙江"},
                                                        {"cityId", "330100"},
                                                        {"cityName", "杭州"}}),
                                     CreateShareViewController::kRegionCacheFile));
        // The photo's way to the store is held until both taps are in: the second comes while it is out.
        api.answer(ApiType::UploadToken,
                   ScriptedAnswer::envelope(Value::dictionary({{"uploadToken", "token"},
                                                               {"imgserver", "imgserver"},
                                                               {"dir", "2026/12"},
                                                               {"fileName", "pic.jpg"}}))
                       .heldBy(uploadOut));
    }
    // Two taps on done while the first one's upload is out; then the upload goes on.
    void tapTwice(View& done) {
        ASSERT_TRUE(driver->tap(done).ok());
        EXPECT_TRUE(driver->tapNow(done).ok()) << "the bar's button stays in reach of a finger";
        waitUntil([&] { return uploadOut->held() == 1; });
        uploadOut->open();
    }
    void TearDown() override {
        writeToPlistFile(Value::dictionary(), CreateShareViewController::kRegionCacheFile);
        PublishingScreens::TearDown();
    }
    // A photo, a title, a story and a tag, as a finger gives them.
    void fill(CreateShareViewController& form, const std::string& title) {
        // The form's categories come first, under their overlay.
        waitUntil([&] { return overlaysOn(form) == 0; });
        pickPhoto(*form.photoStrip->takePhotoView);
        ASSERT_EQ(form.photoStrip->photoCount(), 1u);
        ASSERT_TRUE(test::writeInto(*driver, *form.itemTitleTextField(), title));
        form.view()->endEditing(true);
        run(0.5);
        ASSERT_TRUE(driving::typeInto(*driver, *form.itemStoryTextView(), "用了三年，东西都还很好用。").ok());
        form.view()->endEditing(true);
        run(0.5);
        // The tag as its picker leaves it (the picker has tests of its own).
        form.tagTokenField()->setText("家居日用");
    }
    long successPages() const {
        const auto stack = navigation->viewControllers();
        return std::count_if(stack.begin(), stack.end(), [](const std::shared_ptr<ViewController>& screen) {
            return std::dynamic_pointer_cast<shareSuccessDonationVC>(screen) != nullptr;
        });
    }
    std::shared_ptr<test::AnswerGate> uploadOut = std::make_shared<test::AnswerGate>();
};

TEST_F(OnePublishPerTap, TheShareFormPublishesOnceForTwoTapsOnDone) {
    api.answer(ApiType::PublishShare, ScriptedAnswer::envelope(Value::dictionary({{"id", "2101"}, {"state", "0"}})));
    // The `count`th share went out once, with its photo once, and one success page shows.
    const auto publishedOnce = [&](std::size_t count, const char* title) {
        waitUntil([&] { return successPages() > 0 && api.requestsOfType(ApiType::PublishShare).size() == count; });
        run(2);
        EXPECT_EQ(api.requestsOfType(ApiType::UploadToken).size(), count);
        EXPECT_EQ(api.requestsOfType(ApiType::PublishShare).size(), count);
        EXPECT_EQ(successPages(), 1);
        EXPECT_EQ(api.requestsOfType(ApiType::PublishShare).back().field("title"), std::string(title));
    };
    auto form = push(CreateShareViewController::init());
    fill(*form, "旧台灯");
    auto done = doneButton(*form);
    ASSERT_TRUE(done);
    tapTwice(*done);
    publishedOnce(1, "旧台灯");

    // Again with the photo's way open: the post's answer lands between two
    // taps 0.15 s apart, the second where the finger went.
    popAll();
    auto again = push(CreateShareViewController::init());
    fill(*again, "旧书架");
    auto againDone = doneButton(*again);
    ASSERT_TRUE(againDone);
    auto postOut = std::make_shared<test::AnswerGate>();
    api.answerOnce(ApiType::PublishShare,
                   ScriptedAnswer::envelope(Value::dictionary({{"id", "2101"}, {"state", "0"}})).heldBy(postOut));
    ASSERT_TRUE(test::doubleTap(*driver, *againDone, *postOut, test::AnswerTiming::BetweenTheTaps));
    publishedOnce(2, "旧书架");

    // And with a refusal landing between the two taps: one post, told once,
    // the form kept.
    popAll();
    auto refused = push(CreateShareViewController::init());
    fill(*refused, "旧衣柜");
    auto refusedDone = doneButton(*refused);
    ASSERT_TRUE(refusedDone);
    auto refusalOut = std::make_shared<test::AnswerGate>();
    const test::AnswerTiming timing = test::AnswerTiming::RefusalBetweenTheTaps;
    api.answerOnce(ApiType::PublishShare,
                   test::heldAnswer(timing, ScriptedAnswer::envelope(),
                                    ScriptedAnswer::envelope(Value::dictionary(), 5, "不能发布"), refusalOut));
    const std::uint64_t tips = tip_log::mark();
    ASSERT_TRUE(test::doubleTap(*driver, *refusedDone, *refusalOut, timing));
    ASSERT_TRUE(test::waitForAnswers());
    driver->advance(1);
    driver->settle();
    EXPECT_EQ(api.requestsOfType(ApiType::PublishShare).size(), 3u) << "one post for a double tap";
    EXPECT_EQ(test::toldSince(tips, "不能发布"), 1u) << "the refusal told once";
    EXPECT_EQ(navigation->topViewController(), refused) << "the form kept";
    while (!AlertView::visibleAlerts().empty())
        if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
}

TEST_F(OnePublishPerTap, AfterAFailureDoneTakesATapAgain) {
    api.answerOnce(ApiType::PublishShare, ScriptedAnswer::envelope(Value::dictionary(), 5, "不能发布"));
    auto form = push(CreateShareViewController::init());
    fill(*form, "儿童自行车");
    auto done = doneButton(*form);
    ASSERT_TRUE(done);
    tapTwice(*done);
    waitUntil([] { return driving::topAlert() != nullptr; });
    EXPECT_EQ(driving::topAlert()->title(), "发布失败");
    EXPECT_EQ(api.requestsOfType(ApiType::PublishShare).size(), 1u);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    run(1);
    api.answer(ApiType::PublishShare, ScriptedAnswer::envelope(Value::dictionary({{"id", "2102"}, {"state", "0"}})));
    ASSERT_TRUE(driver->tap(*done).ok());
    waitUntil([&] { return successPages() == 1; });
    EXPECT_EQ(api.requestsOfType(ApiType::PublishShare).size(), 2u);
}

}  // namespace
}  // namespace kv

// Publishing a share inside a DIY activity: the form opened by the activity
// page's "我要发布", its own checks in their order by finger, one publish for
// a double tap on done, the share with the activity's template (API type 4),
// a share still to be completed opening the activity's web page with every
// query value encoded, any other success going back to the activity page
// (reloaded), and a failure told.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../../support/DoubleTaps.h"
#include "../../../support/FingerSending.h"
#include "Activities/ActivitysReleaseVC.h"
#include "Activities/UserDIYActivityDetailVC.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ComonWebViewController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Home/TemplateModel.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Publishing/ItemPhotoStrip.h"
#include "activities_support.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

class ActivityRelease : public test::ActivitiesFixture {
  protected:
    // The form as the activity page's "我要发布" opens it, with a photo from the album.
    std::shared_ptr<ActivitysReleaseVC> form() {
        EXPECT_TRUE(driver->tap("我要发布").ok());
        std::shared_ptr<ActivitysReleaseVC> f;
        EXPECT_TRUE(until([&] { return (f = top<ActivitysReleaseVC>()) != nullptr; }));
        if (!f) return nullptr;
        EXPECT_TRUE(until([&] { return ProgressOverlay::allOverlaysFor(*f->view()).empty(); }));
        EXPECT_TRUE(pickFromAlbum(*f->photoStrip));
        // The finger writes the title and the story, ending each with a tap beside it, and picks a tag.
        const auto write = [&](const View& field, const std::string& text) {
            EXPECT_TRUE(test::retype(*driver, field, text));
            if (!f->fullScreenButton()->isHidden()) {
                EXPECT_TRUE(test::tapBeside(*driver, *f->fullScreenButton()));
            }
        };
        write(*f->itemTitleTextField(), "手工围巾");
        write(*f->itemStoryTextView(), "亲手织的围巾，送给需要的人。");
        // The tag row takes the tap above its field: the tag comes from the picker.
        const Rect tagRow = f->tagTokenField()->convertRectTo(f->tagTokenField()->bounds(), nullptr);
        EXPECT_TRUE(until([&] { return driver->tapAt({tagRow.midX(), tagRow.midY()}).ok(); }));
        EXPECT_TRUE(until([&] { return driver->showsText("选择标签"); }));
        {
            const auto picked = driver->tap("衣物配饰");
            EXPECT_TRUE(picked.ok()) << picked.error().localizedDescription;
        }
        EXPECT_TRUE(until([&] { return !driver->showsText("选择标签"); }));
        pickRegion(*f);
        return f;
    }
    // The region row as a finger picks it: the drawn "选择省市", then 浙江 and 杭州.
    void pickRegion(ActivitysReleaseVC& f) {
        EXPECT_TRUE(driver->tap(*f.addressButton).ok());
        clock(0.5);
        for (const char* place : {"浙江", "杭州"}) {
            const auto picked = driver->tap(place);
            EXPECT_TRUE(picked.ok()) << place << ": " << (picked.ok() ? "" : picked.error().localizedDescription);
            clock(0.5);
        }
        EXPECT_EQ(f.addressButton->currentTitle(), "杭州");
    }
    // The done button of the form's bar, as a finger finds it.
    std::shared_ptr<View> doneButton(ViewController& form) {
        const auto items = form.navigationItem()->rightBarButtonItems();
        return items.empty() ? nullptr : items.front()->customView();
    }
    bool tapDone(ViewController& form) {
        auto done = doneButton(form);
        return done && driver->tap(*done).ok();
    }
    // The activity page a form is opened from, with a service that takes a photo
    // and offers one category.
    std::shared_ptr<UserDIYActivityDetailVC> openActivity(const std::shared_ptr<TemplateModel>& diy) {
        server->answer(ApiType::DIYActivityShares, ScriptedAnswer::envelope(Value::array()));
        server->answer(ApiType::UploadImages,
                       ScriptedAnswer::envelope(parse(R"({"imgs":["2026/12/d.jpg"],"fisrtImgUrl":"2026/12/d.jpg"})")));
        server->answer(ApiType::ChannelCategories,
                       ScriptedAnswer::envelope(Value::array(
                           {Value::dictionary({{"stuffName", "衣物配饰"}, {"code", "03"}, {"type", "SHA"}})})));
        auto activity = UserDIYActivityDetailVC::initWithItemModel(diy);
        push(activity);
        return activity;
    }
    // The manual clock moves on.
    void clock(double seconds) {
        RunLoop::main().advance(seconds);
        driver->settle();
    }
    // The tip of a check, shown now; the clock then runs past it.
    bool tipShows(const std::string& tip) {
        driver->settle();
        const bool shown = driver->showsText(tip);
        clock(2);
        return shown;
    }
};

TEST_F(ActivityRelease, TheFormChecksItsOwnFieldsInItsOwnOrder) {
    server->answer(ApiType::ChannelCategories,
                   ScriptedAnswer::envelope(Value::array({Value::dictionary({{"stuffName", "衣物配饰"}, {"code", "03"}, {"type", "SHA"}})})));
    auto diy = std::make_shared<TemplateModel>();
    diy->templateId = "7001";
    diy->state = "ON";
    diy->name = "冬日暖心手作";
    server->answer(ApiType::DIYActivityShares, ScriptedAnswer::envelope(Value::array()));
    auto activity = UserDIYActivityDetailVC::initWithItemModel(diy);
    push(activity);
    ASSERT_TRUE(driver->tap("我要发布"));
    std::shared_ptr<ActivitysReleaseVC> form;
    ASSERT_TRUE(until([&] { return (form = top<ActivitysReleaseVC>()) != nullptr; }));
    // The form's categories come first, under their overlay.
    ASSERT_TRUE(until([&] { return ProgressOverlay::allOverlaysFor(*form->view()).empty(); }));
    clock(1);

    // Nothing yet: the photo comes first, not the address.
    ASSERT_TRUE(tapDone(*form));
    EXPECT_TRUE(tipShows("请添加照片"));
    ASSERT_TRUE(pickFromAlbum(*form->photoStrip));
    ASSERT_TRUE(tapDone(*form));
    EXPECT_TRUE(tipShows("请输入分享标题"));
    ASSERT_TRUE(driving::typeInto(*driver, *form->itemTitleTextField(), "手工围巾").ok());
    ASSERT_TRUE(tapDone(*form));
    EXPECT_TRUE(tipShows("请选择添加标签"));
    {
        // The tag row takes the tap above its field: the tag comes from the picker.
        const Rect where = form->tagTokenField()->convertRectTo(form->tagTokenField()->bounds(), nullptr);
        ASSERT_TRUE(until([&] { return driver->tapAt({where.midX(), where.midY()}).ok(); }));
    }
    ASSERT_TRUE(until([&] { return driver->showsText("选择标签"); }));
    ASSERT_TRUE(driver->tap("衣物配饰"));
    ASSERT_TRUE(until([&] { return !driver->showsText("选择标签"); }));
    ASSERT_TRUE(driver->tap(*form->goodsTextField));
    ASSERT_TRUE(driving::clearText().ok());
    ASSERT_TRUE(tapDone(*form));
    EXPECT_TRUE(tipShows("您还没有设置物品数量呢"));
    ASSERT_TRUE(test::writeInto(*driver, *form->goodsTextField, "12"));
    ASSERT_TRUE(tapDone(*form));
    EXPECT_TRUE(tipShows("您还没有设置发货地址呢"));
    pickRegion(*form);
    ASSERT_TRUE(tapDone(*form));
    EXPECT_TRUE(tipShows("物品数已超过申请上限人数，请重置")) << "12 items over the 10 of no choice";
    ASSERT_TRUE(driver->tap("20人"));
    ASSERT_TRUE(tapDone(*form));
    EXPECT_TRUE(tipShows("分享故事长度在10到500字之间哦！")) << "then the base's own checks";
    EXPECT_EQ(requests(ApiType::PublishShare), 0u);

    // Passing, two taps on done publish once.
    ASSERT_TRUE(driving::typeInto(*driver, *form->itemStoryTextView(), "亲手织的围巾，送给需要的人。").ok());
    // The photo's upload is held until both taps are in: the second comes while it is out.
    auto uploadOut = std::make_shared<test::AnswerGate>();
    server->answer(ApiType::UploadImages, ScriptedAnswer::envelope(parse(R"({"imgs":["2026/12/d.jpg"],"fisrtImgUrl":"2026/12/d.jpg"})"))
                                              .heldBy(uploadOut));
    server->answerOnce(ApiType::PublishShare, ScriptedAnswer::envelope(parse(R"({"id":"2201","state":1})")));
    ASSERT_TRUE(tapDone(*form));
    // At once, as a nervous finger: a tap that waited for the covered button
    // would run the clock on while the upload is held.
    (void)driver->tapNow(*doneButton(*form));
    ASSERT_TRUE(until([&] { return uploadOut->held() == 1; }));
    uploadOut->open();
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "你已成功发布分享，我们将尽快审核，请耐心等待");
    clock(2);
    EXPECT_EQ(requests(ApiType::PublishShare), 1u);
    EXPECT_EQ(requests(ApiType::UploadImages), 1u);
    const auto sent = server->requestsOfType(ApiType::PublishShare).back();
    EXPECT_EQ(sent.field("donationCount"), std::string("12"));
    EXPECT_EQ(sent.field("maxAppCount"), std::string("20"));
    EXPECT_EQ(sent.field("label"), std::string("衣物配饰"));
    EXPECT_EQ(sent.field("provinceName"), std::string("浙江"));
    EXPECT_EQ(sent.field("cityName"), std::string("杭州"));
    EXPECT_EQ(sent.field("cityId"), std::string("3301"));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
}

// Done tapped twice 0.15 s apart, with the publish's answer held past both
// taps and with it arriving between them: one upload, one publish, one
// review notice, the member back on the activity. With a refusal between
// them: one upload, one publish, the refusal told as one refusal tells it
// (the service's words under "提交失败", then "发布失败"), the form kept, and
// the member's next tap on done, at his pace, publishes once.
TEST_F(ActivityRelease, DoneTappedTwicePublishesOnce) {
    auto diy = std::make_shared<TemplateModel>();
    diy->templateId = "7001";
    diy->state = "ON";
    auto activity = openActivity(diy);
    for (const test::AnswerTiming timing : test::kEveryTiming) {
        SCOPED_TRACE(test::describe(timing));
        auto f = form();
        ASSERT_TRUE(f);
        const std::size_t uploads = requests(ApiType::UploadImages);
        const std::size_t published = requests(ApiType::PublishShare);
        auto gate = std::make_shared<test::AnswerGate>();
        server->answerOnce(ApiType::PublishShare,
                           test::heldAnswer(timing, ScriptedAnswer::envelope(parse(R"({"id":"2201","state":1})")),
                                            ScriptedAnswer::envelope(Value::dictionary(), 0, "不能发布"), gate));
        auto done = doneButton(*f);
        ASSERT_TRUE(done);
        const std::uint64_t tips = tip_log::mark();
        ASSERT_TRUE(test::doubleTap(*driver, *done, *gate, timing));
        gate->open();
        if (test::refusedBetween(timing)) {
            ASSERT_TRUE(test::waitForAnswers());
            clock(2);
            EXPECT_EQ(requests(ApiType::UploadImages), uploads + 1);
            EXPECT_EQ(requests(ApiType::PublishShare), published + 1) << "one publish for a double tap";
            EXPECT_EQ(navigation->topViewController(), f) << "the form kept";
            std::vector<std::string> told;
            for (const auto& alert : AlertView::visibleAlerts()) told.push_back(alert->title() + "/" + alert->message());
            std::sort(told.begin(), told.end());
            EXPECT_EQ(told, (std::vector<std::string>{"发布失败/", "提交失败/不能发布"})) << "the refusal told once";
            EXPECT_EQ(test::toldSince(tips, "不能发布"), told.size()) << "no tip besides";
            // The member reads each alert and presses it away.
            for (std::size_t read = 0; read < told.size(); ++read) {
                clock(0.5);
                const Status pressed = driving::pressAlertButtonAtIndex(*driver, 0);
                ASSERT_TRUE(pressed.ok()) << pressed.error().localizedDescription;
            }
            clock(0.5);
            ASSERT_TRUE(AlertView::visibleAlerts().empty());
            // The member's next tap on done, at his pace.
            server->answerOnce(ApiType::PublishShare, ScriptedAnswer::envelope(parse(R"({"id":"2202","state":1})")));
            const Status again = driver->tap(*done);
            ASSERT_TRUE(again.ok()) << again.error().localizedDescription;
            ASSERT_TRUE(until([&] { return navigation->topViewController() == activity; }));
            ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
            clock(2);
            EXPECT_EQ(requests(ApiType::PublishShare), published + 2) << "the next tap publishes once";
            EXPECT_EQ(requests(ApiType::UploadImages), uploads + 2);
            EXPECT_EQ(driving::topAlert()->message(), "你已成功发布分享，我们将尽快审核，请耐心等待");
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
            driver->settle();
            continue;
        }
        ASSERT_TRUE(until([&] { return navigation->topViewController() == activity; }));
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        clock(2);
        EXPECT_EQ(requests(ApiType::UploadImages), uploads + 1);
        EXPECT_EQ(requests(ApiType::PublishShare), published + 1) << "one publish for a double tap";
        EXPECT_EQ(server->requestsOfType(ApiType::PublishShare).back().field("templateId"), std::string("7001"));
        EXPECT_EQ(AlertView::visibleAlerts().size(), 1u) << "told once";
        EXPECT_EQ(driving::topAlert()->message(), "你已成功发布分享，我们将尽快审核，请耐心等待");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
    }
}

TEST_F(ActivityRelease, TheShareGoesWithItsTemplateAndComesBackByItsState) {
    auto diy = std::make_shared<TemplateModel>();
    diy->templateId = "7001";
    diy->state = "ON";
    diy->shaPutUrl = server->baseUrl() + "pages/diy.html";
    diy->shaRedirectStatus = "1";
    diy->reqRedirectStatus = "0";
    auto activity = openActivity(diy);
    logIn("10001", "T 10/01&x");

    // Details still to complete: the activity's web page, the values encoded.
    auto first = form();
    ASSERT_TRUE(first);
    server->answerOnce(ApiType::PublishShare, ScriptedAnswer::envelope(parse(R"({"id":"a&b 9","state":8})")));
    ASSERT_TRUE(tapDone(*first));
    std::shared_ptr<ActivitysReleaseToHtmlVC> page;
    ASSERT_TRUE(until([&] { return (page = top<ActivitysReleaseToHtmlVC>()) != nullptr; }));
    EXPECT_EQ(page->urlstr, server->baseUrl() + "pages/diy.html?shareId=a%26b%209&templateId=7001&userid=10001&ticket=T%2010%2F01%26x");
    const auto sent = server->requestsOfType(ApiType::PublishShare).back();
    EXPECT_EQ(sent.field("donationType"), std::string("3"));
    EXPECT_EQ(sent.field("templateId"), std::string("7001"));
    EXPECT_EQ(sent.field("shaRedirectStatus"), std::string("true"));
    EXPECT_EQ(sent.field("reqRedirectStatus"), std::string("false"));
    // Back to the activity page as a finger goes: the web page, then the form.
    while (navigation->topViewController() != activity) ASSERT_TRUE(goBack());

    // Any other success: the review notice, back to the activity, which reloads.
    auto second = form();
    ASSERT_TRUE(second);
    server->answerOnce(ApiType::PublishShare, ScriptedAnswer::envelope(parse(R"({"id":"2201","state":1})")));
    const std::size_t loads = requests(ApiType::DIYActivityShares);
    ASSERT_TRUE(tapDone(*second));
    ASSERT_TRUE(until([&] { return navigation->topViewController() == activity; }));
    EXPECT_TRUE(until([&] { return requests(ApiType::DIYActivityShares) > loads; }));
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "你已成功发布分享，我们将尽快审核，请耐心等待");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());

    // A failure: told, the form stays.
    auto third = form();
    ASSERT_TRUE(third);
    server->answerOnce(ApiType::PublishShare, ScriptedAnswer::drop());
    ASSERT_TRUE(tapDone(*third));
    ASSERT_TRUE(until([&] {
        for (const auto& alert : AlertView::visibleAlerts())
            if (alert->title() == "发布失败") return true;
        return false;
    }));
    EXPECT_EQ(navigation->topViewController(), third);
}

}  // namespace
}  // namespace kv

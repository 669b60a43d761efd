// Publishing a share inside a DIY activity: the share with the activity's
// template (API type 4), a share still to be completed opening the
// activity's web page with every query value encoded, any other success
// going back to the activity page (reloaded), and a failure told.
#include <gtest/gtest.h>

#include "Activities/ActivitysReleaseVC.h"
#include "Activities/UserDIYActivityDetailVC.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ComonWebViewController.h"
#include "Home/TemplateModel.h"
#include "Items/DonationModel.h"
#include "activities_support.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

class ActivityRelease : public test::ActivitiesFixture {
  protected:
    std::shared_ptr<ActivitysReleaseVC> form(const std::shared_ptr<ViewController>& activity) {
        auto f = ActivitysReleaseVC::init();
        f->templateId = "7001";
        f->shaPutUrl = server->baseUrl() + "pages/diy.html";
        f->shaRedirectStatus = "1";
        f->reqRedirectStatus = "0";
        f->superVC = activity;
        push(f);
        auto item = f->share();
        item->title = "手工围巾";
        item->story = "亲手织的围巾，送给需要的人。";
        item->itemLabelText = "手工";
        item->donationCount = "1";
        item->maxAppCount = "10";
        test::inShanghai(*item->address());
        return f;
    }
};

TEST_F(ActivityRelease, TheShareGoesWithItsTemplateAndComesBackByItsState) {
    auto diy = std::make_shared<TemplateModel>();
    diy->templateId = "7001";
    diy->state = "ON";
    server->answer(ApiType::DIYActivityShares, ScriptedAnswer::envelope(Value::array()));
    auto activity = UserDIYActivityDetailVC::initWithItemModel(diy);
    push(activity);
    logIn("10001", "T 10/01&x");

    // Details still to complete: the activity's web page, the values encoded.
    auto first = form(activity);
    server->answerOnce(ApiType::PublishShare, ScriptedAnswer::envelope(parse(R"({"id":"a&b 9","state":8})")));
    first->submitShare();
    std::shared_ptr<ActivitysReleaseToHtmlVC> page;
    ASSERT_TRUE(until([&] { return (page = top<ActivitysReleaseToHtmlVC>()) != nullptr; }));
    EXPECT_EQ(page->urlstr, server->baseUrl() + "pages/diy.html?shareId=a%26b%209&templateId=7001&userid=10001&ticket=T%2010%2F01%26x");
    const auto sent = server->requestsOfType(ApiType::PublishShare).back();
    EXPECT_EQ(sent.field("donationType"), std::string("3"));
    EXPECT_EQ(sent.field("templateId"), std::string("7001"));
    EXPECT_EQ(sent.field("shaRedirectStatus"), std::string("true"));
    EXPECT_EQ(sent.field("reqRedirectStatus"), std::string("false"));
    navigation->popToViewController(activity.get(), false);

    // Any other success: the review notice, back to the activity, which reloads.
    auto second = form(activity);
    server->answerOnce(ApiType::PublishShare, ScriptedAnswer::envelope(parse(R"({"id":"2201","state":1})")));
    const std::size_t loads = requests(ApiType::DIYActivityShares);
    second->submitShare();
    ASSERT_TRUE(until([&] { return navigation->topViewController() == activity; }));
    EXPECT_TRUE(until([&] { return requests(ApiType::DIYActivityShares) > loads; }));
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "你已成功发布分享，我们将尽快审核，请耐心等待");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());

    // A failure: told, the form stays.
    auto third = form(activity);
    server->answerOnce(ApiType::PublishShare, ScriptedAnswer::drop());
    third->submitShare();
    ASSERT_TRUE(until([&] {
        for (const auto& alert : AlertView::visibleAlerts())
            if (alert->title() == "发布失败") return true;
        return false;
    }));
    EXPECT_EQ(navigation->topViewController(), third);
}

}  // namespace
}  // namespace kv

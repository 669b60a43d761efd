// The theme page and the calendar application against the loopback service,
// through the finger: the theme list (first page replacing, pages counted
// only when they come, the picture remembered, themes without activities),
// the reason's counter and cut, the address checks, the thirteen keys of the
// application, the way back to the detail on the stack, and the failures.
#include <gtest/gtest.h>

#include "../../../support/FingerSending.h"
#include "Activities/ActivitysMOdel.h"
#include "Activities/CalendarApplication.h"
#include "Activities/CalendarDetailViewController.h"
#include "Activities/ThemeActivitiesViewController.h"
#include "Addresses/DIYShareReceiverInfoVC.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Home/HomeViewController.h"
#include "Items/DonationModel.h"
#include "activities_support.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using test::parse;
using test::ScriptedAnswer;

const std::string kPicture = std::string(KV_SOURCE_DIR) + "/tests/support/sandbox-data/pictures/personal/item_bag.png";

class ActivityScreens : public test::ActivitiesFixture {
  protected:
    void SetUp() override {
        ActivitiesFixture::SetUp();
        server->answerPath("/themes/a.png", ScriptedAnswer::file(kPicture));
    }
    Value theme(const std::string& id, bool withActivities, bool withPicture) {
        Value row = Value::dictionary({{"themeId", id}, {"title", "主题" + id}});
        if (withActivities) row.set("activityIds", Value::array({Value("30" + id)}));
        if (withPicture) row.set("imgUrls", Value::array({Value(server->baseUrl() + "themes/a.png")}));
        return row;
    }
    std::string themeImage() { return UserDefaults::standard()->objectForKey("themImg").stringValue(); }
};

TEST_F(ActivityScreens, TheThemePageReplacesItsFirstPageAndCountsOnlyPagesThatCame) {
    server->answer(ApiType::ThemeActivityList, ScriptedAnswer::envelope(Value::array({theme("1", true, true), theme("2", false, false)})));
    auto page = ThemeActivitiesViewController::init();
    push(page);
    ASSERT_TRUE(until([&] { return page->modelArr.size() == 2; }));
    EXPECT_EQ(themeImage(), server->baseUrl() + "themes/a.png");
    EXPECT_EQ(page->tableView()->numberOfRows(0), 2);
    // The first theme's picture arrives; the second has none and stays empty.
    EXPECT_TRUE(until([&] {
        return !driver->findAll([](const View& v) {
                   auto* picture = dynamic_cast<const ImageView*>(&v);
                   return picture && picture->tag() == 301 && picture->image();
               }).empty();
    }));
    shot("theme_page");

    // A reload of the first page (as after the view was let go) replaces.
    settle();
    const std::size_t opened = requests(ApiType::ThemeActivityList);
    EXPECT_EQ(opened, 1u) << "the opening asks once";
    page->loadAllActivitiesFromNetForAllDonationsViewBannerWithFinishBlock(nullptr);
    ASSERT_TRUE(until([&] { return requests(ApiType::ThemeActivityList) >= opened + 1; }));
    settle();
    EXPECT_EQ(requests(ApiType::ThemeActivityList), opened + 1);
    EXPECT_EQ(page->modelArr.size(), 2u);

    // A failed next page keeps the counter; the one after asks the same page.
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::ThemeActivityList, failure.answer);
        const std::size_t before = requests(ApiType::ThemeActivityList);
        page->getThemeReasonList();
        ASSERT_TRUE(until([&] { return !ProgressOverlay::overlayFor(*page->view()); }));
        EXPECT_EQ(server->requestsOfType(ApiType::ThemeActivityList).at(before).field("sPage"), std::string("2"));
        EXPECT_EQ(page->ReasonPageNum, 1);
        EXPECT_EQ(page->modelArr.size(), 2u);
    }
    server->answerOnce(ApiType::ThemeActivityList, ScriptedAnswer::envelope(Value::array({theme("3", true, false)})));
    page->getThemeReasonList();
    page->getThemeReasonList();  // while the first is out: nothing more
    ASSERT_TRUE(until([&] { return page->modelArr.size() == 3; }));
    EXPECT_EQ(page->ReasonPageNum, 2);
    const auto sent = server->requestsOfType(ApiType::ThemeActivityList).back();
    EXPECT_EQ(sent.field("sPage"), std::string("2"));
    EXPECT_EQ(sent.field("pageSize"), std::string("15"));

    // A first page that fails keeps the list; an empty one clears it and the remembered picture.
    server->answerOnce(ApiType::ThemeActivityList, ScriptedAnswer::drop());
    page->loadAllActivitiesFromNetForAllDonationsViewBannerWithFinishBlock(nullptr);
    settle();
    EXPECT_EQ(page->modelArr.size(), 3u);
    server->answerOnce(ApiType::ThemeActivityList, ScriptedAnswer::envelope(Value::array()));
    bool done = false;
    page->loadAllActivitiesFromNetForAllDonationsViewBannerWithFinishBlock([&](const auto& first) {
        done = true;
        EXPECT_FALSE(first);
    });
    ASSERT_TRUE(until([&] { return done; }));
    EXPECT_TRUE(page->modelArr.empty());
    EXPECT_TRUE(UserDefaults::standard()->objectForKey("themImg").isNil());
}

TEST_F(ActivityScreens, ATapOpensTheThemesActivityOrSaysItHasNone) {
    server->answer(ApiType::ThemeActivityList, ScriptedAnswer::envelope(Value::array({theme("1", true, true), theme("2", false, true)})));
    server->answer(ApiType::CalendarActivityDetail, ScriptedAnswer::envelope(parse(R"({"title":"换书"})")));
    auto page = ThemeActivitiesViewController::init();
    push(page);
    ASSERT_TRUE(until([&] { return page->modelArr.size() == 2; }));
    // A finger on a theme's row.
    const auto tapRow = [&](long row) {
        driver->settle();
        auto cell = page->tableView()->cellForRow(IndexPath{0, row});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(*cell).ok());
        driver->settle();
    };
    tapRow(1);
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "亲，该主题下尚未开通活动，敬请期待!");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    EXPECT_EQ(navigation->topViewController(), page);
    tapRow(0);
    auto detail = std::shared_ptr<CalendarDetailViewController>();
    ASSERT_TRUE(until([&] { return (detail = top<CalendarDetailViewController>()) != nullptr; }));
    EXPECT_EQ(std::dynamic_pointer_cast<ActivitysMOdel>(detail->itemModel)->firstActivityId(), "301");
}

TEST_F(ActivityScreens, TheLegacyHomeOpensTheThemePageItself) {
    server->answer(ApiType::ThemeActivityList, ScriptedAnswer::envelope(Value::array({theme("1", true, true), theme("2", false, true)})));
    server->answer(ApiType::CalendarActivityDetail, ScriptedAnswer::envelope(parse(R"({"title":"换书"})")));
    // The page the home keeps is the theme list, not an empty titled screen.
    std::shared_ptr<ViewController> opened = std::make_shared<HomeViewController>()->allActivitiesVC();
    auto page = std::dynamic_pointer_cast<ThemeActivitiesViewController>(opened);
    ASSERT_TRUE(page);
    push(page);
    ASSERT_TRUE(until([&] { return requests(ApiType::ThemeActivityList) == 1 && page->tableView()->numberOfRows(0) == 2; }));
    auto row = scrollTableToRow(*page->tableView(), IndexPath{0, 1});
    ASSERT_TRUE(row);
    ASSERT_TRUE(driver->tap(*row).ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "亲，该主题下尚未开通活动，敬请期待!");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    row = scrollTableToRow(*page->tableView(), IndexPath{0, 0});
    ASSERT_TRUE(row);
    ASSERT_TRUE(driver->tap(*row).ok());
    ASSERT_TRUE(until([&] { return top<CalendarDetailViewController>() != nullptr; }));
}

TEST_F(ActivityScreens, TheReasonCountsDownAndCutsAtFiveHundred) {
    auto activity = ActivitysMOdel::withActivityId("301");
    activity->title = "春日换书会";
    auto reason = CalendarApplyReasonVC::initWithDonationItem(activity);
    EXPECT_EQ(activity->itemCreateType, 11);
    push(reason);
    EXPECT_TRUE(driver->showsText("我要申请:春日换书会"));
    EXPECT_EQ(reason->reminingCountLabel()->text(), "500");
    struct Case {
        std::size_t length;
        const char* counter;
        bool red;
    };
    const Case cases[] = {{490, "10", false}, {491, "9", true}, {500, "请限制长度在500字以内哦", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ASSERT_TRUE(test::retype(*driver, *reason->placeHolderTextView(), std::string(c.length, 'x')));
        EXPECT_EQ(reason->reminingCountLabel()->text(), c.counter);
        EXPECT_EQ(reason->reminingCountLabel()->textColor() == Color::red(), c.red);
    }
    // Typed past the limit: cut on a whole character, told only on the Chinese keyboard.
    for (const char* language : {"zh-Hans", "en-US"}) {
        SCOPED_TRACE(language);
        Keyboard::shared()->setInputLanguage(language);
        ASSERT_TRUE(test::retype(*driver, *reason->placeHolderTextView(), std::string(499, 'y')));
        ASSERT_TRUE(driving::typeText("好😀").ok());
        driver->settle();
        EXPECT_EQ(reason->placeHolderTextView()->text(), std::string(499, 'y') + "好");
        EXPECT_EQ(driver->showsText("请限制字符在500字以内"), std::string(language) == "zh-Hans");
        driver->advance(1);
    }
    shot("apply_reason");
    // Over the limit (set from outside: typing cannot get there) "下一步" refuses; an empty reason goes on.
    reason->placeHolderTextView()->setText(std::string(501, 'z'));
    ASSERT_TRUE(driver->tap("下一步").ok());
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "已超过500个字！");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    ASSERT_TRUE(test::retype(*driver, *reason->placeHolderTextView(), ""));
    ASSERT_TRUE(driver->tap("下一步").ok());
    auto address = std::shared_ptr<CalendarReciveAddressVC>();
    ASSERT_TRUE(until([&] { return (address = top<CalendarReciveAddressVC>()) != nullptr; }));
    EXPECT_EQ(address->seasonStr, "");
    EXPECT_EQ(address->activityModel, activity);
}

TEST_F(ActivityScreens, TheActivityShareReasonShowsNextOnlyWithAReasonAndHandsOver) {
    auto share = DonationModel::init();
    share->title = "手工编织围巾";
    auto reason = ActivitysReleaseApplyReasonVC::initWithDonationItem(share);
    reason->shareId = "2003";
    reason->templateId = "7001";
    reason->reqPutUrl = "http://x/diy.html";
    reason->reqRedirectStatus = "1";
    EXPECT_EQ(share->itemCreateType, 11);
    push(reason);
    EXPECT_TRUE(driver->showsText("我要申请:手工编织围巾"));
    EXPECT_EQ(reason->reminingCountLabel()->text(), "500");
    EXPECT_FALSE(reason->navigationItem()->rightBarButtonItem());
    const auto tapped = driver->tap(*reason->placeHolderTextView());
    ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    ASSERT_TRUE(driving::typeText("想").ok());
    driver->settle();
    EXPECT_EQ(reason->reminingCountLabel()->text(), "499");
    EXPECT_TRUE(reason->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(driving::pressBackspace().ok());
    driver->settle();
    EXPECT_FALSE(reason->navigationItem()->rightBarButtonItem());
    ASSERT_TRUE(test::retype(*driver, *reason->placeHolderTextView(), std::string(500, 'w')));
    EXPECT_EQ(reason->reminingCountLabel()->text(), "已超过500字");
    ASSERT_TRUE(test::retype(*driver, *reason->placeHolderTextView(), "想给孩子围"));
    ASSERT_TRUE(driver->tap("下一步").ok());
    std::shared_ptr<DIYShareReceiverInfoVC> form;
    ASSERT_TRUE(until([&] { return (form = top<DIYShareReceiverInfoVC>()) != nullptr; }));
    EXPECT_EQ(form->title(), "收件信息") << "the bar keeps the form's own title";
    EXPECT_EQ(form->titleStr, "手工编织围巾") << "the share's title names the alerts";
    EXPECT_EQ(form->shareId, "2003");
    EXPECT_EQ(form->templateId, "7001");
    EXPECT_EQ(form->reqPutUrl, "http://x/diy.html");
    EXPECT_EQ(form->reqRedirectStatus, "1");
    EXPECT_TRUE(form->confirmBlock != nullptr);
}

class ActivityApplication : public ActivityScreens {
  protected:
    std::shared_ptr<ItemAddressModel> region() {
        auto r = std::make_shared<ItemAddressModel>();
        r->provinceId = "31";
        r->provinceName = "上海市";
        r->cityId = "3101";
        r->cityName = "上海市";
        r->districtId = "310104";
        r->districtName = "徐汇区";
        return r;
    }
    std::shared_ptr<CalendarReciveAddressVC> form(const std::string& reason = "想带孩子参加") {
        auto f = CalendarReciveAddressVC::initWithNibName("CalendarReciveAddressVC");
        f->seasonStr = reason;
        f->activityModel = ActivitysMOdel::withActivityId("301");
        push(f);
        return f;
    }
    // The finger fills the form; the region comes from the region chooser, tested with the addresses.
    void fill(const std::shared_ptr<CalendarReciveAddressVC>& f) {
        ASSERT_TRUE(test::retype(*driver, *f->nameField, "小林"));
        ASSERT_TRUE(test::retype(*driver, *f->phoneField, "13800000000"));
        f->showRegion(region());
        ASSERT_TRUE(test::retype(*driver, *f->placeHolderTextView, "漕溪北路88号"));
    }
    // The finger on the form's done button.
    void tapDone(CalendarReciveAddressVC& f) {
        auto done = driving::rightBarControl(*f.navigationItem());
        ASSERT_TRUE(done);
        ASSERT_TRUE(driver->tap(*done).ok());
    }
};

TEST_F(ActivityApplication, TheChecksInOrder) {
    auto f = form();
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* tip;
    };
    const Case cases[] = {
        {"no name", [&] { ASSERT_TRUE(test::retype(*driver, *f->nameField, "")); }, "请输入收件人姓名"},
        {"eleven characters",
         [&] { ASSERT_TRUE(test::retype(*driver, *f->nameField, "一二三四五六七八九十一")); },
         "收件人姓名长度不能超过10"},
        {"a bad phone", [&] { ASSERT_TRUE(test::retype(*driver, *f->phoneField, "12345")); },
         "请输入正确的手机号"},
        {"no region", [&] { f->showRegion(nullptr); }, "请选择收件人地址"},
        {"no detail", [&] { ASSERT_TRUE(test::retype(*driver, *f->placeHolderTextView, "")); },
         "请输入详细地址"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(f);
        c.change();
        tapDone(*f);
        driver->settle();
        EXPECT_TRUE(driver->showsText(c.tip));
        driver->advance(2);
    }
    EXPECT_EQ(requests(ApiType::ApplyCalendarActivity), 0u);
    // Ten characters are a name: the application goes.
    fill(f);
    ASSERT_TRUE(test::retype(*driver, *f->nameField, "一二三四五六七八九十"));
    tapDone(*f);
    ASSERT_TRUE(until([&] { return requests(ApiType::ApplyCalendarActivity) == 1u; }));
    EXPECT_EQ(server->requestsOfType(ApiType::ApplyCalendarActivity).back().field("name"),
              std::string("一二三四五六七八九十"));
}

TEST_F(ActivityApplication, ThirteenKeysAndBackToTheDetailOnTheStack) {
    server->answer(ApiType::ApplyCalendarActivity, ScriptedAnswer::envelope(Value::dictionary(), 1, "申请成功，请等待审核"));
    server->answer(ApiType::CalendarActivityDetail, ScriptedAnswer::envelope(parse(R"({"title":"换书"})")));
    struct Case {
        const char* name;
        bool detailOnTop;  // root → detail → reason → address, else root → theme page → detail → reason → address
    };
    for (const Case& c : {Case{"the detail above the root", true}, Case{"the detail under a theme page", false}}) {
        SCOPED_TRACE(c.name);
        auto detail = CalendarDetailViewController::initWithItemModel(ActivitysMOdel::withActivityId("301"));
        if (!c.detailOnTop) navigation->pushViewController(std::make_shared<ViewController>(), false);
        navigation->pushViewController(detail, false);
        navigation->pushViewController(CalendarApplyReasonVC::initWithDonationItem(detail->itemModel), false);
        auto f = form();
        fill(f);
        // A region whose district is written by hand goes as empty district texts.
        auto manual = region();
        manual->districtId = "";
        manual->districtName = "";
        f->showRegion(manual);
        EXPECT_EQ(f->regionField->text(), " 上海市上海市");
        // A second tap while it is out: nothing.
        ASSERT_TRUE(
            driving::tapTwiceInOneTurn(*driver, *driving::rightBarControl(*f->navigationItem())).ok());
        ASSERT_TRUE(until([&] { return navigation->topViewController() == detail; }));
        EXPECT_EQ(requests(ApiType::ApplyCalendarActivity), c.detailOnTop ? 1u : 2u);
        const auto sent = server->requestsOfType(ApiType::ApplyCalendarActivity).back();
        const std::vector<std::pair<const char*, const char*>> keys = {
            {"userId", "10001"},     {"ticket", "T-10001"},     {"activityId", "301"},   {"reason", "想带孩子参加"},
            {"provinceId", "31"},    {"provinceName", "上海市"}, {"cityId", "3101"},      {"cityName", "上海市"},
            {"districtId", ""},      {"districtName", ""},      {"address", "漕溪北路88号"}, {"tel", "13800000000"},
            {"name", "小林"}};
        for (const auto& [key, value] : keys) EXPECT_EQ(sent.field(key), std::string(value)) << key;
        EXPECT_EQ(detail->refreshRequests, 1);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(driving::topAlert()->message(), "申请成功，请等待审核");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        navigation->popToRootViewControllerAnimated(false);
        driver->advance(1);
    }
    // Without a detail on the stack: the screen above the root.
    auto other = std::make_shared<ViewController>();
    navigation->pushViewController(other, false);
    navigation->pushViewController(std::make_shared<ViewController>(), false);
    auto f = form();
    fill(f);
    tapDone(*f);
    ASSERT_TRUE(until([&] { return navigation->topViewController() == other; }));
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
}

TEST_F(ActivityApplication, AFailedApplicationSaysSoAndKeepsTheForm) {
    auto f = form();
    fill(f);
    shot("apply_address");
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        server->answerOnce(ApiType::ApplyCalendarActivity, failure.answer);
        tapDone(*f);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(driving::topAlert()->message(), "申请失败");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
        EXPECT_EQ(navigation->topViewController(), f);
        EXPECT_EQ(f->nameField->text(), "小林");
        EXPECT_FALSE(ProgressOverlay::overlayFor(*f->view()));
    }
}

}  // namespace
}  // namespace kv

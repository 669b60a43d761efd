// The theme page and the calendar application against the loopback service,
// through the finger: the theme list as its opener shows it (pages pulled up
// and counted only when they come, one at a time, a pull-down asking nothing,
// the first page again when the page is rebuilt, the picture remembered,
// themes without activities), the reason reached from the detail's "立即申请"
// (its counter and cut as typed), the DIY share's reason reached from the
// share's page, and the address form after the reason: its checks in order with the
// region from the drawn picker (or never picked), the thirteen keys, one
// application for two taps, the way back to the detail, and the failures.
#include <gtest/gtest.h>

#include <algorithm>

#include "../../../support/DoubleTaps.h"
#include "../../../support/FingerSending.h"
#include "../../../support/TypingEnds.h"
#include "Activities/ActivitysMOdel.h"
#include "Activities/CalendarApplication.h"
#include "Activities/CalendarDetailViewController.h"
#include "Activities/DIYActivitysShareDetailVC.h"
#include "Activities/ThemeActivitiesViewController.h"
#include "Addresses/DIYShareReceiverInfoVC.h"
#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/ScreenRegistry.h"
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
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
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
        server->answer(ApiType::CalendarActivityDetail, ScriptedAnswer::envelope(parse(R"({"title":"换书"})")));
    }
    Value theme(const std::string& id, bool withActivities, bool withPicture) {
        Value row = Value::dictionary({{"themeId", id}, {"title", "主题" + id}});
        if (withActivities) row.set("activityIds", Value::array({Value("30" + id)}));
        if (withPicture) row.set("imgUrls", Value::array({Value(server->baseUrl() + "themes/a.png")}));
        return row;
    }
    // Themes first..last, each with an activity; the second has no picture.
    Value themes(int first, int last) {
        Value rows = Value::array();
        for (int id = first; id <= last; ++id) rows.append(theme(std::to_string(id), true, id != 2));
        return rows;
    }
    // The answer to the page the request names, whenever it comes.
    void answerPage(const std::string& sPage, ScriptedAnswer answer) {
        server->answerWhere(ApiType::ThemeActivityList, {{"sPage", sPage}}, std::move(answer));
    }
    std::string themeImage() { return UserDefaults::standard()->objectForKey("themImg").stringValue(); }
    // The theme page as the app opens it (nothing drawn links to it): the
    // screen opener pushes the page the home keeps.
    std::shared_ptr<ThemeActivitiesViewController> openThemePage() {
        auto opened = ScreenRegistry::shared().make("ThemeActivitiesViewController", ScreenArguments());
        EXPECT_TRUE(opened);
        if (!opened) return nullptr;
        auto page = std::dynamic_pointer_cast<ThemeActivitiesViewController>(opened->controller);
        EXPECT_EQ(page, HomeViewController::sharedHomePageViewController()->allActivitiesVC());
        push(opened->controller);
        return page;
    }
    // The rows the page's table draws.
    static long rowsShown(ThemeActivitiesViewController& page) { return page.tableView()->numberOfRows(0); }
    static std::shared_ptr<ImageView> pictureOf(TableViewCell& row) {
        return std::dynamic_pointer_cast<ImageView>(row.contentView()->viewWithTag(301));
    }
    // Theme pictures on screen now.
    std::size_t picturesShown() {
        driver->settle();
        return driver->findAll([](const View& v) {
                          auto* picture = dynamic_cast<const ImageView*>(&v);
                          return picture && picture->tag() == 301 && picture->image();
                      }).size();
    }
    // A finger on a theme's row.
    void tapTheme(ThemeActivitiesViewController& page, long row) {
        driver->settle();
        auto cell = scrollTableToRow(*page.tableView(), IndexPath{0, row});
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(*cell).ok());
        driver->settle();
    }
    // The first theme's detail opened over the page, a memory warning letting
    // the hidden page's view go, and the bar's back button: the page builds
    // its view again.
    ::testing::AssertionResult rebuildBehindADetail(ThemeActivitiesViewController& page) {
        tapTheme(page, 0);
        if (!until([&] { return top<CalendarDetailViewController>() != nullptr; }))
            return ::testing::AssertionFailure() << "no detail opened";
        if (!answered()) return ::testing::AssertionFailure() << "the detail's requests unanswered";
        ViewController::broadcastMemoryWarning();  // as the system sends it to every screen
        if (page.isViewLoaded()) return ::testing::AssertionFailure() << "the page kept its view";
        auto back = navigation->navigationBar()->backButton();
        if (!back || !driver->tap(*back).ok()) return ::testing::AssertionFailure() << "no back button";
        if (!until([&] { return navigation->topViewController().get() == &page; }))
            return ::testing::AssertionFailure() << "not back on the page";
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ActivityScreens, TheThemePageReplacesItsFirstPageAndCountsOnlyPagesThatCame) {
    answerPage("1", ScriptedAnswer::envelope(themes(1, 4)));
    auto page = openThemePage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(until([&] { return rowsShown(*page) == 4; }));
    EXPECT_EQ(themeImage(), server->baseUrl() + "themes/a.png");
    // The pictures arrive in the rows; the second theme has none and its row stays empty.
    EXPECT_TRUE(until([&] { return picturesShown() >= 2; }));
    auto second = scrollTableToRow(*page->tableView(), IndexPath{0, 1});
    ASSERT_TRUE(second);
    EXPECT_FALSE(pictureOf(*second)->image());
    scrollTableToRow(*page->tableView(), IndexPath{0, 0}, TableViewScrollPosition::Top);
    shot("theme_page");
    settle();
    EXPECT_EQ(requests(ApiType::ThemeActivityList), 1u) << "the opening asks once";

    // A pull-down only redraws: it asks nothing and keeps the rows.
    ASSERT_TRUE(pullDownList(*page->tableView()));
    settle();
    EXPECT_EQ(requests(ApiType::ThemeActivityList), 1u);
    EXPECT_EQ(rowsShown(*page), 4);

    // The page rebuilt after its view was let go asks the first page again, which replaces.
    answerPage("1", ScriptedAnswer::envelope(themes(1, 4)));
    ASSERT_TRUE(rebuildBehindADetail(*page));
    ASSERT_TRUE(until([&] { return requests(ApiType::ThemeActivityList) == 2; }));
    settle();
    EXPECT_EQ(server->requestsOfType(ApiType::ThemeActivityList).back().field("sPage"), std::string("1"));
    EXPECT_EQ(rowsShown(*page), 4) << "no theme twice";
    EXPECT_TRUE(until([&] { return picturesShown() >= 2; })) << "the rebuilt page draws its rows";

    // A next page that fails keeps the rows; the pull after it asks the same page.
    for (const auto& failure : test::failures()) {
        SCOPED_TRACE(failure.name);
        answerPage("2", failure.answer);
        const std::size_t before = requests(ApiType::ThemeActivityList);
        ASSERT_TRUE(pullUpList(*page->tableView())) << "four themes fill more than the screen";
        ASSERT_TRUE(until([&] { return requests(ApiType::ThemeActivityList) == before + 1; }));
        ASSERT_TRUE(answered());
        ASSERT_TRUE(until([&] { return !ProgressOverlay::overlayFor(*page->view()); }));
        EXPECT_EQ(server->requestsOfType(ApiType::ThemeActivityList).at(before).field("sPage"), std::string("2"));
        EXPECT_EQ(rowsShown(*page), 4);
    }

    // Pulled up again while page 2 waits at the server: the overlay takes the
    // finger and nothing more is asked; the page comes once, and the next pull asks page 3.
    const std::size_t before = requests(ApiType::ThemeActivityList);
    auto gate = std::make_shared<test::AnswerGate>();
    answerPage("2", ScriptedAnswer::envelope(themes(5, 6)).heldBy(gate));
    ASSERT_TRUE(pullUpList(*page->tableView()));
    ASSERT_TRUE(until([&] { return gate->held() == 1; }));
    pullUpList(*page->tableView());
    driver->settle();
    EXPECT_EQ(requests(ApiType::ThemeActivityList), before + 1) << "one page on its way at a time";
    gate->open();
    ASSERT_TRUE(until([&] { return rowsShown(*page) == 6; }));
    ASSERT_TRUE(answered());
    driver->settle();
    EXPECT_EQ(requests(ApiType::ThemeActivityList), before + 1);
    const auto sent = server->requestsOfType(ApiType::ThemeActivityList).back();
    EXPECT_EQ(sent.field("sPage"), std::string("2"));
    EXPECT_EQ(sent.field("pageSize"), std::string("15"));
    auto last = scrollTableToRow(*page->tableView(), IndexPath{0, 5});
    ASSERT_TRUE(last);
    EXPECT_TRUE(until([&] { return pictureOf(*last)->image() != nullptr; })) << "the new rows draw their pictures";
    answerPage("3", ScriptedAnswer::envelope(Value::array()));
    ASSERT_TRUE(pullUpList(*page->tableView()));
    ASSERT_TRUE(until([&] { return requests(ApiType::ThemeActivityList) == before + 2; }));
    ASSERT_TRUE(answered());
    EXPECT_EQ(server->requestsOfType(ApiType::ThemeActivityList).back().field("sPage"), std::string("3"));
    EXPECT_EQ(rowsShown(*page), 6);

    // A first page that fails keeps the rows; an empty one clears them and the remembered picture.
    answerPage("1", ScriptedAnswer::drop());
    ASSERT_TRUE(rebuildBehindADetail(*page));
    ASSERT_TRUE(until([&] { return requests(ApiType::ThemeActivityList) == before + 3; }));
    ASSERT_TRUE(answered());
    driver->settle();
    EXPECT_EQ(rowsShown(*page), 6);
    EXPECT_EQ(themeImage(), server->baseUrl() + "themes/a.png");
    answerPage("1", ScriptedAnswer::envelope(Value::array()));
    ASSERT_TRUE(rebuildBehindADetail(*page));
    ASSERT_TRUE(until([&] { return requests(ApiType::ThemeActivityList) == before + 4; }));
    ASSERT_TRUE(until([&] { return rowsShown(*page) == 0; }));
    EXPECT_EQ(picturesShown(), 0u);
    EXPECT_TRUE(UserDefaults::standard()->objectForKey("themImg").isNil());
}

TEST_F(ActivityScreens, ATapOpensTheThemesActivityOrSaysItHasNone) {
    answerPage("1", ScriptedAnswer::envelope(Value::array({theme("1", true, true), theme("2", false, true)})));
    auto page = openThemePage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(until([&] { return rowsShown(*page) == 2; }));
    tapTheme(*page, 1);
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    EXPECT_EQ(driving::topAlert()->message(), "亲，该主题下尚未开通活动，敬请期待!");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    EXPECT_EQ(navigation->topViewController(), page);
    tapTheme(*page, 0);
    auto detail = std::shared_ptr<CalendarDetailViewController>();
    ASSERT_TRUE(until([&] { return (detail = top<CalendarDetailViewController>()) != nullptr; }));
    EXPECT_EQ(std::dynamic_pointer_cast<ActivitysMOdel>(detail->itemModel)->firstActivityId(), "301");
}

TEST_F(ActivityScreens, TheActivityShareReasonShowsNextOnlyWithAReasonAndHandsOver) {
    std::shared_ptr<DonationModel> share;
    reachShareReason(&share);
    auto reason = top<ActivitysReleaseApplyReasonVC>();
    ASSERT_TRUE(reason);
    EXPECT_EQ(share->itemCreateType, 11);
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
    void SetUp() override {
        ActivityScreens::SetUp();
        // The activity takes applications: its detail offers "立即申请".
        server->answer(ApiType::CalendarActivityDetail,
                       ScriptedAnswer::envelope(parse(R"({"activityId":"301","title":"春日换书会","state":2,
                           "isApplication":"true","remainCount":14,"imgUrls":[],"commentCount":"0"})")));
    }
    // The detail as the theme page's first row opens it.
    std::shared_ptr<CalendarDetailViewController> detailFromThemePage() {
        answerPage("1", ScriptedAnswer::envelope(themes(1, 1)));
        auto page = openThemePage();
        EXPECT_TRUE(page && until([&] { return rowsShown(*page) == 1; }));
        if (!page) return nullptr;
        tapTheme(*page, 0);
        std::shared_ptr<CalendarDetailViewController> detail;
        EXPECT_TRUE(until([&] { return (detail = top<CalendarDetailViewController>()) != nullptr; }));
        return detail;
    }
    // The detail as a template, the splash or a theme link opens it, right above the root.
    std::shared_ptr<CalendarDetailViewController> detailOpenedDirectly() {
        auto opened = ScreenRegistry::shared().make("CalendarDetailViewController", ScreenArguments(std::vector<std::pair<std::string, std::string>>{{"id", "301"}}));
        EXPECT_TRUE(opened);
        if (!opened) return nullptr;
        push(opened->controller);
        return std::dynamic_pointer_cast<CalendarDetailViewController>(opened->controller);
    }
    // From the detail as a member applies: "立即申请", "继续申请" on the card: the reason step.
    std::shared_ptr<CalendarApplyReasonVC> reasonFrom(CalendarDetailViewController& detail) {
        EXPECT_TRUE(until([&] { return detail.actionButton->currentTitle() == "立即申请" && detail.actionButton->isEnabled(); }));
        EXPECT_TRUE(driver->tap(*detail.actionButton).ok());
        std::shared_ptr<View> onward;
        EXPECT_TRUE(until([&] { return (onward = driver->findByAccessibilityLabel("继续申请")) != nullptr; }));
        if (!onward || !driver->tap(*onward).ok()) return nullptr;
        std::shared_ptr<CalendarApplyReasonVC> step;
        EXPECT_TRUE(until([&] { return (step = top<CalendarApplyReasonVC>()) != nullptr; }));
        return step;
    }
    // Then the reason typed and "下一步": the address form.
    std::shared_ptr<CalendarReciveAddressVC> applyFrom(CalendarDetailViewController& detail,
                                                       const std::string& reason = "想带孩子参加") {
        auto step = reasonFrom(detail);
        if (!step) return nullptr;
        EXPECT_TRUE(test::retype(*driver, *step->placeHolderTextView(), reason));
        EXPECT_TRUE(driver->tap("下一步").ok());
        std::shared_ptr<CalendarReciveAddressVC> form;
        EXPECT_TRUE(until([&] { return (form = top<CalendarReciveAddressVC>()) != nullptr; }));
        return form;
    }
    std::shared_ptr<CalendarReciveAddressVC> form() {
        auto detail = detailFromThemePage();
        return detail ? applyFrom(*detail) : nullptr;
    }
    // The finger fills the form: name, phone, detail typed, 浙江 杭州 西湖区 picked.
    void fill(CalendarReciveAddressVC& f) { fillReceiverForm(f, "漕溪北路88号"); }
    // The region picked with the district written by hand: 浙江, 杭州, then
    // the district list's last line, dragged into sight.
    void pickDistrictByHand(CalendarReciveAddressVC& f) {
        ASSERT_TRUE(tapMiddleOf(*f.regionField).ok());
        driver->settle();
        pickRegion({"浙江", "杭州"});
        auto picker = std::dynamic_pointer_cast<NavigationController>(f.presentedViewController());
        ASSERT_TRUE(picker);
        auto districts = std::dynamic_pointer_cast<DeliverAddressPickViewController>(picker->topViewController());
        ASSERT_TRUE(districts);
        test::pullList(*driver, *districts->mainTableView(), true);  // a short list shows the line already
        pickRegion({"没有您想找的区域？快去手动填写吧"});
        ASSERT_TRUE(until([&] { return !f.presentedViewController(); }));
        EXPECT_EQ(f.regionField->text(), " 浙江杭州");
    }
    // The finger on the form's done button.
    void tapDone(CalendarReciveAddressVC& f) {
        auto done = driving::rightBarControl(*f.navigationItem());
        ASSERT_TRUE(done);
        ASSERT_TRUE(driver->tap(*done).ok());
    }
};

TEST_F(ActivityApplication, TheReasonCountsDownAndCutsAtFiveHundred) {
    auto detail = detailFromThemePage();
    ASSERT_TRUE(detail);
    auto reason = reasonFrom(*detail);
    ASSERT_TRUE(reason);
    EXPECT_TRUE(driver->showsText("我要申请:春日换书会"));
    EXPECT_TRUE(driver->showsText("500"));
    const auto field = reason->placeHolderTextView();
    ASSERT_TRUE(driver->tap(*field).ok());
    // Typed on, key by key: the counter drawn under the text, red over the
    // last ten; past 500 the text is cut on a whole character (an emoji is
    // two units, a half of it never stays), told only on the Chinese keyboard.
    const std::string full = "请限制长度在500字以内哦";
    // A reason as "<count>x" and what follows the run of x, to read in a failure.
    const auto brief = [](const std::string& text) {
        const std::size_t run = std::min(text.find_first_not_of('x'), text.size());
        return std::to_string(run) + "x" + text.substr(run);
    };
    struct Case {
        const char* language;
        std::string typed;
        const char* kept;
        std::string counter;
        bool red;
        bool told;
    };
    const Case cases[] = {
        {"en-US", std::string(490, 'x'), "490x", "10", false, false},
        {"en-US", "x", "491x", "9", true, false},
        {"en-US", std::string(8, 'x'), "499x", "1", true, false},
        {"en-US", "😀", "499x", "1", true, false},
        {"en-US", "好", "499x好", full, true, false},
        {"en-US", "好", "499x好", full, true, false},
        {"zh-Hans", "😀", "499x好", full, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 8) + " on " + c.language);
        Keyboard::shared()->setInputLanguage(c.language);
        driver->markTips();
        ASSERT_TRUE(test::writeOnKeys(*driver, c.typed));
        EXPECT_EQ(brief(field->text()), c.kept);
        EXPECT_TRUE(driver->showsText(c.counter)) << "the counter drawn: " << reason->reminingCountLabel()->text();
        EXPECT_EQ(reason->reminingCountLabel()->textColor() == Color::red(), c.red);
        EXPECT_EQ(driver->sawTip("请限制字符在500字以内"), c.told);
        driver->advance(1);
    }
    shot("apply_reason");
    // The tip put the keyboard away. A pinyin composition still open over the
    // limit when "下一步" is tapped is committed and cut: the form gets 500.
    ASSERT_TRUE(driver->tap(*field).ok());
    ASSERT_TRUE(driving::pressBackspace().ok());
    driver->settle();
    EXPECT_TRUE(driver->showsText("1"));
    ASSERT_TRUE(driving::typeMarked("hao").ok());
    driver->settle();
    EXPECT_EQ(brief(field->text()), "499xhao") << "no cut while composing";
    driver->markTips();
    ASSERT_TRUE(driver->tap("下一步").ok());
    auto f = std::shared_ptr<CalendarReciveAddressVC>();
    ASSERT_TRUE(until([&] { return (f = top<CalendarReciveAddressVC>()) != nullptr; }));
    EXPECT_TRUE(driver->sawTip("请限制字符在500字以内"));
    fill(*f);
    tapDone(*f);
    ASSERT_TRUE(until([&] { return requests(ApiType::ApplyCalendarActivity) == 1u; }));
    const auto sent = server->requestsOfType(ApiType::ApplyCalendarActivity).back().field("reason");
    ASSERT_TRUE(sent);
    EXPECT_EQ(brief(*sent), "499xh");
}

TEST_F(ActivityApplication, TheChecksInOrder) {
    auto f = form();
    ASSERT_TRUE(f);
    struct Case {
        const char* name;
        bool regionPicked;  // the cases without come first: a picked region cannot be taken back
        const char* person;
        const char* phone;
        const char* detail;
        const char* tip;
    };
    const Case cases[] = {
        {"never picked a region", false, "小林", "13800000000", "漕溪北路88号", "请选择收件人地址"},
        {"no region, no detail", false, "小林", "13800000000", "", "请选择收件人地址"},
        {"a bad phone, no region", false, "小林", "12345", "漕溪北路88号", "请输入正确的手机号"},
        {"no name", true, "", "13800000000", "漕溪北路88号", "请输入收件人姓名"},
        {"eleven characters", true, "一二三四五六七八九十一", "13800000000", "漕溪北路88号", "收件人姓名长度不能超过10"},
        {"a bad phone", true, "小林", "12345", "漕溪北路88号", "请输入正确的手机号"},
        {"no detail", true, "小林", "13800000000", "", "请输入详细地址"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.regionPicked && f->regionField->text().empty()) fill(*f);
        retype(*f->nameField, c.person);
        retype(*f->phoneField, c.phone);
        retype(*f->placeHolderTextView, c.detail);
        expectRefusedWith(*f, c.tip, ApiType::ApplyCalendarActivity);
    }
    // Ten characters are a name: the application goes.
    retype(*f->placeHolderTextView, "漕溪北路88号");
    retype(*f->nameField, "一二三四五六七八九十");
    tapDone(*f);
    ASSERT_TRUE(until([&] { return requests(ApiType::ApplyCalendarActivity) == 1u; }));
    EXPECT_EQ(server->requestsOfType(ApiType::ApplyCalendarActivity).back().field("name"),
              std::string("一二三四五六七八九十"));
}

// The form's done tapped twice 0.15 s apart, with the answer held past both
// taps and with it arriving between them: one application, one alert, the
// member back on the detail. With a refusal between them: one application,
// one alert, the form kept.
// The street is one line: its drawn return key ends the typing and writes no
// line break, so the application carries the street as one line.
TEST_F(ActivityApplication, TheStreetsReturnEndsTypingAndAddsNoLineBreak) {
    auto f = form();
    ASSERT_TRUE(f);
    fill(*f);
    ASSERT_TRUE(tapMiddleOf(*f->placeHolderTextView).ok());
    driver->settle();
    ASSERT_TRUE(f->placeHolderTextView->isFirstResponder());
    ASSERT_TRUE(test::tapKeys(*driver, "ab"));
    ASSERT_TRUE(test::pressDrawnReturn(*driver, f->placeHolderTextView.get()));
    driver->settle();
    EXPECT_FALSE(Keyboard::shared()->isVisible()) << "the return key left the keys up";
    const std::string street = f->placeHolderTextView->text();
    EXPECT_EQ(street.find('\n'), std::string::npos) << street;
    EXPECT_NE(street.find("ab"), std::string::npos) << street;
    tapDone(*f);
    ASSERT_TRUE(until([&] { return requests(ApiType::ApplyCalendarActivity) == 1u; }));
    EXPECT_EQ(server->requestsOfType(ApiType::ApplyCalendarActivity).back().field("address"), street);
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
}

TEST_F(ActivityApplication, TheDoneTappedTwiceAppliesOnce) {
    for (const test::AnswerTiming timing : test::kEveryTiming) {
        SCOPED_TRACE(test::describe(timing));
        auto detail = detailOpenedDirectly();
        ASSERT_TRUE(detail);
        auto f = applyFrom(*detail);
        ASSERT_TRUE(f);
        fill(*f);
        const std::size_t before = requests(ApiType::ApplyCalendarActivity);
        auto gate = std::make_shared<test::AnswerGate>();
        server->answerOnce(ApiType::ApplyCalendarActivity,
                           test::heldAnswer(timing, ScriptedAnswer::envelope(Value::dictionary(), 1, "申请成功，请等待审核"),
                                            ScriptedAnswer::envelope(Value::dictionary(), 0, "名额已满"), gate));
        auto done = driving::rightBarControl(*f->navigationItem());
        ASSERT_TRUE(done);
        const std::uint64_t tips = tip_log::mark();
        ASSERT_TRUE(test::doubleTap(*driver, *done, *gate, timing));
        gate->open();
        if (test::refusedBetween(timing)) {
            ASSERT_TRUE(test::waitForAnswers());
            driver->advance(1);
            driver->settle();
            EXPECT_EQ(requests(ApiType::ApplyCalendarActivity), before + 1) << "one application for a double tap";
            EXPECT_EQ(test::toldSince(tips, "名额已满"), 1u) << "the refusal told once";
            EXPECT_EQ(navigation->topViewController(), f) << "the form kept";
            while (!AlertView::visibleAlerts().empty())
                if (!driving::pressAlertButtonAtIndex(*driver, 0).ok()) break;
            navigation->popToRootViewControllerAnimated(false);
            driver->advance(1);
            continue;
        }
        ASSERT_TRUE(until([&] { return navigation->topViewController() == detail; }));
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        driver->advance(1);
        driver->settle();
        EXPECT_EQ(requests(ApiType::ApplyCalendarActivity), before + 1) << "one application for a double tap";
        EXPECT_EQ(server->requestsOfType(ApiType::ApplyCalendarActivity).back().field("activityId"), std::string("301"));
        EXPECT_EQ(AlertView::visibleAlerts().size(), 1u) << "told once";
        EXPECT_EQ(navigation->topViewController(), detail);
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        navigation->popToRootViewControllerAnimated(false);
        driver->advance(1);
    }
}

TEST_F(ActivityApplication, ThirteenKeysAndBackToTheDetailOnTheStack) {
    server->answer(ApiType::ApplyCalendarActivity, ScriptedAnswer::envelope(Value::dictionary(), 1, "申请成功，请等待审核"));
    struct Case {
        const char* name;
        bool underThemePage;  // root → theme page → detail, else root → detail
        bool districtByHand;  // the picker's "written by hand" line: empty district texts
        const char* districtId;
        const char* districtName;
    };
    const Case cases[] = {{"the detail above the root, 西湖区 picked", false, false, "330106", "西湖区"},
                          {"the detail under the theme page, the district by hand", true, true, "", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto detail = c.underThemePage ? detailFromThemePage() : detailOpenedDirectly();
        ASSERT_TRUE(detail);
        auto f = applyFrom(*detail);
        ASSERT_TRUE(f);
        fill(*f);
        if (c.districtByHand) pickDistrictByHand(*f);
        // A second tap while the application is out: nothing.
        const std::size_t before = requests(ApiType::ApplyCalendarActivity);
        auto gate = holdNextAnswer(ApiType::ApplyCalendarActivity,
                                   ScriptedAnswer::envelope(Value::dictionary(), 1, "申请成功，请等待审核"));
        tapDone(*f);
        ASSERT_TRUE(until([&] { return gate->held() == 1; }));
        auto done = driving::rightBarControl(*f->navigationItem());
        ASSERT_TRUE(done);
        ASSERT_TRUE(driver->tapNow(*done).ok());
        driver->settle();
        gate->open();
        ASSERT_TRUE(until([&] { return navigation->topViewController() == detail; }));
        ASSERT_TRUE(answered());
        EXPECT_EQ(requests(ApiType::ApplyCalendarActivity), before + 1);
        const auto sent = server->requestsOfType(ApiType::ApplyCalendarActivity).back();
        const std::vector<std::pair<const char*, const char*>> keys = {
            {"userId", "10001"},     {"ticket", "T-10001"},       {"activityId", "301"},   {"reason", "想带孩子参加"},
            {"provinceId", "33"},    {"provinceName", "浙江"},     {"cityId", "3301"},      {"cityName", "杭州"},
            {"districtId", c.districtId}, {"districtName", c.districtName}, {"address", "漕溪北路88号"},
            {"tel", "13800000000"},  {"name", "小林"}};
        for (const auto& [key, value] : keys) EXPECT_EQ(sent.field(key), std::string(value)) << key;
        EXPECT_EQ(sent.fields.size(), keys.size());
        EXPECT_EQ(detail->refreshRequests, 1);
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(driving::topAlert()->message(), "申请成功，请等待审核");
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        navigation->popToRootViewControllerAnimated(false);
        driver->advance(1);
    }
    // Without a detail on the stack (only the screen opener puts the form
    // there): back to the screen above the root.
    auto other = std::make_shared<ViewController>();
    push(other);
    push(std::make_shared<ViewController>());
    auto opened = ScreenRegistry::shared().make("CalendarReciveAddressVC", ScreenArguments(std::vector<std::pair<std::string, std::string>>{{"reason", "想带孩子参加"}}));
    ASSERT_TRUE(opened);
    push(opened->controller);
    auto f = std::dynamic_pointer_cast<CalendarReciveAddressVC>(opened->controller);
    ASSERT_TRUE(f);
    fill(*f);
    tapDone(*f);
    ASSERT_TRUE(until([&] { return navigation->topViewController() == other; }));
    ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
}

TEST_F(ActivityApplication, AFailedApplicationSaysSoAndKeepsTheForm) {
    auto f = form();
    ASSERT_TRUE(f);
    fill(*f);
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

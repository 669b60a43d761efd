// The address-book screens against the loopback server, as a finger uses
// them: the list and its empty notice, set default and delete by entry, a
// failed reload keeping the rows, paging counted on success only, one page
// for each pull-up stroke let go past the list's end; the two forms' checks,
// the 100-character detail, what a failed add or edit keeps; and the region
// picker's walks. Screenshots go to the test output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "../../../support/FingerPulls.h"
#include "addresses_support.h"
#include "Addresses/DeliverAddressPickViewController.h"
#include "Addresses/DirectionFormViewController.h"
#include "Addresses/DirectionTableViewController.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/PullingDelegate.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "foundation/Clock.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/ListDriving.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"
#include "ui/Window.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

Value entry(const std::string& id, const std::string& name, bool isDefault) {
    return Value::dictionary(
        {{"id", id}, {"realName", name}, {"phone", "13800000000"}, {"flag", isDefault ? "1" : "0"},
         {"detailAddress", Value::dictionary({{"provinceId", "33"}, {"provinceName", "浙江"}, {"cityId", "3301"},
                                              {"cityName", "杭州"}, {"districtId", "330106"},
                                              {"districtName", "西湖区"}, {"address", "文三路" + id + "号"}})}});
}

Value page(std::initializer_list<Value> entries) {
    Value list = Value::array();
    for (const Value& e : entries) list.append(e);
    return Value::dictionary({{"count", Value(static_cast<long>(entries.size()))}, {"uaInfos", list}});
}

class AddressBookScreens : public test::AddressScreensTest {
  protected:
    std::shared_ptr<DirectionTableViewController> openList(const Value& firstPage) {
        api.answer(ApiType::AddressList, ScriptedAnswer::envelope(firstPage));
        auto list = DirectionTableViewController::init();
        navigation->pushViewController(list, true);
        waitForRequests(ApiType::AddressList, 1);
        return list;
    }
    std::vector<std::string> names(const DirectionTableViewController& list) const {
        std::vector<std::string> out;
        for (const auto& e : list.getAddressModelArr) out.push_back(e->directionRealName);
        return out;
    }
    template <class Form>
    std::shared_ptr<Form> topForm() const {
        return std::dynamic_pointer_cast<Form>(navigation->topViewController());
    }
    // Scrolls the list up, a finger's stroke at a time, until the text can be tapped.
    bool tapInList(const std::string& text) {
        for (int stroke = 0; stroke < 30; ++stroke) {
            if (driver->tapNow(text).ok()) return true;
            driver->drag(Point{160, 450}, Point{0, -250}, 300);
            driver->settle();
            driver->advance(2);
        }
        return false;
    }
    void fill(DirectionFormViewController& form, const std::string& name, const std::string& phone,
              const std::string& detail) {
        form.userNameField->setText(name);
        form.userPhoneNumberField->setText(phone);
        form.detailTextView->setText(detail);
    }
    // Two taps on a control in one go, the second before any answer.
    void doubleTap(const std::string& text) {
        auto control = driver->findByText(text);
        ASSERT_NE(control, nullptr) << text;
        doubleTapOn(*control);
    }
    // Where the finger lands: the middle of the text, whichever control is there.
    void doubleTapOn(const View& view) {
        const Rect r = view.convertRectTo(view.bounds(), nullptr);
        ASSERT_TRUE(driver->tapAt({r.midX(), r.midY()}).ok());
        ASSERT_TRUE(driver->tapAt({r.midX(), r.midY()}).ok());
    }
    static std::size_t alertsTitled(const std::string& title) {
        std::size_t n = 0;
        for (const auto& alert : AlertView::visibleAlerts()) n += alert->title() == title;
        return n;
    }
    static void chooseHangzhou(DirectionFormViewController& form) {
        form.provinceId = "33";
        form.provinceName = "浙江";
        form.cityId = "3301";
        form.cityName = "杭州";
    }
};

TEST_F(AddressBookScreens, AnEmptyBookShowsTheNoticeUntilAnEntryArrives) {
    auto list = openList(page({}));
    EXPECT_TRUE(driver->showsText("还没有收货地址哦，赶紧去添加吧～"));
    screenshot("address-book-empty");
    ASSERT_TRUE(driver->tap("立即添加").ok());
    driver->settle();
    ASSERT_NE(topForm<AddDirectionViewController>(), nullptr);

    api.answer(ApiType::AddressList, ScriptedAnswer::envelope(page({entry("1", "小林", true)})));
    navigation->popViewControllerAnimated(true);
    waitForRequests(ApiType::AddressList, 2);
    EXPECT_FALSE(driver->showsText("还没有收货地址哦，赶紧去添加吧～"));
    EXPECT_TRUE(driver->showsText("小林   13800000000"));
}

// A double tap on a form's button sends one request, shows one alert and
// closes only the form: the book stays on top, reloaded.
TEST_F(AddressBookScreens, ADoubleTapOnAFormSendsOnceAndClosesOnlyTheForm) {
    struct Case {
        const char* opener;  // the list's control that opens the form
        const char* button;  // the form's control tapped twice
        int type;
        const char* alert;   // "" when success shows no alert
    };
    const Case cases[] = {
        {"添加", "确定", ApiType::AddAddress, "添加成功!"},
        {"编辑", "确定", ApiType::EditAddress, "收件地址编辑成功!"},
        {"编辑", "删除地址", ApiType::DeleteAddress, "删除成功!"},
        {"编辑", "设为默认地址", ApiType::SetDefaultAddress, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opener) + " / " + c.button);
        api.clearRecords();
        auto list = openList(page({entry("1", "甲", true), entry("2", "乙", false)}));
        // The second entry's "编辑": one that is not the default yet.
        const auto openers = driver->findAllByText(c.opener);
        ASSERT_FALSE(openers.empty());
        ASSERT_TRUE(driver->tap(*openers[openers.size() > 1 ? 1 : 0]).ok());
        driver->settle();
        auto form = topForm<DirectionFormViewController>();
        ASSERT_NE(form, nullptr);
        if (c.type == ApiType::AddAddress) {
            ASSERT_TRUE(driving::typeInto(*driver, *form->userNameField, "小林").ok());
            ASSERT_TRUE(test::writeInto(*driver, *form->userPhoneNumberField, "13800000000"));
            ASSERT_TRUE(test::writeInto(*driver, *form->detailTextView, "文三路90号"));
            ASSERT_TRUE(driver->tap("请选择省市区").ok());
            driver->settle();
            for (const char* region : {"浙江", "杭州", "西湖区"}) {
                ASSERT_TRUE(tapInList(region)) << region;
                driver->settle();
            }
        }
        // The answer waits until both taps are in: the second finds the request pending.
        auto pending = std::make_shared<test::AnswerGate>();
        api.answer(c.type, ScriptedAnswer::envelope().heldBy(pending));
        doubleTap(c.button);
        waitUntil([&] { return pending->held() == 1; });
        pending->open();
        // One answer: its alert, the form gone, the book back and reloading.
        waitForRequests(ApiType::AddressList, 2);
        waitUntil([&] { return navigation->topViewController() == list && !api.requestsOfType(c.type).empty(); });
        EXPECT_EQ(api.requestsOfType(c.type).size(), 1u);
        EXPECT_EQ(navigation->topViewController(), list);
        if (*c.alert) {
            waitUntil([&] { return alertsTitled(c.alert) > 0; });
            EXPECT_EQ(alertsTitled(c.alert), 1u);
            ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
            driver->settle();
        }
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

// A double tap on a row's default mark sends once; a double tap on "删除"
// asks once and deletes once.
TEST_F(AddressBookScreens, TheRowsSendOnceHoweverOftenTapped) {
    auto list = openList(page({entry("1", "甲", true), entry("2", "乙", false), entry("3", "丙", false)}));
    auto pending = std::make_shared<test::AnswerGate>();
    api.answer(ApiType::SetDefaultAddress, ScriptedAnswer::envelope().heldBy(pending));
    doubleTap("设为默认");
    waitUntil([&] { return pending->held() == 1; });
    pending->open();
    waitUntil([&] { return list->getAddressModelArr[0]->directionRealName == "乙"; });
    EXPECT_EQ(api.requestsOfType(ApiType::SetDefaultAddress).size(), 1u);
    EXPECT_EQ(names(*list), (std::vector<std::string>{"乙", "甲", "丙"}));

    // "删除" tapped twice asks once (the question takes the second tap); confirmed, one delete.
    auto deleting = std::make_shared<test::AnswerGate>();
    api.answer(ApiType::DeleteAddress, ScriptedAnswer::envelope().heldBy(deleting));
    const auto deletes = driver->findAllByText("删除");
    ASSERT_GE(deletes.size(), 2u);
    doubleTapOn(*deletes[1]);
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    driver->settle();
    EXPECT_FALSE(driving::pressAlertButton(*driver, "确认").ok()) << "one question";
    waitUntil([&] { return deleting->held() == 1; });
    deleting->open();
    waitUntil([&] { return alertsTitled("删除成功!") > 0; });
    EXPECT_EQ(api.requestsOfType(ApiType::DeleteAddress).size(), 1u);
    EXPECT_EQ(alertsTitled("删除成功!"), 1u);
    EXPECT_EQ(names(*list), (std::vector<std::string>{"乙", "丙"}));
}

// A failed first load says why and never tells the member the book is empty;
// the notice waits for an answer that holds no address.
TEST_F(AddressBookScreens, AFailedLoadIsNoEmptyBook) {
    api.answer(ApiType::AddressList, ScriptedAnswer::envelope(Value::dictionary(), 0, "系统繁忙"));
    auto list = DirectionTableViewController::init();
    navigation->pushViewController(list, true);
    waitForRequests(ApiType::AddressList, 1);
    waitUntil([&] { return driver->showsText("系统繁忙"); });
    screenshot("address-book-load-failed");
    EXPECT_FALSE(driver->showsText("还没有收货地址哦，赶紧去添加吧～"));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    driver->settle();
    EXPECT_FALSE(driver->showsText("还没有收货地址哦，赶紧去添加吧～"));

    // Back from a form: an empty answer shows the notice, and a failed reload keeps it.
    // The back button names the book under the form.
    const std::string back = list->title().empty() ? std::string("返回") : list->title();
    api.answer(ApiType::AddressList, ScriptedAnswer::envelope(page({})));
    ASSERT_TRUE(driver->tap("添加").ok());
    driver->settle();
    ASSERT_NE(navigation->topViewController(), list) << "the add form is on top";
    ASSERT_TRUE(driver->tap(back).ok());
    waitForRequests(ApiType::AddressList, 2);
    waitUntil([&] { return driver->showsText("还没有收货地址哦，赶紧去添加吧～"); });
    api.answer(ApiType::AddressList, ScriptedAnswer::envelope(Value::dictionary(), 0, "系统繁忙"));
    ASSERT_TRUE(driver->tap("添加").ok());
    driver->settle();
    ASSERT_NE(navigation->topViewController(), list) << "the add form is on top";
    ASSERT_TRUE(driver->tap(back).ok());
    waitForRequests(ApiType::AddressList, 3);
    waitUntil([&] { return driver->showsText("系统繁忙"); });
    EXPECT_TRUE(driver->showsText("还没有收货地址哦，赶紧去添加吧～"));
}

TEST_F(AddressBookScreens, SetDefaultMovesTheEntryFirstAndDeleteRemovesThatEntry) {
    auto list = openList(page({entry("1", "甲", true), entry("2", "乙", false), entry("3", "丙", false)}));
    ASSERT_EQ(names(*list), (std::vector<std::string>{"甲", "乙", "丙"}));
    api.answer(ApiType::SetDefaultAddress, ScriptedAnswer::envelope());
    list->cellSetDefaultAddressWithIndex(IndexPath{0, 2});
    waitForRequests(ApiType::SetDefaultAddress, 1);
    EXPECT_EQ(api.requestsOfType(ApiType::SetDefaultAddress)[0].field("id"), "3");
    EXPECT_EQ(names(*list), (std::vector<std::string>{"丙", "乙", "甲"}));
    EXPECT_TRUE(list->getAddressModelArr[0]->directionFlag);
    EXPECT_FALSE(list->getAddressModelArr[2]->directionFlag);
    screenshot("address-book-new-default");

    // Delete asks first; the answer removes the entry that was asked for,
    // even when the rows moved meanwhile.
    auto deletion = std::make_shared<kv::test::AnswerGate>();
    api.answer(ApiType::DeleteAddress, ScriptedAnswer::envelope().heldBy(deletion));
    list->cellDeleteDirectionCellWithIndex(IndexPath{0, 1});
    driver->settle();
    EXPECT_TRUE(driver->showsText("是否确认删除"));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    std::swap(list->getAddressModelArr[0], list->getAddressModelArr[1]);
    deletion->open();
    waitForRequests(ApiType::DeleteAddress, 1);
    waitUntil([&] { return driver->showsText("删除成功!"); });
    EXPECT_EQ(names(*list), (std::vector<std::string>{"丙", "甲"}));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());

    // "取消" sends nothing.
    list->cellDeleteDirectionCellWithIndex(IndexPath{0, 0});
    driver->settle();
    ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
    EXPECT_TRUE(kv::test::waitForAnswers());
    EXPECT_EQ(api.requestsOfType(ApiType::DeleteAddress).size(), 1u);
}

TEST_F(AddressBookScreens, AFailedReloadKeepsTheRowsAndAFailedPageIsAskedAgain) {
    auto list = openList(page({entry("1", "甲", true), entry("2", "乙", false)}));
    api.answer(ApiType::AddressList, ScriptedAnswer::envelope(Value::dictionary(), 0, "系统繁忙"));
    list->refreshData();
    waitForRequests(ApiType::AddressList, 2);
    waitUntil([&] { return driver->showsText("系统繁忙"); });
    EXPECT_EQ(names(*list), (std::vector<std::string>{"甲", "乙"}));
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());

    // A failed next page is silent, and the next pull asks for the same page.
    list->loadMoreData();
    waitForRequests(ApiType::AddressList, 3);
    EXPECT_EQ(list->reportPageNum, 1);
    api.answer(ApiType::AddressList, ScriptedAnswer::envelope(page({entry("3", "丙", false)})));
    list->loadMoreData();
    waitForRequests(ApiType::AddressList, 4);
    const auto sent = api.requestsOfType(ApiType::AddressList);
    EXPECT_EQ(sent[2].field("sPage"), "2");
    EXPECT_EQ(sent[3].field("sPage"), "2");
    EXPECT_EQ(list->reportPageNum, 2);
    EXPECT_EQ(names(*list), (std::vector<std::string>{"甲", "乙", "丙"}));
}

// A 23-entry book: a page of 20, then one of 3, every later page empty. From
// the list's top the member strokes up seven times, 4 s or 1.5 s apart, each
// answer in before the next stroke: every stroke let go more than the pull
// threshold past the list's end asks for the next page once (2, 3, 4, ...:
// the page last asked for counts on, an empty one too), every other stroke
// asks nothing, however it then flies on and springs back; no row shows
// twice. A stroke while a page's answer is still on its way asks nothing.
TEST_F(AddressBookScreens, EachPullUpStrokePastTheEndAsksOnePage) {
    // A stroke gives where the list stood as the finger let go (NaN: no drag).
    struct Stroke {
        const char* name;
        std::function<double(Driver&, TableView&)> make;
        int pastAtLeast;  // of the seven strokes, how many at least go past the end
    };
    const auto flick = [](double speed) {
        return [speed](Driver& d, TableView& t) {
            return d.drag(Point{160, 400}, Point{0, -300}, speed).ok() ? t.contentOffset().y : NAN;
        };
    };
    const Stroke strokes[] = {
        {"a pull held past the end, let go at rest",
         [](Driver&, TableView& t) { return pullUp(t, test::kPullPast); }, 7},
        {"a 300-point stroke at 600 points a second, let go moving", flick(600), 3},
        {"a 300-point flick at 1500 points a second", flick(1500), 3},
        {"a swipe, flying on past the end after it",
         [](Driver& d, TableView& t) { return d.swipe(t, SwipeDirection::Up).ok() ? t.contentOffset().y : NAN; }, 0},
    };
    auto gate = std::make_shared<kv::test::AnswerGate>();
    auto openTheBook = [&](bool held) {
        Value twenty = Value::array();
        for (int i = 1; i <= 20; ++i) twenty.append(entry(std::to_string(i), "第一页" + std::to_string(i), i == 1));
        auto list = openList(Value::dictionary({{"count", "20"}, {"uaInfos", twenty}}));
        waitUntil([&] { return list->getAddressModelArr.size() == 20; });
        api.answerWhere(ApiType::AddressList, {{"sPage", "2"}},
                        ScriptedAnswer::envelope(page({entry("21", "第二页1", false), entry("22", "第二页2", false),
                                                       entry("23", "第二页3", false)}))
                            .heldBy(held ? gate : nullptr));
        api.answer(ApiType::AddressList, ScriptedAnswer::envelope(page({})));
        return list;
    };
    auto pagesAsked = [&](std::size_t since) {
        std::vector<std::string> pages;
        const auto sent = api.requestsOfType(ApiType::AddressList);
        for (std::size_t i = since; i < sent.size(); ++i) pages.push_back(sent[i].field("sPage").value_or("?"));
        return pages;
    };
    // Page 2's answer held: strokes meanwhile ask nothing; once it is in, the
    // next asks page 3.
    {
        auto list = openTheBook(true);
        TableView& table = *list->directionTableView;
        const std::size_t before = api.requestsOfType(ApiType::AddressList).size();
        ASSERT_TRUE(test::pullList(*driver, table, true));
        waitUntil([&] { return gate->held() == 1; }, false);
        for (int n = 0; n < 2; ++n) {
            driver->advance(1);
            // The page's overlay stands over the list meanwhile and takes the finger.
            const Status reach = driver->canTakeFinger(table);
            EXPECT_EQ(reach.ok() ? 0 : reach.error().code, kDriverCovered);
            (void)test::pullList(*driver, table, true);
        }
        EXPECT_EQ(pagesAsked(before), std::vector<std::string>{"2"}) << "a stroke asked while the page was on its way";
        gate->open();
        waitUntil([&] { return list->getAddressModelArr.size() == 23; });
        driver->advance(1);
        ASSERT_TRUE(test::pullList(*driver, table, true));
        EXPECT_TRUE(kv::test::waitForAnswers());
        EXPECT_EQ(pagesAsked(before), (std::vector<std::string>{"2", "3"}));
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
        api.clearRecords();
    }
    for (const Stroke& stroke : strokes) {
        for (const double apart : {4.0, 1.5}) {
            SCOPED_TRACE(std::string(stroke.name) + ", " + std::to_string(apart) + " s apart");
            auto list = openTheBook(false);
            TableView& table = *list->directionTableView;
            const std::size_t before = api.requestsOfType(ApiType::AddressList).size();
            std::vector<std::string> expected;
            int past = 0;
            for (int n = 0; n < 7; ++n) {
                const double start = currentClock().now();
                const double letGo = stroke.make(*driver, table);
                ASSERT_FALSE(std::isnan(letGo)) << "stroke " << n << " took no finger";
                // Let go past the end by more than the threshold: that asks.
                if (letGo + table.bounds().size.height > table.contentSize().height + pullingThreshold()) {
                    ++past;
                    expected.push_back(std::to_string(static_cast<int>(expected.size()) + 2));
                }
                settleScrolling(table);
                driver->advance(std::max(0.0, apart - (currentClock().now() - start)));
                EXPECT_TRUE(kv::test::waitForAnswers());
                driver->settle();
                EXPECT_EQ(pagesAsked(before), expected) << "after stroke " << n;
            }
            EXPECT_GE(past, stroke.pastAtLeast);
            std::vector<std::string> shown = names(*list);
            const std::size_t rows = shown.size();
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(std::unique(shown.begin(), shown.end()) - shown.begin(), static_cast<long>(rows));
            EXPECT_EQ(rows, past > 0 ? 23u : 20u);
            navigation->popToRootViewControllerAnimated(false);
            driver->settle();
            api.clearRecords();
        }
    }
}

TEST_F(AddressBookScreens, TheFormsCheckInOrderAndSendNothingUntilAllPass) {
    struct Case {
        const char* name;
        const char* phone;
        const char* detail;
        bool city;
        bool province;
        const char* tip;  // nullptr: passes
    };
    const std::string fourteen = "一二三四五六七八九十一二三四";
    const std::string fifteen = fourteen + "五";
    const Case cases[] = {
        {"", "13800000000", "文三路", true, true, "请输入收件人姓名"},
        {fifteen.c_str(), "13800000000", "文三路", true, true, "收件人姓名过长,请重新输入"},
        {"小林", "", "文三路", true, true, "请输入手机号码"},
        {"小林", "1380000000", "文三路", true, true, "请输入正确的手机号"},
        {"小林", "13800000000", "", true, true, "请输入详细地址"},
        {"小林", "13800000000", "文三路", false, true, "请选择城市"},
        {"小林", "13800000000", "文三路", true, false, "请选择省"},
        {fourteen.c_str(), "13800000000", "文三路", true, true, nullptr},
    };
    auto form = AddDirectionViewController::init();
    navigation->pushViewController(form, true);
    driver->settle();
    for (const Case& c : cases) {
        fill(*form, c.name, c.phone, c.detail);
        form->provinceId = form->provinceName = form->cityId = form->cityName = "";
        if (c.city) {
            form->cityId = "3301";
            form->cityName = "杭州";
        }
        if (c.province) {
            form->provinceId = "33";
            form->provinceName = "浙江";
        }
        EXPECT_EQ(form->firstFailedCheck().value_or(""), c.tip ? c.tip : "") << c.name << "/" << c.phone;
    }
    // Through the button, on a fresh form typed as a member does: a tip, and nothing sent.
    navigation->popViewControllerAnimated(false);
    form = AddDirectionViewController::init();
    navigation->pushViewController(form, true);
    driver->settle();
    ASSERT_TRUE(test::writeInto(*driver, *form->userPhoneNumberField, "13800000000"));
    ASSERT_TRUE(driving::typeInto(*driver, *form->detailTextView, "文三路").ok());
    ASSERT_TRUE(driver->tap("确定").ok());
    driver->advance(0.1);
    EXPECT_TRUE(driver->showsText("请输入收件人姓名"));
    screenshot("address-add-checked");
    EXPECT_TRUE(kv::test::waitForAnswers());
    EXPECT_TRUE(api.requestsOfType(ApiType::AddAddress).empty());
}

TEST_F(AddressBookScreens, PastedDetailIsHeldToAHundredWithoutSplittingAnEmoji) {
    auto form = AddDirectionViewController::init();
    navigation->pushViewController(form, true);
    driver->settle();
    // 99 characters, then an emoji across the limit, then 50 more.
    std::string pasted;
    for (int i = 0; i < 99; ++i) pasted += "路";
    pasted += "😀";
    for (int i = 0; i < 50; ++i) pasted += "号";
    ASSERT_TRUE(driving::typeInto(*driver, *form->detailTextView, "").ok());
    ASSERT_TRUE(driving::typeComposed("lu", pasted).ok());
    driver->settle();
    const std::string& kept = form->detailTextView->text();
    EXPECT_LE(utf16Length(kept), 100u);
    EXPECT_TRUE(isValidUtf8(kept));
    EXPECT_EQ(kept, pasted.substr(0, 99 * 3));
}

TEST_F(AddressBookScreens, AFailedAddStaysWithItsInputAndASuccessfulOneCloses) {
    auto form = AddDirectionViewController::init();
    navigation->pushViewController(form, true);
    driver->settle();
    fill(*form, "小林", "13800000000", "文三路90号");
    chooseHangzhou(*form);
    api.answerOnce(ApiType::AddAddress, ScriptedAnswer::envelope(Value::dictionary(), 0, "地址太多"));
    ASSERT_TRUE(driver->tap("确定").ok());
    waitForRequests(ApiType::AddAddress, 1);
    waitUntil([&] { return driver->showsText("添加失败!"); });
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_EQ(form->userNameField->text(), "小林");
    const auto sent = api.requestsOfType(ApiType::AddAddress)[0];
    EXPECT_EQ(sent.field("cityId"), "3301");
    EXPECT_EQ(sent.field("tel"), "13800000000");
    EXPECT_EQ(sent.field("address"), "文三路90号");

    api.answerOnce(ApiType::AddAddress, ScriptedAnswer::envelope());
    ASSERT_TRUE(driver->tap("确定").ok());
    waitForRequests(ApiType::AddAddress, 2);
    waitUntil([&] { return driver->showsText("添加成功!"); });
    EXPECT_NE(navigation->topViewController(), form);
}

TEST_F(AddressBookScreens, TheEditFormShowsTheEntryAndSendsItsId) {
    auto model = std::make_shared<DirectionModel>();
    model->directionId = "77";
    model->directionRealName = "林妈妈";
    model->directionPhone = "13800000005";
    model->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(Value::dictionary(
        {{"provinceId", "11"}, {"provinceName", "北京"}, {"cityId", "1101"}, {"cityName", "北京"},
         {"districtId", "110101"}, {"districtName", "东城区"}, {"address", "东长安街1号"}}));
    auto form = EditDirectionViewController::editDirectionModel(model);
    navigation->pushViewController(form, true);
    driver->settle();
    // Province and city of one name: the two-part title.
    EXPECT_TRUE(driver->showsText("北京市东城区"));
    EXPECT_FALSE(form->setDefaultBut->isHidden());
    screenshot("address-edit");

    api.answerOnce(ApiType::EditAddress, ScriptedAnswer::envelope(Value::dictionary(), 0, "失败"));
    ASSERT_TRUE(driver->tap("确定").ok());
    waitForRequests(ApiType::EditAddress, 1);
    waitUntil([&] { return driver->showsText("收件地址编辑失败!"); });
    EXPECT_EQ(api.requestsOfType(ApiType::EditAddress)[0].field("id"), "77");
    EXPECT_EQ(api.requestsOfType(ApiType::EditAddress)[0].field("districtId"), "110101");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
    EXPECT_EQ(navigation->topViewController(), form);
}

TEST_F(AddressBookScreens, ThePickerWalksTheTableAndTheFormTakesItsChoice) {
    auto form = AddDirectionViewController::init();
    navigation->pushViewController(form, true);
    driver->settle();
    ASSERT_TRUE(driver->tap("请选择省市区").ok());
    driver->settle();
    EXPECT_TRUE(driver->showsText("选择区域"));
    EXPECT_FALSE(driver->showsText("台湾"));
    ASSERT_TRUE(driver->tap("浙江").ok());
    driver->settle();
    ASSERT_TRUE(driver->tap("杭州").ok());
    driver->settle();
    screenshot("address-picker-districts");
    // The district typed by hand: both "404", which the form clears.
    ASSERT_TRUE(tapInList("没有您想找的区域？快去手动填写吧"));
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), form);
    EXPECT_EQ(form->provinceId, "33");
    EXPECT_EQ(form->cityName, "杭州");
    EXPECT_EQ(form->districtId, "");
    EXPECT_EQ(form->districtName, "");
    EXPECT_TRUE(driver->showsText("浙江省杭州市"));

    // Cancelling at the provinces reports nothing.
    ASSERT_TRUE(driver->tap("浙江省杭州市").ok());
    driver->settle();
    auto picker = std::dynamic_pointer_cast<NavigationController>(form->presentedViewController());
    ASSERT_NE(picker, nullptr);
    std::dynamic_pointer_cast<DeliverAddressPickViewController>(picker->topViewController())->leftBarButtonItemAction();
    driver->settle();
    EXPECT_EQ(form->presentedViewController(), nullptr);
    EXPECT_EQ(form->cityName, "杭州");
}

TEST_F(AddressBookScreens, ThePickerEndsEarlyWhereTheTableEndsOrTheMarkerSays) {
    auto db = ShareDatabaseManager::sharedDBManager();
    auto region = [&](const char* code, const char* level, const char* name, const char* parent) {
        db->insert("TM_ADDRESS", Value::dictionary({{"ID", code}, {"ADDR_CODE", code}, {"ADDR_LEVEL", level},
                                                   {"ADDR_NAME", name}, {"PARENT_CODE", parent}}));
    };
    region("98", "1", "无城省", "");
    region("99", "1", "有城省", "");
    region("9901", "2", "无区市", "99");
    struct Case {
        std::string marker;
        std::vector<std::string> taps;
        std::string city;
        std::string district;
    };
    const Case cases[] = {
        {"", {"无城省"}, "", ""},
        {"sdf", {"浙江", "杭州"}, "杭州", ""},
        {"", {"有城省", "无区市"}, "无区市", ""},
    };
    for (const Case& c : cases) {
        std::shared_ptr<ItemAddressModel> reported;
        int reports = 0;
        auto picker = DeliverAddressPickViewController::initWithPickStyle(
            0, c.marker, [&](const std::shared_ptr<ItemAddressModel>& a) {
                reported = a;
                ++reports;
            });
        navigation->topViewController()->presentViewController(picker->wrappedForPresenting(), true);
        driver->settle();
        for (const std::string& text : c.taps) {
            ASSERT_TRUE(tapInList(text)) << text;
            driver->settle();
        }
        ASSERT_EQ(reports, 1) << c.taps.back();
        EXPECT_EQ(reported->cityName, c.city);
        EXPECT_EQ(reported->districtName, c.district);
        EXPECT_EQ(navigation->topViewController()->presentedViewController(), nullptr);
    }
}

TEST_F(AddressBookScreens, GoingBackAndChoosingAgainForgetsTheDeeperLevels) {
    auto db = ShareDatabaseManager::sharedDBManager();
    db->insert("TM_ADDRESS", Value::dictionary({{"ID", "98"}, {"ADDR_CODE", "98"}, {"ADDR_LEVEL", "1"},
                                               {"ADDR_NAME", "无城省"}, {"PARENT_CODE", ""}}));
    std::shared_ptr<ItemAddressModel> reported;
    int reports = 0;
    auto picker = DeliverAddressPickViewController::initWithPickStyle(0, [&](const std::shared_ptr<ItemAddressModel>& a) {
        reported = a;
        ++reports;
    });
    auto presented = std::dynamic_pointer_cast<NavigationController>(picker->wrappedForPresenting());
    navigation->topViewController()->presentViewController(presented, true);
    driver->settle();
    for (const char* text : {"浙江", "杭州"}) {
        ASSERT_TRUE(tapInList(text)) << text;
        driver->settle();
    }
    // Back to the provinces, then a province without cities.
    for (int level = 0; level < 2; ++level) {
        std::dynamic_pointer_cast<DeliverAddressPickViewController>(presented->topViewController())->leftBarButtonItemAction();
        driver->settle();
    }
    ASSERT_TRUE(tapInList("无城省"));
    driver->settle();
    ASSERT_EQ(reports, 1);
    EXPECT_EQ(reported->provinceName, "无城省");
    EXPECT_EQ(reported->cityId, "");
    EXPECT_EQ(reported->cityName, "");
    EXPECT_EQ(reported->districtName, "");
    // The picks queried the table; the three regions it leaves out are still there.
    for (const char* kept : {"香港", "澳门", "台湾"})
        EXPECT_EQ(db->getRecordCount("TM_ADDRESS", Value(std::string("where ADDR_NAME = '") + kept + "'")), 1) << kept;
}

}  // namespace
}  // namespace kv

// The applicant list of a live share and the confirmation of the chosen
// receiver against the loopback service: pages of 10, a failed first page
// that a pull retries, the apply button's rules, one action page open at a
// time, the share reason kept to 500 characters, the choice's request with
// its optional keys, and what the courier booking is handed.
#include <gtest/gtest.h>

#include "../../../support/FingerPulls.h"
#include "../../../support/TypingEnds.h"
#include "itemdetail_support.h"
#include "Addresses/DeliverGoodsModel.h"
#include "Addresses/ExpressInfoViewController.h"
#include "Foundation/CUserInfoDTO.h"
#include "ItemDetail/MoreDonationUserListVC.h"
#include "ItemDetail/moreShareDetailViewController.h"
#include "ItemDetail/succeedForShareViewController.h"
#include "Items/DonationModel.h"
#include "Items/ShareApplicantModels.h"
#include "foundation/Text.h"
#include "media/Bitmap.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/PopupContainer.h"
#include "ui/ScrollView.h"
#include "ui/TextDriving.h"
#include "ui/TextView.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;
using itemdetail_test::repeat;

class ApplicantList : public itemdetail_test::DetailFixture {
  protected:
    void TearDown() override {
        list.reset();
        PopupContainer::shared()->hide(false);
        DetailFixture::TearDown();
    }
    static std::shared_ptr<DonationModel> share(const std::string& owner = "10001", const std::string& state = "1") {
        auto made = DonationModel::init();
        made->itemLocalID = "2001";
        made->title = "九成新儿童自行车";
        made->state = state;
        made->appState = "0";
        made->maxAppCount = "3";
        made->applyNum = "2";
        made->donationCount = "1";
        made->appSuccessNum = "0";
        made->firstImageUrl = "pictures/items/2001_1.png";
        made->itemOwner->setUserId(owner);
        return made;
    }
    void open(std::shared_ptr<DonationModel> shown, bool fromPersonalList = false) {
        list = MoreDonationUserListVC::initWithItemModel(shown);
        list->setIsHindenShareWithHim(fromPersonalList);
        push(list);
        ASSERT_TRUE(until([&] { return list->tableView() && !list->reloading; }));
    }
    // As a member gets there: the share detail loads, and its "已申请 N人" opens the list.
    void openFromDetail(const Share& shown = {}) {
        answerDetail(shown);
        // A detail seen before shows its kept copy; each case wants the service's answer.
        if (auto cache = CUserInfoDTO::instance()) cache->deleteAllArray();
        auto opened = DonationModel::init();
        opened->itemLocalID = "2001";
        auto detail = moreShareDetailViewController::initWithItemModel(opened);
        const auto loadsBefore = api.requestsOfType(ApiType::ShareDetail).size();
        push(detail);
        ASSERT_TRUE(until([&] { return detail->isrequestFinist; }));
        ASSERT_TRUE(oneLoadLanded(loadsBefore)) << "the detail shows the service's counts, not a kept copy";
        const auto tapped = driver->tap("已申请 " + shown.applyNum + "人");
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
        ASSERT_TRUE(afterClock([&] {
            list = std::dynamic_pointer_cast<MoreDonationUserListVC>(navigation->topViewController());
            return list && list->tableView() && !list->reloading && !list->view()->isHidden();
        }));
        afterClock([] { return false; }, 1);  // the push comes to rest
    }
    // A finger pulls the applicants up past the last row (the next page) or
    // down past the first (afresh); the page asked for is answered by its
    // "sPage" and lands. The page asked, or "" when the pull sent nothing.
    std::string pull(bool up) {
        const auto before = api.requestsOfType(ApiType::Applicants).size();
        EXPECT_TRUE(test::pullList(*driver, *list->tableView(), up)) << (up ? "up" : "down");
        afterClock([&] { return api.requestsOfType(ApiType::Applicants).size() > before && !list->reloading; }, 3);
        afterClock([] { return false; }, 0.5);
        const auto sent = api.requestsOfType(ApiType::Applicants);
        if (sent.size() != before + 1) return sent.size() == before ? "" : "more than one request";
        return sent.back().field("sPage").value_or("(none)");
    }
    void answerPage(const std::string& asked, ScriptedAnswer answer) {
        api.answerWhere(ApiType::Applicants, {{"sPage", asked}}, std::move(answer));
    }
    // The applicant names the list draws, row by row from the top: each row's
    // name as it shows once the row is scrolled into view, "" for a row drawn
    // without one.
    std::vector<std::string> drawnNames() {
        auto table = list->tableView();
        const Point kept = table->contentOffset();
        std::vector<std::string> names;
        for (long row = 0; row < table->numberOfRows(0); ++row) {
            table->scrollToRow(IndexPath::forRow(row, 0), TableViewScrollPosition::Middle, false);
            driver->settle();
            auto cell = list->cellAt(row);
            std::string name;
            for (const auto& shown : driver->findAll([&](const View& v) {
                     auto label = dynamic_cast<const Label*>(&v);
                     return cell && label && v.isDescendantOf(cell.get()) && label->text().rfind("申请人", 0) == 0;
                 }))
                name = static_cast<const Label&>(*shown).text();
            names.push_back(name);
        }
        table->setContentOffset(kept, false);
        driver->settle();
        return names;
    }
    // A finger turns the row to its actions page.
    void showActions(long row) {
        auto cell = list->cellAt(row);
        ASSERT_TRUE(cell) << row;
        ASSERT_TRUE(driver->tap(*cell->rightArrow()).ok()) << row;
        ASSERT_TRUE(afterClock([&] { return cell->pager()->contentOffset().x == MoreDonationUserListCell::kPageWidth; }, 2))
            << row;
    }
    // ... and taps its "分享给ta".
    void shareWithRow(long row) {
        showActions(row);
        auto give = list->cellAt(row)->actionButtons().back();
        ASSERT_EQ(give->currentTitle(), "分享给ta") << row;
        ASSERT_TRUE(driver->tap(*give).ok()) << row;
        afterClock([] { return false; }, 0.5);
    }
    static std::vector<std::string> names(int count, int from = 1) {
        std::vector<std::string> made;
        for (int i = from; i < from + count; ++i) made.push_back("申请人" + std::to_string(i));
        return made;
    }
    static Value rows(int count, int from = 1) {
        Value made = Value::array();
        for (int i = from; i < from + count; ++i)
            made.append(applicant(std::to_string(4000 + i), "申请人" + std::to_string(i), i == 2 ? "2" : "1"));
        return made;
    }

    std::shared_ptr<MoreDonationUserListVC> list;
};

// The first page fails: the list still comes, empty and without 暂无数据
// (nobody said there are no applicants), and a finger pulling it down asks
// page 1 again and draws what arrives; the next pull up asks page 2.
TEST_F(ApplicantList, AFailedFirstPageStillGivesAListThatAPullRetries) {
    const ScriptedAnswer failures[] = {ScriptedAnswer::envelope(Value::dictionary(), 0, "忙"), ScriptedAnswer::drop(),
                                       ScriptedAnswer::truncatedJson()};
    api.answer(ApiType::Applicants, ScriptedAnswer::envelope(Value::dictionary(), 0, "没有这一页"));
    for (const auto& failure : failures) {
        answerPage("1", failure);
        openFromDetail();
        EXPECT_TRUE(toastSays(*list->view(), "网络有问题，请稍候再试"));
        EXPECT_FALSE(driver->showsText("暂无数据")) << "a failure told as nobody having applied";
        ASSERT_TRUE(list->tableView()) << "a pull can ask again";
        // A pull that fails again still says nothing of an empty list.
        answerPage("1", failure);
        EXPECT_EQ(pull(false), "1");
        EXPECT_FALSE(driver->showsText("暂无数据"));
        answerPage("1", applicantPage(rows(3)));
        EXPECT_EQ(pull(false), "1");
        EXPECT_EQ(drawnNames(), names(3));
        EXPECT_FALSE(driver->showsText("暂无数据"));
        answerPage("2", applicantPage(rows(1, 4)));
        EXPECT_EQ(pull(true), "2") << "the page after the one that came";
        EXPECT_EQ(drawnNames(), names(4));
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
    const auto sent = api.requestsOfType(ApiType::Applicants);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().field("pageSize"), "10");
    EXPECT_EQ(sent.back().field("id"), "2001");
}

// Pulled up, the list asks the page after the last that came: a failed page
// is asked again, an empty one adds no row yet counts, and a pull down starts
// afresh from page 1, its rows in place of all before.
TEST_F(ApplicantList, PagesMoveOnlyOnSuccessAndAnEmptyPageAddsNothing) {
    api.answer(ApiType::Applicants, ScriptedAnswer::envelope(Value::dictionary(), 0, "没有这一页"));
    answerPage("1", applicantPage(rows(10)));
    openFromDetail();
    EXPECT_EQ(drawnNames(), names(10));
    shot("applicant-list");
    answerPage("2", ScriptedAnswer::drop());
    EXPECT_EQ(pull(true), "2");
    EXPECT_EQ(drawnNames(), names(10)) << "a failed page adds nothing";
    answerPage("2", applicantPage(Value::array()));
    EXPECT_EQ(pull(true), "2") << "the failed page is asked again";
    EXPECT_EQ(drawnNames(), names(10)) << "an empty page adds no row";
    answerPage("3", applicantPage(rows(3, 11)));
    EXPECT_EQ(pull(true), "3");
    EXPECT_EQ(drawnNames(), names(13));
    shot("applicant-list-third-page");
    answerPage("1", applicantPage(rows(10, 21)));
    EXPECT_EQ(pull(false), "1") << "a pull down starts afresh";
    EXPECT_EQ(drawnNames(), names(10, 21));
    answerPage("2", applicantPage(rows(2, 31)));
    EXPECT_EQ(pull(true), "2") << "and pages on from there";
    auto expected = names(10, 21);
    for (const auto& more : names(2, 31)) expected.push_back(more);
    EXPECT_EQ(drawnNames(), expected);
}

TEST_F(ApplicantList, TheApplyButtonFollowsViewerAndState) {
    struct Case {
        std::string owner, state, appState;
        bool shown;
    };
    const Case cases[] = {{"10002", "1", "0", true}, {"10001", "1", "0", false}, {"10002", "0", "0", false},
                          {"10002", "2", "0", false}, {"10002", "3", "0", false}, {"10002", "1", "1", false}};
    api.answer(ApiType::Applicants, applicantPage(rows(1)));
    for (const Case& c : cases) {
        auto shown = share(c.owner, c.state);
        shown->appState = c.appState;
        open(shown);
        EXPECT_EQ(list->navigationItem()->rightBarButtonItem() != nullptr, c.shown) << c.owner << c.state << c.appState;
        navigation->popViewControllerAnimated(false);
        driver->settle();
    }
}

// "我要申请" asks to confirm while the service counts fewer applications than
// the limit, whatever number of rows is loaded; at the limit it says so.
TEST_F(ApplicantList, ApplyingIsLimitedByTheServersCountNotTheLoadedRows) {
    struct Case {
        std::string applied, limit;
        bool confirms;
    };
    const Case cases[] = {{"3", "30", true}, {"30", "30", false}, {"2", "3", true}, {"31", "30", false}};
    api.answer(ApiType::Applicants, applicantPage(rows(3)));
    for (const Case& c : cases) {
        const std::string name = c.applied + " of " + c.limit + ", 3 rows loaded";
        Share shown;
        shown.applyNum = c.applied;
        shown.maxAppCount = c.limit;
        openFromDetail(shown);
        const auto tapped = driver->tap("我要申请");
        ASSERT_TRUE(tapped.ok()) << name << tapped.error().localizedDescription;
        afterClock([] { return false; }, 0.5);
        auto goOn = driver->findByAccessibilityLabel("继续申请");
        EXPECT_EQ(goOn && driver->canTakeFinger(*goOn).ok(), c.confirms) << name;
        EXPECT_EQ(toastSays(*list->view(), "超过申请人数上限"), !c.confirms) << name;
        if (c.confirms) shot("applicant-list-apply");
        PopupContainer::shared()->hide(false);
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST_F(ApplicantList, ShareWithHimIsOfferedByOwnerCopiesAndOpener) {
    api.answer(ApiType::Applicants, applicantPage(rows(3)));
    auto given = share();
    given->appSuccessNum = "1";  // the one piece is given
    open(given);
    for (long row = 0; row < 3; ++row)
        EXPECT_FALSE(list->offersShareWithHim(*list->dataSource[static_cast<std::size_t>(row)])) << row;
    navigation->popViewControllerAnimated(false);
    open(given, true);
    EXPECT_TRUE(list->offersShareWithHim(*list->dataSource[0]));
    EXPECT_FALSE(list->offersShareWithHim(*list->dataSource[1])) << "the chosen applicant";
    ASSERT_TRUE(list->cellAt(0));
    EXPECT_EQ(list->cellAt(0)->actionButtons().size(), 3u);
    EXPECT_EQ(list->cellAt(1)->actionButtons().size(), 2u);
    navigation->popViewControllerAnimated(false);
    open(share("10002"));
    EXPECT_FALSE(list->offersShareWithHim(*list->dataSource[0])) << "not the owner";
}

TEST_F(ApplicantList, OneRowShowsItsActionsAtATime) {
    api.answer(ApiType::Applicants, applicantPage(rows(3)));
    open(share());
    ASSERT_TRUE(driver->tap(*list->cellAt(0)->rightArrow()).ok());
    ASSERT_TRUE(afterClock([&] { return list->cellAt(0)->pager()->contentOffset().x == 320; }, 2));
    EXPECT_FALSE(list->cellAt(0)->leftArrow()->isHidden());
    shot("applicant-list-actions");
    ASSERT_TRUE(driver->tap(*list->cellAt(2)->rightArrow()).ok());
    ASSERT_TRUE(afterClock([&] {
        return list->cellAt(2)->pager()->contentOffset().x == 320 && list->cellAt(0)->pager()->contentOffset().x == 0;
    }, 2));
    EXPECT_TRUE(list->cellAt(0)->leftArrow()->isHidden());
}

TEST_F(ApplicantList, TheShareReasonIsKeptAcrossApplicantsAndCutTo500) {
    api.answer(ApiType::Applicants, applicantPage(rows(3)));
    auto shown = share();
    open(shown);
    shareWithRow(0);
    ASSERT_TRUE(list->shareReasonView());
    ASSERT_TRUE(driver->showsText("分享理由"));
    EXPECT_FALSE(list->shareReasonConfirm()->isEnabled());
    shot("applicant-share-reason");
    ASSERT_TRUE(driver->tap(*list->shareReasonTextView()).ok());
    EXPECT_TRUE(PopupContainer::shared()->isShowing()) << "the tap keeps the dialog";
    ASSERT_TRUE(driving::typeText("好").ok());
    driver->settle();
    EXPECT_TRUE(PopupContainer::shared()->isShowing()) << "typing keeps the dialog";
    ASSERT_TRUE(driving::typeText(repeat("好", 598) + "😀").ok());
    driver->settle();
    EXPECT_TRUE(list->shareReasonConfirm()->isEnabled());
    EXPECT_EQ(utf16Length(list->shareReasonTextView()->text()), 601u) << "the field keeps what was typed";
    EXPECT_EQ(*shown->shareReason, repeat("好", 500));
    // A tap beside the dialog ends the typing, a second one closes it.
    for (int tap = 0; tap < 2 && PopupContainer::shared()->isShowing(); ++tap) {
        ASSERT_TRUE(driver->tapAt({160, 40}).ok());
        afterClock([] { return false; }, 0.5);
    }
    ASSERT_FALSE(PopupContainer::shared()->isShowing());
    shareWithRow(2);
    EXPECT_EQ(utf16Length(list->shareReasonTextView()->text()), 601u);
    EXPECT_TRUE(list->shareReasonConfirm()->isEnabled());
    ASSERT_TRUE(driver->tap("跳过").ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "succeedForShareViewController"; }));
    auto confirm = std::static_pointer_cast<succeedForShareViewController>(navigation->topViewController());
    EXPECT_EQ(confirm->applyId, std::optional<std::string>("4003"));
    EXPECT_EQ(confirm->shareReason, std::optional<std::string>("送给认真的人"));
    EXPECT_EQ(confirm->deliverModle->shareInfoTitle, "九成新儿童自行车");
    EXPECT_EQ(*shown->shareReason, repeat("好", 500)) << "skipping keeps the typed reason";
}

TEST_F(ApplicantList, TheChoiceIsRecordedOnceAndLeadsToTheCourierBooking) {
    api.answer(ApiType::ConfirmPickedApplicant, ScriptedAnswer::envelope());
    count({kPickSupplyDonationPersonKey});
    auto shown = share();
    auto row = std::make_shared<MoreDonationUserListModle>();
    auto confirm = succeedForShareViewController::init();
    confirm->shareId = "2001";
    confirm->applyId = "4003";
    confirm->donationModel = shown;
    confirm->deliverModle = std::make_shared<DeliverGoodsModel>();
    confirm->moreDonationModel = row;
    push(confirm);
    ASSERT_TRUE(until([&] { return confirm->succeedForShareView() != nullptr; }));
    EXPECT_EQ(posts[kPickSupplyDonationPersonKey], 1);
    const auto sent = api.requestsOfType(ApiType::ConfirmPickedApplicant);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].field("id"), "2001");
    EXPECT_EQ(sent[0].field("applyId"), "4003");
    EXPECT_FALSE(sent[0].field("reason")) << "no reason, no key";
    shot("receiver-chosen");
    ASSERT_TRUE(driver->tap("叫快递快件").ok());
    ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "ExpressInfoViewController"; }));
    auto booking = std::static_pointer_cast<ExpressInfoViewController>(navigation->topViewController());
    EXPECT_EQ(booking->donationModel(), shown);
    EXPECT_EQ(booking->model(), row);
    EXPECT_EQ(booking->deliverModle(), confirm->deliverModle);
}

TEST_F(ApplicantList, ARefusedChoiceSaysSoAndOffersNoButtons) {
    const ScriptedAnswer failures[] = {ScriptedAnswer::envelope(Value::dictionary(), 0, "已挑选"), ScriptedAnswer::drop(),
                                       ScriptedAnswer::truncatedJson()};
    for (const auto& failure : failures) {
        api.answer(ApiType::ConfirmPickedApplicant, failure);
        auto confirm = succeedForShareViewController::init();
        confirm->shareId = "2001";
        confirm->shareReason = "送给认真的人";
        push(confirm);
        ASSERT_TRUE(until([&] { return toastSays(*confirm->view(), "挑选申请人失败，请重新再试"); }));
        EXPECT_FALSE(confirm->succeedForShareView());
        EXPECT_FALSE(driver->showsText("叫快递快件"));
        navigation->popViewControllerAnimated(false);
        driver->settle();
    }
    const auto sent = api.requestsOfType(ApiType::ConfirmPickedApplicant);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].field("reason"), "送给认真的人");
    EXPECT_FALSE(sent[0].field("applyId"));
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

class ApplicantLetters : public itemdetail_test::DetailFixture {};

TEST_F(ApplicantLetters, ALetterReloadsTheMessageCentreAndAFailedOneIsTold) {
    api.answer(ApiType::Applicants,
               itemdetail_test::DetailFixture::applicantPage(Value::array({applicant("4001", "阿梅")})));
    count({"refreshDataMassageCount", "UserLoginingOutKey"});
    auto share = DonationModel::init();
    share->itemLocalID = "2001";
    share->itemOwner->setUserId(std::string("10001"));
    auto list = MoreDonationUserListVC::initWithItemModel(share);
    push(list);
    ASSERT_TRUE(until([&] { return list->tableView() && !list->reloading; }));
    struct Case {
        ScriptedAnswer answer;
        std::string told;
        int reloads;
    };
    const Case cases[] = {{ScriptedAnswer::envelope(), "发送成功", 1},
                          {ScriptedAnswer::envelope(Value::dictionary(), 0, "对方拒收站内信"), "对方拒收站内信", 1}};
    for (const Case& c : cases) {
        api.answer(ApiType::SendLetter, c.answer);
        // The finger turns the row to its actions and taps "发站内信".
        auto row = list->cellAt(0);
        ASSERT_TRUE(row);
        if (row->pager()->contentOffset().x != 320) {
            ASSERT_TRUE(driver->tap(*row->rightArrow()).ok());
            ASSERT_TRUE(afterClock([&] { return row->pager()->contentOffset().x == 320; }, 2));
        }
        const auto opened = driver->tap("发站内信");
        ASSERT_TRUE(opened.ok()) << opened.error().localizedDescription;
        ASSERT_TRUE(afterClock([&] { return driver->showsText("发送给：阿梅"); }, 2));
        afterClock([] { return false; }, 0.5);
        const auto pressed = driving::pressAlertButton(*driver, "发送");
        ASSERT_TRUE(pressed.ok()) << pressed.error().localizedDescription;
        ASSERT_TRUE(afterClock([&] { return driver->showsText(c.told); }, 20))
            << c.told << api.requestsOfType(ApiType::SendLetter).size() << posts["refreshDataMassageCount"];
        EXPECT_EQ(posts["refreshDataMassageCount"], c.reloads) << c.told;
        EXPECT_EQ(posts["UserLoginingOutKey"], 0) << "a letter logs nobody out";
        while (driving::topAlert()) {
            ASSERT_TRUE(driving::pressAlertButtonAtIndex(*driver, driving::topAlert()->cancelButtonIndex() >= 0
                                                                      ? driving::topAlert()->cancelButtonIndex()
                                                                      : 0)
                            .ok());
            afterClock([] { return false; }, 0.5);
        }
    }
    const auto sent = api.requestsOfType(ApiType::SendLetter);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].field("toUser"), "u4001");
    EXPECT_EQ(sent[0].field("title"), "无主题");
    EXPECT_EQ(sent[0].field("content"), "") << "an empty letter still goes";
}

// The owner opens his share's applicants from its detail and chooses one:
// the reason dialog rides up above the keys while the reason is typed on
// them, and its ✕ goes with it, drawn at the card's corner wherever the card
// stands, never over 跳过 or the reason's lines. A finger on the left end
// of 跳过, the keys still up, skips on to the confirmation.
TEST_F(ApplicantList, TheReasonDialogsCloseButtonRidesWithItsCard) {
    api.answer(ApiType::Applicants, applicantPage(rows(3)));
    api.answer(ApiType::ConfirmPickedApplicant, ScriptedAnswer::envelope());
    Share mine;
    mine.owner = "10001";
    openFromDetail(mine);
    shareWithRow(0);
    auto popup = PopupContainer::shared();
    ASSERT_TRUE(popup->isShowing());
    auto card = list->shareReasonView();
    auto close = popup->closeButton();
    ASSERT_TRUE(card && close);
    const auto inWindow = [](const View& v) { return v.convertRectTo(v.bounds(), nullptr); };
    const Rect first = inWindow(*card);
    EXPECT_EQ(close->center(), first.origin) << "at the card's corner as it comes";

    ASSERT_TRUE(driver->tap(*list->shareReasonTextView()).ok());
    driver->settle();
    ASSERT_TRUE(test::tapKeys(*driver, repeat("abcdefghij", 8)));
    afterClock([] { return false; }, 0.5);  // the card comes to rest above the keys
    ASSERT_TRUE(Keyboard::shared()->isVisible());
    EXPECT_EQ(list->shareReasonTextView()->text(), repeat("abcdefghij", 8));
    const Rect up = inWindow(*card);
    ASSERT_LT(up.minY(), first.minY()) << "the card rides up";
    EXPECT_LE(up.maxY(), Keyboard::shared()->frame().minY()) << "its buttons stand above the keys";
    const Rect shownClose = inWindow(*close);
    EXPECT_EQ(shownClose.center(), up.origin) << "the ✕ is left behind";
    std::shared_ptr<View> skip = driver->findByText("跳过");
    while (skip && !dynamic_cast<Button*>(skip.get()))
        skip = skip->superview() ? skip->superview()->shared_from_this() : nullptr;
    ASSERT_TRUE(skip);
    const Rect skipRect = inWindow(*skip);
    EXPECT_FALSE(shownClose.intersects(skipRect)) << "the ✕ lies over 跳过";
    EXPECT_FALSE(shownClose.intersects(inWindow(*list->shareReasonTextView()))) << "the ✕ lies over the reason";

    // What is drawn: the ✕'s black disc at the card's corner, and none left
    // where the card first stood.
    const auto picture = driver->snapshot();
    ASSERT_TRUE(picture);
    const Bitmap& pixels = picture->uprightBitmap();
    const double scale = picture->scale();
    const auto dark = [&](Point p) {
        const Rgba8 c = pixels.colorAt(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
        return c.r < 40 && c.g < 40 && c.b < 40;
    };
    for (const Point off : {Point{0, 9}, Point{9, 0}, Point{0, -9}, Point{-9, 0}})
        EXPECT_TRUE(dark({up.minX() + off.x, up.minY() + off.y})) << "no ✕ drawn at the card's corner";
    for (const Point off : {Point{0, 9}, Point{9, 0}})
        EXPECT_FALSE(dark({first.minX() + off.x, first.minY() + off.y})) << "a ✕ drawn where the card first stood";
    shot("applicant-share-reason-typed");

    // The left end of 跳过, high in the button, where the ✕ was left.
    const auto before = api.requestsOfType(ApiType::ConfirmPickedApplicant).size();
    ASSERT_TRUE(driver->tapAt({skipRect.minX() + 6, skipRect.minY() + 12}).ok());
    ASSERT_TRUE(afterClock([&] { return navigation->topViewController()->className() == "succeedForShareViewController"; }, 3))
        << "the tap closed the dialog without going on";
    EXPECT_TRUE(until([&] { return api.requestsOfType(ApiType::ConfirmPickedApplicant).size() == before + 1; }));
    EXPECT_FALSE(popup->isShowing());
}

// The share reason's dialog lies half under the keyboard while the reason is
// typed: a touch on the dialog beside the text ends the typing and its
// "分享给ta" takes a finger, the reason kept as typed.
TEST_F(ApplicantList, ATouchOnTheReasonDialogEndsTypingAndItsButtonsComeBack) {
    api.answer(ApiType::Applicants, applicantPage(rows(3)));
    const test::TypingEndRow row{
        "applicant_share_reason_touch_beside",
        [this](Driver&) {
            open(share());
            ASSERT_TRUE(driver->tap(*list->cellAt(0)->rightArrow()).ok());
            ASSERT_TRUE(afterClock([&] { return list->cellAt(0)->pager()->contentOffset().x == 320; }, 2));
            ASSERT_TRUE(driver->tap("分享给ta").ok());
            driver->settle();
        },
        [this](Driver&) -> std::shared_ptr<View> { return list->shareReasonTextView(); },
        "gei",
        test::TypingEndWay::TouchAt,
        {},
        [this](Driver&) {
            auto title = driver->findByText("分享理由");
            return title->superview()->convertPointTo(title->center(), nullptr);
        },
        "",
        [this](Driver&) -> std::shared_ptr<View> { return list->shareReasonConfirm(); }};
    EXPECT_TRUE(test::endsTyping(*driver, row));
}

}  // namespace
}  // namespace kv

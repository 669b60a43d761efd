// The offers to a request against the loopback service: a face-to-face offer
// is accepted after its confirmation without the apply-address form; any
// other goes through the form, whose button waits and comes back, with the
// refusal told; the list's rows come from the offers answer.
#include <gtest/gtest.h>

#include "itemdetail_support.h"
#include "media/Bitmap.h"
#include "ui/Image.h"
#include "ItemDetail/ApplyingUserListTableCell.h"
#include "ui/AlertDriving.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"
#include "Addresses/AddressForApplyingViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "ItemDetail/ApplyingUserListViewController.h"
#include "Items/DonationModel.h"
#include "Items/ItemReadings.h"
#include "Items/RequestModel.h"
#include "ui/AlertView.h"
#include "ui/MarkupLabel.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;

// Each test begins with the offers list of request 3001 already on the navigation stack and its
// two offers loaded. Tests that need other offers pop that list, script a new answer and push a
// list of their own; the rest work on screen. Rows are numbered in the order of
// itemModel->donations.
class Offers : public itemdetail_test::DetailFixture {
  protected:
    void SetUp() override {
        DetailFixture::SetUp();
        // The answer is scripted before the push below, so the load that fills the list finds it.
        // The two offers differ in the face-to-face flag, 1 on 2101 and 0 on 2102, and only 2101
        // names its offerer, so checks on the offerer have to use that one.
        api.answer(ApiType::RequestOffers,
                   ScriptedAnswer::envelope(Value::array(
                       {Value::dictionary({{"id", "2101"}, {"title", "旧笔记本电脑"}, {"state", "5"}, {"story", "能开机"},
                                           {"userid", "10005"}, {"nickName", "小周"},
                                           {"createTm", "20241203150000000"}, {"isFaceToFaceShareInHelpList", 1}}),
                        Value::dictionary({{"id", "2102"}, {"title", "上网本"}, {"state", "5"}, {"story", "小巧轻便"},
                                           {"createTm", "20241203140000000"}, {"isFaceToFaceShareInHelpList", 0}})})));
        auto request = RequestModel::init();
        request->itemLocalID = "3001";
        request->itemOwner->setUserId(std::string("10001"));
        // Only this request carries an address. The requests that tests build for themselves leave
        // it out, because those tests never reach the apply-address form.
        request->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(
            Value::dictionary({{"provinceId", "33"}, {"provinceName", "浙江"}, {"cityId", "3301"}, {"cityName", "杭州"},
                               {"districtId", "330106"}, {"districtName", "西湖区"}, {"address", "文三路90号"}}));
        screen = ApplyingUserListViewController::initWithItemModel(request);
        push(screen);
        // A fatal failure here keeps the test body from running, so the tests may count on two
        // loaded offers.
        ASSERT_TRUE(until([&] { return screen->itemModel->donations.size() == 2; }));
        driver->settle();
    }
    void TearDown() override {
        // The fixture's own hold on the screen goes before the base takes its parts down, so the
        // screen is not kept alive past them by this pointer.
        screen.reset();
        DetailFixture::TearDown();
    }
    // The offer's row, scrolled into view.
    std::shared_ptr<ApplyingUserListTableCell> rowCell(long row) {
        // The jump is not animated, so the row is in place once the driver has settled. The cast
        // gives null for a missing cell or one of another class, and callers check for that before
        // they use the row.
        screen->tableView()->scrollToRow(IndexPath::forRow(row, 0), TableViewScrollPosition::Middle, false);
        driver->settle();
        return std::dynamic_pointer_cast<ApplyingUserListTableCell>(
            screen->tableView()->cellForRow(IndexPath::forRow(row, 0)));
    }
    // A finger taps the row's accept button.
    void tapAccept(long row) {
        auto cell = rowCell(row);
        // A failed ASSERT leaves only this helper; the calling test runs on and fails at its next
        // wait.
        ASSERT_TRUE(cell) << row;
        const auto tapped = driver->tap(*cell->MyApproveButton);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    }

    std::shared_ptr<ApplyingUserListViewController> screen;
};

// An offer's story with an emoticon token shows it as a picture in the list's
// row, beside the offered share's title.
TEST_F(Offers, EmoticonTokensInAnOffersStoryArePictures) {
    // The list from SetUp also has a story holding "能开机", but without a picture. It has to go
    // first, or storyPictures could match that row instead of the new one.
    navigation->popToRootViewControllerAnimated(false);
    driver->settle();
    api.answer(ApiType::RequestOffers,
               ScriptedAnswer::envelope(Value::array({Value::dictionary(
                   {{"id", "2101"}, {"title", "旧笔记本电脑"}, {"state", "5"}, {"story", "能开机[face102]"},
                    {"userid", "10005"}, {"nickName", "小周"}, {"createTm", "20241203150000000"}})})));
    auto request = RequestModel::init();
    request->itemLocalID = "3001";
    request->itemOwner->setUserId(std::string("10001"));
    push(ApplyingUserListViewController::initWithItemModel(request));
    ASSERT_TRUE(until([&] { return storyPictures("能开机").has_value(); }));
    // storyPictures adds an extra entry when a picture is missing or its token is drawn as text,
    // so equality with the single name shows that [face102] was both recognised and drawn.
    EXPECT_EQ(*storyPictures("能开机"), (std::vector<std::string>{"face102"}));
    EXPECT_FALSE(driver->findAll([](const View& v) {
                           auto* label = dynamic_cast<const MarkupLabel*>(&v);
                           return label && label->plainText().find("旧笔记本电脑") != std::string::npos;
                       }).empty())
        << "the offered share named in the row";
    shot("offers-emoticons");
}

// The list lies on the app's light-grey page: an empty offers answer shows
// that page, not a white sheet, and rows keep their own white.
TEST_F(Offers, TheListStandsOnTheLightGreyPageWithOrWithoutOffers) {
    // Takes a fresh snapshot on each call and turns points into pixels: at a scale of 2, the point
    // (160, 200) reads the pixel (320, 400).
    auto sample = [&](Point at) {
        const auto picture = driver->snapshot();
        const Bitmap& bitmap = picture->uprightBitmap();
        return bitmap.colorAt(static_cast<int>(at.x * picture->scale()), static_cast<int>(at.y * picture->scale()));
    };
    // The match is exact, so white (255, 255, 255) fails and so does a colour one step off in a
    // single channel.
    auto isPage = [](Rgba8 c) { return c.r == 245 && c.g == 240 && c.b == 235; };
    // Below the two rows.
    const Point below{160, window->bounds().maxY() - 40};
    EXPECT_TRUE(isPage(sample(below))) << "below the rows";

    navigation->popToRootViewControllerAnimated(false);
    driver->settle();
    api.answer(ApiType::RequestOffers, ScriptedAnswer::envelope(Value::array()));
    auto request = RequestModel::init();
    request->itemLocalID = "3002";
    request->itemOwner->setUserId(std::string("10001"));
    // SetUp has already sent one such request, and an empty answer brings no rows to wait for. The
    // test therefore waits for the count to rise above this one.
    const std::size_t before = api.requestsOfType(ApiType::RequestOffers).size();
    auto empty = ApplyingUserListViewController::initWithItemModel(request);
    push(empty);
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::RequestOffers).size() > before; }));
    driver->settle();
    shot("offers-empty");
    EXPECT_EQ(empty->tableView()->numberOfRows(0), 0);
    // Several heights are sampled, so a white sheet over just part of the list is noticed too.
    for (const Point at : {Point{160, 200}, Point{40, 400}, below}) {
        const Rgba8 c = sample(at);
        EXPECT_TRUE(isPage(c)) << "(" << at.x << ", " << at.y << "): " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST_F(Offers, AFaceToFaceOfferIsAcceptedWithoutTheAddressForm) {
    shot("offers");
    // An envelope without arguments is the accepting answer; the refusal in the next test passes 0
    // and a text.
    api.answer(ApiType::ConfirmOffer, ScriptedAnswer::envelope());
    const auto offers = screen->itemModel->donations;
    // The offerer named beside the share fills the share's owner, and the row shows him.
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_EQ(offers[0]->owner()->nickName.value_or(""), "小周");
    EXPECT_EQ(offers[0]->owner()->userId().value_or(""), "10005");
    EXPECT_TRUE(driver->showsText("小周"));
    // The row is worked out from the flag, not assumed: with 2101 first the flag is true and the
    // row is 0. The next test turns the choice round and gets 1.
    const long faceToFace = items::readTruth(offers[0]->isFaceToFaceShareInHelpList) ? 0 : 1;
    tapAccept(faceToFace);
    ASSERT_TRUE(afterClock([&] { return driver->showsText("接受当面分享"); }, 2));
    EXPECT_EQ(navigation->topViewController(), screen) << "no apply-address form";
    // A condition that never holds makes afterClock a plain wait of about half a second, which
    // lets the alert finish appearing before its button is pressed. The false it returns is
    // expected and ignored.
    afterClock([] { return false; }, 0.5);
    ASSERT_TRUE(driving::pressAlertButton(*driver, "接受分享").ok());
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::ConfirmOffer).size() == 1; }));
    ASSERT_TRUE(afterClock([&] { return driver->showsText("请及时查看您的站内信，耐心等待对方的回复"); }, 5));
    EXPECT_TRUE(afterClock([&] { return navigation->topViewController() == home; }, 2));
}

TEST_F(Offers, AnOrdinaryOfferGoesThroughTheFormAndARefusalIsToldAndGivesTheButtonBack) {
    api.answer(ApiType::ConfirmOffer, ScriptedAnswer::envelope(Value::dictionary(), 0, "该分享已被接受"));
    const auto offers = screen->itemModel->donations;
    const long ordinary = items::readTruth(offers[0]->isFaceToFaceShareInHelpList) ? 1 : 0;
    tapAccept(ordinary);
    ASSERT_TRUE(afterClock([&] { return navigation->topViewController()->className() == "AddressForApplyingViewController"; }, 2));
    auto form = std::static_pointer_cast<AddressForApplyingViewController>(navigation->topViewController());
    // The form must work on the list's own request object, not on another one with the same
    // contents.
    EXPECT_EQ(form->requestModel, screen->itemModel);
    // The block is run directly in place of a tap on the form's button, so it has to be set before
    // the call.
    ASSERT_TRUE(form->confirmBlock);
    form->confirmBlock();
    ASSERT_TRUE(until([&] { return api.requestsOfType(ApiType::ConfirmOffer).size() == 1; }));
    ASSERT_TRUE(afterClock([&] { return driver->showsText("该分享已被接受"); }, 5)) << "the refusal is told";
    // With the overlay gone and the bar buttons enabled again, the member can try once more from
    // the same form.
    EXPECT_FALSE(ProgressOverlay::overlayFor(*form->view()));
    for (const auto& item : form->navigationItem()->rightBarButtonItems()) EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(navigation->topViewController(), form) << "the member stays on the form";
}

// A letter to an offerer names the offered share as its item ("key", "type"
// "SHA") and goes out under a dimmed overlay; a tip tells whether it went.
TEST_F(Offers, ALetterToTheOffererNamesTheShareUnderAnOverlay) {
    struct Case {
        ScriptedAnswer answer;
        const char* tip;
    };
    // A refusal and a dropped connection must give the same tip; the refusal's own words are not
    // expected on the screen.
    const Case cases[] = {{ScriptedAnswer::envelope(), "站内信已发送"},
                          {ScriptedAnswer::envelope(Value::dictionary(), 0, "对方设置了拒收站内信"), "站内信发送失败"},
                          {ScriptedAnswer::drop(), "站内信发送失败"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        api.answer(ApiType::SendLetter, c.answer);
        // Requests pile up over the passes, so each pass compares with its own starting count: 0,
        // 1, then 2.
        const auto before = api.requestsOfType(ApiType::SendLetter).size();
        auto row = rowCell(0);
        ASSERT_TRUE(row);
        ASSERT_TRUE(driver->tap(*row->messageButton).ok());
        ASSERT_TRUE(afterClock([&] { return driving::topAlert() != nullptr; }, 1));
        EXPECT_EQ(driving::topAlert()->title(), "关于[旧笔记本电脑]");
        EXPECT_EQ(driving::topAlert()->message(), "发送给：小周");
        ASSERT_TRUE(driving::typeInto(*driver, *driving::topAlert()->textFieldAtIndex(0), "电脑还在吗？").ok());
        driver->settle();
        ASSERT_TRUE(driving::pressAlertButton(*driver, "发送").ok());
        // Checked straight after the press, with no clock step between, because the overlay leaves
        // once the answer has landed.
        EXPECT_FALSE(ProgressOverlay::allOverlaysFor(*screen->view()).empty()) << "dimmed while it is on its way";
        ASSERT_TRUE(afterClock([&] { return driver->showsText(c.tip); }, 20));
        EXPECT_TRUE(afterClock([&] { return ProgressOverlay::allOverlaysFor(*screen->view()).empty(); }, 1))
            << "the overlay goes with the answer";
        // Even a failed letter brings no offer to send it again.
        EXPECT_FALSE(driver->showsText("重新发送"));
        const auto sent = api.requestsOfType(ApiType::SendLetter);
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back().field("toUser"), "10005");
        // The alert's title reads "关于[旧笔记本电脑]", while the letter carries just the bracketed part.
        EXPECT_EQ(sent.back().field("title"), "[旧笔记本电脑]");
        EXPECT_EQ(sent.back().field("key"), "2101");
        EXPECT_EQ(sent.back().field("type"), "SHA");
        // The last two cases share one tip text, so a tip left over from the second would satisfy
        // the third's wait at once. The alert has to be gone as well before the next tap on the
        // row.
        afterClock([&] { return !driver->showsText(c.tip) && !driving::topAlert(); }, 4);
    }
}

}  // namespace
}  // namespace kv

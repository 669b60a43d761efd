// A finished share's receiver page (the delivery mode and payer by the share,
// only the first receiver, empty texts for whatever the record lacks) and
// its row in the finished-shares list (filling, reuse, praise).
#include <gtest/gtest.h>

#include "itemdetail_support.h"
#include "Addresses/ItemAddressModel.h"
#include "ItemDetail/ExhibitionDonationsAddressViewController.h"
#include "ItemDetail/SuccessfulApplyItemCell.h"
#include "Items/DonationModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "Foundation/ApiTypes.h"
#include "Shell/UserModel.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"

namespace kv {
namespace {

// A null name or phone leaves the field unset, which is not the same as setting an empty string,
// and a null address leaves the user without an address model. The cases with missing parts rely
// on this.
std::shared_ptr<SuccessfulGetShareItemUser> receiver(const char* name, const char* phone, const Value& address) {
    auto user = std::make_shared<SuccessfulGetShareItemUser>();
    if (name) user->receiverTrueName = std::string(name);
    if (phone) user->phone = std::string(phone);
    if (!address.isNull()) user->applyAddressModel = ItemAddressModel::allocWithSharePlatformNetDict(address);
    return user;
}

const Value kChengdu = Value::dictionary(
    {{"provinceName", "四川"}, {"cityName", "成都"}, {"districtName", "锦江区"}, {"address", "人民南路一段86号"}});

class ReceiverPage : public itemdetail_test::DetailFixture {
  protected:
    // Puts the page on a record made by hand, with a null whoPays left unset on the share. The
    // users are taken by value and moved in, so the case tables keep their own lists and can be
    // read again.
    std::shared_ptr<ExhibitionDonationsAddressViewController> open(bool faceToFace, const char* whoPays,
                                                                   std::vector<std::shared_ptr<SuccessfulGetShareItemUser>> users) {
        auto finished = SuccessfulSharedItemModel::init();
        finished->donatedItem = DonationModel::init();
        finished->donatedItem->isFaceToFaceShare = faceToFace;
        if (whoPays) finished->donatedItem->whoPays = std::string(whoPays);
        finished->successfulApprovedUsers = std::move(users);
        auto page = ExhibitionDonationsAddressViewController::initWithSuccessfulItem(finished);
        push(page);
        return page;
    }
};

TEST_F(ReceiverPage, DeliveryAndPayerFollowTheShare) {
    struct Case {
        bool faceToFace;
        const char* whoPays;
        const char *delivery, *payer;
    };
    // Meeting face to face decides first: the payer is then 无 whether whoPays is 1 or 2. For a
    // courier 2 means 寄付, while 1 and an unset value both give 到付.
    const Case cases[] = {
        {false, "1", "配送方式：Velkor速运", "运费承担：到付"},
        {false, "2", "配送方式：Velkor速运", "运费承担：寄付"},
        {false, nullptr, "配送方式：Velkor速运", "运费承担：到付"},
        {true, "2", "配送方式：当面送出", "运费承担：无"},
        {true, "1", "配送方式：当面送出", "运费承担：无"},
    };
    for (const Case& c : cases) {
        // The null check is needed because adding a null char pointer to a std::string is
        // undefined behaviour.
        SCOPED_TRACE(std::string(c.faceToFace ? "face " : "courier ") + (c.whoPays ? c.whoPays : "none"));
        auto page = open(c.faceToFace, c.whoPays, {receiver("王芳", "13800000003", kChengdu)});
        EXPECT_EQ(page->title(), "收件信息");
        EXPECT_EQ(page->receiverAddressLabel()->text(), "王芳\t13800000003\n\n四川成都锦江区人民南路一段86号");
        EXPECT_EQ(page->deliveryWayLabel->text(), c.delivery);
        EXPECT_EQ(page->whoPayLabel->text(), c.payer);
        const Rect address = page->receiverAddressLabel()->frame();
        EXPECT_DOUBLE_EQ(address.minX(), 26);
        EXPECT_DOUBLE_EQ(address.minY(), 48);
        EXPECT_DOUBLE_EQ(page->deliveryWayLabel->frame().minY(), address.maxY() + 15);
        EXPECT_DOUBLE_EQ(page->deliveryWayLabel->frame().minX(), address.minX());
        EXPECT_DOUBLE_EQ(page->whoPayLabel->frame().minY(), page->deliveryWayLabel->frame().maxY() + 5);
    }
    shot("receiver-of-finished-share");
}

TEST_F(ReceiverPage, OnlyTheFirstReceiverAndEmptyTextsForWhatIsMissing) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<SuccessfulGetShareItemUser>> users;
        std::string shown;
    };
    // The text is name, tab, phone, two line breaks, address. The separators stay when the parts
    // are missing, so no receiver at all gives just a tab and two breaks. Inside the address a
    // missing part leaves no gap: city and street alone join to 成都人民南路一段86号.
    const Case cases[] = {
        {"two receivers",
         {receiver("王芳", "13800000003", kChengdu),
          receiver("李雷", "13900000000", Value::dictionary({{"provinceName", "北京"}}))},
         "王芳\t13800000003\n\n四川成都锦江区人民南路一段86号"},
        {"no receiver", {}, "\t\n\n"},
        {"a receiver without anything", {receiver(nullptr, nullptr, Value())}, "\t\n\n"},
        {"parts of an address",
         {receiver("王芳", nullptr, Value::dictionary({{"cityName", "成都"}, {"address", "人民南路一段86号"}}))},
         "王芳\t\n\n成都人民南路一段86号"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = open(false, "2", c.users);
        EXPECT_EQ(page->receiverAddressLabel()->text(), c.shown);
        // The payer belongs to the share, so it stays 寄付 even in the case without any receiver.
        EXPECT_EQ(page->whoPayLabel->text(), "运费承担：寄付");
    }
    shot("receiver-of-finished-share-bare");
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// A finished share of 阿梅 given to 王芳; `bare` leaves out every field it can.
std::shared_ptr<SuccessfulSharedItemModel> finishedShare(bool bare, const char* city = "上海市",
                                                         const char* located = "") {
    // The share and the current user exist in either form; bare only leaves their fields
    // untouched. The row is therefore tested for empty fields, not for missing objects.
    auto finished = SuccessfulSharedItemModel::init();
    finished->donatedItem = DonationModel::init();
    finished->currentUser = std::make_shared<SuccessfulGetShareItemUser>();
    if (bare) return finished;
    auto& share = *finished->donatedItem;
    share.itemLocalID = "2001";
    share.title = "九成新<儿童>自行车";
    share.story = std::string("孩子长大了，送给需要的小朋友。");
    share.req_counts = std::string("12");
    share.praiseNum = 8;
    // The owner object comes with the donation model and is only filled here, whereas the address
    // model has to be created before its cities can be set.
    share.itemOwner->true_name = std::string("阿梅");
    share.addressModel = std::make_shared<ItemAddressModel>();
    share.addressModel->cityName = city;
    share.addressModel->positionCityName = located;
    finished->currentUser->true_name = std::string("王芳");
    finished->currentUser->applyCreateTm = std::string("20241203150000000");
    return finished;
}

// Hosts one cell on a plain screen outside any table, so a test can hand it record after record,
// much as a list does when it reuses a row.
class FinishedShareRow : public itemdetail_test::DetailFixture {
  protected:
    void SetUp() override {
        DetailFixture::SetUp();
        page = std::make_shared<ViewController>();
        push(page);
        cell = std::make_shared<SuccessfulApplyItemCell>();
        // The cell is sized by hand because no table does it here; the frame checks need a real
        // width and height.
        cell->setFrame({0, 70, 320, SuccessfulApplyItemCell::kHeight});
        page->view()->setBackgroundColor(Color::lightGray());
        page->view()->addSubview(cell);
    }
    // The cell goes before the page that holds it, and both before the base fixture is taken down.
    void TearDown() override {
        cell.reset();
        page.reset();
        DetailFixture::TearDown();
    }
    std::shared_ptr<ViewController> page;
    std::shared_ptr<SuccessfulApplyItemCell> cell;
};

TEST_F(FinishedShareRow, AFilledRecordThenAReusedRowWithFieldsMissing) {
    auto filled = finishedShare(false);
    filled->donatedItem->praise = true;
    cell->setItemModel(filled);
    driver->settle();
    EXPECT_EQ(cell->_ownerInfoLabel->text(),
              "<font size=15 color=black><b>阿梅\n</b></font><font size=12 color=gray>上海市</font>");
    // The title keeps its angle brackets as written, since this label shows plain text. The
    // owner's line above is markup, so its expected text includes the tags.
    EXPECT_EQ(cell->_itemTitleLabel->text(), "九成新<儿童>自行车");
    EXPECT_EQ(cell->_itemStoryLabel->text(), "孩子长大了，送给需要的小朋友。");
    EXPECT_EQ(cell->_receiverNameLabel->text(), "王芳");
    // Only the presence of a date is checked, not its format.
    EXPECT_FALSE(cell->_dateLabel->text().empty());
    EXPECT_EQ(cell->_totalApplyCountLabel->text(), "12人申请");
    EXPECT_EQ(cell->_praiseCountLabel->text(), "8人(已赞)");
    EXPECT_TRUE(cell->_praiseButton->isSelected());
    // The receiver's line hangs 8 points inside the card's right edge.
    EXPECT_DOUBLE_EQ(cell->_receiverNameLabel->frame().maxX(), cell->_cellBKImageView->frame().maxX() - 8);
    EXPECT_DOUBLE_EQ(cell->_receiverAvatarView->frame().maxX(), cell->_receiverNameLabel->frame().minX() - 3);
    EXPECT_DOUBLE_EQ(cell->_successfulApplyLabel->frame().maxX(), cell->_receiverAvatarView->frame().minX());
    shot("finished-share-row");

    // The same cell now gets a record without fields, so each text and the praise mark of the
    // first one must be cleared, not merely left unset.
    cell->setItemModel(finishedShare(true));
    driver->settle();
    EXPECT_EQ(cell->_ownerInfoLabel->text(),
              "<font size=15 color=black><b>\n</b></font><font size=12 color=gray>保密</font>");
    for (const auto& label : {cell->_itemTitleLabel, cell->_itemStoryLabel, cell->_receiverNameLabel, cell->_dateLabel})
        EXPECT_EQ(label->text(), "");
    // A missing application count leaves the suffix alone, while the praise count is a number and
    // shows as 0.
    EXPECT_EQ(cell->_totalApplyCountLabel->text(), "人申请");
    EXPECT_EQ(cell->_praiseCountLabel->text(), "0人");
    EXPECT_FALSE(cell->_praiseButton->isSelected());
    shot("finished-share-row-bare");
}

TEST_F(FinishedShareRow, TheGiversCityFallsBackToTheLocatedCityThenPrivate) {
    struct Case {
        const char *city, *located, *shown;
    };
    // A city made only of blanks counts as missing: space and line break fall through to 杭州市, and
    // when the located city is blank too the row says 保密.
    const Case cases[] = {{"上海市", "杭州市", "上海市"}, {" \n", "杭州市", "杭州市"}, {"", " ", "保密"}, {"\t", "", "保密"}};
    for (const Case& c : cases) {
        // Each case needs a new record, because setting the same one again refreshes only the
        // praise. All of them share the id 2001, so the cell cannot be telling records apart by
        // that id.
        cell->setItemModel(finishedShare(false, c.city, c.located));
        EXPECT_EQ(cell->_ownerInfoLabel->text(), std::string("<font size=15 color=black><b>阿梅\n</b></font>") +
                                                     "<font size=12 color=gray>" + c.shown + "</font>")
            << c.city << "|" << c.located;
    }
}

TEST_F(FinishedShareRow, ALongReceiverNameIsCutAndTheSameRecordRefreshesOnlyThePraise) {
    auto finished = finishedShare(false);
    finished->currentUser->true_name = std::string("欧阳长长长长长长长长长长名字");
    cell->setItemModel(finished);
    // The name is long enough to pass the limit, so the label ends up exactly at
    // kReceiverNameWidth.
    EXPECT_DOUBLE_EQ(cell->_receiverNameLabel->frame().size.width, SuccessfulApplyItemCell::kReceiverNameWidth);
    // The record is changed in place and set again. The old title staying on screen proves the
    // short path was taken, while the praise rises from 8 to 9 and is marked.
    finished->donatedItem->title = "改过的标题";
    finished->donatedItem->praise = true;
    finished->donatedItem->praiseNum = 9;
    cell->setItemModel(finished);
    EXPECT_EQ(cell->_itemTitleLabel->text(), "九成新<儿童>自行车");
    EXPECT_EQ(cell->_praiseCountLabel->text(), "9人(已赞)");
    EXPECT_TRUE(cell->_praiseButton->isSelected());
}

TEST_F(FinishedShareRow, PraiseAnswersAndOneRequestPerTap) {
    struct Case {
        const char* name;
        bool praised;
        long flg;
        const char* msg;
        // Holds the ApiType value this case should call; it is not the fixture's api object used
        // in the loop.
        int api;
        const char* shown;
        bool selected;
    };
    // Starting from 8, a praise gives 9 and a withdrawal 7. The refusal 不能重复赞 counts as praised,
    // so the mark is set but the number stays 8; any other refusal changes nothing. After a tap
    // the count uses full-width brackets, unlike the half-width ones written when a record is set.
    const Case cases[] = {
        {"praise", false, 1, "", ApiType::Praise, "9人（已赞）", true},
        {"withdraw", true, 1, "", ApiType::WithdrawPraise, "7人", false},
        {"already praised", false, 0, "不能重复赞", ApiType::Praise, "8人（已赞）", true},
        {"other failure", false, 0, "操作太频繁", ApiType::Praise, "8人", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto finished = finishedShare(false);
        finished->donatedItem->praise = c.praised;
        cell->setItemModel(finished);
        driver->settle();
        api.answer(c.api, itemdetail_test::ScriptedAnswer::envelope(Value::dictionary(), c.flg, c.msg));
        // Requests add up over the cases, and three of them use Praise, so the check has to be
        // relative to this count.
        const std::size_t before = api.requestsOfType(c.api).size();
        const auto tapped = driver->tap(*cell->_praiseButton);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
        // The button is off as soon as the tap lands. The second tap right after it meets a
        // pending request and must not send another one.
        EXPECT_FALSE(cell->_praiseButton->isEnabled());
        (void)driver->tapNow(*cell->_praiseButton);
        // The button coming back marks the end of the request, so the count and the mark are read
        // only after the answer was applied.
        ASSERT_TRUE(until([&] { return cell->_praiseButton->isEnabled(); }));
        EXPECT_EQ(api.requestsOfType(c.api).size(), before + 1);
        EXPECT_EQ(cell->_praiseCountLabel->text(), c.shown);
        EXPECT_EQ(cell->_praiseButton->isSelected(), c.selected);
        // The record has to agree with the button, otherwise the next setItemModel would bring the
        // old praise state back.
        EXPECT_EQ(finished->donatedItem->praise, c.selected);
    }
}

}  // namespace
}  // namespace kv

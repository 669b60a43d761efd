// A finished share's receiver page: the delivery mode and payer by the share,
// only the first receiver, and empty texts for whatever the record lacks.
#include <gtest/gtest.h>

#include "itemdetail_support.h"
#include "Addresses/ItemAddressModel.h"
#include "ItemDetail/ExhibitionDonationsAddressViewController.h"
#include "Items/DonationModel.h"
#include "Items/SuccessfulSharedItemModel.h"
#include "ui/Label.h"

namespace kv {
namespace {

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
    const Case cases[] = {
        {false, "1", "配送方式：Velkor速运", "运费承担：到付"},
        {false, "2", "配送方式：Velkor速运", "运费承担：寄付"},
        {false, nullptr, "配送方式：Velkor速运", "运费承担：到付"},
        {true, "2", "配送方式：当面送出", "运费承担：无"},
        {true, "1", "配送方式：当面送出", "运费承担：无"},
    };
    for (const Case& c : cases) {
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
        EXPECT_EQ(page->whoPayLabel->text(), "运费承担：寄付");
    }
    shot("receiver-of-finished-share-bare");
}

}  // namespace
}  // namespace kv

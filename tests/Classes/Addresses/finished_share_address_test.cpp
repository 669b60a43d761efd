// The page of where one item of a finished share went: the delivery mode and the payer as
// the application record codes them, and the address without null words.
#include <gtest/gtest.h>

#include "Addresses/MoreExhibitionDonationsAddressViewController.h"
#include "Addresses/ItemAddressModel.h"
#include "Items/RequestModel.h"
#include "Items/ShareApplicantModels.h"
#include "Shell/UserModel.h"
#include "ui/Label.h"

namespace kv {
namespace {

TEST(FinishedShareAddress, DeliveryAndPayerFollowTheRecord) {
    struct Case {
        const char* isOrder;
        const char* whoPays;
        const char* delivery;
        const char* payer;
    };
    const Case cases[] = {
        {"1", "2", "配送方式：当面送出", "运费承担：无"},   {"1", "1", "配送方式：当面送出", "运费承担：无"},
        {"0", "2", "配送方式：Velkor速运", "运费承担：寄付"}, {"0", "1", "配送方式：Velkor速运", "运费承担：到付"},
        {"", "", "配送方式：Velkor速运", "运费承担：到付"},
    };
    for (const Case& c : cases) {
        auto item = std::make_shared<MoreShareModel>();
        item->name = std::string("阿芳");
        item->tel = std::string("13800000003");
        item->isOrder = std::string(c.isOrder);
        item->whoPays = std::string(c.whoPays);
        item->detailAddress = Value::dictionary({{"provinceName", "四川"}, {"cityName", "成都"},
                                                  {"districtName", Value::null()}, {"address", "人民南路一段86号"}});
        auto page = MoreExhibitionDonationsAddressViewController::initWithSuccessfulItem(item);
        page->view();
        EXPECT_EQ(page->deliveryWayLabel->text(), c.delivery) << c.isOrder << c.whoPays;
        EXPECT_EQ(page->whoPayLabel->text(), c.payer) << c.isOrder << c.whoPays;
        EXPECT_EQ(page->receiverAddressLabel()->text(), "阿芳   13800000003\n四川成都人民南路一段86号");
        EXPECT_GT(page->whoPayLabel->frame().origin.y, page->deliveryWayLabel->frame().maxY());
    }
}

// A municipality's province and city, and a located city, carry the same
// name: the address names it once. A located city equal to the city is
// written once on purpose ("杭州杭州" names no place a member knows); one
// that differs is a place of its own and stands before the city.
TEST(FinishedShareAddress, TheAddressNamesEachRegionOnce) {
    struct Case {
        const char* province;
        const char* located;
        const char* city;
        const char* district;
        const char* address;
    };
    const Case cases[] = {
        {"北京市", "北京市", "北京市", "海淀区", "北京市海淀区中关村大街27号"},
        {"北京市", "", "北京市", "海淀区", "北京市海淀区中关村大街27号"},
        {"浙江省", "杭州市", "杭州市", "西湖区", "浙江省杭州市西湖区中关村大街27号"},
        {"浙江", "杭州", "杭州", "西湖区", "浙江杭州西湖区中关村大街27号"},
        {"浙江省", "宁波市", "杭州市", "西湖区", "浙江省宁波市杭州市西湖区中关村大街27号"},
        {"四川", "", "成都", "", "四川成都中关村大街27号"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        auto piece = std::make_shared<MoreShareModel>();
        piece->name = std::string("李雷");
        piece->tel = std::string("13800000101");
        piece->detailAddress = Value::dictionary({{"provinceName", c.province}, {"positionCityName", c.located},
                                                   {"cityName", c.city}, {"districtName", c.district},
                                                   {"address", "中关村大街27号"}});
        auto page = MoreExhibitionDonationsAddressViewController::initWithSuccessfulItem(piece);
        page->view();
        EXPECT_EQ(page->receiverAddressLabel()->text(), std::string("李雷   13800000101\n") + c.address);

        auto request = RequestModel::init();
        request->itemOwner->setUserName(std::string("李雷"));
        request->contactPhone = std::string("13800000101");
        request->addressModel = ItemAddressModel::allocWithSharePlatformNetDict(piece->detailAddress);
        auto receiver = MoreExhibitionSuccessViewController::initWithDonSuccessfulItem(request);
        receiver->view();
        EXPECT_EQ(receiver->receiverAddressLabel()->text(), std::string("李雷   13800000101\n") + c.address);
    }
}

}  // namespace
}  // namespace kv

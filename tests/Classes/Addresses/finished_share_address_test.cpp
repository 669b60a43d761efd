// The page of where one item of a finished share went: the delivery mode and the payer as
// the application record codes them, and the address without null words.
#include <gtest/gtest.h>

#include "Addresses/MoreExhibitionDonationsAddressViewController.h"
#include "Items/ShareApplicantModels.h"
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

}  // namespace
}  // namespace kv

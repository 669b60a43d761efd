// The classic item-detail base through the request detail: the request's
// header from its detail answer, no comment, praise or follow controls for a
// record that cannot serve them (so nothing waits on them), a failed load
// that leaves, and the place line's fallbacks.
#include <gtest/gtest.h>

#include "itemdetail_support.h"
#include "Addresses/ItemAddressModel.h"
#include "ItemDetail/ApplyingDetailViewController.h"
#include "Items/RequestModel.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Label.h"

namespace kv {
namespace {

using itemdetail_test::ScriptedAnswer;

class RequestDetail : public itemdetail_test::DetailFixture {
  protected:
    std::shared_ptr<ApplyingDetailViewController> open() {
        auto request = std::make_shared<RequestModel>();
        request->itemLocalID = "7731";
        auto screen = ApplyingDetailViewController::initWithItemModel(request);
        push(screen);
        return screen;
    }
    static Value answer() {
        return Value::dictionary(
            {{"requestInfo", Value::dictionary({{"id", "7731"},
                                                {"title", "求一件<厚>冬衣"},
                                                {"story", "孩子长得快，去年的衣服穿不下了。"},
                                                {"state", "1"},
                                                {"detailAddress", Value::dictionary({{"cityName", "杭州市"}})}})},
             {"reqAction", Value::dictionary({{"isPraise", "0"}, {"isRelation", "0"}})},
             {"userInfo", Value::dictionary({{"userid", "10003"}, {"true_name", "阿芳"}})}});
    }
};

TEST_F(RequestDetail, ShowsTheRequestWithoutControlsItCannotServe) {
    api.answer(ApiType::RequestDetail, ScriptedAnswer::envelope(answer()));
    auto screen = open();
    ASSERT_TRUE(until([&] { return screen->titleLabel->text() == "求一件<厚>冬衣"; }));
    const auto sent = api.requestsOfType(ApiType::RequestDetail);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].field("requestId"), "7731");
    EXPECT_EQ(screen->title(), "求助详情");
    EXPECT_TRUE(driver->showsText("孩子长得快，去年的衣服穿不下了。"));
    EXPECT_TRUE(driver->showsText("杭州市"));
    EXPECT_TRUE(screen->praiseButton->isHidden());
    EXPECT_TRUE(screen->payFocuseButton->isHidden());
    EXPECT_TRUE(screen->sendMessageView()->isHidden()) << "no comment bar for a request";
    EXPECT_TRUE(api.requestsOfType(ApiType::ShareComments).empty());
    shot("request-detail");
}

TEST_F(RequestDetail, AFailedLoadShowsTheServerAlertAndLeaves) {
    const ScriptedAnswer failures[] = {ScriptedAnswer::envelope(Value::dictionary(), 0, "求助不存在"),
                                       ScriptedAnswer::drop(), ScriptedAnswer::truncatedJson()};
    for (const auto& failure : failures) {
        api.answer(ApiType::RequestDetail, failure);
        open();
        ASSERT_TRUE(until([&] { return driver->showsText("服务器异常"); }));
        ASSERT_TRUE(driver->tap("好").ok());
        ASSERT_TRUE(afterClock([&] { return navigation->topViewController() == home; }, 2));
    }
}

TEST(ItemDetailPlace, FallsBackFromThePositionToTheCityToPrivate) {
    struct Case {
        std::string position, city, shown;
    };
    const Case cases[] = {{"上海市", "杭州市", "来自 上海市"}, {" \n ", "杭州市", "杭州市"}, {"", " ", "地址保密"}};
    for (const Case& c : cases) {
        RequestModel item;
        item.addressModel = std::make_shared<ItemAddressModel>();
        item.addressModel->positionCityName = c.position;
        item.addressModel->cityName = c.city;
        EXPECT_EQ(ItemDetailViewController::placeText(item), c.shown) << c.position << "/" << c.city;
    }
    EXPECT_EQ(ItemDetailViewController::placeText(RequestModel()), "地址保密");
}

}  // namespace
}  // namespace kv

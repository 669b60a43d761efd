// What every failure of the channel form's requests leaves the member: the
// channel publish (API 152), feedback (39), the channel's categories (150)
// and the feedback types (31) against each way a request can fail.
#include "Addresses/ItemAddressModel.h"
#include "Foundation/NetController.h"
#include "Items/ClassifyModel.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Publishing/UIViewShareCategory.h"
#include "Publishing/publishShareViewController.h"
#include "publishing_fixture.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

namespace kv {
namespace {

using driving::alertButtonTitles;
using driving::topAlert;
using test::ScriptedAnswer;

class ChannelFormFailures : public test::PublishingScreens {
  protected:
    std::shared_ptr<publishShareViewController> open(int publicType) {
        auto form = publishShareViewController::init();
        form->publicType = publicType;
        form->channelIdPublish = "11";
        form->channelName = "闲置分享";
        form->setionCodePublish = "GOODS";
        form->stringSharedType = "1";
        return push(form);
    }
    void addPhoto(publishShareViewController& form) {
        const std::size_t before = form.photoCount();
        form.addPickedImage(Image::withColor(Color::rgb(30, 90, 200), {60, 40}));
        waitUntil([&] { return form.photoCount() > before; });
    }
    void pickFirst(UIViewShareCategory& sheet) {
        waitUntil([&] { return !sheet.categoryTips.empty(); });
        auto cell = sheet.tableView()->cellForRow(IndexPath{0, 0});
        ASSERT_TRUE(cell);
        auto button = std::dynamic_pointer_cast<Button>(cell->viewWithTag(100));
        ASSERT_TRUE(button);
        sheet.btnClick(*button);
    }
    static bool listsAddPhotoEntry(publishShareViewController& form) {
        const auto& list = form.creatingModel->itemImagesModelArray;
        return std::find(list.begin(), list.end(), form.addPhotoViewModel) != list.end();
    }
};

TEST_F(ChannelFormFailures, AFailedChannelPublishShowsOneAlertAndKeepsTheForm) {
    api.answer(ApiType::ChannelCategories,
               ScriptedAnswer::envelope(Value::array({Value::dictionary({{"stuffName", "图书教材"}})})));
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.what);
        api.answer(ApiType::PublishShareWithStory, failure.answer());
        auto form = open(1);
        addPhoto(*form);
        form->percentText->setText("九成新");
        auto address = std::make_shared<ItemAddressModel>();
        address->provinceId = "33";
        address->provinceName = "浙江";
        address->cityId = "3301";
        address->cityName = "杭州";
        form->takeDeliverAddress(address);
        pickFirst(*form->tableViewForCategory());
        form->itemTitleTextField->setText("马克杯");
        form->itemStoryTextView->setText("用了半年的马克杯，没有磕碰");
        form->rightBarButtonItemAction();
        waitUntil([] { return topAlert() != nullptr; });
        ASSERT_TRUE(topAlert());
        EXPECT_EQ(topAlert()->title(), failure.servicesOwn1000 ? "提交失败" : "发布失败");
        EXPECT_EQ(alertButtonTitles(*topAlert()).size(), failure.servicesOwn1000 ? 2u : 1u)
            << "the appeal only for the service's own 1000";
        topAlert()->dismissWithClickedButtonIndex(0, false);
        driver->settle();
        EXPECT_EQ(topAlert(), nullptr);
        EXPECT_EQ(overlaysOn(*form), 0u);
        EXPECT_TRUE(listsAddPhotoEntry(*form));
        EXPECT_EQ(form->itemTitleTextField->text(), "马克杯");
        RunLoop::main().advance(1.1);
        EXPECT_TRUE(form->submitBtnShare->isEnabled());
        popAll();
    }
}

TEST_F(ChannelFormFailures, FailedFeedbackShowsTheErrorAndKeepsEverythingTyped) {
    api.answer(ApiType::SystemCheck,
               ScriptedAnswer::envelope(Value::dictionary({{"sc", Value::dictionary({{"FB_BUG", "功能异常"}})}})));
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.what);
        api.answer(ApiType::Feedback, failure.answer());
        auto form = open(2);
        pickFirst(*form->tableViewForCategory());
        form->itemTitleTextField->setText("闪退");
        form->itemStoryTextView->setText("打开发布页面时闪退了两次");
        form->rightBarButtonItemAction();
        waitUntil([] { return topAlert() != nullptr; });
        ASSERT_TRUE(topAlert());
        EXPECT_EQ(topAlert()->title(), "提交失败");
        EXPECT_FALSE(topAlert()->message().empty());
        topAlert()->dismissWithClickedButtonIndex(0, false);
        driver->settle();
        EXPECT_EQ(topAlert(), nullptr);
        EXPECT_EQ(overlaysOn(*form), 0u);
        EXPECT_EQ(navigation->topViewController(), form);
        EXPECT_EQ(form->itemStoryTextView->text(), "打开发布页面时闪退了两次");
        popAll();
    }
}

TEST_F(ChannelFormFailures, AFailedCategoryOrTypeListTellsTheMemberAndLeavesTheSheetEmpty) {
    struct Road {
        const char* what;
        int apiType;
        int publicType;
    };
    const std::vector<Road> roads{{"the channel's categories", ApiType::ChannelCategories, 1},
                                  {"the feedback types", ApiType::SystemCheck, 2}};
    for (const Road& road : roads) {
        for (const Failure& failure : failures()) {
            SCOPED_TRACE(std::string(road.what) + ": " + failure.what);
            api.answer(road.apiType, failure.answer());
            const std::size_t before = NetController::shownAlerts().size();
            auto form = open(road.publicType);
            waitUntil([&] { return topAlert() != nullptr || NetController::shownAlerts().size() > before; });
            EXPECT_TRUE(topAlert() != nullptr || NetController::shownAlerts().size() > before) << "one alert";
            EXPECT_TRUE(form->tableViewForCategory()->categoryTips.empty());
            EXPECT_EQ(overlaysOn(*form), 0u);
            popAll();
        }
    }
}

}  // namespace
}  // namespace kv

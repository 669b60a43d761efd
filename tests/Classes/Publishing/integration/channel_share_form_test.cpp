// The channel share form against the loopback server, as a finger uses it:
// its checks in their order at the boundaries, the fields the service
// records for a share and an auction, and what a refused publish leaves:
// one alert, no overlay, the photo strip with its add-photo entry again.
#include <gtest/gtest.h>

#include "channel_form_steps.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Publishing/PublishedAddresses.h"
#include "Publishing/UIViewShareCategory.h"
#include "Publishing/publishHistoryView.h"
#include "Publishing/publishShareViewController.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "net/UploadClient.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"
#include "ui/ListDriving.h"
#include "ui/ScrollView.h"
#include "ui/Window.h"
#include "../../../support/TestEnvironment.h"

namespace kv {
namespace {

using test::ApiServer;
using test::ScriptedAnswer;
using driving::alertButtonTitles;
using driving::topAlert;

// The fixture adds to its base what the share form needs: the scripted category list, a photo step
// that waits for its result, and a look at the strip's model. The server, driver, window and the
// finger steps used below are inherited. A test calls open() first and then passes the form it got
// to the other steps.
class ChannelShareForm : public test::ChannelFormScreens {
  protected:
    // open() takes the first names from this list by index, so its count may be 5 at most.
    static constexpr const char* kCategories[] = {"图书教材", "衣物配饰", "数码产品", "家居日用", "运动户外"};
    // The category list is scripted before the form is opened, so the answer is ready whenever the
    // form asks for it. The tests pass 1 for a share and 3 for an auction. Two categories are the
    // default because everything() picks the second name.
    std::shared_ptr<publishShareViewController> open(int publicType, std::size_t categories = 2) {
        Value list = Value::array();
        for (std::size_t i = 0; i < categories; ++i) list.append(Value::dictionary({{"stuffName", kCategories[i]}}));
        api.answer(ApiType::ChannelCategories, ScriptedAnswer::envelope(list));
        return openChannelForm(publicType);
    }
    // The wait compares with the count taken before the photo was handed over, so the step works
    // for the first photo as well as the third. Without it a test could read the strip before the
    // picture has arrived.
    void addPhoto(publishShareViewController& form) {
        const std::size_t before = form.photoCount();
        form.addPickedImage(Image::withColor(Color::rgb(30, 90, 200), {60, 40}));
        waitUntil([&] { return form.photoCount() > before; });
    }
    // Only the category is set here; the other fields keep the defaults of Filling. Beans and days
    // are among them, which is why an auction test has to add both itself.
    static Filling everything() {
        Filling f;
        f.category = "衣物配饰";
        return f;
    }
    // The add-photo entry sits in the same model array as the photos, so it is looked for by
    // identity: the form's own entry object must be among the elements. A row count alone could
    // not tell it from a photo.
    bool showsAddPhotoEntry(publishShareViewController& form) {
        const auto& list = form.creatingModel->itemImagesModelArray;
        return std::find(list.begin(), list.end(), form.addPhotoViewModel) != list.end();
    }
};

// Each case fills the form by finger but for what it is about; the tip named
// is the first check that fails, and nothing is sent.
TEST_F(ChannelShareForm, ChecksRunInOrderAtTheirBoundariesAndSendNothing) {
    // Twenty characters, but 60 bytes in UTF-8. The story cases below get past the title with it,
    // so the limit counts characters and includes 20.
    const std::string twenty = "一二三四五六七八九十一二三四五六七八九十";
    struct Case {
        const char* what;
        std::function<void(Filling&)> change;
        const char* tip;
    };
    // The short story is 9 characters yet 27 bytes, so a check that counted bytes would let it
    // through; the long one is 301 single-byte letters, one over the limit. The second case breaks
    // two fields at once, and the tip that appears tells which check runs first.
    const std::vector<Case> cases{
        {"no photo", [](Filling& f) { f.photo = false; }, "您还没有上传图片呢"},
        // The form's own checks come before the title's.
        {"condition before title", [](Filling& f) { f.condition = false; f.title.clear(); }, "您还没有设置新旧程度呢"},
        {"no city", [](Filling& f) { f.region = false; }, "您还没有设置发货地址呢"},
        {"no category", [](Filling& f) { f.category = nullptr; }, "您还没有选择类目呢"},
        {"blank title", [](Filling& f) { f.title = "   "; }, "请输入标题"},
        {"21 characters", [&](Filling& f) { f.title = twenty + "一"; }, "标题长度不能超过20字符"},
        {"story of 9", [](Filling& f) { f.story = "一二三四五六七八九"; }, "描述长度在10到300字之间哦！"},
        {"story of 301", [](Filling& f) { f.story = std::string(301, 'a'); }, "描述长度在10到300字之间哦！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = open(1);
        // Title and story start exactly on limits that pass, 20 and 10 characters, so the one
        // change a case makes is what brings out its tip.
        Filling filling = everything();
        filling.title = twenty;
        filling.story = "一二三四五六七八九十";
        c.change(filling);
        fillByFinger(*form, filling);
        // Requests are compared with the count from before the tap, so the check does not depend
        // on what the server has recorded earlier.
        const std::size_t sent = api.requestsOfType(ApiType::PublishShareWithStory).size();
        tapPublish(*form);
        EXPECT_TRUE(driver->showsText(c.tip));
        EXPECT_FALSE(driver->canTakeFinger(*form->submitBtnShare).ok()) << "the band rests a second";
        // A little more than the second of rest, so the check does not fall on its very edge. The
        // request count is read after this, which also catches a request sent late.
        run(1.1);
        EXPECT_TRUE(driver->canTakeFinger(*form->submitBtnShare).ok()) << "the band reacts again after a second";
        EXPECT_EQ(api.requestsOfType(ApiType::PublishShareWithStory).size(), sent);
        popAll();
    }
}

// The filling leaves out beans and days. The first tap stops at the beans; once they are typed,
// the second stops at the days, which fixes the order of the two checks. Neither attempt may send
// a request.
TEST_F(ChannelShareForm, AnAuctionNeedsBeansThenDays) {
    auto form = open(3);
    Filling filling = everything();
    filling.story = "一台还能用的胶片相机，送给喜欢拍照的人";
    fillByFinger(*form, filling);
    tapPublish(*form);
    EXPECT_TRUE(driver->showsText("您还没有填写预期豆值"));
    // The band rests for a second after a tap, so the second attempt has to wait until that is
    // over.
    run(2);
    typeAndEnd(*form->auctionTextField, "120", false);
    // The beans are typed on another page than the one the band stands on, so the form is pushed
    // up again before the tap.
    toSecondPage(*form);
    tapPublish(*form);
    EXPECT_TRUE(driver->showsText("您还没有选择竞拍天数"));
    EXPECT_TRUE(api.requestsOfType(ApiType::PublishShareWithStory).empty());
}

TEST_F(ChannelShareForm, APublishSendsTheChannelFieldsAndEndsOnTheSuccessPage) {
    // The id in this answer is followed to the end of the test: the success page must carry "2100"
    // as its beansTypeId.
    api.answer(ApiType::PublishShareWithStory,
               ScriptedAnswer::envelope(Value::dictionary({{"state", "0"}, {"id", "2100"}})));
    auto form = open(3);
    Filling filling = everything();
    // Title and story both stand on their limits, 20 and 10 characters, so this publish also
    // proves that those lengths are accepted.
    filling.title = "一二三四五六七八九十一二三四五六七八九十";
    filling.story = "一台还能用的胶片相机";
    filling.beans = "120";
    filling.days = "5天";
    fillByFinger(*form, filling);
    tapPublish(*form);
    // The end of the publish is seen by another controller taking the top of the stack. The test
    // still holds the form itself, so its flag and overlays can be read afterwards.
    waitUntil([&] { return navigation->topViewController() != form; });
    const auto requests = api.requestsOfType(ApiType::PublishShareWithStory);
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    // Some values are changed on the way: "5天" is sent as auctionDays "5", and the beans go out as
    // price "120". Although the form was opened with type 3, shareType is "1". The empty strings
    // are expectations too, since the loop first asserts that the field was sent at all.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"userId", "10001"}, {"label", "衣物配饰"}, {"whoPay", "1"}, {"channelId", "7"}, {"shareType", "1"},
        {"degree", "九成新"}, {"sectionCode", "GOODS"}, {"cityName", "杭州"},
        {"provinceName", "浙江"}, {"districtId", ""}, {"districtName", ""}, {"donationCount", "1"},
        {"auctionDays", "5"}, {"price", "120"}, {"order", "0"}, {"tel", ""},
        {"title", "一二三四五六七八九十一二三四五六七八九十"}};
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(request.field(key)) << key;
        EXPECT_EQ(*request.field(key), value) << key;
    }
    // The test fixes no value for the city's id, only that one is sent along with the name.
    ASSERT_TRUE(request.field("cityId"));
    EXPECT_FALSE(request.field("cityId")->empty());
    ASSERT_TRUE(request.field("fileNames") && request.field("firstImgUrl"));
    EXPECT_FALSE(request.field("fileNames")->empty());
    // With a single photo the list of file names is one name long, so it equals the address of the
    // first image.
    EXPECT_EQ(*request.field("firstImgUrl"), *request.field("fileNames"));
    auto page = std::dynamic_pointer_cast<shareSuccessDonationVC>(navigation->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->beansTypeId, "2100");
    EXPECT_TRUE(driver->showsText(shareSuccessDonationVC::kAuctionText));
    EXPECT_FALSE(form->shouldCacheItemIntoDatabase);
    EXPECT_EQ(ProgressOverlay::allOverlaysFor(*form->view()).size(), 0u);
}

// Each case refuses one publish and then checks that the form can be used again: the alert is
// gone, no overlay remains, and photo and title are still there. The two codes differ in the
// alert's title and in whether a second button is offered.
TEST_F(ChannelShareForm, ARefusedPublishShowsOneAlertAndGivesTheStripBack) {
    struct Case {
        const char* what;
        long flg;
        const char* title;
        std::vector<std::string> buttons;
    };
    const std::vector<Case> cases{
        {"the service's 1000 offers the appeal", 1000, "提交失败", {"取消", "确定"}},
        {"any other refusal", 5, "发布失败", {"确定"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        api.answer(ApiType::PublishShareWithStory,
                   ScriptedAnswer::envelope(Value::dictionary(), c.flg, "不能发布"));
        auto form = open(1);
        fillByFinger(*form, everything());
        tapPublish(*form);
        waitUntil([] { return topAlert() != nullptr; });
        auto alert = topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alertButtonTitles(*alert), c.buttons);
        // Index 0 is "取消" when the appeal is offered and "确定" otherwise, so this closes the alert
        // in both cases without taking up the appeal.
        ASSERT_TRUE(driving::pressAlertButtonAtIndex(*driver, 0).ok());
        driver->settle();
        // An alert still on top here would mean that the refusal had raised more than one.
        EXPECT_EQ(topAlert(), nullptr);
        EXPECT_EQ(ProgressOverlay::allOverlaysFor(*form->view()).size(), 0u);
        EXPECT_TRUE(showsAddPhotoEntry(*form)) << "one photo and the add-photo entry again";
        // Two rows are one photo plus the add-photo entry. The model was checked just before; this
        // checks that the table follows it.
        EXPECT_EQ(form->itemPhotoTableView->numberOfRows(0), 2);
        EXPECT_EQ(form->itemTitleTextField->text(), "马克杯");
        EXPECT_EQ(api.requestsOfType(ApiType::PublishShareWithStory).size(), 1u);
        popAll();
        // The count of exactly one request holds for the second case only because the records are
        // emptied here; otherwise it would find two.
        api.clearRecords();
    }
}

// The entry is absent at 0 photos, present at 1 and 2, and absent again at 3, where the strip is
// full. Deleting one of three brings it back, so it follows the current count in both directions.
TEST_F(ChannelShareForm, TheStripKeepsTheAddPhotoEntryBetweenOneAndTwoPhotos) {
    auto form = open(1);
    EXPECT_FALSE(showsAddPhotoEntry(*form));
    const std::vector<std::pair<std::size_t, bool>> steps{{1, true}, {2, true}, {3, false}};
    for (const auto& [photos, entry] : steps) {
        addPhoto(*form);
        EXPECT_EQ(form->photoCount(), photos);
        EXPECT_EQ(showsAddPhotoEntry(*form), entry) << photos << " photos";
    }
    // A fourth cannot be added, also after the form showed again.
    form->viewWillAppear(false);
    EXPECT_FALSE(showsAddPhotoEntry(*form));
    // The delete works from a cell, so the first row's cell is fetched from the table and must be
    // of the photo kind.
    auto first = std::dynamic_pointer_cast<ItemPhotoTableViewCell>(
        form->itemPhotoTableView->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(first);
    form->deleteImageAndCell(*first);
    EXPECT_EQ(form->photoCount(), 2u);
    EXPECT_TRUE(showsAddPhotoEntry(*form));
}

// The "发布" band stands 95 points above the bottom of the scroll view as the
// member sees it, whole on screen: on the channel form's second page (reached
// by pushing the first page up) and on the story form's only page.
TEST_F(ChannelShareForm, ThePublishBandStandsWholeAboveTheBottom) {
    struct Case {
        const char* what;
        std::function<std::pair<ScrollView*, Button*>()> open;
        bool secondPage;
    };
    // open() hands out raw pointers into a form. This holds the form that owns them, so they stay
    // valid after the lambda's own pointer is gone.
    std::shared_ptr<ViewController> form;
    const std::vector<Case> cases{
        {"channel share",
         [&] {
             auto share = open(1);
             form = share;
             return std::pair<ScrollView*, Button*>{share->scrollViewPublish.get(), share->submitBtnShare.get()};
         },
         true},
        {"channel story",
         [&] {
             // The channel's fields are filled in before the push, so they are in place by the
             // time the form's view is shown.
             auto story = publishHistoryView::init();
             story->stringSharedType = story->setionCodePublish = "STORY";
             story->channelIdPublish = "11";
             story->channelName = "分享故事";
             navigation->pushViewController(story, false);
             driver->settle();
             form = story;
             return std::pair<ScrollView*, Button*>{story->scrollViewPublish.get(), story->submitBtn.get()};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto [scroll, band] = c.open();
        ASSERT_TRUE(scroll && band);
        if (c.secondPage) {
            ASSERT_TRUE(dragScrollView(*scroll, Point{0, -250}, Point{0, -1200}));
            // The frames below are read in window coordinates, so the page has to be at rest
            // first; a moving page would give passing positions.
            ASSERT_TRUE(settleScrolling(*scroll));
            driver->settle();
        }
        const double windowBottom = window->bounds().maxY();
        const Rect list = scroll->convertRectTo(scroll->bounds(), nullptr);
        const Rect button = band->convertRectTo(band->bounds(), nullptr);
        EXPECT_LE(list.maxY(), windowBottom + 0.5) << "the scroll view ends on the screen";
        // The distance is measured from the visible end of the scroll view: if that ends at 600,
        // the band's top must lie at 505, give or take half a point.
        EXPECT_NEAR(button.minY(), list.maxY() - 95, 0.5);
        EXPECT_LE(button.maxY(), windowBottom - 30) << "the band is whole, well clear of the bottom edge";
        // The frames say nothing about a view lying over the band, so its reach by a finger is
        // asked for separately.
        EXPECT_TRUE(driver->touchPoint(*band).ok()) << "a finger reaches it";
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/publishing_band_" +
                                       (c.secondPage ? "share" : "story") + ".png")
                        .ok());
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}

TEST(FirstImageAddress, JoinsWithOneSlash) {
    // The base address is shared by the whole program, so it is put back at the end. The checks in
    // between are EXPECTs, which do not leave the test early and so cannot skip that.
    const std::string saved = ItemModel::webBaseAddress();
    // Base and path are each tried with and without their slash. The four combinations must give
    // the same address, with one slash at each joint.
    for (const char* base : {"http://img.example/", "http://img.example"}) {
        ItemModel::setWebBaseAddress(base);
        EXPECT_EQ(firstImageAddress("2024/12/a.jpg"), "http://img.example/imgserver/2024/12/a.jpg") << base;
        EXPECT_EQ(firstImageAddress("/2024/12/a.jpg"), "http://img.example/imgserver/2024/12/a.jpg") << base;
    }
    ItemModel::setWebBaseAddress(saved);
}

// On the form's second page the sheet's row grows by a line for every two
// categories, and every category stands whole in it for a finger to choose.
TEST_F(ChannelShareForm, TheCategorySheetShowsEveryCategoryWholeAndTakesATap) {
    // The heights follow 50 × (count / 2 + 1) in whole numbers: 1 gives 50, 2 and 3 give 100, 5
    // gives 150. An even count thus already has the height of the next line.
    const std::vector<std::pair<std::size_t, double>> cases{{1, 50}, {2, 100}, {3, 100}, {5, 150}};
    for (const auto& [count, height] : cases) {
        SCOPED_TRACE(count);
        auto form = open(1, count);
        ASSERT_TRUE(dragScrollView(*form->scrollViewPublish, Point{0, -250}, Point{0, -1200}));
        ASSERT_TRUE(settleScrolling(*form->scrollViewPublish));
        driver->settle();
        auto& sheet = *form->tableViewForCategory()->tableView();
        auto row = sheet.cellForRow(IndexPath{0, 0});
        ASSERT_TRUE(row);
        EXPECT_EQ(row->frame().height(), height);
        const Rect rowOnScreen = row->convertRectTo(row->bounds(), nullptr);
        std::shared_ptr<View> last;
        for (std::size_t i = 0; i < count; ++i) {
            auto button = driver->findByText(kCategories[i]);
            ASSERT_TRUE(button) << kCategories[i];
            const Rect at = button->convertRectTo(button->bounds(), nullptr);
            EXPECT_GE(at.minY(), rowOnScreen.minY()) << kCategories[i];
            EXPECT_LE(at.maxY(), rowOnScreen.maxY()) << kCategories[i] << " stands whole in its row";
            EXPECT_TRUE(driver->touchPoint(*button).ok()) << kCategories[i];
            // After the loop this is the button of the last category, the one a row that is too
            // short would cut off first, so it is the one tapped.
            last = button;
        }
        ASSERT_TRUE(driver->tap(*last).ok());
        driver->settle();
        auto chosen = std::dynamic_pointer_cast<Button>(last);
        ASSERT_TRUE(chosen);
        EXPECT_TRUE(chosen->isSelected());
        // The sheet must remember the very button that was tapped, not merely one with the same
        // text.
        EXPECT_EQ(form->tableViewForCategory()->selectBtn, chosen);
        if (count == 5) {
            ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/publishing_category_sheet.png").ok());
        }
        navigation->popToRootViewControllerAnimated(false);
        driver->settle();
    }
}


}  // namespace
}  // namespace kv

// The channel story form and the stand-alone share form against the
// loopback server, as a finger uses them: their checks in order at the
// boundaries, the fields the service records, and what every kind of failed
// publish leaves: one alert, no overlay, the strip with its add-photo entry.
#include "Addresses/ItemAddressModel.h"
#include "Items/ClassifyModel.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/ItemModel.h"
#include "Publishing/ItemTagSelectViewController.h"
#include "Publishing/PublishedAddresses.h"
#include "Publishing/UIViewShareCategory.h"
#include "Publishing/publishHistoryView.h"
#include "Publishing/publishShareView.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "foundation/UserDefaults.h"
#include "../../../support/TestEnvironment.h"
#include "publishing_fixture.h"
#include "ui/Button.h"
#include "ui/TextDriving.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "media/Bitmap.h"
#include "ui/ImagePicker.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TapDriving.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

namespace kv {
namespace {

using driving::alertButtonTitles;
using driving::topAlert;
using test::ScriptedAnswer;

// Drives two publishing forms through their controls against a scripted server and compares what
// was shown, what was recorded as sent and what stayed on the form. A test opens a form, fills it
// through the fixture's helpers, taps its publish control, then waits for a request, an alert or a
// page change before it looks. The table-driven tests push a new form for each row and clear the
// navigation afterwards. Requests recorded by one row are still there for the next, so rows that
// must be refused come before rows that go out.
const std::string kTwenty = "一二三四五六七八九十一二三四五六七八九十";
// Ten characters, the shortest story both forms accept, for tests that are about something else.
// In UTF-8 it takes thirty bytes, so a limit counted in bytes would judge it differently.
const std::string kStory10 = "一二三四五六七八九十";

// Counts UTF-16 units: "a" is one.
std::string units(std::size_t count) { return std::string(count, 'a'); }

// Both forms are handled as publishShareModle by the helpers here, so one failure check serves the
// story and the stand-alone share alike.
class PublishForms : public test::PublishingScreens {
  protected:
    // The kind, section and channel are set before the push, so the form has them from the moment
    // it is shown. They come back in the request as shareType, sectionCode and channelId.
    std::shared_ptr<publishHistoryView> openStory() {
        auto form = publishHistoryView::init();
        form->stringSharedType = "STORY";
        form->setionCodePublish = "STORY";
        form->channelIdPublish = "11";
        form->channelName = "分享故事";
        return push(form);
    }
    std::shared_ptr<publishShareView> openStandAlone() { return push(publishShareView::init()); }
    // The picture does not count as added when addPickedImage returns, so this waits until
    // photoCount rises above its earlier value. Comparing with the earlier value rather than with
    // 1 lets it also serve a form that already has photos.
    void addPhoto(publishShareModle& form) {
        const std::size_t before = form.photoCount();
        form.addPickedImage(Image::withColor(Color::rgb(30, 90, 200), {60, 40}));
        waitUntil([&] { return form.photoCount() > before; });
    }
    // The add-photo entry sits in the same list as the pictures but is not counted by photoCount.
    // A form with one picture therefore reports a count of 1 and two rows in the strip.
    static bool listsAddPhotoEntry(publishShareModle& form) {
        const auto& list = form.creatingModel->itemImagesModelArray;
        return std::find(list.begin(), list.end(), form.addPhotoViewModel) != list.end();
    }
    static std::shared_ptr<ItemAddressModel> hangzhou() { return test::hangzhouAddress(); }
    // Asks for the failure, publishes, and checks what the member is left with.
    void expectOneAlertAndAnIntactForm(publishShareModle& form, const std::function<void()>& publish,
                                       const Failure& failure, const char* otherTitle,
                                       const std::vector<std::string>& otherButtons) {
        publish();
        waitUntil([] { return topAlert() != nullptr; });
        auto alert = topAlert();
        // A failed ASSERT leaves this helper but not the calling test, whose loop still goes on to
        // clear the screens for the next failure.
        ASSERT_TRUE(alert);
        // Failures marked servicesOwn1000 have a fixed title and two buttons on either form. The
        // others are compared with the title and buttons the caller passed in.
        if (failure.servicesOwn1000) {
            EXPECT_EQ(alert->title(), "提交失败");
            EXPECT_EQ(alertButtonTitles(*alert), (std::vector<std::string>{"取消", "确定"}));
        } else {
            EXPECT_EQ(alert->title(), otherTitle);
            EXPECT_EQ(alertButtonTitles(*alert), otherButtons);
        }
        // Taking the first alert away would uncover or let through a second one, so the look at
        // topAlert after settling is what shows there was just one.
        alert->dismissWithClickedButtonIndex(0, false);
        driver->settle();
        EXPECT_EQ(topAlert(), nullptr) << "one alert only";
        EXPECT_EQ(overlaysOn(form), 0u);
        EXPECT_TRUE(listsAddPhotoEntry(form)) << "the photo and the add-photo entry again";
        // One picture and the entry make two rows. One row would mean the entry was not put back,
        // three that something was put back twice.
        EXPECT_EQ(form.itemPhotoTableView->numberOfRows(0), 2);
        EXPECT_EQ(navigation->topViewController().get(), &form);
    }
};

// --- Stand-alone form's photo area ----------------------------------------------------------------

// The share of a picture's pixels inside `frame` (window points) that stand
// clearly apart from `ground` in brightness: how much of a picture the eye finds.
double partStandingOut(const ImagePtr& shot, const Rect& frame, std::uint32_t ground) {
    // The upright bitmap is read so that x and y run the same way as the window's points.
    const Bitmap& bitmap = shot->uprightBitmap();
    // Turns points into pixels: a shot 320 points wide held in 640 pixels gives 2, and a frame
    // starting at point 10 then starts at pixel 20.
    const double scale = bitmap.width() / shot->size().width;
    // Weighs red, green and blue as the eye does. The weights add up to 1, so the result runs from
    // 0 for black to 255 for white, and the top byte of the pixel is ignored.
    const auto brightness = [](std::uint32_t p) {
        return 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
    };
    int standing = 0, all = 0;
    // The far edges are left out: with a scale of 2, a frame from 10 to 30 covers pixels 20 to 59.
    // Nothing clips to the bitmap, so the frame has to lie inside the shot.
    for (int y = static_cast<int>(frame.minY() * scale); y < static_cast<int>(frame.maxY() * scale); ++y)
        for (int x = static_cast<int>(frame.minX() * scale); x < static_cast<int>(frame.maxX() * scale); ++x) {
            ++all;
            // The difference counts in both directions and has to exceed 40. On a ground of
            // brightness 200, a grey of 241 or 159 stands out and one of 230 does not.
            if (std::abs(brightness(bitmap.pixel(x, y)) - brightness(ground)) > 40) ++standing;
        }
    // An empty frame gives 0 instead of a division by zero, so an icon without any size fails the
    // caller's threshold.
    return all == 0 ? 0 : static_cast<double>(standing) / all;
}

TEST_F(PublishForms, TheStandAloneFormsCameraShowsOnItsGrey) {
    auto form = openStandAlone();
    // An overlay still on the form would be part of the snapshot, so the pixels are read only once
    // it has gone.
    waitUntil([&] { return !ProgressOverlay::overlayFor(*form->view()); });
    driver->settle();
    const auto camera = Image::named("share_take_photo_btn");
    // The icon is looked up by the picture it shows, so the test does not depend on where the form
    // keeps that view. Exactly one match is needed, since the frame of the first is measured.
    auto icons = driver->findAll([&](const View& v) {
        auto image = dynamic_cast<const ImageView*>(&v);
        return image && image->image() == camera;
    });
    ASSERT_EQ(icons.size(), 1u);
    // Converting to no view gives window points, the measure partStandingOut expects.
    const Rect iconFrame = icons[0]->convertRectTo(icons[0]->bounds(), nullptr);
    const auto shot = driver->snapshot();
    ASSERT_TRUE(shot);
    const Bitmap& bitmap = shot->uprightBitmap();
    // The scale is needed here too, for the ground sample. With the icon's left edge at point 140
    // and a scale of 2, the sample is taken at column 240, 20 points outside the icon. Taking the
    // grey from the shot keeps its value out of the test.
    const double scale = bitmap.width() / shot->size().width;
    // The area's own grey, just left of the camera.
    const std::uint32_t ground = bitmap.pixel(static_cast<int>((iconFrame.minX() - 20) * scale),
                                              static_cast<int>(iconFrame.midY() * scale));
    // An icon in nearly the same grey as its ground would score close to 0, however correctly it
    // was placed.
    EXPECT_GT(partStandingOut(shot, iconFrame, ground), 0.15) << "the camera stands out of the grey around it";
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/publishing_standalone_camera.png").ok());
}

// --- Story form ---------------------------------------------------------------------------------

TEST_F(PublishForms, TheStoryChecksRunInOrderAtTheirBoundaries) {
    struct Case {
        const char* what;
        bool photo;
        std::string title;
        std::string story;
        const char* tip;  // nothing: the checks pass
    };
    // The first row breaks every rule at once and expects the photo tip, which shows that the
    // photo is checked first. A title of 20 characters passes and one of 21 does not. The emoji
    // takes two UTF-16 units, so 2047 letters and one emoji make 2049 units and are refused,
    // although they are only 2048 characters.
    const std::vector<Case> cases{
        {"no photo whatever else", false, "", "", "您还没有上传图片呢"},
        {"blank title", true, "   ", kStory10, "请输入标题"},
        {"21 characters", true, kTwenty + "一", kStory10, "标题长度不能超过20字符"},
        {"story of 9", true, kTwenty, units(9), "分享故事长度在10到2048字符之间哦！"},
        {"story of 2049", true, kTwenty, units(2049), "分享故事长度在10到2048字符之间哦！"},
        {"an emoji across 2048", true, kTwenty, units(2047) + "😀", "分享故事长度在10到2048字符之间哦！"},
        {"story of 10", true, kTwenty, units(10), nullptr},
        {"story of 2048", true, kTwenty, units(2048), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each row keeps the photo and the texts of the row before out of this one.
        auto form = openStory();
        if (c.photo) addPhoto(*form);
        form->itemTitleTextField->setText(c.title);
        form->itemStoryTextView->setText(c.story);
        if (c.tip) {
            ASSERT_TRUE(driver->tap(*form->submitBtn).ok());
            driver->settle();
            EXPECT_TRUE(driver->showsText(c.tip));
            // This looks at all requests recorded so far in the test, so it holds only while the
            // refused rows stand ahead of the passing ones.
            EXPECT_TRUE(api.requestsOfType(ApiType::PublishShareWithStory).empty());
            EXPECT_EQ(form->itemTitleTextField->text(), c.title) << "the values stay";
        } else {
            // A passing boundary goes out, once, as it stands.
            const std::size_t before = api.requestsOfType(ApiType::PublishShareWithStory).size();
            ASSERT_TRUE(driver->tap(*form->submitBtn).ok());
            // Waits for growth, not for a first request, because the row before may have left one.
            // For the second passing row the count goes from 1 to 2.
            waitUntil([&] { return api.requestsOfType(ApiType::PublishShareWithStory).size() > before; });
            const auto sent = api.requestsOfType(ApiType::PublishShareWithStory);
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(sent.back().field("title"), c.title);
            // Comparing the whole text shows that a story of 2048 units is not cut on its way out.
            EXPECT_EQ(sent.back().field("story"), c.story);
        }
        popAll();
    }
}

TEST_F(PublishForms, TheStoryPlaceholderNamesTheKindAndHidesOnceTyped) {
    auto form = openStory();
    EXPECT_EQ(form->title(), "分享故事");
    EXPECT_EQ(form->itemStoryTextPlaceholder->text(), "描述:写下你的分享故事吧");
    EXPECT_FALSE(form->itemStoryTextPlaceholder->isHidden());
    form->itemStoryTextView->setText("一");
    // The form is told of the change directly, as the text comes from code here and not from the
    // keys.
    form->textViewDidChange(*form->itemStoryTextView);
    EXPECT_TRUE(form->itemStoryTextPlaceholder->isHidden());
}

TEST_F(PublishForms, AStorySendsItsOwnFieldsAndOpensTheStorySuccessPage) {
    // Scripted before the tap, so that it is ready when the request arrives. The id 2300 is
    // followed through to the success page below.
    api.answer(ApiType::PublishShareWithStory,
               ScriptedAnswer::envelope(Value::dictionary({{"state", "0"}, {"id", "2300"}})));
    auto form = openStory();
    addPhoto(*form);
    form->itemTitleTextField->setText("老相册");
    form->itemStoryTextView->setText("翻到了十年前的照片，想起第一次送出的收音机。");
    ASSERT_TRUE(driver->tap(*form->submitBtn).ok());
    waitUntil([&] { return navigation->topViewController() != form; });
    const auto requests = api.requestsOfType(ApiType::PublishShareWithStory);
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests[0];
    // A story has no delivery address, yet most address fields are expected to be sent as empty
    // text. The city's id and name are different: those keys must be missing altogether.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"userId", "10001"}, {"title", "老相册"}, {"label", ""}, {"degree", ""}, {"whoPay", "1"},
        {"channelId", "11"}, {"shareType", "STORY"}, {"sectionCode", "STORY"}, {"provinceId", ""},
        {"provinceName", ""}, {"districtId", ""}, {"address", ""}, {"storeId", ""}, {"virtualAddr", ""},
        {"appSuccessNum", ""}, {"tel", ""}, {"order", "0"}};
    for (const auto& [key, value] : expected) {
        // The field has to exist before the next line reads through it, and an empty value still
        // counts as existing.
        ASSERT_TRUE(sent.field(key)) << key;
        EXPECT_EQ(*sent.field(key), value) << key;
    }
    for (const char* absent : {"cityId", "cityName", "donationCount"}) EXPECT_FALSE(sent.field(absent)) << absent;
    ASSERT_TRUE(sent.field("fileNames") && sent.field("firstImgUrl") && sent.field("lng") && sent.field("lat"));
    // With a single photo, the list of file names and the first file name are the same text.
    EXPECT_EQ(*sent.field("firstImgUrl"), *sent.field("fileNames"));
    auto page = std::dynamic_pointer_cast<shareSuccessDonationVC>(navigation->topViewController());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->publicStroy);
    EXPECT_EQ(page->titleStr, shareSuccessDonationVC::kShareText);
    EXPECT_EQ(page->beansTypeId, "2300");
    // Passes when the panel does not exist and also when it exists but is hidden. The second
    // lookup runs only after the first has found something.
    EXPECT_FALSE(page->view()->viewWithTag(shareSuccessDonationVC::kTrialPanelTag) &&
                 !page->view()->viewWithTag(shareSuccessDonationVC::kTrialPanelTag)->isHidden())
        << "a story never shows the trial shares";
    // The publish leaves the first picture in two places, in the defaults and on the form's model.
    // The stored value has to give the model's address once it is passed through
    // firstImageAddress.
    EXPECT_EQ(form->creatingModel->firstImageUrl,
              firstImageAddress(UserDefaults::standard()->objectForKey("shareFisrtImgUrl").stringValue()));
    EXPECT_FALSE(form->shouldCacheItemIntoDatabase);
    EXPECT_EQ(overlaysOn(*form), 0u);
}

TEST_F(PublishForms, AFailedStoryLeavesOneAlertAndTheFormAsItWas) {
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.what);
        // Scripted anew in each round, before the form opens, so the publish below meets this
        // round's failure.
        api.answer(ApiType::PublishShareWithStory, failure.answer());
        auto form = openStory();
        addPhoto(*form);
        form->itemTitleTextField->setText("老相册");
        form->itemStoryTextView->setText(kStory10);
        // The ASSERT inside the lambda leaves only the lambda. If the tap fails, the helper still
        // runs and stops at the missing alert.
        expectOneAlertAndAnIntactForm(*form, [&] { ASSERT_TRUE(driver->tap(*form->submitBtn).ok()); }, failure, "发布失败", {"确定"});
        EXPECT_EQ(form->itemStoryTextView->text(), kStory10);
        popAll();
    }
}

TEST_F(PublishForms, AStoryWhosePhotosCannotBeStoredIsNotSent) {
    // The refusal concerns the upload token, not the publish itself. The photo can still join the
    // strip, and the failure comes when the form has to store it before sending.
    api.answer(ApiType::UploadToken, ScriptedAnswer::envelope(Value::dictionary(), 0, "上传太多"));
    auto form = openStory();
    addPhoto(*form);
    form->itemTitleTextField->setText("老相册");
    form->itemStoryTextView->setText(kStory10);
    ASSERT_TRUE(driver->tap(*form->submitBtn).ok());
    // No page change marks the end here, so the test waits for the state the form returns to: no
    // overlay and the add-photo entry back in the list.
    waitUntil([&] { return overlaysOn(*form) == 0 && listsAddPhotoEntry(*form); });
    EXPECT_TRUE(api.requestsOfType(ApiType::PublishShareWithStory).empty());
    EXPECT_EQ(form->photoCount(), 1u);
}

TEST_F(PublishForms, TheCoveringButtonEndsTheStoryEditingAlsoAfterTheTitle) {
    auto form = openStory();
    // The title is typed first and the story tapped straight after it, without ending the title's
    // editing. The covering button must still work after that change of field.
    ASSERT_TRUE(driver->tap(*form->itemTitleTextField));
    ASSERT_TRUE(driving::typeText("老相册"));
    ASSERT_TRUE(driver->tap(*form->itemStoryTextView));
    driver->settle();
    ASSERT_TRUE(form->itemStoryTextView->isFirstResponder());
    // One second on the run loop lets whatever the change of field started come to its end before
    // the next keys are pressed.
    RunLoop::main().advance(1);
    driver->settle();
    ASSERT_TRUE(driving::typeText("翻到了十年前的照片"));
    RunLoop::main().advance(1);
    driver->settle();
    // A fixed point in the window, meant to hit the covering button beside the fields while the
    // keyboard is up. A change to the form's layout can make it miss.
    ASSERT_TRUE(driver->tapAt({160, 335}));
    RunLoop::main().advance(1);
    driver->settle();
    EXPECT_FALSE(form->itemStoryTextView->isFirstResponder());
}

TEST_F(PublishForms, TheStripTakesAPickedPhotoAndNothingFromACancelOrAFailedSave) {
    // Points the picker at the test's own pictures, so that index 0 further down has something to
    // give.
    ImagePickerController::setPhotoFolder(std::string(KV_SOURCE_DIR) + "/tests/support/photos");
    auto form = openStory();
    // Touches the empty strip, chooses the album among the photo sources and returns what is then
    // presented, or null if that is no picker. It uses EXPECT because a failed ASSERT returns
    // without a value, which a lambda with a result cannot do.
    const auto openPicker = [&]() -> std::shared_ptr<ImagePickerController> {
        EXPECT_TRUE(driver->tapAt({160, 119}));
        RunLoop::main().advance(0.5);
        driver->settle();
        EXPECT_TRUE(driver->tap("相册"));
        RunLoop::main().advance(0.5);
        driver->settle();
        return std::dynamic_pointer_cast<ImagePickerController>(navigation->presentedViewController());
    };
    auto picker = openPicker();
    ASSERT_TRUE(picker);
    picker->cancel();
    RunLoop::main().advance(1);
    driver->settle();
    EXPECT_EQ(form->photoCount(), 0u);
    // The add-photo entry belongs to a strip that has pictures. With none, the strip shows its
    // camera icon instead, so a cancel must not leave the entry behind.
    EXPECT_FALSE(listsAddPhotoEntry(*form));
    EXPECT_TRUE(driver->showsText("添加照片")) << "the camera icon again";

    // The same point works a second time because the cancel left the strip empty, with the icon
    // still under the finger.
    picker = openPicker();
    ASSERT_TRUE(picker);
    ASSERT_TRUE(picker->pickImageAtIndex(0));
    waitUntil([&] { return form->photoCount() == 1; });
    EXPECT_TRUE(listsAddPhotoEntry(*form));
    EXPECT_EQ(form->itemPhotoTableView->numberOfRows(0), 2);

    // A photo that cannot be stored is no photo.
    form->addPickedImage(nullptr);
    // The null picture above stands for one that cannot be stored. The tip and the counts are read
    // once the overlay has gone.
    waitUntil([&] { return overlaysOn(*form) == 0; });
    EXPECT_TRUE(driver->showsText(ItemPhotoStrip::kPhotoFailedTip));
    EXPECT_EQ(form->photoCount(), 1u);
    // Still the first photo and one entry: the failure neither removed a row nor added one.
    EXPECT_EQ(form->itemPhotoTableView->numberOfRows(0), 2);
}

// --- Stand-alone share form ------------------------------------------------------------------------

TEST_F(PublishForms, TheStandAloneChecksRunInOrderAtTheirBoundaries) {
    struct Case {
        const char* what;
        bool address;
        std::string count;
        bool photo;
        std::string title;
        std::string story;
        const char* tip;
    };
    // The first three rows show the order: the address comes before the count, the count before
    // the photo, and the photo before the texts. The story's upper limit is 500 here, not 2048 as
    // on the story form, so 500 passes and 501 is refused.
    const std::vector<Case> cases{
        {"nothing at all", false, "", false, "", "", "您还没有设置发货地址呢"},
        {"an address only", true, "", false, "", "", "您还没有设置物品数量呢"},
        {"no photo", true, "1", false, "", "", "您还没有设置物品图片呢"},
        {"blank title", true, "1", true, "  ", kStory10, "请输入标题"},
        {"21 characters", true, "1", true, kTwenty + "一", kStory10, "标题长度不能超过20字字符"},
        {"story of 9", true, "1", true, kTwenty, units(9), "分享故事长度在10到500字之间哦！"},
        {"story of 501", true, "1", true, kTwenty, units(501), "分享故事长度在10到500字之间哦！"},
        {"story of 10", true, "1", true, kTwenty, units(10), nullptr},
        {"story of 500", true, "3", true, kTwenty, units(500), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = openStandAlone();
        if (c.address) form->takeDeliverAddress(hangzhou());
        // The form opens with a count of 1, so the empty text has to be written too. Otherwise the
        // row with only an address would get past the count check and show the photo tip.
        form->goodsTextField->setText(c.count);
        if (c.photo) addPhoto(*form);
        form->itemTitleTextField->setText(c.title);
        form->itemStoryTextView->setText(c.story);
        if (c.tip) {
            // This form publishes from the control on the right of its navigation bar, where the
            // story form has a submit button.
            ASSERT_TRUE(driver->tap(*driving::rightBarControl(*form->navigationItem())).ok());
            driver->settle();
            EXPECT_TRUE(driver->showsText(c.tip));
            EXPECT_TRUE(api.requestsOfType(ApiType::PublishShare).empty());
        } else {
            // A passing boundary goes out, once, as it stands.
            const std::size_t before = api.requestsOfType(ApiType::PublishShare).size();
            ASSERT_TRUE(driver->tap(*driving::rightBarControl(*form->navigationItem())).ok());
            waitUntil([&] { return api.requestsOfType(ApiType::PublishShare).size() > before; });
            const auto sent = api.requestsOfType(ApiType::PublishShare);
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(sent.back().field("title"), c.title);
            EXPECT_EQ(sent.back().field("story"), c.story);
            // The passing rows use counts of 1 and 3, so a request that always carried the opening
            // 1 would fail on the second.
            EXPECT_EQ(sent.back().field("donationCount"), c.count);
        }
        popAll();
    }
}

TEST_F(PublishForms, AStandAloneShareSendsTheShareFieldsAndOpensTheSuccessPage) {
    auto form = openStandAlone();
    EXPECT_EQ(form->title(), "发布分享");
    EXPECT_EQ(form->goodsTextField->text(), "1");
    form->takeDeliverAddress(hangzhou());
    EXPECT_EQ(form->addressButton->titleForState(ControlState::Normal), "杭州");
    // Changed from the opening 1, so that the 3 in the request can only have come from this field.
    form->goodsTextField->setText("3");
    addPhoto(*form);
    form->percentText->setText("九成新");
    form->itemTitleTextField->setText("山地自行车");
    form->itemStoryTextView->setText("骑了两年的山地车，刹车和变速都好用。");
    ASSERT_TRUE(driver->tap(*driving::rightBarControl(*form->navigationItem())).ok());
    waitUntil([&] { return navigation->topViewController() != form; });
    const auto requests = api.requestsOfType(ApiType::PublishShare);
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests[0];
    // The city and province values come from the address handed to the form, whereas the district
    // fields are expected to be present and empty.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"userId", "10001"}, {"title", "山地自行车"}, {"label", ""}, {"whoPay", "1"}, {"cityId", "3301"},
        {"cityName", "杭州"}, {"provinceName", "浙江"}, {"districtId", ""}, {"districtName", ""},
        {"donationCount", "3"}, {"appSuccessNum", ""}, {"tel", ""}, {"order", "0"}};
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(sent.field(key)) << key;
        EXPECT_EQ(*sent.field(key), value) << key;
    }
    // The condition stays on the form: the share request has no field for it.
    for (const char* absent : {"maxAppCount", "degree"}) EXPECT_FALSE(sent.field(absent)) << absent;
    // The key is spelled fisrtImgUrl in this request and firstImgUrl in the story's. Each test has
    // to use the spelling its own request carries.
    ASSERT_TRUE(sent.field("fileNames") && sent.field("fisrtImgUrl"));
    EXPECT_EQ(*sent.field("fisrtImgUrl"), *sent.field("fileNames"));
    auto page = std::dynamic_pointer_cast<shareSuccessDonationVC>(navigation->topViewController());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->publicStroy);
    EXPECT_EQ(page->titleStr, shareSuccessDonationVC::kShareText);
    // As after a story, the defaults hold the first picture and the form's model holds the address
    // made from it.
    const std::string stored = UserDefaults::standard()->objectForKey("shareFisrtImgUrl").stringValue();
    EXPECT_EQ(form->creatingModel->firstImageUrl, firstImageAddress(stored));
    EXPECT_EQ(overlaysOn(*form), 0u);
}

TEST_F(PublishForms, AFailedStandAloneShareShowsOnlyTheTitleUnlessTheServiceSent1000) {
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.what);
        api.answer(ApiType::PublishShare, failure.answer());
        auto form = openStandAlone();
        form->takeDeliverAddress(hangzhou());
        addPhoto(*form);
        form->itemTitleTextField->setText("山地自行车");
        form->itemStoryTextView->setText(kStory10);
        expectOneAlertAndAnIntactForm(*form, [&] { ASSERT_TRUE(driver->tap(*driving::rightBarControl(*form->navigationItem())).ok()); }, failure, "发布失败", {"确定"});
        popAll();
    }
}

TEST_F(PublishForms, AnIncompleteAddressIsToldOnceAndTheFormComesBack) {
    auto form = openStandAlone();
    auto address = hangzhou();
    // The form has an address, so the check for a missing one passes. The gap in it is reported
    // only when the member publishes.
    address->provinceId.clear();
    form->takeDeliverAddress(address);
    addPhoto(*form);
    form->itemTitleTextField->setText("山地自行车");
    form->itemStoryTextView->setText(kStory10);
    ASSERT_TRUE(driver->tap(*driving::rightBarControl(*form->navigationItem())).ok());
    driver->settle();
    EXPECT_TRUE(driver->showsText("地址填写不完整"));
    // Unlike a failed request, this ends in a tip without an alert, and nothing has been sent.
    EXPECT_EQ(topAlert(), nullptr) << "the tip is all the member needs";
    EXPECT_EQ(overlaysOn(*form), 0u);
    EXPECT_TRUE(listsAddPhotoEntry(*form));
    EXPECT_TRUE(api.requestsOfType(ApiType::PublishShare).empty());
}

TEST_F(PublishForms, TheStandAloneCategoriesFillTheSheetAndNeverTheConditionPicker) {
    // Two names that serve as a marker: if the condition picker were filled from this answer, its
    // rows would differ from the property list compared below.
    api.answer(ApiType::ChannelCategories,
               ScriptedAnswer::envelope(Value::array({Value::dictionary({{"stuffName", "图书教材"}}),
                                                      Value::dictionary({{"stuffName", "衣物配饰"}})})));
    auto form = openStandAlone();
    waitUntil([&] { return form->tableViewForCategory->categoryTips.size() == 2; });
    ASSERT_EQ(api.requestsOfType(ApiType::ChannelCategories).size(), 1u);
    // This form is opened without a channel, so its request for categories must not name one.
    EXPECT_FALSE(api.requestsOfType(ApiType::ChannelCategories)[0].field("channelId"));
    const auto degrees = ItemTagSelectViewController::tagsFromPropertyList("devicePercent");
    const auto& rows = form->tagSelectViewController()->orignalTags();
    // Equal sizes are required before the loop, which uses the index of one list to read the
    // other.
    ASSERT_EQ(rows.size(), degrees.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->stuffName, degrees[i]->stuffName);
}

}  // namespace
}  // namespace kv

// Publishing a wish against the loopback service and picture store: the
// 500-unit limit by keyboard, the draft, "下一步", the photo strip, the
// contact checks in their order, what API 135 carries with and without
// photos, a photo the store refuses, a double tap, and the draft kept until
// a publication succeeds.
#include <gtest/gtest.h>

#include "wishes_support.h"
#include "../../../support/DoubleTaps.h"
#include "../../../support/TypingEnds.h"
#include "../../Rewards/integration/receiver_form_filling.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "Home/PlateChannelModel.h"
#include "Wishes/WishTableListViewController.h"
#include "Wishes/publishWishAddressVC.h"
#include "Wishes/publishWishVC.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "ui/ActionSheet.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/ImagePicker.h"
#include "ui/Keyboard.h"
#include "ui/NavigationBar.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TapDriving.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv {
namespace {

using namespace wishes_test;

// Fixture for publishing. Standing answers let an upload and a publication succeed unless a test
// scripts otherwise, and the helpers bring the member to the form or the contact step. One path
// starts from the wish wall and types on the drawn keys; the other opens the form directly and can
// fill in photos and the whole contact.
class WishPublish : public WishesFixture {
  protected:
    void SetUp() override {
        WishesFixture::SetUp();
        // The keyboard is shared by the whole process and its language changes how the text limit
        // behaves. It is therefore set before each test and put back after it.
        Keyboard::shared()->setInputLanguage("en-US");
        // The directory and file name of this answer make up the picture name "2026/12/w.jpg"
        // expected later, and "token-1" is the token the picture store is told to refuse in the
        // failure test.
        api.answer(ApiType::UploadToken, ScriptedAnswer::envelope(Value::dictionary(
                                             {{"uploadToken", "token-1"}, {"imgserver", "imgserver"}, {"dir", "2026/12"},
                                              {"fileName", "w.jpg"}})));
        api.answer(ApiType::PublishWish, ScriptedAnswer::envelope(Value::dictionary({{"id", "5100"}, {"state", "0"}})));
    }
    void TearDown() override {
        Keyboard::shared()->setInputLanguage("en-US");
        WishesFixture::TearDown();
    }
    std::shared_ptr<publishWishVC> openForm() {
        auto form = publishWishVC::init();
        push(form);
        return form;
    }
    // The wish wall with one wish, built, as the member reaches its "发布心愿".
    std::shared_ptr<WishTableListViewController> openWall() {
        api.answer(ApiType::WishList, ScriptedAnswer::envelope(wishPage({{.id = "1"}})));
        auto wall = WishTableListViewController::init();
        // The plate model is filled in before the push, so the wall has it from the moment its
        // view is loaded.
        wall->plateModel = std::make_shared<PlateChannelModel>();
        wall->plateModel->wishShow = "心愿墙";
        push(wall);
        // Gives null when the tables are not built in time, so a caller has to check the result
        // before using the wall.
        return until([&] { return wall->tablesBuilt(); }) ? wall : nullptr;
    }
    // The contact step by the wall's "发布心愿": the wish typed on the keys, a
    // tap beside them, "下一步"; the member's default address answered.
    std::shared_ptr<publishWishAddressVC> contactStepFromTheWall() {
        if (!openWall()) return nullptr;
        auto plus = driver->findByAccessibilityLabel("发布心愿");
        EXPECT_TRUE(plus);
        if (!plus) return nullptr;
        EXPECT_TRUE(driver->tap(*plus).ok());
        std::shared_ptr<publishWishVC> form;
        // The assignment inside the condition does two jobs: it ends the wait once the form is on
        // top and keeps the form for the steps below.
        EXPECT_TRUE(until([&] { return (form = std::dynamic_pointer_cast<publishWishVC>(navigation->topViewController())) != nullptr; }));
        if (!form) return nullptr;
        EXPECT_TRUE(driver->tap(*form->publishWishTextView).ok());
        EXPECT_TRUE(test::tapKeys(*driver, "shujia"));
        EXPECT_TRUE(driver->tapAt({100, 300}).ok());
        driver->settle();
        EXPECT_TRUE(driver->tap(*form->nextButton()).ok());
        std::shared_ptr<publishWishAddressVC> step;
        EXPECT_TRUE(until([&] {
            return (step = std::dynamic_pointer_cast<publishWishAddressVC>(navigation->topViewController())) != nullptr;
        }));
        if (step) {
            // Until the default address has been answered the fields can still change by
            // themselves, so the step is not handed over before that.
            EXPECT_TRUE(until([&] { return step->contactForm->loadFinished; }));
        }
        return step;
    }
    static std::string draft() { return UserDefaults::standard()->stringForKey(publishWishVC::kDraftKey); }
    // The shade goes into the red channel. contactStep passes 0 for the first photo and 40 for the
    // second, which makes the pictures differ.
    static ImagePtr picture(int shade) { return Image::withColor(Color::rgb(shade, 80, 40), Size{120, 90}); }
    void retype(const View& input, const std::string& text) { test::receiver_form::retype(*driver, input, text); }
    // The contact step filled by finger: name, phone, the region picked from
    // the region button (none when `city` is empty) and the detail typed.
    std::shared_ptr<publishWishAddressVC> contactStep(int photos, const std::string& name = "小林",
                                                      const std::string& phone = "13800000000",
                                                      const std::string& city = "杭州", const std::string& detail = "文三路90号") {
        auto form = openForm();
        // Photos are handed to the form directly here; the way through the sheet and the picker
        // has its own test.
        for (int i = 0; i < photos; ++i) form->addPickedPicture(picture(40 * i));
        // The wish typed over any draft; a tap beside the inputs ends the typing and "下一步" takes it.
        EXPECT_TRUE(driver->tap(*form->publishWishTextView).ok());
        // A stored draft reappears in the text view when the form opens. Without clearing it, the
        // typed wish would be added to the old text.
        EXPECT_TRUE(driving::clearText().ok());
        EXPECT_TRUE(driving::typeText("想要一个书架").ok());
        EXPECT_TRUE(driver->tapAt({100, 300}).ok());
        driver->settle();
        EXPECT_TRUE(driver->tap(*form->nextButton()).ok());
        driver->settle();
        auto step = std::dynamic_pointer_cast<publishWishAddressVC>(navigation->topViewController());
        EXPECT_TRUE(step);
        if (!step) return step;
        auto& contact = *step->contactForm;
        EXPECT_TRUE(until([&] { return contact.loadFinished; })) << "the member's default address answered";
        retype(*contact.addressReceiveName, name);
        retype(*contact.contactPhoneTextField, phone);
        // An empty city leaves the region unpicked, which the contact checks need for their third
        // case. The loop picks province, city and district in turn and waits for each name, as the
        // next list appears after the tap before it. The district is fixed, so another city would
        // need a 西湖区 of its own.
        if (!city.empty()) {
            EXPECT_TRUE(driver->tap(*contact.selectAddressButton).ok());
            driver->settle();
            for (const char* place : {"浙江", city.c_str(), "西湖区"}) {
                EXPECT_TRUE(driver->waitUntil([&] { return driver->showsText(place); })) << place;
                EXPECT_TRUE(driver->tap(place).ok()) << place;
                driver->settle();
            }
            // The region screen has to be gone completely, with the step on top and presenting
            // nothing, before the detail field can be tapped.
            EXPECT_TRUE(until([&] { return navigation->topViewController() == step && !step->presentedViewController(); }));
        }
        retype(*contact.detailAddressTextView, detail);
        // A tap beside the inputs (on the caption 联系电话) puts the keyboard
        // away, as before "确定".
        EXPECT_TRUE(driver->tap("联系电话").ok());
        driver->settle();
        // With the keyboard still up, the following tap on "确定" might not reach the button.
        EXPECT_FALSE(Keyboard::shared()->isVisible());
        return step;
    }
};

// The limit counts UTF-16 units, not characters or bytes. Starting from 499, 101 letters would
// make 600 and are cut to 500. The emoji takes two units, which would make 501, so it is dropped
// whole and 499 remain; keeping half of it would leave broken text.
TEST_F(WishPublish, TheTextLimitByKeyboard) {
    struct Case {
        const char* what;
        const char* language;
        std::size_t before;
        std::string typed;
        std::size_t kept;
        // The tip and the closing of the keyboard go together, so one flag covers both. It is set
        // for the Chinese keyboard, even though "好" brings the text to exactly 500 and is kept.
        bool toastAndClosed;
    };
    const Case cases[] = {{"another keyboard cuts silently", "en-US", 499, std::string(101, 'b'), 500, false},
                          {"500 exactly stays", "en-US", 499, "b", 500, false},
                          {"the Chinese keyboard closes and says why", "zh-Hans", 499, "好", 500, true},
                          {"an emoji across the limit goes whole", "en-US", 499, "😀", 499, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keyboard::shared()->setInputLanguage(c.language);
        auto form = openForm();
        // Setting the text directly replaces any draft left by the case before, so each case
        // starts from exactly 499 units.
        form->publishWishTextView->setText(std::string(c.before, 'a'));
        ASSERT_TRUE(driver->tap(*form->publishWishTextView).ok());
        ASSERT_TRUE(test::writeOnKeys(*driver, c.typed));
        EXPECT_EQ(utf16Length(form->publishWishTextView->text()), c.kept);
        EXPECT_EQ(driver->showsText("请限制输入字符在500以内"), c.toastAndClosed);
        EXPECT_EQ(!form->publishWishTextView->isFirstResponder(), c.toastAndClosed);
        if (c.toastAndClosed) {
            EXPECT_EQ(utf16Length(draft()), 500U) << "the draft never holds more";
        }
        // The form is closed after each case so that the next one opens a new form under its own
        // keyboard language.
        navigation->popViewControllerAnimated(false);
        settle();
    }
}

// Ending the editing is what stores the draft and enables "下一步"; typing alone does neither for the
// button. A second form then shows that the draft outlives the first one.
TEST_F(WishPublish, TheDraftComesBackAndNextFollowsTheEndOfEditing) {
    auto empty = openForm();
    EXPECT_FALSE(empty->nextButton()->isEnabled());
    ASSERT_TRUE(driver->tap(*empty->publishWishTextView).ok());
    ASSERT_TRUE(driving::typeText("想要一盏台灯").ok());
    driver->settle();
    EXPECT_FALSE(empty->nextButton()->isEnabled()) << "typing leaves it as it was";
    empty->view()->endEditing(true);
    driver->settle();
    EXPECT_TRUE(empty->nextButton()->isEnabled());
    EXPECT_EQ(draft(), "想要一盏台灯");
    navigation->popViewControllerAnimated(false);
    auto again = openForm();
    EXPECT_EQ(again->publishWishTextView->text(), "想要一盏台灯");
    EXPECT_TRUE(again->nextButton()->isEnabled());
    shot("publish-form-with-draft");
    // Emptied while typing, the text is refused by "下一步"; a reward left empty goes as "0".
    ASSERT_TRUE(driver->tap(*again->publishWishTextView).ok());
    // The button was enabled by the draft and stays so while the text is being emptied, so the tap
    // gets through. It is the check behind the button that has to refuse the empty wish with a
    // tip.
    ASSERT_TRUE(driving::clearText().ok());
    ASSERT_TRUE(driver->tap(*again->nextButton()).ok());
    driver->settle();
    EXPECT_TRUE(driver->showsText("您还没有设置心愿的内容呢"));
    ASSERT_TRUE(driver->tap(*again->publishWishTextView).ok());
    ASSERT_TRUE(driving::typeText("想要一盏台灯").ok());
    ASSERT_TRUE(driver->tapAt({100, 300}).ok());
    driver->settle();
    ASSERT_TRUE(driver->tap(*again->nextButton()).ok());
    driver->settle();
    auto step = std::dynamic_pointer_cast<publishWishAddressVC>(navigation->topViewController());
    ASSERT_TRUE(step);
    EXPECT_EQ(step->publicWishDic["rewardBean"], Value("0"));
    EXPECT_EQ(step->publicWishDic["story"], Value("想要一盏台灯"));
    EXPECT_EQ(step->publicWishDic["userId"], Value("10001"));
    // Comparing shared pointers tests identity: the contact step must work on the very model the
    // form built, not on an equal copy.
    EXPECT_EQ(step->donationModel, again->creatingBaskModel());
}

// Pictures, entries and the model's image array describe the same photos. Removing the middle one
// of three shows whether all of them drop the same position and keep their order.
TEST_F(WishPublish, PhotosKeepTheirThreeListsInStep) {
    auto form = openForm();
    // Whether a camera exists is a static setting, so it outlives the form and is put back below.
    // Without a camera the sheet must offer just the two libraries and the cancel button.
    ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, false);
    ASSERT_TRUE(driver->tap(*form->addPhotoBtn).ok());
    driver->settle();
    auto sheet = driving::topSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(driving::sheetButtonTitles(*sheet), (std::vector<std::string>{"相册", "照片流", "取消"}));
    ASSERT_TRUE(driving::pressSheetButton(*driver, "取消").ok());
    ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, true);
    // Three pictures of the library, each through "添加照片", "相册" and the picker.
    ImagePickerController::setPhotoFolder(std::string(KV_SOURCE_DIR) + "/tests/support/photos");
    for (long i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(driver->tap(*form->addPhotoBtn).ok());
        driver->settle();
        ASSERT_TRUE(driver->tap("相册").ok());
        driver->settle();
        std::shared_ptr<ImagePickerController> picker;
        // The picker may be presented by a screen that is itself presented, so the loop follows
        // the chain until it finds a picker or the chain ends.
        for (auto at = navigation->presentedViewController(); at && !picker; at = at->presentedViewController())
            picker = std::dynamic_pointer_cast<ImagePickerController>(at);
        ASSERT_TRUE(picker);
        ASSERT_TRUE(picker->pickImageAtIndex(i));
        // A picked picture has arrived when the count has gone up by one and the overlay has gone.
        // Tapping for the next one earlier could meet the overlay.
        ASSERT_TRUE(until([&] { return form->photoCount() == static_cast<std::size_t>(i + 1) &&
                                       !ProgressOverlay::overlayFor(*form->view()); }));
        driver->settle();
    }
    ImagePickerController::setPhotoFolder("");
    ASSERT_EQ(form->pictures().size(), 3U);
    // These pointers are kept from before the removal, so the later comparison shows that the same
    // picture objects remain.
    const auto a = form->pictures()[0], c = form->pictures()[2];
    EXPECT_FALSE(driver->isVisible(*form->addPhotoBtn)) << "no fourth photo";
    shot("publish-form-three-photos");
    // The second tile's "×".
    auto remove = driver->findByAccessibilityLabel("删除照片2");
    ASSERT_TRUE(remove);
    ASSERT_TRUE(driver->tap(*remove).ok());
    driver->settle();
    EXPECT_TRUE(driver->isVisible(*form->addPhotoBtn)) << "room for a photo again";
    EXPECT_EQ(form->pictures(), (std::vector<ImagePtr>{a, c}));
    EXPECT_EQ(form->entries().size(), 2U);
    EXPECT_EQ(form->photoCount(), 2U);
    const auto& list = form->creatingBaskModel()->itemImagesModelArray;
    ASSERT_EQ(list.size(), 2U);
    // Index 1 must now hold the former third picture. If the model had dropped a different entry,
    // its size would still be 2 but this image would be wrong.
    EXPECT_EQ(std::dynamic_pointer_cast<ItemImageModel>(list[1])->orignalImage, c);
}

// Each case leaves the later fields wrong as well, so the tip shows which check came first. In the
// second case the phone, the region and the detail are all unusable, yet only the phone is named.
// The order is name, phone, region, detail.
TEST_F(WishPublish, TheContactChecksRunInOrder) {
    struct Case {
        const char* name;
        const char* phone;
        const char* city;
        const char* detail;
        const char* tip;
    };
    const Case cases[] = {{"", "12800000000", "", "", "请输入名字"},
                          {"小林", "12800000000", "", "", "请输入正确的联系电话"},
                          {"小林", "13800000000", "", "文三路", "请选择正确寄件地址"},
                          {"小林", "13800000000", "杭州", "", "请输入详细寄件地址"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        auto step = contactStep(0, c.name, c.phone, c.city, c.detail);
        // Marks the tips just before the tap, so that what is found afterwards belongs to this
        // attempt and not to the filling.
        driver->markTips();
        ASSERT_TRUE(driver->tap("确定").ok());
        EXPECT_TRUE(until([&] { return driver->sawTip(c.tip); }));
        EXPECT_EQ(sent(ApiType::PublishWish), 0U);
        navigation->popToRootViewControllerAnimated(false);
        letTipsGo();
    }
}

// Goes from two photos down to none, because the picture fields must be missing altogether when
// there is nothing to send, rather than being sent empty.
TEST_F(WishPublish, WhatTheWishCarriesWithTwoOneOrNoPhotos) {
    for (const int photos : {2, 1, 0}) {
        SCOPED_TRACE(photos);
        // A draft is put in place first; otherwise finding none after the publication would prove
        // nothing.
        UserDefaults::standard()->setObject(Value("草稿"), publishWishVC::kDraftKey);
        // Starting the records afresh lets every round expect exactly one publication and read it
        // at index 0.
        api.clearRecords();
        auto step = contactStep(photos);
        // Two taps before the run loop turns: the wish goes out once.
        ASSERT_TRUE(driving::tapTwiceInOneTurn(*driver, *driver->findByText("确定")).ok());
        ASSERT_TRUE(until([&] { return navigation->topViewController()->className() == "shareSuccessDonationVC"; }));
        settle();
        ASSERT_EQ(sent(ApiType::PublishWish), 1U);
        const auto posted = api.requestsOfType(ApiType::PublishWish)[0];
        EXPECT_EQ(posted.field("name"), "小林");
        EXPECT_EQ(posted.field("districtId"), "330106") << "the district the finger picked";
        EXPECT_EQ(posted.field("ticket"), "ticket-10001");
        auto page = std::dynamic_pointer_cast<shareSuccessDonationVC>(navigation->topViewController());
        EXPECT_EQ(page->titleStr, publishWishAddressVC::kSuccessText);
        EXPECT_EQ(page->beansTypeId, "5100");
        if (photos == 0) {
            EXPECT_FALSE(posted.field("fileNames"));
            EXPECT_FALSE(posted.field("firstImgUrl"));
            EXPECT_EQ(page->donationModel->story, std::optional<std::string>("想要一个书架"));
        } else {
            // The upload answer stays the same for each photo, so two photos carry the same name
            // twice, joined by a comma: "2026/12/w.jpg,2026/12/w.jpg". firstImgUrl carries the
            // name once.
            const std::string name = "2026/12/w.jpg";
            EXPECT_EQ(posted.field("fileNames"), photos == 2 ? name + "," + name : name);
            EXPECT_EQ(posted.field("firstImgUrl"), name);
            const std::string address = *page->donationModel->firstImageUrl;
            EXPECT_EQ(address, publishWishAddressVC::firstPictureAddress(name));
            // "imgserver" comes from the scripted upload answer. It must not turn up as the host
            // of the address the success page shows.
            EXPECT_EQ(address.find("//imgserver"), std::string::npos) << address;
        }
        EXPECT_EQ(draft(), "") << "a publication forgets the draft";
        if (photos == 2) shot("publish-success");
        navigation->popToRootViewControllerAnimated(false);
    }
}

// 确定 tapped twice 0.15 s apart, the wish's answer held past both taps or
// landing between them, a success or a refusal: one wish, and the member
// told once, on the success page or on the kept step.
TEST_F(WishPublish, ConfirmTappedTwicePublishesOneWish) {
    for (const test::AnswerTiming timing : test::kEveryTiming) {
        SCOPED_TRACE(test::describe(timing));
        UserDefaults::standard()->setObject(Value("想要一个书架"), publishWishVC::kDraftKey);
        auto step = contactStep(0);
        ASSERT_TRUE(step);
        // Taken after the step is ready. The records run on from one timing to the next, so the
        // check compares the growth and not the total.
        const auto before = sent(ApiType::PublishWish);
        auto gate = std::make_shared<test::AnswerGate>();
        // Scripted for one request only. If the double tap sent a second wish, the standing answer
        // from the set-up would serve it, and the count would give it away.
        api.answerOnce(ApiType::PublishWish,
                       test::heldAnswer(timing, ScriptedAnswer::envelope(Value::dictionary({{"id", "5101"}, {"state", "0"}})),
                                        ScriptedAnswer::envelope(Value::dictionary(), 0, "心愿太多了"), gate));
        auto confirm = driver->findByText("确定");
        ASSERT_TRUE(confirm);
        // Marked after the filling and before the taps, so only what the member is told about this
        // publication is counted.
        const std::uint64_t tips = tip_log::mark();
        ASSERT_TRUE(test::doubleTap(*driver, *confirm, *gate, timing));
        // Releases the answer in the timings that hold it past both taps. Without this, the wait
        // on the next line would have nothing to wait for but a held request.
        gate->open();
        ASSERT_TRUE(test::waitForAnswers());
        settle();
        // One more second gives a late second request or a repeated message the time to show
        // before anything is counted.
        driver->advance(1);
        driver->settle();
        EXPECT_EQ(sent(ApiType::PublishWish), before + 1) << "one wish for a double tap";
        if (test::refusedBetween(timing)) {
            EXPECT_EQ(test::toldSince(tips, "心愿太多了"), 1u) << "the refusal told once";
            EXPECT_EQ(navigation->topViewController(), step) << "the step kept";
            EXPECT_EQ(draft(), "想要一个书架");
        } else {
            EXPECT_EQ(navigation->topViewController()->className(), "shareSuccessDonationVC");
            EXPECT_TRUE(AlertView::visibleAlerts().empty());
        }
        // Closes whatever alerts are left, three at most. The bound keeps an alert that will not
        // close from hanging the test.
        for (int i = 0; i < 3 && driving::topAlert(); ++i) (void)driving::pressAlertButtonAtIndex(*driver, 0);
        navigation->popToRootViewControllerAnimated(false);
        settle();
    }
}

// Two failures at different points of the same tap: the upload, after which no wish may be sent at
// all, and the post itself, which goes out once and fails. Both leave the member free to try
// again.
TEST_F(WishPublish, ARefusedPhotoOrAFailedPostSendsNothingMoreAndKeepsTheDraft) {
    UserDefaults::standard()->setObject(Value("想要一个书架"), publishWishVC::kDraftKey);
    // This is the token the set-up's answer hands out, so the upload is refused by the picture
    // store while the service itself still answers.
    store.rejectToken("token-1");
    auto step = contactStep(1);
    ASSERT_TRUE(driver->tap("确定").ok());
    ASSERT_TRUE(driver->waitForText(publishWishAddressVC::kPhotoFailedText));
    for (int i = 0; i < 3 && driving::topAlert(); ++i) (void)driving::pressAlertButtonAtIndex(*driver, 0);
    EXPECT_EQ(sent(ApiType::PublishWish), 0U) << "a wish never goes out without its photo";
    EXPECT_FALSE(step->isSubmitting());
    navigation->popToRootViewControllerAnimated(false);
    letTipsGo();
    // These rounds use no photos, so the token that is still refused plays no part and the alert
    // comes from the publish request alone.
    for (const auto& [name, failure] : failures()) {
        SCOPED_TRACE(name);
        api.answerOnce(ApiType::PublishWish, failure);
        auto plain = contactStep(0);
        // Read before the tap, since requests from earlier rounds are still in the records.
        const auto before = sent(ApiType::PublishWish);
        ASSERT_TRUE(driver->tap("确定").ok());
        ASSERT_TRUE(until([&] { return driving::topAlert() != nullptr; }));
        EXPECT_EQ(driving::topAlert()->title(), "提交失败");
        EXPECT_EQ(sent(ApiType::PublishWish), before + 1);
        EXPECT_EQ(draft(), "想要一个书架");
        EXPECT_EQ(navigation->topViewController(), plain);
        ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
        navigation->popToRootViewControllerAnimated(false);
        settle();
    }
}

// The publishing form, opened by "发布心愿" on the wish wall: typing in the
// wish or in the bean count (a digit pad without a return key) ends with a
// tap beside the inputs; on the pinyin keyboard the key that brings the wish
// to 500 characters ends it too, with the tip that says why and the wish
// whole. Either way the add-photo tile the keys covered takes a finger at once.
TEST_F(WishPublish, ATapBesideTheInputsOrTheLimitOnThePinyinKeyboardEndsTheTyping) {
    auto wall = openWall();
    ASSERT_TRUE(wall);
    // Looks up the form at each call, because every row below opens a new one.
    auto form = [&] { return std::dynamic_pointer_cast<publishWishVC>(navigation->topViewController()); };
    auto reach = [&](Driver& d) {
        auto plus = d.findByAccessibilityLabel("发布心愿");
        ASSERT_TRUE(plus);
        ASSERT_TRUE(d.tap(*plus).ok());
        ASSERT_TRUE(until([&] { return form() != nullptr; }));
        d.settle();
        const auto& tile = *form()->addPhotoBtn;
        // A precondition of the rows: the tile's lower edge, in window coordinates, must lie below
        // the keyboard's top edge. If the tile stood clear of the keys, tapping it would prove
        // nothing about the keyboard having gone.
        EXPECT_GT(tile.convertRectTo(tile.bounds(), nullptr).maxY(), Screen::size().height - Keyboard::kHeight)
            << "the add-photo tile lies where the keyboard comes";
    };
    // The member's keyboard is the pinyin one, and no wish was left half
    // written (the rows before leave theirs as the draft).
    auto reachOnPinyin = [&](Driver& d) {
        Keyboard::shared()->setInputLanguage("zh-Hans");
        (void)UserDefaults::standard()->removeObjectForKey(publishWishVC::kDraftKey);
        reach(d);
    };
    // Gives null when the form is not on top, rather than reading through an empty pointer.
    auto photoTile = [&](Driver&) -> std::shared_ptr<View> { return form() ? form()->addPhotoBtn : nullptr; };
    auto wish = [&](Driver&) -> std::shared_ptr<View> { return form()->publishWishTextView; };
    // 499 digits on the keys, then the 500th.
    const std::string upToTheLimit(499, '5');
    const Point beside{40, 300};
    // The first two rows end the typing with a touch beside the inputs, the third with the key
    // that reaches the limit. All of them then tap the photo tile and expect "相册", which shows
    // that the tile took the finger.
    const std::vector<test::TypingEndRow> rows = {
        {"wish-publish-text-beside", reach, wish, "shujia", test::TypingEndWay::TouchAt, beside, {}, "", photoTile,
         test::acts::shows("相册")},
        {"wish-publish-beans-beside", reach,
         [&](Driver&) -> std::shared_ptr<View> { return form()->beanNumTextField; }, "20",
         test::TypingEndWay::TouchAt, beside, {}, "", photoTile, test::acts::shows("相册")},
        {"wish-publish-text-limit", reachOnPinyin, wish, upToTheLimit, test::TypingEndWay::Titled, Point{}, {}, "5",
         [&](Driver& d) -> std::shared_ptr<View> {
             // This callback supplies the tile but first checks the limit's effects: the tip was
             // seen, and both the text and the draft hold all 500 digits, the last key included.
             EXPECT_TRUE(d.sawTip("请限制输入字符在500以内")) << "the tip says why";
             EXPECT_EQ(form()->publishWishTextView->text(), upToTheLimit + "5") << "the wish keeps every key";
             EXPECT_EQ(draft(), upToTheLimit + "5");
             return photoTile(d);
         },
         test::acts::shows("相册"), false},
    };
    // Runs between rows: it restores the language and goes back to the wall, where the next row
    // looks for "发布心愿".
    test::expectEachRowEndsTyping(*driver, rows, [&] {
        Keyboard::shared()->setInputLanguage("en-US");
        navigation->popToViewController(wall.get(), false);
        settle();
    });
}

// The contact step, reached from the wish wall's "发布心愿": whenever typing
// ends (a touch beside, after a refused phone too) the page stands where the
// navigation controller placed it, 联系电话 drawn below the bar and its field
// in reach to be corrected.
TEST_F(WishPublish, TheContactStepComesBackBelowTheBarWheneverTypingEnds) {
    auto step = contactStepFromTheWall();
    ASSERT_TRUE(step);
    // The helper can return a step although one of its expectations failed. Going on from there
    // would only add errors that follow from the first.
    if (HasFailure()) return;
    auto& contact = *step->contactForm;
    ASSERT_TRUE(contact.loadFinished);
    // The whole frame is kept, so a page left shifted or resized after the keyboard has gone is
    // noticed.
    const Rect placed = step->view()->frame();
    const auto& bar = *navigation->navigationBar();
    const double barBottom = bar.convertRectTo(bar.bounds(), nullptr).maxY();
    auto standsBelowTheBar = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_FALSE(Keyboard::shared()->isVisible());
        EXPECT_EQ(step->view()->frame(), placed);
        // The position is checked inside the loop, which would pass silently if the caption were
        // not drawn at all. The flag makes its absence a failure.
        bool drawn = false;
        for (const ScreenText& text : driver->visibleTexts())
            if (text.text == "联系电话") {
                drawn = true;
                EXPECT_GE(text.frame.minY(), barBottom);
            }
        EXPECT_TRUE(drawn) << "联系电话 is drawn";
        const Status reach = driver->canTakeFinger(*contact.contactPhoneTextField);
        // The streamed message is evaluated only when the expectation fails, so error() is not
        // asked of a successful status.
        EXPECT_TRUE(reach.ok()) << reach.error().localizedDescription;
    };

    ASSERT_TRUE(driver->tap(*contact.detailAddressTextView).ok());
    ASSERT_TRUE(test::tapKeys(*driver, "abc"));
    ASSERT_TRUE(driver->tap("联系电话").ok());
    driver->settle();
    standsBelowTheBar("the detail typed");
    shot("contact-step-typed");

    // A name, and the phone emptied on its pad: "确定" refuses the phone, and
    // the member goes back to it.
    auto retype = [&](TextField& field, std::string_view keys) {
        ASSERT_TRUE(driver->tap(field).ok());
        driver->settle();
        for (std::size_t i = field.text().size(); i > 0; --i) {
            auto erase = test::drawnKey("⌫");
            ASSERT_TRUE(erase);
            ASSERT_TRUE(driver->tap(*erase).ok());
        }
        ASSERT_EQ(field.text(), "");
        ASSERT_TRUE(test::tapKeys(*driver, keys));
    };
    // The name is valid and the phone is left empty. As the name is checked first, the refusal
    // that follows has to be about the phone.
    retype(*contact.addressReceiveName, "lin");
    retype(*contact.contactPhoneTextField, "");
    driver->markTips();
    ASSERT_TRUE(driver->tap("确定").ok());
    EXPECT_TRUE(until([&] { return driver->sawTip("请输入正确的联系电话"); }));
    EXPECT_EQ(sent(ApiType::PublishWish), 0U);
    ASSERT_TRUE(driver->tap("联系电话").ok());
    driver->settle();
    standsBelowTheBar("the phone refused");
    shot("contact-step-refused-phone");
    ASSERT_TRUE(driver->tap(*contact.contactPhoneTextField).ok());
    ASSERT_TRUE(test::tapKeys(*driver, "13800000000"));
    // The field was left empty by the refusal, so the text equals exactly the keys tapped now.
    EXPECT_EQ(contact.contactPhoneTextField->text(), "13800000000");
}

// The contact step's typing ends with a touch on the form beside its fields
// (its 联系电话 caption) or the name's return key: the keys go, the page
// stands where it was placed, nothing typed is lost, and the phone takes the
// member's next tap.
TEST_F(WishPublish, TheContactStepsTypingEndsAndThePhoneTakesTheNextTap) {
    // These two are filled by reach and read by the callbacks below through references. They live
    // outside because every row builds a new step.
    std::shared_ptr<publishWishAddressVC> step;
    Rect placed;
    auto reach = [&](Driver&) {
        // The second row starts while the first row's contact step is still open, so the stack is
        // cleared before a new wall is pushed.
        navigation->popToRootViewControllerAnimated(false);
        settle();
        step = contactStepFromTheWall();
        ASSERT_TRUE(step);
        placed = step->view()->frame();
    };
    // Finds the caption's centre when it is called and converts it from the superview to window
    // coordinates, where the touch is made.
    auto caption = [&](Driver& d) {
        auto label = d.findByText("联系电话");
        return label ? label->superview()->convertPointTo(label->center(), nullptr) : Point{};
    };
    // Besides supplying the next target, it checks that the page is back in its place at the
    // moment the field is asked for.
    auto phone = [&](Driver&) -> std::shared_ptr<View> {
        EXPECT_EQ(step->view()->frame(), placed) << "the page stands where it was placed";
        return step->contactForm->contactPhoneTextField;
    };
    // The two rows differ in the way the typing ends: a touch at the computed caption point for
    // the detail, the return key for the name. In both, the following tap must give the phone
    // field the focus.
    const test::TypingEndRow rows[] = {
        {"wish-contact-detail-caption", reach,
         [&](Driver&) -> std::shared_ptr<View> { return step->contactForm->detailAddressTextView; }, "abc",
         test::TypingEndWay::TouchAt, {}, caption, "", phone, test::acts::focuses(phone)},
        {"wish-contact-name-return", reach,
         [&](Driver&) -> std::shared_ptr<View> { return step->contactForm->addressReceiveName; }, "lin",
         test::TypingEndWay::Return, {}, {}, "", phone, test::acts::focuses(phone)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(test::endsTyping(*driver, row));
        // Each row finishes with the phone field focused, so the keyboard is up again. It is
        // dismissed in every window before the next row starts.
        for (const auto& window : driver->windows()) window->endEditing(true);
        settle();
    }
}

}  // namespace
}  // namespace kv

// The bask form against the loopback server, typed into as a finger types:
// the draft that outlives the form, the 900-character cut on whole
// characters and never inside a composition, mentions of the givers, the add
// button that follows the photo count, and a post that stops before API 72
// when the photos could not be stored.
#include "Foundation/PlaceHolderTextView.h"
#include "Items/BaskModels.h"
#include "Items/DonationModel.h"
#include "Items/ItemModel.h"
#include "Publishing/CreateBaskViewController.h"
#include "Publishing/PublishedAddresses.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "foundation/Text.h"
#include "foundation/UserDefaults.h"
#include "publishing_fixture.h"
#include "../../../support/TestEnvironment.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/NavigationItem.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"
#include "ui/Toast.h"

namespace kv {
namespace {

using driving::alertButtonTitles;
using driving::topAlert;
using test::ScriptedAnswer;

// Fills in and posts a form whose text survives in user defaults. Most tests open the form, which
// waits for the list of givers, then type, close the keyboard, add photos and tap done. A post
// first uploads the photos and then sends the text with the stored paths; success opens another
// page and drops the draft, while failure keeps both form and draft. Draft and keyboard language
// are process-wide state, so they are reset around each test.
class BaskForm : public test::PublishingScreens {
  protected:
    // The draft is removed before a form can open, or text from an earlier test would fill it. The
    // upload answer names one stored photo, and its two values come back as fileNames and
    // firstImgUrl in the post. The key "fisrtImgUrl" must keep this spelling, as it is part of the
    // answer's format.
    void SetUp() override {
        PublishingScreens::SetUp();
        UserDefaults::standard()->removeObjectForKey(CreateBaskViewController::kDraftKey);
        api.answer(ApiType::BaskGivers,
                   ScriptedAnswer::envelope(Value::array({Value::dictionary({{"true_name", "小周"}, {"usr_img", ""}}),
                                                          Value::dictionary({{"true_name", "阿芳"}, {"usr_img", ""}})})));
        api.answer(ApiType::UploadImages, ScriptedAnswer::envelope(Value::dictionary(
                                              {{"imgs", Value::array({Value("2024/12/b1.jpg")})},
                                               {"fisrtImgUrl", "2024/12/b1.jpg"}})));
    }
    // The keyboard is shared, so a test that switched to Chinese would change the cutting
    // behaviour of the next one. The base fixture is torn down last, after this clean-up.
    void TearDown() override {
        Keyboard::shared()->setInputLanguage("en-US");
        UserDefaults::standard()->removeObjectForKey(CreateBaskViewController::kDraftKey);
        PublishingScreens::TearDown();
    }
    // Waits until the givers were requested and no overlay covers the form, so that taps reach its
    // controls and the giver list is ready.
    std::shared_ptr<CreateBaskViewController> open() {
        auto form = push(CreateBaskViewController::init());
        waitUntil([&] { return !api.requestsOfType(ApiType::BaskGivers).empty() && overlaysOn(*form) == 0; });
        return form;
    }
    // A screen without right bar items counts as not enabled, which also keeps front() off an
    // empty list.
    static bool doneEnabled(ViewController& screen) {
        const auto& items = screen.navigationItem()->rightBarButtonItems();
        return !items.empty() && items.front()->isEnabled();
    }
    // A removed draft reads as an empty string, which the tests use to see that it was dropped.
    static std::string draft() {
        return UserDefaults::standard()->objectForKey(CreateBaskViewController::kDraftKey).stringValue();
    }
    // Each from the library, through the add-photo button and the source sheet.
    void addPhotos(CreateBaskViewController& form, int count) {
        // One trip through the picker for each photo. A count of zero picks nothing and just lets
        // the screen settle.
        for (int i = 0; i < count; ++i) pickPhoto(*form.addBaskImgButton);
        driver->settle();
    }
    // The bar's button that closes the keyboard.
    void closeKeyboard(CreateBaskViewController& form) {
        // A fatal assertion in a helper like this leaves the helper alone; the calling test is
        // marked as failed but carries on with its next line.
        ASSERT_TRUE(driver->tap(*form.closeKeyBoard).ok());
        driver->settle();
    }
    // A fresh form written, given a photo and sent, as a finger does it.
    std::shared_ptr<CreateBaskViewController> postByFinger() {
        // A draft kept from an earlier round would fill the new form, and the typed text would be
        // added to it, so the exact content checks would fail.
        UserDefaults::standard()->removeObjectForKey(CreateBaskViewController::kDraftKey);
        auto form = open();
        type(*form, "收到的台灯很好用");
        // Closing the keyboard ends the editing, which is when typed text is saved as the draft.
        closeKeyboard(*form);
        addPhotos(*form, 1);
        tapDone(*form);
        return form;
    }
    void tapDone(CreateBaskViewController& form) {
        auto done = doneButton(form);
        ASSERT_TRUE(done);
        ASSERT_TRUE(driver->tap(*done).ok());
        driver->settle();
    }
    void type(CreateBaskViewController& form, const std::string& text) {
        ASSERT_TRUE(driver->tap(*form.baskShareTextView));
        ASSERT_TRUE(test::writeOnKeys(*driver, text));
    }
};

TEST_F(BaskForm, TheDraftComesBackAndTheDoneButtonWaitsForText) {
    {
        auto form = open();
        EXPECT_FALSE(doneEnabled(*form)) << "no draft: nothing to post yet";
        type(*form, "收到的台灯很好用");
        closeKeyboard(*form);
        driver->settle();
        EXPECT_TRUE(doneEnabled(*form));
        EXPECT_EQ(draft(), "收到的台灯很好用");
        // Popping the form and leaving the block lets go of the first form, so the text in the
        // second can come only from the stored draft.
        popAll();
    }
    auto again = open();
    EXPECT_EQ(again->baskShareTextView->text(), "收到的台灯很好用");
    EXPECT_TRUE(doneEnabled(*again));
}

TEST_F(BaskForm, TextBeyond900IsCutOnWholeCharactersButNeverInsideAComposition) {
    struct Case {
        const char* what;
        std::string language;
        std::string before;
        std::string typed;
        std::size_t expectedUnits;
        bool toast;
    };
    const std::string emoji = "😀";  // two UTF-16 units
    // The limit counts UTF-16 units. 899 + 2 letters make 901 and are cut to 900. An emoji also
    // makes 901, but a cut at 900 would leave half of its pair, so it is dropped whole and 899
    // remain. 899 + 1 is exactly 900 and stays. The toast appears for the Chinese keyboard alone.
    const std::vector<Case> cases{
        {"an English keyboard cuts silently", "en-US", std::string(899, 'a'), "bc", 900, false},
        {"the Chinese keyboard says why", "zh-Hans", std::string(899, 'a'), "bc", 900, true},
        {"an emoji across the limit goes whole", "en-US", std::string(899, 'a'), emoji, 899, false},
        {"900 exactly stays", "en-US", std::string(899, 'a'), "b", 900, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keyboard::shared()->setInputLanguage(c.language);
        auto form = open();
        // Replaces whatever draft the case before left, so each case starts from exactly 899 units
        // and the typed text alone crosses the limit.
        form->baskShareTextView->setText(c.before);
        type(*form, c.typed);
        RunLoop::main().advance(0.1);
        driver->settle();
        EXPECT_EQ(utf16Length(form->baskShareTextView->text()), c.expectedUnits);
        EXPECT_EQ(driver->showsText("请限制输入字符在900以内"), c.toast);
        popAll();
    }
    // A composition past the limit stays until it is committed, then is cut.
    Keyboard::shared()->setInputLanguage("zh-Hans");
    auto form = open();
    form->baskShareTextView->setText(std::string(899, 'a'));
    ASSERT_TRUE(driver->tap(*form->baskShareTextView));
    // Marked letters are still being composed: 899 + 2 = 901 stand for now, because a cut here
    // would break the input in progress.
    ASSERT_TRUE(driving::typeMarked("ni"));
    driver->settle();
    EXPECT_EQ(utf16Length(form->baskShareTextView->text()), 901u) << "the marked letters stay";
    // Committing ends the composition and the limit applies again. Each 好 is one unit, so the cut
    // can land on exactly 900.
    ASSERT_TRUE(driving::typeComposed("hao", "好好"));
    driver->settle();
    EXPECT_EQ(utf16Length(form->baskShareTextView->text()), 900u);
}

TEST_F(BaskForm, TappingAGiverTwiceAddsThenRemovesTheMention) {
    auto form = open();
    // The two givers scripted in SetUp; row 0 is 小周, whose mention is expected below.
    ASSERT_EQ(form->succeShareMutableArr.size(), 2u);
    EXPECT_FALSE(form->headMessageTableView->isHidden());
    form->baskShareTextView->setText("谢谢");
    const IndexPath first{0, 0};
    form->didSelectRow(*form->headMessageTableView, first);
    EXPECT_EQ(form->baskShareTextView->text(), "谢谢@小周;");
    EXPECT_EQ(draft(), "谢谢@小周;") << "an added mention is saved at once";
    // The cell is fetched after the first tap and kept, so the same cell must show its mark now
    // and hide it after the second tap.
    auto cell = std::dynamic_pointer_cast<ItemSuccessfulBaskTableViewCell>(
        form->headMessageTableView->cellForRow(first));
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->chooseImageView->isHidden());
    // The same call works as a switch: the second one takes out the whole "@小周;" with its sign and
    // semicolon, and leaves the typed text as it was.
    form->didSelectRow(*form->headMessageTableView, first);
    EXPECT_EQ(form->baskShareTextView->text(), "谢谢");
    EXPECT_TRUE(cell->chooseImageView->isHidden());
    EXPECT_EQ(draft(), "谢谢@小周;") << "a removal waits for the end of editing";
}

TEST_F(BaskForm, NoGiversKeepTheListAndItsHelpHidden) {
    // Replaces the answer from SetUp, so it has to come before the form opens and asks.
    api.answer(ApiType::BaskGivers, ScriptedAnswer::envelope(Value::array()));
    auto form = open();
    EXPECT_TRUE(form->headMessageTableView->isHidden());
    EXPECT_TRUE(form->shaShareHelpView->isHidden());
}

TEST_F(BaskForm, TheAddButtonFollowsThePhotoCount) {
    auto form = open();
    // The button stands right after the last photo, one step of 80 points for each: x 80 after the
    // first and 160 after the second.
    const std::vector<std::pair<int, double>> steps{{1, 80}, {2, 160}};
    for (const auto& [photos, x] : steps) {
        addPhotos(*form, 1);
        // Half a second lets the button finish its move before its place is read.
        RunLoop::main().advance(0.5);
        EXPECT_EQ(form->imgCount, photos);
        EXPECT_DOUBLE_EQ(form->addBaskImgButton->frame().minX(), x);
        EXPECT_FALSE(form->addBaskImgButton->isHidden());
    }
    addPhotos(*form, 1);
    EXPECT_EQ(form->imgCount, 3);
    // No fourth: the add button is gone from a finger's reach.
    EXPECT_FALSE(driver->canTakeFinger(*form->addBaskImgButton).ok());
    // The model that will be posted must grow with the tiles on the screen; three is the most the
    // form takes.
    EXPECT_EQ(form->creatingBaskModel()->itemImagesModelArray.size(), 3u);
    EXPECT_TRUE(form->addBaskImgButton->isHidden());
    // Deleting the first closes the tiles up with new tags.
    auto first = std::make_shared<Button>();
    // The delete action learns which photo is meant from its sender's tag, so a bare button with
    // tag 0 is enough to delete the first one.
    first->setTag(0);
    form->delDataBtClicked(*first);
    RunLoop::main().advance(0.5);
    EXPECT_EQ(form->imgCount, 2);
    EXPECT_EQ(form->creatingBaskModel()->itemImagesModelArray.size(), 2u);
    EXPECT_FALSE(form->addBaskImgButton->isHidden());
    // Two photos are left, so the button returns to 2 * 80 = 160, the same place as on the way up.
    EXPECT_DOUBLE_EQ(form->addBaskImgButton->frame().minX(), 160);
    // The tag is a position in the photo list, so after the deletion it must fit the two that
    // remain: delButton carries 1, the second photo.
    EXPECT_EQ(form->delButton->tag(), 1);
    ASSERT_EQ(form->photoTiles().size(), 2u);
    for (const auto& tile : form->photoTiles()) EXPECT_DOUBLE_EQ(tile->frame().height(), 80);
}

TEST_F(BaskForm, ThePostIsCheckedInOrder) {
    struct Case {
        const char* what;
        std::string text;
        const char* mention;  // a giver tapped after typing, when set
        int photos;
        const char* tip;
    };
    // The mention "@小周;" has four characters, so 898 typed ones, within the limit, become 902.
    // That case has a photo and the other a short text, so just one check can stop each post.
    const std::vector<Case> cases{
        // A mention is added without the live cut, so the post checks the length again.
        {"898 typed and a mention", std::string(898, 'a'), "小周", 1, "您晒的内容已超过900个字"},
        {"no photo", "收到了", nullptr, 0, "您还没有设置物品晒图呢"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case types its own text, and a draft from the case before would be added to it and
        // change the length.
        UserDefaults::standard()->removeObjectForKey(CreateBaskViewController::kDraftKey);
        auto form = open();
        type(*form, c.text);
        closeKeyboard(*form);
        if (c.mention) {
            ASSERT_TRUE(driver->tap(c.mention).ok());
            driver->settle();
        }
        addPhotos(*form, c.photos);
        tapDone(*form);
        EXPECT_TRUE(driver->showsText(c.tip));
        // The checks come before the upload, so a refused form leaves no photo stored on the
        // server.
        EXPECT_TRUE(api.requestsOfType(ApiType::UploadImages).empty());
        EXPECT_TRUE(api.requestsOfType(ApiType::PublishBask).empty());
        popAll();
    }
    UserDefaults::standard()->removeObjectForKey(CreateBaskViewController::kDraftKey);
    // Nothing written: the done button takes no finger, and nothing is sent.
    auto form = open();
    // With a photo in place, the missing text is the one reason left for the done button to stay
    // grey.
    addPhotos(*form, 1);
    auto done = doneButton(*form);
    ASSERT_TRUE(done);
    EXPECT_FALSE(doneEnabled(*form));
    // The result of this tap is not asserted, since a greyed button is expected to refuse it; what
    // counts is that no tip and no request follow.
    driver->tapNow(*done);
    run(1);
    EXPECT_FALSE(driver->sawTip("您还没有设置晒的内容呢")) << "the greyed button takes no tap";
    EXPECT_TRUE(api.requestsOfType(ApiType::UploadImages).empty());
    EXPECT_TRUE(api.requestsOfType(ApiType::PublishBask).empty());
}

TEST_F(BaskForm, APostSendsItsFieldsOpensTheSuccessPageAndDropsTheDraft) {
    // The order matters: the second answer has no box, so a box from the first post or the older
    // stored one would show up there if the page kept it.
    const std::vector<std::pair<const char*, Value>> answers{
        {"with a forward box", Value::dictionary({{"state", "0"}, {"id", "5100"},
                                                  {"forwardInfo", Value::dictionary({{"title", "转发"},
                                                                                     {"content", "转发得豆"},
                                                                                     {"img", "http://x/y.png"}})}})},
        {"without one", Value::dictionary({{"state", "0"}, {"id", "5101"}})},
    };
    // A forward box of an earlier publish is waiting.
    UserDefaults::standard()->setObject(Value::dictionary({{"title", "旧的"}}), "forwardInfo");
    for (const auto& [what, res] : answers) {
        SCOPED_TRACE(what);
        api.answer(ApiType::PublishBask, ScriptedAnswer::envelope(res));
        auto form = postByFinger();
        // The upload and the post are two requests in a row, and a new page on top is the sign
        // that both have finished.
        waitUntil([&] { return navigation->topViewController() != form; });
        // Records are not cleared between the two rounds, so back() picks the post that was sent
        // last.
        const auto sent = api.requestsOfType(ApiType::PublishBask);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().field("userId"), "10001");
        EXPECT_EQ(sent.back().field("content"), "收到的台灯很好用");
        EXPECT_EQ(sent.back().field("fileNames"), "2024/12/b1.jpg");
        EXPECT_EQ(sent.back().field("firstImgUrl"), "2024/12/b1.jpg");
        auto page = std::dynamic_pointer_cast<shareSuccessDonationVC>(navigation->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->titleStr, shareSuccessDonationVC::kBaskText);
        EXPECT_EQ(page->beansTypeId, res["id"].stringValue());
        // The upload answers with a relative path, and the success page needs the full address
        // built from it; the post itself sends the path unchanged.
        EXPECT_EQ(page->donationModel->firstImageUrl, firstImageAddress("2024/12/b1.jpg"));
        EXPECT_EQ(page->dic, res.contains("forwardInfo") ? res["forwardInfo"] : Value()) << "never an earlier box";
        EXPECT_EQ(form->creatingBaskModel()->state, "0");
        // The draft goes once the post has succeeded, so the next form starts empty.
        EXPECT_TRUE(draft().empty());
        popAll();
    }
}

// The forward box the post's answer brings, on the success page the post
// opens: a box under 40 points (no title, one line) is drawn 42 tall, one over
// 100 is drawn 120 tall, one between as its texts need; the texts inside it.
TEST_F(BaskForm, TheAnswersForwardBoxFitsItsOfferBetweenItsLimits) {
    std::string longOffer;
    // Twelve copies make a text far taller than 100 points, which forces the upper limit.
    for (int i = 0; i < 12; ++i) longOffer += "转发这条分享给朋友，每有一位朋友打开就得5颗分享豆。";
    struct Case {
        const char* what;
        std::string title, content;
        double minHeight, maxHeight;
    };
    // Equal bounds ask for an exact height, 42 or 120. The middle case leaves a range because its
    // height depends on how the text is laid out.
    const std::vector<Case> cases{{"no title, one line", "", "转发得5豆", 42, 42},
                                  {"a title and two lines", "转发赚豆",
                                   "转发这条分享给朋友，每有一位朋友打开就得5颗分享豆，多转多得。", 50, 100},
                                  {"far too long", "转发赚豆", longOffer, 120, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        api.answer(ApiType::PublishBask,
                   ScriptedAnswer::envelope(Value::dictionary(
                       {{"state", "0"}, {"id", "5100"},
                        {"forwardInfo", Value::dictionary({{"title", c.title}, {"content", c.content},
                                                           {"img", "http://127.0.0.1:9/f.png"}})}})));
        auto form = postByFinger();
        waitUntil([&] { return navigation->topViewController() != form; });
        auto screen = std::dynamic_pointer_cast<shareSuccessDonationVC>(navigation->topViewController());
        ASSERT_TRUE(screen);
        const auto& box = *screen->successShareView;
        ASSERT_TRUE(driver->isVisible(box));
        EXPECT_GE(box.frame().height(), c.minHeight);
        EXPECT_LE(box.frame().height(), c.maxHeight);
        // A null target gives coordinates of the window, so that the box and the texts inside it
        // can be compared in one system.
        const Rect boxOnScreen = box.convertRectTo(box.bounds(), nullptr);
        // size() counts bytes: "转发得5豆" has 13, while the longer offers are well over 40. So the
        // full text is looked up on screen for the one-line offer alone.
        if (c.content.size() < 40) {
            EXPECT_TRUE(driver->showsText(c.content));
        }
        std::vector<View*> texts{screen->returnMessageLaber.get()};
        // Without a title its label has no text to place, so it is left out of the visibility
        // check.
        if (!c.title.empty()) texts.push_back(screen->returnTitle.get());
        for (View* text : texts) {
            ASSERT_TRUE(driver->isVisible(*text));
            const Rect at = text->convertRectTo(text->bounds(), nullptr);
            // Half a point is allowed on each side for rounding in the layout.
            EXPECT_GE(at.minY(), boxOnScreen.minY() - 0.5);
            EXPECT_LE(at.maxY(), boxOnScreen.maxY() + 0.5) << "the offer's text stays inside its box";
        }
        if (!c.title.empty()) {
            EXPECT_TRUE(driver->showsText(c.title));
        }
        // The picture is named by the case's lower bound; 42, 50 and 120 differ, so no case
        // overwrites another's picture.
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/publishing_forward_box_" +
                                       std::to_string(static_cast<int>(c.minHeight)) + ".png")
                        .ok());
        popAll();
    }
}

TEST_F(BaskForm, AFailedPostOrUploadKeepsTheFormAndTheDraft) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        bool posted;
        const char* alertTitle;  // nothing: a tip
    };
    std::vector<Case> cases;
    // Each failure becomes a case with the same expected alert. The lambda copies the failure
    // because it runs in the later loop, when this loop's variable is gone.
    for (const Failure& failure : failures())
        cases.push_back({failure.what, [this, failure] { api.answer(ApiType::PublishBask, failure.answer()); }, true,
                         "提交失败"});
    // Code 0 with an empty dictionary: the request is answered normally but names no stored photo,
    // and that alone must stop the post. It stands last because its upload answer stays in force
    // and would keep a later case from reaching the post.
    cases.push_back({"the photos cannot be stored",
                     [this] { api.answer(ApiType::UploadImages, ScriptedAnswer::envelope(Value::dictionary(), 0, "上传失败")); },
                     false, nullptr});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Drops the requests of the cases before, or the last case would find their posts and seem
        // to have sent one.
        api.clearRecords();
        auto form = postByFinger();
        // A refused post is told by an alert the user has to close, a failed upload by a passing
        // tip.
        if (c.alertTitle) {
            waitUntil([] { return topAlert() != nullptr; });
            ASSERT_TRUE(topAlert());
            EXPECT_EQ(topAlert()->title(), c.alertTitle);
            EXPECT_EQ(alertButtonTitles(*topAlert()), std::vector<std::string>{"好"});
        } else {
            EXPECT_TRUE(driver->waitForText("图片上传失败,请重新发布"));
        }
        // The form is compared once its loading overlay is gone, when the failure has been handled
        // to the end.
        waitUntil([&] { return overlaysOn(*form) == 0; });
        // Posted cases must show a request, the upload case none.
        EXPECT_EQ(api.requestsOfType(ApiType::PublishBask).empty(), !c.posted);
        EXPECT_EQ(navigation->topViewController(), form);
        // Photo and text both survive, so the user can send again without writing anew.
        EXPECT_EQ(form->imgCount, 1);
        EXPECT_EQ(draft(), "收到的台灯很好用");
        popAll();
    }
}

}  // namespace
}  // namespace kv

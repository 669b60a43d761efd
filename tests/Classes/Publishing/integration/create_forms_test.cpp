// The create forms and the draft box against the loopback server and a real
// SQLite file: the share form's checks in their order, a request sent
// without any address and refused with one alert, drafts saved on leaving
// and listed for their own member only, and deleting several at once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "../../../support/ApiServer.h"
#include "../../../support/DrawnWhole.h"
#include "../../../support/TestEnvironment.h"
#include "../../../support/Waiting.h"
#include "publishing_fixture.h"
#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Items/RequestModel.h"
#include "Publishing/CreateRequestViewController.h"
#include "Publishing/CreateShareViewController.h"
#include "Publishing/DraftBoxViewController.h"
#include "Items/ClassifyModel.h"
#include "Publishing/ItemTagSelectViewController.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Singleton.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/Layer.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TableViewCell.h"
#include "ui/TextDriving.h"
#include "ui/ProgressOverlay.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

namespace kv {
namespace {

using driving::alertButtonTitles;
using driving::topAlert;
using test::ApiServer;
using test::ScriptedAnswer;

// The fixture gives each test its own loopback server, a signed-in member, a window with a plain
// root controller and a driver that acts as the finger. Forms are pushed onto that root, filled,
// and left again through leave(), which is the moment a draft is stored. Drafts go to the database
// and so outlive the form, which is why TearDown() removes them.
class CreateForms : public ::testing::Test {
  protected:
    // The server has to be running before its address can be handed to NetController, and the
    // member is signed in before any form exists, since drafts are filed under the member's id.
    void SetUp() override {
        ASSERT_TRUE(api.start());
        NetController::setApiBaseAddress(api.baseUrl());
        as("10001");
        // From here on time moves when the test advances it, so delays and animations take no real
        // waiting and come out the same on each run.
        RunLoop::main().useManualClock();
        AppDelegate::shared()->configGlobalUIAppearance();
        window = std::make_shared<Window>();
        // An empty controller lies at the bottom of the stack, which gives leave() a place to
        // return to that stores nothing.
        navigation = NavigationController::initWithRootViewController(std::make_shared<ViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->settle();
        // The tags the forms' pickers offer.
        api.answer(ApiType::ChannelCategories,
                   ScriptedAnswer::envelope(Value::array({Value::dictionary({{"stuffName", "图书"}, {"code", "01"}}),
                                                          Value::dictionary({{"stuffName", "家居"}, {"code", "05"}})})));
    }
    void TearDown() override {
        // The list holds the drafts of the member signed in at this moment, so a test that
        // switches members has to switch back before it ends.
        for (const auto& draft : DraftItemModel::getAllDraftItemModels()) draft->deleteInDatabase();
        // The driver works on the window, so it goes first; the root controller is then taken out
        // before the window itself is let go.
        driver.reset();
        window->setRootViewController(nullptr);
        window.reset();
        // The shared NetController would otherwise carry over into the next test, which starts a
        // server of its own.
        SharedInstance<NetController>::reset();
        NetController::setApiBaseAddress("");
    }
    // The member's request drafts, stored as the forms leave them.
    static void storeRequestDrafts(const std::vector<std::pair<std::string, std::string>>& drafts) {
        for (const auto& [title, story] : drafts) {
            auto draft = RequestModel::init();
            draft->whoPays = "1";
            // The box lists drafts by their owner, so without the signed-in member's id these
            // would not appear in it.
            draft->itemOwner->setUserId(UserModel::sharedUser()->userId());
            draft->title = title;
            draft->story = story;
            draft->isDraftItem = true;
            draft->cacheIntoDatabase();
        }
    }
    // Id and ticket change together, so a request never goes out under one member with the ticket
    // of another: "20002" gets "ticket-20002".
    static void as(const char* member) {
        UserModel::sharedUser()->setUserId(std::string(member));
        UserModel::sharedUser()->setTicket(std::string("ticket-") + member);
    }
    // The screen is settled before each look at the predicate, so it judges a finished state. When
    // the limit of 30 runs out the failure is recorded but the test goes on, so a caller that
    // needs the result to continue should assert it.
    void waitUntil(const std::function<bool()>& predicate) {
        EXPECT_TRUE(RunLoop::main().runUntil(
            [&] {
                driver->settle();
                return predicate();
            },
            30));
        driver->settle();
    }
    // Hands back the form in its own type, so that a test can push it and reach its members in one
    // line.
    template <class Form>
    std::shared_ptr<Form> push(std::shared_ptr<Form> form) {
        navigation->pushViewController(form, false);
        driver->settle();
        return form;
    }
    // Going back to the root is what makes a form store its draft, unless its
    // shouldCacheItemIntoDatabase was turned off before. The two seconds let work started by
    // leaving come to its end.
    void leave() {
        navigation->popToRootViewControllerAnimated(false);
        RunLoop::main().advance(2);
        driver->settle();
    }
    // As a finger fills the form: the tag from its picker (through the row's
    // clear cover), the title typed and ended by its Done key, the story typed.
    void fillBase(CreateItemBaseViewController& form, const std::string& title, const std::string& tag,
                  const std::string& story) {
        // An overlay still lying over the form would catch the taps that follow. An ASSERT that
        // fails in this helper leaves only the helper; the test itself runs on.
        waitUntil([&] { return ProgressOverlay::allOverlaysFor(*form.view()).empty(); });
        // An empty tag, title or story means that the step is skipped, not that the field is
        // cleared. The draft tests use this to leave forms half filled.
        if (!tag.empty()) {
            const auto& field = *form.tagTokenField();
            const Rect at = field.convertRectTo(field.bounds(), nullptr);
            // The tap goes to a point on the screen rather than to the field, because the clear
            // cover lies above the field and is what has to receive it.
            ASSERT_TRUE(driver->tapAt(Point{at.midX(), at.midY()}).ok());
            // Half a second for the picker to come up, and the same again below for it to go away,
            // before the next touch.
            RunLoop::main().advance(0.5);
            ASSERT_TRUE(driver->tap(tag).ok()) << tag;
            RunLoop::main().advance(0.5);
            driver->settle();
        }
        if (!title.empty()) {
            ASSERT_TRUE(test::writeInto(*driver, *form.itemTitleTextField(), title));
            ASSERT_TRUE(driving::pressReturn().ok());
            driver->settle();
        }
        if (!story.empty()) {
            ASSERT_TRUE(test::writeInto(*driver, *form.itemStoryTextView(), story));
        }
        driver->settle();
    }
    // The form's ✓ in the navigation bar, tapped.
    void tapDone(ViewController& form) {
        // The ✓ is taken to be the first of the items on the right, and the tap goes to the view
        // inside that item.
        const auto items = form.navigationItem()->rightBarButtonItems();
        ASSERT_FALSE(items.empty());
        ASSERT_TRUE(driver->tap(*items.front()->customView()).ok());
        driver->settle();
    }
    static std::shared_ptr<ItemAddressModel> hangzhou() { return test::hangzhouAddress(); }
    void addPhoto(CreateShareViewController& form) {
        // The strip may take the picture in later than the call returns, so the step ends when the
        // count has gone up.
        const std::size_t before = form.photoStrip->photoCount();
        form.photoStrip->addPickedImage(Image::withColor(Color::rgb(200, 90, 30), {50, 50}));
        waitUntil([&] { return form.photoStrip->photoCount() > before; });
    }

    // Declared first and therefore destroyed last, so the server is still there while the window
    // and the forms go.
    ApiServer api;
    std::shared_ptr<Window> window;
    std::shared_ptr<NavigationController> navigation;
    std::unique_ptr<Driver> driver;
};

TEST_F(CreateForms, TheShareFormChecksInOrderAndSendsNothingOnAFailure) {
    const std::string story = "一套绘本，保存得很好，送给小朋友";
    // Each change is made directly on a form that is already complete, so what fails is what the
    // case touched.
    struct Case {
        const char* what;
        std::function<void(CreateShareViewController&)> change;
        const char* tip;
    };
    // The count is held against the limit chosen: 11 fails against the 10 that hold when nothing
    // is chosen, and 6 against the 5 of the first button. The first case empties the title as
    // well, and the region's tip must still win. The story of 9 characters is 27 bytes, so the
    // length is counted in characters.
    const std::vector<Case> cases{
        // The region comes before everything, the title's checks included.
        {"no region", [](auto& f) { f.creatingModel->addressModel.reset(); f.itemTitleTextField()->setText(""); },
         "您还没有设置发货地址呢"},
        {"no count", [](auto& f) { f.goodsTextField->setText(""); }, "您还没有设置物品数量呢"},
        {"a count of 0", [](auto& f) { f.goodsTextField->setText("0"); }, "您还没有设置物品数量呢"},
        {"11 over the 10 of no choice",
         [](auto& f) {
             // The form arrives here with the fourth button chosen, so each button has to be
             // switched off to reach the state without a choice.
             f.goodsTextField->setText("11");
             for (const auto& limit : f.limitButtons) limit->setSelected(false);
         },
         "物品数已超过申请上限人数，请重置"},
        {"6 over the 5 chosen",
         [](auto& f) {
             // Choosing the first button takes the place of the fourth, which the filling had
             // chosen, and brings the limit down to 5.
             f.goodsTextField->setText("6");
             f.limitButtonAction(*f.limitButtons[0]);
         },
         "物品数已超过申请上限人数，请重置"},
        {"no photo", [](auto& f) { f.creatingModel->itemImagesModelArray.clear(); }, "您还没有设置物品图片呢"},
        {"a blank title", [](auto& f) { f.itemTitleTextField()->setText("  "); }, "请输入标题"},
        {"21 characters",
         [](auto& f) { f.itemTitleTextField()->setText("一二三四五六七八九十一二三四五六七八九十一"); },
         "标题长度不能超过20字字符"},
        {"no tag", [](auto& f) { f.tagTokenField()->setText(""); }, "请选择标签"},
        {"a story of 9", [](auto& f) { f.itemStoryTextView()->setText("一二三四五六七八九"); },
         "分享故事长度在10到500字之间哦！"},
        {"a story of 501", [](auto& f) { f.itemStoryTextView()->setText(std::string(501, 'a')); },
         "分享故事长度在10到500字之间哦！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = push(CreateShareViewController::init());
        addPhoto(*form);
        fillBase(*form, "一二三四五六七八九十一二三四五六七八九十", "图书", story);
        form->takeDeliverAddress(hangzhou());
        // Thirty goods go together with the fourth limit. This pair has to pass, or the photo,
        // title, tag and story cases would show the count's tip instead of their own.
        form->goodsTextField->setText("30");
        form->limitButtonAction(*form->limitButtons[3]);
        c.change(*form);
        tapDone(*form);
        EXPECT_TRUE(driver->showsText(c.tip));
        EXPECT_TRUE(api.requestsOfType(ApiType::PublishShare).empty());
        // Without this, leaving would store the refused form as a draft, and the drafts would pile
        // up from case to case. It has to be set before leave().
        form->shouldCacheItemIntoDatabase = false;
        leave();
    }
}

TEST_F(CreateForms, ARequestIsSentWithoutAnAddressAndARefusalShowsOneAlert) {
    // The refusal is scripted for one request, so the second attempt below can be given an answer
    // of its own.
    api.answerOnce(ApiType::PublishRequest, ScriptedAnswer::envelope(Value::dictionary(), 5, "标题含有敏感词"));
    auto form = push(CreateRequestViewController::init());
    // No address is given anywhere in this test, unlike in the share form, where a missing region
    // stops the publish.
    fillBase(*form, "求一把雨伞", "家居", "下雨天总是忘带伞，想要一把旧伞");
    tapDone(*form);
    waitUntil([] { return topAlert() != nullptr; });
    ASSERT_EQ(api.requestsOfType(ApiType::PublishRequest).size(), 1u);
    auto alert = topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "发布求助");
    ASSERT_TRUE(driving::pressAlertButtonAtIndex(*driver, 0).ok());
    driver->settle();
    // The alert on top has just been closed, so one appearing now would have been waiting under
    // it.
    EXPECT_FALSE(topAlert()) << "the record's own alert is not shown as well";
    // The bar's items must take taps again, since the same form is sent a second time below.
    for (const auto& item : form->navigationItem()->rightBarButtonItems()) EXPECT_TRUE(item->isEnabled());

    // Sent again it goes through, confirms and leaves no draft.
    api.answerOnce(ApiType::PublishRequest, ScriptedAnswer::envelope(Value::dictionary({{"state", "0"}})));
    // Nothing is typed again: the form must have kept its content through the refusal.
    tapDone(*form);
    waitUntil([] { return topAlert() != nullptr; });
    EXPECT_EQ(topAlert()->title(), "温馨提示");
    ASSERT_TRUE(driving::pressAlertButtonAtIndex(*driver, 0).ok());
    RunLoop::main().advance(2);
    driver->settle();
    // The form held text when it was left, which would normally become a draft. None may be
    // stored, because the request has been published.
    EXPECT_EQ(DraftItemModel::getAllDraftItemCount(), 0);
}

// Four forms are left, with different results: a share with a photo, a request with a tag, an
// untouched request that stores nothing, and a request of another member. The box must then show
// the first two, reopen one, and delete both with their files while the other member's draft
// survives.
TEST_F(CreateForms, LeavingSavesADraftOfOnesOwnThatTheBoxReopensAndDeletes) {
    auto share = push(CreateShareViewController::init());
    addPhoto(*share);
    fillBase(*share, "旧台灯", "", "");
    leave();
    auto request = push(CreateRequestViewController::init());
    fillBase(*request, "求一本字典", "图书", "");
    leave();
    // Nothing written: no draft.
    push(CreateRequestViewController::init());
    leave();
    // Another member's draft on the same device.
    as("20002");
    auto other = push(CreateRequestViewController::init());
    fillBase(*other, "别人的草稿", "", "");
    leave();
    // Counting and listing follow the signed-in member, so the switch back has to come before the
    // checks.
    as("10001");

    ASSERT_EQ(DraftItemModel::getAllDraftItemCount(), 2);
    auto drafts = DraftItemModel::getAllDraftItemModels();
    ASSERT_EQ(drafts.size(), 2u);
    // The drafts are searched by title, so the test does not depend on the order in which the
    // database returns them.
    auto lamp = std::find_if(drafts.begin(), drafts.end(), [](const auto& d) { return d->title == "旧台灯"; });
    ASSERT_NE(lamp, drafts.end());
    // The kind of draft must survive storing: the share comes back as a DonationModel, which the
    // box needs to open the right form.
    EXPECT_TRUE(std::dynamic_pointer_cast<DonationModel>(*lamp));
    ASSERT_EQ((*lamp)->itemImagesModelArray.size(), 1u) << "the photo and never the add-photo entry";
    // The path is noted while the draft still exists, as it is needed after the delete to see that
    // the file went too.
    const std::string photoFile =
        std::dynamic_pointer_cast<ItemImageModel>((*lamp)->itemImagesModelArray[0])->imageOrignalPath;
    EXPECT_TRUE(std::filesystem::exists(photoFile));

    auto box = push(DraftBoxViewController::init());
    ASSERT_EQ(box->dataSourceArray.size(), 2u);
    EXPECT_FALSE(driver->showsText("别人的草稿"));
    // A request reopens in the request form.
    ASSERT_TRUE(driver->tap("求一本字典").ok());
    driver->settle();
    auto reopened = std::dynamic_pointer_cast<CreateRequestViewController>(navigation->topViewController());
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->itemTitleTextField()->text(), "求一本字典");
    // The reopened form is left without saving, so the visit cannot change the two drafts that are
    // deleted next.
    reopened->shouldCacheItemIntoDatabase = false;
    // One step back leads to the box; leave() would go on to the root and close it.
    navigation->popViewControllerAnimated(false);
    driver->settle();

    // Both selected and deleted: rows, photo rows and files.
    for (std::size_t row = 0; row < 2; ++row) {
        // The cell is fetched anew for each row, because marking one may have made the table
        // redraw its cells.
        auto cell = std::dynamic_pointer_cast<DraftBoxTableViewCell>(
            box->mainTableView->cellForRow(IndexPath{0, static_cast<long>(row)}));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(*cell->selectBtn).ok()) << "the row's check box";
        driver->settle();
    }
    EXPECT_FALSE(box->submitBtn->isHidden());
    ASSERT_TRUE(driver->tap(*box->submitBtn).ok());
    driver->settle();
    ASSERT_TRUE(topAlert());
    // The number in the question is the count of marked drafts, so this also shows that both taps
    // were taken.
    EXPECT_EQ(topAlert()->message(), "您确认删除2项草稿吗?");
    driving::pressAlertButton(*driver, "确定");
    driver->settle();
    EXPECT_TRUE(box->dataSourceArray.empty());
    EXPECT_EQ(DraftItemModel::getAllDraftItemCount(), 0);
    // Deleting the record is not enough: the photo it pointed to must be gone from the disk as
    // well.
    EXPECT_FALSE(std::filesystem::exists(photoFile));
    EXPECT_TRUE(driver->showsText("暂无数据"));
    as("20002");
    EXPECT_EQ(DraftItemModel::getAllDraftItemCount(), 1) << "the other member's draft stays";
    as("10001");
}

// A row is as tall as its story needs, and a draft deleted on its own (a
// swipe, "删除", "确认") fades out of the list while the others stay.
TEST_F(CreateForms, ADraftRowFollowsItsStoryAndASingleDeleteFadesIt) {
    const std::string longStory =
        "一把旧雨伞，伞骨完好，伞面有一点褪色。下雨天总是多带一把，放在门口也占地方，希望送给需要的人，"
        "附送一个伞套，可以自取也可以寄出。";
    auto request = push(CreateRequestViewController::init());
    fillBase(*request, "短故事", "图书", "想要一本字典");
    leave();
    auto other = push(CreateRequestViewController::init());
    fillBase(*other, "长故事", "家居", longStory);
    leave();

    auto box = push(DraftBoxViewController::init());
    ASSERT_EQ(box->dataSourceArray.size(), 2u);
    // Finds a row by its title among the two, as the test does not rely on their order. It returns
    // null if neither matches, which the assertion below catches.
    const auto cellTitled = [&](const std::string& title) -> std::shared_ptr<DraftBoxTableViewCell> {
        for (long row = 0; row < 2; ++row) {
            auto cell = std::dynamic_pointer_cast<DraftBoxTableViewCell>(box->mainTableView->cellForRow(IndexPath{0, row}));
            if (cell && cell->titleLabel->text() == title) return cell;
        }
        return nullptr;
    };
    auto shortRow = cellTitled("短故事"), longRow = cellTitled("长故事");
    ASSERT_TRUE(shortRow && longRow);
    // The short story needs no more than the standard height, so its row stands at exactly
    // kHeight, the floor from which the long one grows.
    EXPECT_EQ(shortRow->frame().height(), DraftBoxTableViewCell::kHeight);
    EXPECT_GT(longRow->frame().height(), DraftBoxTableViewCell::kHeight) << "the long story makes its row taller";
    // The whole story is drawn inside the row's card.
    const auto& story = *longRow->storyTextView;
    EXPECT_EQ(story.numberOfLines(), 0);
    // The label is asked how tall its text would be at its present width. The 10000 is simply more
    // height than the text can need, so the answer is the full height of the story.
    EXPECT_GE(story.frame().height(), story.sizeThatFits({story.frame().width(), 10000}).height);
    // The story's frame is converted into the row's own coordinates, so its lower edge can be
    // compared directly with the row's height.
    EXPECT_LE(story.convertRectTo(story.bounds(), longRow.get()).maxY(), longRow->bounds().height());
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/publishing_draft_rows.png").ok());

    // A swipe across the long row brings out its delete button.
    ASSERT_TRUE(driver->swipe(*longRow, SwipeDirection::Left).ok());
    driver->settle();
    ASSERT_TRUE(driver->tap(kTableViewDeleteButtonTitle).ok());
    driver->settle();
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->message(), "确认删除（长故事）吗");
    ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
    // The row is still drawn, fading, for a moment after the confirmation.
    bool faded = false;
    // At most 60 steps of 0.02 s, 1.2 s in all, and the loop ends at the first sight of the fade.
    // The steps are small so that some of them fall inside the animation.
    for (int step = 0; step < 60 && !faded; ++step) {
        // The table's subviews are searched instead of its rows, since the deleted draft no longer
        // has to be a row while its cell is still being drawn.
        for (const auto& view : box->mainTableView->subviews()) {
            auto cell = std::dynamic_pointer_cast<DraftBoxTableViewCell>(view);
            if (!cell || cell->titleLabel->text() != "长故事") continue;
            // What the screen draws now, part way through the fade.
            const auto drawn = Layer::presentationOf(*cell->layer());
            // The value on screen during an animation comes from the presentation layer; the
            // view's own alpha is used when there is none.
            const double opacity = drawn && drawn->opacity ? *drawn->opacity : cell->alpha();
            // Values near 0 and 1 do not count, because a row that simply vanished would show
            // those too.
            if (opacity > 0.05 && opacity < 0.95) faded = true;
        }
        RunLoop::main().advance(0.02);
        driver->runUntilIdle();
    }
    EXPECT_TRUE(faded) << "the deleted row fades out rather than vanishing";
    driver->settle();
    // The database and the box's list are checked apart, as the delete has to reach both.
    EXPECT_EQ(DraftItemModel::getAllDraftItemCount(), 1);
    ASSERT_EQ(box->dataSourceArray.size(), 1u);
    EXPECT_EQ(box->dataSourceArray[0].record->title, "短故事");
    EXPECT_TRUE(driver->showsText("短故事"));
    EXPECT_FALSE(driver->showsText("长故事"));
}

// A single delete the database refuses (a second connection's trigger turns
// every delete of an item down) leaves the row where it was and tells the
// member to try again; once the file takes deletes again, the same road works.
TEST_F(CreateForms, ARefusedSingleDeleteKeepsTheRowAndSaysSo) {
    // The drafts are stored here one by one so that each save can be asserted; the test would mean
    // little if one were missing.
    for (const char* title : {"雨伞", "字典"}) {
        auto draft = RequestModel::init();
        draft->whoPays = "1";
        draft->itemOwner->setUserId(UserModel::sharedUser()->userId());
        draft->title = title;
        draft->story = "想要一个旧的，能用就行";
        draft->isDraftItem = true;
        ASSERT_TRUE(draft->cacheIntoDatabase());
    }
    // A second connection to the same file can change the schema without going through the app's
    // own database manager.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ShareDatabaseManager::sharedDBManager()->dbPath().c_str(), &other), SQLITE_OK);
    const auto exec = [&](const char* sql) { return sqlite3_exec(other, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    // The trigger is part of the database file, so it acts on deletes made by the app's connection
    // as well. raise(abort) makes the delete statement fail and undoes what it had changed.
    ASSERT_TRUE(exec("create trigger refuse_item_delete before delete on Item begin select raise(abort, 'refused'); end"));

    auto box = push(DraftBoxViewController::init());
    ASSERT_EQ(box->dataSourceArray.size(), 2u);
    // The whole way of a single delete: swipe, the row's button, the confirmation, and a second
    // for what follows. It is used twice, so the refused and the accepted delete differ in nothing
    // but the trigger. An ASSERT in it leaves the lambda, not the test.
    const auto deleteByFinger = [&](const char* title) {
        auto row = driver->findByText(title);
        ASSERT_TRUE(row);
        ASSERT_TRUE(driver->swipe(*row, SwipeDirection::Left).ok());
        driver->settle();
        ASSERT_TRUE(driver->tap(kTableViewDeleteButtonTitle).ok());
        driver->settle();
        ASSERT_TRUE(topAlert());
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确认").ok());
        RunLoop::main().advance(1);
        driver->settle();
    };
    // Set before the delete, because the helper lets a second pass after the confirmation, and the
    // tip is asked for only after that.
    driver->markTips();
    deleteByFinger("雨伞");
    EXPECT_TRUE(driver->sawTip("草稿删除失败,请重试"));
    EXPECT_TRUE(driver->showsText("雨伞")) << "the refused draft stays in the list";
    EXPECT_TRUE(driver->showsText("字典"));
    // The table's rows and the stored drafts are both counted: a row taken out too early would
    // show in one and not in the other.
    EXPECT_EQ(box->mainTableView->numberOfRows(0), 2);
    EXPECT_EQ(DraftItemModel::getAllDraftItemCount(), 2);

    // The trigger is dropped through the same connection, and only then is it closed, so the file
    // is back to normal for the second attempt and for TearDown().
    ASSERT_TRUE(exec("drop trigger refuse_item_delete"));
    sqlite3_close(other);
    // Three seconds on, the first attempt's tip and animations are out of the way of the next
    // swipe.
    RunLoop::main().advance(3);
    driver->settle();
    deleteByFinger("雨伞");
    EXPECT_FALSE(driver->showsText("雨伞"));
    EXPECT_TRUE(driver->showsText("字典"));
    EXPECT_EQ(DraftItemModel::getAllDraftItemCount(), 1);
}

// The picker is tested without a window: its row callback is called directly, and the result comes
// back through finishBlock.
TEST(TagPicker, ASingleTapReturnsOneTextWhateverWasChecked) {
    auto picker = ItemTagSelectViewController::init();
    picker->setSelectedTagText("图书,衣物");
    // The text is split at its comma, so two tags count as checked before the tap.
    EXPECT_EQ(picker->selectedTags, (std::vector<std::string>{"图书", "衣物"}));
    std::string returned;
    picker->finishBlock = [&](const std::string& text) { returned = text; };
    const auto& tags = picker->orignalTags();
    // Row 2 is chosen below, so the list must have at least three entries.
    ASSERT_GE(tags.size(), 3u) << "the bundle's tag list";
    picker->didSelectRow(*picker->tableView(), IndexPath{0, 2});
    // The result is the tapped tag alone, not "图书,衣物" with a third one joined to it.
    EXPECT_EQ(returned, tags[2]->stuffName.value_or(""));
    // The block is emptied after its call, so a picker that is to report again needs a new one.
    EXPECT_FALSE(picker->finishBlock) << "used once";
    picker->setSelectedTagText("");
    // An empty text must give an empty list, not a list holding one empty tag.
    EXPECT_TRUE(picker->selectedTags.empty());
}

// Two drafts as two forms left them: each row is drawn whole inside its own
// place (its card does not reach over the next row), so both titles and
// stories can be read, and a finger on either row opens that draft.
TEST_F(CreateForms, TwoDraftsAreBothDrawnWholeAndEachTakesAFinger) {
    const std::vector<std::pair<std::string, std::string>> drafts{
        {"短故事", "想要一本字典"},
        {"长故事",
         "一把旧雨伞，伞骨完好，伞面有一点褪色。下雨天总是多带一把，放在门口也占地方，希望送给需要的人，"
         "附送一个伞套，可以自取也可以寄出。"}};
    storeRequestDrafts(drafts);
    auto box = push(DraftBoxViewController::init());
    ASSERT_EQ(box->dataSourceArray.size(), 2u);
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/publishing_two_drafts.png").ok());
    // Looking for the full texts finds a card that reaches over its neighbour: the text under it
    // would no longer be shown.
    for (const auto& [title, story] : drafts) {
        SCOPED_TRACE(title);
        EXPECT_TRUE(driver->showsText(title)) << "the title is not covered";
        EXPECT_TRUE(driver->showsText(story)) << "the story is not covered";
    }
    // Each card lies inside its own row.
    for (const auto& view : box->mainTableView->subviews()) {
        auto cell = std::dynamic_pointer_cast<DraftBoxTableViewCell>(view);
        // The table holds other views besides the draft rows; those are passed over.
        if (!cell) continue;
        const Rect row = cell->convertRectTo(cell->bounds(), nullptr);
        const Rect title = cell->titleLabel->convertRectTo(cell->titleLabel->bounds(), nullptr);
        // The card is reached as the view that directly holds the title, and is then compared with
        // its row in window coordinates.
        auto card = cell->titleLabel->superview();
        ASSERT_TRUE(card);
        const Rect drawn = card->convertRectTo(card->bounds(), nullptr);
        // Half a point is allowed for rounding of the positions.
        EXPECT_GE(drawn.minY(), row.minY() - 0.5) << cell->titleLabel->text();
        EXPECT_LE(drawn.maxY(), row.maxY() + 0.5) << cell->titleLabel->text();
        EXPECT_TRUE(row.contains(title)) << cell->titleLabel->text();
    }
    for (const auto& [title, story] : drafts) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(driver->tap(title).ok());
        driver->settle();
        // The base class of the forms is enough here, since the check concerns the draft that was
        // opened and not the kind of form.
        auto form = std::dynamic_pointer_cast<CreateItemBaseViewController>(navigation->topViewController());
        ASSERT_TRUE(form) << "the row opens its draft's form";
        EXPECT_EQ(form->creatingModel->title, title);
        // One step back returns to the box, where the next title has to be found and tapped.
        navigation->popViewControllerAnimated(false);
        RunLoop::main().advance(2);
        driver->settle();
    }
}

// Edit mode leaves each row's content narrower (the minus on its left, and
// 删除 on its right once the minus is tapped): every card, title and story is
// still drawn whole inside the list, and the bottom 删除 for the checked
// drafts stands whole on the screen, 90 points above the view's bottom.
TEST_F(CreateForms, InEditModeTheDraftsAndTheDeleteButtonAreDrawnWhole) {
    const std::vector<std::pair<std::string, std::string>> drafts{
        {"一二三四五六七八九十一二三四五六七八九十",
         "一把旧雨伞，伞骨完好，伞面有一点褪色。下雨天总是多带一把，放在门口也占地方，希望送给需要的人。"},
        {"短故事", "想要一本字典，新华字典或者成语词典都可以"}};
    storeRequestDrafts(drafts);
    auto box = push(DraftBoxViewController::init());
    ASSERT_EQ(box->dataSourceArray.size(), 2u);
    // The edit button is the view inside the first item on the right of the bar.
    auto edit = box->navigationItem()->rightBarButtonItems().front()->customView();
    ASSERT_TRUE(edit);
    ASSERT_TRUE(driver->tap(*edit).ok());
    RunLoop::main().advance(1);
    driver->settle();
    ASSERT_TRUE(box->mainTableView->isEditing());
    const Rect list = box->mainTableView->convertRectTo(box->mainTableView->bounds(), nullptr);
    // The rectangles passed in are the places taken by controls beside the content, and each title
    // and story must be drawn whole with regard to them. Plain edit mode passes none; with a row's
    // 删除 showing, that button and the strip of the minus are passed.
    auto expectRowsWhole = [&](const std::vector<Rect>& over) {
        for (const auto& [title, story] : drafts) {
            SCOPED_TRACE(title);
            EXPECT_TRUE(test::drawnWhole(*driver, title, over));
            EXPECT_TRUE(test::drawnWhole(*driver, story, over));
        }
        EXPECT_TRUE(test::drawnWhole(*driver, "物品接收者", over));
        for (const auto& cell : box->mainTableView->visibleCells()) {
            auto row = std::dynamic_pointer_cast<DraftBoxTableViewCell>(cell);
            ASSERT_TRUE(row);
            const Rect card = row->card->convertRectTo(row->card->bounds(), nullptr);
            // Checked apart from the texts, as a card could run out of the list on the right while
            // its texts are still whole.
            EXPECT_LE(card.maxX(), list.maxX() + 0.5) << "the card's right border is drawn";
        }
    };
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/publishing_drafts_editing.png").ok());
    {
        SCOPED_TRACE("edit mode");
        expectRowsWhole({});
    }

    // The minus of the first row brings out its 删除: its content stays beside both.
    auto first = std::dynamic_pointer_cast<DraftBoxTableViewCell>(box->mainTableView->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(first);
    // The minus takes the left 38 points of the row, the strip passed as covered below, so 19 is
    // its middle; the height is halved likewise.
    ASSERT_TRUE(driver->tapAt(first->convertPointTo({19, first->bounds().height() / 2}, nullptr)).ok());
    RunLoop::main().advance(0.5);
    driver->settle();
    ASSERT_TRUE(first->showingDeleteConfirmation());
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/publishing_drafts_minus.png").ok());
    {
        SCOPED_TRACE("删除 of a row showing");
        const auto& button = *first->deleteConfirmationButton();
        expectRowsWhole({button.convertRectTo(button.bounds(), nullptr),
                         first->convertRectTo(Rect{0, 0, 38, first->bounds().height()}, nullptr)});
    }
    // A tap beside puts the row's 删除 away; a check box brings out the bottom one.
    ASSERT_TRUE(driver->tapAt(Point{160, list.maxY() - 20}).ok());
    driver->settle();
    ASSERT_FALSE(first->showingDeleteConfirmation());
    // The cell is asked for again, as the table may have replaced it when the row's 删除 was put
    // away.
    first = std::dynamic_pointer_cast<DraftBoxTableViewCell>(box->mainTableView->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(driver->tap(*first->selectBtn).ok());
    driver->settle();
    ASSERT_FALSE(box->submitBtn->isHidden());
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/publishing_drafts_checked.png").ok());
    const Rect view = box->view()->convertRectTo(box->view()->bounds(), nullptr);
    const Rect bottom = box->submitBtn->convertRectTo(box->submitBtn->bounds(), nullptr);
    EXPECT_TRUE(window->bounds().contains(bottom)) << "the bottom 删除 is whole on the screen";
    // The 90 points are counted from the bottom of the box's view, not of the window: a view
    // ending at 600 puts the button's top at 510.
    EXPECT_NEAR(bottom.minY(), view.maxY() - 90, 0.5);
    EXPECT_TRUE(test::drawnWhole(*driver, "删除"));
    EXPECT_TRUE(driver->canTakeFinger(*box->submitBtn).ok());
    ASSERT_TRUE(driver->tap(*box->submitBtn).ok());
    driver->settle();
    EXPECT_TRUE(driver->showsText("您确认删除1项草稿吗?"));
    // The question is answered with "取消", so the drafts stay; the test is about the button and not
    // about the delete.
    ASSERT_TRUE(driving::pressAlertButton(*driver, "取消").ok());
    driver->settle();
}

// A draft's check box tapped twice 0.15 s apart, off centre, marks the draft
// once: the box redrawn with its mark is the same box, and a double tap acts
// once, so 删除 stays. The member's next tap at his pace unmarks it.
TEST_F(CreateForms, ADraftsCheckBoxTappedTwiceMarksItOnceAndTheNextTapUnmarksIt) {
    storeRequestDrafts({{"一把雨伞", "伞骨完好"}, {"一本字典", "想要一本字典"}});
    auto box = push(DraftBoxViewController::init());
    ASSERT_EQ(box->dataSourceArray.size(), 2u);
    std::shared_ptr<DraftBoxTableViewCell> first;
    for (const auto& view : box->mainTableView->subviews())
        if (auto cell = std::dynamic_pointer_cast<DraftBoxTableViewCell>(view);
            cell && cell->titleLabel->text() == "一把雨伞")
            first = cell;
    ASSERT_TRUE(first);
    // The frame is taken once, before the first tap, so the later taps hit the same place on the
    // screen even if the box has been redrawn in between.
    const Rect boxFrame = first->selectBtn->convertRectTo(first->selectBtn->bounds(), nullptr);
    // Four points right of the centre and three above it, as a finger seldom hits the middle.
    const Point at{boxFrame.midX() + 4, boxFrame.midY() - 3};
    // Reads the mark from the box's data and not from a cell, so it holds true also when the row
    // has been redrawn.
    const auto marked = [&] {
        for (const auto& draft : box->dataSourceArray)
            if (draft.record->title == "一把雨伞") return draft.isCellSelected;
        return false;
    };
    // The first tap must stand alone; too soon after an earlier one it could itself be taken for
    // the second half of a double tap.
    driver->waitSinceLastTap(Driver::kMemberPace);
    ASSERT_TRUE(driver->tapAt(at).ok());
    ASSERT_TRUE(marked()) << "the first tap marks the draft";
    // The second tap comes 0.15 s after the first, and the wait of 0.4 s further down makes the
    // third one a tap of its own. The mark must therefore go on, stay, and go off.
    driver->waitSinceLastTap(0.15);
    (void)driver->tapAt(at);  // a dropped tap is the driver's error
    driver->settle();
    EXPECT_TRUE(marked()) << "a double tap on the box unmarked the draft it marked";
    EXPECT_TRUE(driver->showsText("删除")) << "删除 went with the mark";
    driver->waitSinceLastTap(0.4);
    ASSERT_TRUE(driver->tapAt(at).ok()) << "the member's next tap is taken";
    driver->settle();
    EXPECT_FALSE(marked()) << "the member's next tap unmarks the draft";
    // With no draft marked any longer, the bottom 删除 has to go as well.
    EXPECT_FALSE(driver->showsText("删除"));
}

}  // namespace
}  // namespace kv

// The past-share picker and the re-release form against the loopback
// server: pages loaded, appended, refreshed and retried; the re-release
// checks in order, the fields the service records, and a failed attempt
// that leaves the photos for the retry.
#include "Addresses/ItemAddressModel.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Publishing/HistoricalShareViewController.h"
#include "Publishing/ReReleaseShareVC.h"
#include "Activities/ActivitysSharePhotoCell.h"
#include "Publishing/ItemPhotoStrip.h"
#include "../../../support/FingerPulls.h"
#include "../../../support/TestEnvironment.h"
#include "publishing_fixture.h"
#include "ui/ImageView.h"
#include "ui/Layer.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/Renderer.h"
#include "media/Bitmap.h"
#include "ui/NavigationItem.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

namespace kv {
namespace {

using driving::alertButtonTitles;
using driving::topAlert;
using test::ScriptedAnswer;

// Builds one page of the member's shares, with ids running up from `first`. The id is also part of
// the title and the story, so a test can tell from a title which page a row came from:
// sharesPage(6, 5) gives 分享6 to 分享10. A count of 0 gives an empty list.
Value sharesPage(int first, int count) {
    Value list = Value::array();
    for (int i = 0; i < count; ++i) {
        const std::string id = std::to_string(first + i);
        list.append(Value::dictionary({{"id", id},
                                       {"title", "分享" + id},
                                       {"story", "故事" + id},
                                       {"state", "1"},
                                       {"createTm", "20241101090000000"}}));
    }
    return list;
}

class PastSharesAndReRelease : public test::PublishingScreens {
  protected:
    // Opens the picker and hands it back without calling refreshData. The tests set their blocks
    // on it first and start the first load themselves, so that load is counted too.
    std::shared_ptr<HistoricalShareViewController> picker() {
        auto screen = HistoricalShareViewController::init();
        push(screen);
        return screen;
    }
    // A finger pulls the list up past the last row (the next page) or down past the first (afresh).
    bool pullUpList(HistoricalShareViewController& screen) { return test::pullList(*driver, *screen.tableView(), true); }
    bool pullDownList(HistoricalShareViewController& screen) {
        return test::pullList(*driver, *screen.tableView(), false);
    }
    // A finger empties the input and types `text` into it.
    void retype(const View& input, const std::string& text) {
        // The tap gives the input the focus. The clearing and the keys that follow name no input,
        // so they go wherever the focus is.
        ASSERT_TRUE(driver->tap(input).ok());
        driver->settle();
        ASSERT_TRUE(driving::clearText().ok());
        // An empty `text` stops at the cleared input, which is how the case without a title is
        // made.
        if (!text.empty()) {
            ASSERT_TRUE(test::writeOnKeys(*driver, text));
        }
        driver->settle();
    }
    // The delete button on the strip's first photo, tapped.
    void deletePhoto(ReReleaseShareVC& form) {
        // Row 0 is the first photo. A cell that is not there, or is of another class, comes out of
        // the cast as null and stops the helper before the tap.
        auto photo = std::dynamic_pointer_cast<ActivitysSharePhotoCell>(
            form.photoStrip->itemPhotoTableView->cellForRow(IndexPath{0, 0}));
        ASSERT_TRUE(photo);
        ASSERT_TRUE(driver->tap(*photo->deleteButton).ok());
        driver->settle();
        // Zero photos must be left, so this helper suits only a form that opened with a single
        // photo.
        ASSERT_EQ(form.photoStrip->photoCount(), 0u);
    }
    // The titles in list order. A record that is not a DonationModel is left out, so the sizes
    // checked against this count shares and not raw records.
    static std::vector<std::string> titles(const HistoricalShareViewController& screen) {
        std::vector<std::string> result;
        for (const auto& record : screen.dataSource)
            if (auto share = std::dynamic_pointer_cast<DonationModel>(record)) result.push_back(share->title);
        return result;
    }
    // An ended share as the member's list hands it over.
    std::shared_ptr<ReReleaseShareVC> reRelease(const std::string& limit, const std::string& count,
                                                const std::vector<std::string>& photos = {"a.jpg"}) {
        return push(test::endedShareReRelease(limit, count, photos));
    }
};

// --- Past shares -------------------------------------------------------------------------------

TEST_F(PastSharesAndReRelease, PagesAppendInOrderAndAPullDownStartsAgain) {
    api.answer(ApiType::MyShares, ScriptedAnswer::envelope(sharesPage(1, 5)));
    auto screen = picker();
    int loads = 0;
    // Set before the first load starts, so the counter covers that load as well. Waiting for an
    // exact count before the next answer is set keeps a page still on its way from getting the
    // answer meant for the following one.
    screen->finishLoadingBlock = [&] { ++loads; };
    screen->refreshData();  // as the screen hosting the picker starts it
    waitUntil([&] { return loads == 1; });
    api.answer(ApiType::MyShares, ScriptedAnswer::envelope(sharesPage(6, 5)));
    ASSERT_TRUE(pullUpList(*screen));
    waitUntil([&] { return loads == 2; });
    api.answer(ApiType::MyShares, ScriptedAnswer::envelope(sharesPage(11, 2)));
    ASSERT_TRUE(pullUpList(*screen));
    waitUntil([&] { return loads == 3; });
    // Five, five and two rows appended make 12. The first and last titles show that later pages go
    // to the end and that the first page is still in front.
    EXPECT_EQ(titles(*screen).size(), 12u);
    EXPECT_EQ(titles(*screen).front(), "分享1");
    EXPECT_EQ(titles(*screen).back(), "分享12");
    const auto requests = api.requestsOfType(ApiType::MyShares);
    ASSERT_EQ(requests.size(), 3u);
    // The service counts pages from 1, so the request at index 0 must carry sPage 1 and the one at
    // index 2 sPage 3. The size, state and member stay the same from page to page.
    for (int page = 0; page < 3; ++page) {
        EXPECT_EQ(requests[page].field("sPage"), std::to_string(page + 1));
        EXPECT_EQ(requests[page].field("pageSize"), "5");
        EXPECT_EQ(requests[page].field("state"), "1");
        EXPECT_EQ(requests[page].field("userId"), "10001");
    }
    api.answer(ApiType::MyShares, ScriptedAnswer::envelope(sharesPage(1, 5)));
    ASSERT_TRUE(pullDownList(*screen));
    waitUntil([&] { return loads == 4; });
    // The fresh page replaces the 12 rows; had it been appended, there would be 17.
    EXPECT_EQ(titles(*screen).size(), 5u);
    // The counter holds the page to ask for next: page 1 has just come, so it stands at 2, and the
    // next pull up would go on from there.
    EXPECT_EQ(screen->historyDonationPageCount, 2);
}

TEST_F(PastSharesAndReRelease, AFailedPageKeepsTheListAndIsAskedAgain) {
    api.answer(ApiType::MyShares, ScriptedAnswer::envelope(sharesPage(1, 5)));
    auto screen = picker();
    int loads = 0;
    screen->finishLoadingBlock = [&] { ++loads; };
    screen->refreshData();  // as the screen hosting the picker starts it
    waitUntil([&] { return loads == 1; });
    // One picker goes through all the failures in turn, so anything one of them spoiled, such as a
    // lost row or a moved page counter, would show here or in the turns after it.
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.what);
        api.answer(ApiType::MyShares, failure.answer());
        ASSERT_TRUE(pullUpList(*screen));
        waitUntil([] { return topAlert() != nullptr; });
        ASSERT_TRUE(topAlert());
        EXPECT_EQ(topAlert()->title(), "获取历史分享失败");
        EXPECT_EQ(alertButtonTitles(*topAlert()), std::vector<std::string>{"好"});
        // The alert has to go before the next turn, whose wait for an alert would otherwise be met
        // at once by this one.
        ASSERT_TRUE(driving::pressAlertButton(*driver, "好").ok());
        driver->settle();
        EXPECT_EQ(titles(*screen).size(), 5u);
        // A failure must not move the counter on. At 3, the next pull would skip the second page
        // and its shares would never be listed.
        EXPECT_EQ(screen->historyDonationPageCount, 2);
        EXPECT_EQ(overlaysOn(*screen), 0u);
    }
    api.answer(ApiType::MyShares, ScriptedAnswer::envelope(sharesPage(6, 2)));
    // Drops the requests of the failed attempts, so that the one counted below is the pull that
    // works.
    api.clearRecords();
    ASSERT_TRUE(pullUpList(*screen));
    // The count stood at 1 before the failures, so reaching 2 with this page also means that none
    // of them ran finishLoadingBlock.
    waitUntil([&] { return loads == 2; });
    ASSERT_EQ(api.requestsOfType(ApiType::MyShares).size(), 1u);
    EXPECT_EQ(api.requestsOfType(ApiType::MyShares)[0].field("sPage"), "2");
    // The five rows kept through the failures and the two of the second page.
    EXPECT_EQ(titles(*screen).size(), 7u);
}

TEST_F(PastSharesAndReRelease, NoSharesShowTheEmptyStateAndATapMarksOneRow) {
    api.answer(ApiType::MyShares, ScriptedAnswer::envelope(Value::array()));
    auto screen = picker();
    int loads = 0;
    screen->finishLoadingBlock = [&] { ++loads; };
    screen->refreshData();  // as the screen hosting the picker starts it
    waitUntil([&] { return loads == 1; });
    // The label and the table take turns: with no shares the label shows and the table is hidden,
    // and once a load brings rows the label has to go again.
    EXPECT_FALSE(screen->noItemLabel->isHidden());
    EXPECT_TRUE(screen->tableView()->isHidden());
    EXPECT_TRUE(driver->showsText("您还没有历史分享哦~\n赶快去新建一个吧！"));

    api.answer(ApiType::MyShares, ScriptedAnswer::envelope(sharesPage(1, 3)));
    int chosen = 0;
    screen->selectItemBlock = [&] { ++chosen; };
    screen->refreshData();
    // The end of the load is not enough here: the taps below find their rows by text, so the title
    // must be on the screen as well.
    waitUntil([&] { return loads == 2 && driver->showsText("分享2"); });
    EXPECT_TRUE(screen->noItemLabel->isHidden());
    for (const char* title : {"分享2", "分享3"}) {
        ASSERT_TRUE(driver->tap(title));
        driver->settle();
    }
    // selectItemBlock runs for each tap, also when the tap moves the choice from one row to
    // another.
    EXPECT_EQ(chosen, 2);
    const auto selected = screen->tableView()->indexPathForSelectedRow();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->row, 2);
    // Rows count from 0, so 分享3 is row 2. It alone may show the mark and the border of 1; row 1,
    // tapped first, must have lost both when the choice moved on.
    for (long row = 0; row < 3; ++row) {
        auto cell = std::dynamic_pointer_cast<HistoricalShareTableCell>(screen->tableView()->cellForRow(IndexPath{0, row}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->selectedView->isHidden(), row != 2) << row;
        EXPECT_EQ(cell->itemView->layer()->borderWidth(), row == 2 ? 1 : 0) << row;
    }
}

// --- Re-release ---------------------------------------------------------------------------------

TEST_F(PastSharesAndReRelease, TheFormOpensFilledFromTheEndedShare) {
    auto form = reRelease("20", "2");
    EXPECT_EQ(form->itemTitleTextField()->text(), "山地自行车");
    EXPECT_EQ(form->tagTokenField()->text(), "运动户外");
    EXPECT_EQ(form->itemStoryTextView()->text(), "骑了两年的山地车，刹车和变速都好用。");
    EXPECT_EQ(form->goodsTextField->text(), "2");
    EXPECT_EQ(form->addressButton->titleForState(ControlState::Normal), "杭州");
    std::vector<bool> selected;
    for (const auto& button : form->limitButtons) selected.push_back(button->isSelected());
    // A limit of 20 selects the third button and no other. Comparing whole vectors also holds the
    // number of buttons at four.
    EXPECT_EQ(selected, (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(form->photoStrip->photoCount(), 1u);
    // With one photo in the strip there is still room, so the entry for adding another is listed
    // after it.
    EXPECT_TRUE(form->photoStrip->listsAddPhotoEntry());
}

// The strip's photo of the ended share comes from the image server: its
// framed cell spins until the picture is there, then shows it; the add-photo
// entry beside it has no delete button, and the photo's own, tapped, takes
// the photo out and brings the camera area back.
TEST_F(PastSharesAndReRelease, TheServerPhotoSpinsUntilItsPictureComesAndItsDeleteTakesItOut) {
    // The base address is shared by all items, so it is kept here to be put back on the last line.
    // Pointing it at the loopback server makes the strip fetch its pictures from the answers set
    // below.
    const std::string savedWeb = ItemModel::webBaseAddress();
    ItemModel::setWebBaseAddress(api.baseUrl());
    auto gate = std::make_shared<test::AnswerGate>();
    const auto png = Image::withColor(Color::rgb(30, 140, 60), {90, 90})->pngData();
    ASSERT_TRUE(png);
    ScriptedAnswer picture;
    picture.contentType = "image/png";
    picture.body.assign(png->begin(), png->end());
    // Set before the form opens, because opening it is what asks for the picture. The gate keeps
    // the answer back, so the cell can be looked at while it waits.
    api.answerPath("/imgserver/2024/11/a.jpg", picture.heldBy(gate));

    auto form = reRelease("20", "2");
    const auto cellAt = [&](long row) {
        return std::dynamic_pointer_cast<ActivitysSharePhotoCell>(
            form->photoStrip->itemPhotoTableView->cellForRow(IndexPath{0, row}));
    };
    auto photo = cellAt(0);
    ASSERT_TRUE(photo);
    // Once the gate holds a request, the picture has really been asked for. Without this wait, the
    // missing image below could just mean that the cell had not begun to load.
    waitUntil([&] { return gate->held() == 1; });
    EXPECT_TRUE(ProgressOverlay::overlayFor(*photo->thumbImageView)) << "a spinner while the picture is on its way";
    EXPECT_FALSE(photo->thumbImageView->image());
    gate->open();
    waitUntil([&] { return photo->thumbImageView->image() != nullptr; });
    driver->settle();
    EXPECT_FALSE(ProgressOverlay::overlayFor(*photo->thumbImageView)) << "the spinner goes with the picture";
    EXPECT_EQ(photo->thumbImageView->layer()->borderWidth(), 5);
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/publishing_rerelease_photo.png").ok());

    // The ended share has one photo, in row 0, so row 1 is the add-photo entry.
    auto entry = cellAt(1);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(driver->isVisible(*entry->deleteButton)) << "the add-photo entry cannot be deleted";
    const Status deleted = driver->tap(*photo->deleteButton);
    ASSERT_TRUE(deleted.ok()) << deleted.error().localizedDescription;
    driver->settle();
    EXPECT_EQ(form->photoStrip->photoCount(), 0u);
    EXPECT_TRUE(driver->isVisible(*form->photoStrip->takePhotoView)) << "the camera area again, for a new photo";
    ItemModel::setWebBaseAddress(savedWeb);
}

// A picture that comes for a cell after the member changed what that cell
// shows belongs to no entry of it any more. The first photo taken out, the
// strip's cells move up: the one that waited for the second photo's picture
// now shows the add-photo entry, and the late picture must not cover it.
TEST_F(PastSharesAndReRelease, APictureArrivingAfterItsCellMovedOnIsDropped) {
    const std::string savedWeb = ItemModel::webBaseAddress();
    ItemModel::setWebBaseAddress(api.baseUrl());
    // Makes an answer whose body is a plain PNG of one colour, so that the colour drawn in a cell
    // later tells which photo's picture landed there.
    const auto answerWith = [](Color color) {
        const auto png = Image::withColor(color, {90, 90})->pngData();
        ScriptedAnswer picture;
        picture.contentType = "image/png";
        if (png) picture.body.assign(png->begin(), png->end());
        return picture;
    };
    auto gate = std::make_shared<test::AnswerGate>();
    // Only the green a.jpg is held; the blue b.jpg is answered at once. The strip can thus have
    // its first photo complete while the second is still waiting.
    api.answerPath("/imgserver/2024/11/a.jpg", answerWith(Color::rgb(30, 140, 60)).heldBy(gate));
    api.answerPath("/imgserver/2024/11/b.jpg", answerWith(Color::rgb(20, 60, 200)));

    // The order matters: b.jpg fills row 0, a.jpg row 1 and the add-photo entry row 2. Deleting
    // row 0 therefore moves the waiting photo up and puts the entry in row 1.
    auto form = reRelease("20", "2", {"b.jpg", "a.jpg"});
    // Looks the cell up afresh on each call, since after the deletion a row may be shown by
    // another cell than before.
    const auto cellAt = [&](long row) {
        return std::dynamic_pointer_cast<ActivitysSharePhotoCell>(
            form->photoStrip->itemPhotoTableView->cellForRow(IndexPath{0, row}));
    };
    // The middle of a cell's picture as drawn.
    const auto drawn = [](ActivitysSharePhotoCell& cell) {
        const Bitmap bitmap = renderView(*cell.thumbImageView, 1);
        return bitmap.colorAt(45, 45);
    };
    // Wide bounds, so the drawn colour need not match exactly. The green of a.jpg (30, 140, 60)
    // passes, while the blue of b.jpg (20, 60, 200) fails on both its green and its blue part.
    const auto green = [](Rgba8 c) { return c.g > 100 && c.r < 80 && c.b < 100; };
    ASSERT_TRUE(cellAt(0) && cellAt(1) && cellAt(2));
    // Both halves are needed before the deletion: the first picture shown and the second one's
    // request held. Otherwise no picture would be late for a cell that has moved on.
    waitUntil([&] { return gate->held() >= 1 && cellAt(0)->thumbImageView->image() != nullptr; });
    ASSERT_TRUE(ProgressOverlay::overlayFor(*cellAt(1)->thumbImageView)) << "the second photo still on its way";

    const Status deleted = driver->tap(*cellAt(0)->deleteButton);
    ASSERT_TRUE(deleted.ok()) << deleted.error().localizedDescription;
    driver->settle();
    ASSERT_EQ(form->photoStrip->photoCount(), 1u);

    // The second photo's picture comes now.
    gate->open();
    // The late answer must have arrived before the cells are judged. Checked too early, the
    // add-photo entry would pass simply because nothing had come yet.
    ASSERT_TRUE(test::waitForAnswers());
    driver->settle();
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/publishing_rerelease_late_photo.png").ok());
    auto photo = cellAt(0);
    auto entry = cellAt(1);
    ASSERT_TRUE(photo && entry);
    // Row 0 showed the blue b.jpg before. Green here means that the remaining photo got its own
    // picture and kept nothing of the deleted one.
    EXPECT_TRUE(green(drawn(*photo))) << "the remaining photo shows its own picture";
    EXPECT_FALSE(green(drawn(*entry))) << "the late picture landed on the add-photo entry";
    EXPECT_FALSE(driver->isVisible(*entry->deleteButton));
    EXPECT_FALSE(ProgressOverlay::overlayFor(*photo->thumbImageView));
    // Dropping a late picture must not leave its spinner turning on a cell that no longer waits
    // for anything.
    EXPECT_FALSE(ProgressOverlay::overlayFor(*entry->thumbImageView));
    ItemModel::setWebBaseAddress(savedWeb);
}

TEST_F(PastSharesAndReRelease, TheChecksRunInOrderAtTheirBoundaries) {
    // One way to fill the form wrongly: the share it opens from, a change made by hand after
    // opening, and the tip that must answer the tap on done.
    struct Case {
        const char* what;
        std::string limit;  // the ended share's limit
        std::string count;
        std::function<void(ReReleaseShareVC&)> change;
        const char* tip;
    };
    // Each case breaks one thing and leaves the rest valid, so the tip names the check that
    // stopped the publish. The numbers sit near the limits: 12 items for 10 applicants are too
    // many, and the story has 9 characters where 10 are needed. Those 9 take 27 bytes in UTF-8, so
    // a check that counted bytes would let the story through.
    const std::vector<Case> cases{
        {"no title", "10", "1", [this](auto& f) { retype(*f.itemTitleTextField(), ""); }, "请输入分享标题"},
        {"no tag", "10", "1", [](auto& f) { f.tagTokenField()->setText(""); }, "请选择添加标签"},
        {"no count", "10", "", [](auto&) {}, "您还没有设置物品数量呢"},
        {"a limit of 15 selects no button", "15", "1", [](auto&) {}, "您还没有设置申请人数上限呢"},
        {"12 items for 10 applicants", "10", "12", [](auto&) {}, "物品数已超过申请上限人数，请重置"},
        {"no photo", "10", "10", [this](auto& f) { deletePhoto(f); }, "您还没有设置物品图片呢"},
        {"a story of 9", "10", "10", [this](auto& f) { retype(*f.itemStoryTextView(), "一二三四五六七八九"); },
         "分享故事长度在10到500字之间哦！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new form for each case, so that no change carries over into the next.
        auto form = reRelease(c.limit, c.count);
        c.change(*form);
        // A failed ASSERT inside retype or deletePhoto leaves only that helper. Without this line
        // the test would go on with a form that was never changed.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(driver->tap(*doneButton(*form)).ok());
        driver->settle();
        EXPECT_TRUE(driver->showsText(c.tip));
        // The records are not cleared between the cases, so a share sent by an earlier one would
        // show up here too.
        EXPECT_TRUE(api.requestsOfType(ApiType::ReReleaseShare).empty());
        popAll();
    }
    auto form = reRelease("10", "10");
    // The other side of the 12 for 10 case: as many items as applicants is allowed. The check is
    // asked directly, so nothing is published.
    EXPECT_FALSE(form->firstFailedCheck()) << "10 items for 10 applicants";
}

// A screen that can be both the page under the form and the list the form reports to. It counts
// the calls to updateDate, so that a missing or doubled refresh shows.
class List : public ViewController, public ReleasedSharesList {
  public:
    void updateDate() override { ++updates; }
    int updates = 0;
};

TEST_F(PastSharesAndReRelease, AReReleaseSendsTheShareAndReturnsToTheList) {
    api.answer(ApiType::UploadImages, ScriptedAnswer::envelope(Value::dictionary(
                                          {{"imgs", Value::array({Value("2024/12/new.jpg")})},
                                           {"fisrtImgUrl", "2024/12/new.jpg"}})));
    auto list = std::make_shared<List>();
    push(list);
    auto form = reRelease("10", "3");
    form->superVC = list;
    form->photoStrip->addPickedImage(Image::withColor(Color::rgb(30, 90, 200), {60, 40}));
    // The photo the share came with and the picked one. The wait lets the picked photo join the
    // strip before done is tapped.
    waitUntil([&] { return form->photoStrip->photoCount() == 2; });
    ASSERT_TRUE(driver->tap(*doneButton(*form)).ok());
    waitUntil([&] { return topAlert() != nullptr; });
    ASSERT_TRUE(topAlert());
    EXPECT_EQ(topAlert()->title(), "温馨提示");
    EXPECT_EQ(topAlert()->message(), "你已重新发布分享，我们将尽快审核，请耐心等待");
    const auto requests = api.requestsOfType(ApiType::ReReleaseShare);
    ASSERT_EQ(requests.size(), 1u);
    const auto& sent = requests[0];
    // The new upload stands before the earlier photo in fileNames and is also the first image. The
    // photo that was already on the server goes by the name it had, and donationId ties the
    // request to the ended share.
    const std::vector<std::pair<const char*, const char*>> expected{
        {"userId", "10001"}, {"ticket", "ticket-10001"}, {"donationId", "2003"}, {"title", "山地自行车"},
        {"label", "运动户外"}, {"maxAppCount", "10"}, {"cityId", "3301"}, {"cityName", "杭州"},
        {"donationCount", "3"}, {"fileNames", "2024/12/new.jpg,2024/11/a.jpg"}, {"fisrtImgUrl", "2024/12/new.jpg"}};
    for (const auto& [key, value] : expected) {
        // A field the request lacks has no value to read, so its presence is asserted before the
        // comparison.
        ASSERT_TRUE(sent.field(key)) << key;
        EXPECT_EQ(*sent.field(key), value) << key;
    }
    EXPECT_EQ(list->updates, 1);
    // Gives the form time to leave the stack. Nobody presses the alert's button, so the return to
    // the list does not depend on it.
    RunLoop::main().advance(1);
    driver->settle();
    EXPECT_EQ(navigation->topViewController(), list);
    EXPECT_FALSE(form->shouldCacheItemIntoDatabase);
}

TEST_F(PastSharesAndReRelease, AFailedReReleaseShowsOneAlertAndARetrySendsTheSamePhotos) {
    // The service's reason, where it gave one, stands under the title.
    const std::map<std::string, std::string> reasons{{"the service refuses", "不能发布"},
                                                     {"the service's 1000", "违规内容"}};
    for (const Failure& failure : failures()) {
        SCOPED_TRACE(failure.what);
        api.answer(ApiType::ReReleaseShare, failure.answer());
        auto form = reRelease("10", "3");
        ASSERT_TRUE(driver->tap(*doneButton(*form)).ok());
        waitUntil([] { return topAlert() != nullptr; });
        ASSERT_TRUE(topAlert());
        EXPECT_EQ(topAlert()->title(), "发布失败");
        // Only the failures in the map have their message checked; for the others the title alone
        // is compared.
        if (const auto reason = reasons.find(failure.what); reason != reasons.end()) {
            EXPECT_EQ(topAlert()->message(), reason->second);
            EXPECT_TRUE(driver->showsText(reason->second));
        }
        EXPECT_EQ(alertButtonTitles(*topAlert()), std::vector<std::string>{"确定"});
        ASSERT_TRUE(driving::pressAlertButton(*driver, "确定").ok());
        driver->settle();
        // One press must clear everything: a second alert behind the first would come to the top
        // here.
        EXPECT_EQ(topAlert(), nullptr) << "the record tells nothing of its own";
        EXPECT_EQ(overlaysOn(*form), 0u);
        // The bar's buttons must be enabled again, or the member could not tap done for the retry
        // below.
        for (const auto& item : form->navigationItem()->rightBarButtonItems()) EXPECT_TRUE(item->isEnabled());
        EXPECT_EQ(form->photoStrip->photoCount(), 1u) << "the earlier photo stays for the retry";
        EXPECT_EQ(navigation->topViewController(), form);
        api.answer(ApiType::ReReleaseShare, ScriptedAnswer::envelope(Value::dictionary({{"id", "2003"}})));
        // Forgets the failed attempt, so that the single request counted below is the retry.
        api.clearRecords();
        ASSERT_TRUE(driver->tap(*doneButton(*form)).ok());
        waitUntil([&] { return !api.requestsOfType(ApiType::ReReleaseShare).empty() && topAlert() != nullptr; });
        ASSERT_EQ(api.requestsOfType(ApiType::ReReleaseShare).size(), 1u);
        // The retry names the same earlier photo, neither lost nor listed twice after the failed
        // attempt.
        EXPECT_EQ(api.requestsOfType(ApiType::ReReleaseShare)[0].field("fileNames"), "2024/11/a.jpg");
        popAll();
    }
}

// An ended share whose record names one picture twice: the strip shows two
// photos of one picture. A nervous double tap (0.15 s, off centre) on the
// first photo's delete deletes that photo alone: the second, slid under the
// finger, is another photo however alike. The form then publishes with it.
TEST_F(PastSharesAndReRelease, ADoubleTapOnTheDeleteOfOnePictureShownTwiceDeletesOnePhoto) {
    api.answer(ApiType::ReReleaseShare, ScriptedAnswer::envelope(Value::dictionary({{"id", "2003"}})));
    auto form = reRelease("10", "3", {"a.jpg", "a.jpg"});
    ASSERT_EQ(form->photoStrip->photoCount(), 2u);
    auto photo = std::dynamic_pointer_cast<ActivitysSharePhotoCell>(
        form->photoStrip->itemPhotoTableView->cellForRow(IndexPath{0, 0}));
    ASSERT_TRUE(photo);
    // Converting to no view gives the place in the window. It is taken before the first tap,
    // because the deletion moves the cells while the finger stays where it was.
    const Rect frame = photo->deleteButton->convertRectTo(photo->deleteButton->bounds(), nullptr);
    const Point at{frame.midX() + 6, frame.midY() - 5};
    // Puts a member's usual pause before the first tap, so that it counts as a tap of its own and
    // the second alone is the hasty one.
    driver->waitSinceLastTap(Driver::kMemberPace);
    ASSERT_TRUE(driver->tapAt(at).ok());
    ASSERT_EQ(form->photoStrip->photoCount(), 1u) << "the first tap deleted no photo";
    driver->waitSinceLastTap(0.15);
    (void)driver->tapAt(at);  // a dropped tap is the driver's error
    driver->settle();
    // Still one photo after the second tap. The two photos share a name, so a strip that told them
    // apart by name alone could not know that the one now under the finger is another.
    ASSERT_EQ(form->photoStrip->photoCount(), 1u)
        << "the double tap deleted the photo that slid under the finger";

    // A full second parts this tap from the double tap, so done is not taken for one more hasty
    // touch.
    driver->waitSinceLastTap(1);
    ASSERT_TRUE(driver->tap(*doneButton(*form)).ok());
    waitUntil([&] { return !api.requestsOfType(ApiType::ReReleaseShare).empty(); });
    const auto requests = api.requestsOfType(ApiType::ReReleaseShare);
    ASSERT_EQ(requests.size(), 1u) << "the form publishes with the photo left";
    // One name and no comma: the deleted photo is gone from the list although its twin has the
    // same name, and the photo left also serves as the first image.
    EXPECT_EQ(requests[0].field("fileNames"), "2024/11/a.jpg");
    EXPECT_EQ(requests[0].field("fisrtImgUrl"), "2024/11/a.jpg");
}

}  // namespace
}  // namespace kv

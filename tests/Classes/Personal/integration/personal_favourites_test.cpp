// The favourites against the loopback service: the answer's order and the
// record of each kind, paging after the last collect time, a pull-down that
// fetches page 1 again, the failures, and an un-collect elsewhere deleting
// the member's stored row.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../../../support/StackWindow.h"
#include "../../../support/TestEnvironment.h"
#include "../../Foundation/integration/api_client_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Home/DiscoveryModel.h"
#include "Items/DonationModel.h"
#include "Items/FocusedItemModel.h"
#include "Personal/MyFocusedItemsViewController.h"
#include "Wishes/WishTableListModel.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/TableView.h"

namespace kv {
namespace {

using test::ScriptedAnswer;

// One entry of each kind, newest collect time first. The wish's helperInfo is a plain string where
// a dictionary could stand, and the last entry's createTm, 20240303, is the time the next page is
// asked from.
Value favourites() {
    return parseJSON(R"([
      {"_type":"WISH","createTm":"20240305","wish":{"wishSimpleInfo":{"requestId":"4001","title":"吉他书"},
        "userInfo":{"true_name":"小周"},"extWisherInfo":{"userLevelDetail":{"level":"2"}},"helperInfo":"none"}},
      {"_type":"INFO","createTm":"20240304","information":{"detailInfo":{"id":"7001","title":"市集","_type":"ACT",
        "extraInfoInACT":{"activityHost":"Kovanto"}},"relateToInfo":{"commentNum":"12"}}},
      {"_type":"SHA","createTm":"20240303","donation":{"donationInfo":{"id":"2001","title":"自行车","donationType":"2"}}}])")
        .value();
}

// Joins the loopback service of one base with the window and navigation stack of the other. The
// favourites are the standing answer, so a test that scripts nothing gets these three rows on
// every request for page 1.
class Favourites : public test::ApiClientFixture, protected test::StackWindow {
  protected:
    void SetUp() override {
        // The base goes first because the server used below comes from it. Login and answer are in
        // place before the stack is shown.
        ApiClientFixture::SetUp();
        RunLoop::main().useManualClock();
        logIn("10001", "T-10001");
        server->answer(ApiType::CollectedChannelShares, ScriptedAnswer::envelope(favourites()));
        showStack();
    }
    void TearDown() override {
        // The reverse of SetUp: the screens are closed while the service they talk to still
        // exists.
        closeStack();
        ApiClientFixture::TearDown();
    }
    std::shared_ptr<MyFocusedItemsViewController> open() {
        auto screen = MyFocusedItemsViewController::init();
        navigation->pushViewController(screen, false);
        // The overlay's end marks the end of loading, for a failure as much as for a success, so
        // tests of failures can use open() too. The clock is manual, so the wait has to settle the
        // driver on each try. EXPECT is used because an ASSERT cannot return from a function with
        // a result.
        EXPECT_TRUE(waitFor([&] {
            driver->settle();
            return !ProgressOverlay::overlayFor(*screen->view());
        }));
        driver->settle();
        return screen;
    }
    // Counts from the start of the test, the opening's own request included, so the first pull
    // brings it to 2.
    std::size_t requests() const { return server->requestsOfType(ApiType::CollectedChannelShares).size(); }
};

TEST_F(Favourites, EachEntryBecomesTheRecordOfItsKindInTheAnswersOrder) {
    auto screen = open();
    ASSERT_EQ(screen->dataSource.size(), 3U);
    auto wish = std::dynamic_pointer_cast<WishTableListModel>(screen->dataSource[0]);
    auto entry = std::dynamic_pointer_cast<DiscoveryModel>(screen->dataSource[1]);
    auto share = std::dynamic_pointer_cast<DonationModel>(screen->dataSource[2]);
    // A cast to the wrong kind gives null; stopping here keeps the lines below from following it.
    ASSERT_TRUE(wish && entry && share);
    EXPECT_EQ(wish->requestId, "4001");
    EXPECT_EQ(wish->userLevel, "2");
    EXPECT_EQ(wish->help_img, "") << "a helper that is no dictionary leaves no picture";
    EXPECT_EQ(wish->focuseCreateTm, "20240305");
    EXPECT_EQ(entry->activityId, "7001");
    EXPECT_EQ(entry->activityHost, "Kovanto");
    EXPECT_EQ(entry->commentNum, "12");
    // Nothing in the answer holds this id: it is the member logged in by SetUp.
    EXPECT_EQ(entry->payFocuseUserId, "10001");
    EXPECT_EQ(share->itemLocalID, std::string("2001"));
    EXPECT_EQ(share->focusType, std::string("SHA"));
    EXPECT_EQ(share->focuseCreateTm, std::string("20240303"));
    const auto first = server->requestsOfType(ApiType::CollectedChannelShares).front();
    // Page 1 leaves minTm out altogether.
    EXPECT_FALSE(first.field("minTm"));
    EXPECT_EQ(first.field("pageSize"), std::string("20"));
}

TEST_F(Favourites, ADiscoveryRowHoldsAllItDrawsAndTheNextRowStartsBelow) {
    auto screen = open();
    auto& table = *screen->tableView();
    // Row 1 is the activity, the only discovery entry in the answer.
    auto cell = scrollTableToRow(table, IndexPath::forRow(1, 0), TableViewScrollPosition::Top);
    ASSERT_TRUE(std::dynamic_pointer_cast<DiscoveryTableViewCell>(cell));
    driver->settle();
    // Every text the row shows lies inside the row.
    double lowest = 0;
    // A std::function, because a plain lambda cannot call itself by name. A hidden view is skipped
    // with everything under it, and each label is measured in the cell's coordinates, however deep
    // it lies.
    std::function<void(const View&)> walk = [&](const View& view) {
        for (const auto& sub : view.subviews()) {
            if (sub->isHidden()) continue;
            if (auto label = std::dynamic_pointer_cast<Label>(sub); label && !label->text().empty())
                lowest = std::max(lowest, label->convertRectTo(label->bounds(), cell.get()).maxY());
            walk(*sub);
        }
    };
    walk(*cell);
    // Guards the check below: if the walk found no text, lowest would stay 0 and fit any row.
    EXPECT_GT(lowest, 0);
    const double rowHeight = table.rectForRow(IndexPath::forRow(1, 0)).height();
    EXPECT_LE(lowest, rowHeight) << "the counts sit inside the row, not on the next one";
    // The white card behind the activity row is its row less the 5-point gap,
    // and every picture and text of the row lies on it.
    EXPECT_GT(rowHeight, DiscoveryTableViewCell::kCellHeight) << "an activity row, taller than an article's";
    // The first subview is the one drawn behind the others; the colour check confirms it is the
    // card.
    const auto& card = cell->contentView()->subviews().front();
    EXPECT_EQ(card->backgroundColor(), Color::white());
    EXPECT_DOUBLE_EQ(card->frame().height(), rowHeight - 5);
    double lowestDrawn = 0;
    // Like the walk above, but it takes pictures as well and measures against the card, whose
    // bottom edge is 5 points higher than the row's. The card itself is left out.
    std::function<void(const View&)> drawn = [&](const View& view) {
        for (const auto& sub : view.subviews()) {
            if (sub->isHidden() || sub == card) continue;
            const bool shows = std::dynamic_pointer_cast<ImageView>(sub) ||
                               (std::dynamic_pointer_cast<Label>(sub) && !std::static_pointer_cast<Label>(sub)->text().empty());
            if (shows) lowestDrawn = std::max(lowestDrawn, sub->convertRectTo(sub->bounds(), card.get()).maxY());
            drawn(*sub);
        }
    };
    drawn(*cell->contentView());
    EXPECT_LE(lowestDrawn, card->frame().height()) << "the picture and counts stay on the card";
    ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/personal-favourites.png").ok());
}

TEST_F(Favourites, PagesFollowTheLastCollectTimeAndAPullDownReplaces) {
    auto screen = open();
    // A finger pulls the list up (the next page) or down (page 1 again) and lets go.
    auto pull = [&](bool up) {
        TableView& table = *screen->tableView();
        // Lets earlier scrolling come to rest, so that each pull starts from a still list.
        settleScrolling(table);
        const double pulled = up ? pullUp(table, 80) : pullDown(table, 80);
        EXPECT_FALSE(std::isnan(pulled)) << (up ? "pull-up" : "pull-down");
    };
    // Holds for a single request. After it the standing answer of SetUp applies again, which is
    // why the pull-down at the end gets the three rows without being scripted.
    server->answerOnce(ApiType::CollectedChannelShares, ScriptedAnswer::envelope(Value::array()));
    pull(true);
    ASSERT_TRUE(waitFor([&] { return requests() == 2; }));
    settle();
    EXPECT_EQ(server->requestsOfType(ApiType::CollectedChannelShares).back().field("minTm"), std::string("20240303"));
    EXPECT_EQ(screen->dataSource.size(), 3U) << "an empty page adds nothing";

    server->answerOnce(ApiType::CollectedChannelShares, ScriptedAnswer::drop());
    pull(true);
    ASSERT_TRUE(waitFor([&] { return requests() == 3; }));
    settle();
    // Neither the empty page nor the dropped one has moved anything: the rows are still those of
    // the opening.
    EXPECT_EQ(screen->dataSource.size(), 3U) << "a failed page keeps the rows";

    pull(false);
    ASSERT_TRUE(waitFor([&] { return requests() == 4; }));
    settle();
    EXPECT_FALSE(server->requestsOfType(ApiType::CollectedChannelShares).back().field("minTm"));
    // Appending would give 6 rows; 3 after a full answer means the old ones were replaced.
    EXPECT_EQ(screen->dataSource.size(), 3U) << "page 1 replaces the rows";
}

TEST_F(Favourites, AFailedFirstPageTellsItAndShowsAnEmptyList) {
    // Replaces the standing answer of SetUp, so it has to come before open(), which sends the
    // request.
    server->answer(ApiType::CollectedChannelShares, ScriptedAnswer::envelope(Value::dictionary(), 7, "收藏暂不可用"));
    auto screen = open();
    EXPECT_TRUE(screen->dataSource.empty());
    // Stops the test when there is no alert, since back() on an empty list is undefined.
    ASSERT_FALSE(NetController::shownAlerts().empty());
    EXPECT_EQ(NetController::shownAlerts().back().message, "收藏暂不可用");
}

TEST_F(Favourites, AnUncollectElsewhereDeletesTheMembersStoredRow) {
    auto screen = open();
    auto db = ShareDatabaseManager::sharedDBManager();
    // The same item is stored for two members, and the rows differ only in focusedUserId. A
    // deletion by item alone would take both and fail the second count.
    for (const char* user : {"10001", "10002"}) {
        ASSERT_TRUE(db->insert(FocusedItemModel::tableName(),
                               Value::dictionary({{"itemLocalID", "2001"}, {"type", "SHA"}, {"focusedUserId", user}})));
    }
    auto share = DonationModel::init();
    share->itemLocalID = std::string("2001");
    // The counts are read straight after the post with no waiting, so the row has to be gone by
    // the time it returns. The notification is given a bare pointer, and share keeps the record
    // alive meanwhile.
    NotificationCenter::defaultCenter().post(kRemoveFocuseOnItemNotification, static_cast<const ItemModel*>(share.get()));
    EXPECT_EQ(db->getRecordCount(FocusedItemModel::tableName(), "where focusedUserId='10001'"), 0);
    EXPECT_EQ(db->getRecordCount(FocusedItemModel::tableName(), "where focusedUserId='10002'"), 1);
    EXPECT_EQ(screen->dataSource.size(), 3U) << "the rows on screen stay until the list opens anew";
}

}  // namespace
}  // namespace kv

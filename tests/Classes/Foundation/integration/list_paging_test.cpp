// The item list base screen against the loopback server: a pull fetches page
// 1 as share records, a pull at the bottom fetches the next page, a failed
// page keeps the rows and ends loading, and an empty answer leaves an empty
// list that is not loading.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Foundation/ApiTypes.h"
#include "Foundation/ItemTableViewController.h"
#include "Items/DonationModel.h"
#include "api_client_support.h"
#include "ui/ListDriving.h"
#include "ui/Window.h"

namespace {

using namespace kv;

// A share list as the subclasses write one: page numbers advance only on success.
class OffersScreen : public ItemTableViewController {
  public:
    int page = 0;
    int answers = 0;
    void refreshData() override { fetch(1); }
    void loadMoreData() override { fetch(page + 1); }

  private:
    void fetch(int wanted) {
        Value parameters = Value::dictionary();
        parameters.set("page", Value(wanted));
        std::weak_ptr<ViewController> weak = weak_from_this();
        NetController::sharedNetController()->postType(
            ApiType::RequestOffers, parameters,
            [weak, wanted](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
                auto self = std::static_pointer_cast<OffersScreen>(weak.lock());
                if (!self) return;
                ++self->answers;
                if (!operation->error()) {
                    if (wanted == 1) self->dataSource.clear();
                    for (auto& share : result.recordsAs<DonationModel>()) self->dataSource.push_back(share);
                    self->page = wanted;
                }
                self->reloadData();
            });
    }
};

Value page(int first, int count) {
    Value rows = Value::array();
    for (int i = first; i < first + count; ++i) {
        Value row = Value::dictionary();
        row.set("id", Value(std::to_string(i)));
        row.set("title", Value("共享物品" + std::to_string(i)));
        row.set("maxAppCount", Value("2"));
        row.set("createTm", Value("20141208093000000"));
        rows.append(row);
    }
    return rows;
}

class ListPagingTest : public test::ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        window = std::make_shared<Window>(Rect(0, 0, 320, 568));
        screen = std::make_shared<OffersScreen>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        screen.reset();
        ApiClientFixture::TearDown();
    }
    // Waits for the answer and for reloadData's turn of the main queue.
    void waitForAnswers(int n) {
        ASSERT_TRUE(waitFor([&] { return screen->answers >= n; }));
        RunLoop::main().runUntilIdle();
    }
    TableView& table() { return *screen->tableView(); }

    std::shared_ptr<Window> window;
    std::shared_ptr<OffersScreen> screen;
};

TEST_F(ListPagingTest, PullsFetchTheFirstAndNextPagesAndAFailedPageKeepsTheRows) {
    server->answerOnce(ApiType::RequestOffers, test::ScriptedAnswer::envelope(page(1, 10)));
    pullDown(table(), 73);
    waitForAnswers(1);
    EXPECT_FALSE(screen->pullingDelegate()->isReloading());
    ASSERT_EQ(table().numberOfRows(0), 10);
    auto first = std::dynamic_pointer_cast<DonationModel>(screen->dataSource[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->itemLocalID, "1");
    EXPECT_EQ(first->title, "共享物品1");
    EXPECT_EQ(first->createTime, "20141208093000000");
    settleScrolling(table());

    server->answerOnce(ApiType::RequestOffers, test::ScriptedAnswer::envelope(page(11, 10)));
    pullUp(table(), 73);
    waitForAnswers(2);
    EXPECT_EQ(table().numberOfRows(0), 20);
    EXPECT_EQ(screen->page, 2);
    auto requests = server->requestsOfType(ApiType::RequestOffers);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].field("page"), "2");
    settleScrolling(table());

    // The next page fails: the rows stay, loading ends, and the same page is asked again.
    server->answerOnce(ApiType::RequestOffers, test::ScriptedAnswer::statusCode(500));
    pullUp(table(), 73);
    waitForAnswers(3);
    EXPECT_EQ(table().numberOfRows(0), 20);
    EXPECT_FALSE(screen->pullingDelegate()->isReloading());
    EXPECT_EQ(screen->pullingDelegate()->footerView()->state(), PullingStateNormal);
    EXPECT_EQ(table().contentInset(), EdgeInsets{});
    settleScrolling(table());
    server->answerOnce(ApiType::RequestOffers, test::ScriptedAnswer::envelope(page(21, 5)));
    pullUp(table(), 73);
    waitForAnswers(4);
    EXPECT_EQ(server->requestsOfType(ApiType::RequestOffers).back().field("page"), "3");
    EXPECT_EQ(table().numberOfRows(0), 25);
}

TEST_F(ListPagingTest, AnEmptyAnswerLeavesAnEmptyListThatIsNotLoading) {
    server->answerOnce(ApiType::RequestOffers, test::ScriptedAnswer::envelope(Value::array()));
    pullDown(table(), 73);
    waitForAnswers(1);
    EXPECT_EQ(table().numberOfRows(0), 0);
    EXPECT_FALSE(screen->pullingDelegate()->isReloading());
    EXPECT_EQ(screen->pullingDelegate()->headerView()->state(), PullingStateNormal);
    // The footer rests at the bottom of the empty table.
    EXPECT_EQ(screen->pullingDelegate()->footerView()->frame().origin.y, 568);
}

}  // namespace

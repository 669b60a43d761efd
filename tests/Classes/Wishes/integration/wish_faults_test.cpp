// Every way a request fails on the wish roads: the member's own wishes (the
// service's error in an alert, the tables still built so a pull tries again)
// and a wish's detail (the screen's own tip "请求数据失败"). The loading ends
// and the next pull or opening shows the wish.
#include <gtest/gtest.h>

#include <cmath>

#include "../../Foundation/integration/fault_table.h"
#include "Wishes/detailWishViewController.h"
#include "Wishes/myWishLishVC.h"
#include "ui/ListDriving.h"
#include "wishes_support.h"

namespace kv::test {
namespace {

using wishes_test::RowSpec;

class WishFaults : public FaultRoadTest {
  protected:
    void SetUp() override {
        FaultRoadTest::SetUp();
        server->answer(ApiType::CommentList, ScriptedAnswer::envelope(wishes_test::commentPage({}, 0)));
    }
};

TEST_F(WishFaults, MyWishesAlertEveryFailureAndTheNextPullShowsThem) {
    std::shared_ptr<myWishLishVC> list;
    const auto ids = [&] {
        std::vector<std::string> shown;
        for (const auto& row : list->rows(0)) shown.push_back(row->requestId);
        return shown;
    };
    runLoadRoad(
        {ApiType::MemberWishes,
         [](const std::string& id) { return ScriptedAnswer::envelope(wishes_test::wishPage({RowSpec{.id = id}})); },
         [&](const std::string&) {
             list = myWishLishVC::init();
             navigation()->pushViewController(list, false);
             RunLoop::main().advance(1);
         },
         [&](const std::string& id) { return ids() == std::vector<std::string>{id}; },
         [&] { return list->rows(0).empty(); },
         [&] { return ProgressOverlay::allOverlaysFor(*list->view()).empty(); },
         [&] {
             // A failed first page still leaves a table the member can pull.
             ASSERT_TRUE(list->tablesBuilt());
             settleScrolling(*list->table(0));
             ASSERT_FALSE(std::isnan(pullDown(*list->table(0), 80))) << "the empty list pulls";
         },
         [&] { leave(); }},
        5001);
}

TEST_F(WishFaults, AWishDetailTipsEveryFailureAndTheNextOpeningShowsTheWish) {
    std::shared_ptr<detailWishViewController> screen;
    const auto open = [&](const std::string& id) {
        auto wish = WishTableListModel::init();
        wish->requestId = id;
        screen = detailWishViewController::initWithItemModel(wish);
        navigation()->pushViewController(screen, false);
        RunLoop::main().advance(1);
    };
    std::string opened;
    runLoadRoad(
        {ApiType::WishDetail,
         [](const std::string& id) { return ScriptedAnswer::envelope(wishes_test::wishRow({.id = id})); },
         [&](const std::string& id) { open(opened = id); },
         [&](const std::string& id) { return screen->itemModel->true_name == "阿梅" && app->driver->showsText("想要一个台灯" + id); },
         [&] { return screen->itemModel->true_name.empty(); },
         [&] { return ProgressOverlay::allOverlaysFor(*screen->view()).empty(); },
         [&] {
             leave();
             open(opened);
         },
         [&] { leave(); }, "请求数据失败"},
        5101);
}

}  // namespace
}  // namespace kv::test

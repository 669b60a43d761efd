// Every way a request fails on the wish roads: the member's own wishes (the
// service's error in an alert, the tables still built so a pull tries again),
// a wish's detail (the screen's own tip "请求数据失败") and a wish published
// by finger (the alert "提交失败" with the error's text, the draft kept). The
// loading ends and the next pull, opening or tap shows the wish.
#include <gtest/gtest.h>

#include <cmath>

#include "../../Addresses/integration/remembered_contact.h"
#include "../../Foundation/integration/fault_table.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/USerDefalut.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "Wishes/detailWishViewController.h"
#include "Wishes/myWishLishVC.h"
#include "Wishes/publishWishAddressVC.h"
#include "Wishes/publishWishVC.h"
#include "foundation/UserDefaults.h"
#include "ui/Button.h"
#include "ui/TextDriving.h"
#include "ui/ListDriving.h"
#include "wishes_support.h"

namespace kv::test {
namespace {

using wishes_test::RowSpec;

// Fixture for the failure roads. An empty comment page stands ready for CommentList in every test
// here, so the request type a test names is the one whose failures decide the outcome.
class WishFaults : public FaultRoadTest {
  protected:
    void SetUp() override {
        FaultRoadTest::SetUp();
        server->answer(ApiType::CommentList, ScriptedAnswer::envelope(wishes_test::commentPage({}, 0)));
    }
};

// Runs the member's wish list through the load road. The callbacks give a good answer for an id,
// open the screen, tell whether that wish or nothing shows, tell whether loading has ended, try
// again by pulling, and leave.
TEST_F(WishFaults, MyWishesAlertEveryFailureAndTheNextPullShowsThem) {
    std::shared_ptr<myWishLishVC> list;
    // Collects the ids of the first tab in row order. Comparing the whole vector with a single id
    // also catches a duplicate row or one left over from an earlier round.
    const auto ids = [&] {
        std::vector<std::string> shown;
        for (const auto& row : list->rows(0)) shown.push_back(row->requestId);
        return shown;
    };
    runLoadRoad(
        {ApiType::MemberWishes,
         [](const std::string& id) { return ScriptedAnswer::envelope(wishes_test::wishPage({RowSpec{.id = id}})); },
         [&](const std::string&) {
             // Every opening builds a new controller and stores it in the captured pointer, so the
             // other callbacks look at the current screen and not at an earlier one.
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
             // The table has to be at rest before the drag starts. A NaN from pullDown counts here
             // as a pull that did not take.
             settleScrolling(*list->table(0));
             ASSERT_FALSE(std::isnan(pullDown(*list->table(0), 80))) << "the empty list pulls";
         },
         [&] { leave(); }},
        5001);
}

// The detail has no list to pull, so its second try closes the screen and opens the same id again.
TEST_F(WishFaults, AWishDetailTipsEveryFailureAndTheNextOpeningShowsTheWish) {
    std::shared_ptr<detailWishViewController> screen;
    // The model starts with nothing but its id. Whatever name or wish text the checks find must
    // therefore have come from the answer.
    const auto open = [&](const std::string& id) {
        auto wish = WishTableListModel::init();
        wish->requestId = id;
        screen = detailWishViewController::initWithItemModel(wish);
        navigation()->pushViewController(screen, false);
        RunLoop::main().advance(1);
    };
    // Remembers the id of the last opening, because the callback that tries again is not given
    // one.
    std::string opened;
    // The wish counts as shown when the model holds the helper's name and the screen draws the
    // text ending in the current id, so an answer from another round cannot pass. After a failure
    // the name must still be empty.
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

// Takes the form road through both steps of publishing. The tap on "确定" is a separate callback
// from the filling, so it can be repeated on a form that is already filled.
TEST_F(WishFaults, APublishedWishAlertsEveryFailureKeepsTheDraftAndTheNextTapPublishes) {
    // The contact the member gave last time, as the contact form keeps it.
    rememberContact();
    std::shared_ptr<publishWishAddressVC> step;
    // Reads the stored draft anew at each call, so the same helper serves the check after a
    // failure and the one after the publication.
    const auto draft = [] { return UserDefaults::standard()->stringForKey(publishWishVC::kDraftKey); };
    runFormRoad({ApiType::PublishWish,
                 ScriptedAnswer::envelope(Value::dictionary({{"id", "5100"}, {"state", "0"}})),
                 [&] {
                     auto form = publishWishVC::init();
                     navigation()->pushViewController(form, false);
                     RunLoop::main().advance(1);
                     app->driver->settle();
                     ASSERT_TRUE(app->driver->tap(*form->publishWishTextView).ok());
                     ASSERT_TRUE(driving::typeText("想要一个书架").ok());
                     // A tap beside the inputs ends the typing, and "下一步" takes it.
                     ASSERT_TRUE(app->driver->tapAt({100, 300}).ok());
                     app->driver->settle();
                     ASSERT_TRUE(form->nextButton()->isEnabled());
                     ASSERT_TRUE(app->driver->tap(*form->nextButton()).ok());
                     // The form may still be on top right after the tap, and then the cast gives
                     // null. Polling until it succeeds also leaves the contact step in step for
                     // the later callbacks.
                     ASSERT_TRUE(until([&] {
                         step = std::dynamic_pointer_cast<publishWishAddressVC>(navigation()->topViewController());
                         return step != nullptr;
                     }));
                     RunLoop::main().advance(1);
                     app->driver->settle();
                 },
                 [&] { ASSERT_TRUE(app->driver->tap("确定").ok()); },
                 [] {
                     return std::dynamic_pointer_cast<shareSuccessDonationVC>(navigation()->topViewController()) !=
                            nullptr;
                 },
                 [&] { return ProgressOverlay::allOverlaysFor(*step->view()).empty() && !step->isSubmitting(); },
                 [&] {
                     // An empty string means that the publish alert is not up. When it is, the
                     // contact step must still be on top and the draft unchanged before the
                     // message is handed back for comparison.
                     auto alert = driving::topAlert();
                     if (!alert || alert->title() != "提交失败") return std::string();
                     EXPECT_EQ(navigation()->topViewController(), step) << "the form stays";
                     EXPECT_EQ(draft(), "想要一个书架") << "the draft stays";
                     return alert->message();
                 },
                 [&] { closeAlert(); },
                 [&] {
                     // Checked after the success page has come up: the draft, which survived the
                     // failures, reads as an empty string now.
                     EXPECT_EQ(draft(), "") << "a publication forgets the draft";
                     leave();
                 }});
}

}  // namespace
}  // namespace kv::test

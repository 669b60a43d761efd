// Every way a request fails on the member's appeals: the list of appeals and
// an appeal's detail say nothing of a failed load (the member sees them
// empty), end their loading and show the appeals on the next opening; an
// appeal sent from the form filled by finger tips the error's text, keeps
// what the member wrote, and the next tap sends it.
#include <gtest/gtest.h>

#include "../../Foundation/integration/fault_table.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Support/AppealViewController.h"
#include "ui/Button.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"

namespace kv::test {
namespace {

// The state follows from disposeContext: an empty one makes the appeal pending, any other text
// makes it finished. The id is also put at the end of the context, so appealNamed("7", "") reads
// 账号被误封7 and the screen's text tells which appeal is showing.
Value appealNamed(const std::string& id, const std::string& disposeContext) {
    return Value::dictionary({{"id", id},
                              {"context", "账号被误封" + id},
                              {"nickName", "小林"},
                              {"state", disposeContext.empty() ? "pending" : "finish"},
                              {"disposeContext", disposeContext},
                              {"createTm", "20240101100000000"}});
}
// A list of one appeal still pending, wrapped in appealInfos; the detail's answer below is the
// bare record of a finished one.
ScriptedAnswer appealPage(const std::string& id) {
    return ScriptedAnswer::envelope(Value::dictionary({{"appealInfos", Value::array({appealNamed(id, "")})}}));
}
ScriptedAnswer appealDetail(const std::string& id) {
    return ScriptedAnswer::envelope(appealNamed(id, "已解封" + id));
}

// The load and form roads drive each test through its callbacks, which hold the screen by
// reference: open puts a new screen in the test's variable, and the callbacks run afterwards look
// at that one.
class SupportFaults : public FaultRoadTest {
  protected:
    bool noOverlayOn(ViewController& screen) { return ProgressOverlay::allOverlaysFor(*screen.view()).empty(); }
};

TEST_F(SupportFaults, TheAppealsSayNothingOfAFailureEndTheLoadingAndTheNextOpeningShowsThem) {
    std::shared_ptr<AppealContents> list;
    // The id is not used: the list asks for the member's appeals as a whole, which is also why the
    // retry can pass an empty one.
    const auto open = [&](const std::string&) {
        list = AppealContents::init();
        navigation()->pushViewController(list, false);
        RunLoop::main().advance(1);
    };
    // A failure is silent here, so the road cannot wait for a message. It has the empty list, the
    // ended loading and a fresh opening to go by.
    runLoadRoad({.type = ApiType::AppealList,
                 .good = appealPage,
                 .open = open,
                 .shows =
                     [&](const std::string& id) {
                         // The record and the text drawn are both checked: the list must hold this
                         // one appeal and also show its reason on the screen.
                         return list->appealArr.size() == 1 && list->appealArr[0]->appealid == id &&
                                app->driver->showsText("申诉理由: 账号被误封" + id);
                     },
                 .showsNothing = [&] { return list->appealArr.empty() && !app->driver->showsText("申诉: 1"); },
                 .loadingEnded = [&] { return noOverlayOn(*list) && !list->isLoading(); },
                 .retry =
                     [&] {
                         // The old screen is left before a new one is pushed, so the retry is a
                         // real second opening with its own load.
                         leave();
                         open("");
                     },
                 .leave = [&] { leave(); },
                 .saysNothing = true},
                9101);
}

TEST_F(SupportFaults, AnAppealsDetailSaysNothingOfAFailureEndsTheLoadingAndTheNextOpeningShowsIt) {
    std::shared_ptr<AppealParticulars> page;
    // Remembered at each opening because showsNothing and retry are given no id.
    std::string opened;
    // As the list opens it from a row: the row's record, then the detail's own load.
    const auto open = [&](const std::string& id) {
        opened = id;
        page = AppealParticulars::initWithNibName("AppealParticulars");
        // The row's record has no reply and is pending. The reply and 已处理 can therefore only come
        // from the detail's own load, which is what lets showsNothing recognise a failed one.
        page->setAppealModel(AppealModel::initWithDic(appealNamed(id, "")));
        navigation()->pushViewController(page, false);
        RunLoop::main().advance(1);
    };
    runLoadRoad({.type = ApiType::AppealDetail,
                 .good = appealDetail,
                 .open = open,
                 .shows =
                     [&](const std::string& id) {
                         // The page must also be on top, so the same text on another screen does
                         // not count. The two leading blanks belong to the labels' text.
                         return navigation()->topViewController() == page &&
                                app->driver->showsText("  已解封" + id) && app->driver->showsText("  已处理");
                     },
                 .showsNothing =
                     [&] { return !app->driver->showsText("  已解封" + opened) && !app->driver->showsText("  已处理"); },
                 .loadingEnded = [&] { return noOverlayOn(*page); },
                 .retry =
                     [&] {
                         leave();
                         open(opened);
                     },
                 .leave = [&] { leave(); },
                 .saysNothing = true},
                9201);
}

TEST_F(SupportFaults, AnAppealTipsEveryFailureKeepsWhatWasWrittenAndTheNextTapSendsIt) {
    std::shared_ptr<AppealViewController> form;
    // Taken before the form is pushed: a sent appeal closes the form, and success means that this
    // screen is on top again with the alert showing.
    const auto root = navigation()->topViewController();
    runFormRoad({.type = ApiType::Appeal,
                 .good = ScriptedAnswer::envelope(),
                 .open =
                     [&] {
                         form = AppealViewController::initWithNibName();
                         navigation()->pushViewController(form, false);
                         RunLoop::main().advance(1);
                         app->driver->settle();
                         // Both fields are filled once, on opening. The tries after a failure send
                         // what is still in them, so they also show that nothing was lost.
                         ASSERT_TRUE(driving::typeInto(*app->driver, *form->placeHolderBrenlowTextView, "账号被误封了")
                                         .ok());
                         ASSERT_TRUE(test::writeInto(*app->driver, *form->appealBrenlowText, "qq123"));
                     },
                 .send = [&] { ASSERT_TRUE(app->driver->tap(*form->appealSubmitBtn).ok()); },
                 .succeeded = [&] { return navigation()->topViewController() == root && alertMessage() == "申诉成功"; },
                 .loadingEnded = [&] { return noOverlayOn(*form); },
                 .told =
                     [&] {
                         // An empty string means that no tip is up yet, and the form is checked
                         // only once there is one. The checks use EXPECT because gtest's ASSERT
                         // cannot return from a function that gives back a value.
                         const std::string tip = tipText();
                         if (!tip.empty()) {
                             // The form stays as the member wrote it.
                             EXPECT_EQ(navigation()->topViewController(), form);
                             EXPECT_EQ(form->placeHolderBrenlowTextView->text(), "账号被误封了");
                             EXPECT_EQ(form->appealBrenlowText->text(), "qq123");
                         }
                         return tip;
                     },
                 .dismiss = [&] { EXPECT_TRUE(until([&] { return tipText().empty(); })) << "the tip goes"; },
                 .leave =
                     [&] {
                         // The latest request, sent after any failed tries: it must still carry
                         // both texts as they were first typed.
                         const auto sent = server->requestsOfType(ApiType::Appeal).back();
                         EXPECT_EQ(sent.field("context"), "账号被误封了");
                         EXPECT_EQ(sent.field("contact"), "qq123");
                         // The success alert is closed before the test leaves the screen under it.
                         closeAlert();
                         leave();
                     }});
}

}  // namespace
}  // namespace kv::test

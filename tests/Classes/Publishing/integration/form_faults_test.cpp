// Every way a share's publish fails, on the form a finger filled: the alert
// (the appeal offer only for the service's own 1000; with no connection the
// photos' upload fails first, and its tip says so), the overlays gone, the
// form still filled, and done publishing on the next tap. An expired ticket
// asks for a login and the resent publish opens the success page. The
// member's past shares, picked to answer a request, say every failure in
// their own alert, end the loading and fill on the next pull.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../../../support/StoreServer.h"
#include "../../Foundation/integration/fault_table.h"
#include "Foundation/PlistArchiver.h"
#include "Publishing/HistoricalShareViewController.h"
#include "Publishing/CreateShareViewController.h"
#include "Publishing/ItemPhotoStrip.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "net/UploadClient.h"
#include "ui/BarButtonItem.h"
#include "ui/ImagePicker.h"
#include "ui/NavigationItem.h"
#include "ui/ListDriving.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"

namespace kv::test {
namespace {

class FormFaults : public FaultRoadTest {
  protected:
    void SetUp() override {
        FaultRoadTest::SetUp();
        ASSERT_TRUE(store.start());
        UploadClient::setUploadAddress(store.uploadUrl());
        ImagePickerController::setPhotoFolder(std::string(KV_SOURCE_DIR) + "/tests/support/photos");
        server->answer(ApiType::ChannelCategories,
                       ScriptedAnswer::envelope(Value::array(
                           {Value::dictionary({{"stuffName", "家居日用"}, {"code", "05"}, {"type", "SHA"}})})));
        server->answer(ApiType::UploadToken, ScriptedAnswer::envelope(Value::dictionary({{"uploadToken", "token"},
                                                                                          {"imgserver", "imgserver"},
                                                                                          {"dir", "2026/12"},
                                                                                          {"fileName", "pic.jpg"}})));
        ASSERT_TRUE(writeToPlistFile(Value::dictionary({{"provinceId", "330000"},
                                                        {"provinceName", "浙江"},
                                                        {"cityId", "330100"},
                                                        {"cityName", "杭州"}}),
                                     CreateShareViewController::kRegionCacheFile));
    }
    void TearDown() override {
        while (auto alert = driving::topAlert()) alert->dismissWithClickedButtonIndex(0, false);
        writeToPlistFile(Value::dictionary(), CreateShareViewController::kRegionCacheFile);
        ImagePickerController::setPhotoFolder("");
        UploadClient::setUploadAddress("");
        FaultRoadTest::TearDown();
    }
    void run(double seconds) {
        RunLoop::main().advance(seconds);
        app->driver->settle();
    }
    static std::size_t overlaysOn(ViewController& screen) {
        return ProgressOverlay::allOverlaysFor(*screen.view()).size();
    }
    // The library's first picture through the photo area and the source sheet,
    // the title and the story typed, the tag as its picker leaves it.
    std::shared_ptr<CreateShareViewController> openFilled(const std::string& title) {
        auto form = CreateShareViewController::init();
        navigation()->pushViewController(form, false);
        run(1);
        EXPECT_TRUE(until([&] { return overlaysOn(*form) == 0; }));
        EXPECT_TRUE(app->driver->tap(*form->photoStrip->takePhotoView).ok());
        run(0.5);
        EXPECT_TRUE(app->driver->tap("相册").ok());
        run(0.5);
        std::shared_ptr<ImagePickerController> picker;
        for (auto at = app->window->rootViewController()->presentedViewController(); at && !picker;
             at = at->presentedViewController())
            picker = std::dynamic_pointer_cast<ImagePickerController>(at);
        EXPECT_TRUE(picker);
        if (!picker) return form;
        EXPECT_TRUE(picker->pickImageAtIndex(0));
        EXPECT_TRUE(until([&] { return form->photoStrip->photoCount() == 1 && overlaysOn(*form) == 0; }));
        EXPECT_TRUE(test::writeInto(*app->driver, *form->itemTitleTextField(), title));
        form->view()->endEditing(true);
        run(0.5);
        EXPECT_TRUE(driving::typeInto(*app->driver, *form->itemStoryTextView(), "用了三年，东西都还很好用。").ok());
        form->view()->endEditing(true);
        run(0.5);
        form->tagTokenField()->setText("家居日用");
        return form;
    }
    std::shared_ptr<View> doneButton(ViewController& form) {
        const auto items = form.navigationItem()->rightBarButtonItems();
        return items.empty() ? nullptr : items.front()->customView();
    }
    static bool successPageShown() {
        const auto stack = navigation()->viewControllers();
        return std::any_of(stack.begin(), stack.end(), [](const std::shared_ptr<ViewController>& screen) {
            return std::dynamic_pointer_cast<shareSuccessDonationVC>(screen) != nullptr;
        });
    }
    StoreServer store;
};

TEST_F(FormFaults, EveryFailureAlertsKeepsTheFormAndTheNextTapPublishes) {
    const ScriptedAnswer published = ScriptedAnswer::envelope(Value::dictionary({{"id", "2101"}, {"state", "0"}}));
    for (const Fault& fault : faultTable()) {
        SCOPED_TRACE(fault.name);
        auto form = openFilled("旧台灯");
        // The form is filled while the service works; the publish meets the fault.
        failWith(fault, ApiType::PublishShare);
        auto done = doneButton(*form);
        ASSERT_TRUE(done);
        const std::size_t sent = server->requestsOfType(ApiType::PublishShare).size();
        ASSERT_TRUE(app->driver->tap(*done).ok());
        if (fault.kind == Fault::Kind::TicketExpiry) {
            logInAgainAnswering(ApiType::PublishShare, published);
            EXPECT_TRUE(until(successPageShown)) << "the resent publish opens the success page";
        } else if (fault.kind == Fault::Kind::NoConnection) {
            // The photos go first, and their way fails: the tip of a failed
            // upload says it, and the share is not sent without its photos.
            EXPECT_TRUE(until([&] { return tipText() == "图片上传失败,请重新发布"; })) << tipText();
            EXPECT_TRUE(until([&] { return overlaysOn(*form) == 0; })) << "the loading ends";
            EXPECT_EQ(driving::topAlert(), nullptr) << "the tip says it, no alert besides";
            EXPECT_EQ(navigation()->topViewController(), form);
            EXPECT_EQ(form->itemTitleTextField()->text(), "旧台灯") << "the form stays filled";
            EXPECT_EQ(server->requestsOfType(ApiType::PublishShare).size(), sent);
            // Done takes the next tap once the service is back, and that publish works.
            restore(ApiType::PublishShare, published);
            ASSERT_TRUE(app->driver->tap(*done).ok());
            EXPECT_TRUE(until(successPageShown));
        } else {
            ASSERT_TRUE(until([] { return driving::topAlert() != nullptr; }));
            auto alert = driving::topAlert();
            const bool appeal = std::string(fault.name) == "the service's 1000";
            EXPECT_EQ(alert->title(), appeal ? "提交失败" : "发布失败");
            EXPECT_EQ(alert->message(), appeal ? fault.errorText : "");
            const std::vector<std::string> buttons =
                appeal ? std::vector<std::string>{"取消", "确定"} : std::vector<std::string>{"确定"};
            EXPECT_EQ(driving::alertButtonTitles(*alert), buttons);
            EXPECT_TRUE(until([&] { return overlaysOn(*form) == 0; })) << "the loading ends";
            ASSERT_TRUE(driving::pressAlertButton(*app->driver, appeal ? "取消" : "确定").ok());
            run(1);
            EXPECT_EQ(driving::topAlert(), nullptr) << "one alert";
            EXPECT_EQ(navigation()->topViewController(), form);
            EXPECT_EQ(form->itemTitleTextField()->text(), "旧台灯") << "the form stays filled";
            EXPECT_EQ(server->requestsOfType(ApiType::PublishShare).size(), sent + 1);
            // Done takes the next tap, and that publish works.
            server->answer(ApiType::PublishShare, published);
            ASSERT_TRUE(app->driver->tap(*done).ok());
            EXPECT_TRUE(until(successPageShown));
        }
        EXPECT_EQ(driving::topAlert(), nullptr);
        navigation()->popToRootViewControllerAnimated(false);
        run(3);
    }
}

// The picker alone: the request's answering screen around it also loads the
// share form's categories, whose own alert would join the picker's when no
// connection is left. The member's pull loads it, as the host's opening does.
class PastShareFaults : public FaultRoadTest {
  protected:
    void pull() {
        settleScrolling(*picker->tableView());
        ASSERT_FALSE(std::isnan(pullDown(*picker->tableView(), 80))) << "the picker pulls";
    }
    std::shared_ptr<HistoricalShareViewController> picker;
};

TEST_F(PastShareFaults, ThePickerAlertsEveryFailureEndsTheLoadingAndThePullFillsIt) {
    runLoadRoad({.type = ApiType::MyShares,
                 .good =
                     [](const std::string& id) {
                         return ScriptedAnswer::envelope(Value::array({Value::dictionary(
                             {{"id", id}, {"title", "旧书" + id}, {"story", "还很新"}, {"state", "2"},
                              {"createTm", "20241101090000000"}})}));
                     },
                 .open =
                     [&](const std::string&) {
                         picker = HistoricalShareViewController::init();
                         navigation()->pushViewController(picker, false);
                         RunLoop::main().advance(1);
                         app->driver->settle();
                         pull();
                     },
                 .shows =
                     [&](const std::string& id) {
                         return picker->dataSource.size() == 1 && app->driver->showsText("旧书" + id);
                     },
                 .showsNothing = [&] { return picker->dataSource.empty(); },
                 .loadingEnded = [&] { return ProgressOverlay::allOverlaysFor(*picker->view()).empty(); },
                 .retry = [&] { pull(); },
                 .leave = [&] { leave(); },
                 .ownAlert = [] { return alertTitled("获取历史分享失败") ? alertMessage() : std::string(); }},
                9401);
}

}  // namespace
}  // namespace kv::test

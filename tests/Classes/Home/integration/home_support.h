// The fixture of the channel page's loopback tests: the loopback API server
// answering every channel request from small builders, the app's own window
// and tab bar (so the page is made and shown as at launch), a finger on it,
// and the page of the first tab.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../Foundation/integration/api_client_support.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/CUserInfoDTO.h"
#include "Home/ChannelPlateListModel.h"
#include "Home/HomeDonadtionsViewController.h"
#include "Home/HomePlateModel.h"
#include "Home/PlateChannelModel.h"
#include "Home/SharePlateViewController.h"
#include "Shell/TavorTabBarController.h"
#include "Shell/WelComeViewController.h"
#include "ui/Driver.h"
#include "ui/ListDriving.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"

namespace kv::test {

// Answers of the channel requests.
inline Value channelElement(const std::string& code, const std::string& id, const std::string& name) {
    return Value::dictionary({{"code", code},
                              {"id", id},
                              {"name", name},
                              {"introduce", name + "的介绍"},
                              {"innerImg", ""},
                              {"icon", ""},
                              {"detailInfo", name + "频道的详细介绍"}});
}
inline Value channelList(std::initializer_list<Value> channels, const std::string& unread = "0") {
    return Value::dictionary({{"unreadMsgNum", unread},
                              {"waitStarNum", "0"},
                              {"waitToSendNum", "0"},
                              {"waitShareNum", "0"},
                              {"applyStarNum", "0"},
                              {"channelInfo", Value(Array(channels))}});
}
inline Value channelHeader(const std::string& code, const std::string& id, const std::string& hasSigned = "false") {
    auto section = [](const char* name, const char* sectionCode, const char* type) {
        return Value::dictionary({{"name", name}, {"code", sectionCode}, {"_type", type}});
    };
    return Value::dictionary(
        {{"hasSigned", hasSigned},
         {"donationNum", "10"},
         {"hotNum", "20"},
         {"activeNum", "30"},
         {"starNum", "4"},
         {"boardManagerInfo",
          Value::array({Value::dictionary(
              {{"simpleUserInfo", Value::dictionary({{"img", ""}, {"nickName", "版主" + code}, {"userId", "9" + id}})}})})},
         {"modelInfo",
          Value::dictionary({{"ChannelCode", code},
                             {"id", id},
                             {"sectionLabelInfo", Value::array({section("全部", "ALL", "ALL"),
                                                                section("闲置", "OLDTHING", "GOODS"),
                                                                section("竞拍", "AUCTION", "GOODS"),
                                                                section("故事", "STORY", "STORY")})}})}});
}
inline Value shareRow(const std::string& id, const std::string& updateTm, const std::string& donationType = "1") {
    return Value::dictionary({{"shareInfo", Value::dictionary({{"id", id},
                                                               {"title", "分享" + id},
                                                               {"firstImg", ""},
                                                               {"updateTm", updateTm},
                                                               {"shareType", "GOODS"},
                                                               {"donationType", donationType},
                                                               {"sectionName", "闲置"}})},
                              {"donatorInfo", Value::dictionary({{"nickName", "会员" + id}, {"img", ""}})},
                              {"commetNum", "1"},
                              {"praiseNum", "2"}});
}
inline Value shareList(std::initializer_list<Value> rows) {
    return Value::dictionary({{"hotCondition", "10"}, {"channelShares", Value(Array(rows))}});
}
inline Value templateList(std::initializer_list<const char*> types) {
    Value details = Value::array();
    for (const char* type : types) {
        details.append(Value::dictionary({{"busi_type", type},
                                          {"state", "ON"},
                                          {"imageUrl", ""},
                                          {"redirectUrl", "http://example.invalid/page"},
                                          {"redirect_param", Value::dictionary({{"id", "77"}})}}));
    }
    return Value::dictionary({{"details", details}});
}

// The texts a member reads inside `inside`, top to bottom and left to right.
inline std::vector<std::string> drawnTextsIn(const Driver& driver, const View& inside) {
    std::vector<std::string> texts;
    for (const ScreenText& text : driver.visibleTexts()) {
        if (text.view->isDescendantOf(&inside)) texts.push_back(text.text);
    }
    return texts;
}

class HomeLoopbackTest : public ApiClientFixture {
  protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        factory = CFactoryClass::init();
        server->setDefaultAnswer(ScriptedAnswer::envelope());
    }
    void TearDown() override {
        app.reset();
        ApiClientFixture::TearDown();
    }
    static void storeChoice(const std::string& code, const std::string& id, const std::string& name) {
        ChannelChoice{code, id, name, "", ""}.store();
    }
    // The app's window with the tab bar; the channel page loads as it appears.
    void showApp() {
        app = std::make_unique<AppWindow>();
        page = channelPage();
    }
    static std::shared_ptr<SharePlateViewController> channelPage() {
        auto tabs = AppDelegate::shared()->tab();
        auto stack = std::dynamic_pointer_cast<NavigationController>(tabs->viewControllers().at(0));
        return std::dynamic_pointer_cast<SharePlateViewController>(stack->viewControllers().front());
    }
    // Waits until `count` requests of the type went out and were answered.
    bool waitForRequests(int type, std::size_t count) {
        const bool sent = waitFor([&] { return server->requestsOfType(type).size() >= count; });
        settle();
        RunLoop::main().advance(1);  // overlays and pull views finish their animations
        return sent;
    }
    // The guide of a first launch that found no chosen channel, presented as
    // the launch presents it, paged to its end and closed by its start button:
    // the channel chooser comes up in its own window.
    ::testing::AssertionResult closeFirstLaunchGuide() {
        CUserInfoDTO::instance()->setChannelState(true);
        auto guide = WelComeViewController::init();
        AppDelegate::shared()->sideController()->presentViewController(guide, false);
        app->driver->settle();
        swipePage(*guide->mainScorllView(), +1);
        swipePage(*guide->mainScorllView(), +1);
        if (Status s = app->driver->tap("开始体验"); !s)
            return ::testing::AssertionFailure() << "开始体验: " << s.error().localizedDescription;
        Driver everyWindow;
        if (!everyWindow.waitForText("进入你感兴趣的分类吧")) return ::testing::AssertionFailure() << "no chooser came up";
        everyWindow.settle();
        return ::testing::AssertionSuccess();
    }
    bool overlayShown() const { return ProgressOverlay::overlayFor(*page->view()) != nullptr; }
    // The app on the channel of 闲置, with the tag share home pushed over it
    // (it asks for its columns as it loads).
    std::shared_ptr<HomeDonadtionsViewController> pushTagHome() {
        storeChoice("GOODS", "11", "闲置");
        showApp();
        EXPECT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
        auto tagHome = HomeDonadtionsViewController::init();
        AppDelegate::shared()->navigationController()->pushViewController(tagHome, false);
        RunLoop::main().advance(1);
        return tagHome;
    }

    std::shared_ptr<CFactoryClass> factory;
    std::unique_ptr<AppWindow> app;
    std::shared_ptr<SharePlateViewController> page;
};

}  // namespace kv::test

// Sharing out in tests: the app's key window (alerts and tips show on it),
// the member and the values a screen stores before it shares, pictures as
// files the image loader can read, and what the kits were asked.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../../support/TestEnvironment.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/USerDefalut.h"
#include "Items/ItemModel.h"
#include "Shell/ShareView.h"
#include "Shell/UserModel.h"
#include "device/WeChatKit.h"
#include "foundation/RunLoop.h"
#include "ui/AlertDriving.h"
#include "ui/AlertView.h"
#include "ui/Driver.h"
#include "ui/Image.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv::share_test {

class ShareFixture {
  public:
    void setUpShare() {
        window = std::make_shared<Window>();
        window->setRootViewController(std::make_shared<ViewController>());
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        UserModel::sharedUser()->setUserId("1001");
        UserModel::sharedUser()->setTicket("T-1001");
        // The holder made at launch keeps the session cache alive.
        cache = CUserInfoDTO::init();
        ASSERT_NE(cache, nullptr);
        cache->setShareDic(Value::dictionary({{"id", "77"}, {"type", "SHA"}}));
        USerDefalut::shareInstance()->setBeansTypeId(Value("77"));
        USerDefalut::shareInstance()->setShareBeansType(Value("SHA"));
    }
    void tearDownShare() {
        driver.reset();
        cache.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
    }

    // Runs the queued work (alerts go up on the main queue).
    void settle() { driver->settle(); }
    // Real time for the image loader's disk work, until the predicate holds.
    static bool waitFor(const std::function<bool()>& predicate) {
        return RunLoop::main().runUntil(predicate, 30);
    }

    // The title and message of the alert on top; nullopt when none shows.
    static std::optional<std::pair<std::string, std::string>> topAlert() {
        auto alert = driving::topAlert();
        if (!alert) return std::nullopt;
        return std::make_pair(alert->title(), alert->message());
    }

    // A PNG picture of that size in points, as the web serves it.
    static std::string pngOfSize(double width, double height) {
        auto png = Image::withColor(Color(0.2, 0.4, 0.8, 1), Size{width, height})->pngData();
        EXPECT_TRUE(png.ok());
        return png.ok() ? std::string(png->begin(), png->end()) : std::string();
    }

    static const WeChatSendRequest& lastWeChatSend() {
        EXPECT_FALSE(WeChatKit::shared()->sendRequests().empty());
        return WeChatKit::shared()->sendRequests().back();
    }
    // The share bar's chat share of the item, after its picture loaded (or failed to).
    static const WeChatSendRequest& shareToChat(const std::shared_ptr<ItemModel>& model) {
        auto bar = ShareView::initWithWidth(320, model);
        const std::size_t before = WeChatKit::shared()->sendRequests().size();
        bar->weixiFriendShare();
        EXPECT_TRUE(waitFor([&] { return WeChatKit::shared()->sendRequests().size() > before; }));
        return lastWeChatSend();
    }

    static std::shared_ptr<ItemModel> item(const std::string& title, const std::string& story,
                                           const std::string& picture = "") {
        auto model = ItemModel::init();
        model->title = title;
        model->story = story;
        model->firstImageUrl = picture;
        return model;
    }

    std::shared_ptr<CUserInfoDTO> cache;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
};

}  // namespace kv::share_test

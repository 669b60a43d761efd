// The session tests' fixture: a shown window as the application delegate's
// window (the login gate presents over its root), and a member stored as a
// login stores one (the "User" row and the cached login name).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Community/XMPPDelegate.h"
#include "chat/ChatSocket.h"
#include "Foundation/ShareDatabaseManager.h"
#include "Shell/AppDelegate.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv::session_test {

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        // The members' chat host is on loopback, where nothing answers.
        ChatSocket::mapHostName("chat.example", "127.0.0.1");
        root = std::make_shared<ViewController>();
        window = std::make_shared<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        AppDelegate::shared()->window = window;
    }
    void TearDown() override {
        AppDelegate::shared()->window.reset();
        window->setRootViewController(nullptr);
    }

    // A "User" row and the login name that selects it, as a past login left them.
    static void storeMemberRow(const std::string& userId, const std::string& loginName,
                               const std::string& ticket, const std::string& nickName = "小明",
                               const std::string& server = "chat.example:5222") {
        ShareDatabaseManager::sharedDBManager()->insert("User",
                                                        Value::dictionary({{"userId", userId},
                                                                           {"ticket", ticket},
                                                                           {"nickName", nickName},
                                                                           {"true_name", nickName},
                                                                           {"loginName", loginName},
                                                                           {"xmppServerAddress", server}}));
        UserDefaults::standard()->setObject(Value(loginName), kUserDefaultCachedLoginNameKey);
    }
    static Array userRows() { return ShareDatabaseManager::sharedDBManager()->queryEntity("User"); }

    // Gate results and screen closings, in order.
    std::function<void(bool)> record(const std::string& who) {
        return [this, who](bool ok) { events.push_back(who + (ok ? " YES" : " NO")); };
    }
    std::function<void()> closed(const std::string& who) {
        return [this, who] { events.push_back(who + " closed"); };
    }

    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    std::vector<std::string> events;
};

}  // namespace kv::session_test

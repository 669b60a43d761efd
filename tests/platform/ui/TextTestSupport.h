// Shared bits of the text-input, keyboard, alert and overlay tests: a fixture
// with a shown key window on the manual clock, and a recorder of posted
// notifications.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "foundation/NotificationCenter.h"
#include "ui/Keyboard.h"
#include "ui/Window.h"

namespace kv::testing {

// Keeps every notification of the given names, in order.
class NotificationLog {
  public:
    explicit NotificationLog(std::vector<std::string> names) {
        for (const std::string& name : names) {
            observers_.observe(name, [this](const Notification& n) { posted.push_back(n); });
        }
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Notification& n : posted) out.push_back(n.name);
        return out;
    }
    std::vector<Notification> posted;

  private:
    ObserverSet observers_;
};

class WindowTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        window.reset();
        UiTest::TearDown();
    }
    void advance(double seconds) { RunLoop::main().advance(seconds); }

    std::shared_ptr<Window> window;
};

}  // namespace kv::testing

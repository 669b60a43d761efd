// A shown window with a navigation controller that screens are pushed on,
// and a finger on it: what the screen fixtures stand on.
#pragma once

#include <memory>

#include "ui/Driver.h"
#include "ui/NavigationController.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace kv::test {

struct StackWindow {
    void showStack(std::shared_ptr<ViewController> root = std::make_shared<ViewController>()) {
        navigation = NavigationController::initWithRootViewController(std::move(root));
        window = std::make_shared<Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
    }
    // The finger first, then the screens, before the fixture's service goes.
    void closeStack() {
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
        navigation.reset();
    }

    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<Window> window;
    std::unique_ptr<Driver> driver;
};

}  // namespace kv::test

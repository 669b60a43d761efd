// The app as the push and callback targets need it: launched and active,
// with the app delegate as the application's delegate.
#pragma once

#include <memory>

#include "Shell/AppDelegate.h"
#include "ui/Application.h"

namespace kv::fuzz {

inline std::shared_ptr<AppDelegate> launchedApp() {
    auto application = Application::shared();
    application->launch();
    auto app = AppDelegate::shared();
    application->setDelegate(app);
    return app;
}

}  // namespace kv::fuzz

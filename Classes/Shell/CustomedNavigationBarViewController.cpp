/*
 * Builds a navigation controller with white bar titles; the factory takes an optional first
 * screen, and the colour is applied when the view loads.
 */
#include "Shell/CustomedNavigationBarViewController.h"

#include "ui/Color.h"
#include "ui/TextLayout.h"

namespace kv {

std::shared_ptr<CustomedNavigationBarViewController>
CustomedNavigationBarViewController::initWithRootViewController(std::shared_ptr<ViewController> root) {
    auto nav = std::make_shared<CustomedNavigationBarViewController>();
    // A null root leaves the stack empty.
    if (root) nav->pushViewController(root, false);
    return nav;
}

void CustomedNavigationBarViewController::viewDidLoad() {
    NavigationController::viewDidLoad();
    TextAttributes title;
    title.color = Color::white();
    navigationBar()->setTitleTextAttributes(title);
}

}  // namespace kv

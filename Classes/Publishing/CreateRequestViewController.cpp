/*
 * Collects a request into a RequestModel and sends it. The constructor makes the record first,
 * because the base copies the fields into it. A tap on done takes a ticket from publishGuard_,
 * ends editing, fills and checks the record, and hands it to publishFinish with two callbacks that
 * settle the ticket.
 */
#include "Publishing/CreateRequestViewController.h"

#include "Foundation/ErrorText.h"
#include "Foundation/NetConnection.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/RequestModel.h"
#include "Personal/OtherUsersHomeVC.h"
#include "Shell/UserModel.h"
#include "Support/AppealViewController.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ProgressOverlay.h"

namespace kv {

std::shared_ptr<CreateRequestViewController> CreateRequestViewController::init() {
    return std::make_shared<CreateRequestViewController>();
}

CreateRequestViewController::CreateRequestViewController() {
    auto item = RequestModel::init();
    item->whoPays = "1";
    item->itemOwner->setUserId(UserModel::sharedUser()->userId());
    creatingModel = item;
    shouldCacheItemIntoDatabase = true;
}

std::vector<std::shared_ptr<BarButtonItem>> CreateRequestViewController::doneButtons() {
    return UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &CreateRequestViewController::rightBarButtonItemAction), "nav_bar_btn_done",
        "nav_fliter_line", true);
}

void CreateRequestViewController::viewDidLoad() {
    CreateItemBaseViewController::viewDidLoad();
    setTitle("发布求助");
    tableView()->setSeparatorStyle(TableViewSeparatorStyle::None);
    view()->addSubview(fullScreenButton());
    itemTitleTextField()->setPlaceholder("求助题目");
    // Buttons already on the bar are kept; a container gets its own set in
    // willMoveToParentViewController.
    if (navigationItem()->rightBarButtonItems().empty()) navigationItem()->setRightBarButtonItems(doneButtons());
}

void CreateRequestViewController::willMoveToParentViewController(ViewController* parent) {
    CreateItemBaseViewController::willMoveToParentViewController(parent);
    // A null parent means the form is being taken out; the bar is then left alone for the next
    // form to fill.
    if (parent) parent->navigationItem()->setRightBarButtonItems(doneButtons());
}

void CreateRequestViewController::viewWillDisappear(bool animated) {
    CreateItemBaseViewController::viewWillDisappear(animated);
    saveDraftOnLeaving();
}

// Must pick the same bar the buttons were put on: the parent's for a child form, this form's own
// otherwise.
void CreateRequestViewController::setDoneEnabled(bool enabled) {
    ViewController* owner = parentViewController() ? parentViewController() : this;
    for (const auto& item : owner->navigationItem()->rightBarButtonItems()) item->setEnabled(enabled);
}

void CreateRequestViewController::rightBarButtonItemAction() {
    // The done button may not be tapped twice while a publish is on its way.
    auto ticket = publishGuard_.begin();
    if (!ticket) return;
    // Editing ends before the fields are read, so textFieldDidEndEditing can run before the record
    // is filled.
    view()->endEditing(true);
    if (!fillModelWithTips(true)) return;
    setDoneEnabled(false);
    std::weak_ptr<ViewController> weak = weak_from_this();
    creatingModel->publishFailureToldByForm = true;
    creatingModel->publishFinish(
        [weak, ticket = *ticket] {
            // The ticket is a copy and is settled before the form is looked up, so the result is
            // recorded even when the form is gone.
            ticket.succeeded();
            auto self = std::dynamic_pointer_cast<CreateRequestViewController>(weak.lock());
            if (!self) return;
            // Cleared before popViewController, because leaving runs viewWillDisappear and
            // saveDraftOnLeaving, which could store the published request as a draft.
            self->shouldCacheItemIntoDatabase = false;
            ProgressOverlay::hideAllFor(*self->view(), true);
            Tool::alertWithTitle("温馨提示", "你已成功发布求助，我们将尽快审核，请耐心等待", "好", std::nullopt);
            if (self->creatingModel->isDraftItem) self->creatingModel->deleteInDatabase();
            self->setDoneEnabled(true);
            self->popViewController();
        },
        [weak, ticket = *ticket](const std::optional<Error>& error) {
            ticket.failed();
            auto self = std::dynamic_pointer_cast<CreateRequestViewController>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            self->setDoneEnabled(true);
            self->complainToService(error);
        });
}

void CreateRequestViewController::complainToService(const std::optional<Error>& error) {
    if (error && error->code == kItemRequestRefused) return;
    const std::string message = errorText(error);
    std::weak_ptr<ViewController> weak = weak_from_this();
    const bool appeal = opensAppealForm(error);
    SimplifyAlertView::alertWithTitle(
        "发布求助", message,
        [weak, appeal](long index) {
            auto self = weak.lock();
            // Index 1 is the confirm button; it opens the appeal form only when the error allowed
            // one, otherwise the alert just closes.
            if (!self || !appeal || index != 1) return;
            if (auto* navigation = self->navigationController())
                navigation->pushViewController(AppealViewController::initWithNibName("AppealViewController"), true);
        },
        "取消", {Value("确定")});
}

void CreateRequestViewController::popViewController() {
    auto* navigation = navigationController();
    if (!navigation) return;
    for (const auto& screen : navigation->viewControllers()) {
        if (std::dynamic_pointer_cast<OtherUsersHomeVC>(screen)) {
            // Returns right after the pop, since the stack being walked may have changed. With
            // root, member page and form on the stack this lands on the member page; with root and
            // form alone the loop finds nothing and the root is shown.
            navigation->popToViewController(screen.get(), true);
            return;
        }
    }
    navigation->popToRootViewControllerAnimated(true);
}

}  // namespace kv

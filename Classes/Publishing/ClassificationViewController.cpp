/*
 * Fetches the categories, lays them out as buttons in a scrolling grid and passes the title of the
 * tapped one to the host. The fetch starts when the view loads, and its answer leads through
 * loadButtonToView to buttonSetup for each place. A tap goes to classficaitonButtonClicked, which
 * needs superVC to be set by then.
 */
#include "Publishing/ClassificationViewController.h"

#include "Foundation/NetController.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/ClassifyModel.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ScrollView.h"

namespace kv {

void ClassificationViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("选择分类");
    view()->setBackgroundColor(Color::white());
    scrollView = std::make_shared<ScrollView>(view()->bounds());
    view()->addSubview(scrollView);
    navigationItem()->setLeftBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
        weakCall(*this, &ClassificationViewController::backBarBtnDidTapped), "nav_bar_btn_cancel", "nav_fliter_line",
        true));
    // Held weakly, so a chooser closed before the answer arrives can be freed, and the answer is
    // then dropped.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The chooser belongs to no channel: the service answers with the categories of all.
    ClassifyModel::shared()->fetchCategoryTypesWithCurrentView(
        view(), std::nullopt,
        [weak](const std::optional<std::vector<std::shared_ptr<ClassifyModel>>>& list,
               const std::optional<Error>& error) {
            auto self = std::dynamic_pointer_cast<ClassificationViewController>(weak.lock());
            if (!self) return;
            if (error) {
                NetController::showAlertForError(*error);
                return;
            }
            self->loadButtonToView(list.value_or(std::vector<std::shared_ptr<ClassifyModel>>{}));
        });
}

void ClassificationViewController::buttonSetup(double x, double y, const std::string& title) {
    auto button = std::make_shared<Button>(Rect{x, y, kButtonWidth, kButtonHeight});
    button->setBackgroundImage(Image::named("nav_btn_bg_share"));
    button->setTitle(title);
    button->setTitleColor(Color::rgb(126, 158, 46));
    button->titleLabel()->setFont(Font::system(16));
    // The handler belongs to the button, so a shared pointer in it would keep the button alive for
    // good; the plain pointer is valid whenever a tap is delivered.
    Button* raw = button.get();
    std::weak_ptr<ViewController> weak = weak_from_this();
    button->addTarget(
        [weak, raw](Control&) {
            if (auto self = std::dynamic_pointer_cast<ClassificationViewController>(weak.lock()))
                self->classficaitonButtonClicked(*raw);
        },
        ControlEvents::TouchUpInside);
    scrollView->addSubview(button);
}

void ClassificationViewController::loadButtonToView(const std::vector<std::shared_ptr<ClassifyModel>>& list) {
    // Three columns, filled row by row. Position 4 is column 1 of row 1, so x is 35 + 98 = 133 and
    // y is 20 + 53 = 73.
    const auto place = [this](std::size_t position, const std::string& title) {
        buttonSetup(35 + 98.0 * static_cast<double>(position % 3), 20 + 53.0 * static_cast<double>(position / 3),
                    title);
    };
    // An entry that is null or has no name still takes its place, with an empty title, so the grid
    // has no gap.
    for (std::size_t i = 0; i < list.size(); ++i) place(i, list[i] && list[i]->stuffName ? *list[i]->stuffName : "");
    const std::size_t count = list.size();
    if (count > 0) place(count, "全部");
    // "全部" sits at position count, so count / 3 is its row. With 7 categories that is row 2 at y
    // 126, and the content is 20 + 106 + 100 = 226 high.
    scrollView->setContentSize({320, 20 + 53.0 * static_cast<double>(count / 3) + 100});
    scrollView->setClipsToBounds(true);
    scrollView->setCanCancelContentTouches(false);
}

void ClassificationViewController::classficaitonButtonClicked(Button& button) {
    // The cast also gives null when superVC is empty; the chooser then stays open.
    auto* host = dynamic_cast<CategorySearchHost*>(superVC.get());
    if (!host) return;
    // The title is the whole message to the host: "全部" goes out like any category name, and
    // telling the two apart is up to the host.
    host->classFicationsearch(button.titleForState(ControlState::Normal).value_or(""));
    dismissViewControllerAnimated(true);
}

void ClassificationViewController::backBarBtnDidTapped() {
    if (auto* navigation = navigationController()) navigation->dismissViewControllerAnimated(true);
}

}  // namespace kv

// The category chooser: the service's categories as a grid of buttons and a
// last "全部", presented in a navigation controller by a host that filters
// its lists by the chosen name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/ViewController.h"

namespace kv {

class Button;
class ClassifyModel;
class ScrollView;

// A screen that takes a chosen category name ("全部" for all).
class CategorySearchHost {
  public:
    virtual ~CategorySearchHost() = default;
    virtual void classFicationsearch(const std::string& name) = 0;
};

class ClassificationViewController : public ViewController {
  public:
    static constexpr double kButtonWidth = 72;
    static constexpr double kButtonHeight = 33;

    static std::shared_ptr<ClassificationViewController> init() {
        return std::make_shared<ClassificationViewController>();
    }

    void viewDidLoad() override;

    // The host; a host that is no CategorySearchHost turns every tap into nothing.
    std::shared_ptr<ViewController> superVC;
    void setSuperVC(std::shared_ptr<ViewController> host) { superVC = std::move(host); }
    std::shared_ptr<ScrollView> scrollView;

    void loadButtonToView(const std::vector<std::shared_ptr<ClassifyModel>>& list);
    void buttonSetup(double x, double y, const std::string& title);
    void classficaitonButtonClicked(Button& button);
    void backBarBtnDidTapped();
};

}  // namespace kv

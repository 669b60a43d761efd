// The about page ("关于Kovanto") with the installed version, the one-time
// hint that the launch gate found a newer version, and the entries to the
// guide pages and the function introduction; the function introduction
// ("功能介绍"); and the app-download code page ("Kovanto").
#pragma once

#include <memory>
#include <string>

#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class Label;

class AboutUsViewController : public ViewController {
  public:
    static std::shared_ptr<AboutUsViewController> init() { return std::make_shared<AboutUsViewController>(); }

    std::shared_ptr<Label> versionLabel;
    std::shared_ptr<ImageView> tipsImgView;
    std::shared_ptr<Button> welcomeButton;
    std::shared_ptr<Button> introButton;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void showWelcomePagesButtonAction();
    void functionIntroButtonAction();
};

class FunctionIntroViewController : public ViewController {
  public:
    static std::shared_ptr<FunctionIntroViewController> init() {
        return std::make_shared<FunctionIntroViewController>();
    }
    void viewDidLoad() override;
};

class DimensionalCodeScanViewController : public ViewController {
  public:
    static std::shared_ptr<DimensionalCodeScanViewController> initWithNibName(const std::string& /*nibName*/) {
        return std::make_shared<DimensionalCodeScanViewController>();
    }
    // Never filled.
    std::shared_ptr<Label> label;
    std::shared_ptr<ImageView> imageview;

    void viewDidLoad() override;
    // The download address with the member's id, which the code holds.
    static std::string downloadLink();
    // Shows the code picture.
    void button2();
    void button() {}
};

}  // namespace kv

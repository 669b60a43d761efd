// The launch splash: the launch image, faded over by the promoted template's
// picture (saved from an earlier launch or downloaded), closed after three
// seconds or by its skip button; a tap elsewhere runs the launch gate's action
// for the template once.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/GestureRecognizer.h"
#include "ui/Image.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class TemplateModel;
class Timer;

class ExpandSplashViewController : public ViewController, public GestureRecognizerDelegate {
  public:
    using ButtonActionBlock = std::function<void(std::shared_ptr<ExpandSplashViewController>)>;
    using FetchFinishedBlock = std::function<void(bool success, ImagePtr picture)>;

    // Seconds the splash stays without a tap or skip.
    static constexpr double kDisplaySeconds = 3.0;

    static std::shared_ptr<ExpandSplashViewController> initWithTemplateModel(
        std::shared_ptr<TemplateModel> templateModel, ButtonActionBlock buttonActionBlock);

    std::shared_ptr<TemplateModel> templateModel;
    ButtonActionBlock buttonActionBlock;
    std::shared_ptr<Timer> timer;

    const std::shared_ptr<ImageView>& defaultImageView() const { return defaultImageView_; }
    const std::shared_ptr<ImageView>& expandSplashImageView() const { return expandSplashImageView_; }
    const std::shared_ptr<Button>& skipButton() const { return skipButton_; }

    // Documents/ExpandSplashImages/splash_image.png, built on first use.
    const std::string& splashImagePath();

    void dismissButtonAction();
    void dismissModalViewByTimeUp();
    void dismissSelfViewController();
    void triggerButtonAction();
    bool gestureRecognizerShouldBegin(GestureRecognizer& recognizer) override;

    // Reports at most once: the saved picture when its id matches, else the
    // downloaded one (saved for the next launch). A failed download reports nothing.
    void fetchLocalImageWithTemplateModel(const std::shared_ptr<TemplateModel>& model,
                                          FetchFinishedBlock finished);
    // Whether the picture directory exists or could be made.
    bool createTargetDirectory();

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

  private:
    // The nib of the two image views, built in code.
    void ExpandSplashViewController_xib();

    std::shared_ptr<ImageView> defaultImageView_;
    std::shared_ptr<ImageView> expandSplashImageView_;
    std::shared_ptr<Button> skipButton_;
    std::string splashImagePath_;
};

}  // namespace kv

// One screen for publishing a share, a request or a bask post: the three
// forms are child screens, one shown at a time; the title with its arrow
// opens a list of the kinds, and a choice swaps the form with a short fade.
// The forms live as long as the screen, so switching keeps what was typed.
#pragma once

#include <memory>

#include "Publishing/CreateBaskViewController.h"
#include "Publishing/ShareDonationViewController.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "ui/PopoverView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class CreateRequestViewController;
class CreateShareViewController;
class Label;

class CreateShareOrRequestViewController : public ViewController, public PopoverViewDelegate {
  public:
    static std::shared_ptr<CreateShareOrRequestViewController> init() {
        return std::make_shared<CreateShareOrRequestViewController>();
    }

    void loadView() override;
    void viewDidLoad() override;

    // The kind shown first: 0 share, 1 request, 2 bask post.
    int typeCtr = 0;
    bool isOpened = false;
    const std::shared_ptr<CreateShareViewController>& createShareVC();
    const std::shared_ptr<CreateRequestViewController>& createRequestVC();
    const std::shared_ptr<CreateBaskViewController>& createBaskVC();
    std::shared_ptr<Button> titleButton;
    std::shared_ptr<Label> inputLabel;

    void typeCtrValueChanged(int kind);
    void changeOpenStatus();
    void selectCreateType();
    // The child shown now, if any.
    std::shared_ptr<ViewController> shownForm() const;

    void popoverViewDidSelectItemAtIndex(PopoverView& popover, long index) override;
    void popoverViewDidDismiss(PopoverView& popover) override;

  private:
    std::shared_ptr<ViewController> formOfKind(int kind);
    std::shared_ptr<CreateShareViewController> createShareVC_;
    std::shared_ptr<CreateRequestViewController> createRequestVC_;
    std::shared_ptr<CreateBaskViewController> createBaskVC_;
};

}  // namespace kv

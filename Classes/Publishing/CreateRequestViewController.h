// The request form: title, story and tag of the base and nothing more. Done
// publishes through the request record; success confirms and goes back;
// leaving with something written saves a draft.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Publishing/CreateItemBaseViewController.h"

namespace kv {

class BarButtonItem;
class Error;

class CreateRequestViewController : public CreateItemBaseViewController {
  public:
    static std::shared_ptr<CreateRequestViewController> init();
    CreateRequestViewController();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void willMoveToParentViewController(ViewController* parent) override;
    double getItemStoryTextViewOffsetHeight() const override { return 0; }

    void rightBarButtonItemAction();
    void complainToService(const std::optional<Error>& error);
    // Back to the first other member's home page of the stack, else to the root.
    void popViewController();

  protected:
    std::string storyPlaceholder() const override { return "写下你的求助故事吧"; }

  private:
    std::vector<std::shared_ptr<BarButtonItem>> doneButtons();
    void setDoneEnabled(bool enabled);
    InFlightGuard publishGuard_;
};

}  // namespace kv

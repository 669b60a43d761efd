// A screen that shows its title and nothing else: what a tab root or a
// pushed screen of a subsystem looks like until that subsystem's own
// content is built. Subclasses name the title.
#pragma once

#include <string>

#include "ui/ViewController.h"

namespace kv {

class Label;

class TitledViewController : public ViewController {
  public:
    explicit TitledViewController(std::string title);
    void viewDidLoad() override;

  protected:
    // The centred label showing the title; made at load.
    std::shared_ptr<Label> titleLabel_;
};

}  // namespace kv

// A drop-down menu: a title button that opens a list of items below it with
// a short slide; a chosen item is reported to the delegate and the list
// closes. Screens may also open, close or hide the whole menu in code.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/View.h"

namespace kv {

class Button;
class DropDownMenu;

// Held without ownership: the owner clears the delegate before it goes.
class DropDownMenuDelegate {
  public:
    virtual ~DropDownMenuDelegate() = default;
    virtual void dropDownMenuDidSelectItemAtIndex(DropDownMenu&, long /*index*/) {}
};

class DropDownMenu : public View {
  public:
    static constexpr double kAnimationDuration = 0.2;
    static constexpr double kRowHeight = 36;

    // `frame` is the title button's; the menu grows downwards from it.
    DropDownMenu(const Rect& frame, std::string title, std::vector<std::string> items);

    const std::shared_ptr<Button>& titleButton() const { return title_; }
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    // The item rows, by index.
    const std::vector<std::shared_ptr<Button>>& rows() const { return rows_; }

    bool isExpanded() const { return expanded_; }
    void expand(bool animated = true);
    void collapse(bool animated = true);

    DropDownMenuDelegate* delegate() const { return delegate_; }
    void setDelegate(DropDownMenuDelegate* delegate) { delegate_ = delegate; }

  private:
    void resize(double height, bool animated);

    std::shared_ptr<Button> title_;
    std::vector<std::string> items_;
    std::vector<std::shared_ptr<Button>> rows_;
    DropDownMenuDelegate* delegate_ = nullptr;
    double buttonHeight_ = 0;
    bool expanded_ = false;
};

}  // namespace kv

// The reason-text report form: the opener names the reason (also the title)
// and the member writes a free text of up to 1000 characters; the report goes
// as the report form's does (API 62). Nothing in the app opens it.
#pragma once

#include <memory>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "foundation/Value.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class ItemModel;
class Label;
class PlaceHolderTextView;

class ComplainDetailViewController : public ViewController, public TextViewDelegate {
  public:
    static constexpr std::size_t kLimit = 1000;
    static std::shared_ptr<ComplainDetailViewController> initWithNibName() {
        return std::make_shared<ComplainDetailViewController>();
    }
    ~ComplainDetailViewController() override;

    std::string titlestr;
    std::string type;
    std::string bcontent;
    std::string key;
    std::string buserid;
    std::shared_ptr<ItemModel> itemModel;

    const std::shared_ptr<PlaceHolderTextView>& placeHolderTextView();
    const std::shared_ptr<Label>& indicatorLabel();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void textViewEditChanged();
    Value reportParameters();
    void rightBarButtonDidTapped();

  private:
    void enableRightButtons(bool enabled);
    std::shared_ptr<PlaceHolderTextView> reason_;
    std::shared_ptr<Label> indicator_;
    InFlightGuard reportGuard_;
};

}  // namespace kv

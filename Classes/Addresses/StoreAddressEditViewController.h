// "编缉收件地址": a recent receiver address opened from its row's edit
// button. The member picks the region again or changes the detail; confirming
// writes both back into that entry of "history.plist" (other members' entries
// and the other fields kept) and goes back.
#pragma once

#include <memory>
#include <string>

#include "Addresses/ItemAddressModel.h"
#include "foundation/Value.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;

class StoreAddressEditViewController : public ViewController, public TextViewDelegate {
  public:
    static constexpr std::size_t kDetailMaxLength = 40;

    // The layout "StoreAddressEditViewController" with the entry it edits.
    static std::shared_ptr<StoreAddressEditViewController> initWithEntry(const Value& entry);
    ~StoreAddressEditViewController() override;

    void viewDidLoad() override;

    // The entry as it was read, to find it again in the file.
    Value entry;
    ItemAddressModel addressModel;
    std::shared_ptr<Button> distTextField;
    std::shared_ptr<TextView> detailTextView;

    void EditButtonClicked();
    void rightBarButtonDidTapped();
    void reloadData();
    // The picked region's names run together, or an empty text.
    std::string regionText() const;

    void textViewDidChange(TextView& textView) override;
};

}  // namespace kv

// The receiver-address screen of the receiver form ("收件地址"): a region
// from the region picker and a detail address of at most 40 characters, or
// one of the recent addresses, which each visit rebuilds from the member's
// address book (first page) into "history.plist". Confirming keeps the
// address in the user-defaults address values that the application's
// address path reads, puts a new address at the head of the recent ones,
// hands the short line and the detail to the form, and goes back.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/PlaceHolderTextView.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class Label;
class ReceiveAddressCell;
class TextField;

class cellEditAndDeleDelegate {
  public:
    virtual ~cellEditAndDeleDelegate() = default;
    virtual void dataEdit(ReceiveAddressCell& cell) = 0;
    virtual void dataDele(ReceiveAddressCell& cell) = 0;
};

// One recent address: the region line, the detail line, edit and delete.
class ReceiveAddressCell : public TableViewCell {
  public:
    static constexpr const char* kIdentifier = "ReceiveAddressCell";
    static std::shared_ptr<ReceiveAddressCell> ReceiveAddressCellNib();
    ReceiveAddressCell();

    std::shared_ptr<Label> shortAddressLbl;
    std::shared_ptr<Label> detailAddressLbl;
    std::shared_ptr<Button> editButton;
    std::shared_ptr<Button> deleteButton;
    cellEditAndDeleDelegate* delegate = nullptr;
    long row = 0;
};

class ReceiverAddressViewController : public ViewController,
                                      public TableViewDataSource,
                                      public TableViewDelegate,
                                      public TextViewDelegate,
                                      public cellEditAndDeleDelegate {
  public:
    static constexpr std::size_t kDetailMaxLength = 40;
    static constexpr double kFooterHeight = 109;
    static constexpr const char* kPickedRowList = "receiver";
    // (short address line, detail address, the member's nick name, the cached phone)
    using AddressBlock = std::function<void(const std::string& shortLine, const std::string& detail,
                                            const std::string& nickName, const std::string& phone)>;

    static std::shared_ptr<ReceiverAddressViewController> initWithNibName();
    // The footer under the recent addresses while there are any (layout "ReceiveAddress").
    static std::shared_ptr<View> ReceiveAddressNib();
    ~ReceiverAddressViewController() override;

    void viewDidLoad() override;
    // An entry edited meanwhile shows its new text.
    void viewWillAppear(bool animated) override;

    AddressBlock addressBlock;
    ItemAddressModel addressModel;
    Array arryContainer;
    std::shared_ptr<Button> addressButton;
    static constexpr const char* kDetailPlaceholder = "请输入详细地址...";
    std::shared_ptr<PlaceHolderTextView> detailTextView;
    std::shared_ptr<Label> counterLabel;
    std::shared_ptr<Label> historyLbl;
    std::shared_ptr<TableView> tableView;

    void addressBtClicked();
    // Ends editing: a tap on the page beside the detail, so the recent
    // addresses under the keyboard come back.
    void textViewFirstResign();
    void rightBarButtonDidTapped();
    // What the region field shows: the picked region's names, or the chosen
    // recent address's own line.
    std::string regionText() const;

    void textViewDidChange(TextView& textView) override;
    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    // A recent address by the name it was given when the list took it in
    // (the file's entries carry no id): a row whose mark moved is the same
    // address, the row slid into a deleted one's place another.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForFooter(TableView& tableView, long section) override;
    std::shared_ptr<View> viewForFooter(TableView& tableView, long section) override;
    void dataEdit(ReceiveAddressCell& cell) override;
    void dataDele(ReceiveAddressCell& cell) override;

  protected:
    // The list whose picked row this screen marks ("cellstr").
    std::string pickedRowList = kPickedRowList;
    // The recent addresses of this visit: here the member's address book,
    // written into "history.plist"; the template screen reads the file.
    virtual void loadRecentAddresses();
    // A chosen row also names the receiver (its book entry's name and phone).
    virtual bool rowsNameTheReceiver() const { return true; }
    // The list shows what the file holds (after the book's answer, or an edit).
    void showRecentAddresses();
    bool recentLoaded_ = false;

  private:
    void cacheAddressIntoUserDefaults(const ItemAddressModel& address, const std::string& detail);
    void reloadData();
    // Characters left in the detail, shown under it.
    void showCounter();
    // Each entry of arryContainer's name, given when the list took it in;
    // `namedEntries_` the entries they were given for.
    std::vector<std::string> rowItems_;
    Array namedEntries_;
    long nextRowItem_ = 0;
    void nameRows();
    // The line of the recent address chosen since the last region pick.
    std::optional<std::string> chosenLine_;
};

}  // namespace kv

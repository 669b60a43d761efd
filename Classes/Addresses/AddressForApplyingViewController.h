// The form "信息确认": a member confirms the receiver's name and phone and
// picks the courier store where the item will be collected, from the nearby
// store list or from the stores they picked before. Its card sums the choice
// up; confirming writes the store into the request's address and runs the
// opener's confirm action, which may apply for a share with `applyDonation`.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Addresses/StoreListViewController.h"
#include "Foundation/InFlightGuard.h"
#include "foundation/Error.h"
#include "foundation/Value.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class Label;
class MarkupLabel;
class RequestModel;

// One store picked before: its logo and name.
class HistoryStoreListTableViewCell : public TableViewCell {
  public:
    static constexpr const char* kIdentifier = "HIStoryStoreCell";
    HistoryStoreListTableViewCell();
    void setStore(const Value& store);

    std::shared_ptr<ImageView> logoView;
    std::shared_ptr<Label> nameLabel;
};

class AddressForApplyingViewController : public ViewController,
                                         public TableViewDataSource,
                                         public TableViewDelegate,
                                         public TextFieldDelegate,
                                         public StorePickReceiver {
  public:
    static constexpr const char* kCachedPhoneKey = "kCachedUserPhoneNumberAtSelectStore";
    static constexpr const char* kCachedNameKey = "kCachedUserReceiveNameAtSelectStore";
    static constexpr double kTipTime = 0.3;
    static constexpr double kRewardTipTime = 1.5;
    static constexpr double kReturnDelay = 2.0;

    static std::shared_ptr<AddressForApplyingViewController> init();
    static std::shared_ptr<AddressForApplyingViewController> initWithRequestModel(
        std::shared_ptr<RequestModel> model, std::function<void()> confirmBlock = nullptr);
    ~AddressForApplyingViewController() override;

    void viewDidLoad() override;
    // Fills an empty phone and the name from what was typed last time.
    void viewWillAppear(bool animated) override;
    void didMoveToParentViewController(ViewController* parent) override;

    std::shared_ptr<RequestModel> requestModel;
    std::function<void()> confirmBlock;
    // The chosen store (nil until one is chosen); the store list marks it.
    Value lastPickedStoreDict;
    // The member's stores picked before, most used first; emptied by a choice.
    Array historyPickedStoreList;

    std::shared_ptr<TableView> tableView;
    std::shared_ptr<TextField> receiverNameTextField;
    std::shared_ptr<TextField> phoneTextField;
    std::shared_ptr<MarkupLabel> selectedStoreDetailInfoView;
    // The confirmation card, built on first use and kept.
    const std::shared_ptr<View>& uploadConfirmView();
    std::shared_ptr<MarkupLabel> confirmLabel;

    void storeDidPicked(const Value& store) override;
    // The first problem (shown as a tip when asked), or none.
    bool verfiyWithTipsShow(bool show);
    void doneButtonDidTapped();
    void confirmButtonDidTapped();
    void clearHistoryButtonDidTapped();
    void gotoSelectStoreModalViewController();
    // Applies for the request's share with the chosen store (API type 21).
    void applyDonation();

    // The card's text for the record and the chosen store.
    std::string confirmText() const;

    long numberOfSections(TableView& tableView) override;
    long numberOfRows(TableView& tableView, long section) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    // The form's rows by what they hold; a store of the history by its id.
    std::string itemForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    double heightForHeader(TableView& tableView, long section) override;
    std::shared_ptr<View> viewForHeader(TableView& tableView, long section) override;
    void didSelectRow(TableView& tableView, const IndexPath& indexPath) override;
    void textFieldDidEndEditing(TextField& textField) override;

  private:
    void phoneTextChanged();
    void chooseStore(const Value& store);
    void applied(const std::optional<Error>& error, const Value& answer);
    void returnToDetail();

    std::shared_ptr<View> uploadConfirmView_;
    std::shared_ptr<View> historyHeader_;
    // One application at a time, however often confirmed.
    InFlightGuard applyGuard_;
};

}  // namespace kv

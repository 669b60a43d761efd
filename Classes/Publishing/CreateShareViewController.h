// The share form: title, story and tag of the base, up to three photos, the
// count of items, the most applicants accepted (5, 10, 20 or 30) and the
// region the item is sent from. Done checks and publishes through the share
// record and opens the success page; leaving with something written saves a
// draft.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Publishing/CreateItemBaseViewController.h"
#include "Publishing/ItemPhotoStrip.h"

namespace kv {

class DonationModel;
class BarButtonItem;
class Error;
class ItemAddressModel;

class CreateShareViewController : public CreateItemBaseViewController {
  public:
    static constexpr const char* kRegionCacheFile = "DeliverAddressPickerCacheFilePath.plist";
    static constexpr std::size_t kFieldMaxLength = 20;

    static std::shared_ptr<CreateShareViewController> init();
    // A special share: no block of count, limit and region.
    static std::shared_ptr<CreateShareViewController> initForCreateSpecialDonationItem();
    CreateShareViewController();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willMoveToParentViewController(ViewController* parent) override;

    bool isCreateForSpecial = false;
    std::shared_ptr<DonationModel> share() const;
    std::shared_ptr<ItemPhotoStrip> photoStrip;
    std::shared_ptr<View> applyLimitView();
    std::shared_ptr<View> goodsNumView;
    std::shared_ptr<TextField> goodsTextField;
    std::vector<std::shared_ptr<Button>> limitButtons;
    static const std::vector<std::string>& limitButtonTextArray();
    std::shared_ptr<View> deliverGoodsView;
    std::shared_ptr<Button> addressButton;

    void limitButtonAction(Button& button);
    void selectingDeliverAddress();
    void takeDeliverAddress(const std::shared_ptr<ItemAddressModel>& picked);
    void reloadDataDeliverAddressWithAddressModel(const ItemAddressModel& address);
    void titleTextFieldValueChange();
    double getItemDonNumTextViewOffsetHeight() const;
    // Done: checks, then publishes; a tap while a publish is pending does nothing.
    virtual void rightBarButtonItemAction();
    // A count or limit as the checks read it: its leading digits, 0 without any.
    static long countValue(const std::string& text);
    // The limit: the selected button's number, "10" with none selected.
    std::string selectedLimit() const;
    // The first failing check of the share's own block, or nothing.
    std::optional<std::string> firstFailedShareCheck() const;
    // Sends the checked share; the ticket is released when the publish ends.
    virtual void submitShare(InFlightGuard::Ticket ticket);
    void shareDontionToOtherPerson(InFlightGuard::Ticket ticket);
    void complainToService(const std::optional<Error>& error);

    long numberOfRows(TableView& tableView, long section) override;
    double heightForRow(TableView& tableView, const IndexPath& indexPath) override;
    std::shared_ptr<TableViewCell> cellForRow(TableView& tableView, const IndexPath& indexPath) override;
    bool textFieldShouldBeginEditing(TextField& field) override;
    bool textFieldShouldChangeCharactersInRange(TextField& field, Range range, const std::string& replacement) override;

  protected:
    bool maySaveDraft() const override;
    // The photo area and the cells of the forms built on this one.
    virtual PhotoAreaLook photoAreaLook() const { return PhotoAreaLook::shareForm(); }
    std::string storyPlaceholder() const override { return "  写下你的分享故事吧"; }
    virtual PhotoCellOwner photoCellOwner() const { return PhotoCellOwner::PublishForm; }

  protected:
    std::vector<std::shared_ptr<BarButtonItem>> doneButtons();
    // One publish at a time, whichever done button (the form's or its container's) is tapped.
    InFlightGuard publishGuard_;

  private:
    void initData();
    std::shared_ptr<View> applyLimitView_;
    std::shared_ptr<TableViewCell> limitCell_;
};

}  // namespace kv

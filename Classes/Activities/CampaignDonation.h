// Giving items to a charity campaign, in two steps: the photos, the count
// and the story (CompaignDSReceiveVC), then the sender's phone and address
// in the embedded sender form and the gift itself (DonExpressInfoVC, API
// type 90), which returns to the campaign page and reloads it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "Foundation/Record.h"
#include "foundation/NotificationCenter.h"
#include "ui/TableView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DonSenderInfoVC;
class DonationModel;
class HomePageTemplateModel;
class ItemPhotoStrip;
class Label;
class PlaceHolderTextView;
class ScrollView;

class CompaignDSReceiveVC : public ViewController,
                            protected TableViewDataSource,
                            protected TableViewDelegate,
                            protected TextFieldDelegate,
                            protected TextViewDelegate {
  public:
    static constexpr std::size_t kStoryLimit = 200;
    static constexpr std::size_t kCountFieldLimit = 20;
    static std::shared_ptr<CompaignDSReceiveVC> init();
    ~CompaignDSReceiveVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void setDonationModel(std::shared_ptr<HomePageTemplateModel> campaign) { donationModel = std::move(campaign); }

    // The checks in order; then the sender step.
    void rightBarButtonItemAction();
    // The first failing check's tip, or nothing.
    std::optional<std::string> verfiyFailure() const;
    // The story held to 200 characters, the member told as it reaches them.
    void storyDidChange();

    std::shared_ptr<HomePageTemplateModel> donationModel;
    std::shared_ptr<DonationModel> creatingModel;
    std::shared_ptr<ItemPhotoStrip> photoStrip;
    std::shared_ptr<TableView> tableView;
    std::shared_ptr<PlaceHolderTextView> itemStoryTextView;
    std::shared_ptr<TextField> goodsTextField;
    std::shared_ptr<View> applyLimitView;
    // The clear cover over the form while the story or the count is typed.
    std::shared_ptr<Button> fullScreenButton;
    // The cover's tap: typing ends, the cover goes and the form is back at its top.
    void fullScreenButtonAction();

  protected:
    long numberOfRows(TableView&, long) override { return 3; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    // The form's three rows by what they hold.
    std::string itemForRow(TableView& table, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath& indexPath) override;
    bool textFieldShouldBeginEditing(TextField& field) override;
    bool textFieldShouldChangeCharactersInRange(TextField& field, Range range, const std::string& replacement) override;
    bool textViewShouldBeginEditing(TextView& textView) override;
    bool textViewShouldChangeTextInRange(TextView& textView, Range range, const std::string& text) override;

  private:
    ObserverSet textObserver_;
};

class DonExpressInfoVC : public ViewController {
  public:
    static constexpr double kSenderFormHeight = 300;
    static std::shared_ptr<DonExpressInfoVC> init() { return std::make_shared<DonExpressInfoVC>(); }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void didMoveToParentViewController(ViewController* parent) override;
    // The gift to `campaign`: a record of its own naming the campaign, which
    // the sender form fills and the gift request sends.
    void setDonationModel(std::shared_ptr<HomePageTemplateModel> campaign);

    // The first failing check's tip, or nothing.
    std::optional<std::string> verfiyFailure() const;
    bool verfiy() const;
    void confirmButtonDidPressed();
    // Back to the campaign page on the stack (reloaded), else the screen above the root.
    void popToCampaign();

    std::shared_ptr<HomePageTemplateModel> donationModel;
    std::vector<std::shared_ptr<Record>> itemImagesModelArray;
    std::string story;
    std::string donationCount;
    std::shared_ptr<DonSenderInfoVC> addressViewController;
    std::shared_ptr<View> addressView;
    // Where the view stands when placed; the keyboard moves it from there.
    Rect originalFrame;

  private:
    InFlightGuard sendGuard_;
    ObserverSet keyboardObservers_;
};

}  // namespace kv

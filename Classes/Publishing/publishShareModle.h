// The base of the channel publish forms: it owns the item being created and
// builds the first page (photo strip, title, story), picks up to three photos
// from the library, camera or photo stream, compresses them into the app's
// photo files, shows and deletes them, and covers the page while a text is
// edited. The forms built on it validate and publish.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/InFlightGuard.h"
#include "Publishing/ItemPhotoStrip.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DonationModel;
class ItemAddressModel;
class ItemTagSelectViewController;
class Error;
class ItemImageModel;
class Label;
class ScrollView;
class TapGestureRecognizer;

class publishShareModle : public ViewController, public TextFieldDelegate, public TextViewDelegate {
  public:
    static constexpr const char* kStoryPlaceholder = "描述:输入物品描述,最少限10个字符,最多限300字符";

    publishShareModle();
    explicit publishShareModle(bool forSpecial);
    ~publishShareModle() override;

    // The form's view lays the pages out again whenever its size changes.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<DonationModel> creatingModel;
    bool isCreateForSpecial = false;
    bool shouldCacheItemIntoDatabase = true;

    // The photo area; the four fields below are its views and entry.
    std::shared_ptr<ItemPhotoStrip> photoStrip;
    std::shared_ptr<ScrollView> scrollViewPublish;
    std::shared_ptr<View> publishFirstView;
    std::shared_ptr<View> takePhotoView;
    std::shared_ptr<TableView> itemPhotoTableView;
    std::shared_ptr<TapGestureRecognizer> takePhotoTapGesture;
    std::shared_ptr<ItemImageModel> addPhotoViewModel;
    std::shared_ptr<TextField> itemTitleTextField;
    std::shared_ptr<TextView> itemStoryTextView;
    std::shared_ptr<Label> itemStoryTextPlaceholder;
    std::shared_ptr<Button> fullScreenButton;

    // The second page of the share forms: count, condition and deliver place.
    static constexpr const char* kPickConditionText = "选择";
    std::shared_ptr<View> applyLimitView;
    std::shared_ptr<View> goodsNumView;
    std::shared_ptr<TextField> goodsTextField;
    std::shared_ptr<View> devicePercentView;
    std::shared_ptr<Label> percentText;
    std::shared_ptr<View> deliverGoodsView;
    std::shared_ptr<Button> addressButton;
    std::shared_ptr<Button> fullScreenButtonNext;
    // The condition picker; it lists the degrees of wear and never categories.
    const std::shared_ptr<ItemTagSelectViewController>& tagSelectViewController();
    void popupTagSelectViewPercent();
    void selectingDeliverAddress();
    void reloadDataDeliverAddressWithAddressModel(const ItemAddressModel& address);
    // Takes the picked region as the deliver place ("404" districts emptied).
    void takeDeliverAddress(const std::shared_ptr<ItemAddressModel>& picked);

    // Builds the scroll view and the first page once.
    const std::shared_ptr<ScrollView>& publishScrollView();
    virtual void setFullScreenButtonShowUp();
    virtual void setFullScreenButtonHidden();
    void fullScreenButtonAction();
    double getItemStoryTextViewOffsetHeight() const;
    void takePhoto() { photoStrip->takePhoto(); }
    // One add-photo entry at the end exactly while one or two photos are listed.
    void refreshImageArray() { photoStrip->refreshImageArray(); }
    // The photos of the list, without the add-photo entry.
    std::size_t photoCount() const { return photoStrip->photoCount(); }
    // Puts the add-photo entry back and redraws the strip, after a publish
    // that took it out ended without leaving the form.
    void restorePhotoStrip() { photoStrip->restorePhotoStrip(); }
    // Before anything is sent: the list holds only photos.
    void takeOutAddPhotoEntry() { photoStrip->takeOutAddPhotoEntry(); }
    void reviewBigImage(ItemPhotoTableViewCell& cell) { photoStrip->reviewBigImage(cell); }
    void deleteImageAndCell(ItemPhotoTableViewCell& cell) { photoStrip->deleteImageAndCell(cell); }
    void backBarButtonAction();
    // Adds a picked image as a photo (compressed off the main thread).
    void addPickedImage(ImagePtr image) { photoStrip->addPickedImage(std::move(image)); }

    // Every end of a publish: no overlay, and the strip back in line with the list.
    void hideHUDForView();
    // Keeps the item's title while it is typed, unless it is blank.
    void titleTextFieldValueChange();
    // The alert of a refused publish; only the service's own 1000 offers the appeal form.
    void complainToService(const std::optional<Error>& error);

    // Text delegates.
    bool textFieldShouldChangeCharactersInRange(TextField&, Range, const std::string&) override { return true; }
    void textFieldDidBeginEditing(TextField&) override { setFullScreenButtonShowUp(); }
    void textFieldDidEndEditing(TextField& field) override;
    bool textFieldShouldReturn(TextField& field) override;
    bool textViewShouldBeginEditing(TextView& textView) override;
    // Coming from the title, the title's end of editing hid the covering button.
    void textViewDidBeginEditing(TextView&) override { setFullScreenButtonShowUp(); }
    bool textViewShouldChangeTextInRange(TextView& textView, Range range, const std::string& text) override;
    void textViewDidChange(TextView& textView) override;
    // The page's scrolling.
    void scrollViewDidScroll(ScrollView&) override {}

  protected:
    // Places every view whose place follows the form's size: the scroll view,
    // the pages, the covering buttons and what stands at a page's bottom. A
    // form loads before its navigation controller hides the tab bar and is
    // then shown taller, so the view calls this at each layout at a new size.
    // Overrides call the base first.
    virtual void layoutPages(Size size);
    std::shared_ptr<ItemTagSelectViewController> tagSelectViewController_;
    using PublishCall = void (DonationModel::*)(std::function<void()>, std::function<void(const std::optional<Error>&)>);
    // Hides the overlays whenever the item's publish says its upload failed.
    void observePublishImageFail();
    // The first failing title or story test of a publish, or nothing.
    std::optional<std::string> titleAndStoryTip(std::size_t storyMin, std::size_t storyMax, const char* titleTip,
                                                const char* storyTip) const;
    // Covers the form and publishes the item through `call`: success pushes
    // the success page with `successTitle`, any failure ends in one alert.
    // The ticket of `publishGuard` is released when the publish ends.
    void publishCreatingModel(InFlightGuard::Ticket ticket, PublishCall call, const std::string& successTitle,
                              bool story);
    // One publish at a time: a done or publish tap while one is pending does nothing.
    InFlightGuard publishGuard;
    // A white row of a second page with its caption on the left, as wide as the address background.
    static std::shared_ptr<View> formRow(View& page, double top, const std::string& caption);
    // Whether the alert of a refusal other than the appeal one shows the error.
    bool failureAlertShowsMessage = true;

    // The story placeholder of this form.
    virtual std::string storyPlaceholderText() const { return kStoryPlaceholder; }
    // How the photo area looks before the first photo.
    virtual PhotoAreaLook photoAreaLook() const { return PhotoAreaLook::channel(); }
    void initData();

  private:
    // Lays the pages out for the view's size when they are not laid out for it
    // yet; a second page being looked at stays in sight.
    void layoutPagesForViewSize();
    Size pagesSize_{};
};

}  // namespace kv

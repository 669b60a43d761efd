// The base of the channel publish forms: it owns the item being created and
// builds the first page (photo strip, title, story), picks up to three photos
// from the library, camera or photo stream, compresses them into the app's
// photo files, shows and deletes them, and covers the page while a text is
// edited. The forms built on it validate and publish.
#pragma once

#include <memory>
#include <string>

#include "Publishing/ItemPhotoStrip.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class DonationModel;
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

    // Text delegates.
    bool textFieldShouldChangeCharactersInRange(TextField&, Range, const std::string&) override { return true; }
    void textFieldDidBeginEditing(TextField&) override { setFullScreenButtonShowUp(); }
    void textFieldDidEndEditing(TextField& field) override;
    bool textFieldShouldReturn(TextField& field) override;
    bool textViewShouldBeginEditing(TextView& textView) override;
    bool textViewShouldChangeTextInRange(TextView& textView, Range range, const std::string& text) override;
    void textViewDidChange(TextView& textView) override;
    // The page's scrolling.
    void scrollViewDidScroll(ScrollView&) override {}

  protected:
    // The story placeholder of this form.
    virtual std::string storyPlaceholderText() const { return kStoryPlaceholder; }
    void initData();
};

}  // namespace kv

// "发布心愿", the first of the two publishing steps: the wish text (at most
// 500 UTF-16 units, kept as a draft on this device), up to three photos and
// the reward in share beans. "下一步" checks the text and hands the creating
// record and the first parameters to the contact step (publishWishAddressVC).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "ui/ImagePicker.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class BarButtonItem;
class Button;
class DonationModel;
class ItemImageModel;
class MarkupLabel;
class PlaceHolderTextView;
class ScrollView;

class publishWishVC : public ViewController,
                      public TextViewDelegate,
                      public TextFieldDelegate,
                      public ImagePickerControllerDelegate {
  public:
    static constexpr std::size_t kMaxLength = 500;
    static constexpr std::size_t kMaxPhotos = 3;
    static constexpr double kTileSide = 80;
    static constexpr const char* kDraftKey = "wishDraftText";

    static std::shared_ptr<publishWishVC> init() { return std::make_shared<publishWishVC>(); }
    ~publishWishVC() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void rightBarButtonItemAction();
    void AddDataBtClicked();
    void delDataBtClicked(long index);
    void introduceBeanWeb();
    // Adds a picked picture as the picker's answer does.
    void addPickedPicture(const ImagePtr& picture);

    void textViewDidEndEditing(TextView& textView) override;
    void imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker, const PickedMedia& media) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;

    std::shared_ptr<DonationModel> creatingBaskModel();
    const std::vector<ImagePtr>& pictures() const { return imageList_; }
    const std::vector<std::string>& entries() const { return entryList_; }
    std::size_t photoCount() const { return photoCount_; }
    const std::shared_ptr<BarButtonItem>& nextItem() const { return nextItem_; }
    const std::shared_ptr<Button>& nextButton() const { return nextButton_; }

    std::shared_ptr<PlaceHolderTextView> publishWishTextView;
    std::shared_ptr<TextField> beanNumTextField;
    std::shared_ptr<View> rewardBeanView;
    std::shared_ptr<ScrollView> loadImageScrllowView;
    std::shared_ptr<Button> addPhotoBtn;
    std::shared_ptr<MarkupLabel> rewardBeanLaber;

  private:
    void publishWishVCNib();
    void textChanged();
    void updateNextState();
    void saveDraft();
    void slideAddButton(double dx);
    void rebuildStrip();
    std::shared_ptr<View> publishAddImage(std::size_t index, const ImagePtr& picture);

    std::shared_ptr<DonationModel> creatingBaskModel_;
    std::vector<std::string> entryList_;
    std::vector<ImagePtr> imageList_;
    std::size_t photoCount_ = 0;
    std::shared_ptr<BarButtonItem> nextItem_;
    std::shared_ptr<Button> nextButton_;
    std::shared_ptr<ImagePickerController> picker_;
    ObserverSet textObservers_;
};

}  // namespace kv

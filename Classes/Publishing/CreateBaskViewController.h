// The bask-post form: a member shows off a share they received with a text
// of at most 900 characters and one to three photos, may mention the givers
// picked from a sideways list, and posts; the text is kept as a draft until
// a post succeeds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Foundation/InFlightGuard.h"
#include "ui/ImagePicker.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"

namespace kv {

class BarButtonItem;
class Button;
class DonationModel;
class ImageView;
class ItemModel;
class Label;
class PlaceHolderTextView;
class ScrollView;
class shaiShareUserFriendListModel;

// One giver in the sideways list: avatar, true name and the check mark of a mention.
class ItemSuccessfulBaskTableViewCell : public TableViewCell {
  public:
    ItemSuccessfulBaskTableViewCell();
    std::shared_ptr<Label> titleLbl;
    std::shared_ptr<View> cellView;
    std::shared_ptr<ImageView> ImgView;
    std::shared_ptr<ImageView> chackImgView;
    std::shared_ptr<ImageView> chooseImageView;
};

class CreateBaskViewController : public ViewController,
                                 public TableViewDataSource,
                                 public TableViewDelegate,
                                 public TextViewDelegate,
                                 public ImagePickerControllerDelegate {
  public:
    static constexpr std::size_t kMaxLength = 900;
    static constexpr std::size_t kMaxPhotos = 3;
    static constexpr double kTileSize = 80;
    static constexpr const char* kDraftKey = "baskViewDraftText";
    static constexpr const char* kTitle = "晒分享";

    static std::shared_ptr<CreateBaskViewController> init() { return std::make_shared<CreateBaskViewController>(); }
    ~CreateBaskViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willMoveToParentViewController(ViewController* parent) override;

    bool isChoosePush = false;
    const std::shared_ptr<ItemModel>& creatingBaskModel();
    const std::shared_ptr<DonationModel>& baskDonationModel();
    std::vector<std::shared_ptr<shaiShareUserFriendListModel>> succeShareMutableArr;
    std::vector<std::string> mDataArray;
    std::vector<ImagePtr> baskMutableArrImg;
    long imgCount = 0;
    std::string donationTiteStr;

    std::shared_ptr<PlaceHolderTextView> baskShareTextView;
    std::shared_ptr<ScrollView> productScrollView;
    std::shared_ptr<Button> addBaskImgButton;
    std::shared_ptr<Button> checkFlowerButton;
    std::shared_ptr<Button> closeKeyBoard;
    std::shared_ptr<TableView> headMessageTableView;
    std::shared_ptr<Label> helpLaber;
    std::shared_ptr<View> shaShareHelpView;
    // The photo tiles of the strip, in order.
    const std::vector<std::shared_ptr<View>>& photoTiles() const { return tiles_; }
    // The buttons of the tile loaded last.
    std::shared_ptr<Button> addButton;
    std::shared_ptr<Button> delButton;

    void requestHelpData();
    void dismissKeyboark();
    void setFullScreenButtonShowUp();
    void setFullScreenButtonHidden();
    // Cuts a text beyond the limit; the simplified-Chinese keyboard also hears why.
    void textFiledBaskEditChanged(TextView& textView);
    void showToast();
    void AddDataBtClicked();
    void showTakeBaskPhotoActionSheet();
    // Stores a picked image as a photo of the post (compressed into the app's photo files).
    void addPickedImage(const ImagePtr& image);
    void baskImg(const ImagePtr& image);
    void loadScrollView();
    void delDataBtClicked(Button& button);
    void checkFlowerButtonAction();
    void rightBarButtonItemAction();
    std::shared_ptr<DonationModel> shareModeldata(const std::string& firstImageAddress);
    // The mention of a giver: "@name;".
    static std::string mentionOf(const std::string& trueName);

    void textViewDidBeginEditing(TextView& textView) override;
    void textViewDidEndEditing(TextView& textView) override;
    void textViewDidChange(TextView&) override {}

    long numberOfRows(TableView&, long) override { return static_cast<long>(succeShareMutableArr.size()); }
    // A giver by name: the service sends the givers without ids.
    std::string itemForRow(TableView&, const IndexPath& indexPath) override;
    double heightForRow(TableView&, const IndexPath&) override { return 65; }
    std::shared_ptr<TableViewCell> cellForRow(TableView& table, const IndexPath& indexPath) override;
    void didSelectRow(TableView& table, const IndexPath& indexPath) override;

    void imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker, const PickedMedia& media) override;
    void imagePickerControllerDidCancel(ImagePickerController& picker) override;

  private:
    std::vector<std::shared_ptr<BarButtonItem>> doneButtons();
    static void setButtonItemsEnabled(ViewController& screen, bool enabled);
    void postWithUpload(InFlightGuard::Ticket ticket, const Value& upload);
    // One post at a time: a second tap on done while one is on its way does nothing.
    InFlightGuard postGuard_;
    void placeAddButton(bool animated);

    std::shared_ptr<ItemModel> creatingBaskModel_;
    std::shared_ptr<DonationModel> baskDonationModel_;
    bool observingText_ = false;
    std::vector<std::shared_ptr<View>> tiles_;
};

}  // namespace kv

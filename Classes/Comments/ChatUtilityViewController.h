// The photo panel the comment keyboard base slides up under its bar: two
// tiles (take a picture, choose from the album), a strip of up to three
// chosen photos with a delete button each, the full-screen viewer on a tap,
// and the chosen photos reported to its delegate as pictures. The posting
// screen clears it with "commentmessageHaveSend".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "ui/GridView.h"
#include "ui/ImagePicker.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class ImageView;
class ItemImageModel;
class Label;

inline constexpr const char kCommentMessageHaveSendNotification[] = "commentmessageHaveSend";

// The chosen photos; the panel hands out its own list, so the receiver sees
// later deletions and clearing.
using PhotoList = std::shared_ptr<std::vector<ImagePtr>>;

class ChatUtilityViewControllerDelegate {
  public:
    virtual ~ChatUtilityViewControllerDelegate() = default;
    virtual void showPickPhotos() {}
    virtual void emotionBtnClick() {}
    virtual void showPhotoViewWithArr(const PhotoList& /*photos*/) {}
};

struct ChatUtilityItem {
    std::string itemName;
    std::string itemLogo;
};

class UtililyItemCell : public GridViewCell {
  public:
    UtililyItemCell(const Rect& frame, std::string reuseIdentifier);
    void configureForItem(const ChatUtilityItem& item);
    std::shared_ptr<ImageView> icon;
    std::shared_ptr<Label> title;
};

class ComomentPhotoItem : public View {
  public:
    explicit ComomentPhotoItem(const Rect& frame);
    std::shared_ptr<ImageView> PhotoImageView;
    std::shared_ptr<Button> deleBtn;
};

class ChatUtilityViewController : public ViewController,
                                  private GridViewDataSource,
                                  private GridViewActionDelegate,
                                  private ImagePickerControllerDelegate {
  public:
    static constexpr std::size_t kMaxPhotos = 3;
    static constexpr double kLongestSide = 1200;

    static std::shared_ptr<ChatUtilityViewController> create() {
        return std::make_shared<ChatUtilityViewController>();
    }
    ChatUtilityViewController();
    ~ChatUtilityViewController() override;

    void viewDidLoad() override;
    void delePhoto(long tag);
    void clearImageArr();
    void reloadImageData(bool quiet);
    void displayItemOrHideItem(std::size_t count);

    // Opens the picker of a tile (0 take a picture, 1 the album).
    void selectTile(long index);
    // Photos stored, and picks still being stored.
    std::size_t storedCount() const { return photoArr.size(); }
    std::size_t pendingCount() const { return pending_; }

    std::shared_ptr<ImagePickerController> imagePicker;
    std::shared_ptr<GridView> gridView;
    ChatUtilityViewControllerDelegate* delegate = nullptr;  // not owned
    std::vector<ChatUtilityItem> itemsArray;
    std::vector<std::shared_ptr<ItemImageModel>> photoArr;
    // Each photo's own name, same order and count as photoArr.
    std::vector<std::string> photoIds;
    PhotoList tempArr = std::make_shared<std::vector<ImagePtr>>();
    std::shared_ptr<View> photoContainView;
    std::vector<std::shared_ptr<ComomentPhotoItem>> photoItems;

  private:
    class Viewer;
    long numberOfItemsInGridView(GridView&) override;
    std::shared_ptr<GridViewCell> cellForItemAtIndex(GridView&, long index) override;
    // A tile by its caption.
    std::string itemForIndex(GridView&, long index) override;
    void didTapOnItemAtIndex(GridView&, long index) override;
    void imagePickerControllerDidFinishPickingMedia(ImagePickerController&, const PickedMedia&) override;
    void imagePickerControllerDidCancel(ImagePickerController&) override;
    void presentPicker();
    static void deleteStoredFiles(const ItemImageModel& photo);

    ObserverSet observers_;
    std::shared_ptr<Viewer> viewer_;
    std::size_t pending_ = 0;
    unsigned generation_ = 0;  // clearing drops what was still being stored
};

}  // namespace kv

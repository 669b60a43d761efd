// The calendar activity's detail ("活动详情"): the item detail with the
// activity's pictures on top, the remaining quota, the apply button by the
// activity's state (a confirmation card, the login gate, then the reason
// step), the report forms (the activity, and a picture from the photo
// viewer's menu), and the activity's comments. An activity offers no praise
// or follow, so those controls are not shown.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ItemDetail/ItemDetailViewController.h"

namespace kv {

class ActivityPicturePager;
class ActivitysMOdel;

class CalendarDetailViewController : public ItemDetailViewController {
  public:
    static constexpr double kPicturesHeight = 180;
    static std::shared_ptr<CalendarDetailViewController> initWithItemModel(std::shared_ptr<ItemModel> itemModel);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void refreshData() override;
    std::shared_ptr<Button> emotionBtn() override { return nullptr; }
    void updateActivityButtonStatus() override;
    void reloadData() override;
    void layoutView() override;
    void applyButtonAction();
    const std::shared_ptr<View>& confirmView();
    void countinueApplying();
    void reviewUserListButtonAction();
    // The report form for the picture at `url`, from the photo viewer.
    void reportPicture(const std::string& url);

    // The card the activity pages confirm an application with: the item's
    // name and a "继续申请" picture button.
    static std::shared_ptr<View> makeConfirmCard(const std::string& itemTitle, std::function<void()> onContinue);
    // The page's own strip (pictures and more) above the item header, as the table's one header.
    static void placeAboveItemHeader(TableView& table, const std::shared_ptr<View>& top,
                                     const std::shared_ptr<View>& header);

    std::shared_ptr<ActivitysMOdel> activity() const;
    std::shared_ptr<ActivityPicturePager> titleView;
    std::shared_ptr<Label> numCoutLbl;
    std::shared_ptr<Button> rightBarButton;
    // How often another screen asked the page to reload (the application's
    // way back); the reload of every showing is not counted.
    int refreshRequests = 0;

  protected:
    bool offersItemActions() const override { return false; }
    bool offersComments() const override { return true; }
    bool buildsCommentBar() const override { return true; }
    // Comments are written in the field itself: at rest the field reaches
    // the share-to part; typing, the close key, the field and send.
    bool writesInTheField() const override { return true; }

  private:
    std::shared_ptr<View> confirmView_;
    std::shared_ptr<View> top_;
    bool appearing_ = false;
};

}  // namespace kv

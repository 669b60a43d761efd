/*
 * Shows a calendar activity on top of the item detail screen, adding a picture pager, the
 * remaining quota, an apply button that follows the activity's state, and ways to report the text
 * or a picture. reloadData and updateActivityButtonStatus carry the record into these views.
 * Applying runs from the button through the confirm card and the member check to the reason form.
 * The record is held as a plain item, so methods that need the activity cast it through activity()
 * and do nothing when that fails.
 */
#include "Activities/CalendarDetailViewController.h"

#include "Activities/ActivityPicturePager.h"
#include "Activities/ActivitysMOdel.h"
#include "Activities/CalendarApplication.h"
#include "Items/ItemImageModel.h"
#include "Shell/UserModel.h"
#include "Support/ComplainViewController.h"
#include "foundation/Dispatch.h"
#include "foundation/Format.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/PopupContainer.h"
#include "ui/TableView.h"

namespace kv {

std::shared_ptr<CalendarDetailViewController> CalendarDetailViewController::initWithItemModel(
    std::shared_ptr<ItemModel> itemModel) {
    auto screen = std::make_shared<CalendarDetailViewController>();
    screen->itemModel = std::move(itemModel);
    return screen;
}

std::shared_ptr<ActivitysMOdel> CalendarDetailViewController::activity() const {
    // Null both when there is no record and when the item is of another type, so callers test the
    // result before using it.
    return std::dynamic_pointer_cast<ActivitysMOdel>(itemModel);
}

void CalendarDetailViewController::viewDidLoad() {
    ItemDetailViewController::viewDidLoad();
    setTitle("活动详情");
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The handlers below share this helper, which holds only a weak reference; the screen owns the
    // buttons and the pager, so a strong one would close a cycle.
    auto self = [weak] { return std::static_pointer_cast<CalendarDetailViewController>(weak.lock()); };
    rightBarButton = std::make_shared<Button>(Rect{0, 0, 50, 30});
    rightBarButton->setTitleColor(Color::white());
    rightBarButton->addTarget([self](Control&) { if (auto s = self()) s->reviewUserListButtonAction(); },
                              ControlEvents::TouchUpInside);
    navigationItem()->setRightBarButtonItem(BarButtonItem::initWithCustomView(rightBarButton));
    actionButton->setBackgroundImage(Image::withColor(Color::rgb(134, 168, 41)), ControlState::Normal);
    actionButton->addTarget([self](Control&) { if (auto s = self()) s->applyButtonAction(); },
                            ControlEvents::TouchUpInside);
    // The pictures and the quota above the item header.
    titleView = std::make_shared<ActivityPicturePager>(Rect{0, 0, 320, kPicturesHeight});
    titleView->reportPicture = [self](long, const std::string& url) { if (auto s = self()) s->reportPicture(url); };
    numCoutLbl = std::make_shared<Label>(Rect{10, kPicturesHeight + 4, 300, 20});
    numCoutLbl->setFont(Font::system(13));
    numCoutLbl->setTextColor(Color::rgb(232, 58, 22));
    // The 28 points under the pictures are a gap of 4, the quota line of 20 and 4 more below it.
    top_ = std::make_shared<View>(Rect{0, 0, 320, kPicturesHeight + 28});
    top_->setBackgroundColor(Color::white());
    top_->addSubview(titleView);
    top_->addSubview(numCoutLbl);
    // layoutView skips the placement while top_ is null, so it has to run again now that top_
    // exists.
    layoutView();
}

void CalendarDetailViewController::viewWillAppear(bool animated) {
    // The flag covers the base call only, so that refreshData can tell a refresh made while
    // appearing from one asked for by another screen.
    appearing_ = true;
    ItemDetailViewController::viewWillAppear(animated);
    appearing_ = false;
}

void CalendarDetailViewController::refreshData() {
    // An appearance leaves the counter unchanged; the refresh after a sent application raises it
    // by one. The base refresh runs in both cases.
    if (!appearing_) ++refreshRequests;
    ItemDetailViewController::refreshData();
}

void CalendarDetailViewController::updateActivityButtonStatus() {
    auto record = activity();
    if (!record || !actionButton) return;
    actionButton->setHidden(false);
    // The button can be tapped only in state 2 with isApplication "true"; the other titles it sets
    // come with a disabled button.
    const long state = record->stateCode();
    auto set = [&](const std::string& title, bool enabled) {
        actionButton->setTitle(title);
        actionButton->setEnabled(enabled);
    };
    switch (state) {
        case 1: set("草稿", false); break;
        case 2:
            // An unset isApplication equals neither text, so the button keeps its present title
            // and state: state 2 alone does not tell whether this member may still apply.
            if (record->isApplication == std::optional<std::string>("true")) set("立即申请", true);
            else if (record->isApplication == std::optional<std::string>("false")) set("已经申请", false);
            break;
        case 3: set("活动结束", false); break;
        case 4: set("活动作废", false); break;
        case 5: set("审批不过", false); break;
        // A state without a case of its own shows the record's text for it and stays disabled.
        default: set(record->stateText(), false);
    }
}

void CalendarDetailViewController::reloadData() {
    ItemDetailViewController::reloadData();
    auto record = activity();
    // The base may reload before this screen's views are made. The label is created after the
    // report button and the pager, so once it exists the other two do as well.
    if (!record || !numCoutLbl) return;
    numCoutLbl->setText("剩余量:" + record->remainCount.stringValue());
    std::vector<std::string> urls;
    // Entries that are not image models are left out, so a position in urls need not match one in
    // itemImagesModelArray.
    for (const auto& entry : record->itemImagesModelArray)
        if (auto picture = std::dynamic_pointer_cast<ItemImageModel>(entry)) urls.push_back(picture->imageOrignalPath);
    titleView->reloadImages(urls);
    // The report button has no title until a record is there to report.
    rightBarButton->setTitle("举报");
}

void CalendarDetailViewController::layoutView() {
    ItemDetailViewController::layoutView();
    // The base lays out first, because the container is sized by the header's frame.
    if (top_ && headerView) placeAboveItemHeader(*activityTableView, top_, headerView);
}

void CalendarDetailViewController::placeAboveItemHeader(TableView& table, const std::shared_ptr<View>& top,
                                                        const std::shared_ptr<View>& header) {
    const double topHeight = top->frame().size.height;
    const Rect frame = header->frame();
    // The vertical position is set, not added to, so laying out again gives the same result. With
    // a top of 200 and a header of 100, the header starts at 200 and the container is 300 high.
    header->setFrame({0, topHeight, frame.size.width, frame.size.height});
    auto container = std::make_shared<View>(Rect{0, 0, 320, topHeight + frame.size.height});
    container->setBackgroundColor(Color::white());
    container->addSubview(top);
    container->addSubview(header);
    table.setTableHeaderView(container);
}

void CalendarDetailViewController::applyButtonAction() {
    auto record = activity();
    // The state is tested again at the tap, since the record may have changed after the button was
    // last set.
    if (!record || record->stateCode() != 2) return;
    PopupContainer::shared()->showWithContentView(confirmView(), true);
}

const std::shared_ptr<View>& CalendarDetailViewController::confirmView() {
    // The card is built once and shown again on later taps, so it carries the title the record had
    // at the first one.
    if (!confirmView_) {
        std::weak_ptr<ViewController> weak = weak_from_this();
        auto record = activity();
        confirmView_ = makeConfirmCard(record ? record->title : std::string(), [weak] {
            if (auto s = std::static_pointer_cast<CalendarDetailViewController>(weak.lock())) s->countinueApplying();
        });
    }
    return confirmView_;
}

std::shared_ptr<View> CalendarDetailViewController::makeConfirmCard(const std::string& itemTitle,
                                                                    std::function<void()> onContinue) {
    auto card = std::make_shared<View>(Rect{0, 0, 260, 220});
    card->setBackgroundColor(Color::white(0.95));
    // The picture starts 13 points above the card and is 233 high, so it ends at 220, the card's
    // lower edge.
    auto picture = std::make_shared<ImageView>(Rect{0, -13, 260, 233});
    picture->setImage(Image::named("ios_confirm_small"));
    card->addSubview(picture);
    auto text = std::make_shared<MarkupLabel>(Rect{8, 75, 250, 140});
    text->setTag(22222);
    // The title is escaped because the label reads markup: a "<" in it would otherwise be taken
    // for the start of a tag.
    text->setText(format(
        "<font size=13 color=black>请确认以下信息后继续\n</font><font size=18 color='#86a829'>我要申请\n</font>"
        "<font size=13 color=black>物品名称：%s\n</font><font size=13 color=black>申请该物品可能会产生\n少许运输费用</font>",
        MarkupLabel::escape(itemTitle).c_str()));
    card->addSubview(text);
    auto go = std::make_shared<Button>(Rect{170, 140, 80, 32});
    go->setImage(Image::named("continue_apply_btn"));
    go->setAccessibilityLabel("继续申请");
    // The callback moves into the button's handler, so the card needs no reference to a screen; an
    // empty callback makes the tap do nothing.
    go->addTarget([onContinue = std::move(onContinue)](Control&) { if (onContinue) onContinue(); },
                  ControlEvents::TouchUpInside);
    card->addSubview(go);
    return card;
}

void CalendarDetailViewController::countinueApplying() {
    // The card goes away first, as the member check shows its progress on this screen's view and
    // may lead to another screen.
    PopupContainer::shared()->hide(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    UserModel::sharedUser()->operationAuthorizeWithFinishBlockShowHUDView(
        [weak](bool passed) {
            if (!passed) return;
            // The push is queued on the main queue, and the screen may close before it runs. For
            // that reason the screen and its navigation controller are tested inside the block and
            // not before it.
            dispatch::main([weak] {
                auto self = std::static_pointer_cast<CalendarDetailViewController>(weak.lock());
                if (!self || !self->navigationController()) return;
                self->navigationController()->pushViewController(CalendarApplyReasonVC::initWithDonationItem(self->itemModel),
                                                                 true);
            });
        },
        view());
}

// Despite its name this opens the report form for the activity's text. The key is activityId, not
// the first id of activityArray that the requests use, and the content id stays empty because the
// report is about the whole activity.
void CalendarDetailViewController::reviewUserListButtonAction() {
    auto record = activity();
    if (!record) return;
    auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
    form->type = "ACT_DETAIL";
    form->key = record->activityId;
    form->bconentid = "";
    form->buserid = record->userId.value_or("");
    form->bturename = "发布员";
    form->bcontent = record->story.value_or("");
    form->index = ComplainViewController::kActivityTextIndex;
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

// Called by the pager with the address of the picture being reported. Unlike the text report, it
// sends the activity id as content id too, and the picture's address takes the place of the story
// as the reported content.
void CalendarDetailViewController::reportPicture(const std::string& url) {
    auto record = activity();
    if (!record) return;
    auto form = ComplainViewController::initWithNibName("ComplainViewController", std::nullopt);
    form->type = "DONATION";
    form->key = record->activityId;
    form->bconentid = record->activityId;
    form->buserid = record->userId.value_or("");
    form->bturename = "发布员";
    form->turename = "";
    form->bcontent = url;
    form->index = ComplainViewController::kPictureIndex;
    if (auto* navigation = navigationController()) navigation->pushViewController(form, true);
}

}  // namespace kv

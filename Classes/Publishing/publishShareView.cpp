/*
 * Runs a share form of two pages stacked in one scroll view: the inherited page for photos, title
 * and story, and below it a page for count, deliver place, category and condition. The second page
 * is created once, after the base has made the scroll view, and is placed anew at each layout.
 * While a text is edited, covering buttons lie over both pages. A tap on the done button takes a
 * ticket, tests the fields, copies them into creatingModel and hands the ticket on, so that a
 * second tap meanwhile does nothing.
 */
#include "Publishing/publishShareView.h"

#include "Addresses/ItemAddressModel.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/NetController.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Foundation/WeakCall.h"
#include "Items/ClassifyModel.h"
#include "Items/DonationModel.h"
#include "Publishing/UIViewShareCategory.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

const Color kPageGrey = Color::rgb(238, 238, 238);

// The clear background matters where labels overlap other views: the category heading's frame
// reaches over the right-hand divider line, which an opaque label would hide.
std::shared_ptr<Label> pageText(View& page, const Rect& frame, const std::string& text, double size) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setFont(Font::system(size));
    label->setTextColor(Color::darkGray().withAlpha(0.9));
    label->setBackgroundColor(Color::clear());
    page.addSubview(label);
    return label;
}

}  // namespace

publishShareView::publishShareView(bool forSpecial) : publishShareModle(forSpecial) {
    // A refusal other than the appeal one is told by its title alone.
    failureAlertShowsMessage = false;
}

publishShareView::~publishShareView() {
    // The field is shared and can outlive the form, while its delegate is a plain pointer to the
    // form, so the link is cut here. The field is null when the view never loaded.
    if (goodsTextField) goodsTextField->setDelegate(nullptr);
}

// The order counts: the category sheet must exist before buildSecondPage adds its view, and the
// base must have run before the title field, the scroll view and the first page are used.
void publishShareView::viewDidLoad() {
    tableViewForCategory = UIViewShareCategory::init();
    publishShareModle::viewDidLoad();
    setTitle("发布分享");
    itemTitleTextField->setPlaceholder("输入标题,限50个字符");
    observePublishImageFail();
    buildSecondPage();
    itemTitleTextField->addTarget(weakCall(*this, &publishShareView::titleTextFieldValueChange),
                                  ControlEvents::EditingChanged);
    // Buttons already on the bar are kept together with their own action.
    if (navigationItem()->rightBarButtonItems().empty()) {
        navigationItem()->setRightBarButtonItems(UIViewDraw::lineBarButtonsWithTarget(
            weakCall(*this, &publishShareView::rightBarButtonItemAction), "nav_bar_btn_done", "nav_fliter_line",
            true));
    }
    // The service's categories fill the sheet, never the condition picker,
    // whose entries are the degrees of wear. This form has no channel: the
    // service answers with the categories of all channels.
    std::weak_ptr<ViewController> weak = weak_from_this();
    ClassifyModel::shared()->getCategoriesFetchTypesWithCurrentView(
        view(), std::nullopt,
        [weak](const std::optional<std::vector<std::shared_ptr<ClassifyModel>>>& list,
               const std::optional<Error>& error) {
            // The answer can arrive after the form has gone; the weak pointer then yields null and
            // nothing is touched.
            auto self = std::dynamic_pointer_cast<publishShareView>(weak.lock());
            if (!self) return;
            if (error) NetController::showAlertForError(*error);
            // A failed fetch shows its alert and still gets here; without a list the sheet is
            // reloaded empty.
            self->tableViewForCategory->categoryTips = list.value_or(std::vector<std::shared_ptr<ClassifyModel>>{});
            self->tableViewForCategory->tableView()->reloadData();
        });
}

void publishShareView::buildSecondPage() {
    // Built here, placed by layoutPages for the size the form is shown at.
    const double w = view()->bounds().width();
    scrollViewPublish->setShowsVerticalScrollIndicator(false);
    // The tip is added after the covering button and would lie above it, so the button is brought
    // to the front again.
    fillInTip_ = pageText(*publishFirstView, Rect{w / 2 - 40, 0, w - 20, 25}, "填完请上拉", 14);
    publishFirstView->bringSubviewToFront(fullScreenButton.get());

    // Zero heights here are placeholders. Once applyLimitView is set, layoutPages uses the lines,
    // the heading, the sheet and the button without testing them, so all of them must be built
    // before this method returns.
    applyLimitView = std::make_shared<View>(Rect{0, 0, w, 0});
    applyLimitView->setBackgroundColor(kPageGrey);
    View& page = *applyLimitView;
    pageText(page, Rect{w / 2 - 70, 10, w - 20, 25}, "往下滑动查看必填信息", 14);

    goodsNumView = formRow(page, 70, "物品数量");
    // Centred vertically in its row: in a row 36 high, y is (36 - 30) / 2 = 3. Starting at 85 and
    // being 90 narrower than the row leaves 5 at the right edge.
    goodsTextField = std::make_shared<TextField>(
        Rect{85, (goodsNumView->frame().height() - 30) / 2, goodsNumView->frame().width() - 90, 30});
    goodsTextField->setText("1");
    goodsTextField->setPlaceholder("请输入物品数量");
    goodsTextField->setKeyboardType(KeyboardType::NumberPad);
    goodsTextField->setTextAlignment(TextAlignment::Center);
    goodsTextField->setDelegate(this);
    goodsNumView->addSubview(goodsTextField);

    deliverGoodsView = formRow(page, 110, "发货地址");
    addressButton = std::make_shared<Button>(
        Rect{80, 0, deliverGoodsView->frame().width() - 80, deliverGoodsView->frame().height()});
    addressButton->setTitle("选择省市");
    addressButton->setTitleColor(Color::black());
    addressButton->titleLabel()->setFont(Font::system(18));
    addressButton->addTarget(weakCall(*this, &publishShareView::selectingDeliverAddress), ControlEvents::TouchUpInside);
    deliverGoodsView->addSubview(addressButton);

    devicePercentView = formRow(page, 150, "新旧程度");
    percentText = std::make_shared<Label>(
        Rect{85, (devicePercentView->frame().height() - 30) / 2, devicePercentView->frame().width() - 90, 30});
    percentText->setText(kPickConditionText);
    percentText->setTextAlignment(TextAlignment::Center);
    percentText->setBackgroundColor(Color::clear());
    devicePercentView->addSubview(percentText);
    devicePercentView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
        weakCall(*this, &publishShareView::popupTagSelectViewPercent)));

    for (auto& line : kindLines_) {
        line = std::make_shared<View>(Rect{0, 0, (w - 20) / 3, 1});
        line->setBackgroundColor(Color::darkGray().withAlpha(0.5));
        page.addSubview(line);
    }
    kindHeader_ = pageText(page, Rect{w / 2 - 30, 0, w - 20, 25}, "选择种类", 16);
    page.addSubview(tableViewForCategory->view());

    // Hidden until editing starts, since it spans the whole page once laid out and would take the
    // taps meant for the rows and the sheet.
    fullScreenButtonNext = std::make_shared<Button>(Rect{0, 0, w, 0});
    fullScreenButtonNext->setBackgroundColor(Color::clear());
    fullScreenButtonNext->setHidden(true);
    fullScreenButtonNext->addTarget(weakCall(*this, &publishShareView::fullScreenButtonActionNext),
                                    ControlEvents::TouchUpInside);
    hideWhenTypingEnds(fullScreenButtonNext);
    page.addSubview(fullScreenButtonNext);
    scrollViewPublish->addSubview(applyLimitView);
}

void publishShareView::layoutPages(Size size) {
    publishShareModle::layoutPages(size);
    // A layout can come before the second page is built; the base part is then all there is to
    // place.
    if (!applyLimitView) return;
    const double w = size.width, h = size.height;
    // The content is two views high and the second page starts at y = h, so scrolling by one view
    // height shows it exactly.
    scrollViewPublish->setContentSize({w, h * 2});
    fillInTip_->setFrame(Rect{w / 2 - 40, h - 120, w - 20, 25});
    applyLimitView->setFrame(Rect{0, h, w, h});
    // At 320 x 568 each line is 100 wide: the left runs from 10 to 110, the right from 300 / 1.4 -
    // 5, about 209, to 309, both at y of about 237. The heading starts between them at x = 130,
    // and the sheet spans y from about 258 to 447.
    const double lineWidth = (w - 20) / 3;
    kindLines_[0]->setFrame(Rect{10, h / 2.4, lineWidth, 1});
    kindLines_[1]->setFrame(Rect{(w - 20) / 1.4 - 5, h / 2.4, lineWidth, 1});
    kindHeader_->setFrame(Rect{w / 2 - 30, h / 2.4 - 12, w - 20, 25});
    tableViewForCategory->view()->setFrame(Rect{10, h / 2.2, w - 20, h / 3});
    fullScreenButtonNext->setFrame(Rect{0, 0, w, h});
}

// --- Covering buttons ---------------------------------------------------------------------------

void publishShareView::setFullScreenButtonShowUp() {
    publishShareModle::setFullScreenButtonShowUp();
    // The first page can ask for its cover before the second page exists.
    if (!fullScreenButtonNext) return;
    fullScreenButtonNext->setHidden(false);
    // The order of these two calls matters: the button goes above everything on the page, then the
    // count row above the button, so the count field can still be tapped while the other rows are
    // covered.
    applyLimitView->bringSubviewToFront(fullScreenButtonNext.get());
    applyLimitView->bringSubviewToFront(goodsNumView.get());
}

void publishShareView::setFullScreenButtonHidden() {
    publishShareModle::setFullScreenButtonHidden();
    if (fullScreenButtonNext) fullScreenButtonNext->setHidden(true);
}

void publishShareView::fullScreenButtonActionNext() {
    view()->endEditing(true);
    setFullScreenButtonHidden();
    // Stays on the second page, whose top is one view height down.
    scrollViewPublish->setContentOffset({0, view()->bounds().height()}, true);
}

void publishShareView::textFieldDidBeginEditing(TextField&) { setFullScreenButtonShowUp(); }

// Serves the title and the count field alike and replaces the base's handling; the title is kept
// by the EditingChanged target instead.
void publishShareView::textFieldDidEndEditing(TextField&) { setFullScreenButtonHidden(); }

bool publishShareView::textViewShouldBeginEditing(TextView&) {
    setFullScreenButtonShowUp();
    // A screen exactly 568 high stays at the top; any other height scrolls the page up by 90 to
    // make room for the story.
    scrollViewPublish->setContentOffset({0, Screen::bounds().height() == 568 ? 0.0 : 90.0}, true);
    return true;
}

// --- Publishing ----------------------------------------------------------------------------------

std::optional<std::string> publishShareView::firstFailedFormTest() const {
    // Tests run in a fixed order and only the first failure is told. Passing this one guarantees
    // an address model, which rightBarButtonItemAction then reads without a null test.
    if (!creatingModel->addressModel || creatingModel->addressModel->cityName.empty())
        return "您还没有设置发货地址呢";
    if (goodsTextField->text().empty()) return "您还没有设置物品数量呢";
    // The add-photo entry isn't counted, so a list holding only that entry is refused.
    if (photoCount() == 0) return "您还没有设置物品图片呢";
    return std::nullopt;
}

void publishShareView::rightBarButtonItemAction() {
    // No ticket means a publish is still pending. The ticket is handed on only after all tests
    // have passed.
    auto ticket = publishGuard.begin();
    if (!ticket) return;
    view()->endEditing(true);
    if (auto tip = firstFailedFormTest()) {
        Tool::showTipsOnViewWithText(*tip);
        return;
    }
    auto& item = *creatingModel;
    item.cityId = item.addressModel->cityId;
    item.cityName = item.addressModel->cityName;
    item.donationCount = goodsTextField->text();
    if (!fillModelWithTips(true)) return;
    submitShare(*ticket);
}

// Writes the typed title and story into the item before testing them, so a refused form still
// leaves them there. With showTips false the answer is the same but nothing is shown.
bool publishShareView::fillModelWithTips(bool showTips) {
    auto& item = *creatingModel;
    item.title = itemTitleTextField->text();
    item.story = itemStoryTextView->text();
    item.itemLabelText = std::string();
    // The address takes the user's own position, not that of the picked region. The null test lets
    // the item be filled before a deliver place is chosen.
    if (item.addressModel) {
        const auto where = GlobalDataManager::shared()->userCoordinate();
        item.addressModel->coordinate = {where.latitude, where.longitude};
    }
    if (auto tip = titleAndStoryTip(kStoryMinLength, kStoryMaxLength, "标题长度不能超过20字字符",
                                    "分享故事长度在10到500字之间哦！")) {
        if (showTips) Tool::showTipsOnViewWithText(*tip);
        return false;
    }
    // Done only once the texts have passed, so a refused form keeps its add-photo entry.
    takeOutAddPhotoEntry();
    return true;
}

void publishShareView::shareDontionToOtherPerson(InFlightGuard::Ticket ticket) {
    // Moving the ticket along keeps the guard held until the publish ends, not just until this
    // call returns.
    publishCreatingModel(std::move(ticket), &DonationModel::publishFinish, shareSuccessDonationVC::kShareText, false);
}

}  // namespace kv

/*
 * Builds and submits the second page of a share form in three forms chosen by publicType: ordinary
 * share, auction and feedback. viewDidLoad lets the base class set up the first page, loadViewdata
 * adds the second below it, and layoutPages places both for the current size. A tap on the publish
 * button takes a ticket from publishGuard, and that ticket travels with the request. Shares are
 * checked, copied into creatingModel and published through the base class; feedback uploads its
 * photos and then posts itself. publicType must be set before the view loads, because it decides
 * which rows exist.
 */
#include "Publishing/publishShareViewController.h"

#include <algorithm>

#include "Addresses/ItemAddressModel.h"
#include "Foundation/ApiTypes.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/ImageModel.h"
#include "Foundation/NetConnection.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/WeakCall.h"
#include "Items/ClassifyModel.h"
#include "Items/DonationModel.h"
#include "Items/ItemImageModel.h"
#include "Publishing/ItemTagSelectViewController.h"
#include "Publishing/UIViewShareCategory.h"
#include "Publishing/shareSuccessDonationVC.h"
#include "Shell/UserModel.h"
#include "foundation/RunLoop.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TypingEnd.h"
#include "ui/Toast.h"

namespace kv {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
const Color kNoteColour = Color::rgb(162, 162, 162);
// Tags 700, 701 and 702 mark the day buttons; subtracting this base gives the index into kDays.
constexpr long kFirstDayTag = 700;
// Kept as text since the chosen entry goes unchanged into the model's auctionDays.
constexpr const char* kDays[] = {"3", "5", "7"};

// An exact match: just a screen of 568 points gets the 5-point row shift in loadViewdata and the
// 2.8 divisor in layoutPages, while other heights take the second set of values.
bool tallScreen() { return Screen::bounds().height() == 568; }

// Adds a grey hint of at most two lines and hands the label back, so that a caller whose hint must
// follow the page height can keep it and move it later. rulesNote_ is kept that way; the hint
// under the auction row stays where it was put.
std::shared_ptr<Label> note(View& page, const Rect& frame, const std::string& text) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setNumberOfLines(2);
    label->setFont(Font::named(kFontName, 11));
    label->setTextColor(kNoteColour);
    page.addSubview(label);
    return label;
}

}  // namespace

std::shared_ptr<publishShareViewController> publishShareViewController::init() {
    return std::make_shared<publishShareViewController>();
}

// The text fields are shared objects that could outlive the form, and a delegate is a plain
// pointer to it, so the link is cut here. The checks matter because loadViewdata builds neither
// field for feedback and no auctionTextField for an ordinary share, and may not have run at all.
publishShareViewController::~publishShareViewController() {
    if (goodsTextField) goodsTextField->setDelegate(nullptr);
    if (auctionTextField) auctionTextField->setDelegate(nullptr);
}

std::string publishShareViewController::storyPlaceholderText() const {
    return feedback() ? "描述:反馈信息,限300字符" : kStoryPlaceholder;
}

// Builds the category sheet on first use and keeps it. The kind of sheet follows publicType at
// that moment, so a later change of publicType would not swap it.
const std::shared_ptr<UIViewShareCategory>& publishShareViewController::tableViewForCategory() {
    if (!tableViewForCategory_) {
        tableViewForCategory_ = feedback()  ? UIViewShareCategory::initWIthFeedBack()
                                : auction() ? UIViewShareCategory::initWithAuction()
                                            : UIViewShareCategory::init();
    }
    return tableViewForCategory_;
}

void publishShareViewController::viewDidLoad() {
    // Rows move up by this much in an auction to make room for the expected-bean row; loadViewdata
    // subtracts it, so it has to be set before that runs.
    auctionWide = auction() ? 20 : 0;
    // Comes before loadViewdata, which hangs its views into the scrollViewPublish of the base
    // class.
    publishShareModle::viewDidLoad();
    setTitle(channelName);
    observePublishImageFail();
    loadViewdata();
    itemTitleTextField->addTarget(weakCall(*this, &publishShareViewController::titleTextFieldValueChange),
                                  ControlEvents::EditingChanged);
    // Feedback replaces the channel name as title and stops here: its sheet comes from
    // initWIthFeedBack, so no channel categories are fetched and no auction strip follows.
    if (feedback()) {
        setTitle("反馈信息");
        itemStoryTextPlaceholder->setText("描述:反馈信息,限300字符");
        return;
    }
    // The reply may come after the form is closed, so the callback holds a weak pointer and gives
    // up when the form is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    ClassifyModel::shared()->getCategoriesFetchTypesWithCurrentView(
        view(), channelIdPublish,
        [weak](const std::optional<std::vector<std::shared_ptr<ClassifyModel>>>& list,
               const std::optional<Error>& error) {
            auto self = std::dynamic_pointer_cast<publishShareViewController>(weak.lock());
            if (!self) return;
            // An error is shown but does not end the callback: without a list the table is hidden
            // and the categories are emptied, and the placing of the sheet and the auction strip
            // still follow.
            if (error) NetController::showAlertForError(*error);
            auto& sheet = self->tableViewForCategory();
            sheet->tableView()->setHidden(!list || list->empty());
            sheet->categoryTips = list.value_or(std::vector<std::shared_ptr<ClassifyModel>>{});
            sheet->tableView()->reloadData();
            // The number of categories is known just now and decides how much height the buttons
            // need, so the sheet is placed again.
            self->placeCategorySheet();
            if (self->auction()) self->addAuctionDayStrip();
        });
}

// The rows get their final places here, while the header, sheet, rules note and publish button are
// moved later. Views added later lie on top of earlier ones, so the order of the addSubview calls
// is part of the layout.
void publishShareViewController::loadViewdata() {
    // Built here, placed by layoutPages for the size the form is shown at.
    const double width = view()->bounds().width();
    pageTipLabel = std::make_shared<Label>(Rect{0, 0, width, 25});
    pageTipLabel->setText("上拉填写更多内容");
    pageTipLabel->setFont(Font::named(kFontName, 14));
    pageTipLabel->setTextColor(Color::darkGray().withAlpha(0.9));
    pageTipLabel->setTextAlignment(TextAlignment::Center);
    scrollViewPublish->addSubview(pageTipLabel);
    scrollViewPublish->setShowsVerticalScrollIndicator(false);

    auto& sheet = tableViewForCategory();
    sheet->tableView()->setSeparatorStyle(TableViewSeparatorStyle::None);
    applyLimitView = std::make_shared<View>(Rect{0, 0, width, 0});
    applyLimitView->setBackgroundColor(Color::rgb(245, 240, 235));
    View& page = *applyLimitView;

    // None of these rows is built for feedback, so code that reads the count, condition or address
    // controls has to run for shares only.
    if (!feedback()) {
        const double shift = tallScreen() ? 5 : 0;
        // Rows stand 40 points apart. On a 568-point screen an ordinary share puts them at 55, 95
        // and 135; an auction subtracts 20 and gets 35, 75 and 115, so the expected-bean row at
        // 155 continues the same spacing.
        goodsNumView = formRow(page, 50 + shift - auctionWide, "数量");
        goodsTextField = std::make_shared<TextField>(Rect{85, 0, goodsNumView->frame().width() - 90,
                                                          goodsNumView->frame().height()});
        goodsTextField->setText("1");
        goodsTextField->setPlaceholder("请输入物品数量");
        goodsTextField->setKeyboardType(KeyboardType::NumberPad);
        goodsTextField->setTextAlignment(TextAlignment::Center);
        // Switched off, the field takes no typing, so the member cannot replace the preset 1.
        goodsTextField->setEnabled(false);
        goodsNumView->addSubview(goodsTextField);

        devicePercentView = formRow(page, 90 + shift - auctionWide, "新旧程度");
        percentText = std::make_shared<Label>(Rect{85, 0, devicePercentView->frame().width() - 90,
                                                   devicePercentView->frame().height()});
        // This prompt doubles as the mark for "nothing chosen": firstFailedFormTest compares the
        // label with the same constant, so both places must use it.
        percentText->setText(kPickConditionText);
        percentText->setFont(Font::named(kFontName, 14));
        percentText->setTextAlignment(TextAlignment::Center);
        devicePercentView->addSubview(percentText);
        devicePercentView->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(
            weakCall(*this, &publishShareViewController::popupTagSelectViewPercent)));

        deliverGoodsView = formRow(page, 130 + shift - auctionWide, "发货地");
        addressButton = std::make_shared<Button>(Rect{85, 0, deliverGoodsView->frame().width() - 90,
                                                      deliverGoodsView->frame().height()});
        addressButton->setTitle("选择省市");
        addressButton->setTitleColor(Color::black());
        addressButton->titleLabel()->setFont(Font::named(kFontName, 14));
        addressButton->addTarget(weakCall(*this, &publishShareViewController::selectingDeliverAddress),
                                 ControlEvents::TouchUpInside);
        deliverGoodsView->addSubview(addressButton);

        if (auction()) {
            auctionView = formRow(page, 150 + shift, "预期豆值");
            auctionTextField = std::make_shared<TextField>(Rect{85, 0, auctionView->frame().width() - 90,
                                                                auctionView->frame().height()});
            auctionTextField->setPlaceholder("填写估计所需的分享豆");
            auctionTextField->setKeyboardType(KeyboardType::NumberPad);
            auctionTextField->setTextAlignment(TextAlignment::Center);
            // Editing this field calls textFieldDidBeginEditing on the form, which raises the
            // covering buttons.
            auctionTextField->setDelegate(this);
            auctionView->addSubview(auctionTextField);
            note(page, Rect{10, auctionView->frame().maxY() + 8, width - 20, 30},
                 "请填写一个预期豆值,竞拍过程中愿意付出最接近预期豆值的用户将赢得此次竞拍,获得你的物品。");
        }
    }
    categoryHeader_ = std::make_shared<Label>(Rect{0, 0, width, 20});
    categoryHeader_->setText("选择类目");
    categoryHeader_->setFont(Font::named(kFontName, 14));
    categoryHeader_->setTextColor(Color::black().withAlpha(0.9));
    categoryHeader_->setTextAlignment(TextAlignment::Center);
    categoryHeader_->setBackgroundColor(Color::clear());
    for (auto& line : categoryLines_) {
        line = std::make_shared<View>(Rect{10, 0, width - 20, 0.5});
        line->setBackgroundColor(Color::lightGray());
        page.addSubview(line);
    }
    page.addSubview(categoryHeader_);
    page.addSubview(sheet->view());
    // Added after the sheet, whose page-coloured view reaches down behind it.
    if (auction()) rulesNote_ = note(page, Rect{10, 0, width - 20, 30}, "发布前请先阅读《竞拍分享规则》,发布成功则默认为同意遵守规则。");

    submitBtnShare = std::make_shared<Button>(Rect{10, 0, width - 20, 30});
    submitBtnShare->setBackgroundImage(Image::named("Img_publishShare"));
    submitBtnShare->setBackgroundColor(Color::rgb(232, 58, 22));
    submitBtnShare->setTitle("     发     布      ");
    submitBtnShare->setTitleColor(Color::white());
    submitBtnShare->addTarget(weakCall(*this, &publishShareViewController::rightBarButtonItemAction),
                              ControlEvents::TouchUpInside);
    // An invisible button over the whole page. It is added last and stays hidden until typing
    // starts, when it catches the tap that ends typing.
    fullScreenButtonNext = std::make_shared<Button>(Rect{0, 0, width, 0});
    fullScreenButtonNext->setBackgroundColor(Color::clear());
    fullScreenButtonNext->setHidden(true);
    fullScreenButtonNext->addTarget(weakCall(*this, &publishShareViewController::fullScreenButtonNextAction),
                                    ControlEvents::TouchUpInside);
    hideWhenTypingEnds(fullScreenButtonNext);
    page.addSubview(submitBtnShare);
    page.addSubview(fullScreenButtonNext);
    scrollViewPublish->addSubview(applyLimitView);
}

// Places everything that depends on the size. The two pages are stacked in one scroll view of
// double height: with a height of 504 the second page starts at y 504 of 1008.
void publishShareViewController::layoutPages(Size size) {
    publishShareModle::layoutPages(size);
    // A layout asked for before loadViewdata has run finds no second page to place.
    if (!applyLimitView) return;
    const double width = size.width, height = size.height;
    // Set before placePageTip, which takes half the content height as the start of the second
    // page.
    scrollViewPublish->setContentSize({width, height * 2});
    placePageTip();
    applyLimitView->setFrame(Rect{0, height, width, height});
    // Feedback has no rows above the header and keeps 50. For shares, a page height of 504 on a
    // 568-point screen gives 504 / 2.8 = 180, or 240 in an auction, where the extra 60 makes room
    // for the bean row and its hint. A height of 416 on another screen gives 416 / 2.6 - 5 = 155.
    double headerTop = 50;
    if (!feedback()) {
        headerTop = tallScreen() ? height / 2.8 : height / 2.6 - 5;
        if (auction()) headerTop += 60;
    }
    categoryHeader_->setFrame(Rect{0, headerTop, width, 20});
    categoryLines_[0]->setFrame(Rect{10, headerTop, width - 20, 0.5});
    categoryLines_[1]->setFrame(Rect{10, headerTop + 20, width - 20, 0.5});
    if (rulesNote_) rulesNote_->setFrame(Rect{10, height - 125, width - 20, 30});
    submitBtnShare->setFrame(Rect{10, height - 95, width - 20, 30});
    fullScreenButtonNext->setFrame(Rect{0, 0, width, height});
    // Comes last because it reads the new frames of the header, the rules note and the publish
    // button.
    placeCategorySheet();
}

// Runs on each layout and again once the categories have arrived. It starts from the remembered
// first frame and table height, not from the current ones, so repeated calls do not push the sheet
// further up. Feedback leaves the sheet where it placed itself.
void publishShareViewController::placeCategorySheet() {
    if (feedback() || !categoryHeader_) return;
    auto& sheet = *tableViewForCategory();
    if (!sheetFrame_) sheetFrame_ = sheet.view()->frame();
    if (!sheetTableHeight_) sheetTableHeight_ = sheet.tableView()->frame().height();
    // The sheet keeps its own place while its buttons fit there. The service
    // decides how many categories there are: more lines move it up towards
    // the header and let it reach down to the rules note (or the band), and
    // what still does not fit scrolls inside it.
    const double limit = (rulesNote_ ? rulesNote_->frame().minY() : submitBtnShare->frame().minY()) - 2;
    const double top = categoryHeader_->frame().maxY() + 2;
    const double buttons = UIViewShareCategory::buttonsHeightForCount(sheet.categoryTips.size());
    Rect frame = *sheetFrame_;
    double tableHeight = *sheetTableHeight_;
    // Example with the header ending at 200, the limit at 407 and a sheet at 220 with a table of
    // 150. Buttons of 140 end at 360, before 370, and nothing changes. Buttons of 180 end at 400,
    // so the sheet stays at 220 and its height becomes 187. Buttons of 240 would have to start at
    // 167, but the bound of 202 holds and leaves 205 points to scroll in.
    if (frame.minY() + buttons > std::min(limit, frame.minY() + tableHeight)) {
        frame.origin.y = std::max(top, std::min(frame.minY(), limit - buttons));
        // Uses the start chosen on the line above, so the two cannot be swapped. The max keeps the
        // height from going negative when that start already lies below the limit.
        frame.size.height = std::max(0.0, limit - frame.minY());
        tableHeight = frame.height();
    }
    sheet.view()->setFrame(frame);
    Rect table = sheet.tableView()->frame();
    table.size.height = tableHeight;
    sheet.tableView()->setFrame(table);
}

// Puts the choice of days on the first page, right under the block that holds the story. The test
// on the first button makes a second call do nothing.
void publishShareViewController::addAuctionDayStrip() {
    if (dayButtons_[0]) return;
    const double top = itemStoryTextView->superview()->frame().maxY();
    auto strip = std::make_shared<View>(Rect{0, top, 320, 90});
    auto label = std::make_shared<Label>(Rect{10, 10, 300, 30});
    label->setText("选择竞拍天数");
    label->setFont(Font::boldSystem(15));
    label->setTextColor(Color::rgb(115, 115, 115));
    strip->addSubview(label);
    for (int i = 0; i < 3; ++i) {
        // Buttons of 106 points at steps of 107 start at 0, 107 and 214, which fills the 320-point
        // strip with one-point gaps.
        auto button = std::make_shared<Button>(Rect{107.0 * i, 45, 106, 40});
        button->setTitle(std::string(kDays[i]) + "天");
        button->setTag(kFirstDayTag + i);
        button->titleLabel()->setFont(Font::named(kFontName, 16));
        button->setTitleColor(Color::rgb(170, 170, 170));
        button->setTitleColor(Color::white(), ControlState::Selected);
        button->setBackgroundColor(Color::white());
        // The button's own action holds a plain pointer to it, as a shared one would keep the
        // button alive through itself. It is used only after the form has been locked, and the
        // form's dayButtons_ keeps the button alive.
        Button* raw = button.get();
        std::weak_ptr<ViewController> weak = weak_from_this();
        button->addTarget(
            [weak, raw](Control&) {
                if (auto self = std::dynamic_pointer_cast<publishShareViewController>(weak.lock()))
                    self->selectAuctionDay(*raw);
            },
            ControlEvents::TouchUpInside);
        strip->addSubview(button);
        dayButtons_[i] = button;
    }
    publishFirstView->addSubview(strip);
}

// --- Covering buttons and page tip ------------------------------------------------------

void publishShareViewController::setFullScreenButtonShowUp() {
    publishShareModle::setFullScreenButtonShowUp();
    // The base class can raise its own cover before this page has one.
    if (!fullScreenButtonNext) return;
    fullScreenButtonNext->setHidden(false);
    applyLimitView->bringSubviewToFront(fullScreenButtonNext.get());
    // The auction row goes above the cover again, so its field can still be touched while a tap
    // beside it ends typing.
    if (auctionView) applyLimitView->bringSubviewToFront(auctionView.get());
}

void publishShareViewController::setFullScreenButtonHidden() {
    publishShareModle::setFullScreenButtonHidden();
    if (fullScreenButtonNext) fullScreenButtonNext->setHidden(true);
}

// Ends typing, takes the covers away and scrolls to the top of the second page, whose y equals the
// view height.
void publishShareViewController::fullScreenButtonNextAction() {
    view()->endEditing(true);
    setFullScreenButtonHidden();
    scrollViewPublish->setContentOffset({0, view()->bounds().height()}, true);
}

void publishShareViewController::textFieldDidBeginEditing(TextField& field) {
    (void)field;
    setFullScreenButtonShowUp();
}

void publishShareViewController::scrollViewDidScroll(ScrollView& scrollView) {
    if (&scrollView != scrollViewPublish.get()) return;
    placePageTip();
}

void publishShareViewController::placePageTip() {
    if (!pageTipLabel) return;
    const double offset = scrollViewPublish->contentOffset().y;
    const double height = view()->bounds().height(), width = view()->bounds().width();
    // With a view height of 504 and a content height of 1008, an offset of 300 puts the tip at y
    // 514, ten points into the second page. Offsets up to 180, and from 504 on, put it at 404,
    // near the bottom of the first page.
    if (offset > 180 && offset < scrollViewPublish->contentSize().height / 2) {
        pageTipLabel->setFrame(Rect{0, height + 10, width, 25});
        pageTipLabel->setText("往下滑动查看必填信息");
    } else {
        pageTipLabel->setFrame(Rect{0, height - 100, width, 25});
        pageTipLabel->setText("上拉填写更多内容");
    }
}

// --- Choices -------------------------------------------------------------------------------

void publishShareViewController::selectAuctionDay(Button& button) {
    // All buttons are cleared before the tapped one is marked, so at most one day is selected.
    for (const auto& day : dayButtons_) {
        if (!day) continue;
        day->setSelected(false);
        day->setBackgroundColor(Color::white());
    }
    button.setSelected(true);
    button.setBackgroundColor(Color::rgb(232, 58, 22));
    // A tag of 702 gives index 2 and stores "7"; a tag outside the range leaves the earlier choice
    // alone.
    const long index = button.tag() - kFirstDayTag;
    if (index >= 0 && index < 3) auctionDaySelect = kDays[index];
}

// --- Publishing ----------------------------------------------------------------------------

std::optional<std::string> publishShareViewController::firstFailedFormTest() const {
    // The tests run in a fixed order and the first miss is the one reported. They read the count
    // and condition controls without a null check, so this must not be called for feedback.
    if (photoCount() == 0) return "您还没有上传图片呢";
    if (goodsTextField->text().empty()) return "您还没有设置物品数量呢";
    if (percentText->text() == kPickConditionText) return "您还没有设置新旧程度呢";
    if (!creatingModel->addressModel || creatingModel->addressModel->cityName.empty())
        return "您还没有设置发货地址呢";
    // Reads the member instead of calling tableViewForCategory(), which is not const and would
    // build a sheet; no sheet counts as no choice.
    if (!tableViewForCategory_ || tableViewForCategory_->selectedTitle().empty()) return "您还没有选择类目呢";
    // auction() has to stand first, since auctionTextField is built for auctions alone.
    if (auction() && auctionTextField->text().empty()) return "您还没有填写预期豆值";
    if (auction() && auctionDaySelect.empty()) return "您还没有选择竞拍天数";
    return std::nullopt;
}

void publishShareViewController::rightBarButtonItemAction() {
    // The button comes back after a second, but a publish still on its way takes no second tap.
    auto ticket = publishGuard.begin();
    // The tap ends here before the button or the keyboard is touched.
    if (!ticket) return;
    submitBtnShare->setEnabled(false);
    view()->endEditing(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    RunLoop::main().performAfter(1.0, [weak] {
        if (auto self = std::dynamic_pointer_cast<publishShareViewController>(weak.lock()))
            self->submitBtnShare->setEnabled(true);
    });
    // Feedback has to branch off before the form test, which reads controls built for shares only.
    if (feedback()) {
        publicFeedBackSubmit(*ticket);
        return;
    }
    if (auto tip = firstFailedFormTest()) {
        Tool::showTipsOnViewWithText(*tip);
        return;
    }
    // firstFailedFormTest has already refused a missing addressModel, so it is read here without a
    // check. The fields are written anew on each try, so values from a refused attempt are
    // replaced by the next.
    auto& item = *creatingModel;
    item.cityId = item.addressModel->cityId;
    item.cityName = item.addressModel->cityName;
    item.donationCount = goodsTextField->text();
    item.shareType = stringSharedType;
    item.degree = percentText->text();
    item.channelId = channelIdPublish;
    item.sectionCode = setionCodePublish;
    if (auction()) {
        item.auctionDays = auctionDaySelect;
        item.auctionPrice = auctionTextField->text();
    }
    if (!fillModelWithTips(true)) return;
    submitShare(*ticket);
}

// Copies title, story and category into the model even when the check then fails. With showTips
// false the caller gets the same answer without a message on screen.
bool publishShareViewController::fillModelWithTips(bool showTips) {
    auto& item = *creatingModel;
    item.title = itemTitleTextField->text();
    item.story = itemStoryTextView->text();
    item.itemLabelText = tableViewForCategory_ ? tableViewForCategory_->selectedTitle() : std::string();
    if (item.addressModel) {
        const auto where = GlobalDataManager::shared()->userCoordinate();
        item.addressModel->coordinate = {where.latitude, where.longitude};
    }
    const auto tip = titleAndStoryTip(kStoryMinLength, kStoryMaxLength, "标题长度不能超过20字符", "描述长度在10到300字之间哦！");
    if (tip) {
        if (showTips) Tool::showTipsOnViewWithText(*tip);
        return false;
    }
    // Done only once the checks have passed, because a refused form stays in use with its photo
    // strip as it is.
    takeOutAddPhotoEntry();
    return true;
}

void publishShareViewController::submitShare(InFlightGuard::Ticket ticket) {
    shareDontionToOtherPerson(std::move(ticket));
}

// Auctions and ordinary shares take the same route from here: days and price are already in the
// model, and just the text for the success page differs.
void publishShareViewController::shareDontionToOtherPerson(InFlightGuard::Ticket ticket) {
    publishCreatingModel(std::move(ticket), &DonationModel::publishDonation_Finish,
                         auction() ? shareSuccessDonationVC::kAuctionText : shareSuccessDonationVC::kShareText, false);
}

// Tests only that title, text and type are present, in that order, with no length limit. Photos
// are optional: with some, the post waits until the upload has named them; with none, it goes out
// at once.
void publishShareViewController::publicFeedBackSubmit(InFlightGuard::Ticket ticket) {
    auto& item = *creatingModel;
    item.title = itemTitleTextField->text();
    item.story = itemStoryTextView->text();
    const std::string type = tableViewForCategory()->selectedTitle();
    // The story was assigned just above, so the optional holds a value and may be read through the
    // arrow.
    const char* tip = item.title.empty()   ? "您还没有添加反馈标题呢"
                      : item.story->empty() ? "您还没有添加反馈信息呢"
                      : type.empty()        ? "您还没有设置反馈分类呢"
                                            : nullptr;
    if (tip) {
        Toast::show(*view(), tip, 1.5);
        return;
    }
    takeOutAddPhotoEntry();
    std::vector<UploadItem> uploads;
    for (const auto& entry : item.itemImagesModelArray) {
        // An entry of another type gives null and is skipped. A photo held in memory is sent from
        // there, one without it from its file path.
        auto photo = std::dynamic_pointer_cast<ItemImageModel>(entry);
        if (photo && photo->orignalImage) uploads.emplace_back(photo->orignalImage);
        else if (photo) uploads.push_back(UploadItem::imageFile(photo->imageOrignalPath));
    }
    if (uploads.empty()) {
        postFeedback(std::move(ticket), std::nullopt);
        return;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The callback carries the ticket on to postFeedback, so upload and post count as one attempt.
    // If the form has closed meanwhile, the text is not posted.
    ImageModel::uploadQNImages(std::move(uploads), [weak, ticket](const Value& upload) {
        auto self = std::dynamic_pointer_cast<publishShareViewController>(weak.lock());
        if (!self) return;
        if (!upload.contains("imageURLs")) {
            // Nothing was stored: tell the member rather than send the text alone.
            ticket.failed();
            self->restorePhotoStrip();
            Tool::showTipsOnViewWithText("图片上传失败,请重新发布");
            return;
        }
        std::vector<std::string> names;
        for (const Value& url : upload["imageURLs"].asArray()) names.push_back(url.stringValue());
        self->postFeedback(ticket, join(names, ","));
    });
}

// Sends the feedback itself. Without photos imageUrls holds nothing and imgUrl is left out of the
// request instead of being sent empty.
void publishShareViewController::postFeedback(InFlightGuard::Ticket ticket, const std::optional<std::string>& imageUrls) {
    auto overlay = ProgressOverlay::showAddedTo(*view(), true);
    overlay->setDimBackground(true);
    overlay->setRemoveFromSuperViewOnHide(true);
    auto user = UserModel::sharedUser();
    // The "ticket" sent here belongs to the user and has nothing to do with the InFlightGuard
    // ticket passed in. Absent user values go out as empty text.
    Value parameters = Value::dictionary({{"ticket", user->ticket().value_or("")},
                                          {"userId", user->userId().value_or("")},
                                          {"content", creatingModel->story.value_or("")},
                                          {"title", creatingModel->title},
                                          {"type", tableViewForCategory()->selectedTitle()}});
    if (imageUrls) parameters.set("imgUrl", *imageUrls);
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::Feedback, parameters, [weak, ticket](const std::shared_ptr<NetConnection>& operation, const MappedValue&) {
            // Reported before the form is looked up, so the guard learns the result even when the
            // page has been closed.
            ticket.finish(!operation->error());
            auto self = std::dynamic_pointer_cast<publishShareViewController>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (auto error = operation->error()) {
                // The form stays with everything typed; the member may send again.
                self->restorePhotoStrip();
                SimplifyAlertView::alertWithTitle("提交失败", error->localizedDescription, nullptr, "确定");
                return;
            }
            // The alert may be answered after the form is gone, hence the weak pointer. The page
            // is left from this button, not when the reply arrives.
            std::weak_ptr<ViewController> weakForm = self;
            SimplifyAlertView::alertWithTitle(
                "提交成功", "感谢您的反馈，我们会做的更好！",
                [weakForm](long) {
                    if (auto form = weakForm.lock())
                        if (auto* navigation = form->navigationController())
                            navigation->popViewControllerAnimated(true);
                },
                "确认");
        });
}

}  // namespace kv

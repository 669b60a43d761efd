/*
 * Shows categories as buttons inside a single table row and remembers the one picked. The three
 * creators share make, which sets the mode and then loads and places the view; in feedback mode
 * loading also starts the request for the types, otherwise the owner fills categoryTips.
 * cellForRow builds the grid once and afterwards only refreshes its titles, so a list with more
 * entries needs gridCell_ dropped and the table reloaded. A tap stores its button in selectBtn,
 * and selectedTitle reads the name back from there.
 */
#include "Publishing/UIViewShareCategory.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Foundation/SimplifyAlertView.h"
#include "Items/ClassifyModel.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/TableViewCell.h"

namespace kv {

namespace {
constexpr const char kFontName[] = "FZLTXHJW--GB1-0";
const Color kSheetColour = Color::rgb(245, 240, 235);
const Color kChosenColour = Color::rgb(232, 58, 22);
// Entry i carries tag 100 + i, which is how its button is found again. Starting well above 0 keeps
// the tags apart from views that were never given one.
constexpr long kFirstButtonTag = 100;
// Lines are 40 apart and buttons 35 high, which leaves a gap of 5.
constexpr double kButtonPitch = 40, kButtonHeight = 35;

// True for a height of exactly 568. Every other height, larger ones included, gets the smaller
// sizes.
bool tallScreen() { return Screen::bounds().height() == 568; }
}  // namespace

std::shared_ptr<UIViewShareCategory> UIViewShareCategory::init() { return make(Mode::Plain); }
std::shared_ptr<UIViewShareCategory> UIViewShareCategory::initWithAuction() { return make(Mode::Auction); }
std::shared_ptr<UIViewShareCategory> UIViewShareCategory::initWIthFeedBack() { return make(Mode::FeedBack); }

std::shared_ptr<UIViewShareCategory> UIViewShareCategory::make(Mode mode) {
    auto sheet = std::make_shared<UIViewShareCategory>();
    // The mode must be known before the view loads: loading fetches the feedback types.
    sheet->mode = mode;
    // tableView() takes its height from this flag on first use and viewDidLoad reads it too, so it
    // is set before view() is touched.
    sheet->isFeedBack = mode == Mode::FeedBack;
    const Rect created = sheet->view()->frame();
    const double width = created.width(), height = created.height();
    // For a created view 480 high on a screen that is not 568 high, plain mode gives y = 480 / 2.4
    // = 200 and h = 150, and auction mode 260 and 100. Feedback mode ignores the view's height and
    // starts at 80.
    double y = height / 2.4, h = tallScreen() ? 200 : 150;
    if (mode == Mode::Auction) {
        y += 60;
        h = tallScreen() ? 150 : 100;
    } else if (mode == Mode::FeedBack) {
        y = 80;
        h = tallScreen() ? 250 : 200;
    }
    sheet->view()->setFrame(Rect{10, y, width - 20, h});
    auto& table = sheet->tableView();
    table->setSeparatorStyle(TableViewSeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    sheet->view()->addSubview(table);
    sheet->view()->setBackgroundColor(kSheetColour);
    table->setBackgroundColor(kSheetColour);
    return sheet;
}

void UIViewShareCategory::viewDidLoad() {
    ViewController::viewDidLoad();
    // The answer arrives later, so the reload below first shows the empty cell.
    if (isFeedBack) fetchDataWithFeedBackType();
    tableView()->reloadData();
}

const std::shared_ptr<TableView>& UIViewShareCategory::tableView() {
    // Created at first use, whether that comes from viewDidLoad or from make. The height is 100,
    // or 200 for feedback, plus 50 on a 568 screen.
    if (!tableView_) {
        double h = isFeedBack ? 200 : 100;
        if (tallScreen()) h += 50;
        tableView_ = std::make_shared<TableView>(Rect{0, 0, 300, h}, TableViewStyle::Plain);
        tableView_->setDataSource(this);
        tableView_->setDelegate(this);
    }
    return tableView_;
}

double UIViewShareCategory::rowHeightForCount(std::size_t count) {
    // Integer division counts the full pairs and 50 is added on top: 5 entries give 50 * 2 + 50 =
    // 150, 6 give 200, and none still gives 50.
    return 50.0 * static_cast<double>(count / 2) + 50;
}

double UIViewShareCategory::buttonsHeightForCount(std::size_t count) {
    // The count is unsigned, so without this check count - 1 would wrap round to a huge number.
    if (count == 0) return 0;
    // The last line of n entries is (n - 1) / 2: for 5 as for 6 entries that is 2, giving 40 * 2 +
    // 35 = 115.
    return kButtonPitch * static_cast<double>((count - 1) / 2) + kButtonHeight;
}

double UIViewShareCategory::heightForRow(TableView&, const IndexPath&) { return rowHeightForCount(categoryTips.size()); }

std::shared_ptr<TableViewCell> UIViewShareCategory::cellForRow(TableView& table, const IndexPath&) {
    // This blank cell is not kept in gridCell_, so the real grid can still be built once entries
    // exist.
    if (categoryTips.empty()) return std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell2");
    if (!gridCell_) {
        // The grid is built once, for the entries present now.
        gridCell_ = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Cell");
        gridCell_->setIndentationLevel(2);
        gridCell_->setBackgroundColor(Color::clear());
        gridCell_->setSelectionStyle(TableViewCellSelectionStyle::None);
        for (std::size_t i = 0; i < categoryTips.size(); ++i) {
            // Even entries go to x = 17 and odd ones to x = 157. Entry 3 lands in the second
            // column of the second line, at x = 157, y = 40.
            auto button = std::make_shared<Button>(
                Rect{17 + 140.0 * static_cast<double>(i % 2), kButtonPitch * static_cast<double>(i / 2), 125,
                     kButtonHeight});
            button->setTitleColor(Color::black());
            button->titleLabel()->setFont(Font::named(kFontName, 16));
            button->setTag(kFirstButtonTag + static_cast<long>(i));
            button->layer()->setBorderWidth(0.5);
            button->layer()->setBorderColor(Color::white());
            button->layer()->setCornerRadius(3);
            button->setClipsToBounds(true);
            button->setBackgroundColor(Color::white());
            // The handler belongs to the button, so it holds the button by raw pointer; a shared
            // one would make the button keep itself alive.
            Button* raw = button.get();
            button->addTarget([this, raw](Control&) { btnClick(*raw); }, ControlEvents::TouchUpInside);
            gridCell_->addSubview(button);
        }
    }
    (void)table;
    // Runs on each pass, also for a grid built earlier, so changed names show up. An entry that
    // has no button, because the list grew after the grid was built, is skipped.
    for (std::size_t i = 0; i < categoryTips.size(); ++i) {
        auto button = std::dynamic_pointer_cast<Button>(gridCell_->viewWithTag(kFirstButtonTag + static_cast<long>(i)));
        if (!button) continue;
        gridCell_->bringSubviewToFront(button.get());
        button->setTitle(categoryTips[i]->stuffName.value_or(""));
        // Each button is its category, whichever is chosen.
        button->setItem("category:" + categoryTips[i]->stuffName.value_or(""));
        button->setTitleColor(Color::black());
    }
    return gridCell_;
}

void UIViewShareCategory::btnClick(Button& button) {
    // Shares ownership, so the choice outlives the grid it was made in.
    selectBtn = std::static_pointer_cast<Button>(button.shared_from_this());
    if (gridCell_) {
        // Every button goes back to white and unselected before the tapped one is marked, which
        // keeps the choice to one. Tapping the chosen button again leaves it chosen.
        for (std::size_t i = 0; i < categoryTips.size(); ++i) {
            auto other =
                std::dynamic_pointer_cast<Button>(gridCell_->viewWithTag(kFirstButtonTag + static_cast<long>(i)));
            if (!other) continue;
            other->setBackgroundColor(Color::white());
            other->setSelected(false);
        }
    }
    button.setTitleColor(Color::black(), ControlState::Selected);
    tableView()->reloadData();
    button.setSelected(true);
    button.setTitleColor(Color::white(), ControlState::Selected);
    button.setBackgroundColor(kChosenColour);
}

std::string UIViewShareCategory::selectedTitle() const {
    // The name comes from the button itself, under its normal state, where cellForRow puts it.
    if (!selectBtn) return {};
    return selectBtn->titleForState(ControlState::Normal).value_or("");
}

void UIViewShareCategory::fetchDataWithFeedBackType() {
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::SystemCheck, Value::dictionary({{"type", "FEEDBACK"}}),
        [weak](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto self = std::dynamic_pointer_cast<UIViewShareCategory>(weak.lock());
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            // On an error the list and the grid stay as they were.
            if (auto error = operation->error()) {
                SimplifyAlertView::alertWithTitle("", error->localizedDescription, nullptr, "确定");
                return;
            }
            std::vector<std::shared_ptr<ClassifyModel>> types;
            const Value sc = result.value().valueForKeyPath("res.sc");
            if (sc.isDictionary()) {
                for (const auto& [code, name] : sc.asDictionary()) {
                    // The code is used just for this test. The entry keeps the name alone, so a
                    // chosen type is known by its name.
                    if (code == "m_ugd_addr") continue;
                    auto type = std::make_shared<ClassifyModel>();
                    type->stuffName = name.stringValue();
                    types.push_back(std::move(type));
                }
            }
            // An answer without a dictionary at "res.sc" leaves types empty, which clears the
            // list.
            self->categoryTips = std::move(types);
            // cellForRow builds buttons only while gridCell_ is null, so the old grid has to go
            // before the reload or its number of buttons would stay.
            self->gridCell_.reset();
            self->tableView()->reloadData();
        });
}

}  // namespace kv

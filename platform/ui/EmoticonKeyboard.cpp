/*
 * Builds a paged grid of emoticon buttons for one group at a time, with a row of group tabs, and
 * types into an attached text input. Choosing groups, selecting a tab or changing size all lead to
 * rebuild(), which throws away the key and tab buttons and makes them again from groups_ and the
 * page size. Key handlers carry only an item index and read the group from group_ when they fire,
 * so group_ and the buttons must change together. The input is a raw pointer guarded by a weak
 * reference to its view, so go through textInput() to reach it.
 */
#include "ui/EmoticonKeyboard.h"

#include <algorithm>
#include <cmath>

#include "foundation/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/PageControl.h"
#include "ui/TextInput.h"

namespace kv {

namespace {

constexpr double kPageControlHeight = 20;
constexpr double kMargin = 10;

struct PageGrid {
    long columns = 1;
    long rows = 1;
    long perPage() const { return columns * rows; }
};

// How many whole keys fit, with kMargin free at each side and once in the height. A page of 320 by
// 156 with 42 by 42 keys gives 300 / 42 = 7 columns and 146 / 42 = 3 rows, 21 keys a page. Both
// counts are at least 1, even for a tiny page or a zero key size, so rebuild() can divide by
// perPage().
PageGrid gridFor(Size page, Size key) {
    PageGrid g;
    g.columns = std::max(1L, static_cast<long>(std::floor((page.width - 2 * kMargin) / std::max(1.0, key.width))));
    g.rows = std::max(1L, static_cast<long>(std::floor((page.height - kMargin) / std::max(1.0, key.height))));
    return g;
}

}  // namespace

// Attaching and switching back call shared_from_this(), so a keyboard must be owned by a
// shared_ptr, as the one made here is.
std::shared_ptr<EmoticonKeyboard> EmoticonKeyboard::keyboard() {
    return std::make_shared<EmoticonKeyboard>();
}

EmoticonKeyboard::EmoticonKeyboard() : View(Rect(0, 0, 320, Keyboard::kHeight)) {
    setBackgroundColor(Color::rgb(236, 236, 238));
    pages_ = std::make_shared<ScrollView>();
    pages_->setPagingEnabled(true);
    pages_->setShowsHorizontalScrollIndicator(false);
    pages_->setDelegate(this);
    addSubview(pages_);
    pageControl_ = std::make_shared<PageControl>();
    pageControl_->setCurrentPageIndicatorTintColor(Color::rgb(120, 120, 120));
    addSubview(pageControl_);
    toolbar_ = std::make_shared<View>();
    toolbar_->setBackgroundColor(Color::white());
    addSubview(toolbar_);
    switch_ = std::make_shared<Button>(ButtonType::Custom);
    switch_->setTitle("ABC");
    switch_->setTitleColor(Color::rgb(80, 80, 80));
    switch_->setAccessibilityLabel("键盘");
    switch_->addTarget([this](Control&) { switchToDefaultKeyboard(); }, ControlEvents::TouchUpInside);
    toolbar_->addSubview(switch_);
    backspace_ = std::make_shared<Button>(ButtonType::Custom);
    backspace_->setTitle("⌫");
    backspace_->setTitleColor(Color::rgb(80, 80, 80));
    backspace_->setAccessibilityLabel("删除");
    backspace_->addTarget(
        [this](Control&) {
            if (TextInput* input = textInput()) input->deleteBackward();
        },
        ControlEvents::TouchUpInside);
    toolbar_->addSubview(backspace_);
}

EmoticonKeyboard::~EmoticonKeyboard() {
    // pagesView() hands out shared ownership, so the scroll view can outlive the keyboard and must
    // not keep a pointer to it.
    pages_->setDelegate(nullptr);
}

// Null once the input's view is gone, even though input_ still holds the old address.
TextInput* EmoticonKeyboard::textInput() const {
    return inputOwner_.expired() ? nullptr : input_;
}

void EmoticonKeyboard::setKeyItemGroups(std::vector<EmoticonKeyItemGroup> groups) {
    groups_ = std::move(groups);
    group_ = 0;
    rebuild();
}

void EmoticonKeyboard::setInputButtonImage(ImagePtr image, bool highlighted) {
    // An image replaces the text title; a null image leaves the title as it is.
    if (image) switch_->setTitle("");
    switch_->setImage(std::move(image), highlighted ? ControlState::Highlighted : ControlState::Normal);
}

void EmoticonKeyboard::setBackspaceButtonImage(ImagePtr image, bool highlighted) {
    if (image) backspace_->setTitle("");
    backspace_->setImage(std::move(image), highlighted ? ControlState::Highlighted : ControlState::Normal);
}

void EmoticonKeyboard::setBackgroundImage(ImagePtr image) {
    background_ = std::move(image);
    if (background_) setBackgroundColor(Color::pattern(background_));
}

void EmoticonKeyboard::selectGroup(std::size_t group) {
    // Tapping the tab already shown does nothing, so the reader keeps the current page; a rebuild
    // would go back to the first.
    if (group >= groups_.size() || group == group_) return;
    group_ = group;
    rebuild();
}

long EmoticonKeyboard::currentPage() const {
    const double width = pages_->bounds().width();
    // Rounds to the nearest page: an offset of 200 on pages 320 wide is 0.625, so page 1. Before
    // layout the width may be 0, which counts as page 0.
    return width > 0 ? std::lround(pages_->contentOffset().x / width) : 0;
}

void EmoticonKeyboard::layoutSubviews() {
    View::layoutSubviews();
    const Rect b = bounds();
    const double pagesHeight = b.height() - kToolbarHeight - kPageControlHeight;
    // Must be compared before setFrame() below overwrites the old size.
    const bool resized = pages_->frame().size != Size{b.width(), pagesHeight};
    pages_->setFrame(Rect(0, 0, b.width(), pagesHeight));
    pageControl_->setFrame(Rect(0, pagesHeight, b.width(), kPageControlHeight));
    toolbar_->setFrame(Rect(0, b.height() - kToolbarHeight, b.width(), kToolbarHeight));
    switch_->setFrame(Rect(0, 0, 60, kToolbarHeight));
    backspace_->setFrame(Rect(b.width() - 60, 0, 60, kToolbarHeight));
    for (std::size_t i = 0; i < tabs_.size(); ++i)
        tabs_[i]->setFrame(Rect(60 + 50 * static_cast<double>(i), 0, 50, kToolbarHeight));
    // Key positions depend on the page size, so a new size needs a rebuild. Other layout passes
    // skip it, since it would also scroll back to the first page. laidOut_ forces the first build
    // even if the size happens to match.
    if (resized || !laidOut_) {
        laidOut_ = true;
        rebuild();
    }
}

void EmoticonKeyboard::rebuild() {
    for (auto& key : keys_) key->removeFromSuperview();
    keys_.clear();
    for (auto& tab : tabs_) tab->removeFromSuperview();
    tabs_.clear();
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        auto tab = std::make_shared<Button>(ButtonType::Custom);
        tab->setImage(groups_[g].image);
        if (groups_[g].selectedImage) tab->setImage(groups_[g].selectedImage, ControlState::Selected);
        tab->setSelected(g == group_);
        tab->setBackgroundColor(g == group_ ? Color::rgb(236, 236, 238) : Color::clear());
        tab->addTarget([this, g](Control&) { selectGroup(g); }, ControlEvents::TouchUpInside);
        toolbar_->addSubview(tab);
        // The same place layoutSubviews() gives it, 60 for the switch button and then 50 a tab, so
        // tab 1 starts at 110. It is set here too because a rebuild can happen without a layout
        // pass.
        tab->setFrame(Rect(60 + 50 * static_cast<double>(g), 0, 50, kToolbarHeight));
        tabs_.push_back(tab);
    }
    // With no groups there are no keys to place, and the code below could not index groups_.
    if (group_ >= groups_.size()) {
        pageControl_->setNumberOfPages(0);
        return;
    }
    const EmoticonKeyItemGroup& group = groups_[group_];
    const Size page = pages_->bounds().size;
    const PageGrid grid = gridFor(page, group.keySize);
    const long count = static_cast<long>(group.keyItems.size());
    // Rounds up: with 21 keys a page, 22 keys need (22 + 20) / 21 = 2 pages. An empty group still
    // gets one page.
    const long pageCount = std::max(1L, (count + grid.perPage() - 1) / grid.perPage());
    // Centres the columns: 7 keys of 42 on a page 320 wide leave 26, so 13 on each side.
    const double left = (page.width - static_cast<double>(grid.columns) * group.keySize.width) / 2;
    for (long i = 0; i < count; ++i) {
        // Pages fill row by row, one after another to the right. With 7 by 3 keys, item 23 is slot
        // 2 of page 1, at x = 320 + 13 + 84 = 417 and y = 5.
        const long p = i / grid.perPage();
        const long slot = i % grid.perPage();
        const double x = static_cast<double>(p) * page.width + left +
                         static_cast<double>(slot % grid.columns) * group.keySize.width;
        const double y = kMargin / 2 + static_cast<double>(slot / grid.columns) * group.keySize.height;
        auto key = std::make_shared<Button>(Rect(x, y, group.keySize.width, group.keySize.height), ButtonType::Custom);
        const EmoticonKeyItem& item = group.keyItems[static_cast<std::size_t>(i)];
        key->setImage(item.image);
        key->setAccessibilityLabel(item.textToInput);
        const auto index = static_cast<std::size_t>(i);
        key->addTarget([this, index](Control&) { keyDown(index); }, ControlEvents::TouchDown);
        key->addTarget(
            [this, index](Control&) {
                // The text goes in before keyUp() tells the handler that no key is pressed.
                if (TextInput* input = textInput()) input->insertText(groups_[group_].keyItems[index].textToInput);
                keyUp(index);
            },
            ControlEvents::TouchUpInside);
        key->addTarget([this, index](Control&) { keyUp(index); }, ControlEvents::TouchUpOutside);
        pages_->addSubview(key);
        keys_.push_back(key);
    }
    pages_->setContentSize({page.width * static_cast<double>(pageCount), page.height});
    // Back to the first page, as the previous group may have been scrolled further than this one
    // reaches.
    pages_->setContentOffset({0, 0});
    pageControl_->setNumberOfPages(static_cast<int>(pageCount));
    pageControl_->setCurrentPage(0);
}

void EmoticonKeyboard::keyDown(std::size_t item) {
    // The handler gets pointers into groups_, so it must not keep them past the next
    // setKeyItemGroups().
    if (keyItemGroupPressedKeyCellChanged && group_ < groups_.size())
        keyItemGroupPressedKeyCellChanged(groups_[group_], nullptr, &groups_[group_].keyItems[item]);
}

void EmoticonKeyboard::keyUp(std::size_t item) {
    if (keyItemGroupPressedKeyCellChanged && group_ < groups_.size())
        keyItemGroupPressedKeyCellChanged(groups_[group_], &groups_[group_].keyItems[item], nullptr);
}

// The page dot follows the drag and changes as the scroll passes the middle between two pages.
void EmoticonKeyboard::scrollViewDidScroll(ScrollView&) {
    pageControl_->setCurrentPage(static_cast<int>(currentPage()));
}

// Buttons exist for the shown group only; any other group gives null until selectGroup() shows it.
std::shared_ptr<Button> EmoticonKeyboard::keyButton(std::size_t group, std::size_t item) const {
    if (group != group_ || item >= keys_.size()) return nullptr;
    return keys_[item];
}

void EmoticonKeyboard::attachToTextInput(TextInput& input) {
    input_ = &input;
    // Inputs are views (text fields and text views); the keyboard types into
    // the input only while that view lives.
    auto* owner = dynamic_cast<View*>(&input);
    // An input that is not a view leaves the weak reference empty, and textInput() then returns
    // null.
    inputOwner_ = owner ? owner->weak_from_this() : std::weak_ptr<View>();
    input.setInputView(std::static_pointer_cast<View>(shared_from_this()));
    input.reloadInputViews();
}

void EmoticonKeyboard::switchToDefaultKeyboard() {
    TextInput* input = textInput();
    if (!input) return;
    // The input may hold the last reference to this keyboard; without this one, clearing its input
    // view could destroy the object before the notification is posted.
    std::shared_ptr<View> keep = shared_from_this();
    input_ = nullptr;
    inputOwner_.reset();
    // If the input has been given another input view meanwhile, that one stays; the keyboard only
    // detaches itself and still posts.
    if (input->inputView().get() == this) {
        input->setInputView(nullptr);
        input->reloadInputViews();
    }
    NotificationCenter::defaultCenter().post(kEmoticonsKeyboardDidSwitchToDefaultKeyboardNotification, this);
}

std::shared_ptr<EmoticonKeyboard> EmoticonKeyboard::emoticonsKeyboardOf(const TextInput& input) {
    // The cast gives null both for no input view and for one of another kind.
    return std::dynamic_pointer_cast<EmoticonKeyboard>(input.inputView());
}

}  // namespace kv

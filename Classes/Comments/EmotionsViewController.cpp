/*
 * Builds two emoticon keyboards: a panel of two swipeable pages, and a shared keyboard made once
 * per process. In the panel a key press goes from EmojiFaceView::selected through
 * selectedFacialView to the outer delegate as an insert or a delete. Scrolling updates the page
 * control, and a change of the control scrolls the pages through changePage. The delegates are raw
 * pointers, so whoever sets one must keep it alive or clear it.
 */
#include "Comments/EmotionsViewController.h"

#include "Comments/EmotionsModule.h"
#include "foundation/Singleton.h"
#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/PageControl.h"
#include "ui/Screen.h"

namespace kv {

// --- One page of keys -------------------------------------------------------------

void EmojiFaceView::loadFacialView(int page, Size size) {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 7; ++column) {
            const int j = 7 * row + column;
            // Pages step by 20 although the grid has 21 cells, because the last cell is the delete
            // key. Page 0 shows t = 0 to 19 as faces 101 to 120 with delete at 20; page 1 shows t
            // = 20 to 35 as faces 121 to 136 with delete at 36.
            const int t = 20 * page + j;
            if (t > 36) return;
            auto key = std::make_shared<Button>(Rect{column * size.width, row * size.height, size.width, size.height});
            key->setBackgroundColor(Color::clear());
            if (j == 20 || t == 36) {
                key->setImage(Image::named("dd_emoji_delete"));
                key->setTag(kDeleteTag);
                key->setAccessibilityLabel("delete");
            } else {
                const int face = t + EmotionsModule::kFirstFace;
                key->setImage(Image::named("face" + std::to_string(face)));
                key->setTag(face);
                key->titleLabel()->setFont(Font::named("AppleColorEmoji", 27));
                key->setAccessibilityLabel(EmotionsModule::token(face));
            }
            std::weak_ptr<View> weak = weak_from_this();
            // A raw pointer is enough, as the handler belongs to the key it names; a shared one
            // would make the key own itself.
            Button* raw = key.get();
            key->addTarget(
                [weak, raw](Control&) {
                    if (auto self = std::static_pointer_cast<EmojiFaceView>(weak.lock())) self->selected(*raw);
                },
                ControlEvents::TouchUpInside);
            addSubview(key);
        }
    }
}

void EmojiFaceView::selected(const Button& key) {
    if (!delegate) return;
    // The delete tag lies outside the face numbers, so any other tag can be turned straight into a
    // token.
    if (key.tag() == kDeleteTag)
        delegate->selectedFacialView("delete");
    else
        delegate->selectedFacialView(EmotionsModule::token(static_cast<int>(key.tag())));
}

// --- The panel -------------------------------------------------------------------------

EmotionsViewController::~EmotionsViewController() {
    // The scroll view and the pages are shared objects that may outlive the panel, so their raw
    // pointers back to it are cleared.
    if (scrollView) scrollView->setDelegate(nullptr);
    for (auto& page : pages) page->delegate = nullptr;
}

void EmotionsViewController::viewDidLoad() {
    const double width = Screen::size().width;
    view()->setFrame({0, 0, width, 216});
    scrollView = std::make_shared<ScrollView>(Rect{0, 0, width, 216});
    scrollView->setBackgroundColor(Color::white(224.0 / 255));
    // On a screen 320 wide a key is 42 by 42, so seven take 294 of the page's 300 and three rows
    // take 126 of its 170.
    const double side = width * 0.13125;
    for (int page = 0; page < 2; ++page) {
        auto keys = std::make_shared<EmojiFaceView>(Rect{page * width + 10, 5, width - 20, 170});
        keys->setBackgroundColor(Color::clear());
        keys->loadFacialView(page, {side, side});
        keys->delegate = this;
        scrollView->addSubview(keys);
        pages.push_back(keys);
    }
    scrollView->setShowsHorizontalScrollIndicator(false);
    scrollView->setShowsVerticalScrollIndicator(false);
    scrollView->setContentSize({2 * width, 216});
    scrollView->setPagingEnabled(true);
    scrollView->setDelegate(this);
    view()->addSubview(scrollView);

    // The frame is centred for any width: at 320 it starts at 85 and is 150 wide, which puts its
    // middle at 160.
    pageControl = std::make_shared<PageControl>(
        Rect{(width / 2 + 10) / 2, view()->bounds().size.height - 80, (width - 20) / 2, 30});
    pageControl->setNumberOfPages(2);
    pageControl->setCurrentPage(0);
    pageControl->setPageIndicatorTintColor(Color::white());
    pageControl->setCurrentPageIndicatorTintColor(Color::rgb(245, 62, 102));
    pageControl->setBackgroundColor(Color::clear());
    std::weak_ptr<EmotionsViewController> weak =
        std::static_pointer_cast<EmotionsViewController>(shared_from_this());
    pageControl->addTarget(
        [weak](Control&) {
            if (auto self = weak.lock()) self->changePage();
        },
        ControlEvents::ValueChanged);
    view()->addSubview(pageControl);
}

void EmotionsViewController::scrollViewDidScroll(ScrollView& scroll) {
    const double width = Screen::size().width;
    // The cast cuts off the fraction, so the indicator moves on only when the next page is fully
    // reached: at width 320 an offset of 319 is still page 0.
    if (pageControl && width > 0) pageControl->setCurrentPage(static_cast<int>(scroll.contentOffset().x / width));
}

void EmotionsViewController::selectedFacialView(const std::string& key) {
    if (!delegate) return;
    if (key == "delete")
        delegate->deleteEmojiFace();
    else
        delegate->insertEmojiFace(key);
}

void EmotionsViewController::changePage() {
    // Not animated: offsets reported on the way would be cut down to the old page and could set
    // the control back.
    if (scrollView && pageControl)
        scrollView->setContentOffset({pageControl->currentPage() * Screen::size().width, 0}, false);
}

void EmotionsViewController::clickTheSendButton() {
    if (delegate) delegate->emotionViewClickSendButton();
}

// --- The shared emoticon keyboard ------------------------------------------------------

namespace {

struct SharedEmoticons {
    std::shared_ptr<EmoticonKeyboard> keyboard;
    std::shared_ptr<View> preview;
};

ImagePtr stretched(const std::string& name, double left, double right) {
    // A missing image gives null instead of a call on it; only the left and right edges are kept
    // from stretching.
    auto image = Image::named(name);
    return image ? image->resizable({0, left, 0, right}) : nullptr;
}

}  // namespace

std::shared_ptr<EmoticonKeyboard> VYDemoKeyboardBuilder::sharedEmoticonsKeyboard() {
    auto shared = SharedInstance<SharedEmoticons>::get([] {
        auto holder = std::make_shared<SharedEmoticons>();
        auto keyboard = EmoticonKeyboard::keyboard();
        EmoticonKeyItemGroup group;
        for (int face = EmotionsModule::kFirstFace; face <= 135; ++face) {
            const std::string name = "face" + std::to_string(face);
            group.keyItems.push_back({Image::named(name), "[" + name + "]"});
        }
        group.image = Image::named("keyboard_emotion");
        group.selectedImage = Image::named("keyboard_emotion_selected");
        keyboard->setKeyItemGroups({group});
        // The holder owns the keyboard, and the keyboard owns this callback; a strong capture
        // would close a ring.
        std::weak_ptr<SharedEmoticons> weakHolder = holder;
        keyboard->keyItemGroupPressedKeyCellChanged = [weakHolder](const EmoticonKeyItemGroup&,
                                                                   const EmoticonKeyItem*, const EmoticonKeyItem*) {
            auto self = weakHolder.lock();
            if (!self || !self->keyboard) return;
            // The preview exists but stays hidden: the keyboard shows no enlarged key.
            if (!self->preview) {
                self->preview = std::make_shared<View>(Rect{0, 0, 83, 110});
                self->preview->setHidden(true);
                self->keyboard->addSubview(self->preview);
            }
            self->keyboard->bringSubviewToFront(self->preview.get());
            self->preview->setHidden(true);
        };
        keyboard->setInputButtonImage(Image::named("keyboard_switch"));
        keyboard->setInputButtonImage(Image::named("keyboard_switch_pressed"), true);
        keyboard->setBackspaceButtonImage(Image::named("keyboard_del"));
        keyboard->setBackspaceButtonImage(Image::named("keyboard_del_pressed"), true);
        keyboard->setBackgroundImage(stretched("keyboard_bg", 1, 1));
        holder->keyboard = keyboard;
        return holder;
    });
    return shared->keyboard;
}

std::shared_ptr<View> VYDemoKeyboardBuilder::keyPreview() {
    // Makes sure the shared holder exists before it is read. The preview itself is null until the
    // key-change callback has run once.
    sharedEmoticonsKeyboard();
    return SharedInstance<SharedEmoticons>::get()->preview;
}

}  // namespace kv

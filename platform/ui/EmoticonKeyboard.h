// The paged emoticon keyboard: groups of keys (each key an image and the
// text it types), shown page by page in the keyboard's place when a text
// input takes it as its input view. A key types its text into the input it is
// attached to; the backspace key deletes a character; the switch key goes
// back to the system keyboard and posts the notification below. A handler
// hears the pressed key change (for a preview).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Image.h"
#include "ui/ScrollView.h"
#include "ui/View.h"

namespace kv {

class Button;
class PageControl;
class TextInput;

inline constexpr const char kEmoticonsKeyboardDidSwitchToDefaultKeyboardNotification[] =
    "WUEmoticonsKeyboardDidSwitchToDefaultKeyboardNotification";

struct EmoticonKeyItem {
    ImagePtr image;
    std::string textToInput;
};

struct EmoticonKeyItemGroup {
    std::vector<EmoticonKeyItem> keyItems;
    ImagePtr image;          // the group's tab
    ImagePtr selectedImage;  // the tab while the group shows
    Size keySize{42, 42};
};

class EmoticonKeyboard : public View, private ScrollViewDelegate {
  public:
    static constexpr double kToolbarHeight = 40;

    static std::shared_ptr<EmoticonKeyboard> keyboard();
    EmoticonKeyboard();
    ~EmoticonKeyboard() override;

    void setKeyItemGroups(std::vector<EmoticonKeyItemGroup> groups);
    const std::vector<EmoticonKeyItemGroup>& keyItemGroups() const { return groups_; }
    void setInputButtonImage(ImagePtr image, bool highlighted = false);
    void setBackspaceButtonImage(ImagePtr image, bool highlighted = false);
    void setBackgroundImage(ImagePtr image);

    // The pressed key changes: from none to a key when a finger goes down on
    // it, from that key to none when it lifts. Both may be null.
    std::function<void(const EmoticonKeyItemGroup&, const EmoticonKeyItem* from, const EmoticonKeyItem* to)>
        keyItemGroupPressedKeyCellChanged;

    // Takes the input's keyboard place (swapped in at once while it edits).
    void attachToTextInput(TextInput& input);
    // Back to the system keyboard for the input it is attached to, posting
    // the notification; nothing when attached to none.
    void switchToDefaultKeyboard();
    // The emoticon keyboard an input uses now, or null.
    static std::shared_ptr<EmoticonKeyboard> emoticonsKeyboardOf(const TextInput& input);
    TextInput* textInput() const;

    // For drivers: the key button of a group's item (on its page), the tab,
    // switch and backspace buttons, and the page shown.
    std::shared_ptr<Button> keyButton(std::size_t group, std::size_t item) const;
    const std::shared_ptr<Button>& inputButton() const { return switch_; }
    const std::shared_ptr<Button>& backspaceButton() const { return backspace_; }
    std::size_t selectedGroup() const { return group_; }
    void selectGroup(std::size_t group);
    long currentPage() const;
    const std::shared_ptr<ScrollView>& pagesView() const { return pages_; }

    void layoutSubviews() override;

  private:
    void rebuild();
    void keyDown(std::size_t item);
    void keyUp(std::size_t item);
    void scrollViewDidScroll(ScrollView&) override;

    std::vector<EmoticonKeyItemGroup> groups_;
    std::size_t group_ = 0;
    std::shared_ptr<ScrollView> pages_;
    std::shared_ptr<PageControl> pageControl_;
    std::shared_ptr<View> toolbar_;
    std::shared_ptr<Button> switch_;
    std::shared_ptr<Button> backspace_;
    std::vector<std::shared_ptr<Button>> tabs_;
    std::vector<std::shared_ptr<Button>> keys_;  // of the group shown
    ImagePtr background_;
    TextInput* input_ = nullptr;
    std::weak_ptr<View> inputOwner_;  // the input's view: input_ is valid while it lives
    bool laidOut_ = false;
};

}  // namespace kv

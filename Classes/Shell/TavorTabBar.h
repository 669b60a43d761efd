// The app's own four-tab bar: buttons drawn with a title, an icon and an
// orange-red background on the selected tab, and small orange-red dots on
// tabs 1 to 3 that other screens switch on and off.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace kv {

class TavorTabBar;

// Images of a tab button by state: "Default", "Highlighted", "Selected" and
// "Selected|Highlighted".
using TabImageDic = std::map<std::string, ImagePtr>;

class TavorTabBarDelegate {
  public:
    virtual ~TavorTabBarDelegate() = default;
    // Asked before a tapped tab is selected; false keeps the selection.
    virtual bool tabBarShouldSelectIndex(TavorTabBar& /*bar*/, std::size_t /*index*/) { return true; }
    // Told after the bar was redrawn for a selection.
    virtual void tabBarDidSelectIndex(TavorTabBar& /*bar*/, std::size_t /*index*/) {}
};

class TavorTabBar : public View {
  public:
    static constexpr double kHeight = 49;
    // Posted by other screens to go back to the first tab.
    static constexpr const char* kSelectMainPageNotification = "selectMainPageOnTabBar";

    // Lays out and tags the given buttons (tag = index); a tap selects through the delegate.
    static std::shared_ptr<TavorTabBar> initWithFrame(const Rect& frame,
                                                      std::vector<std::shared_ptr<Button>> tabItemButtons);
    // One custom button per image dictionary.
    static std::shared_ptr<TavorTabBar> initWithFrame(const Rect& frame,
                                                      const std::vector<TabImageDic>& buttonImages);

    explicit TavorTabBar(const Rect& frame);
    ~TavorTabBar() override;

    const std::shared_ptr<ImageView>& backgroundView() const { return backgroundView_; }
    void setBackgroundImage(ImagePtr image);

    // Not owned; the owner clears it before it goes.
    TavorTabBarDelegate* ldelegate = nullptr;

    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

    // The badge dots of tabs 1, 2 and 3, made hidden on first use.
    const std::shared_ptr<Label>& friendMessageTapLaber();
    const std::shared_ptr<Label>& messageTapLaber();
    const std::shared_ptr<Label>& personCenterMessageTapLaber();

    void tabBarButtonClicked(Button& button);
    // Redraws every button with `index` selected and tells the delegate.
    void selectTabAtIndex(std::size_t index);
    // Shows or hides the dot of tab 1, 2 or 3; the selected tab's dot stays hidden.
    void changeBadgeViewHidden(bool hidden, std::size_t index);
    // Acts as a tap on tab 0.
    void selectMainPageOnTabBar(const Notification& notification);

    // Buttons made from image dictionaries ("Default", "Highlighted", "Selected").
    // An index beyond the count does nothing.
    void insertTabWithImageDic(const TabImageDic& dic, std::size_t index);
    void removeTabAtIndex(std::size_t index);
    // Turns button 2 by 135 degrees (or back when selected), then flips its selection.
    void rotationMenuBarButtonWhenUnselected();

  private:
    static std::shared_ptr<Button> buttonWithImages(const TabImageDic& dic);
    void adoptButtons(std::vector<std::shared_ptr<Button>> buttons);
    void wireButton(const std::shared_ptr<Button>& button);
    void layoutButtons(double width);
    void retag();
    // The dot of tab `index` (1..3), made on first use; null for other tabs.
    std::shared_ptr<Label> badgeFor(std::size_t index);
    std::shared_ptr<Label>* badgeSlot(std::size_t index);
    void observeSelectMainPage();

    std::shared_ptr<ImageView> backgroundView_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::shared_ptr<Label> friendBadge_;
    std::shared_ptr<Label> messageBadge_;
    std::shared_ptr<Label> personBadge_;
    // The title labels and icon views of the last redraw.
    std::vector<std::shared_ptr<View>> drawn_;
    ObserverSet observers_{this};
};

}  // namespace kv

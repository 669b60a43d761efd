// The two emoticon keyboards. `EmotionsViewController` is the panel the
// comment keyboard base slides up under its bar: two swipeable pages of
// `EmojiFaceView` keys and a page indicator; it reports key presses to its
// delegate, which edits the bar's text. `VYDemoKeyboardBuilder` builds, once a
// process, the paged emoticon keyboard that replaces the system keyboard of
// the send-message base and types a key's token straight into the field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/EmoticonKeyboard.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"

namespace kv {

class Button;
class PageControl;

class DDEmotionsViewControllerDelegate {
  public:
    virtual ~DDEmotionsViewControllerDelegate() = default;
    virtual void insertEmojiFace(const std::string& /*token*/) {}
    virtual void deleteEmojiFace() {}
    virtual void emotionViewClickSendButton() {}
};

class facialViewDelegate {
  public:
    virtual ~facialViewDelegate() = default;
    // A token, or the word "delete".
    virtual void selectedFacialView(const std::string& key) = 0;
};

// One page of 3 rows of 7 keys.
class EmojiFaceView : public View {
  public:
    static constexpr long kDeleteTag = 10000;
    explicit EmojiFaceView(const Rect& frame) : View(frame) {}

    void loadFacialView(int page, Size size);
    void selected(const Button& key);
    facialViewDelegate* delegate = nullptr;  // not owned
};

class EmotionsViewController : public ViewController, private facialViewDelegate, private ScrollViewDelegate {
  public:
    static std::shared_ptr<EmotionsViewController> create() { return std::make_shared<EmotionsViewController>(); }
    ~EmotionsViewController() override;

    void viewDidLoad() override;
    void changePage();
    void clickTheSendButton();

    std::shared_ptr<ScrollView> scrollView;
    std::shared_ptr<PageControl> pageControl;
    std::vector<std::shared_ptr<EmojiFaceView>> pages;
    bool isOpen = false;
    DDEmotionsViewControllerDelegate* delegate = nullptr;  // not owned

  private:
    void selectedFacialView(const std::string& key) override;
    void scrollViewDidScroll(ScrollView& scrollView) override;
};

class VYDemoKeyboardBuilder {
  public:
    // The one shared emoticon keyboard ("[face101]" to "[face135]").
    static std::shared_ptr<EmoticonKeyboard> sharedEmoticonsKeyboard();
    // The hidden key preview, once the first key was pressed.
    static std::shared_ptr<View> keyPreview();
};

}  // namespace kv

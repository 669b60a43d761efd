// The bottom input bar of the screens on the comment keyboard base: a growing
// text field, a send button "发送", an emoticon button and, in its full form, a
// photo button. The bar only lays out its controls, grows upward with its
// text and reports height changes and the editing state; panels and sending
// belong to the screen that owns it.
#pragma once

#include <functional>
#include <memory>

#include "ui/GrowingTextView.h"
#include "ui/ImageView.h"

namespace kv {

class Button;

class QSMessageInputViewDelegate {
  public:
    virtual ~QSMessageInputViewDelegate() = default;
    virtual void viewheightChanged(double height) = 0;
    virtual void textViewEnterSend() {}
};

class QSMessageInputView : public ImageView, private GrowingTextViewDelegate {
  public:
    static constexpr double kTextViewLineHeight = 32;
    static constexpr int kMaxLines = 5;
    static inline const Color kSendTitleActive = Color::rgb(232, 58, 22);
    static inline const Color kSendTitleIdle = Color::white(0.6);

    // Full form: photo and emoticon buttons.
    static std::shared_ptr<QSMessageInputView> initWithFrame(const Rect& frame, QSMessageInputViewDelegate* delegate);
    // Emotion-only form.
    static std::shared_ptr<QSMessageInputView> initWithFrame(const Rect& frame, QSMessageInputViewDelegate* delegate,
                                                             bool withDisPlayEmotion);
    QSMessageInputView(const Rect& frame, bool emotionOnly);
    ~QSMessageInputView() override;

    static int inputBarStyle() { return 0; }
    static ImagePtr inputBar();
    static double textViewLineHeight() { return kTextViewLineHeight; }
    static int maxLines() { return kMaxLines; }
    static double maxHeight() { return (kMaxLines + 1) * kTextViewLineHeight; }

    bool resignFirstResponder() override;
    void setSendButton(std::shared_ptr<Button> button);
    // Colours the send title from the text the field holds now, for a text
    // the screen changed (an answer took what went, or left it).
    void colourSendTitleFromText();

    double top() const { return frame().origin.y; }
    void setTop(double top);
    double bottom() const { return frame().origin.y + frame().size.height; }
    void setBottom(double bottom);
    double height() const { return frame().size.height; }
    void setHeight(double height);

    std::shared_ptr<GrowingTextView> textView;
    std::shared_ptr<Button> sendButton;
    std::shared_ptr<Button> showUtilitysbutton;  // only in the full form
    std::shared_ptr<Button> emotionbutton;
    QSMessageInputViewDelegate* delegate = nullptr;  // not owned
    std::function<void(bool ended)> dissMissKeyBoard;
    const bool isDisplayEmotion;

  private:
    void setup();
    void setupTextView();
    void colourSendTitle(const std::string& text);

    std::optional<bool> growingTextViewShouldChangeTextInRange(GrowingTextView&, Range, const std::string&) override;
    void growingTextViewWillChangeHeight(GrowingTextView&, double height) override;
    void growingTextViewDidBeginEditing(GrowingTextView&) override;
    void growingTextViewDidEndEditing(GrowingTextView&) override;
    std::optional<bool> growingTextViewShouldReturn(GrowingTextView&) override { return true; }
};

}  // namespace kv

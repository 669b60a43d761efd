/*
 * Lays out the comment input bar and keeps its height and send colour in step with the text. Both
 * factories construct the bar, which runs setup, and only then set the delegate. The bar is also
 * the delegate of its own text field: a height change resizes the bar and is passed on to the
 * screen, while the start and end of editing go out through dissMissKeyBoard. Send taps get no
 * handler here, so the owning screen has to attach one.
 */
#include "Comments/QSMessageInputView.h"

#include "ui/Button.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Screen.h"

namespace kv {

std::shared_ptr<QSMessageInputView> QSMessageInputView::initWithFrame(const Rect& frame,
                                                                      QSMessageInputViewDelegate* delegate) {
    auto bar = std::make_shared<QSMessageInputView>(frame, false);
    bar->delegate = delegate;
    bar->setAutoresizesSubviews(false);
    return bar;
}

// True leaves out the photo button; false gives the same bar as the two-argument form.
std::shared_ptr<QSMessageInputView> QSMessageInputView::initWithFrame(const Rect& frame,
                                                                      QSMessageInputViewDelegate* delegate,
                                                                      bool withDisPlayEmotion) {
    auto bar = std::make_shared<QSMessageInputView>(frame, withDisPlayEmotion);
    bar->delegate = delegate;
    bar->setAutoresizesSubviews(false);
    return bar;
}

QSMessageInputView::QSMessageInputView(const Rect& frame, bool emotionOnly)
    : ImageView(frame), isDisplayEmotion(emotionOnly) {
    setup();
}

QSMessageInputView::~QSMessageInputView() {
    // Others may still share the field after the bar is gone, so its pointer back to the bar has
    // to be cleared.
    if (textView) textView->setDelegate(nullptr);
    if (sendButton) sendButton->removeFromSuperview();
}

ImagePtr QSMessageInputView::inputBar() {
    if (inputBarStyle() == 0) {
        auto image = Image::named("input-bar");
        // The insets keep the image's edges unstretched while the middle grows with the bar. A
        // missing image leaves the bar without one.
        return image ? image->resizable({19, 3, 19, 3}) : nullptr;
    }
    return Image::named("input-bar-flat");
}

void QSMessageInputView::setup() {
    setImage(inputBar());
    setBackgroundColor(Color::white());
    setUserInteractionEnabled(true);
    auto line = std::make_shared<ImageView>(Rect{0, 0, frame().size.width, 0.5});
    line->setBackgroundColor(Color::white(188.0 / 255));
    addSubview(line);
    setupTextView();
    // In this form showUtilitysbutton stays null, so screens must test it before use.
    if (isDisplayEmotion) {
        emotionbutton = std::make_shared<Button>(Rect{10, 8, 28, 28});
        emotionbutton->setBackgroundImage(Image::named("dd_emotion"));
        emotionbutton->setAccessibilityLabel("表情");
        addSubview(emotionbutton);
    } else {
        showUtilitysbutton = std::make_shared<Button>(Rect{10, 5, 33, 33});
        showUtilitysbutton->setBackgroundImage(Image::named("dd_utility"));
        showUtilitysbutton->setAccessibilityLabel("图片");
        addSubview(showUtilitysbutton);
        emotionbutton = std::make_shared<Button>(Rect{50, 5, 33, 33});
        emotionbutton->setBackgroundImage(Image::named("dd_emotion"));
        emotionbutton->setAccessibilityLabel("表情");
        addSubview(emotionbutton);
    }
    auto send = std::make_shared<Button>(Rect{267, 8, 53, 30});
    send->setTitle("发送");
    send->setTitleColor(kSendTitleIdle);
    send->titleLabel()->setFont(Font::named("FZLTXHJW--GB1-0", 15));
    send->titleLabel()->setTextAlignment(TextAlignment::Center);
    send->setBackgroundColor(Color::clear());
    // setSendButton also adds the button to the bar, hence no addSubview here.
    setSendButton(send);
}

void QSMessageInputView::setupTextView() {
    const double width = Screen::size().width;
    // On a 320-point screen the full form starts at 46 + 43 = 89 and is 193 - 16 = 177 wide,
    // ending at 266, just before the send button at 267. The short form ends at 52 + 215 = 267.
    const Rect frame = isDisplayEmotion ? Rect{52, 7, 215, kTextViewLineHeight}
                                        : Rect{width * 0.14375 + 43, 7, width * 0.603125 - 16, kTextViewLineHeight};
    textView = std::make_shared<GrowingTextView>(frame);
    textView->setBackgroundColor(Color::white());
    textView->setFont(Font::system(14));
    textView->setMinNumberOfLines(1);
    textView->setMaxNumberOfLines(kMaxLines);
    textView->setAnimateHeightChange(true);
    textView->setAnimationDuration(0.25);
    textView->setDelegate(this);
    textView->layer()->setBorderWidth(0.5);
    textView->layer()->setBorderColor(Color::white(188.0 / 255));
    textView->layer()->setCornerRadius(frame.size.height / 10);
    textView->setReturnKeyType(ReturnKeyType::Default);
    addSubview(textView);
}

bool QSMessageInputView::resignFirstResponder() {
    if (textView) textView->resignFirstResponder();
    // The result is the bar's own; whether the field gave up the keyboard is not reported.
    return ImageView::resignFirstResponder();
}

// Swaps the button, taking the old one out of the bar first; null just removes it. Title colour
// and tap handler are the caller's to set.
void QSMessageInputView::setSendButton(std::shared_ptr<Button> button) {
    if (sendButton) sendButton->removeFromSuperview();
    sendButton = std::move(button);
    if (sendButton) addSubview(sendButton);
}

void QSMessageInputView::setTop(double top) {
    Rect f = frame();
    f.origin.y = top;
    setFrame(f);
}

// Moves the bar without resizing it: bottom 480 with height 44 puts the top at 436.
void QSMessageInputView::setBottom(double bottom) {
    if (this->bottom() == bottom) return;
    Rect f = frame();
    f.origin.y = bottom - f.size.height;
    setFrame(f);
}

// Keeps the top edge, so the bottom moves, unlike growth from typing, which keeps the bottom.
void QSMessageInputView::setHeight(double height) {
    if (this->height() == height) return;
    Rect f = frame();
    f.size.height = height;
    setFrame(f);
}

void QSMessageInputView::colourSendTitle(const std::string& text) {
    // Only emptiness counts, so a text of spaces gets the active colour too.
    if (sendButton) sendButton->setTitleColor(text.empty() ? kSendTitleIdle : kSendTitleActive);
}

void QSMessageInputView::colourSendTitleFromText() {
    if (textView) colourSendTitle(textView->text());
}

std::optional<bool> QSMessageInputView::growingTextViewShouldChangeTextInRange(GrowingTextView& view, Range,
                                                                               const std::string&) {
    // Coloured from the text before the edit: the colour lags one keystroke.
    colourSendTitle(view.text());
    return true;
}

void QSMessageInputView::growingTextViewWillChangeHeight(GrowingTextView& view, double height) {
    const double keptBottom = bottom();
    Rect f = frame();
    // The bar is the field plus a margin, and its bottom stays put. A bar at 436 with height 44
    // ends at 480; a field growing to 50 with text makes it 60 high, so it moves up to 420.
    f.size.height = height + (view.hasText() ? 10 : 13);
    f.origin.y = keptBottom - f.size.height;
    setFrame(f);
    // The screen receives the field's new height, not the bar's.
    if (delegate) delegate->viewheightChanged(height);
}

void QSMessageInputView::growingTextViewDidBeginEditing(GrowingTextView&) {
    // False means editing began, true that it ended. The test matters because calling an empty
    // std::function throws.
    if (dissMissKeyBoard) dissMissKeyBoard(false);
}

void QSMessageInputView::growingTextViewDidEndEditing(GrowingTextView& view) {
    if (dissMissKeyBoard) dissMissKeyBoard(true);
    // Coloured again from the final text, which makes up for the lag left by the last keystroke.
    colourSendTitle(view.text());
}

}  // namespace kv

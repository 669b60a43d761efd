/*
 * Builds the report page, gathers the member's choices and sends them. viewDidLoad shows either
 * the reported picture or a prompt quoting the reported text, places complainView below it and
 * then asks for the reasons. The answer goes to loadButtonToView, which adds the reason buttons,
 * the supplement, the phone field and the submit button; a failed request shows an alert that
 * leads back. buttonTaped records the choice in informType, and submitTaped checks it, builds the
 * parameters and passes them to uploadReport. That function is static and takes the form and its
 * guard as arguments, so another report form can share the sending and the answer handling.
 */
#include "Support/ComplainViewController.h"

#include <cmath>

#include "Foundation/ApiTypes.h"
#include "Foundation/ErrorText.h"
#include "Foundation/NetController.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Foundation/SimplifyAlertView.h"
#include "Foundation/Tool.h"
#include "Foundation/UIViewDraw.h"
#include "Items/ItemModel.h"
#include "Items/ShareModel.h"
#include "Shell/UserModel.h"
#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageLoading.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/NavigationController.h"
#include "ui/ProgressOverlay.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/TypingEnd.h"

namespace kv {

namespace {

const Color kDarkGrey = Color::rgb(85, 85, 85);

std::shared_ptr<Label> formLabel(const Rect& frame, const std::string& text) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setFont(Font::system(12));
    label->setTextColor(kDarkGrey);
    label->setBackgroundColor(Color::clear());
    return label;
}

// Fills the "%@" places with the values in the order given, so the arguments must follow the word
// order of the pattern. Values beyond the last place are dropped, and places without a value stay
// in the text.
std::string format(std::string pattern, std::initializer_list<std::string> values) {
    for (const auto& value : values) {
        const auto at = pattern.find("%@");
        if (at == std::string::npos) break;
        pattern.replace(at, 2, value);
    }
    return pattern;
}

}  // namespace

std::shared_ptr<ComplainViewController> ComplainViewController::initWithNibName(
    const std::string& /*nibName*/, const std::optional<std::string>& /*bundle*/) {
    return std::make_shared<ComplainViewController>();
}

ComplainViewController::ComplainViewController() = default;
ComplainViewController::~ComplainViewController() = default;

// Created with an empty frame on first call; loadButtonToView gives it its place. Code that merely
// reads the input tests supplement_ itself, so that reading does not create the field.
const std::shared_ptr<PlaceHolderTextView>& ComplainViewController::supplementTextView() {
    if (!supplement_) {
        supplement_ = PlaceHolderTextView::initWithFrame(Rect{});
        supplement_->setFont(Font::system(14));
        UIViewDraw::drawCommonBorderStyle(*supplement_);
    }
    return supplement_;
}

// Same lazy pattern as supplementTextView, with a phone keypad. isValid and reportParameters look
// at phone_ directly and take a field not yet built as empty.
const std::shared_ptr<PlaceHolderTextView>& ComplainViewController::photoTextView() {
    if (!phone_) {
        phone_ = PlaceHolderTextView::initWithFrame(Rect{});
        phone_->setFont(Font::system(14));
        phone_->setKeyboardType(KeyboardType::PhonePad);
        UIViewDraw::drawCommonBorderStyle(*phone_);
    }
    return phone_;
}

// The order matters: the marker goes first, then the outer whitespace, then the line breaks
// inside, so the length limit applies to what is really shown. "Re[^_^]Hi\nall " becomes
// "ReHiall": the prefix stays and only the marker is taken out.
std::string ComplainViewController::quotedContent(const std::string& content) {
    std::string text = content;
    // The marker is five units long, so a text of four or fewer cannot contain it and skips the
    // search.
    if (utf16Length(text) > 4 && contains(text, kReplyMarker)) text = replaceAll(text, kReplyMarker, "");
    text = trimWhitespaceAndNewlines(text);
    text = replaceAll(replaceAll(text, "\n", ""), "\r", "");
    const std::string cut = cutToUtf16Length(text, kQuoteLength);
    // A shorter result means something was cut, and only then does the ellipsis follow. Sixty
    // Latin letters give fifty and "……"; exactly fifty come back unchanged.
    if (cut.size() < text.size()) return cut + "……";
    return text;
}

// The cases are tried in order and the last one is the fallback. kContentIndex also needs an
// itemModel; without one it falls through to the later cases. A wish has no case of its own, so it
// gets the reply wording unless bcontent is kMemberReportContent.
std::string ComplainViewController::promptMarkup() const {
    // Escaping comes after quoting, so the cut cannot fall inside an escape sequence and the limit
    // counts the characters the member sees.
    const std::string text = MarkupLabel::escape(quotedContent(bcontent));
    const std::string reported = MarkupLabel::escape(bturename);
    if (itemModel && index == kContentIndex)
        return format("你正在举报“%@”分享内容“%@”,请选择举报原因:", {reported, text});
    if (index == kApplicationReasonIndex)
        return format("你正在举报“%@”的申请理由内容“%@”,请选择举报原因:", {reported, text});
    if (index == kActivityTextIndex)
        return format("你正在举报“%@”的发布内容“%@”,请选择举报原因:", {reported, text});
    if (bcontent == kMemberReportContent) return format("你正在举报用户“%@”,请选择举报原因:", {reported});
    return format("你正在举报“%@”回复“%@”的内容“%@”,请选择举报原因:",
                  {reported, MarkupLabel::escape(turename), text});
}

void ComplainViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    setTitle("我要举报");
    view()->setBackgroundColor(Color::rgb(245, 240, 235));
    const Rect bounds = view()->bounds();
    scrollview = std::make_shared<ScrollView>(bounds);
    scrollview->setAutoresizingMask(Autoresizing::FlexibleSize);
    view()->addSubview(scrollview);
    // A provisional frame: both branches below set the final one once the height of the picture or
    // prompt is known.
    complainView = std::make_shared<View>(Rect{7, 60, bounds.size.width, bounds.size.height});
    scrollview->addSubview(complainView);
    // The handlers below are held by objects this screen owns, so they capture it weakly; a strong
    // capture would form a cycle.
    std::weak_ptr<ViewController> weakForm = weak_from_this();
    endTypingOnTouch(*scrollview, [weakForm] {
        if (auto self = std::static_pointer_cast<ComplainViewController>(weakForm.lock()))
            self->textFieldResignerButtonClicked();
    });
    keysObservers_.observe(kKeyboardWillShowNotification, [weakForm](const Notification& n) {
        if (auto self = std::static_pointer_cast<ComplainViewController>(weakForm.lock())) self->keysWillShow(n);
    });
    complianImageView = std::make_shared<ImageView>(Rect{10, 10, bounds.size.width - 20, 200});
    complianImageView->setHidden(true);
    scrollview->addSubview(complianImageView);

    // For a picture bcontent is the image's URL, not a text to quote, so no prompt is built and
    // promptLabel stays null. The picture ends at 210 and complainView starts at 220.
    if (index == kPictureIndex) {
        complianImageView->setHidden(false);
        complianImageView->setContentMode(ContentMode::ScaleAspectFit);
        complainView->setFrame(Rect{7, 220, bounds.size.width, bounds.size.height});
        ProgressOverlay::showAddedTo(*complianImageView, true);
        std::weak_ptr<ImageView> weakImage = complianImageView;
        // The callback takes the overlay off whether the load succeeded or failed, as it does not
        // look at the error. It holds the image view weakly, so a page closed during loading is
        // not kept alive.
        setImageWithURL(complianImageView, bcontent, nullptr, ImageLoadOptions::None, {},
                        [weakImage](ImagePtr, const std::optional<Error>&, ImageCacheType, bool) {
                            if (auto image = weakImage.lock()) ProgressOverlay::hideAllFor(*image, true);
                        });
    } else {
        promptLabel = std::make_shared<MarkupLabel>(Rect{20, 20, 280, 38});
        promptLabel->setTextColor(kDarkGrey);
        promptLabel->setFont(Font::system(14));
        promptLabel->setText(promptMarkup());
        scrollview->addSubview(promptLabel);
        // The label keeps its width and takes the height its markup needs, which can be measured
        // only after the text and font are set. An optimum height of 50.6 gives 50 + 5 = 55: the
        // label spans 20 to 75 and complainView starts at 55 + 25 = 80.
        Rect frame = promptLabel->frame();
        frame.size.height = std::floor(promptLabel->optimumSize().height) + 5;
        promptLabel->setFrame(frame);
        complainView->setFrame(
            Rect{7, frame.size.height + 25, scrollview->frame().size.width, scrollview->frame().size.height});
    }
    // Comes last because loadButtonToView adds to complainView and computes the scroll height from
    // the frame set above.
    fetchDataWithcomplainType();
}

void ComplainViewController::keysWillShow(const Notification& notification) {
    auto info = KeyboardInfo::from(notification);
    // The notification reaches any observer, so a page that is in no window ignores it.
    if (!info || !scrollview || !scrollview->window()) return;
    View* typed = nullptr;
    for (const auto* field : {&supplement_, &phone_})
        if (*field && (*field)->isFirstResponder()) typed = field->get();
    // Neither of this form's fields is being typed in, so there is nothing to move.
    if (!typed) return;
    // The page's content is taller than its last control, so there is room
    // to scroll the field whole above the keys, with a little air.
    const Rect field = typed->convertRectTo(typed->bounds(), nullptr);
    // How far the field's bottom edge, plus 8 points of air, reaches below the top of the
    // keyboard. A bottom at 520 with the keys starting at 460 gives 68, which is added to the
    // current offset; zero or less means the field is already clear.
    const double over = field.maxY() + 8 - info->endFrame.minY();
    if (over <= 0) return;
    const Point at = scrollview->contentOffset();
    scrollview->setContentOffset({at.x, at.y + over}, true);
}

// Covers the page with an overlay until the answer, then either builds the form or shows the
// error. The overlay comes off before the two cases part, so neither leaves it up.
void ComplainViewController::fetchDataWithcomplainType() {
    ProgressOverlay::showAddedTo(*view(), true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    NetController::sharedNetController()->postType(
        ApiType::SystemCheck, Value::dictionary({{"type", "INFORMTYPE"}}),
        [weak](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            auto self = std::static_pointer_cast<ComplainViewController>(weak.lock());
            // The member may have left the page before the answer came; then there is no form to
            // fill.
            if (!self) return;
            ProgressOverlay::hideAllFor(*self->view(), true);
            if (operation->error()) {
                // Nothing can be reported without reasons: the alert's button closes the form.
                std::make_shared<AlertView>("", errorText(operation->error()),
                                            std::static_pointer_cast<AlertViewDelegate>(self),
                                            std::string("确定"))
                    ->show();
                return;
            }
            self->loadButtonToView(result.value().valueForKeyPath("res.sc"));
        });
}

// Lays the form out from top to bottom inside complainView, each position derived from the one
// above. It needs the views made in viewDidLoad. It appends buttons without clearing earlier ones,
// so it is meant to run once per page. An answer that is no dictionary gives a form without reason
// buttons.
void ComplainViewController::loadButtonToView(const Value& reasons) {
    const double width = view()->bounds().size.width;
    double lastRow = 0;
    long position = 0;
    if (reasons.isDictionary()) {
        for (const auto& [code, text] : reasons.asDictionary()) {
            (void)code;
            // Two columns, filled left to right, with rows 44 apart. The third reason has position
            // 2, so it lands at x 10, y 44; the fourth sits beside it at x 155.
            const double x = position % 2 == 0 ? 10 : 155;
            const double y = static_cast<double>(position / 2) * 44;
            auto button = std::make_shared<Button>(Rect{x, y, 130, 35});
            button->titleLabel()->setFont(Font::system(14));
            button->setTitle(text.stringValue());
            button->setTitleColor(kDarkGrey);
            button->layer()->setBorderWidth(0.5);
            button->layer()->setBorderColor(Color::gray());
            button->layer()->setCornerRadius(3);
            button->setBackgroundImage(Image::named("shareDonationPariseBV"), ControlState::Selected);
            std::weak_ptr<ViewController> weak = weak_from_this();
            button->addTarget(
                [weak](Control& sender) {
                    if (auto self = std::static_pointer_cast<ComplainViewController>(weak.lock()))
                        self->buttonTaped(static_cast<Button&>(sender));
                },
                ControlEvents::TouchUpInside);
            complainView->addSubview(button);
            reasonButtons.push_back(button);
            lastRow = y;
            ++position;
        }
    }
    // Each row is 35 high, so the label starts 2 below the last one. With five reasons the last
    // row is at 88 and the label at 125. With a field height of 80 the supplement runs from 147 to
    // 227, the phone field starts at 249 and the submit button at 285.
    const double labelY = position == 0 ? 37 : lastRow + 37;
    complainView->addSubview(formLabel(Rect{10, labelY, 80, 20}, "补充说明"));
    const double fieldHeight = Screen::bounds().size.height == 568 ? 100 : 80;
    auto& supplement = supplementTextView();
    supplement->setFrame(Rect{10, labelY + 22, width - 35, fieldHeight});
    supplement->setPlaceholder("");
    complainView->addSubview(supplement);
    const double fieldBottom = labelY + 22 + fieldHeight;
    complainView->addSubview(formLabel(Rect{10, fieldBottom + 3, 250, 20}, "请留下你的手机号，以便我们及时联系你"));
    auto& phone = photoTextView();
    phone->setFrame(Rect{10, fieldBottom + 22, width - 35, 30});
    complainView->addSubview(phone);
    const double submitY = fieldBottom + 22 + 36;
    submitButton = std::make_shared<Button>(Rect{10, submitY, width - 35, 40});
    submitButton->setTitle("提交");
    submitButton->titleLabel()->setFont(Font::system(14));
    submitButton->setBackgroundImage(Image::named("shareDonationPariseBV"));
    std::weak_ptr<ViewController> weak = weak_from_this();
    submitButton->addTarget(
        [weak](Control&) {
            if (auto self = std::static_pointer_cast<ComplainViewController>(weak.lock())) self->submitTaped();
        },
        ControlEvents::TouchUpInside);
    complainView->addSubview(submitButton);
    Rect container = complainView->frame();
    // Grows the container to hold the 40-point submit button and 20 points below it; a container
    // that is already taller keeps its height.
    container.size.height = std::max(container.size.height, submitY + 60);
    complainView->setFrame(container);
    // The 330 points past the top of the submit button are the spare room keysWillShow relies on
    // to lift a field near the end of the page above the keyboard.
    scrollview->setContentSize(Size{320, container.origin.y + submitY + 330});
}

// Clearing every button before selecting the tapped one keeps the choice single. Tapping the
// chosen reason again leaves it chosen, so a choice can be changed but not withdrawn.
void ComplainViewController::buttonTaped(Button& button) {
    for (const auto& reason : reasonButtons) reason->setSelected(false);
    button.setSelected(true);
    button.setTitleColor(Color::white(), ControlState::Selected);
    // The title is read for the normal state, the one loadButtonToView set, since the tapped
    // button is now selected.
    informType = button.titleForState(ControlState::Normal).value_or("");
}

// A reason is required, the phone number is optional. An empty number passes, while one that was
// typed must satisfy the format check. The first failed check shows its tip and ends the test, so
// the member sees one tip at a time.
bool ComplainViewController::isValid() {
    if (!informType) {
        Tool::showTipsOnViewWithText("请选择举报原因");
        return false;
    }
    const std::string phone = phone_ ? phone_->text() : "";
    if (!phone.empty() && !Tool::isCommenPhoneNumber(phone)) {
        Tool::showTipsOnViewWithText("请输入正确的手机号");
        return false;
    }
    return true;
}

Value ComplainViewController::reportParameters() {
    auto me = UserModel::sharedUser();
    std::string reportedMember = buserid;
    // With an item set, its owner is the reported member and buserid is ignored; an item without
    // an owner sends an empty id.
    if (itemModel) reportedMember = itemModel->itemOwner ? itemModel->itemOwner->userId().value_or("") : "";
    Value parameters = Value::dictionary({{"userId", isNullPrarmeter(me->userId().value_or(""))},
                                          {"b_userId", isNullPrarmeter(reportedMember)},
                                          {"type", isNullPrarmeter(type)},
                                          {"informType", isNullPrarmeter(informType.value_or(""))},
                                          {"key", isNullPrarmeter(key)},
                                          {"b_content", isNullPrarmeter(bcontent)},
                                          {"informReason", isNullPrarmeter(supplement_ ? supplement_->text() : "")},
                                          {"ticket", isNullPrarmeter(me->ticket().value_or(""))}});
    const std::string phone = phone_ ? phone_->text() : "";
    // The key is added only when a number was typed, so a report without one carries no "contact"
    // at all rather than an empty value.
    if (!phone.empty()) parameters.set("contact", phone);
    return parameters;
}

void ComplainViewController::submitTaped() {
    // Puts the keyboard away first, so it does not cover a tip or the overlay.
    view()->endEditing(true);
    if (!isValid()) return;
    std::weak_ptr<ViewController> weak = weak_from_this();
    const bool sent = uploadReport(shared_from_this(), reportGuard_, reportParameters(), [weak] {
        auto self = std::static_pointer_cast<ComplainViewController>(weak.lock());
        if (self && self->submitButton) self->submitButton->setEnabled(true);
    });
    // Disabled only when the report went out. The callback above enables the button again after
    // any answer that finds the form still there, so a refused report can be sent again; after an
    // accepted one the guard turns a further tap away.
    if (sent && submitButton) submitButton->setEnabled(false);
}

bool ComplainViewController::uploadReport(const std::shared_ptr<ViewController>& form, InFlightGuard& guard,
                                          const Value& parameters, std::function<void()> answered) {
    // Taken before anything is shown or sent: a refused ticket returns with no overlay and no
    // request, and `answered` is not called.
    auto ticket = guard.begin();
    if (!ticket) return false;
    ProgressOverlay::showAddedTo(*form->view(), true);
    std::weak_ptr<ViewController> weak = form;
    ShareModel::complainUpload(parameters, [weak, answered = std::move(answered), ticket = *ticket](const Value& answer) {
        // The ticket is settled before the check for the form, so the guard learns the outcome
        // even if the page has closed. Only "1" in "flg" counts as success. With the form gone, no
        // alert appears and `answered` does not run.
        ticket.finish(answer["flg"].stringValue() == "1");
        auto self = weak.lock();
        if (!self) return;
        ProgressOverlay::hideAllFor(*self->view(), true);
        const std::string message = answer["msg"].stringValue();
        if (answer["flg"].stringValue() == "1") {
            // Its one button closes the form. Without the service's words the
            // form's own stand alone, not after a dangling comma.
            constexpr std::string_view kHandled = "我们会在24小时内处理,请留意更多栏里的举报列表内容";
            // A message of nothing but whitespace counts as missing. "OK" would give "OK,"
            // followed by the fixed sentence.
            const std::string said = trimWhitespaceAndNewlines(message).empty() ? std::string()
                                                                                 : message + ",";
            // The alert can outlive the form, so its handler looks up the form and its navigation
            // controller again at the tap and does nothing if either is gone.
            SimplifyAlertView::alertWithTitle(
                "", said + std::string(kHandled),
                [weak](long) {
                    auto form = weak.lock();
                    if (auto* navigation = form ? form->navigationController() : nullptr)
                        navigation->popViewControllerAnimated(true);
                },
                "确定");
        } else {
            // A refusal shows the service's message and leaves the form open with its input, so
            // the member can correct it and submit again.
            Tool::alertWithTitle("", message, "确定", std::nullopt);
        }
        if (answered) answered();
    });
    return true;
}

void ComplainViewController::textFieldResignerButtonClicked() { endTyping(*view()); }

// Answers the alert of a failed reason request, whose single button has index 0. The success alert
// in uploadReport uses its own handler and does not come through here.
void ComplainViewController::alertViewClickedButtonAtIndex(AlertView&, long buttonIndex) {
    if (buttonIndex != 0) return;
    if (auto* navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

}  // namespace kv

/*
 * Builds the widgets and texts the hand-over forms have in common and moves their pages about. The
 * functions keep no state: what they need, such as the page's original frame, comes in with each
 * call, and the same `original` must go to keyboardShown and keyboardDismiss for the page to
 * return to its place. storeDetailMarkup relies on fitOnOneLine for its lines, and
 * returnToShareDetail ends a form after its write succeeded.
 */
#include "Addresses/HandOverLook.h"

#include <vector>

#include "Comments/BaseCommentViewController.h"
#include "Foundation/ActionPropModel.h"
#include "Foundation/CUserInfoDTO.h"
#include "Foundation/Tool.h"
#include "ItemDetail/DonationDetailViewController.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/MarkupLabel.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/TextField.h"
#include "ui/TextLayout.h"
#include "ui/TypingEnd.h"

namespace kv::handover {

namespace {

constexpr const char kFontName[] = "FZLTXHJW--GB1-0";

}  // namespace

std::string actionPropsText(const Value& answer) {
    std::string text;
    const Value& props = answer.valueForKeyPath("res.actionProps");
    for (const Value& entry : props.isArray() ? props.asArray() : Array())
        text += Tool::showGetActionPropsMessage(ActionPropModel::fromEntry(entry));
    return text;
}

std::string fitOnOneLine(const std::string& text, const Font& font, double width) {
    const auto fits = [&](const std::string& line) { return measureText(line, font).width <= width; };
    if (fits(text)) return text;
    // The ends of the whole characters, as UTF-16 lengths.
    std::vector<std::size_t> ends;
    const std::size_t length = utf16Length(text);
    for (std::size_t at = 0; at < length;) {
        // Steps by composed characters, so a cut never falls inside an emoji or an accented letter
        // made of several units; the break ends the loop when no further character is found, which
        // would otherwise leave `at` standing still.
        const Range r = rangeOfComposedCharacterSequence(text, at);
        if (r.location == Range::kNotFound || r.length == 0) break;
        at = r.location + r.length;
        ends.push_back(at);
    }
    // The longest prefix that still fits with the ellipsis.
    std::size_t low = 0, high = ends.size();
    // Binary search over the number of characters kept. With 5 characters of which 3 fit: mid 3
    // fits, low 3; mid 4 does not, high 3; done. The + 1 rounds mid up; without it low 3 and high
    // 4 would give mid 3 again and never end.
    while (low < high) {
        const std::size_t mid = (low + high + 1) / 2;
        if (fits(cutToUtf16Length(text, ends[mid - 1]) + "…")) low = mid;
        else high = mid - 1;
    }
    return (low == 0 ? std::string() : cutToUtf16Length(text, ends[low - 1])) + "…";
}

std::string storeDetailMarkup(const Value& store, const std::string& colour, double width) {
    // Each line stays one line, so the block keeps to its box: a long
    // address, phone or service time ends in "…".
    const auto line = [&](const std::string& caption, const Value& v) {
        const std::string text = v.isString() ? v.asString() : v.isNumber() ? v.stringValue() : "";
        const Font font = Font::system(14);
        // The caption shares the line, so its width comes off first. Escaping waits until after
        // the cut: the width is measured on the text as shown, and no escape sequence can be cut
        // in half.
        const std::string fitted = fitOnOneLine(text, font, width - measureText(caption, font).width);
        return "<font size=14 color=" + colour + ">" + caption + MarkupLabel::escape(fitted) + "\n</font>";
    };
    return "<font size=16 color=" + colour + ">详细信息\n</font>" +
           line("地址：", store.valueForKeyPath("detailAddress.address")) + line("电话：", store["phone"]) +
           line("服务时间：", store["service_time"]);
}

void addCancelWhenPresented(ViewController& screen) {
    auto* navigation = screen.navigationController();
    if (!navigation || !navigation->presentingViewController() || navigation->viewControllers().size() != 1 ||
        navigation->viewControllers().front().get() != &screen || screen.navigationItem()->leftBarButtonItem())
        return;
    // Weak, because the screen holds its navigation item and through it this handler; a strong
    // capture would keep the screen alive for good.
    screen.navigationItem()->setLeftBarButtonItem(BarButtonItem::initWithTitle(
        "取消", BarButtonItemStyle::Plain, [weak = screen.weak_from_this()](BarButtonItem&) {
            if (auto self = weak.lock()) self->dismissViewControllerAnimated(true);
        }));
}

std::shared_ptr<TextField> field(View& row, double top, const std::string& caption, const std::string& placeholder) {
    auto label = std::make_shared<Label>(Rect{12, top, 80, 44});
    label->setText(caption);
    label->setFont(Font::named(kFontName, 15));
    row.addSubview(label);
    // 30 points high in a 44-point row: 7 above and 7 below centre it on the caption.
    auto input = std::make_shared<TextField>(Rect{92, top + 7, 216, 30});
    input->setPlaceholder(placeholder);
    input->setFont(Font::named(kFontName, 15));
    // A one-line field's return ends the typing.
    endTypingOnReturn(*input);
    row.addSubview(input);
    return input;
}

std::shared_ptr<Button> sendButton(const Rect& frame, const std::string& title) {
    auto button = std::make_shared<Button>(frame);
    button->setTitle(title);
    button->setTitleColor(Color::white());
    button->titleLabel()->setFont(Font::named(kFontName, 16));
    button->layer()->setCornerRadius(3);
    // Without clipping, the square background image would cover the rounded corners.
    button->setClipsToBounds(true);
    button->setBackgroundImage(Image::withColor(Color::rgb(199, 82, 103), {1, 1}));
    return button;
}

std::shared_ptr<Button> choiceButton(View& parent, const Rect& frame, const std::string& title, long tag) {
    auto button = std::make_shared<Button>(frame);
    button->setTag(tag);
    button->setTitle(title);
    button->setTitleColor(Color::rgb(74, 74, 74));
    button->setTitleColor(Color::white(), ControlState::Selected);
    button->setBackgroundImage(Image::withColor(Color::rgb(232, 58, 22), {1, 1}), ControlState::Selected);
    button->titleLabel()->setFont(Font::named(kFontName, 14));
    button->layer()->setCornerRadius(5);
    button->layer()->setBorderWidth(0.5);
    button->layer()->setBorderColor(Color::rgb(208, 208, 208));
    button->setClipsToBounds(true);
    parent.addSubview(button);
    return button;
}

bool returnToShareDetail(NavigationController& navigation) {
    // A copy of the stack, which keeps the screen at index 1 at hand while the pop changes the
    // navigation controller's own list.
    const auto stack = navigation.viewControllers();
    if (stack.size() < 2) {
        navigation.popToRootViewControllerAnimated(true);
        return false;
    }
    // Before the pop: a detail that loads its share as it appears reads the
    // kept copy first, and must meet the service's state after this write.
    if (std::dynamic_pointer_cast<BaseCommentViewController>(stack[1]))
        if (auto cache = CUserInfoDTO::instance()) cache->deleteAllArray();
    navigation.popToViewController(stack[1].get(), true);
    // Another kind of screen at index 1 is still returned to, but not reloaded, and the result is
    // false.
    auto detail = std::dynamic_pointer_cast<DonationDetailViewController>(stack[1]);
    if (detail) detail->refreshData();
    return detail != nullptr;
}

void keyboardShown(View& page, const Rect& original, const View& form, const Notification& notification) {
    auto info = KeyboardInfo::from(notification);
    if (!info || !page.window()) return;
    const Rect formInWindow = form.convertRectTo(form.bounds(), nullptr);
    // Measured from the recorded frame, so a second notice moves no further.
    const double shifted = page.frame().origin.y - original.origin.y;
    // Example with original y 0: form bottom 500, keyboard top 450, overlap 50, page to -50. A
    // second notice with keyboard top 400 finds the bottom at 450 and shifted -50: 450 + 50 - 400
    // = 100, so the page goes to -100, counted from `original`, not from where it stands.
    const double overlap = formInWindow.maxY() - shifted - info->endFrame.minY();
    if (overlap <= 0) return;
    auto moving = page.shared_from_this();
    Rect moved = original;
    moved.origin.y -= overlap;
    View::animate(info->animationDuration, [moving, moved] { moving->setFrame(moved); });
}

void keyboardDismiss(View& page, const Rect& original, const Notification& notification) {
    auto info = KeyboardInfo::from(notification);
    auto moving = page.shared_from_this();
    // An unreadable notice still brings the page back, at the default duration.
    View::animate(info ? info->animationDuration : Keyboard::kAnimationDuration,
                  [moving, original] { moving->setFrame(original); });
}

}  // namespace kv::handover

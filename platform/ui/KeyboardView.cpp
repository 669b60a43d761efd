/*
 * Turns a keyboard type, page, shift state and language into rows of key plans, shows those plans
 * as button caps, and types what the caps stand for into whichever input Keyboard::shared() names
 * as its client. Configuring, shifting or switching page goes through showPlane, which asks
 * plane() for the plans, reuses the caps already standing, and leaves their frames to the next
 * layout pass. Touches come back through hitTest to a cap, and its touch-up calls press, which
 * acts on the cap's action at that moment. The pinyin composition is not stored here: it is the
 * input's marked text, read again whenever candidates are shown or a key extends or commits it.
 */
#include "ui/KeyboardView.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

#include "foundation/Text.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/PinyinCandidates.h"
#include "ui/Renderer.h"
#include "ui/TextLayout.h"

namespace kv {

namespace {

const Color kBoardColor = Color::rgb(209, 213, 219);
const Color kBarColor = Color::rgb(240, 241, 243);
const Color kFunctionColor = Color::rgb(172, 179, 188);
const Color kShadowColor = Color::rgb(136, 138, 142);
const Color kReturnBlue = Color::rgb(0, 122, 255);

// Between caps, around each cap: a finger landing there still hits the nearest key.
constexpr double kGapX = 3;
// layoutSubviews insets each cap from its cell by these gaps and hitTest grows the caps by the
// same amounts, so on the letter and digit pages the grown caps meet without holes between them.
constexpr double kGapY = 6;
constexpr double kCandidatePadding = 12;

}  // namespace

// The look decides paint and font, the action decides what press does. They are separate because
// they don't pair up: space looks like a character key, and shift changes from Function to
// Character while it is on.
enum class SystemKeyboardView::KeyLook { Character, Function, Return, Pad, PadFunction, Candidate };
// None: a pad's empty cell; Blank: a candidate's place left empty.
enum class SystemKeyboardView::KeyAction { Type, Shift, SwitchPage, Space, Delete, Return, Candidate, None, Blank };

// What one key shows and does.
struct SystemKeyboardView::KeyPlan {
    KeyLook look;
    KeyAction action;
    std::string title;
    // What the key types, or the character a candidate commits; empty for keys that act without
    // typing it.
    std::string text;
    // Width in tenths of the keyboard's width, gaps included. Candidates pass 0 because their
    // width is measured from the title, and pads divide the row by its number of cells instead.
    double units;
    // Accessibility label, given to keys whose title is a symbol, such as "⌫"; the default lets
    // the other plans leave it out.
    std::string label = {};
};

// Besides choosing the plane, this decides the layout (an even grid instead of units), the
// background and whether there is a candidate bar.
bool isDigitPad(KeyboardType type) {
    return type == KeyboardType::NumberPad || type == KeyboardType::PhonePad ||
           type == KeyboardType::DecimalPad;
}

std::string returnKeyTitle(ReturnKeyType type, bool chinese) {
    switch (type) {
        case ReturnKeyType::Go:
            return chinese ? "前往" : "Go";
        case ReturnKeyType::Next:
            return chinese ? "下一项" : "Next";
        case ReturnKeyType::Search:
        case ReturnKeyType::Google:
        case ReturnKeyType::Yahoo:
            return chinese ? "搜索" : "Search";
        case ReturnKeyType::Send:
            return chinese ? "发送" : "Send";
        case ReturnKeyType::Done:
            return chinese ? "完成" : "Done";
        case ReturnKeyType::Join:
            return chinese ? "加入" : "Join";
        case ReturnKeyType::Route:
            return chinese ? "路线" : "Route";
        case ReturnKeyType::EmergencyCall:
            return chinese ? "紧急呼叫" : "Emergency";
        case ReturnKeyType::Default:
            // Leaves the switch for the plain return title below, as would any value without a
            // case of its own.
            break;
    }
    return chinese ? "换行" : "return";
}

// One key: a button titled as drawn, with the key's cap drawn under the title.
class SystemKeyboardView::KeyCap : public Button {
  public:
    explicit KeyCap(const KeyPlan& plan) {
        titleLabel()->setTextAlignment(TextAlignment::Center);
        become(plan);
    }

    // Turns this cap into `plan`'s key where it stands: the same view stays
    // under the finger while its title and action change.
    void become(const KeyPlan& plan) {
        // Every property that depends on the plan is set again here, so nothing of the previous
        // key lingers on a reused cap. The exception is `letters`, which showCandidates sets after
        // this call.
        look_ = plan.look;
        action_ = plan.action;
        text_ = plan.text;
        units_ = plan.units;
        setTitle(plan.title);
        setAccessibilityLabel(plan.label);
        // An empty pad cell takes no touches, and hitTest's search for the nearest key passes it
        // over. A blank candidate place is disabled instead. press ignores both actions as well.
        setUserInteractionEnabled(plan.action != KeyAction::None);
        setEnabled(plan.action != KeyAction::Blank);
        setTitleColor(look_ == KeyLook::Return ? Color::white() : Color::black());
        double size = 15;
        // size() counts bytes, so a single ASCII letter gets 22 while a title such as "，" or "⇧",
        // one character but several bytes, gets 18.
        if (look_ == KeyLook::Character) size = plan.title.size() == 1 ? 22 : 18;
        if (look_ == KeyLook::Pad) size = 26;
        if (look_ == KeyLook::PadFunction) size = 22;
        if (look_ == KeyLook::Candidate) size = 18;
        // Must come after the look's size: space has the Character look and would otherwise get
        // 18.
        if (plan.action == KeyAction::Space) size = 15;
        titleLabel()->setFont(Font::system(size));
        setNeedsDisplay();
    }

    // The cap's whole width holds the title: a glyph reaching left of its
    // advance ("j") is not cut by a box of the title's measured width.
    Rect titleRectForContentRect(const Rect& content) const override {
        const Rect fitted = Button::titleRectForContentRect(content);
        return Rect(content.minX(), fitted.minY(), content.width(), fitted.height());
    }

    KeyLook look() const { return look_; }
    KeyAction action() const { return action_; }
    const std::string& text() const { return text_; }
    double units() const { return units_; }
    // The candidate's letters of the composition.
    std::size_t letters = 0;

    void draw(cairo_t* cr, const Rect&) override {
        const Rect b = bounds();
        const bool down = isHighlighted();
        switch (look_) {
            case KeyLook::Candidate:
                // Unpressed, a candidate paints no background, so the bar drawn by the keyboard
                // view shows behind its title.
                if (down) fillRect(cr, b, Color::white(0.85));
                return;
            case KeyLook::Pad:
            case KeyLook::PadFunction: {
                // Pressing swaps the two tones: a digit is white when up (true != false) and grey
                // when down, a pad function key is grey when up (false != false) and white when
                // down.
                const bool light = (look_ == KeyLook::Pad) != down;
                fillRect(cr, b, light ? Color::white() : kFunctionColor);
                return;
            }
            case KeyLook::Character:
            case KeyLook::Function:
            case KeyLook::Return:
                break;
        }
        Color face = Color::white();
        if (look_ == KeyLook::Function) face = kFunctionColor;
        if (look_ == KeyLook::Return) face = kReturnBlue;
        if (down) face = look_ == KeyLook::Character ? kFunctionColor : Color::white();
        // The shadow is the cap's own shape moved down by one, painted first because the face has
        // to cover the part where they overlap.
        addPath(cr, Path::roundedRect(Rect(b.minX(), b.minY() + 1, b.width(), b.height()), 5));
        fillCurrentPath(cr, kShadowColor);
        addPath(cr, Path::roundedRect(b, 5));
        fillCurrentPath(cr, face);
    }

  private:
    KeyLook look_;
    KeyAction action_;
    std::string text_;
    double units_;
};

SystemKeyboardView::SystemKeyboardView() = default;
SystemKeyboardView::~SystemKeyboardView() = default;

// Starts the plane afresh for an input: whatever page or shift the last one left is dropped. The
// fields must be set before showPlane, which builds both the keys and the candidate bar from them.
void SystemKeyboardView::configure(KeyboardType type, ReturnKeyType returnKey, bool chinese) {
    type_ = type;
    returnKey_ = returnKey;
    chinese_ = chinese;
    page_ = type == KeyboardType::NumbersAndPunctuation ? Page::Digits : Page::Letters;
    shift_ = false;
    showPlane();
}

// Depends on the language and type only, not on whether anything is being composed, so the keys
// don't move when a composition begins or ends.
bool SystemKeyboardView::hasCandidateBar() const {
    return chinese_ && !isDigitPad(type_);
}

// The room below the candidate bar. At Keyboard::kChineseHeight, 252 - 36 leaves 216, the same as
// the plain keyboard's height, so the four rows are 54 high on both. A view shorter than the bar
// gives height 0, not a negative one, and layoutSubviews then stops.
Rect SystemKeyboardView::keysArea() const {
    const Rect b = bounds();
    const double top = hasCandidateBar() ? kCandidateBarHeight : 0;
    return Rect(0, top, b.width(), std::max(0.0, b.height() - top));
}

// Row by row from the top, and left to right within a row. The number pad's empty cell is
// included, so callers that want usable keys must check for interaction, as hitTest does.
std::vector<std::shared_ptr<Button>> SystemKeyboardView::keys() const {
    std::vector<std::shared_ptr<Button>> out;
    for (const Row& row : rows_) {
        for (const auto* part : {&row.left, &row.middle, &row.right}) out.insert(out.end(), part->begin(), part->end());
    }
    return out;
}

std::vector<std::shared_ptr<Button>> SystemKeyboardView::candidates() const {
    std::vector<std::shared_ptr<Button>> out;
    // Places left blank are skipped, but candidates that layoutSubviews has hidden for lack of
    // room are still returned.
    for (const auto& c : candidates_)
        if (c->action() == KeyAction::Candidate) out.push_back(c);
    return out;
}

// Only describes the keys; no view is touched until showPlane compares the result with the caps in
// place. Each plane has four rows. Outside the pads, the units of a row may add up to at most 10,
// the full width.
std::vector<SystemKeyboardView::RowPlan> SystemKeyboardView::plane() const {
    std::vector<RowPlan> rows;
    auto characters = [](std::vector<KeyPlan>& into, std::string_view line, double units) {
        // Walks by composed character, with i counted in UTF-16 units, so "，" becomes one key
        // although it is several bytes long.
        for (std::size_t i = 0; i < utf16Length(line);) {
            Range r = rangeOfComposedCharacterSequence(line, i);
            // Without this stop, a zero-length range would leave i where it is and the loop would
            // not end.
            if (!r.found() || r.length == 0) break;
            std::string c = substringWithRange(line, r);
            into.push_back({KeyLook::Character, KeyAction::Type, c, c, units});
            i = r.end();
        }
    };
    auto deleteKey = [](KeyLook look, double units) {
        return KeyPlan{look, KeyAction::Delete, "⌫", "", units, "delete"};
    };

    if (isDigitPad(type_)) {
        for (const char* line : {"123", "456", "789"}) {
            RowPlan row;
            for (const char* c = line; *c; ++c) row.middle.push_back({KeyLook::Pad, KeyAction::Type, {*c}, {*c}, 1});
            rows.push_back(std::move(row));
        }
        RowPlan last;
        if (type_ == KeyboardType::DecimalPad) {
            last.middle.push_back({KeyLook::PadFunction, KeyAction::Type, ".", ".", 1});
        } else if (type_ == KeyboardType::PhonePad) {
            last.middle.push_back({KeyLook::PadFunction, KeyAction::Type, "+", "+", 1});
        } else {
            // The inert cell keeps three cells in the row, so "0" stays under "8".
            last.middle.push_back({KeyLook::PadFunction, KeyAction::None, "", "", 1});
        }
        last.middle.push_back({KeyLook::Pad, KeyAction::Type, "0", "0", 1});
        last.middle.push_back(deleteKey(KeyLook::PadFunction, 1));
        rows.push_back(std::move(last));
        return rows;
    }

    if (page_ == Page::Letters) {
        std::vector<std::string> lines = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
        if (shift_) {
            for (std::string& line : lines) std::transform(line.begin(), line.end(), line.begin(), ::toupper);
        }
        RowPlan first, second, third;
        characters(first.middle, lines[0], 1);
        characters(second.middle, lines[1], 1);
        // While shift is on, its cap takes the white character look, which is how the keyboard
        // shows the state.
        third.left.push_back(
            {shift_ ? KeyLook::Character : KeyLook::Function, KeyAction::Shift, "⇧", "", 1.3, "shift"});
        // Seven letters and two edge keys of 1.3 make 9.6 units, which leaves 0.2 free on each
        // side of the letters.
        characters(third.middle, lines[2], 1);
        third.right.push_back(deleteKey(KeyLook::Function, 1.3));
        rows = {std::move(first), std::move(second), std::move(third)};
    } else {
        // The phone's digit page; the pinyin keyboard types Chinese punctuation.
        RowPlan first, second, third;
        characters(first.middle, "1234567890", 1);
        // Both strings hold ten characters, which at one unit each fill the row exactly; an
        // eleventh would run past the edge.
        characters(second.middle, chinese_ ? "-/：；（）¥@“”" : "-/:;()$&@\"", 1);
        // Five keys of 1.4 take 7 units, the same room as the seven letters they replace.
        characters(third.middle, chinese_ ? "。，、？！" : ".,?!'", 1.4);
        third.right.push_back(deleteKey(KeyLook::Function, 1.3));
        rows = {std::move(first), std::move(second), std::move(third)};
    }
    RowPlan bottom;
    bottom.left.push_back(
        {KeyLook::Function, KeyAction::SwitchPage, page_ == Page::Letters ? "123" : "ABC", "", 2.5});
    bottom.middle.push_back({KeyLook::Character, KeyAction::Space, chinese_ ? "空格" : "space", " ", 5});
    // Any type other than Default gets the blue cap as well as its own title.
    bottom.right.push_back({returnKey_ == ReturnKeyType::Default ? KeyLook::Function : KeyLook::Return,
                            KeyAction::Return, returnKeyTitle(returnKey_, chinese_), "\n", 2.5});
    rows.push_back(std::move(bottom));
    return rows;
}

void SystemKeyboardView::showPlane() {
    // Each place keeps its cap: a key turned into another (shift, the digit
    // page, the end of a capital) is the same view under the finger, so a
    // finger typing on at once meets the key it sees. Only caps a plane has
    // no place for go; a key pressed now lives on through its touch.
    std::vector<RowPlan> plans = plane();
    auto fill = [this](std::vector<std::shared_ptr<KeyCap>>& caps, const std::vector<KeyPlan>& want) {
        // A surplus cap has to leave the view tree before the resize drops it from the list, since
        // after that it can't be reached from here to be removed.
        for (std::size_t i = want.size(); i < caps.size(); ++i) caps[i]->removeFromSuperview();
        if (caps.size() > want.size()) caps.resize(want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
            if (i < caps.size()) {
                // The target added when the cap was made stays and press reads the current action,
                // so a reused cap must not get a second target, or one tap would act twice. Going
                // from letters to digits, the second row keeps nine caps and gains one, while the
                // third row's middle goes from seven to five.
                caps[i]->become(want[i]);
                continue;
            }
            auto key = std::make_shared<KeyCap>(want[i]);
            key->addTarget([this](Control& c) { press(static_cast<KeyCap&>(c)); }, ControlEvents::TouchUpInside);
            addSubview(key);
            caps.push_back(std::move(key));
        }
    };
    for (std::size_t r = plans.size(); r < rows_.size(); ++r) {
        for (auto* part : {&rows_[r].left, &rows_[r].middle, &rows_[r].right}) fill(*part, {});
    }
    // With four rows in every plane, this grows the list from empty on the first call and leaves
    // the count alone after that.
    rows_.resize(plans.size());
    for (std::size_t r = 0; r < plans.size(); ++r) {
        fill(rows_[r].left, plans[r].left);
        fill(rows_[r].middle, plans[r].middle);
        fill(rows_[r].right, plans[r].right);
    }
    // Needed here too, because configure may have turned the candidate bar on or off.
    showCandidates();
    setNeedsLayout();
    setNeedsDisplay();
}

void SystemKeyboardView::compositionChanged() {
    if (hasCandidateBar()) showCandidates();
}

void SystemKeyboardView::showCandidates() {
    TextInput* input = Keyboard::shared()->client();
    PinyinCandidates found;
    // With no client or no marked text `found` stays empty, and the loop below then blanks every
    // place in the bar.
    if (hasCandidateBar() && input && input->markedTextRange()) found = pinyinCandidates(input->markedText());
    // The bar keeps its places while it shows: a candidate chosen leaves its
    // place there, empty when the composition has none left, so the finger
    // typing on meets the bar it saw, not a changed screen.
    if (!hasCandidateBar()) {
        for (const auto& c : candidates_) c->removeFromSuperview();
        candidates_.clear();
    }
    // Runs to the longer of the two lists: with five places and three characters found, the first
    // three become candidates and the last two go blank; with more characters than places, caps
    // are added.
    for (std::size_t i = 0; i < found.characters.size() || i < candidates_.size(); ++i) {
        const std::string character = i < found.characters.size() ? found.characters[i] : std::string();
        const KeyPlan plan{KeyLook::Candidate, character.empty() ? KeyAction::Blank : KeyAction::Candidate,
                           character, character, 0};
        if (i < candidates_.size()) {
            candidates_[i]->become(plan);
        } else {
            auto key = std::make_shared<KeyCap>(plan);
            key->addTarget([this](Control& c) { press(static_cast<KeyCap&>(c)); }, ControlEvents::TouchUpInside);
            addSubview(key);
            candidates_.push_back(std::move(key));
        }
        // The same count for every candidate: how many letters of the composition any one of them
        // replaces. commitCandidate cuts the marked text there.
        candidates_[i]->letters = found.letters;
    }
    setNeedsLayout();
}

void SystemKeyboardView::layoutSubviews() {
    // As many candidates as the bar holds, in order; the rest wait unseen.
    double left = 0;
    for (const auto& c : candidates_) {
        // An emptied place stays where it stood.
        if (c->action() == KeyAction::Blank) continue;
        const double w =
            std::ceil(measureText(c->currentTitle(), c->titleLabel()->font()).width) + 2 * kCandidatePadding;
        c->setFrame(Rect(left, 0, w, kCandidateBarHeight));
        // left also advances past hidden candidates, so once one doesn't fit, all after it are
        // hidden too. With places 42 wide in a bar of 320, seven fit (294) and the eighth would
        // end at 336.
        c->setHidden(left + w > bounds().width());
        left += w;
    }
    const Rect area = keysArea();
    // Before configure there are no rows, and the division below needs at least one.
    if (rows_.empty() || area.isEmpty()) return;
    const double rowHeight = area.height() / rows_.size();
    if (isDigitPad(type_)) {
        // Cells of a grid with hairline gaps, as the phone's pads are.
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            const auto& keys = rows_[r].middle;
            const double w = area.width() / keys.size();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                // Half a unit off each side leaves lines one unit wide between cells, where the
                // darker background that draw paints for pads shows through.
                keys[i]->setFrame(
                    Rect(w * i + 0.5, area.minY() + rowHeight * r + 0.5, w - 1, rowHeight - 1));
            }
        }
        return;
    }
    const double unit = area.width() / 10;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        const Row& row = rows_[r];
        const double y = area.minY() + rowHeight * r;
        // Returns the width of the whole cell, not of the inset cap, so the callers step from cell
        // to cell. At a width of 320 a letter's cell is 32 and its cap 26.
        auto place = [&](const std::shared_ptr<KeyCap>& key, double x) {
            const double w = unit * key->units();
            key->setFrame(Rect(x + kGapX, y + kGapY, w - 2 * kGapX, rowHeight - 2 * kGapY));
            return w;
        };
        double x = 0;
        for (const auto& key : row.left) x += place(key, x);
        double right = area.width();
        // Walks backwards from the right edge, so the last key in the list is the outermost.
        for (auto it = row.right.rbegin(); it != row.right.rend(); ++it) {
            right -= unit * (*it)->units();
            place(*it, right);
        }
        // At a width of 320, nine letters take 288 and start at 16. In the third row the edge keys
        // take 41.6 each, the room runs from 41.6 to 278.4, and seven letters (224) start at 41.6
        // + 6.4 = 48.
        double middle = 0;
        for (const auto& key : row.middle) middle += unit * key->units();
        if (row.left.empty() && row.right.empty()) {
            x = (area.width() - middle) / 2;
        } else {
            // Centred in the room between the edge keys.
            x = x + (right - x - middle) / 2;
        }
        for (const auto& key : row.middle) x += place(key, x);
    }
}

std::shared_ptr<View> SystemKeyboardView::hitTest(Point p, const Event* event) {
    std::shared_ptr<View> hit = View::hitTest(p, event);
    // Only a touch that landed on the keyboard itself goes on to the search; one on a cap, or
    // outside the view altogether (null), is returned as it is.
    if (hit.get() != this) return hit;
    // A touch between caps goes to the nearest key: fingers are wider than the gaps.
    std::shared_ptr<View> nearest;
    double best = std::numeric_limits<double>::max();
    for (const auto& key : keys()) {
        if (!key->isUserInteractionEnabled()) continue;
        const Rect f = key->frame();
        // A negative inset grows the frame by the gaps. On pads, whose cells stand closer
        // together, the grown frames overlap, and the distance to the centres decides.
        if (!f.insetBy(-kGapX, -kGapY).contains(p)) continue;
        const double d = std::hypot(f.midX() - p.x, f.midY() - p.y);
        if (d < best) {
            best = d;
            nearest = key;
        }
    }
    // With no key close enough, as in the free space beside the second row of letters, the
    // keyboard itself is the hit.
    return nearest ? nearest : hit;
}

void SystemKeyboardView::draw(cairo_t* cr, const Rect&) {
    const Rect b = bounds();
    // Pads get the dark colour because it shows only as the lines between their cells.
    fillRect(cr, b, isDigitPad(type_) ? kShadowColor : kBoardColor);
    if (hasCandidateBar()) {
        fillRect(cr, Rect(0, 0, b.width(), kCandidateBarHeight), kBarColor);
        fillRect(cr, Rect(0, kCandidateBarHeight - 0.5, b.width(), 0.5), kShadowColor);
    }
}

// --- Keys ------------------------------------------------------------------------------------------

void SystemKeyboardView::press(KeyCap& key) {
    // Typing can make the input end editing and the keyboard go away. These two references keep
    // the view and the pressed cap alive until the call returns, as shift_ and showPlane are still
    // used after the text has gone in.
    std::shared_ptr<View> keepSelf = weak_from_this().lock();
    std::shared_ptr<View> keepKey = key.weak_from_this().lock();
    TextInput* input = Keyboard::shared()->client();
    // Keys that change only the keyboard are handled first and work without a client; the rest
    // need an input and come in the second switch.
    switch (key.action()) {
        case KeyAction::Shift:
            shift_ = !shift_;
            showPlane();
            return;
        case KeyAction::SwitchPage:
            page_ = page_ == Page::Letters ? Page::Digits : Page::Letters;
            // Coming back to the letters therefore starts in lower case.
            shift_ = false;
            showPlane();
            return;
        case KeyAction::None:
        case KeyAction::Blank:
            return;
        default:
            break;
    }
    if (!input) return;
    switch (key.action()) {
        case KeyAction::Type:
            typeCharacter(*input, key.text());
            if (shift_) {
                // Shift holds for one letter, as on the phone.
                shift_ = false;
                // Turns the capitals back to lower case. Space, delete and return don't come
                // through here, so they leave shift on.
                showPlane();
            }
            break;
        case KeyAction::Space:
            if (chinese_ && input->markedTextRange()) {
                // Space takes the first candidate; without one the letters stand.
                PinyinCandidates found = pinyinCandidates(input->markedText());
                // In neither case is a space inserted: this tap is spent on ending the letters or
                // committing a candidate.
                if (found.characters.empty()) {
                    input->unmarkText();
                } else {
                    commitCandidate(*input, found.characters.front(), found.letters);
                }
            } else {
                input->insertText(" ");
            }
            break;
        case KeyAction::Delete:
            input->deleteBackward();
            break;
        case KeyAction::Return:
            input->insertText("\n");
            break;
        case KeyAction::Candidate:
            commitCandidate(*input, key.text(), key.letters);
            break;
        default:
            break;
    }
}

// On the pinyin keyboard a lower-case letter extends the marked text; everything else is inserted
// as final text.
void SystemKeyboardView::typeCharacter(TextInput& input, const std::string& text) {
    // Size 1 means a single byte, so punctuation such as "。" is not taken for a letter. The cast
    // is needed because islower is undefined for negative char values.
    const bool letter = text.size() == 1 && std::islower(static_cast<unsigned char>(text[0]));
    if (chinese_ && letter && !isDigitPad(type_)) {
        std::string composing = input.markedText() + text;
        // The whole composition is set again with an empty selection at its end: typing "i" after
        // "n" sets "ni" with Range{2, 0}, so the caret follows the last letter.
        input.setMarkedText(composing, Range{utf16Length(composing), 0});
        return;
    }
    // Anything else first commits the letters composed so far as they stand.
    if (input.markedTextRange()) input.unmarkText();
    // The unmarking has to come first: inserting over marked text replaces it, which is what
    // commitCandidate relies on, and the letters would be lost.
    input.insertText(text);
}

void SystemKeyboardView::commitCandidate(TextInput& input, const std::string& character, std::size_t letters) {
    // All three copies are taken before insertText, which changes both the marked text and the
    // text.
    const std::string composing = input.markedText();
    // substr counts bytes, which equals letters because the composition is made of a to z. With
    // letters at 2, "nihao" leaves "hao"; when the count covers the whole composition, nothing is
    // left to compose.
    const std::string rest = letters < composing.size() ? composing.substr(letters) : std::string();
    const std::string before = input.text();
    // The chosen character replaces its syllable's letters and is committed, so
    // limits applied on change see it; the letters after it go on composing.
    input.insertText(character);
    // A refused commit leaves the letters as typed.
    if (input.text() == before) return;
    // Committing can move the focus or end editing. The remaining letters are marked only if this
    // input is still the one the keyboard types into.
    if (!rest.empty() && Keyboard::shared()->client() == &input) {
        input.setMarkedText(rest, Range{utf16Length(rest), 0});
    }
}

}  // namespace kv

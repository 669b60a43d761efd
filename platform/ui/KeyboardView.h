// The system keyboard on screen: key caps that take touches and type into the
// keyboard's current input, the way the phone's keyboard does.
//  - Letters type in lower case; the shift key makes the next letter upper
//    case. "123" switches to digits and common punctuation, "ABC" back.
//  - Space types a space, the delete key removes the whole character before
//    the caret, the return key (titled by the input's return-key type) is a
//    return: the input's should-return handling, then its action.
//  - Number, decimal and phone pads are pads of digits with a delete key.
//  - The pinyin keyboard ("zh-Hans") composes letters as marked text and shows
//    the composition's candidates in a bar above the keys; a tapped candidate
//    is committed (space commits the first). Upper-case letters, digits and
//    punctuation commit the letters composed so far as they stand.
// Keys are buttons titled as drawn, so the driver finds them by their titles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/TextInput.h"
#include "ui/View.h"

namespace kv {

class Button;

// Number, decimal and phone pads: digits only, no candidate bar.
bool isDigitPad(KeyboardType type);
// The return key's title for a return-key type ("Go"; "前往" on the pinyin keyboard).
std::string returnKeyTitle(ReturnKeyType type, bool chinese);

class SystemKeyboardView : public View {
  public:
    static constexpr double kCandidateBarHeight = 36;

    SystemKeyboardView();
    ~SystemKeyboardView() override;

    // For the input coming up; letters (or digits for a numbers-and-punctuation
    // keyboard), without shift.
    void configure(KeyboardType type, ReturnKeyType returnKey, bool chinese);
    // The input's text changed: the candidates follow its composition.
    void compositionChanged();

    // The key caps and candidates shown now (for drivers and tests).
    std::vector<std::shared_ptr<Button>> keys() const;
    std::vector<std::shared_ptr<Button>> candidates() const;

    std::shared_ptr<View> hitTest(Point p, const Event* event) override;
    void layoutSubviews() override;
    void draw(cairo_t* cr, const Rect& dirty) override;

  private:
    enum class Page { Letters, Digits };
    enum class KeyLook;
    enum class KeyAction;
    struct KeyPlan;
    class KeyCap;
    // Each row's keys: those at its left edge, those centred, those at its right edge.
    struct RowPlan {
        std::vector<KeyPlan> left, middle, right;
    };

    // The keys of the plane shown now (pad, letters, capitals, digits and punctuation).
    std::vector<RowPlan> plane() const;
    // Shows that plane, turning the caps in place.
    void showPlane();
    void showCandidates();
    void press(KeyCap& key);
    void typeCharacter(TextInput& input, const std::string& text);
    void commitCandidate(TextInput& input, const std::string& character, std::size_t letters);
    bool hasCandidateBar() const;
    Rect keysArea() const;

    // Each row's keys: those at its left edge, those centred, those at its right edge.
    struct Row {
        std::vector<std::shared_ptr<KeyCap>> left, middle, right;
    };
    std::vector<Row> rows_;
    std::vector<std::shared_ptr<KeyCap>> candidates_;
    KeyboardType type_ = KeyboardType::Default;
    ReturnKeyType returnKey_ = ReturnKeyType::Default;
    Page page_ = Page::Letters;
    bool chinese_ = false;
    bool shift_ = false;
};

}  // namespace kv

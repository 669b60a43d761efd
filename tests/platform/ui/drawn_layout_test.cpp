// The drawn-layout check on small scenes in a window: texts cut, past an
// edge, outside the card they are drawn on, or drawn under a text or a
// picture are found; an ellipsised text, a row a list cuts, a title standing
// on its banner and a text hidden beneath a card are not. A text view that
// cannot scroll cuts its text as a label does; one a finger scrolls does not.
// A view in the middle of an animation is read where it is drawn. While a member
// types, the line of the caret under the keys or a header, or past the edge
// of a list, is found; a line in sight is not.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TextTestSupport.h"
#include "UiTestSupport.h"
#include "ui/Animation.h"
#include "ui/DrawnLayout.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Window.h"

namespace kv {
namespace {

using Kind = DrawnLayoutFinding::Kind;

// Fifteen full-width characters, about 210 points at the default size of 14, so the 80-point
// labels below cannot show it on one line.
constexpr const char kLong[] = "发布一条新的分享给附近的朋友们";

// Subviews added later are drawn over earlier ones, so the order of these helper calls in a scene
// decides which text covers which. The label is returned so that a scene can still change its line
// mode or its frame after it is in the tree.
std::shared_ptr<Label> addLabel(View& parent, const std::string& text, const Rect& frame, double size = 14) {
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setFont(Font::system(size));
    parent.addSubview(label);
    return label;
}

std::shared_ptr<ImageView> addPicture(View& parent, const Rect& frame, ImagePtr image) {
    auto view = std::make_shared<ImageView>(frame);
    view->setImage(std::move(image));
    parent.addSubview(view);
    return view;
}

// A picture whose left half is clear and right half red.
ImagePtr halfClear(int width, int height) {
    // The result of make is dereferenced at once, so width and height must be a size it can make.
    // The loop writes only the columns from width / 2 on; the left half stays clear because those
    // pixels are left as make gave them.
    Bitmap bitmap = *Bitmap::make(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x) bitmap.row(y)[x] = premultipliedPixel({255, 0, 0, 255});
    return Image::fromBitmap(std::move(bitmap));
}

// Thirty-four characters, about 510 points at size 15. A view 200 points wide needs at least three
// lines for them, which 40 points of height cannot hold and 120 can.
constexpr const char kDeclaration[] = "闲置的东西，送给需要的人，谢谢你。闲置的东西，送给需要的人，谢谢你。";

std::shared_ptr<TextView> addTextView(View& parent, const std::string& text, const Rect& frame) {
    auto view = std::make_shared<TextView>(frame);
    view->setFont(Font::system(15));
    view->setText(text);
    parent.addSubview(view);
    return view;
}

// A card painting its ground, holding a short notice.
std::shared_ptr<Label> noticeOnACard(View& w) {
    // The notice starts at y 20 of a card 60 high, so it lies inside the ground until a scene
    // moves it. The frame is in the card's coordinates: y -40 there is y 24 in the window, above
    // the card's top at 64.
    auto card = std::make_shared<View>(Rect(0, 64, 320, 60));
    card->setBackgroundColor(Color::gray());
    w.addSubview(card);
    return addLabel(*card, "新增3条分享", Rect(116, 20, 90, 16));
}

// One row of the table. The name becomes part of the test's name, so it must be unique in the
// table and made of letters, digits or underscores. The wanted findings are compared as a whole
// vector, so their order and number count as well as their text.
struct Scene {
    const char* name;
    std::function<void(View& window)> build;
    // The findings wanted, as "kind text / other"; empty: none.
    std::vector<std::string> want;
};

// The words used in the want strings; changing one means changing the scenes that expect it. The
// switch has no default, so a compiler that warns about unhandled enumerators will point out a new
// Kind that has no word here.
std::string kindName(Kind kind) {
    switch (kind) {
        case Kind::CutByItsBox: return "cut-by-box";
        case Kind::CutWithoutEllipsis: return "cut-unmarked";
        case Kind::PastTheEdge: return "past-edge";
        case Kind::UnderText: return "under-text";
        case Kind::UnderPicture: return "under-picture";
        case Kind::OutsideItsView: return "outside-view";
        case Kind::CaretLineHidden: return "caret-hidden";
    }
    return "?";
}

class DrawnLayoutTest : public testing::UiTest, public ::testing::WithParamInterface<Scene> {};

TEST_P(DrawnLayoutTest, FindsWhatAMemberSeesWrong) {
    // Each scene gets a fresh window of this size, and the frames in the table are chosen against
    // its 320 by 568 points.
    auto window = std::make_shared<Window>(Rect(0, 0, 320, 568));
    window->setBackgroundColor(Color::white());
    GetParam().build(*window);
    std::vector<std::string> got;
    for (const DrawnLayoutFinding& f : checkDrawnLayout(*window))
        got.push_back(kindName(f.kind) + " " + f.text + " / " + f.other);
    EXPECT_EQ(got, GetParam().want);
}

const Scene kScenes[] = {
    {"TextPastTheWindowsEdge",
     [](View& w) { addLabel(w, "我的草稿箱里的分享", Rect(250, 100, 140, 20)); },
     {"past-edge 我的草稿箱里的分享 / the window"}},
    {"TextPastAClippingBox",
     [](View& w) {
         // The text starts at x 60 in a box 100 wide and its four characters need about 56 points,
         // so the drawn glyphs, and not just the label's frame, run past the clip.
         auto box = std::make_shared<View>(Rect(0, 100, 100, 40));
         box->setClipsToBounds(true);
         w.addSubview(box);
         addLabel(*box, "运动户外", Rect(60, 10, 80, 20));
     },
     {"past-edge 运动户外 / View"}},
    {"TextCutMidCharacterByItsOwnBox",
     [](View& w) { addLabel(w, "衣物配饰", Rect(10, 100, 120, 9), 16); },
     {"cut-by-box 衣物配饰 / its box"}},
    {"TextCutShortWithNoEllipsis",
     [](View& w) { addLabel(w, kLong, Rect(10, 100, 80, 20))->setLineBreakMode(LineBreakMode::Clip); },
     {std::string("cut-unmarked ") + kLong + " / its line limit"}},
    {"AnEllipsisedTextIsWhole", [](View& w) { addLabel(w, kLong, Rect(10, 100, 80, 20)); }, {}},
    {"ARowTheListCutsAtItsScrollingEdge",
     [](View& w) {
         // The row spans y 190 to 210 in a list 200 high. The content is 1000 high, so scrolling
         // brings the rest of the row in.
         auto list = std::make_shared<ScrollView>(Rect(0, 64, 320, 200));
         list->setContentSize(Size{320, 1000});
         w.addSubview(list);
         addLabel(*list, "家居日用", Rect(10, 190, 100, 20));
     },
     {}},
    {"ARowPastTheListsSideThatDoesNotScroll",
     [](View& w) {
         // The content is exactly as wide as the list, so nothing scrolls sideways. The text from
         // x 280 needs about 70 points and ends near 350, where no scrolling can reach it.
         auto list = std::make_shared<ScrollView>(Rect(0, 64, 320, 200));
         list->setContentSize(Size{320, 1000});
         w.addSubview(list);
         addLabel(*list, "物品接收者", Rect(280, 20, 100, 20));
     },
     {"past-edge 物品接收者 / ScrollView"}},
    {"TextUnderText",
     [](View& w) {
         // The finding carries the lower text first and the one drawn over it as the other, so
         // swapping these two calls would swap the names in the result.
         addLabel(w, "家居日用", Rect(10, 300, 100, 20));
         addLabel(w, "发布规则", Rect(30, 304, 100, 20));
     },
     {"under-text 家居日用 / 发布规则"}},
    {"ACountBesideAShortLastLine",
     [](View& w) {
         // The count lies inside the story's frame, which spans x 10 to 210 and y 100 to 140. The
         // story wraps, and its second line ends well before x 180, so the frames overlap but the
         // drawn glyphs do not.
         addLabel(w, "3", Rect(180, 122, 12, 16));
         auto story = addLabel(w, "小周分享了《金庸全集 三联版》给大家", Rect(10, 100, 200, 40));
         story->setNumberOfLines(0);
     },
     {}},
    {"TextUnderAnIcon",
     [](View& w) {
         addLabel(w, "15", Rect(10, 100, 30, 20));
         addPicture(w, Rect(16, 102, 16, 16), Image::withColor(Color::gray(), Size{16, 16}));
     },
     {"under-picture 15 / ImageView"}},
    {"TextWhollyBeneathABarsPicture",
     [](View& w) {
         // The picture spans y 20 to 64 and the text y 37 to 53, so the text is covered
         // completely. Compare the icon scene above, where part of the number still shows and a
         // finding is wanted.
         addLabel(w, "新增3条分享", Rect(116, 37, 90, 16));
         addPicture(w, Rect(0, 20, 320, 44), Image::withColor(Color::red(), Size{32, 4}));
     },
     {}},
    {"ABannerTitleStandsOnItsPicture",
     [](View& w) {
         // The title is a subview of the picture and so is drawn over it. The second label starts
         // at y 200, below the banner's bottom at 184.
         auto banner = addPicture(w, Rect(0, 64, 320, 120), Image::withColor(Color::blue(), Size{32, 12}));
         addLabel(*banner, "春季换物节", Rect(10, 90, 200, 20));
         addLabel(w, "本周精选", Rect(10, 200, 200, 20));
     },
     {}},
    {"AnIconsClearPartOverTheText",
     [](View& w) {
         // The picture's clear half covers x 10 to 40 and the label ends at x 30, so only clear
         // pixels lie over the digits although the frames overlap.
         addLabel(w, "15", Rect(10, 100, 20, 20));
         addPicture(w, Rect(10, 100, 60, 20), halfClear(60, 20));
     },
     {}},
    {"AListRowScrollingBeneathAFixedBar",
     [](View& w) {
         // In the window the row spans y 514 to 534 and the bar begins at 519. The list can move
         // 1000 - 504 = 496 points, far more than the 15 needed to lift the row clear.
         auto list = std::make_shared<ScrollView>(Rect(0, 64, 320, 504));
         list->setContentSize(Size{320, 1000});
         w.addSubview(list);
         addLabel(*list, "3 | 29分钟前", Rect(180, 450, 100, 20));
         addPicture(w, Rect(0, 519, 320, 49), Image::withColor(Color::gray(), Size{32, 5}));
     },
     {}},
    {"ASheetRowUnderANoteItCannotScrollOutFrom",
     [](View& w) {
         // Here the content is only 4 points taller than the sheet. The row at y 450 to 470 can
         // rise to 446 to 466 at most, which still lies under the note that starts at 452.
         auto sheet = std::make_shared<ScrollView>(Rect(0, 300, 320, 268));
         sheet->setContentSize(Size{320, 272});
         w.addSubview(sheet);
         addLabel(*sheet, "家居日用", Rect(10, 150, 100, 20));
         addLabel(w, "发布前请先阅读规则", Rect(10, 452, 300, 20));
     },
     {"under-text 家居日用 / 发布前请先阅读规则"}},
    {"TextOutsideTheCardItIsDrawnOn",
     [](View& w) {
         // The card paints a ground but does not clip. The text starts at window x 90 and needs
         // about 130 points, so it runs on past the card's right edge at 160.
         auto card = std::make_shared<View>(Rect(10, 100, 150, 40));
         card->setBackgroundColor(Color::gray());
         w.addSubview(card);
         addLabel(*card, "收件地址:北京朝阳区", Rect(80, 10, 140, 20));
     },
     {"outside-view 收件地址:北京朝阳区 / View"}},
    {"TextOnAClearHolderWiderThanIt",
     [](View& w) {
         // The text overflows this holder too, but the holder has no background, so there is no
         // painted edge for the text to stand outside of.
         auto holder = std::make_shared<View>(Rect(10, 100, 40, 40));
         w.addSubview(holder);
         addLabel(*holder, "收件地址:北京朝阳区", Rect(0, 10, 200, 20));
     },
     {}},
    {"AFieldsTextUnderAnIcon",
     [](View& w) {
         auto field = std::make_shared<TextField>(Rect(10, 100, 200, 30));
         field->setText("123456789012");
         w.addSubview(field);
         addPicture(w, Rect(16, 105, 20, 20), Image::withColor(Color::gray(), Size{20, 20}));
     },
     {"under-picture 123456789012 / ImageView"}},
    {"TextHiddenBeneathACardWithItsOwnText",
     [](View& w) {
         // The card covers y 180 to 280 and its own label lands at window y 200, exactly over the
         // first one. The opaque ground between them is what keeps this from being an under-text
         // finding.
         addLabel(w, "分享详情", Rect(10, 200, 200, 20));
         auto card = std::make_shared<View>(Rect(0, 180, 320, 100));
         card->setBackgroundColor(Color::white());
         w.addSubview(card);
         addLabel(*card, "确定删除这条草稿吗", Rect(10, 20, 200, 20));
     },
     {}},
    {"ATextViewThatCannotScrollCutsItsLastLines",
     [](View& w) { addTextView(w, kDeclaration, Rect(10, 100, 200, 40))->setScrollEnabled(false); },
     {std::string("cut-by-box ") + kDeclaration + " / its box"}},
    {"ATextViewAFingerScrollsBringsItsLinesIn",
     [](View& w) { addTextView(w, kDeclaration, Rect(10, 100, 200, 40)); },
     {}},
    {"ATextViewThatCannotScrollHoldsItsWholeText",
     [](View& w) { addTextView(w, kDeclaration, Rect(10, 100, 200, 120))->setScrollEnabled(false); },
     {}},
    // A notice standing on its card for a moment before it leaves upward:
    // where it is drawn, not where it is headed, is what the member sees.
    {"ANoticeDrawnOnItsCardBeforeItLeaves",
     [](View& w) {
         // The check runs straight after build, while the animation is still in its one-second
         // delay. The frame already set is y -40, outside the card, but the notice is still drawn
         // at y 20, so nothing is wanted.
         auto notice = noticeOnACard(w);
         View::animate(0.6, 1.0, AnimationOptions::None, [notice] { notice->setFrame(Rect(116, -40, 90, 16)); });
     },
     {}},
    {"ANoticeDrawnAboveItsCardBeforeItComesIn",
     [](View& w) {
         auto notice = noticeOnACard(w);
         // Set outside the animation, this places the notice above the card at once. The animation
         // then sets a frame inside the card, but during the delay the notice is still drawn at y
         // -40.
         notice->setFrame(Rect(116, -40, 90, 16));
         View::animate(0.6, 1.0, AnimationOptions::None, [notice] { notice->setFrame(Rect(116, 20, 90, 16)); });
     },
     {"outside-view 新增3条分享 / View"}},
};

// The generator replaces the numeric index with the scene's name, so a failing case can be read,
// and filtered, by that name.
INSTANTIATE_TEST_SUITE_P(Scenes, DrawnLayoutTest, ::testing::ValuesIn(kScenes),
                         [](const auto& info) { return std::string(info.param.name); });

// A scene with an input the member types into: the keys come up over the
// window's lower part.
struct TypingScene {
    const char* name;
    // Must return the view that takes the keys, not a container around it, because the test calls
    // becomeFirstResponder on the result.
    std::function<std::shared_ptr<View>(Window& window)> build;  // the input typed into
    std::vector<std::string> want;
};

class DrawnLayoutTypingTest : public testing::WindowTest, public ::testing::WithParamInterface<TypingScene> {
  protected:
    void TearDown() override {
        // The keyboard is reached through a shared object, so the input gives up the keys before
        // the base fixture tears down, also when an assertion ended the test early. The pointer is
        // null if build was not reached.
        if (input) input->resignFirstResponder();
        input.reset();
        WindowTest::TearDown();
    }
    std::shared_ptr<View> input;
};

TEST_P(DrawnLayoutTypingTest, FindsTheLineBeingTypedOutOfSight) {
    window->setBackgroundColor(Color::white());
    input = GetParam().build(*window);
    ASSERT_TRUE(input->becomeFirstResponder());
    // The scene is built before the keys come up, and the turn has to run before the check: the
    // assertion below makes sure that the keys are really in place, as otherwise a scene wanting
    // no finding could pass for the wrong reason.
    runTurn();
    ASSERT_TRUE(Keyboard::shared()->isVisible());
    std::vector<std::string> got;
    // Other kinds are dropped here, so a scene may cover text in further ways, as the counter over
    // the text view does, without listing them.
    for (const DrawnLayoutFinding& f : checkDrawnLayout(*window))
        if (f.kind == Kind::CaretLineHidden) got.push_back(kindName(f.kind) + " " + f.text + " / " + f.other);
    EXPECT_EQ(got, GetParam().want);
}

std::shared_ptr<TextField> addField(View& parent, const Rect& frame) {
    auto field = std::make_shared<TextField>(frame);
    field->setText("368512794099");
    parent.addSubview(field);
    return field;
}

std::shared_ptr<TextView> addCountedText(Window& w, const std::string& typed) {
    // The counter is a sibling added after the text view, with an opaque ground, so it hides what
    // lies beneath it from x 190 to 276. On one line from x 20, five characters would have to be
    // 34 points wide each to reach it, while fifteen get there at about 11 points each.
    auto text = std::make_shared<TextView>(Rect(20, 100, 280, 40));
    text->setText(typed);
    w.addSubview(text);
    auto counter = std::make_shared<Label>(Rect(190, 115, 86, 20));
    counter->setText("已超过500字");
    counter->setBackgroundColor(Color::white());
    w.addSubview(counter);
    return text;
}

const TypingScene kTypingScenes[] = {
    {"AFieldAboveTheKeys", [](Window& w) { return addField(w, Rect(20, 200, 280, 30)); }, {}},
    {"AFieldUnderTheKeys",
     [](Window& w) { return addField(w, Rect(20, 450, 280, 30)); },
     {"caret-hidden 368512794099 / SystemKeyboardView"}},
    {"AFieldUnderAHeader",
     [](Window& w) {
         // The header is added after the field and spans y 20 to 84, so it covers the field's 40
         // to 70 completely. A label covered like this gives no finding in the first table; the
         // line being typed does.
         auto field = addField(w, Rect(20, 40, 280, 30));
         auto header = std::make_shared<View>(Rect(0, 20, 320, 64));
         header->setBackgroundColor(Color::gray());
         w.addSubview(header);
         return field;
     },
     {"caret-hidden 368512794099 / View"}},
    {"AFieldInAListCutByTheListsEdge",
     [](Window& w) {
         // The field spans y 185 to 215 in a list 200 high. The list could scroll it into view,
         // yet a finding is wanted, unlike for the label row cut at the same edge: the caret's
         // line has to be in sight now.
         auto list = std::make_shared<ScrollView>(Rect(0, 64, 320, 200));
         list->setContentSize(Size{320, 1000});
         w.addSubview(list);
         return addField(*list, Rect(20, 185, 280, 30));
     },
     {"caret-hidden 368512794099 / the edge of ScrollView"}},
    {"ATextViewUnderTheKeys",
     [](Window& w) {
         // The text is short, so its line sits near the view's top at y 380, and it is that line,
         // not the view's lower part, that the keys must cover for the finding.
         auto text = std::make_shared<TextView>(Rect(20, 380, 280, 100));
         text->setText("闲置的东西，送给需要的人");
         w.addSubview(text);
         return text;
     },
     {"caret-hidden 闲置的东西，送给需要的人 / SystemKeyboardView"}},
    // A counter in the box's corner, as the forms with a limit draw it: beside
    // a short last line it hides nothing typed; over a long one it does.
    {"ACounterBesideTheLastLinesEnd", [](Window& w) { return addCountedText(w, "闲置的东西"); }, {}},
    {"ACounterOverTheLastLine",
     [](Window& w) { return addCountedText(w, "闲置的东西，送给需要的人，谢谢"); },
     {"caret-hidden 闲置的东西，送给需要的人，谢谢 / Label"}},
};

// The prefix Scenes can be used again because the fixture's name also goes into the test's full
// name.
INSTANTIATE_TEST_SUITE_P(Scenes, DrawnLayoutTypingTest, ::testing::ValuesIn(kTypingScenes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv

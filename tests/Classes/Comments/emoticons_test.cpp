// The emoticon tokens: the table, the backspace that takes a whole token or
// one whole character, the panel's key places and the shared keyboard.
#include <gtest/gtest.h>

#include "Comments/EmotionsModule.h"
#include "Comments/EmotionsViewController.h"
#include "comments_support.h"
#include "ui/Button.h"
#include "ui/PageControl.h"

namespace kv {
namespace {

TEST(EmoticonTable, BackspaceTakesAWholeDefinedTokenOrOneWholeCharacter) {
    const std::pair<const char*, const char*> cases[] = {
        {"abc[face101]", "abc"},
        {"[face101]x", "[face101]"},
        {"[face101]", ""},
        {"[face137]", "[face137"},  // not a defined token
        {"[face100]", "[face100"},
        {"[face10", "[face1"},      // shorter than a token
        {"", ""},
        {"好[face136]", "好"},
        {"分享😀", "分享"},          // the emoji goes whole, not half
        {"a👍🏽", "a"},            // with its skin tone
    };
    for (const auto& [text, after] : cases) EXPECT_EQ(EmotionsModule::deleteBackward(text), after) << text;
}

TEST(EmoticonTable, NamesAndLengths) {
    const auto& module = EmotionsModule::shareInstance();
    ASSERT_EQ(module.emotions().size(), 36u);
    EXPECT_EQ(module.emotions().front(), "[face101]");
    EXPECT_EQ(module.emotions().back(), "[face136]");
    const auto& byName = module.unicodeEmotionDic();
    EXPECT_EQ(byName.at("[good]"), "[face132]");
    EXPECT_EQ(byName.at("[0]"), "[face135]");
    EXPECT_EQ(byName.at("[1]"), "[face136]");
    EXPECT_EQ(byName.at("[嘻嘻]"), "[face101]");
    EXPECT_EQ(module.emotionUnicodeDic()[22].first, "[嘘]");
    EXPECT_EQ(module.emotionUnicodeDic()[22].second, "[face123]");
    EXPECT_EQ(module.emotionLength().at("[face101]"), 9u);
    EXPECT_EQ(module.emotionLength().count("[face137]"), 0u);
    EXPECT_EQ(module.emotionLength().count("[face100]"), 0u);
}

class Collector : public DDEmotionsViewControllerDelegate {
  public:
    void insertEmojiFace(const std::string& token) override { typed.push_back(token); }
    void deleteEmojiFace() override { typed.push_back("delete"); }
    std::vector<std::string> typed;
};

TEST(EmoticonPanel, KeyPlacesOnBothPages) {
    auto panel = EmotionsViewController::create();
    Collector collector;
    panel->delegate = &collector;
    panel->view();
    ASSERT_EQ(panel->pages.size(), 2u);
    // Key at row r, column c of a page: the subview 7r + c.
    auto key = [&](std::size_t page, int row, int column) {
        return std::dynamic_pointer_cast<Button>(panel->pages[page]->subviews()[static_cast<std::size_t>(7 * row + column)]);
    };
    EXPECT_EQ(key(0, 2, 6)->tag(), EmojiFaceView::kDeleteTag);
    EXPECT_EQ(key(0, 2, 5)->tag(), 120);
    EXPECT_EQ(key(1, 2, 2)->tag(), EmojiFaceView::kDeleteTag);
    EXPECT_EQ(key(1, 2, 1)->tag(), 136);
    EXPECT_EQ(panel->pages[1]->subviews().size(), 17u);  // the places after delete are empty
    EXPECT_DOUBLE_EQ(key(0, 1, 3)->frame().size.width, 42);
    EXPECT_DOUBLE_EQ(key(0, 1, 3)->frame().origin.x, 3 * 42);
    panel->pages[0]->selected(*key(0, 2, 5));
    panel->pages[1]->selected(*key(1, 2, 2));
    EXPECT_EQ(collector.typed, (std::vector<std::string>{"[face120]", "delete"}));
    // Swiping to the second page moves the indicator; the indicator jumps back.
    panel->scrollView->setContentOffset({320, 0});
    EXPECT_EQ(panel->pageControl->currentPage(), 1);
    panel->pageControl->setCurrentPage(0);
    panel->changePage();
    EXPECT_DOUBLE_EQ(panel->scrollView->contentOffset().x, 0);
    panel->delegate = nullptr;
}

TEST(EmoticonPanel, SharedKeyboardOffersFaces101To135AndIsMadeOnce) {
    auto keyboard = VYDemoKeyboardBuilder::sharedEmoticonsKeyboard();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard, VYDemoKeyboardBuilder::sharedEmoticonsKeyboard());
    ASSERT_EQ(keyboard->keyItemGroups().size(), 1u);
    const auto& keys = keyboard->keyItemGroups()[0].keyItems;
    ASSERT_EQ(keys.size(), 35u);
    EXPECT_EQ(keys.front().textToInput, "[face101]");
    EXPECT_EQ(keys.back().textToInput, "[face135]");
}

}  // namespace
}  // namespace kv

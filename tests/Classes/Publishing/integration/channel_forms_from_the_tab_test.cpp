// The channel forms as a member opens them: in the app's window, from the
// channel page of the first tab, through its publish button and the sheet of
// publish kinds. What is drawn there: both pages fill the screen down to its
// bottom edge, the second page's category header stands below its rows, the
// auction's rules note can be read, and a finger on any part of a category
// button picks that category instead of publishing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../Home/integration/home_support.h"
#include "../../../support/DrawnWhole.h"
#include "../../../support/TestEnvironment.h"
#include "../../../support/TypingEnds.h"
#include "Publishing/publishHistoryView.h"
#include "Publishing/UIViewShareCategory.h"
#include "Publishing/publishShareViewController.h"
#include "media/Bitmap.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ListDriving.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TextView.h"
#include "ui/Window.h"

namespace kv::test {
namespace {

constexpr const char* kCategories[] = {"图书教材", "母婴用品", "数码电器", "衣物配饰"};
constexpr const char* kRulesNote = "发布前请先阅读《竞拍分享规则》,发布成功则默认为同意遵守规则。";

class ChannelFormsFromTheTab : public HomeLoopbackTest {
  protected:
    void SetUp() override {
        HomeLoopbackTest::SetUp();
        storeChoice("GOODS", "11", "闲置");
        logInStored("10001", "T-10001");
        server->answer(ApiType::ChannelHeader, ScriptedAnswer::envelope(channelHeader("GOODS", "11")));
        Value categories = Value::array();
        for (const char* name : kCategories) categories.append(Value::dictionary({{"stuffName", name}}));
        server->answer(ApiType::ChannelCategories, ScriptedAnswer::envelope(categories));
        showApp();
        ASSERT_TRUE(waitForRequests(ApiType::ChannelTemplates, 1));
        ASSERT_TRUE(page->header());
    }
    Driver& finger() { return *app->driver; }
    // The publish button of the channel page's bar, then the kind on the
    // sheet; the form once `ready` holds for it.
    template <class Form>
    std::shared_ptr<Form> openKind(const char* kind, const std::function<bool(Form&)>& ready) {
        auto publish = finger().findByAccessibilityLabel("发布");
        EXPECT_TRUE(publish);
        if (!publish) return nullptr;
        EXPECT_TRUE(finger().tap(*publish).ok());
        EXPECT_TRUE(finger().waitForTouchable("选择发布类型"));
        EXPECT_TRUE(finger().tap(kind).ok());
        std::shared_ptr<Form> form;
        EXPECT_TRUE(finger().waitUntil([&] {
            const auto& stack = AppDelegate::shared()->navigationController()->viewControllers();
            form = std::dynamic_pointer_cast<Form>(stack.back());
            return form && ready(*form);
        }));
        finger().settle();
        return form;
    }
    std::shared_ptr<publishShareViewController> openFromThePublishButton(const char* kind,
                                                                      std::size_t categories = std::size(kCategories)) {
        return openKind<publishShareViewController>(kind, [categories](publishShareViewController& form) {
            return form.tableViewForCategory()->categoryTips.size() == categories;
        });
    }
    // A stroke up the first page; the paging scroll view settles on the second.
    void toTheSecondPage(publishShareViewController& form) {
        ASSERT_TRUE(finger().drag(Point{160, 420}, Point{0, -300}, 1500).ok());
        ASSERT_TRUE(settleScrolling(*form.scrollViewPublish));
        finger().settle();
        const double pageHeight = form.scrollViewPublish->bounds().height();
        ASSERT_NEAR(form.scrollViewPublish->contentOffset().y, pageHeight, 0.5) << "on the second page";
    }
    static Rect onScreen(const View& view) { return view.convertRectTo(view.bounds(), nullptr); }
    // The band along the bottom edge of the screen as drawn: every sampled
    // point shows the form's page colour, not the window's grey beneath.
    void expectNoBlankStripAtTheBottom(const std::string& shot) {
        ASSERT_TRUE(finger().screenshot(outputDirectory() + "/" + shot + ".png").ok());
        const auto picture = finger().snapshot();
        ASSERT_TRUE(picture);
        const Bitmap& bitmap = picture->uprightBitmap();
        const double scale = picture->scale();
        const double bottom = app->window->bounds().maxY();
        std::string off;
        for (double y : {bottom - 45, bottom - 25, bottom - 3}) {
            for (double x : {4.0, 160.0, 316.0}) {
                const Rgba8 c = bitmap.colorAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
                if (std::abs(c.r - 245) > 2 || std::abs(c.g - 240) > 2 || std::abs(c.b - 235) > 2)
                    off += " (" + std::to_string(int(x)) + ", " + std::to_string(int(y)) + "): " +
                           std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
            }
        }
        EXPECT_EQ(off, "") << shot << ": a strip of another colour at the bottom";
    }
};

TEST_F(ChannelFormsFromTheTab, TheShareFormFillsThePageAndItsCategoryHeaderStandsBelowTheRows) {
    auto form = openFromThePublishButton("闲置");
    ASSERT_TRUE(form);
    EXPECT_TRUE(finger().showsText("上拉填写更多内容"));
    expectNoBlankStripAtTheBottom("publishing_tab_share_first_page");
    toTheSecondPage(*form);
    expectNoBlankStripAtTheBottom("publishing_tab_share_second_page");
    auto header = finger().findByText("选择类目");
    auto place = finger().findByText("发货地");
    ASSERT_TRUE(header && place);
    EXPECT_TRUE(finger().showsText("选择类目"));
    EXPECT_GE(onScreen(*header).minY(), onScreen(*place->superview()).maxY())
        << "the header is drawn below the deliver place's row, not across it";
}

TEST_F(ChannelFormsFromTheTab, TheAuctionShowsItsDaysTipRulesAndTakesEveryCategoryByFinger) {
    auto form = openFromThePublishButton("竞拍");
    ASSERT_TRUE(form);
    expectNoBlankStripAtTheBottom("publishing_tab_auction_first_page");
    auto fiveDays = finger().findByText("5天");
    auto tip = finger().findByText("上拉填写更多内容");
    ASSERT_TRUE(fiveDays && tip);
    EXPECT_FALSE(onScreen(*tip).intersects(onScreen(*fiveDays))) << "the page tip is not drawn over 5天";

    toTheSecondPage(*form);
    expectNoBlankStripAtTheBottom("publishing_tab_auction_second_page");
    EXPECT_TRUE(finger().showsText(kRulesNote)) << "the rules note is drawn, not hidden under the categories";
    // A finger low on a button (three quarters down) picks it; nothing is published.
    finger().markTips();
    auto& sheet = *form->tableViewForCategory();
    for (const char* name : kCategories) {
        SCOPED_TRACE(name);
        auto button = finger().findByText(name);
        ASSERT_TRUE(button);
        const Rect at = onScreen(*button);
        ASSERT_TRUE(finger().tapAt(Point{at.midX(), at.minY() + at.height() * 0.75}).ok());
        finger().settle();
        EXPECT_EQ(sheet.selectedTitle(), name);
    }
    EXPECT_FALSE(finger().sawTip("您还没有上传图片呢")) << "no tap reached the publish band";
    EXPECT_TRUE(server->requestsOfType(ApiType::UploadToken).empty());
    ASSERT_TRUE(finger().screenshot(outputDirectory() + "/publishing_tab_auction_picked.png").ok());
}

// The service decides how many categories a channel has. With six, the
// auction's three lines of buttons are drawn whole, none under the rules
// note or the 发布 band, and a finger on each picks it.
TEST_F(ChannelFormsFromTheTab, TheAuctionDrawsSixCategoriesWholeAboveItsRulesNote) {
    const std::vector<std::string> six{"图书教材", "母婴用品", "数码电器", "衣物配饰", "家居日用", "运动户外"};
    Value list = Value::array();
    for (const auto& name : six) list.append(Value::dictionary({{"stuffName", name}}));
    server->answerWhere(ApiType::ChannelCategories, {{"channelId", "11"}}, ScriptedAnswer::envelope(list));
    auto form = openFromThePublishButton("竞拍", six.size());
    ASSERT_TRUE(form);
    toTheSecondPage(*form);
    ASSERT_TRUE(finger().screenshot(outputDirectory() + "/publishing_tab_auction_six_categories.png").ok());
    auto note = finger().findByText(kRulesNote);
    ASSERT_TRUE(note);
    const std::vector<Rect> over{onScreen(*note), onScreen(*form->submitBtnShare)};
    EXPECT_TRUE(drawnWhole(finger(), kRulesNote));
    auto& sheet = *form->tableViewForCategory();
    for (const auto& name : six) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(drawnWhole(finger(), name, over));
        auto button = finger().findByText(name);
        ASSERT_TRUE(button);
        const Rect at = onScreen(*button);
        for (const Rect& r : over) EXPECT_FALSE(at.intersects(r)) << "the button lies under the note or the band";
        ASSERT_TRUE(finger().tap(*button).ok());
        finger().settle();
        EXPECT_EQ(sheet.selectedTitle(), name);
    }
}

// The story typed with the drawn keys and ended by its drawn Done key: the
// member's very next tap on a control the typing had covered does its work.
struct TapAfterDone {
    const char* what;
    const char* kind;
    enum Control { PhotoTile, Condition, StoryPublish } control;
    const char* shows;  // what the tap brings up
};
void PrintTo(const TapAfterDone& c, std::ostream* out) { *out << c.what; }

class ChannelFormsAfterTheStorysDone : public ChannelFormsFromTheTab,
                                       public ::testing::WithParamInterface<TapAfterDone> {};

TEST_P(ChannelFormsAfterTheStorysDone, TheFirstTapOnACoveredControlActs) {
    const TapAfterDone& c = GetParam();
    auto form = openKind<publishShareModle>(
        c.kind, [](publishShareModle& f) { return ProgressOverlay::allOverlaysFor(*f.view()).empty(); });
    ASSERT_TRUE(form);
    ASSERT_TRUE(finger().tap(*form->itemStoryTextView).ok());
    finger().settle();
    ASSERT_TRUE(tapKeys(finger(), "oldmug"));
    auto done = drawnDoneKey();
    ASSERT_TRUE(done) << "the story's keyboard shows its Done key";
    ASSERT_TRUE(finger().tap(*done).ok());
    RunLoop::main().advance(0.5);
    finger().settle();
    ASSERT_FALSE(Keyboard::shared()->isVisible());
    EXPECT_EQ(form->itemStoryTextView->text(), "oldmug") << "Done adds no line break";
    finger().markTips();
    std::shared_ptr<View> control;
    switch (c.control) {
        case TapAfterDone::PhotoTile:
            control = form->takePhotoView;
            break;
        case TapAfterDone::Condition:
            toTheSecondPage(dynamic_cast<publishShareViewController&>(*form));
            control = form->percentText;
            break;
        case TapAfterDone::StoryPublish:
            control = dynamic_cast<publishHistoryView&>(*form).submitBtn;
            break;
    }
    ASSERT_TRUE(control);
    // Where the finger sees it, at once: no waiting for a cover to go.
    ASSERT_TRUE(finger().tapAt(onScreen(*control).center()).ok());
    RunLoop::main().advance(0.5);
    finger().settle();
    EXPECT_TRUE(finger().showsText(c.shows) || finger().sawTip(c.shows)) << "the first tap brought up " << c.shows;
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ChannelFormsAfterTheStorysDone,
    ::testing::Values(TapAfterDone{"photo tile", "闲置", TapAfterDone::PhotoTile, "相册"},
                      TapAfterDone{"condition", "闲置", TapAfterDone::Condition, "九成新"},
                      TapAfterDone{"story publish", "故事", TapAfterDone::StoryPublish, "您还没有上传图片呢"}),
    [](const ::testing::TestParamInfo<TapAfterDone>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// The channel forms' other ways to end typing, each reached by the publish
// button: the title's Done, a touch on the clear cover over either page
// (the first page's goes back to the top, the second page's to the top of
// the second page) and a drag on the story. The photo tile, the story
// form's publish band and a category then act on the member's next tap.
class ChannelFormsTypingEnds : public ChannelFormsFromTheTab, public ::testing::WithParamInterface<std::string> {
  protected:
    std::shared_ptr<publishShareModle> form() const {
        const auto& stack = AppDelegate::shared()->navigationController()->viewControllers();
        return std::dynamic_pointer_cast<publishShareModle>(stack.back());
    }
    std::function<void(Driver&)> reach(const char* kind, bool secondPage = false) {
        return [this, kind, secondPage](Driver&) {
            auto opened = openKind<publishShareModle>(
                kind, [](publishShareModle& f) { return ProgressOverlay::allOverlaysFor(*f.view()).empty(); });
            ASSERT_TRUE(opened);
            opened->shouldCacheItemIntoDatabase = false;
            if (secondPage) toTheSecondPage(dynamic_cast<publishShareViewController&>(*opened));
        };
    }
    // A point on `view`'s own coordinates, in the window.
    static std::function<Point(Driver&)> onView(std::function<std::shared_ptr<View>()> view, Point at) {
        return [view, at](Driver&) {
            auto v = view();
            return v ? v->convertPointTo(at, nullptr) : Point{};
        };
    }

    std::vector<TypingEndRow> rows() {
        auto title = [this](Driver&) -> std::shared_ptr<View> { return form()->itemTitleTextField; };
        auto story = [this](Driver&) -> std::shared_ptr<View> { return form()->itemStoryTextView; };
        auto photoTile = [this](Driver&) -> std::shared_ptr<View> { return form()->takePhotoView; };
        const auto sources = acts::shows("相册");
        // Below the photo area, above the title's band: the cover and nothing else.
        const auto aboveTheTitle = onView([this] { return form()->itemTitleTextField->superview()->shared_from_this(); },
                                          Point{160, -8});
        const auto belowTheStory = onView([this] { return form()->itemStoryTextView->superview()->shared_from_this(); },
                                          Point{160, 130});
        // The middle of the story's band: the story itself, however far it scrolled.
        const auto storyMiddle = onView(
            [this] { return form()->itemStoryTextView->superview()->shared_from_this(); }, Point{160, 60});
        // Enough letters to fill the story past its height, so it scrolls under a finger.
        const std::string longStory(300, 'a');
        std::vector<TypingEndRow> rows{
            {"ShareTitleDone", reach("闲置"), title, "abc", TypingEndWay::Return, {}, {}, "", photoTile, sources},
            {"ShareTitleCover", reach("闲置"), title, "abc", TypingEndWay::TouchAt, {}, aboveTheTitle, "", photoTile,
             sources},
            {"ShareStoryCover", reach("闲置"), story, "abc", TypingEndWay::TouchAt, {}, belowTheStory, "", photoTile,
             sources},
            {"ShareStoryDrag", reach("闲置"), story, longStory, TypingEndWay::Drag, {}, storyMiddle, "", photoTile,
             sources},
            {"StoryFormStoryDrag", reach("故事"), story, longStory, TypingEndWay::Drag, {}, storyMiddle, "",
             [this](Driver&) -> std::shared_ptr<View> {
                 auto storyForm = std::dynamic_pointer_cast<publishHistoryView>(form());
                 return storyForm ? storyForm->submitBtn : nullptr;
             },
             test::acts::shows("您还没有上传图片呢")},
            {"AuctionBeansCover", reach("竞拍", true),
             [this](Driver&) -> std::shared_ptr<View> {
                 auto auction = std::dynamic_pointer_cast<publishShareViewController>(form());
                 return auction ? auction->auctionTextField : nullptr;
             },
             "30", TypingEndWay::TouchAt, {},
             // Beside the page's tip at the top of the second page.
             onView([this] { return form()->applyLimitView; }, Point{20, 30}), "",
             [](Driver& driver) { return driver.findByText("数码电器"); },
             [this](Driver&) -> ::testing::AssertionResult {
                 auto auction = std::dynamic_pointer_cast<publishShareViewController>(form());
                 const std::string picked = auction ? auction->tableViewForCategory()->selectedTitle() : "";
                 if (picked == "数码电器") return ::testing::AssertionSuccess();
                 return ::testing::AssertionFailure() << "the category picked is \"" << picked << "\"";
             }},
        };
        for (auto& row : rows)
            if (row.how == TypingEndWay::Drag) row.dragBy = {0, 80};
        return rows;
    }
};

TEST_P(ChannelFormsTypingEnds, TheWayEndsTypingAndTheCoveredControlTakesTheNextTap) {
    for (const TypingEndRow& row : rows()) {
        if (row.name != GetParam()) continue;
        EXPECT_TRUE(endsTyping(finger(), row));
        // Neither cover is left over the pages.
        if (auto f = form()) {
            EXPECT_TRUE(f->fullScreenButton->isHidden());
            if (f->fullScreenButtonNext) {
                EXPECT_TRUE(f->fullScreenButtonNext->isHidden());
            }
        }
        return;
    }
    FAIL() << "no row " << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Ways, ChannelFormsTypingEnds,
                         ::testing::Values("ShareTitleDone", "ShareTitleCover", "ShareStoryCover", "ShareStoryDrag",
                                           "StoryFormStoryDrag", "AuctionBeansCover"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kv::test

// Typing on the item forms of the publish page ends the way the forms say,
// with the drawn keys: the title's "Done", the story's "Done" (no line break),
// a touch beside the fields and a finger dragged over the form (it lands on
// the clear cover, which ends the typing as it lifts). Whatever ends it takes
// the clear cover away with the keyboard, so the next tap reaches the tag row
// and the photo strip.
// The bask post's text ends with a touch beside it.
#include <gtest/gtest.h>

#include "../../../support/TypingEnds.h"
#include "publishing_fixture.h"
#include "Foundation/PlaceHolderTextView.h"
#include "Publishing/CreateBaskViewController.h"
#include "Publishing/CreateItemBaseViewController.h"
#include "Publishing/CreateRequestViewController.h"
#include "Publishing/CreateShareOrRequestViewController.h"
#include "Publishing/CreateShareViewController.h"
#include "Publishing/ReReleaseShareVC.h"
#include "Publishing/publishShareView.h"
#include "ui/Button.h"
#include "ui/Keyboard.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScrollView.h"
#include "ui/SemiModal.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

namespace kv {
namespace {

using test::TypingEndRow;
using test::TypingEndWay;

class PublishTypingEnds : public test::PublishingScreens {
  protected:
    // The publish page as the publish button leaves it, showing the share
    // form (kind 0) or the request form (kind 1).
    void reachPublishPage(int kind) {
        auto page = CreateShareOrRequestViewController::init();
        page->typeCtr = kind;
        push(page);
        RunLoop::main().advance(1);
        waitUntil([&] { return ProgressOverlay::allOverlaysFor(*page->shownForm()->view()).empty(); });
    }
    std::shared_ptr<CreateItemBaseViewController> form() {
        auto page = std::dynamic_pointer_cast<CreateShareOrRequestViewController>(navigation->topViewController());
        if (!page) return nullptr;
        return std::dynamic_pointer_cast<CreateItemBaseViewController>(page->shownForm());
    }
    std::shared_ptr<CreateBaskViewController> bask() {
        auto page = std::dynamic_pointer_cast<CreateShareOrRequestViewController>(navigation->topViewController());
        return page ? std::dynamic_pointer_cast<CreateBaskViewController>(page->shownForm()) : nullptr;
    }
    // The clear view over the tag field that opens the tag picker.
    std::shared_ptr<View> tagRow() {
        auto cell = form()->tableView()->cellForRow(IndexPath{0, 2});
        return cell ? cell->contentView()->subviews().back() : nullptr;
    }

    std::vector<TypingEndRow> rows() {
        auto story = [this](Driver&) -> std::shared_ptr<View> { return form()->itemStoryTextView(); };
        auto title = [this](Driver&) -> std::shared_ptr<View> { return form()->itemTitleTextField(); };
        auto tag = [this](Driver&) -> std::shared_ptr<View> { return tagRow(); };
        const auto picker = test::acts::shows("选择标签");
        const auto photoSources = test::acts::shows("相册");
        // The middle of a field, in the window, once the form has moved for the keys.
        auto middleOf = [](std::function<std::shared_ptr<View>(Driver&)> field) {
            return [field](Driver& d) {
                auto view = field(d);
                return view->convertPointTo(view->bounds().center(), nullptr);
            };
        };
        auto shareForm = [this] { return std::dynamic_pointer_cast<CreateShareViewController>(form()); };
        auto count = [shareForm](Driver&) -> std::shared_ptr<View> { return shareForm()->goodsTextField; };
        std::vector<TypingEndRow> rows = {
            {"publishing-share-story-done", [this](Driver&) { reachPublishPage(0); }, story, "abc",
             TypingEndWay::Return, Point{}, {}, "", tag, picker},
            {"publishing-request-story-done", [this](Driver&) { reachPublishPage(1); }, story, "abc",
             TypingEndWay::Return, Point{}, {}, "", tag, picker},
            {"publishing-share-title-done", [this](Driver&) { reachPublishPage(0); }, title, "abc",
             TypingEndWay::Return, Point{}, {}, "", tag, picker},
            {"publishing-bask-text-beside", [this](Driver&) { reachPublishPage(2); },
             [this](Driver&) -> std::shared_ptr<View> { return bask()->baskShareTextView; }, "abc",
             TypingEndWay::TouchAt, Point{160, 330}, {}, "",
             [this](Driver&) -> std::shared_ptr<View> { return bask()->addBaskImgButton; }, photoSources},
            {"publishing-request-title-beside", [this](Driver&) { reachPublishPage(1); }, title, "abc",
             TypingEndWay::TouchAt, Point{160, 335}, {}, "", tag, picker},
            // The count's number pad has no return key: a touch on its caption
            // lands on the clear cover, and the limit buttons come back from
            // under the keys.
            {"publishing-share-count-cover", [this](Driver&) { reachPublishPage(0); }, count, "2",
             TypingEndWay::TouchAt, Point{},
             [shareForm](Driver&) { return shareForm()->goodsNumView->convertPointTo(Point{40, 15}, nullptr); }, "",
             [shareForm](Driver&) -> std::shared_ptr<View> { return shareForm()->limitButtons[2]; },
             test::acts::until("the 20 chosen", [shareForm] { return shareForm()->selectedLimit() == "20"; })},
            {"publishing-share-story-drag", [this](Driver&) { reachPublishPage(0); }, story, "abc",
             TypingEndWay::Drag, Point{}, middleOf(story), "", tag, picker},
            {"publishing-request-title-drag", [this](Driver&) { reachPublishPage(1); }, title, "abc",
             TypingEndWay::Drag, Point{}, middleOf(title), "", tag, picker},
        };
        // Down the story, up from the title.
        rows[rows.size() - 2].dragBy = {0, 80};
        rows.back().dragBy = {0, -80};
        return rows;
    }
    // Closes the tag picker the tap after the typing opened.
    void closeWhatTheTapOpened(const std::shared_ptr<ViewController>& form) {
        if (form && SemiModal::isPresenting(*form)) SemiModal::dismiss(*form);
        driver->settle();
    }
};

TEST_F(PublishTypingEnds, EachFormPutsTheKeyboardAndItsCoverAway) {
    test::expectEachRowEndsTyping(*driver, rows(), [&] {
        closeWhatTheTapOpened(form());
        // Nothing is left over the form: the cover went with the keyboard.
        if (auto item = form()) {
            EXPECT_TRUE(item->fullScreenButton()->isHidden());
            item->shouldCacheItemIntoDatabase = false;
        }
        if (auto post = bask()) {
            EXPECT_TRUE(post->closeKeyBoard->isHidden());
        }
        popAll();
    });
}

// After the story's "Done" the next tap is the member's own: the tag row opens the picker at once.
TEST_F(PublishTypingEnds, TheTapAfterTheStorysDoneOpensTheTagPicker) {
    reachPublishPage(0);
    ASSERT_TRUE(driver->tap(*form()->itemStoryTextView()).ok());
    ASSERT_TRUE(test::tapKeys(*driver, "oldbike"));
    auto done = test::drawnKey("Done");
    ASSERT_TRUE(done);
    ASSERT_TRUE(driver->tap(*done).ok());
    driver->settle();
    EXPECT_EQ(form()->itemStoryTextView()->text(), "oldbike") << "Done adds no line break";
    ASSERT_TRUE(driver->tap(*tagRow(), 0).ok());
    RunLoop::main().advance(1);
    driver->settle();
    EXPECT_TRUE(driver->showsText("选择标签"));
    form()->shouldCacheItemIntoDatabase = false;
}

// The re-release form keeps the item form's ways of ending typing: the
// story's and the title's "Done" and a touch beside the fields, each taking
// the cover away so that the tag row below takes the next tap.
TEST_F(PublishTypingEnds, TheReReleaseFormEndsTypingAsTheItemForms) {
    auto reRelease = [this] { return std::dynamic_pointer_cast<ReReleaseShareVC>(navigation->topViewController()); };
    auto reach = [this](Driver&) { push(test::endedShareReRelease("3", "1")); };
    auto story = [reRelease](Driver&) -> std::shared_ptr<View> { return reRelease()->itemStoryTextView(); };
    auto title = [reRelease](Driver&) -> std::shared_ptr<View> { return reRelease()->itemTitleTextField(); };
    auto tag = [reRelease](Driver&) -> std::shared_ptr<View> {
        auto cell = reRelease()->tableView()->cellForRow(IndexPath{0, 2});
        return cell ? cell->contentView()->subviews().back() : nullptr;
    };
    const auto picker = test::acts::shows("选择标签");
    const std::vector<TypingEndRow> rows = {
        {"publishing-rerelease-story-done", reach, story, "abc", TypingEndWay::Return, Point{}, {}, "", tag, picker},
        {"publishing-rerelease-title-done", reach, title, "abc", TypingEndWay::Return, Point{}, {}, "", tag, picker},
        {"publishing-rerelease-title-beside", reach, title, "abc", TypingEndWay::TouchAt, Point{160, 72}, {}, "", tag,
         picker},
    };
    test::expectEachRowEndsTyping(*driver, rows, [&] {
        closeWhatTheTapOpened(reRelease());
        if (auto form = reRelease()) {
            EXPECT_TRUE(form->fullScreenButton()->isHidden());
            form->shouldCacheItemIntoDatabase = false;
        }
        popAll();
    });
}

// The stand-alone share form: the story's return key adds no line and ends
// the typing, the title's return ends it, a touch on either page's clear
// cover ends it (the second page's keeps that page in sight) and so does a
// drag on the story. The photo area and the condition row lie under the
// cover while a text is typed; the member's next tap reaches them.
TEST_F(PublishTypingEnds, TheStandAloneShareFormEndsTypingByReturnCoverAndDrag) {
    auto standAlone = [this] { return std::dynamic_pointer_cast<publishShareView>(navigation->topViewController()); };
    auto reach = [this, standAlone](Driver&) {
        push(publishShareView::init());
        waitUntil([&] { return ProgressOverlay::allOverlaysFor(*standAlone()->view()).empty(); });
    };
    // A stroke up the first page; the paging settles on the second.
    auto reachSecondPage = [this, reach, standAlone](Driver& finger) {
        reach(finger);
        ASSERT_TRUE(driver->drag(Point{160, 420}, Point{0, -300}, 1500).ok());
        run(1);
        ASSERT_NEAR(standAlone()->scrollViewPublish->contentOffset().y,
                    standAlone()->scrollViewPublish->bounds().height(), 0.5);
    };
    // A point of `view` (a field's band, a page), in the window.
    auto on = [](std::function<std::shared_ptr<View>()> view, Point at) {
        return [view, at](Driver&) { return view()->convertPointTo(at, nullptr); };
    };
    auto titleBand = [standAlone] { return standAlone()->itemTitleTextField->superview()->shared_from_this(); };
    auto storyBand = [standAlone] { return standAlone()->itemStoryTextView->superview()->shared_from_this(); };
    auto story = [standAlone](Driver&) -> std::shared_ptr<View> { return standAlone()->itemStoryTextView; };
    auto title = [standAlone](Driver&) -> std::shared_ptr<View> { return standAlone()->itemTitleTextField; };
    auto photoArea = [standAlone](Driver&) -> std::shared_ptr<View> { return standAlone()->takePhotoView; };
    const auto sources = test::acts::shows("相册");
    std::vector<TypingEndRow> rows = {
        {"publishing-standalone-story-newline", reach, story, "abc", TypingEndWay::Return, Point{}, {}, "", photoArea,
         sources},
        {"publishing-standalone-title-return", reach, title, "abc", TypingEndWay::Return, Point{}, {}, "", photoArea,
         sources},
        {"publishing-standalone-title-cover", reach, title, "abc", TypingEndWay::TouchAt, Point{},
         on(titleBand, Point{160, -8}), "", photoArea, sources},
        {"publishing-standalone-story-cover", reach, story, "abc", TypingEndWay::TouchAt, Point{},
         on(storyBand, Point{160, -8}), "", photoArea, sources},
        // Past the story's height, so that it scrolls under the finger.
        {"publishing-standalone-story-drag", reach, story, std::string(300, 'a'), TypingEndWay::Drag, Point{},
         on(storyBand, Point{160, 60}), "", photoArea, sources},
        {"publishing-standalone-count-cover", reachSecondPage,
         [standAlone](Driver&) -> std::shared_ptr<View> { return standAlone()->goodsTextField; }, "2",
         TypingEndWay::TouchAt, Point{}, on([standAlone] { return standAlone()->applyLimitView; }, Point{20, 30}), "",
         [standAlone](Driver&) -> std::shared_ptr<View> { return standAlone()->devicePercentView; },
         test::acts::shows("九成新")},
    };
    rows[4].dragBy = {0, 80};
    test::expectEachRowEndsTyping(*driver, rows, [&] {
        if (auto form = standAlone()) {
            closeWhatTheTapOpened(form);
            EXPECT_TRUE(form->fullScreenButton->isHidden());
            EXPECT_TRUE(form->fullScreenButtonNext->isHidden());
            EXPECT_EQ(form->itemStoryTextView->text().find('\n'), std::string::npos) << "the return adds no line";
            form->shouldCacheItemIntoDatabase = false;
        }
        popAll();
    });
}

}  // namespace
}  // namespace kv

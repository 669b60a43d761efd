// The channel form as a finger fills and sends it: the library's picture
// through the photo area, the title and story typed (letters, digits and
// spaces on the drawn keys, Chinese as the input method commits it) and ended
// by their drawn Done key, a stroke up to the second page, the condition and
// the region from their pickers, a category and the "发布" band tapped.
// Each step can be left out, so a test leaves out what its case is about.
#pragma once

#include <string>
#include <string_view>

#include "Publishing/UIViewShareCategory.h"
#include "Publishing/publishShareViewController.h"
#include "../../../support/TypingEnds.h"
#include "publishing_fixture.h"
#include "ui/Button.h"
#include "ui/ListDriving.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"
#include "ui/TextField.h"
#include "ui/TextView.h"

namespace kv::test {

class ChannelFormScreens : public PublishingScreens {
  protected:
    struct Filling {
        bool photo = true;
        std::string title = "马克杯";
        std::string story = "用了半年的马克杯，没有磕碰";
        bool condition = true;   // 九成新
        bool region = true;      // 浙江 杭州
        const char* category = nullptr;  // none picked when null
        std::string beans;       // an auction's expected beans, typed when not empty
        const char* days = nullptr;      // an auction's days button, tapped when set
    };
    // The form pushed as the channel page pushes it, once its categories came.
    std::shared_ptr<publishShareViewController> openChannelForm(int publicType, const std::string& channelId = "7") {
        auto form = publishShareViewController::init();
        form->publicType = publicType;
        form->channelIdPublish = channelId;
        form->channelName = "闲置分享";
        form->setionCodePublish = "GOODS";
        form->stringSharedType = "1";
        navigation->pushViewController(form, false);
        driver->settle();
        waitUntil([&] { return overlaysOn(*form) == 0 && !form->tableViewForCategory()->categoryTips.empty(); });
        return form;
    }
    // A tap that says why a finger could not make it.
    ::testing::AssertionResult tapped(Status status) {
        if (status.ok()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << status.error().localizedDescription;
    }
    // What the drawn keys carry tapped on them; any other run of characters
    // (Chinese) as the input method commits it.
    void typeWithKeysOrInputMethod(std::string_view text) { ASSERT_TRUE(writeOnKeys(*driver, text)); }
    // Typed after a tap on the field; the title and the story end with their
    // drawn Done key, the beans' number pad (which has none) with a tap
    // beside, high on the second page's cover, away from every field.
    void typeAndEnd(View& input, const std::string& text, bool doneKey) {
        ASSERT_TRUE(tapped(driver->tap(input)));
        driver->settle();
        typeWithKeysOrInputMethod(text);
        if (doneKey) {
            auto done = drawnDoneKey();
            ASSERT_TRUE(done) << "no drawn Done key";
            ASSERT_TRUE(tapped(driver->tap(*done)));
        } else {
            ASSERT_TRUE(tapped(driver->tapAt(Point{300, 100})));
        }
        run(0.5);
    }
    // A stroke up the first page; the paging scroll view settles on the second.
    void toSecondPage(publishShareViewController& form) {
        ASSERT_TRUE(driver->drag(Point{160, 420}, Point{0, -300}, 1500).ok());
        ASSERT_TRUE(settleScrolling(*form.scrollViewPublish));
        driver->settle();
        ASSERT_GT(form.scrollViewPublish->contentOffset().y, 0) << "on the second page";
    }
    void fillByFinger(publishShareViewController& form, const Filling& f) {
        if (f.photo) pickPhoto(*form.takePhotoView);
        if (!f.title.empty()) typeAndEnd(*form.itemTitleTextField, f.title, true);
        if (!f.story.empty()) typeAndEnd(*form.itemStoryTextView, f.story, true);
        if (f.days) {
            ASSERT_TRUE(tapped(driver->tap(f.days))) << f.days;
        }
        toSecondPage(form);
        if (f.condition) {
            ASSERT_TRUE(tapped(driver->tap(*form.percentText)));
            run(0.5);
            ASSERT_TRUE(tapped(driver->tap("九成新")));
            run(0.5);
        }
        if (f.region) {
            ASSERT_TRUE(tapped(driver->tap(*form.addressButton)));
            run(0.5);
            for (const char* place : {"浙江", "杭州"}) {
                ASSERT_TRUE(tapped(driver->tap(place))) << place;
                run(0.5);
            }
        }
        if (!f.beans.empty()) typeAndEnd(*form.auctionTextField, f.beans, false);
        if (f.category) {
            ASSERT_TRUE(tapped(driver->tap(f.category))) << f.category;
            driver->settle();
        }
    }
    // The band a finger taps to publish, on the page it stands on.
    void tapPublish(publishShareViewController& form) {
        ASSERT_TRUE(tapped(driver->tap(*form.submitBtnShare)));
        driver->settle();
    }
};

}  // namespace kv::test

// The badge counters: the letters family through real "MSG" pushes, with the
// message centre's clear and new launches between them (the tag restarts the
// numbering), the friend-request and share families through the one
// increment, and the letter push's notifications for the thread on screen.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "Community/MessageDetailViewController.h"
#include "device/SystemSound.h"
#include "push_support.h"

namespace kv::push_test {
namespace {

// The item keys of a family that hold a value, among the first `upTo` indexes.
std::set<long> storedItems(const BadgeCounterFamily& family, long upTo = 8) {
    std::set<long> items;
    for (long k = 0; k < upTo; ++k)
        if (!UserDefaults::standard()->objectForKey(BadgeCounters::itemKey(family, k)).isNil())
            items.insert(k);
    return items;
}

struct Sequence {
    std::string steps;  // M: an "MSG" push; C: the message centre clears the letters; L: a new launch
    std::set<long> items;
    long total;
    long sum;
    long tag;
    long nextIndex;
};

class PushCounters : public PushTest {};

TEST_F(PushCounters, LetterPushesNumberTheirItemsAndRestartAfterAClear) {
    const std::vector<Sequence> sequences = {
        {"M", {0}, 0, 1, 0, 1},
        {"MM", {0, 1}, 1, 2, 0, 2},
        {"MMM", {0, 1, 2}, 2, 3, 0, 3},
        // Cleared with the index at 2: the next push restarts at 0 and resets the tag.
        {"MMCM", {0}, 0, 1, 0, 1},
        {"MMCMM", {0, 1}, 1, 2, 0, 2},
        // Cleared with the index at 1: no restart, item 1 is written and counted alone.
        {"MCM", {1}, 1, 1, 1, 2},
        // Cleared again: item 1 goes too, and with the index at 2 the numbering restarts.
        {"MCMCM", {0}, 0, 1, 0, 1},
        // A new launch numbers from 0 again; older items stay but only index 0 counts.
        {"MMML", {0, 1, 2}, 2, 3, 0, 0},
        {"MMMLM", {0, 1, 2}, 0, 1, 0, 1},
        {"MMMLMM", {0, 1, 2}, 1, 2, 0, 2},
    };
    for (const Sequence& s : sequences) {
        SCOPED_TRACE(s.steps);
        // Each sequence from a clean start: nothing stored, index 0.
        for (long k = 0; k < 8; ++k)
            UserDefaults::standard()->removeObjectForKey(BadgeCounters::itemKey(kLetterCounters, k));
        for (const char* key : {kLetterCounters.totalKey, kLetterCounters.tagKey, kLetterCounters.sumKey})
            UserDefaults::standard()->removeObjectForKey(key);
        app->MessageDetailNewCount = 0;

        for (char step : s.steps) {
            if (step == 'M') deliver(samplePush("MSG"));
            if (step == 'C') BadgeCounters::clear(kLetterCounters);
            if (step == 'L') app->MessageDetailNewCount = 0;
        }
        auto defaults = UserDefaults::standard();
        EXPECT_EQ(storedItems(kLetterCounters), s.items);
        EXPECT_EQ(defaults->objectForKey(kLetterCounters.totalKey), Value(s.total));
        EXPECT_EQ(defaults->objectForKey(kLetterCounters.sumKey), Value(s.sum));
        EXPECT_EQ(defaults->integerForKey(kLetterCounters.tagKey), s.tag);
        EXPECT_EQ(app->MessageDetailNewCount, s.nextIndex);
        for (long k : s.items)
            EXPECT_EQ(defaults->objectForKey(BadgeCounters::itemKey(kLetterCounters, k)), Value("1"));
    }
}

TEST_F(PushCounters, TheClearRemovesWhatTheMessageCentreShowedAndSetsTheTag) {
    for (int k = 0; k < 3; ++k) deliver(samplePush("MSG"));
    ASSERT_EQ(letterSum(), 3);
    BadgeCounters::clear(kLetterCounters);
    auto defaults = UserDefaults::standard();
    EXPECT_TRUE(storedItems(kLetterCounters).empty());
    EXPECT_TRUE(defaults->objectForKey(kLetterCounters.sumKey).isNil());
    EXPECT_TRUE(defaults->objectForKey(kLetterCounters.totalKey).isNil());
    EXPECT_EQ(defaults->objectForKey(kLetterCounters.tagKey), Value(1L));
    EXPECT_EQ(BadgeCounters::sum(kLetterCounters), 0);
}

TEST_F(PushCounters, FriendRequestsRestartByTheirTagAndSharesNeverRestart) {
    std::int64_t requests = 0;
    EXPECT_EQ(BadgeCounters::increment(kFriendRequestCounters, requests), 1);
    EXPECT_EQ(BadgeCounters::increment(kFriendRequestCounters, requests), 2);
    EXPECT_EQ(storedItems(kFriendRequestCounters), (std::set<long>{0, 1}));
    BadgeCounters::clear(kFriendRequestCounters);
    EXPECT_EQ(UserDefaults::standard()->integerForKey("NEWTag"), 1);
    EXPECT_EQ(BadgeCounters::increment(kFriendRequestCounters, requests), 1);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(UserDefaults::standard()->integerForKey("NEWTag"), 0);
    EXPECT_EQ(UserDefaults::standard()->integerForKey("APSNTOTAL"), 0);

    std::int64_t shares = 0;
    for (int k = 0; k < 3; ++k) BadgeCounters::increment(kShareCounters, shares);
    BadgeCounters::clear(kShareCounters);
    EXPECT_EQ(BadgeCounters::increment(kShareCounters, shares), 1);  // item 3 alone
    EXPECT_EQ(storedItems(kShareCounters), (std::set<long>{3}));
    EXPECT_EQ(UserDefaults::standard()->integerForKey("APNSSHARETOTAL"), 3);
    // Neither family posts the letters' notification.
    EXPECT_TRUE(posted.empty());
}

TEST_F(PushCounters, DamagedStoredValuesNeverMakeANegativeOrFalseSum) {
    auto defaults = UserDefaults::standard();
    defaults->setObject(Value("-40"), BadgeCounters::itemKey(kLetterCounters, 1));
    defaults->setObject(Value("abc"), kLetterCounters.tagKey);
    defaults->setObject(Value(-9L), kLetterCounters.sumKey);
    EXPECT_EQ(BadgeCounters::sum(kLetterCounters), 0);
    app->MessageDetailNewCount = -3;  // never below 0
    deliver(samplePush("MSG"));
    deliver(samplePush("MSG"));
    EXPECT_EQ(letterSum(), 2);
    EXPECT_EQ(app->MessageDetailNewCount, 2);
}

struct ThreadCase {
    const char* name;
    std::string shownId;  // "-": no letter thread on screen
    Value pushedId;
    std::vector<std::string> posts;
};

TEST_F(PushCounters, ALetterForTheThreadOnScreenOnlyCountsAndMarks) {
    const std::vector<std::string> counted = {"refreshDataMassages", "chatBadgeNSNotification"};
    auto with = [&](std::string last) {
        std::vector<std::string> all = counted;
        all.push_back(std::move(last));
        return all;
    };
    const std::vector<ThreadCase> cases = {
        {"no thread shown", "-", Value("5012"), with("refreshDataMassageCount")},
        {"the same thread", "5012", Value("5012"), counted},
        {"the same thread, id as a number", "5012", Value(5012L), counted},
        {"the same thread, leading zero", "05012", Value("5012"), counted},
        {"another thread", "77", Value("5012"), with("kRefreshMessageUnreadCountNotification")},
        {"a payload without id", "5012", Value(), with("kRefreshMessageUnreadCountNotification")},
        {"an id that is no number", "5012", Value("50x12"), with("kRefreshMessageUnreadCountNotification")},
    };
    logIn();
    app->tab()->setSelectedIndex(2);
    driver->settle();
    for (const ThreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        app->navigationController()->popToRootViewControllerAnimated(false);
        if (c.shownId != "-") {
            auto model = std::make_shared<MessageListItemModel>();
            model->id = c.shownId;
            app->navigationController()->pushViewController(MessageDetailViewController::initWithMessageModel(model),
                                                            false);
        }
        driver->settle();
        posted.clear();
        const long before = letterSum();
        Value payload = samplePush("MSG");
        payload.set("id", c.pushedId);
        if (c.pushedId.isNil()) payload.remove("id");
        deliver(payload);
        EXPECT_EQ(postedNames(), c.posts);
        for (const Posted& p : posted) EXPECT_TRUE(p.fromApp) << p.name;
        if (posted.back().name == "kRefreshMessageUnreadCountNotification") {
            EXPECT_EQ(posted.back().userInfo, payload);
        }
        EXPECT_EQ(letterSum(), before + 1);
    }
    // The message tab is selected, so its own dot stays hidden.
    EXPECT_EQ(dots(), std::vector<long>{});
    EXPECT_EQ(SystemSound::shared()->played(), std::vector<SystemSoundID>(cases.size(), 1002));
}

}  // namespace
}  // namespace kv::push_test

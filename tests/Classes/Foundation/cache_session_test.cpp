/*
 * Tests the session cache object: which call creates it, how its text fields treat absent values,
 * how share targets follow from the installed apps, and how its two bounded entry caches add, drop
 * and remove. The entry rules are written once and run on both caches through a table of member
 * pointers. Tests that need only the cache make it with init() and hold it themselves; the others
 * go through the holder. Since init() answers null while an instance exists, each test relies on
 * the previous one having let its cache go.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "Foundation/ApplicationNotifications.h"
#include "Foundation/CUserInfoDTO.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/NotificationCenter.h"

namespace {

using kv::Array;
using kv::CFactoryClass;
using kv::CUserInfoDTO;
using kv::Value;

// The tag inside cacheDic tells two entries of the same shareId apart, so a test can see which of
// them a lookup answered.
Value entry(const Value& shareId, const char* tag = "") {
    return Value::dictionary({{"shareId", shareId}, {"cacheDic", Value::dictionary({{"tag", tag}})}});
}
// The add methods take an array of entries, so a single entry is wrapped in one.
Value list(const Value& shareId, const char* tag = "") {
    return Value::array({entry(shareId, tag)});
}

TEST(SessionCacheTest, TheHolderMakesTheOneCache) {
    EXPECT_EQ(CUserInfoDTO::instance(), nullptr);
    auto holder = CFactoryClass::init();
    ASSERT_NE(holder->userInfoDTO(), nullptr);
    EXPECT_EQ(CUserInfoDTO::instance(), holder->userInfoDTO());
    // A second init() answers null instead of a new cache, and the check below makes sure it did
    // not displace the first.
    EXPECT_EQ(CUserInfoDTO::init(), nullptr);
    EXPECT_EQ(CUserInfoDTO::instance(), holder->userInfoDTO());
}

// The fields start in two ways, as an empty text or as nil, and callers can see the difference.
// Setting nil is no way to clear a text: the city stays as it was.
TEST(SessionCacheTest, TextsStartEmptyOrAbsentAndIgnoreAnAbsentValue) {
    auto cache = CUserInfoDTO::init();
    EXPECT_EQ(cache->getCityName(), Value(""));
    EXPECT_EQ(cache->getBeanNum(), Value(""));
    EXPECT_TRUE(cache->getInviteCode().isNil());
    EXPECT_TRUE(cache->getLoadviewType().isNil());
    EXPECT_TRUE(cache->getShareDic().isDictionary());

    cache->setCityName("杭州");
    cache->setCityName(Value());
    EXPECT_EQ(cache->getCityName(), Value("杭州"));
    cache->setInviteCode("K7");
    EXPECT_EQ(cache->getInviteCode(), Value("K7"));

    cache->setShareDic(Value::dictionary({{"id", "9"}, {"type", "SHA"}}));
    // Clearing leaves nil, not the dictionary the field started with.
    cache->clearShareDic();
    EXPECT_TRUE(cache->getShareDic().isNil());
}

TEST(SessionCacheTest, TheProbeAsksTheThreeKitsAndListsTargetsAndTitlesInOrder) {
    struct Case {
        bool weChat, qq, weibo;
        Value targets;
        Value titles;
    };
    // With no app installed the targets are nil but the titles are an empty array. WeChat and QQ
    // give two targets each and Weibo one, so all three give five.
    const std::vector<Case> cases = {
        {false, false, false, Value(), Value(Array{})},
        {false, false, true, Value::array({"weibo"}), Value::array({"微博"})},
        {true, false, false, Value::array({"weixin", "pengyouquang"}), Value::array({"微信好友", "朋友圈"})},
        {false, true, true, Value::array({"qqpenguin", "qzone", "weibo"}), Value::array({"QQ好友", "QQ空间", "微博"})},
        {true, true, true, Value::array({"weixin", "pengyouquang", "qqpenguin", "qzone", "weibo"}),
         Value::array({"微信好友", "朋友圈", "QQ好友", "QQ空间", "微博"})},
    };
    // One cache serves all the cases, so a probe must also take back what an earlier one found:
    // Weibo is present in the second case and gone in the third.
    auto cache = CUserInfoDTO::init();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weChat << c.qq << c.weibo);
        kv::WeChatKit::shared()->setWXAppInstalled(c.weChat);
        kv::QQKit::shared()->setQQInstalled(c.qq);
        kv::WeiboKit::shared()->setWeiboAppInstalled(c.weibo);
        // This call asks the kits and has to come first; the flags and titles read below are what
        // it left behind.
        EXPECT_EQ(cache->isInstallShareAPP(), c.targets);
        EXPECT_EQ(cache->haveWXAPP(), c.weChat);
        EXPECT_EQ(cache->haveQQAPP(), c.qq);
        EXPECT_EQ(cache->haveWBAPP(), c.weibo);
        EXPECT_EQ(Value(cache->installShareAppTitleArr()), c.titles);
    }
}

// Here the setters take the place of the probe. Weibo is set first yet its title stays last, so
// the order is fixed and not that of the calls.
TEST(SessionCacheTest, ShareTitlesFollowTheProbedApps) {
    auto cache = CUserInfoDTO::init();
    EXPECT_TRUE(cache->installShareAppTitleArr().empty());
    cache->setHaveWBAPP(true);
    EXPECT_EQ(Value(cache->installShareAppTitleArr()), Value::array({"微博"}));
    cache->setHaveWXAPP(true);
    cache->setHaveQQAPP(true);
    EXPECT_EQ(Value(cache->installShareAppTitleArr()),
              Value::array({"微信好友", "朋友圈", "QQ好友", "QQ空间", "微博"}));
}

// Both caches follow the same rules; each test runs on both.
struct CacheOps {
    const char* name;
    // Both caches must keep these signatures, or the table at the end of the suite no longer
    // compiles.
    void (CUserInfoDTO::*add)(const Value&);
    Value (CUserInfoDTO::*get)(const Value&) const;
    void (CUserInfoDTO::*remove)(const Value&);
    std::size_t (CUserInfoDTO::*count)() const;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CacheOps; without it a failing parameter is printed as raw bytes.
void PrintTo(const CacheOps& ops, std::ostream* out) {
    *out << ops.name;
}

class SessionCacheRulesTest : public ::testing::TestWithParam<CacheOps> {
  protected:
    void SetUp() override { cache_ = CUserInfoDTO::init(); }
    // The outer parentheses are needed because a call binds tighter than the .* operator.
    void add(const Value& entries) { ((*cache_).*GetParam().add)(entries); }
    Value get(const Value& id) { return ((*cache_).*GetParam().get)(id); }
    void remove(const Value& id) { ((*cache_).*GetParam().remove)(id); }
    std::size_t count() { return ((*cache_).*GetParam().count)(); }

    std::shared_ptr<CUserInfoDTO> cache_;
};

// Ids 1, 2 and 3 make three entries; the second 1 is ignored and its tag lost, so "first" still
// answers. A new id 4 then makes four.
TEST_P(SessionCacheRulesTest, AKnownIdIsNotAddedAgainWhileThereIsRoom) {
    EXPECT_TRUE(get("1").isNil());
    add(Value());
    EXPECT_EQ(count(), 0u);
    add(list("1", "first"));
    add(list("2"));
    add(list("3"));
    add(list(1, "again"));  // an id compares as text: 1 is "1"
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(get("1")["cacheDic"]["tag"], Value("first"));
    add(list("4", "new"));
    EXPECT_EQ(count(), 4u);
    EXPECT_EQ(get(4)["cacheDic"]["tag"], Value("new"));
}

// The limit is six. Adding 7 to 1..6 drops 1 and leaves 2..7; adding 3 again drops 2 and leaves
// 3..7 plus the newer 3. A lookup takes the oldest match, hence "old".
TEST_P(SessionCacheRulesTest, AFullCacheDropsItsOldestEntryFirst) {
    for (int id = 1; id <= 6; ++id) add(list(id, "old"));
    EXPECT_EQ(count(), 6u);
    add(list(7));
    EXPECT_EQ(count(), 6u);
    EXPECT_TRUE(get(1).isNil());
    // Full: added without comparing, so the older entry of the id answers.
    add(list(3, "newer"));
    EXPECT_EQ(count(), 6u);
    EXPECT_TRUE(get(2).isNil());
    EXPECT_EQ(get(3)["cacheDic"]["tag"], Value("old"));
}

// Six entries less the two with id 3 leave 2, 4, 5 and 6.
TEST_P(SessionCacheRulesTest, RemovingAnIdRemovesEachOfItsEntries) {
    for (int id = 1; id <= 6; ++id) add(list(id));
    add(list(3, "twin"));  // the cache now holds 2..6 and a second 3
    remove("3");
    EXPECT_EQ(count(), 4u);
    EXPECT_TRUE(get(3).isNil());
    EXPECT_FALSE(get(2).isNil());
    EXPECT_FALSE(get(6).isNil());
}

// The last argument turns each name into a test name suffix, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    BothCaches, SessionCacheRulesTest,
    ::testing::Values(CacheOps{"detail", &CUserInfoDTO::setCacheArray, &CUserInfoDTO::getCacheArray,
                               &CUserInfoDTO::deleteCacheArray, &CUserInfoDTO::cacheCount},
                      CacheOps{"comment", &CUserInfoDTO::setCommentCacheArray,
                               &CUserInfoDTO::getCommentCacheArray, &CUserInfoDTO::deleteCommentCacheArray,
                               &CUserInfoDTO::commentCacheCount}),
    [](const ::testing::TestParamInfo<CacheOps>& info) { return std::string(info.param.name); });

// The counts are read straight after post(), so the caches must be emptied before it returns. The
// search id shows that other session values survive.
TEST(SessionCacheTest, GoingToTheBackgroundEmptiesBothCachesOnly) {
    auto holder = CFactoryClass::init();
    auto cache = holder->userInfoDTO();
    cache->setCacheArray(list("1"));
    cache->setCommentCacheArray(list("1"));
    cache->setSearchId("s9");
    kv::NotificationCenter::defaultCenter().post(kv::kUIApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(cache->cacheCount(), 0u);
    EXPECT_EQ(cache->commentCacheCount(), 0u);
    EXPECT_EQ(cache->getSearchId(), Value("s9"));
}

}  // namespace

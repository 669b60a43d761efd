// The community feed in tests: a post and a page as the service sends them,
// and a fixture whose feed holds three posts (the member's own bicycle with
// eight praisers and one comment, another's wish, another's praised trial),
// with a finger on a row's controls.
#pragma once

#include <string>

#include "../../../support/TypingEnds.h"
#include "Comments/SharingCommunityViewController.h"
#include "Foundation/ApiTypes.h"
#include "loopback_support.h"
#include "ui/GrowingTextView.h"
#include "ui/ListDriving.h"

namespace kv::comments_test {

// A post of the community lists as the service sends it: `poster`'s words
// at `when`, with `praisers` praisers and the given comments.
inline Value communityPost(const std::string& id, const std::string& type, const std::string& poster,
                           const std::string& posterName, const std::string& words, const std::string& when,
                           int praisers, const Array& comments, const std::string& praised = "false") {
    Value people = Value::array();
    for (int i = 0; i < praisers; ++i)
        people.append(Value::dictionary({{"userid", std::to_string(20000 + i)},
                                         {"usr_img", ""},
                                         {"true_name", "友" + std::to_string(i)}}));
    return Value::dictionary(
        {{"user", Value::dictionary({{"userid", poster}, {"true_name", posterName}})},
         {"snapshotInfo", Value::dictionary({{"_key", "s" + id},
                                             {"_type", type},
                                             {"content", words},
                                             {"createTm", when},
                                             {"id", id},
                                             {"imgs", Value::array()}})},
         {"relateToSnapshotInfo",
          Value::dictionary(
              {{"praises", Value::dictionary({{"isPraise", praised},
                                              {"praiseCount", std::to_string(praisers)},
                                              {"userInfos", people}})},
               {"comments", Value::dictionary({{"comments", Value(comments)},
                                               {"commentCount", std::to_string(comments.size())}})}})},
         {"title", "九成新儿童自行车"}});
}

// A feed post of 小林's (10001) or 阿梅's, dated by its id.
inline Value snapshot(const std::string& id, const std::string& type, const std::string& poster, int praisers,
                      const Array& comments, const std::string& praised = "false") {
    Value post = communityPost(id, type, poster, poster == "10001" ? "小林" : "阿梅", "好东西",
                               "2024120" + id + "100000000", praisers, comments, praised);
    post.set("story", "孩子长大了");
    return post;
}

inline Value page(const Array& snapshots) {
    return Value::dictionary(
        {{"snapshots", Value(snapshots)},
         {"numbers", Value::dictionary({{"fansNum", "12"}, {"concernNum", "3"}, {"snapshotNum", "5"}})},
         {"userInfo", Value::dictionary({{"userId", "10001"}, {"nickName", "小林"}, {"stars", "4.5"}})},
         {"hasSnapshot", "true"}});
}

// The control of a post's row a member finds by its spoken name, the row
// scrolled into sight; the feed and a member's circle alike.
inline std::shared_ptr<View> postRowControl(Driver& driver, SharingPostsBaseVC& screen, long row,
                                            const std::string& name) {
    auto cell = scrollTableToRow(*screen.tableView(), {0, row});
    if (!cell) return nullptr;
    driver.settle();
    const auto found = driver.findAll(
        [&](const View& v) { return v.accessibilityLabel() == name && v.isDescendantOf(cell.get()); });
    return found.empty() ? nullptr : found.front();
}

// The typing row of a post list's comment bar: reached by `reach` (which
// opens the bar with a post's 评论), "hao" typed, ended by the bar's "发送";
// `under` is what lay under the keyboard.
inline test::TypingEndRow commentSendRow(std::string name, std::function<void()> reach,
                                         std::function<std::shared_ptr<SharingPostsBaseVC>()> screen,
                                         std::function<std::shared_ptr<View>()> under,
                                         std::function<::testing::AssertionResult(Driver&)> acted = {}) {
    return test::sendRow(
        std::move(name), [reach = std::move(reach)](Driver&) { reach(); },
        [screen](Driver&) -> std::shared_ptr<View> { return screen()->chatInputView->textView->internalTextView(); },
        [under = std::move(under)](Driver&) { return under(); }, std::move(acted), true);
}

class FeedFixture : public LoopbackFixture {
  protected:
    void SetUp() override {
        LoopbackFixture::SetUp();
        const Array comments = {Value::dictionary({{"content", "还在吗[face101]"},
                                                   {"true_name", "阿梅"},
                                                   {"userid", "10002"},
                                                   {"createTm", "20241203100000000"}})};
        api.answer(ApiType::CommunityPosts,
                   test::ScriptedAnswer::envelope(page({snapshot("1", "SHA", "10001", 8, comments),
                                                        snapshot("2", "WISH", "10002", 0, {}),
                                                        snapshot("3", "SAI", "10002", 1, {}, "true")})));
    }
    void TearDown() override {
        screen.reset();
        LoopbackFixture::TearDown();
    }
    void open() {
        screen = SharingCommunityViewController::init();
        push(screen);
        ASSERT_TRUE(until([&] { return screen->sharingList().size() == 3; }));
    }
    std::shared_ptr<SharingCommunityModel> post(std::size_t i) const { return screen->sharingList()[i]; }
    std::shared_ptr<View> rowControl(long row, const std::string& name) {
        return postRowControl(*driver, *screen, row, name);
    }
    // A finger taps that control of the row.
    void tapRowControl(long row, const std::string& name) {
        auto control = rowControl(row, name);
        ASSERT_TRUE(control) << name;
        const auto tapped = driver->tap(*control);
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
        driver->settle();
    }

    std::shared_ptr<SharingCommunityViewController> screen;
};

}  // namespace kv::comments_test

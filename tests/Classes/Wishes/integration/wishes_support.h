// The wish screens against the loopback service: the logged-in member 小林
// (10001) of the comment screens' fixture, wish rows as the service sends
// them, and screenshots under wishes/.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../../../support/FingerPulls.h"
#include "../../Comments/integration/loopback_support.h"
#include "Foundation/ApiTypes.h"
#include "foundation/Json.h"

namespace kv::wishes_test {

using test::ScriptedAnswer;

struct RowSpec {
    std::string id;
    std::string userId = "10002";
    std::string state = "1";
    std::vector<std::string> pictures{};
    std::string helper{};  // the helping member's id; none leaves "helperInfo" a text
    std::string kind = "1";
    std::string praiseNum = "3";
    std::string isPraise = "false";
    std::string reward = "5";
};

inline Value wishRow(const RowSpec& s) {
    Value pictures = Value::array();
    for (const auto& p : s.pictures) pictures.append(p);
    Value helper = Value("");
    if (!s.helper.empty())
        helper = Value::dictionary(
            {{"userid", s.helper}, {"true_name", "小周"}, {"usr_img", "http://127.0.0.1:9/zhou.png"}, {"declaration", "乐于助人"}});
    return Value::dictionary(
        {{"wishSimpleInfo", Value::dictionary({{"requestId", s.id}, {"title", "心愿" + s.id}, {"story", "想要一个台灯" + s.id},
                                              {"state", s.state}, {"rewardBean", s.reward}, {"icon", ""}, {"imgs", pictures},
                                              {"_type", s.kind}, {"updateTm", "20241201120000000"}})},
         {"userInfo", Value::dictionary({{"userid", s.userId}, {"username", "m" + s.userId}, {"true_name", "阿梅"},
                                         {"usr_img", ""}})},
         {"extWisherInfo", Value::dictionary({{"fromCity", "杭州"}, {"reputation", "88"}, {"declaration", "爱分享"},
                                              {"userLevelDetail", Value::dictionary({{"level", "3"}})}})},
         {"relateToWish", Value::dictionary({{"commentNum", "2"}, {"newRequestNum", "0"}, {"praiseNum", s.praiseNum},
                                             {"isPraise", s.isPraise}})},
         {"helperInfo", helper}});
}

inline Value wishPage(std::initializer_list<RowSpec> rows) {
    Value list = Value::array();
    for (const auto& r : rows) list.append(wishRow(r));
    return Value::dictionary({{"wishes", list}});
}

inline Value comment(const std::string& id, const std::string& userId, const std::string& name, const std::string& content) {
    return Value::dictionary({{"id", id}, {"key", "5001"}, {"type", "WISH"}, {"userid", userId}, {"true_name", name},
                              {"usr_img", ""}, {"content", content}, {"createTm", "20241201120000000"}});
}

inline Value commentPage(std::vector<Value> comments, long count) {
    Value list = Value::array();
    for (auto& c : comments) list.append(c);
    return Value::dictionary({{"commentCount", count}, {"comments", list}});
}

class WishesFixture : public comments_test::LoopbackFixture {
  protected:
    void shot(const std::string& name) {
        std::filesystem::create_directories(test::outputDirectory() + "/wishes");
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/wishes/" + name + ".png").ok());
    }
    std::size_t sent(int type) const { return api.requestsOfType(type).size(); }
    // Until every request sent has its answer: also how a test sees that nothing more arrives.
    void settle() {
        EXPECT_TRUE(test::waitForAnswers(api)) << "a request is still without its answer";
        driver->runUntilIdle();
    }
    // Lets the tips and toasts shown so far run out (the clock is manual).
    void letTipsGo() {
        RunLoop::main().advance(1.6);
        driver->settle();
    }
    // A finger pulls the list up past its bottom (the next page) or down past its top (afresh).
    bool pullUpList(ScrollView& list) { return test::pullList(*driver, list, true); }
    bool pullDownList(ScrollView& list) { return test::pullList(*driver, list, false); }
    // The three failures a member can meet.
    static std::vector<std::pair<std::string, ScriptedAnswer>> failures() {
        return {{"flg", ScriptedAnswer::envelope(Value::dictionary(), 7, "服务繁忙")},
                {"no connection", ScriptedAnswer::drop()},
                {"unparsable", ScriptedAnswer::truncatedJson()}};
    }
};

}  // namespace kv::wishes_test

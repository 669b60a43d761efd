// The checks and texts of Tool: phone, waybill and number checks, state and
// reward texts, and the local id of a new item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/ActionPropModel.h"
#include "Foundation/GlobalDataManager.h"
#include "Foundation/RewardMessage.h"
#include "Foundation/Tool.h"
#include "device/DeviceInfo.h"
#include "foundation/DateFormatter.h"
#include "foundation/Singleton.h"
#include "foundation/RunLoop.h"
#include "foundation/TimeZone.h"

namespace {

using kv::Tool;
using kv::Value;

// Runs tables of inputs through Tool's static checks and text builders, then tests its time-based
// id and its system version. The tables pair an input with the exact answer, and a failing row is
// named by its input. Some results rest on state outside the call: the server's phone pattern in
// GlobalDataManager, the device's time zone, the main run loop's clock and the device's version.
// Tests that depend on such state set it before they ask. CheckCase is the row shared by the yes
// or no checks.
struct CheckCase {
    const char* text;
    bool expected;
};

TEST(ToolCheckTest, MobileNumbersWithoutAServerPattern) {
    // With no server pattern set, a number needs eleven ASCII digits that begin with 13, 14, 15,
    // 17 or 18. Spaces at either end are not trimmed away, and one digit more or less is refused.
    const std::vector<CheckCase> cases = {
        {"13812345678", true},
        {"14712345678", true},
        {"15012345678", true},
        {"17012345678", true},
        {"18912345678", true},
        {"12812345678", false},
        {"16812345678", false},
        {"19812345678", false},
        {"1381234567", false},
        {"138123456789", false},
        {"23812345678", false},
        {" 13812345678", false},
        {"13812345678 ", false},
        {"", false},
        {"1,123456789", false},  // no comma in the set
        {"1,,,,,,,,,,", false},
        {"1381234567a", false},
        {"１３８１２３４５６７８", false},  // full-width digits
        {"138١٢٣٤٥٦٧٨", false},             // Arabic-Indic digits
        {"138-1234-5678", false},
    };
    for (const CheckCase& c : cases) EXPECT_EQ(Tool::isCommenPhoneNumber(c.text), c.expected) << c.text;
}

TEST(ToolCheckTest, AServerPatternReplacesTheBuiltInOne) {
    auto global = kv::GlobalDataManager::shared();
    // Accepts 128..., which the built-in check refuses. The narrower pattern after it refuses
    // 138..., which the built-in check accepts. Together they show that the server's pattern is
    // used instead of the built-in one and not alongside it.
    global->setPhoneNumberVerifyRegex(std::string(R"(^1\d{10}$)"));
    EXPECT_TRUE(Tool::isCommenPhoneNumber("12812345678"));
    EXPECT_TRUE(Tool::isCommenPhoneNumber("13812345678"));
    global->setPhoneNumberVerifyRegex(std::string(R"(^17\d{9}$)"));
    EXPECT_FALSE(Tool::isCommenPhoneNumber("13812345678"));
    EXPECT_TRUE(Tool::isCommenPhoneNumber("17012345678"));
    EXPECT_FALSE(Tool::isCommenPhoneNumber(""));
    // An empty pattern from the server counts as none.
    global->setPhoneNumberVerifyRegex(std::string());
    EXPECT_TRUE(Tool::isCommenPhoneNumber("13812345678"));
    EXPECT_FALSE(Tool::isCommenPhoneNumber("12812345678"));
    // A pattern that does not compile matches nothing rather than everything.
    global->setPhoneNumberVerifyRegex(std::string("^1[3-"));
    EXPECT_FALSE(Tool::isCommenPhoneNumber("13812345678"));
}

TEST(ToolCheckTest, PhoneNumbersWithAreaCodesAndExtensions) {
    // Accepted are a mobile number, or seven or eight digits with an optional area code of three
    // or four digits in front and an optional extension of up to four behind, joined by hyphens.
    // So 010-12345678-1234 passes, while a five digit extension, a two digit area code or a space
    // as separator fails.
    const std::vector<CheckCase> cases = {
        {"13812345678", true},
        {"1234567", true},
        {"12345678", true},
        {"010-12345678", true},
        {"0755-1234567", true},
        {"010-12345678-1234", true},
        {"0755-1234567-1", true},
        {"12345678-12", true},
        {"123456", false},
        {"123456789", false},
        {"010-123456", false},
        {"01-12345678", false},
        {"010-12345678-12345", false},
        {"010 12345678", false},
        {"abc", false},
        {"", false},
        {"０１０-12345678", false},
    };
    for (const CheckCase& c : cases) EXPECT_EQ(Tool::isPhoneNumber(c.text), c.expected) << c.text;
}

TEST(ToolCheckTest, WaybillsAndWholeNumbers) {
    // Exactly twelve ASCII digits. "a123456789012" contains twelve in a row and still fails, so
    // the whole text has to match and not just a part of it.
    const std::vector<CheckCase> waybills = {
        {"123456789012", true},
        {"1234567890123", false},
        {"a123456789012", false},
        {"12345678901", false},
        {"12345678901a", false},
        {"", false},
        {"１２３４５６７８９０１２", false},
    };
    for (const CheckCase& c : waybills) EXPECT_EQ(Tool::isWayBill(c.text), c.expected) << c.text;

    // A whole number may have one sign, leading zeros, and white space before or after it. A space
    // between digits, a second sign, a decimal point or a hexadecimal prefix makes it fail, and so
    // does a text without digits.
    const std::vector<CheckCase> numbers = {
        {"123", true}, {"-5", true},   {"+5", true},    {"  42", true}, {"42\n", true},
        {"007", true}, {"12a", false}, {"1.5", false},  {"", false},    {"-", false},
        {" ", false},  {"1 2", false}, {"１２", false}, {"--1", false}, {"0x10", false},
    };
    for (const CheckCase& c : numbers) EXPECT_EQ(Tool::isNumber(c.text), c.expected) << c.text;
}

TEST(ToolTextTest, ShareStates) {
    struct Case {
        Value state;
        bool typeFlag;
        bool auction;
        const char* expected;
    };
    // The two flags matter for state 1, where the auction flag counts only together with the type
    // flag: {1, false, true} still reads "发布成功". States 2, 8, 9 and 10 share one text, as do 3 and
    // 4, and numbers without a text give an empty string. A state may also arrive as text, as "1"
    // and "4" do.
    const std::vector<Case> cases = {
        {0, false, false, "审批中"},
        {1, false, false, "发布成功"},
        {1, false, true, "发布成功"},
        {1, true, false, "成功发布分享"},
        {1, true, true, "成功发布竞拍分享"},
        {Value("1"), true, true, "成功发布竞拍分享"},
        {2, false, false, "已结束"},
        {8, false, false, "已结束"},
        {9, true, false, "已结束"},
        {10, false, false, "已结束"},
        {3, false, false, "发布被撤销"},
        {Value("4"), false, false, "发布被撤销"},
        {5, false, false, ""},
        {6, false, false, ""},
        {7, false, false, ""},
        {11, false, false, ""},
        {-1, false, false, ""},
        {Value(), false, false, "审批中"},  // an absent state reads as 0
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Tool::converShareStateToString(c.state, c.typeFlag, c.auction), c.expected)
            << c.state.description() << " " << c.typeFlag << c.auction;
    }
}

TEST(ToolTextTest, ApplicationStates) {
    // Only 1 to 5 have a text. A null state gives the empty string, unlike the share states above,
    // where an absent one reads as "审批中".
    const std::vector<std::pair<Value, const char*>> cases = {
        {1, "已提交申请"}, {2, "申请成功"}, {Value("3"), "申请失败"}, {4, "资料待完善"}, {5, "取消申请"},
        {0, ""},           {6, ""},         {Value::null(), ""},
    };
    for (const auto& [state, expected] : cases) EXPECT_EQ(Tool::converSupplyStateToString(state), expected);
}

TEST(ToolTextTest, RewardTexts) {
    struct Case {
        Value code, num, prop;
        const char* expected;
    };
    // Only the code "1" gives a plus; "0", "-1", "2" and an absent code all give a minus. The
    // amount is added as it came, number or text. "ALL" uses neither code nor amount, and an
    // unknown, empty, absent or lower-case kind gives no text.
    const std::vector<Case> cases = {
        {"1", "5", "CONTRIBUTION", "贡献度:+5"},
        {"0", "5", "CONTRIBUTION", "贡献度:-5"},
        {"1", 2, "ACTIVE", "活跃度:+2"},
        {"-1", 2, "ACTIVE", "活跃度:-2"},
        {"1", "10", "POPULARITY", "人气:+10"},
        {Value(), "10", "POPULARITY", "人气:-10"},
        {"1", "3", "INFLUENCE", "影响度:+3"},
        {"2", "3", "INFLUENCE", "影响度:-3"},
        {"1", "99", "ALL", "请到个人中心查看推荐指数"},
        {"0", Value(), "ALL", "请到个人中心查看推荐指数"},
        {"1", "5", "BEANS", ""},
        {"1", "5", "", ""},
        {"1", "5", Value(), ""},
        {"1", "5", "active", ""},
    };
    for (const Case& c : cases) {
        kv::ActionPropModel model;
        model.code = c.code;
        model.num = c.num;
        model.prop = c.prop;
        EXPECT_EQ(Tool::showGetActionPropsMessage(model), c.expected) << c.prop.description();
    }
}

// The reward message of an answer: the screen's line, then each entry's text
// run together in the answer's order; entries of unknown kinds, and answers
// without a list of entries, add nothing.
TEST(ToolTextTest, RewardMessageOfAnAnswer) {
    // Wraps a value as an answer's actionProps. It takes any value, so the cases can also pass a
    // record where a list belongs.
    auto withProps = [](Value props) {
        return Value::dictionary({{"flg", 1}, {"res", Value::dictionary({{"actionProps", std::move(props)}})}});
    };
    auto entry = [](Value code, Value num, Value prop) {
        return Value::dictionary({{"code", std::move(code)}, {"num", std::move(num)}, {"prop", std::move(prop)}});
    };
    // Each expected message begins with the screen's line. A single line feed follows it only if
    // some entry gives a text, and nothing separates the entries' texts from each other.
    const struct {
        const char* name;
        Value answer;
        const char* expected;
    } cases[] = {
        {"two entries", withProps(Value::array({entry("1", 5, "ACTIVE"), entry("1", "2", "ALL")})),
         "申请成功\n活跃度:+5请到个人中心查看推荐指数"},
        {"in the answer's order",
         withProps(Value::array({entry("0", "3", "INFLUENCE"), entry("1", "10", "POPULARITY")})),
         "申请成功\n影响度:-3人气:+10"},
        {"an unknown kind between", withProps(Value::array({entry("1", "1", "BEANS"), entry("1", "2", "CONTRIBUTION")})),
         "申请成功\n贡献度:+2"},
        {"an entry that is no record", withProps(Value::array({Value("ACTIVE"), entry("1", "4", "ACTIVE")})),
         "申请成功\n活跃度:+4"},
        {"an empty list", withProps(Value::array()), "申请成功"},
        {"a record instead of a list", withProps(entry("1", "5", "ACTIVE")), "申请成功"},
        {"no entries at all", Value::dictionary({{"flg", 1}, {"res", Value::dictionary()}}), "申请成功"},
        {"no result", Value::dictionary({{"flg", 1}}), "申请成功"},
    };
    for (const auto& c : cases) {
        // Starts as true, so the cases without a reward pass only if the function itself writes
        // false.
        bool rewarded = true;
        const std::string message = kv::rewardMessage("申请成功", c.answer, &rewarded);
        EXPECT_EQ(message, c.expected) << c.name;
        // The flag must be set exactly when the message has grown beyond the screen's own line.
        EXPECT_EQ(rewarded, message != "申请成功") << c.name;
    }
}

TEST(ToolTest, ItemLocalIdCountsSecondsFromTheAppEpoch) {
    kv::TimeZone::setDevice(kv::TimeZone::fixed(8 * 3600));
    kv::ManualClock& clock = kv::RunLoop::main().useManualClock();
    // Sets the manual clock from a local wall time. A new formatter is built on each call, after
    // the device's zone has been chosen.
    auto at = [&](const char* local) {
        clock.set(kv::DateFormatter("yyyy-MM-dd HH:mm:ss.SSS").date(local)->timeIntervalSince1970);
    };
    at("2013-08-16 00:00:10.000");
    // The count starts at local midnight on 2013-08-15, so ten seconds into the next day it is
    // 86400 + 10 = 86410. Fractions are cut off and not rounded, as the .999 case shows.
    EXPECT_EQ(Tool::getUniqueSerialStringAsItemID(), "86410");
    at("2013-08-16 00:00:10.999");
    EXPECT_EQ(Tool::getUniqueSerialStringAsItemID(), "86410");  // same second, same id
    at("2013-08-15 00:00:00.000");
    EXPECT_EQ(Tool::getUniqueSerialStringAsItemID(), "0");
    // Local midnight, whatever the zone.
    kv::TimeZone::setDevice(kv::TimeZone::utc());
    // The same wall time in UTC is an instant eight hours later than before, yet the id is
    // unchanged, because the starting midnight moves with the zone.
    clock.set(kv::DateFormatter("yyyy-MM-dd HH:mm:ss").date("2013-08-16 00:00:10")->timeIntervalSince1970);
    EXPECT_EQ(Tool::getUniqueSerialStringAsItemID(), "86410");
    // Gives the zone back for later tests. The checks above are EXPECTs, so a failing one does not
    // skip this line.
    kv::TimeZone::resetDevice();
}

TEST(ToolTest, SystemVersion) {
    const std::string version = kv::GlobalDataManager::shared()->systemVersion();
    // std::stoi stops at the first dot, so a version such as "8.3" is compared by its leading 8.
    EXPECT_EQ(Tool::DeviceSystemMajorVersion(), static_cast<unsigned>(std::stoi(version)));
    // The detailed version keeps the part after the dot, so it lies from the major number up to,
    // but not including, the next one.
    EXPECT_GE(Tool::DeviceSystemDetailVersion(), Tool::DeviceSystemMajorVersion());
    EXPECT_LT(Tool::DeviceSystemDetailVersion(), Tool::DeviceSystemMajorVersion() + 1);
}

// Worked out at the first ask and kept: a later change of the device's
// version is not seen. The test run's reset of shared state forgets it, so
// the next test reads its own simulated device whatever ran before.
TEST(ToolTest, TheSystemVersionIsWorkedOutOnceAndForgottenWithTheRunsSharedState) {
    kv::DeviceInfo::current().systemVersion = "8.3";
    // The first ask in this test, which fixes the answer for the checks after it. The small
    // tolerance is there because 8.3 has no exact binary form.
    EXPECT_NEAR(Tool::DeviceSystemDetailVersion(), 8.3, 1e-5);
    kv::DeviceInfo::current().systemVersion = "9.1";
    // The major number has to come from the kept 8.3 as well, even though it is asked for only
    // after the change.
    EXPECT_EQ(Tool::DeviceSystemMajorVersion(), 8u);
    EXPECT_NEAR(Tool::DeviceSystemDetailVersion(), 8.3, 1e-5);
    kv::resetAllSingletons();
    // Set again after the reset, so the check does not depend on whether the simulated device kept
    // its version through it.
    kv::DeviceInfo::current().systemVersion = "9.1";
    EXPECT_EQ(Tool::DeviceSystemMajorVersion(), 9u);
    EXPECT_NEAR(Tool::DeviceSystemDetailVersion(), 9.1, 1e-5);
}

}  // namespace

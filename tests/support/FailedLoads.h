// A load refused as a member on a bad line meets it, judged by what the
// screen draws against what a first success draws: the failure told in words
// (the service's, the screen's own tip or the general text), no text with a
// digit the success does not draw (所有分享:0, ♡ 0, 0.0), no empty state
// (暂无…, 还没有…); and the retry that succeeds draws what the first success drew.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ApiServer.h"
#include "Foundation/ErrorText.h"
#include "ui/Driver.h"

namespace kv::test {

struct LoadRefusal {
    const char* name;
    ScriptedAnswer answer;
    // The service's own words, when it gave any.
    std::string said;
};

// The three ways a load fails: refused with words, refused without, no answer at all.
inline std::vector<LoadRefusal> loadRefusals() {
    return {{"refused with words", ScriptedAnswer::envelope(Value::dictionary(), 0, "服务器开小差了"),
             "服务器开小差了"},
            {"refused without words", ScriptedAnswer::json(R"({"flg":0})"), ""},
            {"the connection lost", ScriptedAnswer::drop(), ""}};
}

// The words that may tell a failure: the service's, the screen's own tip,
// the general text, the connection's.
inline std::vector<std::string> failureWords(const LoadRefusal& refusal,
                                             std::vector<std::string> screensTips = {}) {
    std::vector<std::string> words = std::move(screensTips);
    if (!refusal.said.empty()) words.push_back(refusal.said);
    words.push_back(kGeneralErrorText);
    words.push_back("亲，网络不给力哦~");
    return words;
}

// What is drawn now, sorted, with what an alert says.
inline std::vector<std::string> drawnTexts(const Driver& driver) {
    auto texts = driver.readTexts();
    std::sort(texts.begin(), texts.end());
    return texts;
}

// The texts drawn after a refusal that a refusal may not draw: a digit the
// first success does not draw, or an empty state.
inline std::vector<std::string> madeUpTexts(const std::vector<std::string>& refused,
                                            const std::vector<std::string>& success,
                                            const std::vector<std::string>& words) {
    std::vector<std::string> found;
    for (const std::string& text : refused) {
        if (std::find(words.begin(), words.end(), text) != words.end()) continue;
        const bool digit = std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
        const bool inSuccess = std::find(success.begin(), success.end(), text) != success.end();
        const bool empty = text.find("暂无") != std::string::npos || text.find("还没有") != std::string::npos;
        if ((digit && !inSuccess) || empty) found.push_back(text);
    }
    return found;
}

// Whether the member was told the failure in words since the driver's tips were marked.
inline ::testing::AssertionResult toldInWords(const Driver& driver, const std::vector<std::string>& words) {
    for (const std::string& word : words)
        if (driver.seenText(word)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "nothing told the failure; the screen reads " << ::testing::PrintToString(driver.readTexts());
}

}  // namespace kv::test

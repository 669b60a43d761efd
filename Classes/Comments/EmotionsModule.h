// The emoticon tokens of comments, replies, letters and chat: "[face101]" to
// "[face136]", the picture of each (the bundle image named without the
// brackets), the named-emoticon table, and the backspace that takes a whole
// token at once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

class EmotionsModule {
  public:
    static constexpr int kFirstFace = 101;
    static constexpr int kLastFace = 136;
    static constexpr std::size_t kTokenLength = 9;

    // The one table of the process, made on first use.
    static const EmotionsModule& shareInstance();
    EmotionsModule();

    // "[face101]" ... "[face136]", ascending.
    const std::vector<std::string>& emotions() const { return emotions_; }
    // Named emoticon ("[嘻嘻]") to token, in the table's order of names.
    const std::vector<std::pair<std::string, std::string>>& emotionUnicodeDic() const { return named_; }
    const std::map<std::string, std::string>& unicodeEmotionDic() const { return byName_; }
    // Token to its length in characters (9 for every token).
    const std::map<std::string, std::size_t>& emotionLength() const { return lengths_; }

    // The token of a face number ("[face%d]").
    static std::string token(int face);
    // The text after one press of the emoticon panel's delete key: a defined
    // token at the very end goes whole, anything else loses one whole
    // character (never half of one).
    static std::string deleteBackward(std::string_view text);

  private:
    std::vector<std::string> emotions_;
    std::vector<std::pair<std::string, std::string>> named_;
    std::map<std::string, std::string> byName_;
    std::map<std::string, std::size_t> lengths_;
};

}  // namespace kv

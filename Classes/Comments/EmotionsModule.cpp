/*
 * Builds the emoticon tables and deletes emoticon tokens from the end of a text. The constructor
 * fills the name, token and length tables from the face range, and shareInstance hands out one
 * static instance. deleteBackward looks up the tail of a text in that instance's length table to
 * tell a token from ordinary characters.
 */
#include "Comments/EmotionsModule.h"

#include <array>

#include "foundation/Text.h"

namespace kv {

namespace {

// The names in the order the table lists them: the n-th is token 100 + n.
constexpr std::array<const char*, 36> kNames = {
    "[嘻嘻]", "[偷笑]", "[哈哈]", "[呵呵]", "[馋嘴]", "[花心]", "[酷]",   "[做鬼脸]", "[汗]",
    "[困]",   "[生病]", "[亲亲]", "[右哼哼]", "[闭嘴]", "[怒]", "[哼]",   "[失望]",   "[吃惊]",
    "[睡觉]", "[泪]",   "[抓狂]", "[晕]",   "[嘘]",   "[感冒]", "[挤眼]", "[阴险]",   "[热吻]",
    "[心]",   "[ok]",   "[不要]", "[弱]",   "[good]", "[拳头]", "[耶]",   "[0]",      "[1]",
};

}  // namespace

const EmotionsModule& EmotionsModule::shareInstance() {
    static const EmotionsModule module;  // a once-only guard, also when first calls race
    return module;
}

EmotionsModule::EmotionsModule() {
    for (int face = kFirstFace; face <= kLastFace; ++face) {
        // Face 101 takes index 0, so 103 gives index 2, "[哈哈]"; kNames needs an entry for each
        // face in the range.
        const std::string name = kNames[static_cast<std::size_t>(face - kFirstFace)];
        named_.emplace_back(name, token(face));
    }
    for (const auto& [name, value] : named_) byName_[name] = value;
    for (int face = kFirstFace; face <= kLastFace; ++face) emotions_.push_back(token(face));
    for (const auto& value : emotions_) lengths_[value] = utf16Length(value);
}

std::string EmotionsModule::token(int face) {
    return "[face" + std::to_string(face) + "]";
}

std::string EmotionsModule::deleteBackward(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() >= kTokenLength) {
        // Tokens are nine ASCII bytes, so a tail cut by bytes is enough; "[face140]" is not in the
        // table and loses just its "]".
        const std::string tail(text.substr(text.size() - kTokenLength));
        const auto& lengths = shareInstance().emotionLength();
        if (lengths.count(tail)) return std::string(text.substr(0, text.size() - kTokenLength));
    }
    return deleteLastCharacter(text);
}

}  // namespace kv

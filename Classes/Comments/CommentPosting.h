// What the comment screens share about a posted comment: the reward lines of
// an answer's "res.actionProps" after a title ("评论成功"), the reply prefix
// and marker of a reply, and the reply text of the feed and discovery lists;
// and what a comment row leads to: the commenter's home page, the report form.
#pragma once

#include <optional>
#include <string>

#include "Foundation/RewardMessage.h"
#include "foundation/Value.h"

namespace kv {

inline constexpr const char kReplyMarker[] = "[^_^]";

// "回复" + name + "：" (the reply placeholder of the comment pages).
std::string replyPlaceholder(const std::string& name);
// "回复%@:%@": how the feed and the discovery comments write a reply.
std::string replyContent(const std::string& name, const std::string& text);
class ViewController;

// A text field of a comment dictionary ("" when absent or null).
std::string commentField(const Value& comment, const char* key);
// Whether the comment is the current member's.
bool isOwnComment(const Value& comment);
// The commenter's home page, after the login gate; nothing for one's own comment.
// With `nameKey` the member also carries the comment's signature ("declaration"),
// its "true_name" as user name and the field `nameKey` as nickname.
void openCommenterHome(ViewController& screen, const Value& comment, const char* nameKey = nullptr);
// The report form for a comment, pushed on the screen's stack; `ownerName`
// names the member whose item was commented on.
void openCommentReport(ViewController& screen, const Value& comment, const std::string& ownerName);
// A text of an answer at a key path as the answer gives it (a number as its
// text); absent for a missing key, null, a list or a dictionary.
std::optional<std::string> answerText(const Value& value, const std::string& path);

}  // namespace kv

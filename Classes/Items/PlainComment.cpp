/*
 * Checks and shortens a comment, posts it under the current member and passes the outcome to a
 * single block, as a value or as an error.
 */
#include "Items/PlainComment.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Items/ItemReadings.h"
#include "foundation/Text.h"

namespace kv::items {

void postPlainComment(const char* type, const Text& key, const std::string& text, std::size_t limit,
                      ItemModel::ResultErrorBlock finish) {
    const auto member = ItemModel::currentMemberId();
    if (!member || text.empty()) {
        // With both missing, the login message wins.
        if (finish) finish(Value(), itemRefusal(!member ? "没有登录" : "评论内容为空"));
        return;
    }
    std::string content = text;
    // Counted in UTF-16 units before the dots: at limit 500, a text of 500 goes whole and one of
    // 600 becomes at most 503.
    if (utf16Length(content) > limit) content = cutToUtf16Length(content, limit) + "...";
    NetController::sharedNetController()->postType(
        ApiType::PostComment,
        Value::dictionary({{"type", type}, {"key", textValue(key)}, {"content", content}, {"userId", *member}}),
        [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) return finish(Value(), error);
            finish(result.value(), std::nullopt);
        });
}

}  // namespace kv::items

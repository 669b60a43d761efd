/*
 * Sends the praise, unpraise and comment requests of a wish. Each method builds its parameters
 * from the current member, then either goes through post to the network or, when a check fails,
 * through refuse, which answers without sending. Both ways end in the caller's block, with a value
 * or an error. No state is kept between calls.
 */
#include "Wishes/wishDetailModel.h"

#include "Foundation/ApiTypes.h"
#include "Foundation/NetController.h"
#include "Shell/UserModel.h"
#include "foundation/Dispatch.h"
#include "foundation/Text.h"

namespace kv {

namespace {

constexpr const char* kNotLoggedIn = "请先登录";

// An error takes precedence: the block then gets a nil value and the error, otherwise the whole
// mapped answer and no error. An empty block is allowed and the request still goes out.
void post(int type, const Value& parameters, wishDetailModel::AnswerBlock finish) {
    NetController::sharedNetController()->postType(
        type, parameters, [finish = std::move(finish)](const std::shared_ptr<NetConnection>& operation, const MappedValue& result) {
            if (!finish) return;
            if (auto error = operation->error()) {
                finish(Value(), error);
                return;
            }
            finish(result.value(), std::nullopt);
        });
}

// Answers through the main queue instead of calling back directly, so the caller's method has
// returned before its block runs. The reason is kept as a bare pointer until then, so pass string
// literals only.
void refuse(wishDetailModel::AnswerBlock finish, const char* reason) {
    if (finish) dispatch::main([finish = std::move(finish), reason] { finish(Value(), itemRefusal(reason)); });
}

// "userId" and "ticket" of the current member; nil when nobody is logged in.
Value memberParameters() {
    auto user = UserModel::sharedUser();
    const auto& id = user->userId();
    if (!id || id->empty()) return Value();
    return Value::dictionary({{"userId", *id}, {"ticket", items::orEmpty(user->ticket())}});
}

}  // namespace

void wishDetailModel::postGoodComment(const std::string& key, const std::string& type, AnswerBlock finish) {
    Value p = memberParameters();
    if (p.isNil()) return refuse(std::move(finish), kNotLoggedIn);
    p.set("type", type);
    p.set("key", key);
    post(ApiType::Praise, p, std::move(finish));
}

void wishDetailModel::postUnparise(const std::string& key, const std::string& type, FlagErrorBlock finish) {
    Value p = memberParameters();
    // Adapts the flag-style block to the common form: a refusal or a failed request becomes false
    // with the error, a success true with none.
    AnswerBlock done = [finish](const Value&, const std::optional<Error>& error) {
        if (finish) finish(!error, error);
    };
    if (p.isNil()) return refuse(std::move(done), kNotLoggedIn);
    p.set("type", type);
    p.set("key", key);
    post(ApiType::WithdrawPraise, p, std::move(done));
}

void wishDetailModel::postBaskComment(const std::string& content, const std::string& key, const std::string& type,
                                      AnswerBlock finish) {
    Value p = memberParameters();
    if (p.isNil()) return refuse(std::move(finish), kNotLoggedIn);
    // Trimming serves the test alone: a text of spaces and line breaks is refused, while " hi " is
    // sent with its spaces.
    if (trimWhitespaceAndNewlines(content).empty()) return refuse(std::move(finish), "评论内容不能为空");
    // The comment request carries the member's id without the ticket that the two praise requests
    // send.
    p.remove("ticket");
    p.set("type", type);
    p.set("key", key);
    p.set("content", content);
    post(ApiType::PostComment, p, std::move(finish));
}

}  // namespace kv

/*
 * Sends the message-centre requests through the shared net controller. postForSuccess checks the
 * member's id, then hands over to postForAnswer, which turns the finished connection into an error
 * or an answer value.
 */
#include "Community/CommunityRequests.h"

#include "Foundation/NetController.h"
#include "Foundation/NullHandle.h"
#include "Shell/UserModel.h"

namespace kv::community {

std::string textOf(const Value& value) { return getRealString(value).stringValue(); }
std::string currentUserId() { return UserModel::sharedUser()->userId().value_or(""); }
std::string currentTicket() { return UserModel::sharedUser()->ticket().value_or(""); }
Error refusedError() { return Error{"KovantoErrorDomain", 2, "请先登录"}; }

void postForAnswer(int type, const Value& parameters, AnswerBlock finished) {
    NetController::sharedNetController()->postType(
        type, parameters,
        [finished = std::move(finished)](const std::shared_ptr<NetConnection>& operation, const MappedValue& answer) {
            if (!finished) return;
            if (auto error = operation->error()) {
                // The empty Value fills the answer slot on failure; returning here keeps finished
                // from running again below.
                finished(error, Value());
                return;
            }
            finished(std::nullopt, answer.value());
        });
}

void postForSuccess(int type, const Value& parameters, std::function<void(bool)> finished) {
    // With an empty id, finished runs before this function returns, so a caller must be ready for
    // that.
    if (currentUserId().empty()) {
        if (finished) finished(false);
        return;
    }
    postForAnswer(type, parameters, [finished = std::move(finished)](const std::optional<Error>& error, const Value&) {
        if (finished) finished(!error);
    });
}

}  // namespace kv::community

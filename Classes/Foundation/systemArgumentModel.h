// Rules the service sets on the server, fetched when a screen needs them
// (API type 124): the limits on applying for items ("RP"), or the texts of
// an invitation ("INVITE").
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Record.h"
#include "foundation/Error.h"
#include "foundation/Value.h"

namespace kv {

class systemArgumentModel : public Record {
  public:
    // One record and no error, or no record and the request's error; exactly
    // once, on the main queue.
    using Finish = std::function<void(const std::vector<std::shared_ptr<systemArgumentModel>>& records,
                                      const std::optional<Error>& error)>;

    // Posts the parameters as they are; the kind only says which fields are
    // filled: "INVITE" the invitation's, any other the apply limits.
    static void fetchsystemArgumentWithDict(const Value& parameters, const std::string& kind, Finish finish);

    // The record of an answer's "res" for a kind.
    static std::shared_ptr<systemArgumentModel> fromAnswer(const Value& res, const std::string& kind);

    // Each holds what the server sent (text or number); nil when it sent none.
    // Invitation ("INVITE"):
    Value bean;        // share beans for an invitation
    Value content;     // the invitation text
    Value lowRPInSC;   // the whole "lowRPInSC" dictionary
    Value inviteCode;  // the member's invitation code
    // Apply limits (other kinds), from "lowRPInSC":
    Value limitApplyTimes;  // applications a day that cost nothing
    Value lowRP;            // reputation below which applying is limited
    Value beanForRPTooLow;
    Value lowRPCannotLE;    // reputation needed to apply at all
    Value maxApplyOneDay;   // applications allowed a day
    Value beanForMaxApply;  // beans for each application beyond the free ones
    Value inviteInfo;       // the whole "inviteInfo" dictionary
};

}  // namespace kv

// One row of a leader board (points, carbon, small red flowers) and the
// gateway of the board requests: the flower list (API 116), the points
// board (112), the carbon board (111) and a member's own summary (117).
// The rows keep the service's order; nothing here sorts or numbers them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/Record.h"
#include "foundation/Value.h"

namespace kv {

class FlowersModel : public Record {
  public:
    std::string userId;
    std::string userName;
    std::string nickName;
    std::string usrImg;
    std::string createAt;
    std::string updateAt;
    std::string flowers;
    std::string point;
    std::string count;
    std::string currUserRank;
    std::string fromCity;
    bool isFriends = false;
    std::string userCount;
    std::string rank;

    // Every key naming a field sets it; "usr_img" sets usrImg, "isFriend" isFriends.
    static std::shared_ptr<FlowersModel> initWithDictionary(const Value& dictionary);

    using List = std::vector<std::shared_ptr<FlowersModel>>;
    // The rows and whether the request succeeded; once, on the main queue.
    using Completion = std::function<void(const List& list, bool success)>;

    static void requestFlowersDataSource(Completion completion, const Value& parameters);
    // A first page starts with the member's own row ("currUserRankInfo").
    static void requestRankingDataSource(Completion completion, const Value& parameters, bool firstRequest);
    static void requestCarbonDischargeDataSource(Completion completion, const Value& parameters, bool firstRequest);
    // One record: the member's summary; "count" goes into flowers whatever the kind.
    static void requestFlowersAndRanking(const Value& parameters, Completion completion);
};

}  // namespace kv

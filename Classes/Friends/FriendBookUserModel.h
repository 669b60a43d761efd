// A MyFriends row as the friend book and the official-team pushes see it:
// the twin of FriendListUserModel that keeps the service's "checkId", stores
// login names lower-cased, looks rows up by the chat address as given, and
// gives the official team (sent without a chat address) the address
// "<userid>@kovantoteam", remembered under "kovantoteamJidStr".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Friends/MyFriendsRecord.h"

namespace kv {

class FriendBookUserModel : public MyFriendsRecordOf<FriendBookUserModel> {
  public:
    static constexpr const char* kTeamJidKey = "kovantoteamJidStr";

    static std::optional<std::string> storedJid(const std::string& jid) { return jid; }

    // The column dictionary with the latest-message time taken from `time`.
    Value convertToDictionaryUpdata(const std::string& time) const;
    // Marks the current member's official-team row (symbol "1") with the
    // record's columns and `time`; no other row changes. `teamKey` (the
    // upper-cased local part of the team's address) is not needed to find it.
    bool UpdateInDatabase(const std::string& time, const std::string& teamKey);

  protected:
    bool storesCheckId() const override { return true; }
    bool lowerCasesUserName() const override { return true; }
    void adoptFriendListEntry() override;
    bool isKindOfMyClass(const BasicUserModel& other) const override {
        return sameKind<FriendBookUserModel>(other);
    }
};

}  // namespace kv

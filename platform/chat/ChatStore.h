// The chat client's own SQLite file (not the app's seed database): roster
// items and resources, vCards, capabilities and the client-side archive.
// Values are always bound.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct sqlite3;

namespace kv {

struct RosterItem {
    std::string jid;  // bare
    std::string name;
    std::string subscription;  // none, to, from, both
    std::string ask;
    std::vector<std::string> groups;
};

struct ArchivedMessage {
    std::string owner, with, body;
    bool outgoing = false;
    double time = 0;
};

class ChatStore {
  public:
    // The shared store in the app's Library folder.
    static std::shared_ptr<ChatStore> shared();
    explicit ChatStore(const std::string& path);
    ~ChatStore();
    ChatStore(const ChatStore&) = delete;
    ChatStore& operator=(const ChatStore&) = delete;

    bool isOpen() const { return db_ != nullptr; }

    // Roster of one member (`owner`, a bare address).
    void clearRoster(const std::string& owner);
    void putRosterItem(const std::string& owner, const RosterItem& item);
    void removeRosterItem(const std::string& owner, const std::string& jid);
    std::optional<RosterItem> rosterItem(const std::string& owner, const std::string& jid) const;
    std::vector<RosterItem> rosterItems(const std::string& owner) const;
    void putResource(const std::string& owner, const std::string& fullJid, const std::string& presenceXml);
    void removeResource(const std::string& owner, const std::string& fullJid);
    std::vector<std::string> resources(const std::string& owner, const std::string& bareJid) const;
    // The member whose roster the store holds, so a new one can clear it.
    std::string rosterOwner() const;
    void setRosterOwner(const std::string& owner);

    void putVCard(const std::string& jid, const std::string& xml, const std::string& photoHash);
    std::optional<std::string> vCard(const std::string& jid) const;
    std::optional<std::string> vCardPhotoHash(const std::string& jid) const;

    void putCapabilities(const std::string& ver, const std::string& xml);
    std::optional<std::string> capabilities(const std::string& ver) const;

    void archive(const ArchivedMessage& message);
    // The messages of one burst, in one transaction.
    void archive(std::span<const ArchivedMessage> messages);
    std::vector<ArchivedMessage> archivedMessages(const std::string& owner, const std::string& with) const;

  private:
    bool exec(const char* sql, const std::vector<std::string>& args) const;
    std::vector<std::vector<std::string>> query(const char* sql, const std::vector<std::string>& args) const;
    sqlite3* db_ = nullptr;
};

}  // namespace kv

// Chat addresses: "local@domain/resource". Each part is normalised when the
// address is made (local part nodeprep, which lower-cases; domain nameprep;
// resource resourceprep), so two spellings of one address compare equal.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv {

class XMPPJID {
  public:
    // None when the text is no valid address (empty domain, a part that
    // stringprep refuses, a part over 1023 bytes).
    static std::optional<XMPPJID> jidWithString(std::string_view text);
    static std::optional<XMPPJID> jidWithUser(std::string_view user, std::string_view domain,
                                              std::string_view resource);

    const std::string& user() const { return user_; }
    const std::string& domain() const { return domain_; }
    const std::string& resource() const { return resource_; }

    std::string bare() const;  // "local@domain" or "domain"
    std::string full() const;  // bare, plus "/resource" when there is one
    XMPPJID bareJID() const;
    bool isBare() const { return resource_.empty(); }

    bool operator==(const XMPPJID& other) const = default;
    bool equalsBare(const XMPPJID& other) const { return user_ == other.user_ && domain_ == other.domain_; }

  private:
    std::string user_, domain_, resource_;
};

// The bare form of a text address, normalised; the text itself when it is no
// valid address (so a caller comparing never matches a wrong row by accident).
std::string bareJidString(std::string_view text);

// The stringprep profiles on their own; none when the text is refused.
std::optional<std::string> nodeprep(std::string_view text);
std::optional<std::string> nameprep(std::string_view text);
std::optional<std::string> resourceprep(std::string_view text);

}  // namespace kv

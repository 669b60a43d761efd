/*
 * Turns address text into normalised parts and back into bare or full text. `jidWithString` only
 * splits the text; it hands the pieces to `jidWithUser`, which runs each one through its
 * stringprep profile by way of `prep` and refuses the whole address if one piece fails.
 * `bareJidString` sits on top for callers that hold plain strings, and remembers a few recent
 * answers per thread.
 */
#include "chat/Jid.h"

#include <stringprep.h>

#include <array>
#include <cstdlib>

namespace kv {

namespace {

constexpr std::size_t kMaxPart = 1023;

// Letters, digits, '.', '-' and '_' of plain ASCII come out of every
// profile as they went in, except upper-case letters, which Nodeprep and
// Nameprep fold: such text (nearly every address) needs no stringprep call.
bool passesUnchanged(std::string_view text, bool foldsCase) {
    for (char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_' ||
                           (!foldsCase && c >= 'A' && c <= 'Z');
        if (!plain) return false;
    }
    return true;
}

std::optional<std::string> prep(std::string_view text, const char* profile, bool foldsCase) {
    if (passesUnchanged(text, foldsCase)) {
        // The limit counts bytes and is applied to the result on both paths, since mapping can
        // change a part's length.
        if (text.size() > kMaxPart) return std::nullopt;
        return std::string(text);
    }
    std::string in(text);
    // stringprep reads a C string, so text after an embedded NUL would silently be dropped and a
    // different address accepted.
    if (in.find('\0') != std::string::npos) return std::nullopt;
    char* out = nullptr;
    if (stringprep_profile(in.c_str(), &out, profile, Stringprep_profile_flags(0)) != STRINGPREP_OK) {
        // `out` starts as null, so freeing it is harmless when the call failed before allocating.
        std::free(out);
        return std::nullopt;
    }
    std::string result(out);
    std::free(out);
    if (result.size() > kMaxPart) return std::nullopt;
    return result;
}

}  // namespace

std::optional<std::string> nodeprep(std::string_view text) { return prep(text, "Nodeprep", true); }
std::optional<std::string> nameprep(std::string_view text) { return prep(text, "Nameprep", true); }
std::optional<std::string> resourceprep(std::string_view text) { return prep(text, "Resourceprep", false); }

// An empty user or resource means that the part is absent, while the domain is required. A part
// that was given but maps to nothing, such as a user made only of soft hyphens, refuses the
// address instead of quietly becoming an absent part.
std::optional<XMPPJID> XMPPJID::jidWithUser(std::string_view user, std::string_view domain,
                                            std::string_view resource) {
    XMPPJID jid;
    if (!user.empty()) {
        auto u = nodeprep(user);
        if (!u || u->empty()) return std::nullopt;
        jid.user_ = *u;
    }
    // A trailing dot names the same domain.
    if (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
    // Only one dot goes: "example.org." becomes "example.org", while "." becomes empty and is
    // refused below.
    auto d = nameprep(domain);
    if (!d || d->empty()) return std::nullopt;
    jid.domain_ = *d;
    if (!resource.empty()) {
        auto r = resourceprep(resource);
        if (!r || r->empty()) return std::nullopt;
        jid.resource_ = *r;
    }
    return jid;
}

std::optional<XMPPJID> XMPPJID::jidWithString(std::string_view text) {
    std::string_view rest = text, resource;
    // The slash is sought before the '@' because a resource may hold both characters: "a@b/c@d/e"
    // gives user "a", domain "b" and resource "c@d/e".
    if (auto slash = rest.find('/'); slash != std::string_view::npos) {
        resource = rest.substr(slash + 1);
        rest = rest.substr(0, slash);
        // Refused here because `jidWithUser` would take the empty resource as absent and accept
        // "a@b/" as "a@b". The empty user in "@b" is refused below for the same reason.
        if (resource.empty()) return std::nullopt;
    }
    std::string_view user;
    if (auto at = rest.find('@'); at != std::string_view::npos) {
        user = rest.substr(0, at);
        rest = rest.substr(at + 1);
        if (user.empty()) return std::nullopt;
    }
    return jidWithUser(user, rest, resource);
}

std::string XMPPJID::bare() const { return user_.empty() ? domain_ : user_ + "@" + domain_; }

std::string XMPPJID::full() const { return resource_.empty() ? bare() : bare() + "/" + resource_; }

XMPPJID XMPPJID::bareJID() const {
    XMPPJID jid = *this;
    jid.resource_.clear();
    return jid;
}

std::string bareJidString(std::string_view text) {
    // A burst of messages names the same two addresses again and again: the
    // last few answers of this thread are kept (the answer depends on the
    // text alone).
    struct Answer {
        std::string text, bare;
    };
    constexpr std::size_t kKept = 4;
    thread_local std::array<Answer, kKept> kept;
    thread_local std::size_t next = 0;
    // Unused slots hold empty text, so the emptiness test keeps an empty argument from matching
    // one of them.
    for (const Answer& a : kept)
        if (!a.text.empty() && a.text == text) return a.bare;
    auto jid = XMPPJID::jidWithString(text);
    std::string bare = jid ? jid->bare() : std::string(text);
    if (!text.empty()) {
        // The slots are filled in turn, 0 to 3 and then 0 again, so the oldest answer is
        // overwritten; a hit does not renew its slot. Text that is no valid address is remembered
        // too.
        kept[next] = {std::string(text), bare};
        next = (next + 1) % kKept;
    }
    return bare;
}

}  // namespace kv

/*
 * Drives a chat stream from a test by starting an operation and then running the main run loop
 * until the stream's state or the recorder shows the outcome. The recorder is attached at
 * construction, so it sees the callbacks of the first connection too.
 */
#include "ChatTestClient.h"

#include <algorithm>

#include "foundation/RunLoop.h"

namespace kv::test {

int RecordingStreamDelegate::count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

ChatTestClient::ChatTestClient(const std::string& jid, const std::string& host, int port, const std::string& caFile) {
    stream->setMyJID(jid);
    stream->hostName = host;
    stream->hostPort = port;
    stream->trustStoreFile = caFile;
    stream->disableDigestMD5Authentication = true;
    stream->addDelegate(recorder);
}

bool ChatTestClient::waitFor(const std::function<bool()>& predicate, double seconds) {
    return RunLoop::main().runUntil(predicate, seconds);
}

bool ChatTestClient::login(const std::optional<std::string>& password, bool online) {
    if (!stream->connectWithTimeout(-1)) return false;
    // Waiting for either outcome lets a failed connection return at once instead of using up the
    // ten seconds.
    if (!waitFor([&] { return stream->isConnected() || stream->isDisconnected(); })) return false;
    if (!stream->isConnected()) return false;
    if (!password) return true;
    if (!stream->authenticateWithPassword(*password)) return false;
    if (!waitFor([&] { return !stream->isAuthenticating(); })) return false;
    if (!stream->isAuthenticated()) return false;
    if (online) stream->sendElement(presenceOfType(""));
    return true;
}

bool ChatTestClient::sendAndConfirm(const std::string& to, const std::string& body) {
    const auto before = recorder->sent.size();
    stream->sendElement(chatMessage(to, body));
    // The recorder keeps presences in the same list, so growth alone is not enough: the newest
    // entry must be a message.
    return waitFor([&] { return recorder->sent.size() > before && isMessage(*recorder->sent.back()); });
}

}  // namespace kv::test

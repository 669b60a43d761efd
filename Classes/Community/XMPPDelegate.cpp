#include "Community/XMPPDelegate.h"

#include <utility>

#include "Shell/UserModel.h"
#include "foundation/Format.h"
#include "foundation/Log.h"
#include "foundation/Singleton.h"
#include "foundation/Text.h"

namespace kv {

namespace {

std::string& overrideStore() {
    static std::string hostPort;
    return hostPort;
}

Error chatError(std::string message) {
    return Error("XMPPStreamErrorDomain", 1, std::move(message));
}

}  // namespace

Status XMPPStream::connectWithTimeout(double) {
    if (!isDisconnected()) return chatError("Attempting to connect while already connected or connecting.");
    if (myJID.empty() || hostName.empty())
        return chatError("You must set myJID and the host before calling connect.");
    ++connectCount_;
    state_ = State::Connecting;
    return Status();
}

Status XMPPStream::authenticateWithPassword(const std::string&) {
    if (state_ != State::Connected) return chatError("Please wait until the stream is connected.");
    ++authenticateCount_;
    state_ = State::Authenticating;
    return Status();
}

void XMPPStream::didConnect() {
    if (state_ == State::Connecting) state_ = State::Connected;
}

void XMPPStream::didAuthenticate() {
    if (state_ == State::Authenticating) state_ = State::Authenticated;
}

void XMPPStream::didNotAuthenticate() {
    if (state_ == State::Authenticating) state_ = State::Connected;
}

std::shared_ptr<XMPPDelegate> XMPPDelegate::shared() {
    return SharedInstance<XMPPDelegate>::get();
}

XMPPDelegate::XMPPDelegate() {
    setupStream();
}

void XMPPDelegate::setServerOverride(std::string hostPort) {
    overrideStore() = std::move(hostPort);
}

const std::string& XMPPDelegate::serverOverride() {
    return overrideStore();
}

void XMPPDelegate::setupStream() {
    if (!stream_) stream_ = std::make_shared<XMPPStream>();
}

bool XMPPDelegate::connect() {
    setupStream();
    if (!stream_->isDisconnected()) return true;
    auto user = UserModel::sharedUser();
    std::string host = user->xmppServer().value_or("");
    std::optional<int> port;
    if (auto text = user->xmppServerPort(); text && !text->empty()) port = Value(*text).intValue();
    if (!serverOverride().empty()) {
        const auto parts = split(serverOverride(), ":");
        host = parts[0];
        port = parts.size() > 1 ? std::optional<int>(Value(parts[1]).intValue()) : std::nullopt;
    }
    const std::string name = toLower(user->succeedLoginUserName.value_or(""));
    stream_->myJID = name.empty() || host.empty() ? std::string() : name + "@" + host + "/kovantoRes";
    stream_->hostName = host;
    stream_->hostPort = port;
    if (Status status = stream_->connectWithTimeout(-1); !status) {
        logError(kv::format("error connecting :%@", status.error().localizedDescription));
        return false;
    }
    return true;
}

void XMPPDelegate::disconnect() {
    ++disconnectCount_;
    if (!stream_) return;
    stream_->sendPresence("unavailable");
    stream_->disconnect();
}

}  // namespace kv

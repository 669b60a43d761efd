// The chat stream's connection: TCP to an explicit host and port (no SRV
// lookup) and TLS on request, run by a worker thread of its own. Everything
// it reports (connected, bytes read, TLS done, closed) reaches the owner on
// the main queue, in order; after close() nothing more is reported.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Error.h"

namespace kv {

struct TLSSettings {
    // PEM file of the trusted certificate authorities; empty: the system's.
    std::string caFile;
    // The name the server's certificate must carry (a DNS name or an IP
    // address). Empty: the chain is checked but not the name.
    std::string peerName;
    // Accepts any certificate (no chain check at all).
    bool allowAnyCertificate = false;
};

inline constexpr const char* kChatSocketErrorDomain = "GCDAsyncSocketErrorDomain";

class ChatSocket : public std::enable_shared_from_this<ChatSocket> {
  public:
    struct Callbacks {
        std::function<void()> connected;
        std::function<void(std::string bytes)> read;
        std::function<void(Status)> secured;       // TLS finished (or failed)
        std::function<void(std::optional<Error>)> closed;  // by the peer or an error
    };

    static std::shared_ptr<ChatSocket> make(Callbacks callbacks);

    // Names answered here instead of by DNS, as a hosts file would: the tests
    // and the sandbox point a chat host at loopback. "address:port" also
    // replaces the port. An empty address removes the entry.
    static void mapHostName(const std::string& name, const std::string& address);
    ~ChatSocket();

    // Starts connecting in the worker thread.
    void connect(const std::string& host, int port);
    // Queues bytes to write, in order.
    void write(std::string bytes);
    // Starts the TLS handshake once everything queued before is written.
    void startTLS(TLSSettings settings);
    // Writes what is queued (a short grace), then closes; no callback follows.
    void close();

    struct Worker;

  private:
    explicit ChatSocket(Callbacks callbacks);
    Callbacks callbacks_;
    std::shared_ptr<Worker> worker_;
};

}  // namespace kv

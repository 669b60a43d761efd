// kovanto-sandbox: the loopback API server as a program, so the app can run
// against real answers on this machine.
//
//   kovanto-sandbox [--port N] [--data DIR] [--store-port N] [--chat]
//
// Serves every path of the request table on 127.0.0.1:N (8631 by default; 0
// picks a free port). DIR holds fixture answers (see sandbox-data/README.md):
// a request's fields can choose among them, "${SANDBOX}" in an answer becomes
// this server's address, "${STORE}" the upload store's, and "${NOW+N}" a time
// relative to the answer. --store-port also starts the cloud stores (uploads
// and pictures by path) on that port (0 picks one).
// --chat also starts the tests' Prosody (host "localhost", a free port, a
// throw-away CA) with the accounts of SandboxChat.h.
// The port goes to standard output alone on the first line (with a store,
// the upload address on the second; with chat, the chat server's HOST:PORT
// and its CA file after them); each request is logged to standard error with
// the file that answered it. SIGINT or SIGTERM stops it (and its Prosody).
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <memory>

#include "../support/ApiServer.h"
#include "../support/ProsodyServer.h"
#include "../support/SandboxChat.h"
#include "../support/StoreServer.h"
#include "foundation/FileManager.h"

namespace {

int usage(const char* message) {
    if (message) std::fprintf(stderr, "kovanto-sandbox: %s\n", message);
    std::fprintf(stderr, "usage: kovanto-sandbox [--port N] [--data DIR] [--store-port N] [--chat]\n");
    return 2;
}

bool parsePort(const char* text, int* port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || end == text || *end != '\0' || value < 0 || value > 65535) return false;
    *port = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    kv::test::ApiServer::Options options;
    options.port = 8631;
    int storePort = -1;  // no store unless asked
    bool withChat = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(nullptr);
            return 0;
        }
        if (arg == "--chat") {
            withChat = true;
            continue;
        }
        if (i + 1 >= argc) return usage(("missing value after " + arg).c_str());
        if (arg == "--port") {
            if (!parsePort(argv[++i], &options.port)) return usage("the port is a number from 0 to 65535");
        } else if (arg == "--store-port") {
            if (!parsePort(argv[++i], &storePort)) return usage("the store port is a number from 0 to 65535");
        } else if (arg == "--data") {
            options.dataDir = argv[++i];
            if (!kv::FileManager::isDirectory(options.dataDir))
                return usage("the data folder does not exist");
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }
    // One line a request, read back by tests/tools/check_sandbox_log.py: its
    // fields (spaces as "%20", long values cut), the asker's "userId" header
    // after "as", and what answered.
    options.onRequest = [](const kv::test::RecordedRequest& request) {
        std::string fields;
        for (const auto& [name, value] : request.fields) {
            if (name == "ticket") continue;
            std::string shown = value.size() > 40 ? value.substr(0, 40) + "..." : value;
            for (std::size_t at = shown.find(' '); at != std::string::npos; at = shown.find(' ', at + 3))
                shown.replace(at, 1, "%20");
            fields += " " + name + "=" + shown;
        }
        const std::string asker = request.header("userId").value_or("");
        std::fprintf(stderr, "%s %s (API type %d)%s as %s -> %s\n", request.method.c_str(), request.path.c_str(),
                     request.apiType, fields.c_str(), asker.empty() ? "-" : asker.c_str(),
                     request.answeredBy.c_str());
    };

    // The signals are taken by sigwait below, never by a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<kv::test::ProsodyServer> chat;
    if (withChat) {
        chat = std::make_unique<kv::test::ProsodyServer>();
        if (!chat->start()) {
            std::fprintf(stderr, "kovanto-sandbox: Prosody did not start (is the prosody package installed?); "
                                 "its files are in %s\n", chat->folder().c_str());
            return 1;
        }
        bool made = chat->addAccount(kv::test::kSandboxMember.user, kv::test::kSandboxChatPassword);
        for (const auto& account : kv::test::kSandboxChatFriends)
            made = made && chat->addAccount(account.user, kv::test::kSandboxChatPassword);
        made = made && chat->addAccount(kv::test::kSandboxChatAsker.user, kv::test::kSandboxChatPassword);
        if (!made) {
            std::fprintf(stderr, "kovanto-sandbox: prosodyctl could not make the chat accounts\n");
            return 1;
        }
        std::fprintf(stderr, "kovanto-sandbox: chat at %s:%d, CA %s\n", chat->host().c_str(), chat->port(),
                     chat->caFile().c_str());
    }

    std::unique_ptr<kv::test::StoreServer> store;
    if (storePort >= 0) {
        kv::test::StoreServer::Options storeOptions;
        storeOptions.port = storePort;
        store = std::make_unique<kv::test::StoreServer>(storeOptions);
        if (!store->start()) {
            std::fprintf(stderr, "kovanto-sandbox: cannot listen on 127.0.0.1:%d for the store\n", storePort);
            return 1;
        }
        std::fprintf(stderr, "kovanto-sandbox: the store at %s (uploads to %s)\n", store->baseUrl().c_str(),
                     store->uploadUrl().c_str());
    }
    options.fixtureVariables["STORE"] = store ? store->baseUrl() : "";
    kv::test::ApiServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "kovanto-sandbox: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::printf("%d\n", server.port());
    // The second line, with a store: where the app uploads (its KOVANTO_UPLOAD).
    if (store) std::printf("%s\n", store->uploadUrl().c_str());
    // With chat: the server the app and the peer connect to, and the CA they trust.
    if (chat) std::printf("%s:%d\n%s\n", chat->host().c_str(), chat->port(), chat->caFile().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "kovanto-sandbox: serving %s at %s\n",
                 options.dataDir.empty() ? "default answers" : options.dataDir.c_str(),
                 server.baseUrl().c_str());

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    if (store) store->stop();
    if (chat) chat->stop();
    return 0;
}

// kovanto-sandbox: the loopback API server as a program, so the app can run
// against real answers on this machine.
//
//   kovanto-sandbox [--port N] [--data DIR]
//
// Serves every path of the request table on 127.0.0.1:N (8631 by default; 0
// picks a free port). DIR holds fixture answers (see sandbox-data/README.md).
// The port goes to standard output alone on the first line; requests are
// logged to standard error. SIGINT or SIGTERM stops it.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/ApiServer.h"
#include "foundation/FileManager.h"

namespace {

int usage(const char* message) {
    if (message) std::fprintf(stderr, "kovanto-sandbox: %s\n", message);
    std::fprintf(stderr, "usage: kovanto-sandbox [--port N] [--data DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    kv::test::ApiServer::Options options;
    options.port = 8631;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(nullptr);
            return 0;
        }
        if (i + 1 >= argc) return usage(("missing value after " + arg).c_str());
        if (arg == "--port") {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (!end || *end != '\0' || port < 0 || port > 65535)
                return usage("the port is a number from 0 to 65535");
            options.port = static_cast<int>(port);
        } else if (arg == "--data") {
            options.dataDir = argv[++i];
            if (!kv::FileManager::isDirectory(options.dataDir))
                return usage("the data folder does not exist");
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }
    options.onRequest = [](const kv::test::RecordedRequest& request) {
        std::fprintf(stderr, "%s %s (API type %d)\n", request.method.c_str(), request.path.c_str(),
                     request.apiType);
    };

    // The signals are taken by sigwait below, never by a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    kv::test::ApiServer server(options);
    if (!server.start()) {
        std::fprintf(stderr, "kovanto-sandbox: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }
    std::printf("%d\n", server.port());
    std::fflush(stdout);
    std::fprintf(stderr, "kovanto-sandbox: serving %s at %s\n",
                 options.dataDir.empty() ? "default answers" : options.dataDir.c_str(),
                 server.baseUrl().c_str());

    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.stop();
    return 0;
}

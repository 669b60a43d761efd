// The app as a member starts it: the whole kovanto process, headless, against
// the sandbox (a program of its own, as `make run` starts it).
// - Launch: from starting the process to the first screen drawn, with a
//   script that writes the first screenshot and ends. Two medians of the
//   runs: to the moment the first screenshot's file appears (the first drawn
//   screen, the goal's figure), and to the process's exit (the run as a
//   whole, what the benchmark's own time column shows). And the runs' peak
//   memory (largest resident size). Goals: at most 100 ms, at most 50 MB.
// - Tours: each tour of tests/tours run once as its test runs it, and the
//   app's peak memory over the tour. Goal: every tour at most 80 MB.
//   (`--benchmark_filter=Launch` leaves them out; they take a minute or more.)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GoalReporter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string self;  // this program, for the measuring wrapper
fs::path work;     // removed at the end

// The goals are in megabytes (10^6 bytes); the kernel counts kibibytes.
double megabytes(double mebibytes) { return mebibytes * 1.048576; }

struct Finished {
    int status = -1;
    double seconds = 0;
    double peakMiB = 0;  // mebibytes; the goals are in megabytes (10^6 bytes)
    double watchedSeconds = -1;  // when the watched file appeared; -1 when it did not
};

// A file to time: the moment a file of this name is written into the folder
// (closed after writing, or renamed into it).
struct WatchedFile {
    fs::path folder;
    std::string name;
};

// Waits until the watched file appears or the process ends (then answers
// false; the caller still reaps it).
bool waitForWatched(int inotifyFd, const std::string& name, pid_t pid) {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd ready{inotifyFd, POLLIN, 0};
        if (poll(&ready, 1, 200) > 0) {
            const ssize_t length = read(inotifyFd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name == event->name) return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        } else {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
                return false;
        }
    }
}

// Runs a program to its end with stdout and stderr into `log` (kept as they
// are when `log` is empty).
Finished runToEnd(const std::vector<std::string>& command, const std::string& log,
                  const std::vector<std::string>& extraEnvironment = {}, const WatchedFile* watched = nullptr) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText(extraEnvironment);
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!log.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    Finished done;
    int inotifyFd = -1;
    if (watched) {
        inotifyFd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (inotifyFd >= 0 && inotify_add_watch(inotifyFd, watched->folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
            close(inotifyFd);
            inotifyFd = -1;
        }
    }
    const auto start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        if (inotifyFd >= 0) close(inotifyFd);
        return done;
    }
    if (inotifyFd >= 0) {
        if (waitForWatched(inotifyFd, watched->name, pid))
            done.watchedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        close(inotifyFd);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) return done;
    done.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    done.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    done.peakMiB = usage.ru_maxrss / 1024.0;
    return done;
}

// The sandbox for the launch runs: its port and upload address from its first lines.
struct Sandbox {
    pid_t pid = 0;
    std::string api, upload;

    bool start() {
        int out[2];
        if (pipe(out) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, (work / "sandbox.log").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string data = std::string(KV_SOURCE_DIR) + "/tests/support/sandbox-data";
        const char* argv[] = {KOVANTO_SANDBOX, "--port", "0", "--store-port", "0", "--data", data.c_str(), nullptr};
        const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            return false;
        }
        FILE* lines = fdopen(out[0], "r");
        char buffer[512];
        std::string port;
        if (fgets(buffer, sizeof buffer, lines)) port = buffer;
        if (fgets(buffer, sizeof buffer, lines)) upload = buffer;
        fclose(lines);
        auto trim = [](std::string& s) { s.erase(s.find_last_not_of("\r\n ") + 1); };
        trim(port);
        trim(upload);
        api = "http://127.0.0.1:" + port + "/";
        return !port.empty() && !upload.empty();
    }
    ~Sandbox() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Sandbox* sandbox = nullptr;

void BM_LaunchToFirstScreen(benchmark::State& state) {
    const fs::path script = work / "launch.script";
    std::ofstream(script) << "screenshot launch\n";
    std::vector<double> times, drawn;
    double peak = 0;
    int run = 0;
    for (auto _ : state) {
        const fs::path home = work / ("launch-home-" + std::to_string(run));
        const fs::path shots = work / ("launch-shots-" + std::to_string(run++));
        fs::create_directories(shots);  // watched from the start
        const WatchedFile firstScreen{shots, "launch.png"};
        Finished done = runToEnd({KOVANTO_PROGRAM, "--headless", "--home", home.string(), "--api", sandbox->api,
                                  "--script", script.string(), "--screenshots", shots.string()},
                                 (work / "launch.log").string(), {"KOVANTO_UPLOAD=" + sandbox->upload}, &firstScreen);
        if (done.status != 0 || !fs::exists(shots / "launch.png") || done.watchedSeconds < 0) {
            state.SkipWithError("the app did not draw its first screen; see launch.log");
            break;
        }
        state.SetIterationTime(done.seconds);
        times.push_back(done.seconds);
        drawn.push_back(done.watchedSeconds);
        peak = std::max(peak, done.peakMiB);
        std::error_code ignored;
        fs::remove_all(home, ignored);
        fs::remove_all(shots, ignored);
    }
    if (times.empty()) return;
    std::sort(times.begin(), times.end());
    std::sort(drawn.begin(), drawn.end());
    state.counters["median_ms"] = drawn[drawn.size() / 2] * 1e3;
    state.counters["exit_median_ms"] = times[times.size() / 2] * 1e3;
    state.counters["peak_MiB"] = peak;
    state.counters["peak_MB"] = megabytes(peak);
}
BENCHMARK(BM_LaunchToFirstScreen)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

std::vector<fs::path> tours() {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(std::string(KV_SOURCE_DIR) + "/tests/tours"))
        if (entry.path().extension() == ".script") found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

bool needsChat(const fs::path& script) {
    std::ifstream in(script);
    std::string line;
    while (std::getline(in, line))
        if (line == "# set-up: chat") return true;
    return false;
}

double worstTourPeak = 0;

// One tour through the tests' own runner; the app runs under this program,
// which records its peak memory.
void BM_TourPeakMemory(benchmark::State& state) {
    const fs::path script = tours()[static_cast<std::size_t>(state.range(0))];
    const std::string name = script.stem().string();
    state.SetLabel(name);
    const fs::path peakFile = work / (name + ".peak");
    const fs::path wrapper = work / (name + ".kovanto");
    {
        std::ofstream out(wrapper);
        out << "#!/bin/sh\nexec '" << self << "' --measure-into '" << peakFile.string() << "' '" << KOVANTO_PROGRAM
            << "' \"$@\"\n";
    }
    fs::permissions(wrapper, fs::perms::owner_all);
    for (auto _ : state) {
        std::vector<std::string> command = {"/bin/bash",
                                            std::string(KV_SOURCE_DIR) + "/tests/tours/run-tour.sh",
                                            wrapper.string(),
                                            KOVANTO_SANDBOX,
                                            std::string(KV_SOURCE_DIR) + "/tests/support/sandbox-data",
                                            std::string(KV_SOURCE_DIR) + "/tests/support/photos",
                                            (work / "tours").string(),
                                            script.string()};
        if (needsChat(script)) command.push_back(KOVANTO_CHAT_PEER);
        Finished done = runToEnd(command, (work / (name + ".log")).string());
        if (done.status != 0) {
            state.SkipWithError("the tour failed");
            break;
        }
        state.SetIterationTime(done.seconds);
    }
    double peak = 0;
    std::ifstream(peakFile) >> peak;
    state.counters["peak_MiB"] = peak;
    worstTourPeak = std::max(worstTourPeak, peak);
}

// As a wrapper: runs the rest of the command line and writes its peak memory
// (MiB) into the file; the exit code is the program's.
int measureInto(const std::string& file, int argc, char** argv) {
    std::vector<std::string> command(argv, argv + argc);
    Finished done = runToEnd(command, "");
    std::ofstream(file) << done.peakMiB << "\n";
    return done.status;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--measure-into") return measureInto(argv[2], argc - 3, argv + 3);
    self = fs::canonical("/proc/self/exe").string();
    char pattern[] = "/tmp/kv-bench-launch-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    work = pattern;
    Sandbox launchSandbox;
    if (!launchSandbox.start()) {
        std::fprintf(stderr, "bench_launch: the sandbox did not start\n");
        return 1;
    }
    sandbox = &launchSandbox;
    const std::size_t count = tours().size();
    for (std::size_t i = 0; i < count; ++i)
        benchmark::RegisterBenchmark("BM_TourPeakMemory", BM_TourPeakMemory)
            ->Arg(static_cast<int>(i))
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    kv::bench::runWithGoals(argc, argv, [](kv::bench::GoalReporter& goals) {
        goals.counter("launch to the first drawn screen, median (goal <= 100 ms)", "BM_LaunchToFirstScreen",
                      "median_ms", "%.0f ms");
        goals.counter("launch to the process's exit, median (beside it)", "BM_LaunchToFirstScreen", "exit_median_ms",
                      "%.0f ms");
        goals.counter("peak memory at launch (goal <= 50 MB)", "BM_LaunchToFirstScreen", "peak_MB", "%.1f MB");
    });
    if (worstTourPeak > 0)
        std::printf("largest peak memory of a tour (goal <= 80 MB): %.1f MB (%.1f MiB)\n", megabytes(worstTourPeak),
                    worstTourPeak);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return 0;
}

// The kovanto program itself, started as a person would start it: its exit
// codes, the headless first launch against the loopback service, and the
// window host on a virtual X display with a real mouse click.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "../../support/ApiServer.h"
#include "../../support/Waiting.h"
#include "../../support/TestEnvironment.h"
#include "foundation/FileManager.h"
#include "media/Bitmap.h"
#include "ui/Image.h"

extern char** environ;

namespace kv::app {
namespace {

struct Outcome {
    int exitCode = -1;   // -1: did not finish in time (it was killed)
    std::string output;  // standard output and standard error together
};

// Runs a program to its end, at most `limitSeconds` of real time, with extra
// environment entries ("NAME=value"; "NAME=" with nothing after removes it).
// The limit only ends a hang: a headless launch that takes seconds alone took
// over 90 while builds and two whole test runs shared the machine.
Outcome runProgram(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                   double limitSeconds = 400) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& extra : env)
            if (entry.substr(0, entry.find('=') + 1) == extra.substr(0, extra.find('=') + 1)) replaced = true;
        if (!replaced) environment.push_back(entry);
    }
    for (const std::string& extra : env)
        if (extra.back() != '=') environment.push_back(extra);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    int pipeFds[2];
    Outcome outcome;
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so everything it starts can be ended together.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        outcome.output = "cannot start " + args[0];
        return outcome;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
    bool timedOut = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        outcome.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    if (timedOut) kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!timedOut && WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    return outcome;
}

// The X and SDL libraries keep what they allocate until the process ends;
// the leak checker would count it.
const std::string kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0";

TEST(AppProgram, AnswersVersionAndRefusesBadOptionsWithCodeTwo) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string outputPart;
    };
    const std::vector<Case> cases = {
        {{"--version"}, 0, "kovanto 1.0.0"},
        {{"--help"}, 0, "usage: kovanto"},
        {{"--frobnicate"}, 2, "kovanto: unknown option '--frobnicate'"},
        {{"--api"}, 2, "--api needs a URL"},
        {{"--api", "not a url"}, 2, "--api needs an http or https URL"},
        {{"--chat", "localhost"}, 2, "--chat needs HOST:PORT"},
        {{"--script", "/nonexistent/first.script"}, 2, "does not exist"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {KOVANTO_PROGRAM};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.args.front());
        Outcome outcome = runProgram(args);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.output;
        EXPECT_NE(outcome.output.find(c.outputPart), std::string::npos) << outcome.output;
    }
}

TEST(AppProgram, AScriptWithABadStepStopsWithCodeOneNamingTheLine) {
    const std::string script = kv::test::testHome() + "/bad.script";
    ASSERT_TRUE(
        FileManager::writeAtomically(script, std::string_view("wait 0.1\nscreenshot first\npinch 2\n")));
    Outcome outcome = runProgram({KOVANTO_PROGRAM, "--home", kv::test::testHome() + "/app", "--api",
                                  "http://127.0.0.1:9/", "--script", script},
                                 {"DISPLAY="});
    EXPECT_EQ(outcome.exitCode, 1) << outcome.output;
    EXPECT_NE(outcome.output.find(script + ":3: unknown step 'pinch'"), std::string::npos) << outcome.output;
}

// How close a pixel of a screenshot is to a colour.
bool near(Rgba8 pixel, Rgba8 colour) {
    const auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    return d(pixel.r, colour.r) < 24 && d(pixel.g, colour.g) < 24 && d(pixel.b, colour.b) < 24;
}

TEST(AppProgram, HeadlessFirstLaunchWritesAScreenshotOfEachScreenEndingOnTheTabs) {
    test::ApiServer::Options serverOptions;
    serverOptions.dataDir = KOVANTO_SANDBOX_DATA;
    test::ApiServer server(serverOptions);
    ASSERT_TRUE(server.start());
    const std::string shots = kv::test::testHome() + "/shots";
    Outcome outcome = runProgram({KOVANTO_PROGRAM, "--headless", "--home", kv::test::testHome() + "/app",
                                  "--api", server.baseUrl(), "--screenshots", shots},
                                 {"DISPLAY="});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("screenshots go to " + shots), std::string::npos) << outcome.output;
    // The version check went out.
    EXPECT_FALSE(server.requestsOfType(31).empty());

    for (const char* name : {"01-launch.png", "02-guide-page-1.png", "03-guide-page-2.png",
                             "04-guide-page-3.png", "05-channel-chooser.png", "06-tabs.png",
                             "07-side-menu.png"}) {
        SCOPED_TRACE(name);
        ImagePtr shot = Image::fromFile(shots + "/" + name);
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->bitmap().width(), 640);
        EXPECT_EQ(shot->bitmap().height(), 1136);
    }
    // The tab bar along the bottom: the first tab selected, on its red, the others not.
    ImagePtr tabs = Image::fromFile(shots + "/06-tabs.png");
    ASSERT_TRUE(tabs);
    const Bitmap& bitmap = tabs->bitmap();
    const Rgba8 red{232, 58, 22, 255};
    const int y = 1136 - 6;  // 3 points above the bottom edge
    EXPECT_TRUE(near(unpremultipliedColor(bitmap.pixel(8, y)), red));
    EXPECT_TRUE(near(unpremultipliedColor(bitmap.pixel(150, y)), red));
    EXPECT_FALSE(near(unpremultipliedColor(bitmap.pixel(640 - 8, y)), red));
    EXPECT_FALSE(near(unpremultipliedColor(bitmap.pixel(320, 1136 - 120)), red));  // above the bar
}

// The sandbox's documented road: a push on the first launch and again on a
// later one, on the same home. The push's alert comes over the guide, and a
// later launch shows the splash instead of the guide; the program gets past
// each as a member would and ends on the tabs, with code 0 both times.
TEST(AppProgram, HeadlessWithAPushGetsPastTheAlertOnTheFirstAndALaterLaunch) {
    test::ApiServer::Options serverOptions;
    serverOptions.dataDir = KOVANTO_SANDBOX_DATA;
    test::ApiServer server(serverOptions);
    ASSERT_TRUE(server.start());
    const std::string home = kv::test::testHome() + "/app";
    const std::string push = std::string(KOVANTO_SANDBOX_DATA) + "/pushes/APP.json";
    struct Launch {
        const char* name;
        std::vector<std::string> expected;  // screenshots, in the order the screens show
    };
    const Launch launches[] = {
        {"first", {"01-launch", "02-alert", "03-guide-page-1", "04-guide-page-2", "05-guide-page-3",
                   "06-channel-chooser", "07-tabs", "08-side-menu"}},
        {"later", {"01-launch", "02-alert", "03-splash", "04-tabs", "05-side-menu"}},
    };
    for (const Launch& launch : launches) {
        SCOPED_TRACE(launch.name);
        const std::string shots = kv::test::testHome() + "/shots-" + launch.name;
        Outcome outcome = runProgram({KOVANTO_PROGRAM, "--headless", "--home", home, "--api", server.baseUrl(),
                                      "--push", push, "--screenshots", shots},
                                     {"DISPLAY="});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        EXPECT_NE(outcome.output.find("tap 忽略"), std::string::npos) << outcome.output;
        Result<std::vector<std::string>> listed = FileManager::contentsOfDirectory(shots);
        ASSERT_TRUE(listed);
        std::vector<std::string> written = *listed;
        std::sort(written.begin(), written.end());
        std::vector<std::string> expected;
        for (const std::string& name : launch.expected) expected.push_back(name + ".png");
        EXPECT_EQ(written, expected) << outcome.output;
    }
}

// The window host on Xvfb: the window opens and draws, and a click of the
// X server's mouse at the first tab reaches the app as a touch. A headless
// first launch comes first, so that the window run is a later launch; its
// service is away, so the tabs come up without a splash.
TEST(AppProgram, WindowHostTurnsAMouseClickIntoATouch) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0 ||
        std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run or xdotool is missing (scripts/setup installs them)";
    const std::string home = kv::test::testHome() + "/app";
    {
        test::ApiServer::Options serverOptions;
        serverOptions.dataDir = KOVANTO_SANDBOX_DATA;
        test::ApiServer server(serverOptions);
        ASSERT_TRUE(server.start());
        Outcome first = runProgram({KOVANTO_PROGRAM, "--headless", "--home", home, "--api", server.baseUrl(),
                                    "--screenshots", kv::test::testHome() + "/shots"},
                                   {kNoLeakCheck});
        ASSERT_EQ(first.exitCode, 0) << first.output;
    }
    // Nothing answers there.
    const std::string awayService = test::refusingBaseUrl();

    // Clicks where the first tab sits once the tabs have drawn, then ends
    // the app (SDL turns the signal into a quit) once the touch is reported.
    const std::string script = kv::test::testHome() + "/click.sh";
    ASSERT_TRUE(FileManager::writeAtomically(script, std::string_view(R"SH(
set -u
fifo="$(mktemp -u)"
mkfifo "$fifo"
"$@" >"$fifo" 2>&1 &
app=$!
clicked=0
while IFS= read -r line; do
  printf '%s\n' "$line"
  case "$line" in
    *"root shown RVSideMenu"*)
      if [ "$clicked" = 0 ]; then
        clicked=1
        wid="$(xdotool search --sync --name '^Kovanto$' | head -n 1)"
        xdotool mousemove --window "$wid" 64 1087 click 1
      fi ;;
    *"touch ended"*) kill -TERM "$app" ;;
  esac
done <"$fifo"
wait "$app"
echo "app exit $?"
rm -f "$fifo"
)SH")));
    Outcome outcome =
        runProgram({"/usr/bin/env", "timeout", "60", "xvfb-run", "-a", "-s", "-screen 0 1024x1400x24", "sh",
                    script, KOVANTO_PROGRAM, "--home", home, "--api", awayService},
                   {kNoLeakCheck, "KOVANTO_TRACE=1", "SDL_VIDEO_X11_XRANDR=0"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_NE(outcome.output.find("window shown 640x1136 at scale 2"), std::string::npos) << outcome.output;
    // Window pixel 64,1087 is point 32,543.5: the middle of the first tab.
    // The hit-tested view the touch began on is named after "on".
    const std::string touched = "touch ended at 32.0,543.5 on ";
    const std::size_t at = outcome.output.find(touched);
    ASSERT_NE(at, std::string::npos) << outcome.output;
    EXPECT_EQ(outcome.output.compare(at + touched.size(), 6, "Button"), 0) << outcome.output;
    EXPECT_NE(outcome.output.find("app exit 0"), std::string::npos) << outcome.output;
}

}  // namespace
}  // namespace kv::app

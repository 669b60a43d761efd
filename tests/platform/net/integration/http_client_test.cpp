// The HTTP client against the loopback server: real sockets, real libcurl.
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../../../support/ApiServer.h"
#include "../../../support/Waiting.h"
#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "net/CookieStore.h"
#include "net/HttpClient.h"

namespace {

using kv::FormPart;
using kv::HttpClient;
using kv::HttpOperation;
using kv::RunLoop;
using kv::Url;
using kv::Value;
using kv::test::AnswerGate;
using kv::test::ApiServer;
using kv::test::ScriptedAnswer;

constexpr int kEcho = 0;
constexpr int kSlow = 1;

ApiServer::Options tableOptions() {
    ApiServer::Options options;
    options.requestTable =
        Value::array({Value::dictionary({{"url", "api/echo"}}), Value::dictionary({{"url", "api/slow"}})});
    return options;
}

// An operation that notes where its answer was read and how often it completed.
class ProbeOperation final : public HttpOperation {
  public:
    using HttpOperation::HttpOperation;
    std::atomic<bool> processedOnMain{true};
    std::atomic<int> processed{0};

  protected:
    void processResponse() override {
        processedOnMain = RunLoop::isMainThread();
        ++processed;
    }
};

class HttpClientLoopback : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.start());
        client = std::make_unique<HttpClient>(*Url::parse(server.baseUrl()));
    }

    // Sends and waits for the completion; counts how often it ran.
    std::shared_ptr<ProbeOperation> run(kv::HttpRequest request, double limit = 5) {
        auto operation = std::make_shared<ProbeOperation>(std::move(request));
        operation->setCompletionBlock([this] { ++completions; });
        const int before = completions;
        client->enqueue(operation);
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return completions > before; }, limit));
        return operation;
    }

    ApiServer server{tableOptions()};
    std::unique_ptr<HttpClient> client;
    int completions = 0;
};

TEST_F(HttpClientLoopback, GetCarriesTheQueryAndTheStandingHeaders) {
    client->setDefaultHeader("imei", "device-1");
    client->setDefaultHeader("userId", "7");
    client->setDefaultHeader("userId", std::nullopt);  // no value removes it
    server.answer(kEcho, ScriptedAnswer::json(R"({"ok":true})").withHeader("X-Answer", "yes"));

    auto request =
        client->requestWithMethod("GET", "api/echo?fixed=1", Value::dictionary({{"q", "a b&c"}, {"n", 2}}));
    ASSERT_TRUE(request);
    auto operation = run(*request);

    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(operation->httpError());
    EXPECT_EQ(operation->statusCode(), 200);
    EXPECT_EQ(operation->responseString(), R"({"ok":true})");
    EXPECT_EQ(operation->responseHeader("x-answer"), "yes");
    EXPECT_FALSE(operation->processedOnMain);

    auto recorded = server.requestsOfType(kEcho);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "GET");
    EXPECT_EQ(recorded[0].field("q"), "a b&c");
    EXPECT_EQ(recorded[0].field("n"), "2");
    EXPECT_EQ(recorded[0].field("fixed"), "1");
    EXPECT_EQ(recorded[0].header("imei"), "device-1");
    EXPECT_FALSE(recorded[0].header("userId"));
    EXPECT_TRUE(recorded[0].header("User-Agent"));
}

TEST_F(HttpClientLoopback, MultipartPostSendsTextDataFileAndEmptyParts) {
    const std::string photo = kv::AppHome::documents() + "/物品.png";
    const kv::Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3};
    ASSERT_TRUE(kv::FileManager::writeAtomically(photo, png));

    std::vector<FormPart> parts;
    parts.push_back(FormPart::textPart("title", "闲置的书"));
    parts.push_back(FormPart::textPart("user[name]", "x"));
    parts.push_back(FormPart::textPart("nothing", ""));
    parts.push_back(FormPart::dataPart("raw", kv::Bytes{'a', 0, 'b'}));
    parts.push_back(*FormPart::filePart("0", photo));
    auto request = client->multipartFormRequestWithMethod("POST", "api/echo", std::move(parts));
    ASSERT_TRUE(request);
    auto operation = run(*request);
    EXPECT_FALSE(operation->httpError());

    auto recorded = server.requestsOfType(kEcho);
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].method, "POST");
    EXPECT_NE(recorded[0].header("Content-Type").value_or("").find("multipart/form-data"), std::string::npos);
    EXPECT_EQ(recorded[0].field("title"), "闲置的书");
    EXPECT_EQ(recorded[0].field("user[name]"), "x");
    EXPECT_EQ(recorded[0].field("nothing"), "");
    EXPECT_EQ(recorded[0].field("raw"), std::string("a\0b", 3));
    const auto* file = recorded[0].file("0");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->fileName, "物品.png");
    EXPECT_EQ(file->contentType, "image/png");
    EXPECT_EQ(file->content, std::string(png.begin(), png.end()));
}

// Forms of text and bytes only, one after another: each field arrives as it was
// sent, whatever it holds, and each request carries the standing fields in force
// when it was built. One text holds the boundary of the form sent before it.
TEST_F(HttpClientLoopback, FormsWithoutFilesArriveIntactWhateverTheyHold) {
    struct Case {
        std::string name;
        std::string value;
        bool bytes = false;
        std::string nameAsRead;  // how the server reads the name back
    };
    const std::vector<std::vector<Case>> forms = {
        {{"title", "闲置的书", false, "title"},
         {"user[name]", "x", false, "user[name]"},
         {"empty", "", false, "empty"}},
        {{"raw", std::string("a\0b\r\n--", 7), true, "raw"},
         {"lines", "one\r\n\r\n--two--\r\n", false, "lines"}},
        {{"a\"b", "1", false, "a%22b"}, {"c\rd\ne", "2", false, "c%0Dd%0Ae"}, {"g\\h", "3", false, "g\\h"}},
    };
    std::string lastBoundary;
    for (std::size_t n = 0; n <= forms.size(); ++n) {
        std::vector<Case> form = n < forms.size() ? forms[n] : std::vector<Case>{};
        if (n == forms.size()) {
            // The boundary the last form went out with, inside a text, with a forged part after it.
            form = {
                {"story",
                 "x\r\n--" + lastBoundary + "\r\nContent-Disposition: form-data; name=\"forged\"\r\n\r\ny",
                 false, "story"}};
        }
        client->setDefaultHeader("imei", "device-" + std::to_string(n));
        std::vector<FormPart> parts;
        for (const Case& field : form) {
            parts.push_back(field.bytes ? FormPart::dataPart(
                                              field.name, kv::Bytes(field.value.begin(), field.value.end()))
                                        : FormPart::textPart(field.name, field.value));
        }
        auto request = client->multipartFormRequestWithMethod("POST", "api/echo", std::move(parts));
        ASSERT_TRUE(request);
        EXPECT_FALSE(run(*request)->httpError());

        auto recorded = server.requestsOfType(kEcho);
        ASSERT_EQ(recorded.size(), n + 1);
        const auto& got = recorded.back();
        SCOPED_TRACE("form " + std::to_string(n));
        EXPECT_EQ(got.header("imei"), "device-" + std::to_string(n));
        ASSERT_EQ(got.fields.size(), form.size());
        for (const Case& field : form)
            EXPECT_EQ(got.field(field.nameAsRead), field.value) << field.nameAsRead;
        const std::string type = got.header("Content-Type").value_or("");
        const auto at = type.find("boundary=");
        ASSERT_NE(at, std::string::npos) << type;
        lastBoundary = type.substr(at + 9);
    }
}

TEST_F(HttpClientLoopback, AnAbsolutePathOverridesTheBaseForThatRequestOnly) {
    auto overridden =
        client->requestWithMethod("POST", server.baseUrl() + "coupons/7/list", Value::dictionary());
    auto plain = client->requestWithMethod("POST", "api/echo", Value::dictionary());
    ASSERT_TRUE(overridden && plain);
    run(*overridden);
    run(*plain);
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 2u);
    EXPECT_EQ(recorded[0].path, "/coupons/7/list");
    EXPECT_EQ(recorded[0].apiType, -1);
    EXPECT_EQ(recorded[1].apiType, kEcho);
    EXPECT_FALSE(client->requestWithMethod("GET", "ftp://elsewhere/x", Value()));
    EXPECT_FALSE(client->requestWithMethod("GET", "bad path", Value()));
}

TEST_F(HttpClientLoopback, FailuresBecomeErrorsOfTheHttpLayer) {
    client->setTimeoutInterval(0.3);
    auto never = std::make_shared<AnswerGate>();  // opened only once the client gave up
    server.answerOnce(kSlow, ScriptedAnswer::envelope().heldBy(never));
    server.answerOnce(kEcho, ScriptedAnswer::drop());
    server.answerOnce(kEcho, ScriptedAnswer::statusCode(500));

    auto timedOut = run(*client->requestWithMethod("POST", "api/slow", Value::dictionary()));
    never->open();
    // The short limit is for the held request only: on a loaded machine the
    // drop below may come later than 0.3 s and must still read as a lost connection.
    client->setTimeoutInterval(HttpClient::kDefaultTimeoutInterval);
    auto dropped = run(*client->requestWithMethod("POST", "api/echo", Value::dictionary()));
    auto failed = run(*client->requestWithMethod("POST", "api/echo", Value::dictionary()));

    ASSERT_TRUE(timedOut->httpError());
    EXPECT_EQ(timedOut->httpError()->domain, kv::kURLErrorDomain);
    EXPECT_EQ(timedOut->httpError()->code, kv::kURLErrorTimedOut);
    ASSERT_TRUE(dropped->httpError());
    EXPECT_EQ(dropped->httpError()->domain, kv::kURLErrorDomain);
    EXPECT_EQ(dropped->httpError()->code, kv::kURLErrorNetworkConnectionLost);
    ASSERT_TRUE(failed->httpError());
    EXPECT_EQ(failed->httpError()->domain, kv::kHTTPErrorDomain);
    EXPECT_EQ(failed->httpError()->code, kv::kHTTPErrorBadServerResponse);
    EXPECT_EQ(failed->httpError()->userInfo["statusCode"].intValue(), 500);
    EXPECT_EQ(failed->statusCode(), 500);
    EXPECT_EQ(completions, 3);

    // Nothing listens on the port: the connection is refused. No server can
    // take the port meanwhile, so a test meaning "no connection" never meets
    // another test's server answering there.
    const std::string& refusing = kv::test::refusingBaseUrl();
    ApiServer::Options taking;
    taking.port = std::stoi(refusing.substr(refusing.rfind(':') + 1));
    ApiServer squatter(taking);
    EXPECT_FALSE(squatter.start()) << refusing;
    auto refused = run(*client->requestWithMethod("GET", refusing + "x", Value()));
    ASSERT_TRUE(refused->httpError());
    EXPECT_EQ(refused->httpError()->code, kv::kURLErrorCannotConnectToHost);
}

TEST_F(HttpClientLoopback, CancelCompletesOnceWithTheCancelError) {
    auto held = std::make_shared<AnswerGate>();  // the running one stays out until both are cancelled
    server.answer(kSlow, ScriptedAnswer::envelope().heldBy(held));
    auto running =
        std::make_shared<ProbeOperation>(*client->requestWithMethod("POST", "api/slow", Value::dictionary()));
    auto waiting =
        std::make_shared<ProbeOperation>(*client->requestWithMethod("POST", "api/slow", Value::dictionary()));
    int runningDone = 0;
    int waitingDone = 0;
    running->setCompletionBlock([&] { ++runningDone; });
    waiting->setCompletionBlock([&] { ++waitingDone; });
    client->setMaxConcurrentOperationCount(1);
    client->enqueue(running);
    client->enqueue(waiting);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return server.requestCount() == 1; }, 30));

    waiting->cancel();  // first, so that it never takes the slot the running one frees
    running->cancel();
    running->cancel();  // a second cancel changes nothing
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return runningDone == 1 && waitingDone == 1; }, 30));
    // Past the moment the server answers: still one completion each, and the waiting one never went out.
    held->open();
    ASSERT_TRUE(kv::test::waitUntil([&] { return held->held() == 0 && client->operationCount() == 0; }));
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(runningDone, 1);
    EXPECT_EQ(waitingDone, 1);
    EXPECT_EQ(server.requestCount(), 1u);
    for (const auto& operation : {running, waiting}) {
        EXPECT_TRUE(operation->isCancelled());
        ASSERT_TRUE(operation->httpError());
        EXPECT_EQ(operation->httpError()->code, kv::kURLErrorCancelled);
        EXPECT_EQ(operation->processed, 1);
    }
    EXPECT_EQ(client->operationCount(), 0u);
}

TEST_F(HttpClientLoopback, TheQueueRunsAtMostTheAllowedNumberAtOnceInOrder) {
    client->setMaxConcurrentOperationCount(1);
    server.answer(kSlow, ScriptedAnswer::envelope().after(0.1));
    std::vector<std::string> order;
    for (const char* name : {"a", "b", "c"}) {
        auto request = client->requestWithMethod("GET", "api/slow", Value::dictionary({{"name", name}}));
        client->send(*request, [&order, name](HttpOperation&) { order.push_back(name); });
    }
    EXPECT_EQ(client->operationCount(), 3u);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return order.size() == 3; }, 30));
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
    auto recorded = server.requests();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[2].field("name"), "c");
}

TEST_F(HttpClientLoopback, CookiesSetByAnAnswerGoWithLaterRequestsToThatAddress) {
    server.answerPath("/checkCode",
                      ScriptedAnswer::json("{}").withHeader("Set-Cookie", "captcha=k42; Path=/"));
    auto picture = run(*client->requestWithMethod("GET", "checkCode", Value()));
    EXPECT_FALSE(picture->httpError());
    ASSERT_EQ(kv::CookieStore::shared()->cookiesForURL(picture->request().url).size(), 1u);

    run(*client->requestWithMethod("POST", "api/echo", Value::dictionary()));
    EXPECT_EQ(server.requestsOfType(kEcho).back().header("Cookie"), "captcha=k42");

    kv::CookieStore::shared()->deleteCookiesForURL(picture->request().url);
    run(*client->requestWithMethod("POST", "api/echo", Value::dictionary()));
    EXPECT_FALSE(server.requestsOfType(kEcho).back().header("Cookie"));
}

}  // namespace

namespace {

// The body limit holds whether or not the server tells the length ahead: a
// told length past it fails before the body is read, an untold one as soon as
// the received part passes it; a body of the limit itself is taken whole.
TEST_F(HttpClientLoopback, AnAnswerPastTheBodyLimitFailsWithoutBeingHeld) {
    constexpr std::size_t kLimit = 200 * 1024;
    const struct {
        const char* name;
        std::size_t length;
        bool chunked;
        bool accepted;
    } cases[] = {
        {"told, at the limit", kLimit, false, true},
        {"told, one byte past", kLimit + 1, false, false},
        {"in chunks, at the limit", kLimit, true, true},
        {"in chunks, one byte past", kLimit + 1, true, false},
        {"in chunks, far past", 50 * kLimit, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedAnswer answer = ScriptedAnswer::json(std::string(c.length, 'x'));
        if (c.chunked) answer.inChunks();
        server.answerOnce(kEcho, answer);
        auto request = client->requestWithMethod("GET", "api/echo", Value());
        ASSERT_TRUE(request);
        request->maxResponseLength = kLimit;
        auto operation = run(*request);
        if (c.accepted) {
            EXPECT_FALSE(operation->httpError());
            EXPECT_EQ(operation->responseString().size(), c.length);
        } else {
            ASSERT_TRUE(operation->httpError());
            EXPECT_EQ(operation->httpError()->domain, kv::kURLErrorDomain);
            EXPECT_EQ(operation->httpError()->code, kv::kURLErrorDataLengthExceedsMaximum);
            EXPECT_TRUE(operation->responseString().empty());
        }
        EXPECT_EQ(operation->processed, 1);
    }
    // The client goes on: the next answer arrives whole.
    server.answerOnce(kEcho, ScriptedAnswer::json(R"({"ok":true})"));
    auto next = run(*client->requestWithMethod("GET", "api/echo", Value()));
    EXPECT_FALSE(next->httpError());
    EXPECT_EQ(next->responseString(), R"({"ok":true})");
}

// One request after another through one client: each goes out with its own
// method, body, header fields and answer limit, whatever the one before it set.
TEST_F(HttpClientLoopback, EachRequestGoesOutAsItsOwnWhateverWentBefore) {
    constexpr std::size_t kAnswerLength = 2048;
    server.answer(kEcho, ScriptedAnswer::json(std::string(kAnswerLength, 'x')));
    enum class Body { None, Form, EmptyForm };
    const struct {
        const char* method;
        Body body;
        const char* field;  // sent as the form, or as the query of a GET; checked as received
        bool extraHeader;
        std::size_t limit;
        bool accepted;
        std::size_t received;  // the answer's length as the operation holds it
    } steps[] = {
        {"POST", Body::Form, "a", true, 1024, false, 0},
        {"GET", Body::None, "b", false, kv::HttpRequest::kDefaultMaxResponseLength, true, kAnswerLength},
        {"HEAD", Body::None, nullptr, false, kv::HttpRequest::kDefaultMaxResponseLength, true, 0},
        {"GET", Body::None, nullptr, true, kv::HttpRequest::kDefaultMaxResponseLength, true, kAnswerLength},
        {"DELETE", Body::None, nullptr, false, kv::HttpRequest::kDefaultMaxResponseLength, true, kAnswerLength},
        {"PUT", Body::Form, "c", false, kv::HttpRequest::kDefaultMaxResponseLength, true, kAnswerLength},
        {"POST", Body::EmptyForm, nullptr, false, kv::HttpRequest::kDefaultMaxResponseLength, true,
         kAnswerLength},
        {"GET", Body::None, nullptr, false, kv::HttpRequest::kDefaultMaxResponseLength, true, kAnswerLength},
        {"POST", Body::Form, "d", false, kv::HttpRequest::kDefaultMaxResponseLength, true, kAnswerLength},
    };
    client->setMaxConcurrentOperationCount(1);
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        SCOPED_TRACE(std::to_string(i) + ": " + step.method);
        const Value fields = step.field ? Value::dictionary({{"step", step.field}}) : Value::dictionary();
        const bool query = step.body == Body::None && (std::string(step.method) == "GET");
        auto request = client->requestWithMethod(query ? "GET" : "POST", "api/echo", fields);
        ASSERT_TRUE(request);
        request->method = step.method;
        if (step.body == Body::None && !query) request->multipart.reset();
        if (step.extraHeader) request->setHeader("X-Step", std::to_string(i));
        request->maxResponseLength = step.limit;
        auto operation = run(*request);

        const auto recorded = server.requests();
        ASSERT_EQ(recorded.size(), i + 1);
        EXPECT_EQ(recorded[i].method, step.method);
        EXPECT_EQ(recorded[i].field("step"), step.field ? std::optional<std::string>(step.field) : std::nullopt);
        EXPECT_EQ(recorded[i].fields.size(), step.field ? 1u : 0u);
        EXPECT_EQ(recorded[i].header("X-Step"),
                  step.extraHeader ? std::optional<std::string>(std::to_string(i)) : std::nullopt);
        if (step.accepted) {
            EXPECT_FALSE(operation->httpError());
            EXPECT_EQ(operation->statusCode(), 200);
        } else {
            ASSERT_TRUE(operation->httpError());
            EXPECT_EQ(operation->httpError()->code, kv::kURLErrorDataLengthExceedsMaximum);
        }
        EXPECT_EQ(operation->responseString().size(), step.received);
    }
    EXPECT_EQ(completions, static_cast<int>(std::size(steps)));
}

// A kept-alive connection that dies after the request went out: libcurl would
// send it again on a fresh connection. Only a reading request may go again; one
// that changes something reaches the service once and fails as a lost connection.
TEST(HttpClientKeptConnection, ARequestThatChangesSomethingReachesTheServiceOnce) {
    const struct {
        const char* method;
        bool form;
        ScriptedAnswer (*dying)();
        std::size_t deliveries;  // of the second request
        bool answered;
    } rows[] = {
        {"POST", true, &ScriptedAnswer::closeUnanswered, 1, false},
        {"POST", true, &ScriptedAnswer::reset, 1, false},
        {"DELETE", false, &ScriptedAnswer::closeUnanswered, 1, false},
        {"GET", false, &ScriptedAnswer::closeUnanswered, 2, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.method) + (row.form ? " form" : ""));
        ApiServer::Options options = tableOptions();
        options.keepConnections = true;
        ApiServer server(options);
        ASSERT_TRUE(server.start());
        HttpClient client(*Url::parse(server.baseUrl()));
        client.setMaxConcurrentOperationCount(1);
        server.answer(kEcho, ScriptedAnswer::envelope());

        auto send = [&](const char* tag) {
            const bool query = std::string(row.method) == "GET";
            auto request = client.requestWithMethod(query ? "GET" : "POST", "api/echo",
                                                    Value::dictionary({{"tag", tag}}));
            request->method = row.method;
            if (!row.form && !query) request->multipart.reset();
            auto operation = std::make_shared<ProbeOperation>(std::move(*request));
            int done = 0;
            operation->setCompletionBlock([&done] { ++done; });
            client.enqueue(operation);
            EXPECT_TRUE(RunLoop::main().runUntil([&] { return done > 0; }, 5));
            return operation;
        };
        auto first = send("first");
        EXPECT_FALSE(first->httpError());
        server.answerOnce(kEcho, row.dying());
        auto second = send("second");

        EXPECT_EQ(server.requestCount(), 1 + row.deliveries);
        if (row.answered) {
            EXPECT_FALSE(second->httpError());
        } else {
            const auto error = second->httpError();
            EXPECT_TRUE(error) << "the request was answered after all";
            if (error) {
                EXPECT_EQ(error->domain, kv::kURLErrorDomain);
                EXPECT_EQ(error->code, kv::kURLErrorNetworkConnectionLost);
            }
        }
    }
}

// Held from a global, as the app's shared client is, so the leak checker sees it as kept.
HttpClient* processClient = nullptr;

// Run only as a child of the test below, in a process of its own: exits with
// requests being prepared on the client's thread.
TEST(HttpClientExit, DISABLED_ChildExitsWithRequestsInFlight) {
    // A crash on any thread ends the child at once with a code of its own.
    struct sigaction crash {};
    crash.sa_handler = [](int) { _exit(99); };
    sigaction(SIGSEGV, &crash, nullptr);
    sigaction(SIGBUS, &crash, nullptr);
    sigaction(SIGABRT, &crash, nullptr);
    processClient = new HttpClient(*Url::parse("http://127.0.0.1:1/"));
    for (int i = 0; i < 200; ++i) {
        auto request = processClient->multipartFormRequestWithMethod("POST", "api/echo", {FormPart::textPart("n", "1")});
        if (request) processClient->enqueue(std::make_shared<HttpOperation>(std::move(*request)));
    }
    std::exit(0);
}

// A client that lives as long as the process (the app's own) still has its
// thread inside libcurl when the process exits; the exit must not crash under
// it. A crash shows as the child's own code.
TEST(HttpClientExit, AProcessEndingWithRequestsInFlightExitsCleanly) {
    constexpr int kChildren = 12;
    for (int child = 0; child < kChildren; ++child) {
        SCOPED_TRACE(child);
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            const int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            execl("/proc/self/exe", "child", "--gtest_also_run_disabled_tests",
                  "--gtest_filter=HttpClientExit.DISABLED_ChildExitsWithRequestsInFlight", nullptr);
            _exit(98);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

}  // namespace

// The loopback API server: serves every path of the request table URLConfig
// on 127.0.0.1, records each request (method, path, header fields, form
// fields, files) and answers per API type with a scripted envelope or a
// fixture file. It can also delay an answer, drop or reset the connection, or
// answer HTML, truncated JSON, a bad status or the hostile answers of
// hostileAnswers(). Runs inside a test or as the kovanto-sandbox program.
//
// Two requests of one type can reach the server in either order: a test that
// scripts different answers for them picks each by its fields (answerWhere),
// and one that needs a request kept in flight holds its answer behind a gate
// it opens itself, not behind a stretch of real time.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Value.h"

namespace kv::test {

struct RecordedFile {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string content;
};

struct RecordedRequest {
    std::string method;
    std::string path;   // as requested, decoded, with its leading "/"
    std::string query;  // as requested, encoded
    int apiType = -1;   // by the request table; -1 for other paths
    // Components after the table entry's path (path parameters), decoded.
    std::vector<std::string> pathParameters;
    std::vector<std::pair<std::string, std::string>> headers;
    // Text parts of a multipart body (parts without a file name), or the query of a GET.
    std::vector<std::pair<std::string, std::string>> fields;
    std::vector<RecordedFile> files;
    // What answered: the fixture file's path (with " emptied for FIELD=VALUE" when it answers
    // none: see unansweredName), "scripted", "by path", "default" or "not found".
    std::string answeredBy;

    std::optional<std::string> header(std::string_view name) const;
    std::optional<std::string> field(std::string_view name) const;
    const RecordedFile* file(std::string_view name) const;
};

// Which requests an answer is for: each named field (a form field, or a
// query field of a GET) has exactly that value.
using FieldMatch = std::vector<std::pair<std::string, std::string>>;
bool matchesFields(const RecordedRequest& request, const FieldMatch& fields);

// Holds the answers given it (ScriptedAnswer::heldBy) until the test opens
// it: their requests stay in flight exactly as long as the test needs.
class AnswerGate {
  public:
    // Lets every held answer and every later one go. Any thread.
    void open();
    bool isOpen() const;
    // Requests whose answers wait behind the gate now.
    std::size_t held() const;
    // On a server thread: waits until the gate opens or `stopping` is set.
    void pass(const std::function<bool()>& stopping);

  private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    std::size_t held_ = 0;
};

// What the server sends back.
struct ScriptedAnswer {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    double delaySeconds = 0;           // real time, before answering
    std::shared_ptr<AnswerGate> gate;  // when set, the answer waits until it opens
    bool dropConnection = false;       // headers go out, then the connection closes mid-body
    // The connection is reset before anything is sent. A client retries a
    // reused connection that dies so, once: give it as a standing answer.
    bool resetConnection = false;
    // The request is read, then the connection closes in order with nothing sent.
    bool closeWithoutAnswer = false;
    bool chunked = false;  // the body goes in chunks, with no length told ahead

    // {"flg": flg, "msg": msg, "res": res}.
    static ScriptedAnswer envelope(const Value& res = Value::dictionary(), long flg = 1,
                                   std::string msg = "");
    // Any JSON text as it is (nulls, text "flg", a top-level array...).
    static ScriptedAnswer json(std::string text);
    static ScriptedAnswer html(std::string text = "<html><body>502 Bad Gateway</body></html>");
    static ScriptedAnswer truncatedJson();
    static ScriptedAnswer statusCode(int status, std::string body = "Internal Server Error");
    static ScriptedAnswer drop();
    static ScriptedAnswer reset();
    static ScriptedAnswer closeUnanswered();
    // The content of a file; the type from its extension. A missing file gives status 404.
    static ScriptedAnswer file(const std::string& path);

    ScriptedAnswer& inChunks() {
        chunked = true;
        return *this;
    }
    // Only for what real time itself is about (the client's time-out); a test
    // that needs the request in flight holds the answer behind a gate.
    ScriptedAnswer& after(double seconds) {
        delaySeconds = seconds;
        return *this;
    }
    ScriptedAnswer& heldBy(std::shared_ptr<AnswerGate> g) {
        gate = std::move(g);
        return *this;
    }
    ScriptedAnswer& withHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
};

// The answers a hostile or broken service gives, each of which the client must
// turn into an error of its own without crashing, hanging or growing.
struct HostileAnswer {
    enum class Kind {
        Answer,   // the server sends `answer`
        Refused,  // nothing listens at the address
        TimedOut  // the answer comes after the client's (short) time-out
    };
    std::string name;
    Kind kind = Kind::Answer;
    ScriptedAnswer answer;
};
// The answer body limit the client is expected to keep (past it: refused).
inline constexpr std::size_t kHostileBodyLength = 20 * 1024 * 1024;
// Refused connection, time-out, reset, status 500, HTML, truncated JSON, an
// empty body, a top-level array, "flg" as text, missing or fractional, NaN,
// 1e999, a BOM before an error envelope, bad UTF-8, nesting of 200,000
// arrays, a 20 MB body, and a 1 MB message text.
std::vector<HostileAnswer> hostileAnswers();

// "http://127.0.0.1:PORT/" of a port that refuses every connection for the
// rest of the program: it stays bound and never listens. A stopped server's
// port does not do: once freed, a server of this program or of another test
// program running beside it may take it and answer in its place.
const std::string& refusingBaseUrl();

class ApiServer {
  public:
    struct Options {
        int port = 0;  // 0 picks a free port
        // Fixture answers: <dataDir>/<table path>.json answers the API type of
        // that path (e.g. user/login.json), or a variant of it chosen by the
        // request's fields (SandboxAnswers.h); other files are served by their path.
        std::string dataDir;
        // Filled into fixture texts as ${NAME}, beside ${SANDBOX} (this
        // server's address) and the times ${NOW...}.
        std::map<std::string, std::string> fixtureVariables;
        // The request table; nil reads URLConfig.plist of the main bundle.
        Value requestTable;
        // Called on a server thread for each request as it is recorded.
        std::function<void(const RecordedRequest&)> onRequest;
        // Connections stay open between requests (see startLoopbackListener).
        bool keepConnections = false;
        // Seconds since 1970; the moment the server starts is the "now" of
        // every fixture time it fills in.
        std::function<long long()> clock = [] { return static_cast<long long>(std::time(nullptr)); };
    };

    ApiServer();
    explicit ApiServer(Options options);
    // Stops serving; delayed answers are cut short.
    ~ApiServer();
    ApiServer(const ApiServer&) = delete;
    ApiServer& operator=(const ApiServer&) = delete;

    // Binds and starts serving on a thread of its own. False when the port is taken.
    bool start();
    void stop();
    int port() const;
    // "http://127.0.0.1:PORT/".
    std::string baseUrl() const;

    // Every request of the type gets this answer (until replaced).
    void answer(int apiType, ScriptedAnswer answer);
    // The next request of the type gets this answer; several queue up in order.
    // Only for requests that go out one after another: two in flight at once
    // may arrive in either order, so they are answered with answerWhere.
    void answerOnce(int apiType, ScriptedAnswer answer);
    // The first request of the type whose fields match gets this answer, once,
    // whenever it arrives. Such answers come before those of answerOnce and answer.
    void answerWhere(int apiType, FieldMatch fields, ScriptedAnswer answer);
    // Requests of a path outside the table ("/checkCode", an override address).
    void answerPath(std::string path, ScriptedAnswer answer);
    // The next request of that path gets this answer, before answerPath's; several queue up in order.
    void answerPathOnce(std::string path, ScriptedAnswer answer);
    // Answer when nothing else applies; by default an envelope with flg 1 and an empty "res".
    void setDefaultAnswer(ScriptedAnswer answer);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsOfType(int apiType) const;
    // Requests of the type whose fields match.
    std::vector<RecordedRequest> requestsWhere(int apiType, const FieldMatch& fields) const;
    std::size_t requestCount() const;
    // Requests whose answers wait behind a gate still shut.
    std::size_t heldCount() const;
    void clearRecords();

    // The table path of an API type ("user/login"); empty when it has none.
    std::string pathOfType(int apiType) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kv::test

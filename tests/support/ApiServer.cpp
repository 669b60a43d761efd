#include "ApiServer.h"

#include "LoopbackListener.h"
#include "SandboxAnswers.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "foundation/Bundle.h"
#include "foundation/Json.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "net/HttpRequest.h"
#include "net/Url.h"

namespace kv::test {

namespace {

// The first matching pair wins, so a name sent twice reads as its first value. The value is copied
// out and does not depend on the request's lifetime.
std::optional<std::string> findPair(const std::vector<std::pair<std::string, std::string>>& pairs,
                                    std::string_view name, bool ignoreCase) {
    for (const auto& [key, value] : pairs) {
        if (ignoreCase ? compareIgnoringCase(key, name) == 0 : key == name) return value;
    }
    return std::nullopt;
}

// ok tells whether the file opened, so an empty file (empty text, ok true) can be told from one
// that could not be opened (empty text, ok false).
std::string readFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Slashes inside the path stay: "/a/b/" gives "a/b", and "/" gives an empty string.
std::string trimSlashes(std::string_view path) {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
}

}  // namespace

// HTTP header names have no fixed case, so the lookup ignores it; field names below are compared
// exactly.
std::optional<std::string> RecordedRequest::header(std::string_view name) const {
    return findPair(headers, name, true);
}

std::optional<std::string> RecordedRequest::field(std::string_view name) const {
    return findPair(fields, name, false);
}

// The pointer leads into this request's own list: it ends with the request, and null means no such
// file was sent.
const RecordedFile* RecordedRequest::file(std::string_view name) const {
    for (const RecordedFile& f : files) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

// Every asked pair must be there, and other fields of the request do not matter; an empty match
// fits any request. A field that was not sent differs from one sent empty, so asking for "" does
// not match a missing field.
bool matchesFields(const RecordedRequest& request, const FieldMatch& fields) {
    for (const auto& [name, value] : fields) {
        if (request.field(name) != value) return false;
    }
    return true;
}

// The flag changes under the lock, so a thread between its check and its wait cannot miss the
// change. Once open, the gate lets later answers straight through.
void AnswerGate::open() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    opened_.notify_all();
}

bool AnswerGate::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

std::size_t AnswerGate::held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

// wait_for gives up the mutex while it sleeps, so open() and held() can get in. stopping is called
// with the gate's mutex held and must not call back into this gate.
void AnswerGate::pass(const std::function<bool()>& stopping) {
    std::unique_lock lock(mutex_);
    ++held_;
    // The server's stop is a flag of its own: look at it now and then.
    while (!open_ && !stopping()) opened_.wait_for(lock, std::chrono::milliseconds(20));
    --held_;
}

// If the value cannot be written as JSON, the body is an empty object, so the client still gets
// something that parses.
ScriptedAnswer ScriptedAnswer::envelope(const Value& res, long flg, std::string msg) {
    Value envelope = Value::dictionary({{"flg", Value(flg)}, {"msg", Value(std::move(msg))}, {"res", res}});
    return json(writeJSON(envelope).valueOr("{}"));
}

// The text is not checked, which is what lets the broken bodies below go out under the same
// content type as good ones.
ScriptedAnswer ScriptedAnswer::json(std::string text) {
    ScriptedAnswer answer;
    answer.body = std::move(text);
    return answer;
}

ScriptedAnswer ScriptedAnswer::html(std::string text) {
    ScriptedAnswer answer;
    answer.contentType = "text/html; charset=utf-8";
    answer.body = std::move(text);
    return answer;
}

// The text ends inside a title, but it is sent as a complete body, so the client meets the fault
// when it parses and not while it reads. drop() is the case where the transfer itself breaks off.
ScriptedAnswer ScriptedAnswer::truncatedJson() {
    return json(R"({"flg":1,"msg":"","res":{"list":[{"id":"1","title":"tr)");
}

ScriptedAnswer ScriptedAnswer::statusCode(int status, std::string body) {
    ScriptedAnswer answer;
    answer.status = status;
    answer.contentType = "text/plain; charset=utf-8";
    answer.body = std::move(body);
    return answer;
}

// The client sees three different failures: drop() sends status and headers and then breaks off
// the body, closeUnanswered() ends the connection before any answer, and reset() makes it fail
// with a reset.
ScriptedAnswer ScriptedAnswer::drop() {
    ScriptedAnswer answer;
    answer.dropConnection = true;
    return answer;
}

ScriptedAnswer ScriptedAnswer::closeUnanswered() {
    ScriptedAnswer answer;
    answer.closeWithoutAnswer = true;
    return answer;
}

ScriptedAnswer ScriptedAnswer::reset() {
    ScriptedAnswer answer;
    answer.resetConnection = true;
    return answer;
}

// Each entry names its case and says through kind how it is to be staged. The refused connection
// carries an empty answer, since a server that answers cannot show that case.
std::vector<HostileAnswer> hostileAnswers() {
    using Kind = HostileAnswer::Kind;
    // The brackets balance, 400,000 bytes in all, so the text is well-formed JSON and its depth
    // alone is what a reader can object to.
    const std::size_t levels = 200'000;
    std::string nested(levels, '[');
    nested.append(levels, ']');
    // The opening is 16 bytes and each round adds four characters of 3 bytes in UTF-8. After
    // 87,380 rounds the text is exactly 1 MiB, with no character cut in half, and the closing
    // quote and brace follow.
    std::string longMessage = R"({"flg":0,"msg":")";
    while (longMessage.size() < 1024 * 1024) longMessage += "消息很长";
    longMessage += R"("})";
    // Valid JSON all through, so only its length can refuse it.
    std::string oversized = R"({"flg":1,"msg":")";
    // The opening and closing add 18 bytes around the filling, so the body is longer than
    // kHostileBodyLength by that much.
    oversized.append(kHostileBodyLength, 'x');
    oversized += R"("})";
    // The cases fail at different depths: NaN is not JSON at all, 1e999 is correct grammar but too
    // large for a double, and a fractional or textual flg parses well but has the wrong type. In
    // the bad UTF-8, FF and FE occur in no valid text, and C3 is followed by "(" instead of a
    // continuation byte.
    return {
        {"refused connection", Kind::Refused, {}},
        {"time-out", Kind::TimedOut, ScriptedAnswer::envelope().after(3)},
        {"reset", Kind::Answer, ScriptedAnswer::reset()},
        {"status 500", Kind::Answer, ScriptedAnswer::statusCode(500)},
        {"HTML", Kind::Answer, ScriptedAnswer::html()},
        {"truncated JSON", Kind::Answer, ScriptedAnswer::truncatedJson()},
        {"empty body", Kind::Answer, ScriptedAnswer::json("")},
        {"top-level array", Kind::Answer, ScriptedAnswer::json(R"([{"flg":1,"res":{}}])")},
        {"flg as text", Kind::Answer, ScriptedAnswer::json(R"({"flg":"失败","msg":"文字标志"})")},
        {"flg missing", Kind::Answer, ScriptedAnswer::json(R"({"msg":"没有标志","res":{}})")},
        {"flg fractional", Kind::Answer, ScriptedAnswer::json(R"({"flg":1.5,"msg":"","res":{}})")},
        {"NaN", Kind::Answer, ScriptedAnswer::json(R"({"flg":NaN,"res":{}})")},
        {"1e999", Kind::Answer, ScriptedAnswer::json(R"({"flg":1e999,"res":{}})")},
        {"BOM", Kind::Answer, ScriptedAnswer::json("\xEF\xBB\xBF{\"flg\":0,\"msg\":\"带标记的回答\"}")},
        {"bad UTF-8", Kind::Answer, ScriptedAnswer::json("{\"flg\":1,\"msg\":\"\xFF\xFE\xC3(\",\"res\":{}}")},
        {"nesting past the limit", Kind::Answer, ScriptedAnswer::json(std::move(nested))},
        {"body past the limit", Kind::Answer, ScriptedAnswer::json(std::move(oversized))},
        {"1 MB message", Kind::Answer, ScriptedAnswer::json(std::move(longMessage))},
    };
}

// A file that cannot be opened becomes a 404 answer, and callers test the status for that. JSON
// gets its charset added here, so later checks of the type compare its beginning only.
ScriptedAnswer ScriptedAnswer::file(const std::string& path) {
    bool ok = false;
    std::string content = readFile(path, ok);
    if (!ok) return statusCode(404, "Not Found");
    ScriptedAnswer answer;
    answer.body = std::move(content);
    answer.contentType = contentTypeForFile(path);
    if (answer.contentType == "application/json") answer.contentType = "application/json; charset=utf-8";
    return answer;
}

struct ApiServer::Impl {
    Options options;
    httplib::Server server;
    std::thread thread;
    // Atomic because waiting answers read it without the mutex.
    std::atomic<bool> stopping{false};
    int port = 0;
    // A record's "${DATE:NOW-7200}" is one moment for the whole run, as a
    // real record's time is: asked again later it reads the same, so the app
    // can tell a message it already stored.
    long long startedAt = 0;

    // The request table: path -> API type, and back.
    std::map<std::string, int> typeOfPath;
    std::map<int, std::string> pathOfType;

    // Guards the members from here down. Server threads and the test's thread both use them.
    mutable std::mutex mutex;
    // Kept until replaced, unlike the answers in once and where, which are used up by one request
    // each.
    std::map<int, ScriptedAnswer> standing;
    std::map<int, std::deque<ScriptedAnswer>> once;
    std::map<int, std::vector<std::pair<FieldMatch, ScriptedAnswer>>> where;
    std::map<std::string, ScriptedAnswer> byPath;
    std::map<std::string, std::deque<ScriptedAnswer>> byPathOnce;
    // For requests whose path is in the table; a path outside it ends in a 404 instead.
    ScriptedAnswer fallback = ScriptedAnswer::envelope();
    // What the member changed, as the sample answers then tell it.
    std::unique_ptr<SandboxMemory> memory;
    // In the order the answers were chosen and recorded, which need not be the order in which they
    // go out.
    std::vector<RecordedRequest> records;
    // The gates answers wait at now, one entry per answer.
    std::vector<std::shared_ptr<AnswerGate>> waitingAt;

    // An entry's index in the table is its API type. Entries without a url are skipped but still
    // use up their number, so the types after them do not shift.
    void loadTable() {
        Value table = options.requestTable;
        if (table.isNil()) {
            if (auto path = Bundle::main().pathForResource("URLConfig", "plist")) {
                table = readPropertyListFile(*path).valueOr(Value());
            }
        }
        for (std::size_t i = 0; i < table.size(); ++i) {
            const std::string url = trimSlashes(table[i]["url"].asString());
            if (url.empty()) continue;
            // When two entries share a url, emplace keeps the first, so requests get the lower
            // type, while the map back still knows the path of both.
            typeOfPath.emplace(url, static_cast<int>(i));
            pathOfType.emplace(static_cast<int>(i), url);
        }
    }

    // The API type of a path and the path parameters after the entry's path.
    void classify(RecordedRequest& record) const {
        // The whole path is tried first and then shortened from the end, so the longest entry
        // wins. With an entry "user/info", the path "/user/info/12/3" drops "3", then "12", and
        // matches.
        std::string rest = trimSlashes(record.path);
        std::vector<std::string> extra;
        for (;;) {
            if (auto it = typeOfPath.find(rest); it != typeOfPath.end()) {
                record.apiType = it->second;
                // Segments were gathered from the end, "3" before "12"; reversing restores the
                // order of the path.
                std::reverse(extra.begin(), extra.end());
                record.pathParameters = std::move(extra);
                return;
            }
            const auto slash = rest.rfind('/');
            // Nothing matched: apiType keeps its initial value and the gathered segments are
            // dropped.
            if (slash == std::string::npos) return;
            extra.push_back(rest.substr(slash + 1));
            rest.resize(slash);
        }
    }

    RecordedRequest record(const httplib::Request& request) const {
        RecordedRequest record;
        record.method = request.method;
        record.path = request.path;
        // Taken from the raw target, so the query stays as the client wrote it, still
        // percent-encoded.
        if (const auto question = request.target.find('?'); question != std::string::npos) {
            record.query = request.target.substr(question + 1);
        }
        for (const auto& [name, value] : request.headers) {
            // The server library adds these four itself; the client did not send them, so they
            // have no place in the record.
            if (compareIgnoringCase(name, "REMOTE_ADDR") == 0 ||
                compareIgnoringCase(name, "REMOTE_PORT") == 0 ||
                compareIgnoringCase(name, "LOCAL_ADDR") == 0 ||
                compareIgnoringCase(name, "LOCAL_PORT") == 0) {
                continue;
            }
            record.headers.emplace_back(name, value);
        }
        for (const auto& [name, part] : request.files) {
            // A form part without a file name is an ordinary field.
            if (part.filename.empty()) {
                record.fields.emplace_back(name, part.content);
            } else {
                record.files.push_back({name, part.filename, part.content_type, part.content});
            }
        }
        // For other requests the library puts query and form parameters together in params, so
        // both become fields. With a multipart form the query's parameters are left to
        // record.query.
        if (!request.is_multipart_form_data()) {
            for (const auto& [name, value] : request.params) record.fields.emplace_back(name, value);
        }
        classify(record);
        return record;
    }

    // A fixture file as the answer, its variables filled in when it is text.
    ScriptedAnswer fixtureAnswer(const std::string& path) const {
        ScriptedAnswer answer = ScriptedAnswer::file(path);
        if (answer.status == 404) return answer;
        const std::string& type = answer.contentType;
        // rfind with position 0 tests the beginning, which lets "; charset=utf-8" follow. Pictures
        // and other binary files must go out byte for byte, so they are not filled in.
        if (type.rfind("application/json", 0) == 0 || type.rfind("text/", 0) == 0)
            answer.body = filled(answer.body);
        return answer;
    }

    std::string filled(const std::string& text) const {
        std::map<std::string, std::string> variables = options.fixtureVariables;
        // emplace does not overwrite, so a SANDBOX given in the options wins. The port must be
        // known by now.
        variables.emplace("SANDBOX", "http://127.0.0.1:" + std::to_string(port) + "/");
        return fillFixture(text, variables, startedAt);
    }

    // The picture store's size query ("<picture>?imageInfo"), read from the
    // PNG's header, as the store answers it; a missing picture is the store's 404.
    static ScriptedAnswer imageInfo(const std::string& path, RecordedRequest& record) {
        record.answeredBy = path + "?imageInfo";
        bool ok = false;
        const std::string png = readFile(path, ok);
        // Width and height end at byte 24: 8 bytes of signature, 4 of length, 4 of chunk name,
        // then two words of 4. "PNG" is compared from the second byte, as the first is not a
        // letter.
        if (!ok || png.size() < 24 || png.compare(1, 3, "PNG") != 0) {
            ScriptedAnswer missing = ScriptedAnswer::json("{\"error\": \"Document not found\"}");
            missing.status = 404;
            return missing;
        }
        // PNG numbers are big-endian: the bytes 00 00 01 40 give 320. Without the cast to unsigned
        // char, a byte from 0x80 up could be extended as a negative number and spoil the higher
        // bits.
        auto word = [&png](std::size_t at) {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i)
                value = (value << 8) | static_cast<unsigned char>(png[at + i]);
            return value;
        };
        return ScriptedAnswer::json("{\"format\": \"png\", \"width\": " + std::to_string(word(16)) +
                                    ", \"height\": " + std::to_string(word(20)) + "}");
    }

    // Looks in a fixed order: answers by field, once and standing for the API type, then once and
    // standing for the path, then the files, then the default. The lock is held throughout, so two
    // requests cannot take the same single-use answer, and nothing called from here may lock the
    // mutex again. answeredBy is set along the way to name the source.
    ScriptedAnswer answerFor(RecordedRequest& record) {
        std::lock_guard lock(mutex);
        if (record.apiType >= 0) {
            record.answeredBy = "scripted";
            if (auto it = where.find(record.apiType); it != where.end()) {
                auto& waiting = it->second;
                // Entries are tried in the order they were added, and the first match is used up.
                // The answer is moved out before erase, which destroys the entry.
                for (auto entry = waiting.begin(); entry != waiting.end(); ++entry) {
                    if (!matchesFields(record, entry->first)) continue;
                    ScriptedAnswer answer = std::move(entry->second);
                    waiting.erase(entry);
                    return answer;
                }
            }
            if (auto it = once.find(record.apiType); it != once.end() && !it->second.empty()) {
                ScriptedAnswer answer = std::move(it->second.front());
                it->second.pop_front();
                return answer;
            }
            if (auto it = standing.find(record.apiType); it != standing.end()) return it->second;
        }
        record.answeredBy = "by path";
        // The path is compared as received, slashes included. This is also reached by requests
        // with an API type that has no scripted answer left.
        if (auto it = byPathOnce.find(record.path); it != byPathOnce.end() && !it->second.empty()) {
            ScriptedAnswer answer = std::move(it->second.front());
            it->second.pop_front();
            return answer;
        }
        if (auto it = byPath.find(record.path); it != byPath.end()) return it->second;
        if (!options.dataDir.empty()) {
            const std::string relative = trimSlashes(record.path);
            if (record.apiType >= 0) {
                const std::string& tablePath = pathOfType.at(record.apiType);
                if (auto path = chooseFixture(options.dataDir, tablePath, record)) {
                    ScriptedAnswer fixture = fixtureAnswer(*path);
                    record.answeredBy = *path;
                    // The file's answer may be emptied when the request names something
                    // unansweredName does not find answered; the record then keeps both the file
                    // and the reason.
                    if (auto why = unansweredName(options.dataDir, tablePath, record, *path)) {
                        // The member's traits it writes in are filled in as the file's are.
                        fixture.body = filled(noneAnswer(fixture.body, options.dataDir, *why));
                        record.answeredBy += " emptied for " + *why;
                    }
                    fixture.body = askedRowsOnly(fixture.body, record);
                    // A chosen file that could not be opened falls through to the default answer
                    // below.
                    if (fixture.status != 404) {
                        // remember comes before recall, so the answer can already reflect what
                        // this very request changed. The result is filled once more, as recalled
                        // text may bring variables of its own.
                        memory->remember(tablePath, record, fixture.body);
                        fixture.body = filled(memory->recall(tablePath, record, std::move(fixture.body)));
                        return fixture;
                    }
                }
                // No file: the default answer, with what the members did in it
                // (a letter to a member with no dialogue in the files).
                memory->remember(tablePath, record, fallback.body);
                record.answeredBy = "default";
                ScriptedAnswer answer = fallback;
                answer.body = filled(memory->recall(tablePath, record, std::move(answer.body)));
                return answer;
            } else if (!relative.empty() && relative.find("..") == std::string::npos) {
                // Reached for paths outside the table. One that is empty or holds ".." anywhere,
                // even inside a name, is not looked up among the files and ends as a 404.
                if (record.query == "imageInfo") return imageInfo(options.dataDir + "/" + relative, record);
                ScriptedAnswer fixture = fixtureAnswer(options.dataDir + "/" + relative);
                record.answeredBy = options.dataDir + "/" + relative;
                // A service's own address (a coupon group's list and delete) remembers as the API does.
                if (fixture.status != 404 && relative.size() > 5 &&
                    relative.substr(relative.size() - 5) == ".json") {
                    // Without its ending, "group/list.json" becomes "group/list", the same form as
                    // a path from the table.
                    const std::string path = relative.substr(0, relative.size() - 5);
                    memory->remember(path, record, fixture.body);
                    fixture.body = memory->recall(path, record, std::move(fixture.body));
                }
                if (fixture.status != 404) return fixture;
            }
        }
        // The default answer belongs to paths in the table; an unknown path gets a plain 404.
        if (record.apiType < 0) {
            record.answeredBy = "not found";
            return ScriptedAnswer::statusCode(404, "Not Found");
        }
        // A request with an API type comes here when no data directory is set, so the default goes
        // out as it stands, without the memory.
        record.answeredBy = "default";
        return fallback;
    }

    // The server library does not hand out its sockets: the one of this
    // request is found by its two ports; -1 when it is gone.
    static int socketOf(const httplib::Request& request) {
        // Relies on Linux, where each open descriptor is an entry named by its number. Entries
        // that are not connected sockets fail one of the two calls below and are passed over.
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            const int fd = std::atoi(entry.path().filename().c_str());
            sockaddr_in local{}, peer{};
            socklen_t localLength = sizeof local, peerLength = sizeof peer;
            // The ports are compared as the server sees them. If the client runs in the same
            // process, its end of the connection has the two swapped and is not mistaken for this
            // one.
            if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
                getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
                local.sin_family != AF_INET || ntohs(local.sin_port) != request.local_port ||
                ntohs(peer.sin_port) != request.remote_port) {
                continue;
            }
            return fd;
        }
        return -1;
    }

    // Disconnecting resets the connection (an RST) while the library still
    // owns the descriptor.
    static void resetConnectionOf(const httplib::Request& request) {
        // The descriptor is not closed here: the library closes it later, and by then a number
        // closed early could belong to another file.
        const int fd = socketOf(request);
        if (fd < 0) return;
        sockaddr unspecified{};
        unspecified.sa_family = AF_UNSPEC;
        (void)connect(fd, &unspecified, sizeof unspecified);
    }

    // An orderly close (a FIN both ways): the request was read, no answer goes out.
    static void closeConnectionOf(const httplib::Request& request) {
        const int fd = socketOf(request);
        // shutdown ends the traffic but leaves the descriptor open for the library to close.
        if (fd >= 0) (void)shutdown(fd, SHUT_RDWR);
    }

    // Runs on the server's threads, possibly several at once. The answer is chosen before the
    // record is stored, since choosing it fills in answeredBy; the record is stored before
    // waiting, so a test can see a request whose answer is still held.
    void handle(const httplib::Request& request, httplib::Response& response) {
        RecordedRequest recorded = record(request);
        ScriptedAnswer answer = answerFor(recorded);
        // Called without the mutex, so the callback may script further answers. The answer to this
        // request is already chosen, and the request does not yet show in requests().
        if (options.onRequest) options.onRequest(recorded);
        {
            std::lock_guard lock(mutex);
            records.push_back(std::move(recorded));
        }
        if (answer.gate) {
            {
                std::lock_guard lock(mutex);
                waitingAt.push_back(answer.gate);
            }
            // The mutex must be free here, or a held answer would block all other requests and the
            // test's own calls.
            answer.gate->pass([this] { return stopping.load(); });
            std::lock_guard lock(mutex);
            // Several answers may wait at one gate, each with its own entry. Removing the first
            // equal one keeps the count right, whichever answer put it there.
            waitingAt.erase(std::find(waitingAt.begin(), waitingAt.end(), answer.gate));
        }
        // The delay starts once the gate is passed, so the two add up. It is slept in steps of 5
        // ms so that a stop is noticed soon.
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(answer.delaySeconds);
        while (std::chrono::steady_clock::now() < until && !stopping) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // If several of these flags are set, reset comes before close, and close before drop.
        if (answer.resetConnection) {
            resetConnectionOf(request);
            return;
        }
        if (answer.closeWithoutAnswer) {
            closeConnectionOf(request);
            return;
        }
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers) response.set_header(name, value);
        if (answer.dropConnection) {
            // Headers go out, then the provider gives up: the connection closes mid-body.
            response.set_chunked_content_provider(answer.contentType,
                                                  [](std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (answer.chunked) {
            // The library calls the provider after this function has returned, so the body is
            // shared with the lambda and does not live on this stack.
            auto body = std::make_shared<std::string>(std::move(answer.body));
            response.set_chunked_content_provider(
                answer.contentType, [body](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    // offset counts the body bytes already sent. A body of 150,000 bytes goes out
                    // as 65,536, 65,536 and 18,928, and the next call finds the end and calls
                    // done(). An empty body is done at the first call.
                    const std::size_t piece = std::min<std::size_t>(64 * 1024, body->size() - offset);
                    return sink.write(body->data() + offset, piece);
                });
            return;
        }
        response.set_content(answer.body, answer.contentType);
    }
};

ApiServer::ApiServer() : ApiServer(Options{}) {}

ApiServer::ApiServer(Options options) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->memory = std::make_unique<SandboxMemory>(impl_->options.dataDir);
    impl_->loadTable();
    // Captures the Impl and not the ApiServer; the Impl sits on the heap and keeps its address.
    auto handler = [impl = impl_.get()](const httplib::Request& request, httplib::Response& response) {
        impl->handle(request, response);
    };
    // One handler takes every path, so unknown paths are recorded too instead of getting the
    // library's own 404.
    impl_->server.Get(".*", handler);
    impl_->server.Post(".*", handler);
    impl_->server.Put(".*", handler);
    impl_->server.Delete(".*", handler);
    // 64 MiB; the library itself refuses a longer request body.
    impl_->server.set_payload_max_length(64 * 1024 * 1024);
    // Answers go out at once instead of waiting on the client's delayed acknowledgement.
    impl_->server.set_tcp_nodelay(true);
}

// The server's thread uses the Impl, so it has to be stopped before the members are destroyed.
ApiServer::~ApiServer() {
    stop();
}

// Calling it again while the thread exists changes nothing and returns true. The moment for dates
// is taken before the listener starts, so the first request already finds it set. False means no
// port was obtained.
bool ApiServer::start() {
    if (impl_->thread.joinable()) return true;
    impl_->startedAt = impl_->options.clock();
    impl_->port = startLoopbackListener(impl_->server, impl_->options.port, impl_->thread,
                                        impl_->options.keepConnections);
    return impl_->port > 0;
}

void ApiServer::stop() {
    // Set first, so that answers waiting at a gate or for a delay let go; otherwise a closed gate
    // could keep its server thread waiting.
    impl_->stopping = true;
    stopLoopbackListener(impl_->server, impl_->thread);
}

int ApiServer::port() const {
    return impl_->port;
}

// Ends with a slash, so paths are appended without one of their own.
std::string ApiServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + "/";
}

// Replaces an earlier standing answer for the type. Answers by field and single-use answers still
// go first.
void ApiServer::answer(int apiType, ScriptedAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->standing.insert_or_assign(apiType, std::move(answer));
}

// Answers queue up: the first one added goes to the first request, and when the queue is empty the
// standing answer applies again.
void ApiServer::answerOnce(int apiType, ScriptedAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->once[apiType].push_back(std::move(answer));
}

// Each entry serves one matching request. Where several would match, the one added first is taken.
void ApiServer::answerWhere(int apiType, FieldMatch fields, ScriptedAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->where[apiType].emplace_back(std::move(fields), std::move(answer));
}

void ApiServer::answerPath(std::string path, ScriptedAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    // Request paths begin with a slash, so "a/b" is stored as "/a/b"; without it the lookup would
    // not find the entry.
    if (path.empty() || path.front() != '/') path.insert(0, "/");
    impl_->byPath.insert_or_assign(std::move(path), std::move(answer));
}

void ApiServer::answerPathOnce(std::string path, ScriptedAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    if (path.empty() || path.front() != '/') path.insert(0, "/");
    impl_->byPathOnce[std::move(path)].push_back(std::move(answer));
}

void ApiServer::setDefaultAnswer(ScriptedAnswer answer) {
    std::lock_guard lock(impl_->mutex);
    impl_->fallback = std::move(answer);
}

// Returns a copy, so the test can go through it while further requests come in.
std::vector<RecordedRequest> ApiServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records;
}

std::vector<RecordedRequest> ApiServer::requestsOfType(int apiType) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> out;
    for (const RecordedRequest& r : impl_->records) {
        if (r.apiType == apiType) out.push_back(r);
    }
    return out;
}

std::vector<RecordedRequest> ApiServer::requestsWhere(int apiType, const FieldMatch& fields) const {
    // requestsOfType locks the mutex itself and returns a copy. Locking here as well would lock a
    // std::mutex twice on one thread.
    std::vector<RecordedRequest> out = requestsOfType(apiType);
    std::erase_if(out, [&](const RecordedRequest& r) { return !matchesFields(r, fields); });
    return out;
}

std::size_t ApiServer::heldCount() const {
    // An answer whose gate the test opened is on its way, even before its thread wakes.
    std::lock_guard lock(impl_->mutex);
    // isOpen() takes the gate's mutex while this one is held. That cannot deadlock with pass(),
    // whose stopping check reads an atomic flag and does not ask for this mutex.
    return static_cast<std::size_t>(std::count_if(impl_->waitingAt.begin(), impl_->waitingAt.end(),
                                                  [](const auto& gate) { return !gate->isOpen(); }));
}

std::size_t ApiServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->records.size();
}

// Scripted answers and the sandbox memory stay as they are; only the log of requests starts anew.
void ApiServer::clearRecords() {
    std::lock_guard lock(impl_->mutex);
    impl_->records.clear();
}

std::string ApiServer::pathOfType(int apiType) const {
    // No lock is needed, as the table does not change after the constructor. A type without a path
    // gives an empty string.
    auto it = impl_->pathOfType.find(apiType);
    return it == impl_->pathOfType.end() ? std::string() : it->second;
}

}  // namespace kv::test

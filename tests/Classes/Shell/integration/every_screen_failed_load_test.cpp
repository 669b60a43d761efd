// Every screen the app registers, opened over the tabs with the sample world
// and each set of keys the tours give it, judged by what it draws against
// itself, not by its code. For each request the screen sends as it opens
// (each one in turn, the others answered from the sample world), the screen is
// opened with that request's sample answer, with an empty answer (the success
// flag kept, its lists emptied and its fields gone), and with the answer
// refused four ways: refused with words, refused without words, the
// connection closed with no answer, and no answer until the client's
// time-out. What the successful opening draws is read at once and, for what
// it holds further down, as a finger moves its lists up to their ends. A
// refused opening fails where it draws:
//  - a text with a digit that the successful opening does not draw anywhere
//    (a figure the service never sent);
//  - a text that only the empty opening draws (its 暂无…, a zero count, an
//    empty caption): a failure told as an empty answer;
//  - nothing that neither other opening draws, where it lost something the
//    successful opening draws: the failure untold.
// And, once the member has closed what told him, no empty-state text of the
// app's own (its 暂无… and 还没有… labels, found in the code) and no zero
// count. The answer restored, the member retries as the screen lets him, the
// ways tried in order: he pulls its list down; he takes another of its
// segments and comes back, or goes on by a row of its lists and comes back by
// the drawn back button, until the screen asks again; when the failure closed
// the screen, he opens it again. What is drawn then (the texts and the
// controls a finger can take) equals what the screen draws when its first
// answer comes at once. Each screen prints how many requests it sends as it
// opens and each case what it tried ("[ every screen ] failure judge: …").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../../../support/ControlNeighbours.h"
#include "../../../support/FingerBack.h"
#include "../../../support/FingerPulls.h"
#include "../../../support/SandboxAnswers.h"
#include "every_screen_support.h"
#include "foundation/Json.h"
#include "net/HttpOperation.h"
#include "ui/ActionSheet.h"
#include "ui/AlertDriving.h"
#include "ui/ListDriving.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/SegmentedControl.h"
#include "ui/TableView.h"
#include "ui/TipLog.h"

namespace kv::test {
namespace {

// The client's time-out is its transport's, on real time: short here, so
// that "no answer" ends while the answer stays held behind its gate, and long
// enough that a busy machine still delivers the request before it ends.
inline constexpr double kShortTimeout = 1.0;

// The app's own empty-state texts: every text in the code that tells of
// nothing there (暂无…, …还没有…), leaving out the form tips that ask the
// member for something missing ("您还没有设置…呢").
const std::vector<std::string>& emptyStateTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> found;
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(KV_SOURCE_DIR) + "/Classes")) {
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path());
            std::stringstream whole;
            whole << in.rdbuf();
            const std::string source = whole.str();
            // Each string literal of the file, escapes left as written.
            for (std::size_t at = source.find('"'); at != std::string::npos;) {
                std::size_t end = at + 1;
                while (end < source.size() && source[end] != '"' && source[end] != '\n')
                    end += source[end] == '\\' ? 2 : 1;
                if (end >= source.size()) break;
                // A text on several lines is known by its first.
                std::string text = source.substr(at + 1, end - at - 1);
                text = text.substr(0, text.find('\\'));
                const bool tellsOfNothing =
                    text.find("暂无") != std::string::npos || text.find("还没有") != std::string::npos;
                const bool asksForSomething = text.size() >= 3 && text.compare(text.size() - 3, 3, "呢") == 0;
                if (tellsOfNothing && !asksForSomething &&
                    std::find(found.begin(), found.end(), text) == found.end())
                    found.push_back(text);
                at = source.find('"', end + 1);
            }
        }
        return found;
    }();
    return texts;
}

// A count of nothing as the app writes its counts: 0 before a measure word
// (条, 人, 个, 件, 位, 次, 项, 份), or "(0)".
bool readsAsZeroCount(const std::string& text) {
    static const std::regex zero("(^|[^0-9.])0\\s*(条|人|个|件|位|次|项|份)|\\(0\\)|（0）");
    return std::regex_search(text, zero);
}

// What the member reads that tells of an empty answer: an empty-state text,
// or a zero count that the screen's first success does not draw (a row's
// own count of nothing, drawn either way, tells of its record, not of the load).
std::vector<std::string> emptyAnswerShown(const Driver& driver, const std::vector<std::string>& onSuccess) {
    std::vector<std::string> shown;
    for (const std::string& text : driver.readTexts()) {
        if (readsAsZeroCount(text) && std::find(onSuccess.begin(), onSuccess.end(), text) == onSuccess.end())
            shown.push_back(text);
        for (const std::string& empty : emptyStateTexts())
            if (text.find(empty) != std::string::npos) shown.push_back(text);
    }
    return shown;
}

// One request a screen sends as it opens: its type (or, outside the request
// table, its path) and the fields that pick it out (its form or query, less
// the member's ticket and the times that change), with what answered it.
struct Asked {
    int apiType = -1;
    std::string path;  // outside the table only
    FieldMatch fields;
    std::string answeredBy;
    // How many times the opening sends it, where several screens it stands
    // among ask the same (on a road, the channel page and the drawer their
    // channels): each is refused, whichever reaches the service first.
    std::size_t times = 1;
    bool operator<(const Asked& other) const {
        return std::tie(apiType, path, fields) < std::tie(other.apiType, other.path, other.fields);
    }
    bool operator==(const Asked& other) const {
        return std::tie(apiType, path, fields) == std::tie(other.apiType, other.path, other.fields);
    }
};
// Whether a request outside the table loads data (a JSON file the service
// lists, as the coupon pages load theirs), not a picture or a page.
bool loadsData(const RecordedRequest& request) {
    const std::string& path = request.path;
    return request.apiType < 0 && path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0;
}
// The requests that load data among those recorded, each once, in order of
// type, path and fields (two sent in one turn reach the server in either order).
std::vector<Asked> askedOf(const std::vector<RecordedRequest>& recorded) {
    std::vector<Asked> asked;
    for (const RecordedRequest& request : recorded) {
        if (request.apiType < 0 && !loadsData(request)) continue;
        Asked one{request.apiType, request.apiType < 0 ? request.path : "", {}, request.answeredBy};
        for (const auto& [key, value] : request.fields)
            if (key != "ticket" && key != "time" && key != "timestamp" && key != "sign")
                one.fields.emplace_back(key, value);
        if (auto same = std::find(asked.begin(), asked.end(), one); same != asked.end()) {
            ++same->times;
        } else {
            asked.push_back(std::move(one));
        }
    }
    std::sort(asked.begin(), asked.end());
    return asked;
}

// The value with every list emptied and every field gone: the rows and the
// record an answer of nothing holds.
Value emptied(const Value& value) {
    if (value.isArray()) return Value::array();
    Value empty = Value::dictionary();
    if (value.isDictionary())
        for (const auto& [key, inner] : value.asDictionary())
            if (inner.isArray() || inner.isDictionary()) empty.set(key, emptied(inner));
    return empty;
}

// A success that holds nothing: the sample answer's success flag, its lists
// emptied and its fields gone.
ScriptedAnswer emptyAnswerFor(const Asked& asked, const std::string& sandbox) {
    std::string file = asked.answeredBy;
    if (const auto cut = file.find(" emptied for "); cut != std::string::npos) file.resize(cut);
    std::optional<Value> sample;
    if (!file.empty() && std::filesystem::exists(file)) {
        std::ifstream in(file);
        std::stringstream whole;
        whole << in.rdbuf();
        if (auto parsed = parseJSON(fillFixture(whole.str(), {{"SANDBOX", sandbox}}, 0));
            parsed && parsed->isDictionary())
            sample = *parsed;
    }
    if (!sample) return ScriptedAnswer::envelope();
    const Value& flg = (*sample)["flg"];
    // A sample that is itself a refusal has an empty success for its empty answer.
    const int success = flg.isNilOrNull() || flg.intValue() == 0 ? 1 : flg.intValue();
    return ScriptedAnswer::envelope(emptied((*sample)["res"]), success, "");
}

// What the screen draws: the texts a member reads and the controls a finger
// can take, each sorted (a list reloaded may lay them out anew).
struct Drawn {
    std::vector<std::string> texts;
    std::vector<std::string> controls;
    bool operator==(const Drawn&) const = default;
};
Drawn drawnNow(const Driver& driver) {
    Drawn drawn{driver.readTexts(), {}};
    for (const Tappable& t : tappables(driver)) drawn.controls.push_back(t.name);
    std::sort(drawn.texts.begin(), drawn.texts.end());
    std::sort(drawn.controls.begin(), drawn.controls.end());
    return drawn;
}
// What one has that the other lacks, for the message.
std::string differences(const Drawn& wanted, const Drawn& got) {
    std::ostringstream out;
    const auto side = [&](const char* what, const std::vector<std::string>& a,
                          const std::vector<std::string>& b) {
        std::vector<std::string> only;
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
        for (const auto& s : only) out << "\n  " << what << ": " << s;
    };
    side("missing text", wanted.texts, got.texts);
    side("extra text", got.texts, wanted.texts);
    side("missing control", wanted.controls, got.controls);
    side("extra control", got.controls, wanted.controls);
    return out.str();
}

enum class Refusal { WithWords, WithoutWords, Closed, TimedOut };
const char* nameOf(Refusal refusal) {
    switch (refusal) {
        case Refusal::WithWords:
            return "refused with words";
        case Refusal::WithoutWords:
            return "refused without words";
        case Refusal::Closed:
            return "the connection closed with no answer";
        case Refusal::TimedOut:
            return "no answer until the time-out";
    }
    return "";
}

// Whether a text holds a figure: an ASCII or a full-width digit.
bool holdsDigit(const std::string& text) {
    if (std::any_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return true;
    for (std::size_t at = text.find("\xEF\xBC"); at != std::string::npos; at = text.find("\xEF\xBC", at + 1))
        if (at + 2 < text.size() && static_cast<unsigned char>(text[at + 2]) >= 0x90 &&
            static_cast<unsigned char>(text[at + 2]) <= 0x99)
            return true;
    return false;
}
using Texts = std::set<std::string>;
Texts textsOf(const Driver& driver) {
    const auto read = driver.readTexts();
    return Texts(read.begin(), read.end());
}
// What an opening told: what it draws now and every tip shown since `mark`
// (a tip lives a second or two; the opening's waits may outlast it).
Texts toldSince(const Driver& driver, std::uint64_t mark) {
    Texts told = textsOf(driver);
    for (const auto& tip : tip_log::shownSince(mark)) told.insert(tip.text);
    return told;
}
Texts minus(const Texts& a, const Texts& b) {
    Texts only;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(only, only.end()));
    return only;
}
std::string listed(const Texts& texts) {
    std::string out;
    for (const auto& text : texts) out += "\n  " + text;
    return out;
}

// What a refused opening draws that it must not, against what the same
// opening draws on its sample answer and on an empty one: a figure the
// sample does not draw, a text only the empty answer draws, and, where it
// lost something the sample draws, no words of its own.
struct Verdict {
    Texts figures, emptyOnly;
    bool untold = false;
    bool holds() const { return figures.empty() && emptyOnly.empty() && !untold; }
};
// `seen` is all the sample opening shows through its lists, `sample` what it
// shows at once.
Verdict judge(const Texts& refused, const Texts& sample, const Texts& seen, const Texts& empty, bool told) {
    Verdict verdict;
    for (const auto& text : minus(refused, seen))
        if (holdsDigit(text)) verdict.figures.insert(text);
    for (const auto& text : minus(empty, seen))
        if (refused.count(text)) verdict.emptyOnly.insert(text);
    if (told) {
        Texts either = seen;
        either.insert(empty.begin(), empty.end());
        verdict.untold = minus(refused, either).empty() && !minus(sample, refused).empty();
    }
    return verdict;
}

// How the member made the screen ask again.
enum class Retry { Pull, OwnControl, OpenAgain, None };
const char* nameOf(Retry retry) {
    switch (retry) {
        case Retry::Pull:
            return "a pull";
        case Retry::OwnControl:
            return "a tap on its own control";
        case Retry::OpenAgain:
            return "opening it again";
        case Retry::None:
            return "no way";
    }
    return "";
}

struct Opening {
    std::string name;
    Arguments arguments;
    std::size_t ordinal = 0;  // among the screen's openings
    bool byRoad = false;      // reached by taps, not opened by name
};
std::ostream& operator<<(std::ostream& out, const Opening& opening) {
    out << opening.name << (opening.byRoad ? " by its road" : "");
    for (const auto& [key, value] : opening.arguments) out << " " << key << "=" << value;
    return out;
}
// Every registered screen once with each set of keys the tours open it with
// (with none when the tours open it by another road), and the screens
// reached by a member's taps.
std::vector<Opening> everyOpening() {
    std::vector<Opening> found;
    for (const std::string& name : ScreenRegistry::shared().classNames()) {
        auto openings = tourOpeningsOf(name);
        if (openings.empty()) openings.emplace_back();
        for (std::size_t i = 0; i < openings.size(); ++i) found.push_back({name, std::move(openings[i]), i});
    }
    for (const std::string& name : RegisteredScreen::screensByRoad()) found.push_back({name, {}, 0, true});
    return found;
}

class FailedLoad : public RegisteredScreen, public ::testing::WithParamInterface<Opening> {
  protected:
    void SetUp() override {
        RegisteredScreen::SetUp();
        NetController::presentAlertsOnScreen();  // as the launch does
    }
    void TearDown() override {
        NetController::setAlertPresenter({});
        net->client().setTimeoutInterval(0);
        if (gate_) gate_->open();
        RegisteredScreen::TearDown();
    }
    // The screen's lists a finger can pull down, the largest first.
    std::vector<std::shared_ptr<ScrollView>> pullableLists() {
        std::vector<std::shared_ptr<ScrollView>> lists;
        for (const auto& v : finger().findAll([&](const View& view) {
                 return dynamic_cast<const ScrollView*>(&view) && view.isDescendantOf(screen_->view().get());
             })) {
            auto list = std::static_pointer_cast<ScrollView>(v);
            // Its rows may cover it, a window over the app's (the first
            // start's chooser) all of it: a finger at its middle lands in
            // the topmost window that takes it, and there in the list.
            const Rect shown = list->convertRectTo(list->bounds(), nullptr);
            std::shared_ptr<View> hit;
            for (const auto& window : finger().windows())
                if ((hit = window->hitTest(window->convertPointFrom(shown.center(), nullptr), nullptr)))
                    break;
            if (!hit || (hit.get() != list.get() && !hit->isDescendantOf(list.get()))) continue;
            lists.push_back(list);
        }
        std::stable_sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) {
            const Size sa = a->bounds().size, sb = b->bounds().size;
            return sa.width * sa.height > sb.width * sb.height;
        });
        return lists;
    }
    // Every text the opening shows as a finger moves its lists up a page at
    // a time to their ends: what the service's answers put on it, wherever
    // it lies (a refused banner lets rows further down into view).
    Texts seenThroughItsLists() {
        Texts seen = textsOf(finger());
        constexpr int kMostPages = 8;
        for (const auto& list : pullableLists()) {
            for (int page = 0; page < kMostPages; ++page) {
                const double was = list->contentOffset().y;
                if (was >= list->maximumContentOffset().y - 1) break;
                finger().waitSinceLastTap(Driver::kMemberPace);
                if (!dragScrollView(*list, {0, -0.6 * list->bounds().size.height}, {0, 0})) break;
                settleScrolling(*list);
                finger().settle();
                const Texts now = textsOf(finger());
                seen.insert(now.begin(), now.end());
                if (list->contentOffset().y <= was + 1) break;
            }
        }
        return seen;
    }
    // The member closes what told him (an alert by its first button, a sheet
    // by its cancel button) and waits for the tips to go.
    void closeWhatTold() {
        for (int closed = 0; driving::topAlert() && closed < 5; ++closed) {
            finger().waitSinceLastTap(Driver::kMemberPace);
            if (!driving::pressAlertButtonAtIndex(finger(), 0).ok()) break;
            finger().settle();
        }
        for (int closed = 0; driving::topSheet() && closed < 5; ++closed) {
            finger().waitSinceLastTap(Driver::kMemberPace);
            if (!driving::pressSheetButtonAtIndex(finger(), driving::topSheet()->cancelButtonIndex()).ok())
                break;
            finger().settle();
        }
        finger().advance(4);
        finger().settle();
    }
    // Pulls the screen's lists down, the largest first, until one asks again.
    // What asked is what the finger pulled, whichever list took the drag: a
    // finger on a paging page drags the table under it.
    bool pulledUntilAsked(const std::function<bool()>& askedAgain) {
        for (const auto& list : pullableLists()) {
            finger().waitSinceLastTap(Driver::kMemberPace);
            pullList(finger(), *list, false);
            test::waitForAnswers(*server);
            finger().settle();
            if (askedAgain()) return true;
        }
        return false;
    }
    // The places on the screen where a finger asks it again without
    // changing anything: its segments (another, then back) and the rows of
    // its lists (to the screen a row leads to, and back by the drawn back
    // button). Never a button: it may change what the screen lists.
    std::vector<Tappable> ownControls() {
        std::vector<Tappable> own;
        for (const Tappable& t : tappables(finger())) {
            if (!t.view->isDescendantOf(screen_->view().get())) continue;
            if (t.segment >= 0 || dynamic_cast<const TableViewCell*>(t.view.get())) own.push_back(t);
        }
        std::stable_partition(own.begin(), own.end(), [](const Tappable& t) { return t.segment >= 0; });
        return own;
    }
    // After a tap: the answers in, what told him closed, and back by the
    // drawn back button from a screen it led to.
    void settleAndComeBack() {
        test::waitForAnswers(*server);
        finger().settle();
        closeWhatTold();
        auto stack = screen_->navigationController();
        for (int back = 0; stack && topScreen() != screen_ && back < 3; ++back) {
            const auto& screens = stack->viewControllers();
            if (std::find(screens.begin(), screens.end(), screen_) == screens.end() ||
                stack->topViewController() != topScreen() || !goBack(finger(), *stack))
                break;
            test::waitForAnswers(*server);
            finger().settle();
            closeWhatTold();
        }
    }
    // The member takes those places one at a time until one makes the
    // screen ask again. What he took, or nothing when none asked or a tap led
    // where the back button does not return from.
    std::optional<std::string> tappedUntilAsked(const std::function<bool()>& askedAgain) {
        constexpr std::size_t kMostTaps = 12;
        const auto candidates = ownControls();
        for (std::size_t i = 0; i < candidates.size() && i < kMostTaps; ++i) {
            const Tappable& t = candidates[i];
            if (!t.view->window() || topScreen() != screen_) return std::nullopt;
            const auto* segments = dynamic_cast<const SegmentedControl*>(t.view.get());
            const int was = segments ? segments->selectedSegmentIndex() : -1;
            // A place an earlier tap covered (the keys, a picker) is not there for him.
            if ((segments && t.segment == was) || !finger().canTakeFinger(*t.view)) continue;
            finger().waitSinceLastTap(Driver::kMemberPace);
            if (!(segments ? finger().tapAt(t.frame.center()) : finger().tap(*t.view, 1))) continue;
            settleAndComeBack();
            // Another segment: back to the one he stood on.
            if (segments && was >= 0 && t.view->window() && topScreen() == screen_ &&
                segments->selectedSegmentIndex() != was) {
                const Rect back = t.view->convertRectTo(segments->segmentRect(was), nullptr);
                finger().waitSinceLastTap(Driver::kMemberPace);
                if (finger().tapAt(back.center())) settleAndComeBack();
            }
            if (askedAgain()) return t.name;
            if (topScreen() != screen_) return std::nullopt;
        }
        return std::nullopt;
    }
    // What the last opening asked, from its first step on.
    std::vector<RecordedRequest> sinceOpened() const {
        auto all = server->requests();
        all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(std::min(openedFrom_, all.size())));
        return all;
    }
    // What the server holds of the request: how often it came, and the
    // answer its next one gets.
    std::size_t sentLike(const Asked& request) const {
        if (request.apiType >= 0) return server->requestsWhere(request.apiType, request.fields).size();
        const auto all = server->requests();
        return static_cast<std::size_t>(std::count_if(
            all.begin(), all.end(), [&](const RecordedRequest& sent) { return sent.path == request.path; }));
    }
    // Each of the opening's sends of the request gets the answer, whichever
    // reaches the service first.
    void answerNext(const Asked& request, const ScriptedAnswer& answer) {
        for (std::size_t i = 0; i < request.times; ++i) {
            if (request.apiType >= 0) {
                server->answerWhere(request.apiType, request.fields, answer);
            } else {
                server->answerPathOnce(request.path, answer);
            }
        }
    }
    std::string pathOf(const Asked& request) const {
        return request.apiType >= 0 ? server->pathOfType(request.apiType) : request.path;
    }
    // The client as a case before left it: its time-out its own, no answer held.
    void restoreTheService() {
        net->client().setTimeoutInterval(0);
        if (gate_) gate_->open();
        gate_.reset();
        test::waitForAnswers(*server);
    }
    void judgeRequest(const Opening& opening, const Asked& request, std::size_t ordinal, std::size_t of);
    ::testing::AssertionResult open(const Opening& opening) {
        return opening.byRoad ? openByRoad(opening.name) : openAfresh(opening.name, opening.arguments);
    }
    std::shared_ptr<AnswerGate> gate_;
};

// One request of an opening judged: the sample, an empty answer and the four
// refusals, each refusal followed by the member's retry.
void FailedLoad::judgeRequest(const Opening& opening, const Asked& request, std::size_t ordinal,
                              std::size_t of) {
    restoreTheService();
    // No copy kept from the request before: the screen asks the service.
    if (auto cache = CUserInfoDTO::instance()) cache->deleteAllArray();
    const std::string path = pathOf(request);
    SCOPED_TRACE("refusing " + path);
    // The sample answer, as the tip or alert of a success tells it and once it has gone.
    std::uint64_t tips = tip_log::mark();
    ASSERT_TRUE(open(opening));
    const Texts sampleTold = toldSince(finger(), tips);
    finger().advance(4);
    finger().settle();
    const Drawn atOnce = drawnNow(finger());
    const Texts sampleAfter(atOnce.texts.begin(), atOnce.texts.end());
    Texts sampleSeen = seenThroughItsLists();
    sampleSeen.insert(sampleTold.begin(), sampleTold.end());
    // An empty answer: the success flag kept, its lists emptied, its fields gone.
    answerNext(request, emptyAnswerFor(request, server->baseUrl()));
    tips = tip_log::mark();
    ASSERT_TRUE(open(opening));
    const Texts emptyTold = toldSince(finger(), tips);
    closeWhatTold();
    const Texts emptyAfter = textsOf(finger());

    std::map<Retry, int> retries;
    std::set<std::string> noWay;
    for (const Refusal refusal :
         {Refusal::WithWords, Refusal::WithoutWords, Refusal::Closed, Refusal::TimedOut}) {
        SCOPED_TRACE(nameOf(refusal));
        restoreTheService();
        switch (refusal) {
            case Refusal::WithWords:
                answerNext(request, ScriptedAnswer::envelope(Value::dictionary(), 0, "服务器开小差了"));
                break;
            case Refusal::WithoutWords:
                answerNext(request, ScriptedAnswer::envelope(Value::dictionary(), 0, ""));
                break;
            case Refusal::Closed:
                answerNext(request, ScriptedAnswer::closeUnanswered());
                break;
            case Refusal::TimedOut:
                gate_ = std::make_shared<AnswerGate>();
                net->client().setTimeoutInterval(kShortTimeout);
                answerNext(request, ScriptedAnswer::envelope().heldBy(gate_));
                break;
        }
        const std::size_t sentBefore = sentLike(request);
        tips = tip_log::mark();
        ASSERT_TRUE(open(opening));
        if (gate_) {
            // The time-out ends the request, its completion run on the
            // screen's side (the client lets it go a turn before that); the
            // held answer never comes.
            ASSERT_TRUE(test::waitUntil([&] { return HttpOperation::inFlightCount() == 0; }));
            finger().settle();
            net->client().setTimeoutInterval(0);
            // The answer comes too late, to a connection the client has left.
            gate_->open();
        }
        ASSERT_GT(sentLike(request), sentBefore) << "the opening asked again for " << path;
        finger().settle();
        const Texts refusedTold = toldSince(finger(), tips);
        const Verdict told = judge(refusedTold, sampleTold, sampleSeen, emptyTold, true);
        EXPECT_TRUE(told.holds())
            << "as the failure is told:"
            << (told.figures.empty() ? "" : "\n a figure the service never sent:") << listed(told.figures)
            << (told.emptyOnly.empty() ? "" : "\n what only an empty answer draws:") << listed(told.emptyOnly)
            << (told.untold ? "\n no words tell the failure; drawn:" + listed(refusedTold) : "");
        EXPECT_EQ(emptyAnswerShown(finger(), atOnce.texts), std::vector<std::string>{})
            << "as the failure is told";
        closeWhatTold();
        // A screen its failure closed draws nothing more: the page below is no part of it.
        if (topScreen() == screen_) {
            const Verdict after = judge(textsOf(finger()), sampleAfter, sampleSeen, emptyAfter, false);
            EXPECT_TRUE(after.holds()) << "after the failure was told:"
                                       << (after.figures.empty() ? "" : "\n a figure the service never sent:")
                                       << listed(after.figures)
                                       << (after.emptyOnly.empty() ? "" : "\n what only an empty answer draws:")
                                       << listed(after.emptyOnly);
            EXPECT_EQ(emptyAnswerShown(finger(), atOnce.texts), std::vector<std::string>{})
                << "after the failure was told";
        }
        // The answer restored, the member asks again as the screen lets him.
        const std::size_t beforeRetry = sentLike(request);
        const auto askedAgain = [&] { return sentLike(request) > beforeRetry; };
        Retry retry = Retry::None;
        std::string how;
        if (topScreen() != screen_) {
            // The failure closed the screen: he opens it again.
            ASSERT_TRUE(open(opening));
            if (askedAgain()) retry = Retry::OpenAgain;
        } else if (pulledUntilAsked(askedAgain)) {
            retry = Retry::Pull;
        } else if (auto tapped = tappedUntilAsked(askedAgain)) {
            retry = Retry::OwnControl;
            how = " (" + *tapped + ")";
        }
        ++retries[retry];
        if (retry == Retry::None) {
            // What the member found there, for the count of screens left without a retry.
            const bool pullable = !pullableLists().empty(), tappable = !ownControls().empty();
            noWay.insert(std::string(pullable ? "a pull that asks nothing" : "no list to pull") +
                         (tappable ? ", segments or rows that ask nothing" : ", no segment or row"));
            continue;
        }
        closeWhatTold();
        const Drawn afterRetry = drawnNow(finger());
        EXPECT_TRUE(afterRetry == atOnce)
            << "the retry by " << nameOf(retry) << how
            << " drew otherwise than a first success:" << differences(atOnce, afterRetry);
    }
    std::cout << "[ every screen ] failure judge: case " << opening << " request " << ordinal + 1 << " of "
              << of << " (" << path << "): 6 openings (sample, empty, 4 refusals)";
    for (const Retry retry : {Retry::Pull, Retry::OwnControl, Retry::OpenAgain, Retry::None})
        std::cout << ", " << retries[retry] << " retried by " << nameOf(retry);
    for (const std::string& why : noWay) std::cout << "; no way: " << why;
    std::cout << "\n";
}

// Every opening of every screen: each request it sends as it opens judged
// in turn, the others answered from the sample world.
TEST_P(FailedLoad, AFailureIsToldInWordsWithNoFigureOrEmptyStateAndTheRetryBuildsTheScreenWhole) {
    const Opening& opening = GetParam();
    showApp();
    noteTheAppsOwnViews();
    if (auto cache = CUserInfoDTO::instance()) cache->deleteAllArray();
    // Opened twice: what it asks each time it opens, not what the app asks
    // once and keeps (the channels, the tags).
    test::waitForAnswers(*server);
    server->clearRecords();
    ASSERT_TRUE(open(opening));
    const std::vector<Asked> firstTime = askedOf(sinceOpened());
    server->clearRecords();
    ASSERT_TRUE(open(opening));
    std::vector<Asked> asked = askedOf(sinceOpened());
    // A screen opened by name stands alone: its own second ask (a refresh
    // after its load) is no other screen's, and the sample answers it.
    if (!opening.byRoad)
        for (Asked& one : asked) one.times = 1;
    std::size_t onceOnly = 0;
    for (const Asked& one : firstTime)
        if (std::find(asked.begin(), asked.end(), one) == asked.end()) ++onceOnly;
    std::cout << "[ every screen ] failure judge: screen " << opening << ": " << asked.size()
              << " requests as it opens, " << onceOnly << " more only the first time\n";
    for (std::size_t i = 0; i < asked.size(); ++i) judgeRequest(opening, asked[i], i, asked.size());
}

INSTANTIATE_TEST_SUITE_P(Registered, FailedLoad, ::testing::ValuesIn(everyOpening()),
                         [](const ::testing::TestParamInfo<Opening>& info) {
                             return info.param.name + (info.param.byRoad
                                                           ? std::string("_road")
                                                           : "_" + std::to_string(info.param.ordinal));
                         });

}  // namespace
}  // namespace kv::test

// Every screen the app registers, opened over the tabs with the sample world
// and each set of keys the tours give it. A screen that asks for a list, a
// count or results as it opens (of the requests whose sample answer holds a
// list or a count, the one of the lowest type: two sent in one turn reach the
// server in either order) is opened again with that request
// refused three ways: refused with words, refused without words, and left
// unanswered until the client's time-out. Then, and once the member has
// closed what told him and the tips have gone, nothing drawn may read as an
// empty answer: no empty-state text of the app's own (its 暂无… and 还没有…
// labels, found in the code) and no zero count. The answer restored, the
// member retries as the screen lets him, the ways tried in order: he pulls
// its list down; he takes another of its segments and comes back, or goes on
// by a row of its lists and comes back by the drawn back button, until the
// screen asks again; when the failure closed the screen,
// he opens it again. What is drawn then (the texts and the controls a finger can take)
// equals what the screen draws when its first answer comes at once. Each
// opening prints its counts ("[ failed load ]").
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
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
#include "every_screen_support.h"
#include "foundation/Json.h"
#include "ui/ActionSheet.h"
#include "ui/AlertDriving.h"
#include "ui/NavigationController.h"
#include "ui/ScrollView.h"
#include "ui/SegmentedControl.h"
#include "ui/TableView.h"

namespace kv::test {
namespace {

// The client's time-out is its transport's, on real time: short here, so
// that "no answer" ends while the answer stays held behind its gate.
inline constexpr double kShortTimeout = 0.3;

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
                const bool tellsOfNothing = text.find("暂无") != std::string::npos || text.find("还没有") != std::string::npos;
                const bool asksForSomething = text.size() >= 3 && text.compare(text.size() - 3, 3, "呢") == 0;
                if (tellsOfNothing && !asksForSomething && std::find(found.begin(), found.end(), text) == found.end())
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

// Whether an answer holds a list or a count: an array anywhere, or a number
// (or numeric text) under a key that names a count.
bool holdsListOrCount(const Value& value) {
    if (value.isArray()) return true;
    if (!value.isDictionary()) return false;
    for (const auto& [key, inner] : value.asDictionary()) {
        std::string lower = key;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const bool countKey = lower.find("count") != std::string::npos || lower.find("num") != std::string::npos ||
                              lower.find("total") != std::string::npos;
        if (countKey && (inner.isNumber() || inner.isString())) return true;
        if (holdsListOrCount(inner)) return true;
    }
    return false;
}

// The sample answer a recorded request got, when it was a fixture file.
std::optional<Value> sampleAnswer(const RecordedRequest& request) {
    std::string file = request.answeredBy;
    if (const auto emptied = file.find(" emptied for "); emptied != std::string::npos) return std::nullopt;
    if (file.empty() || !std::filesystem::exists(file)) return std::nullopt;
    std::ifstream in(file);
    std::stringstream whole;
    whole << in.rdbuf();
    auto parsed = parseJSON(whole.str());
    if (!parsed) return std::nullopt;
    return *parsed;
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
    const auto side = [&](const char* what, const std::vector<std::string>& a, const std::vector<std::string>& b) {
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

enum class Refusal { WithWords, WithoutWords, TimedOut };
const char* nameOf(Refusal refusal) {
    switch (refusal) {
        case Refusal::WithWords: return "refused with words";
        case Refusal::WithoutWords: return "refused without words";
        case Refusal::TimedOut: return "no answer until the time-out";
    }
    return "";
}

// How the member made the screen ask again.
enum class Retry { Pull, OwnControl, OpenAgain, None };
const char* nameOf(Retry retry) {
    switch (retry) {
        case Retry::Pull: return "a pull";
        case Retry::OwnControl: return "a tap on its own control";
        case Retry::OpenAgain: return "opening it again";
        case Retry::None: return "no way";
    }
    return "";
}

struct Opening {
    std::string name;
    Arguments arguments;
    std::size_t ordinal = 0;  // among the screen's openings
};
std::ostream& operator<<(std::ostream& out, const Opening& opening) {
    out << opening.name;
    for (const auto& [key, value] : opening.arguments) out << " " << key << "=" << value;
    return out;
}
// Every registered screen once with each set of keys the tours open it with
// (with none when the tours open it by another road).
std::vector<Opening> everyOpening() {
    std::vector<Opening> found;
    for (const std::string& name : ScreenRegistry::shared().classNames()) {
        auto openings = tourOpeningsOf(name);
        if (openings.empty()) openings.emplace_back();
        for (std::size_t i = 0; i < openings.size(); ++i) found.push_back({name, std::move(openings[i]), i});
    }
    return found;
}

class FailedLoad : public RegisteredScreen, public ::testing::WithParamInterface<Opening> {
  protected:
    void TearDown() override {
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
            // Its rows may cover it: a finger at its middle lands in it.
            const Rect shown = list->convertRectTo(list->bounds(), nullptr);
            auto hit = app->window->hitTest(app->window->convertPointFrom(shown.center(), nullptr), nullptr);
            if (!hit || (hit.get() != list.get() && !hit->isDescendantOf(list.get()))) continue;
            lists.push_back(list);
        }
        std::stable_sort(lists.begin(), lists.end(), [](const auto& a, const auto& b) {
            const Size sa = a->bounds().size, sb = b->bounds().size;
            return sa.width * sa.height > sb.width * sb.height;
        });
        return lists;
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
            if (!driving::pressSheetButtonAtIndex(finger(), driving::topSheet()->cancelButtonIndex()).ok()) break;
            finger().settle();
        }
        finger().advance(4);
        finger().settle();
    }
    // Pulls the screen's lists down, the largest first, until one asks again.
    bool pulledUntilAsked(const std::function<bool()>& askedAgain) {
        for (const auto& list : pullableLists()) {
            finger().waitSinceLastTap(Driver::kMemberPace);
            if (!pullList(finger(), *list, false)) continue;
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
    std::shared_ptr<AnswerGate> gate_;
};

TEST_P(FailedLoad, AFailureIsNeverToldAsEmptyAndTheRetryBuildsTheScreenWhole) {
    const Opening& opening = GetParam();
    showApp();
    noteTheAppsOwnViews();
    // No copy kept from a case before: each case's screens ask the service.
    if (auto cache = CUserInfoDTO::instance()) cache->deleteAllArray();
    // Opened twice: what it asks each time it opens, not what the app asks
    // once and keeps (the channels, the tags).
    ASSERT_TRUE(openAfresh(opening.name, opening.arguments));
    server->clearRecords();
    ASSERT_TRUE(openAfresh(opening.name, opening.arguments));
    // The request it refuses: of those that ask for a list, a count or
    // results, the one of the lowest type (then fields), whichever reached
    // the server first.
    std::optional<RecordedRequest> first;
    const auto before = [](const RecordedRequest& a, const RecordedRequest& b) {
        return std::tie(a.apiType, a.fields) < std::tie(b.apiType, b.fields);
    };
    for (const RecordedRequest& request : server->requests()) {
        if (request.apiType < 0 || (first && !before(request, *first))) continue;
        if (auto answer = sampleAnswer(request); answer && holdsListOrCount((*answer)["res"])) first = request;
    }
    if (!first) {
        std::cout << "[ failed load ] " << opening << ": asks for no list, count or results on opening\n";
        return;
    }
    // The fields that pick the request out: its form or query, less the
    // member's ticket and times that change.
    FieldMatch fields;
    for (const auto& [key, value] : first->fields)
        if (key != "ticket" && key != "time" && key != "timestamp" && key != "sign") fields.emplace_back(key, value);
    finger().advance(4);
    finger().settle();
    const Drawn atOnce = drawnNow(finger());
    std::map<Retry, int> retries;
    std::set<std::string> noWay;
    for (const Refusal refusal : {Refusal::WithWords, Refusal::WithoutWords, Refusal::TimedOut}) {
        SCOPED_TRACE(nameOf(refusal));
        gate_.reset();
        switch (refusal) {
            case Refusal::WithWords:
                server->answerWhere(first->apiType, fields,
                                    ScriptedAnswer::envelope(Value::dictionary(), 0, "服务器开小差了"));
                break;
            case Refusal::WithoutWords:
                server->answerWhere(first->apiType, fields, ScriptedAnswer::envelope(Value::dictionary(), 0, ""));
                break;
            case Refusal::TimedOut:
                gate_ = std::make_shared<AnswerGate>();
                net->client().setTimeoutInterval(kShortTimeout);
                server->answerWhere(first->apiType, fields, ScriptedAnswer::envelope().heldBy(gate_));
                break;
        }
        const std::size_t sentBefore = server->requestsWhere(first->apiType, fields).size();
        ASSERT_TRUE(openAfresh(opening.name, opening.arguments));
        if (gate_) {
            // The time-out ends the request; the held answer never comes.
            ASSERT_TRUE(test::waitUntil([&] { return net->client().operationCount() == 0; }));
            finger().settle();
            net->client().setTimeoutInterval(0);
            // The answer comes too late, to a connection the client has left.
            gate_->open();
        }
        ASSERT_GT(server->requestsWhere(first->apiType, fields).size(), sentBefore)
            << "the opening asked again for " << server->pathOfType(first->apiType);
        finger().settle();
        EXPECT_EQ(emptyAnswerShown(finger(), atOnce.texts), std::vector<std::string>{}) << "as the failure is told";
        closeWhatTold();
        EXPECT_EQ(emptyAnswerShown(finger(), atOnce.texts), std::vector<std::string>{}) << "after the failure was told";
        // The answer restored, the member asks again as the screen lets him.
        const std::size_t beforeRetry = server->requestsWhere(first->apiType, fields).size();
        const auto askedAgain = [&] { return server->requestsWhere(first->apiType, fields).size() > beforeRetry; };
        Retry retry = Retry::None;
        std::string how;
        if (topScreen() != screen_) {
            // The failure closed the screen: he opens it again.
            ASSERT_TRUE(openAfresh(opening.name, opening.arguments));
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
        EXPECT_TRUE(afterRetry == atOnce) << "the retry by " << nameOf(retry) << how
                                          << " drew otherwise than a first success:"
                                          << differences(atOnce, afterRetry);
    }
    std::cout << "[ failed load ] " << opening << ": first asks " << server->pathOfType(first->apiType)
              << "; 3 refusals";
    for (const Retry retry : {Retry::Pull, Retry::OwnControl, Retry::OpenAgain, Retry::None})
        std::cout << ", " << retries[retry] << " retried by " << nameOf(retry);
    for (const std::string& why : noWay) std::cout << "; no way: " << why;
    std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Registered, FailedLoad, ::testing::ValuesIn(everyOpening()),
                         [](const ::testing::TestParamInfo<Opening>& info) {
                             return info.param.name + "_" + std::to_string(info.param.ordinal);
                         });

}  // namespace
}  // namespace kv::test

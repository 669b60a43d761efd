/*
 * Works out leader board places, stores values in the documents directory and shows a short
 * notice. Both sort functions pass a different text field of the model to one shared helper, which
 * numbers the rows and then merges ties. Saving and loading share one path builder, so a value is
 * found again under the same filename. The notice is found for removal by its tag, not by a kept
 * pointer.
 */
#include "Foundation/Algorithm.h"

#include "Rewards/FlowersModel.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/Plist.h"
#include "foundation/RunLoop.h"
#include "ui/Application.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Window.h"

namespace kv {

namespace {

using Count = std::string FlowersModel::*;

// Nothing is reordered: only neighbouring rows are compared, so equal counts share a place only
// when the list already has them side by side. Counts 9, 9, 7, 7 in rows 1 to 4 give places 1, 1,
// 3, 3: the place after a tie is skipped.
std::vector<int> placesBy(const std::vector<std::shared_ptr<FlowersModel>>& list, Count field) {
    std::vector<int> places = Algorithm::initDataArray(static_cast<long>(list.size()));
    // Below three rows there are no two board rows to compare. An empty list still yields one
    // entry, 0.
    if (list.size() < 3) return places;
    auto countOf = [&](std::size_t i) {
        // A null row counts as 0 and so ties with a neighbour whose count is 0.
        return list[i] ? static_cast<int>(Value(*list[i].*field).integerValue()) : 0;
    };
    // Row 0 is the member's own row and never ties with the board.
    for (std::size_t i = 1; i + 1 < list.size(); ++i) {
        // Copying the already merged place, not the row number, carries the first place through a
        // longer run of ties.
        if (countOf(i) == countOf(i + 1)) places[i + 1] = places[i];
    }
    return places;
}

std::string documentsPath(const std::string& filename) {
    return AppHome::documents() + "/" + filename;
}

}  // namespace

std::vector<int> Algorithm::initDataArray(long count) {
    std::vector<int> places;
    for (long i = 0; i < std::max(count, 1L); ++i) places.push_back(static_cast<int>(i));
    return places;
}

std::vector<int> Algorithm::flowerSortBubble(const std::vector<std::shared_ptr<FlowersModel>>& list) {
    return placesBy(list, &FlowersModel::flowers);
}

std::vector<int> Algorithm::rankSortBubble(const std::vector<std::shared_ptr<FlowersModel>>& list) {
    return placesBy(list, &FlowersModel::point);
}

// When archiving fails, it returns before the write, so a file saved earlier under this name stays
// as it was.
bool Algorithm::save(const Value& object, const std::string& filename) {
    Result<Bytes> archived = archive(object);
    if (!archived) {
        logWarn("archive of " + filename + " failed: " + archived.error().localizedDescription);
        return false;
    }
    Status written = FileManager::writeAtomically(documentsPath(filename), *archived);
    if (!written) logWarn("writing " + filename + " failed: " + written.error().localizedDescription);
    return bool(written);
}

// A missing, unreadable or undecodable file all give the same empty dictionary, and no log line
// tells them apart.
Value Algorithm::load(const std::string& filename) {
    const std::string path = documentsPath(filename);
    if (FileManager::exists(path)) {
        if (Result<Bytes> bytes = FileManager::readBytes(path)) {
            if (Result<Value> value = unarchive(*bytes)) return *value;
        }
    }
    return Value::dictionary();
}

std::shared_ptr<View> SuccessView() {
    auto notice = std::make_shared<View>(Rect(0, 0, 220, 110));
    notice->setTag(kExchangeSuccessViewTag);
    notice->setBackgroundColor(Color(0, 0, 0, 0.75));
    notice->layer()->setCornerRadius(8);
    auto title = std::make_shared<Label>(Rect(0, 30, 220, 24));
    title->setText("兑换成功");
    title->setFont(Font::named("FZLTXHJW--GB1-0", 18));
    title->setTextColor(Color::white());
    title->setTextAlignment(TextAlignment::Center);
    notice->addSubview(title);
    auto detail = std::make_shared<Label>(Rect(0, 62, 220, 20));
    detail->setText("请到我的奖品中查看");
    detail->setFont(Font::named("FZLTXHJW--GB1-0", 13));
    detail->setTextColor(Color::white(0.85));
    detail->setTextAlignment(TextAlignment::Center);
    notice->addSubview(detail);
    return notice;
}

void Algorithm::ExchangeBeansForsuccessView() {
    std::shared_ptr<Window> window = Application::shared()->keyWindow();
    if (!window) return;
    std::shared_ptr<View> notice = SuccessView();
    notice->setCenter({150, window->frame().size.height / 2});
    window->addSubview(notice);
    // The timer captures nothing; the window is looked up again when it fires.
    Timer::scheduled(1.5, false, [](Timer&) { hideSuccessView(); });
}

void Algorithm::hideSuccessView() {
    std::shared_ptr<Window> window = Application::shared()->keyWindow();
    if (!window) return;
    for (const auto& view : window->subviews()) {
        if (view->tag() == kExchangeSuccessViewTag) {
            view->removeFromSuperview();
            // One call removes one notice, so two overlapping notices each need their own timer's
            // call.
            return;
        }
    }
}

// Other values keep their type: a number comes back as a number, not as text.
Value Algorithm::getTrueString(const Value& value) {
    if (value.isNil() || value.isNull()) return Value("");
    return value;
}

}  // namespace kv

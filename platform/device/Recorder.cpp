/*
 * Adds each line to the shared journal under the recorder's runtime class name, then moves it into
 * calls_.
 */
#include "device/Recorder.h"

#include "foundation/Singleton.h"
#include "ui/View.h"

namespace kv {

std::shared_ptr<RecorderJournal> RecorderJournal::shared() {
    return SharedInstance<RecorderJournal>::get();
}

void Recorder::record(std::string line) {
    RecorderJournal::shared()->add(classNameOf(typeid(*this)) + ": " + line);
    calls_.push_back(std::move(line));
}

}  // namespace kv

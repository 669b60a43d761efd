// The memory of a stand-in kit: one readable line per thing the app asked of
// it, in the order asked, so a test or the command line can see what happened.
// Every line also goes to one journal shared by all kits ("Kit: line"), which
// shows the order of calls across kits.
#pragma once

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace kv {

class RecorderJournal {
  public:
    static std::shared_ptr<RecorderJournal> shared();
    const std::vector<std::string>& lines() const { return lines_; }
    void add(std::string line) { lines_.push_back(std::move(line)); }

  private:
    std::vector<std::string> lines_;
};

class Recorder {
  public:
    virtual ~Recorder() = default;
    const std::vector<std::string>& calls() const { return calls_; }

  protected:
    void record(std::string line);

  private:
    std::vector<std::string> calls_;
};

}  // namespace kv

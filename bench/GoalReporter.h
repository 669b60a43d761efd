// The usual console table, then each goal of the program on a line of its
// own: a ratio of two benchmarks' times, or one benchmark's time or counter,
// beside the goal it is held to ("... (goal <= 1.2): 1.07"). A benchmark that
// measures real (or manual) time is read by it; any other by its CPU time,
// which a machine busy with other work disturbs far less.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Memory.h"

namespace kv::bench {

class GoalReporter : public benchmark::ConsoleReporter {
  public:
    // The time of `a` over the time of `b`.
    GoalReporter& ratio(std::string what, std::string a, std::string b) {
        goals_.push_back([this, what = std::move(what), a = std::move(a), b = std::move(b)] {
            if (!seconds_.count(a) || !seconds_.count(b) || seconds_[b] == 0) return;
            std::printf("%s: %.2f\n", what.c_str(), seconds_[a] / seconds_[b]);
        });
        return *this;
    }
    // One benchmark's time in milliseconds.
    GoalReporter& milliseconds(std::string what, std::string name) {
        goals_.push_back([this, what = std::move(what), name = std::move(name)] {
            if (!seconds_.count(name)) return;
            std::printf("%s: %.1f ms\n", what.c_str(), seconds_[name] * 1e3);
        });
        return *this;
    }
    // A counter of one benchmark, printed with `format` ("%.2f").
    GoalReporter& counter(std::string what, std::string name, std::string counterName, std::string format = "%.2f") {
        goals_.push_back([this, what = std::move(what), key = name + "\n" + counterName, format = std::move(format)] {
            if (!counters_.count(key)) return;
            std::printf("%s: ", what.c_str());
            std::printf(format.c_str(), counters_[key]);
            std::printf("\n");
        });
        return *this;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions a goal reads the means, not the spreads after them.
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration && run.aggregate_name != "mean") continue;
            const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            const bool realTime = !run.run_name.time_type.empty();
            seconds_[name] = (realTime ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime()) /
                             unitsPerSecond(run.time_unit);
            for (const auto& [counterName, value] : run.counters) counters_[name + "\n" + counterName] = value.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& goal : goals_) goal();
        std::fflush(stdout);
    }

  private:
    static double unitsPerSecond(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond: return 1e9;
            case benchmark::kMicrosecond: return 1e6;
            case benchmark::kMillisecond: return 1e3;
            default: return 1;
        }
    }

    std::map<std::string, double> seconds_;
    std::map<std::string, double> counters_;
    std::vector<std::function<void()>> goals_;
};

// main() of a benchmark program whose goals `describe` names. The process's
// allocator is set up as the app's is.
inline int runWithGoals(int argc, char** argv, const std::function<void(GoalReporter&)>& describe) {
    kv::setUpProcessAllocator();
    benchmark::Initialize(&argc, argv);
    GoalReporter reporter;
    describe(reporter);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace kv::bench

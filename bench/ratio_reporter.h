#pragma once
// A console reporter that also keeps each benchmark's adjusted real and CPU
// time by name, so a benchmark program can print ratios between its cases.
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            // With repetitions, the aggregates too (NAME_median, NAME_mean, ...).
            if (run.run_type == Run::RT_Iteration || run.run_type == Run::RT_Aggregate) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
                cpuTimes[run.benchmark_name()] = run.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes;
};

#pragma once
// Lines a benchmark program prints after the benchmarks' own table: figures that read better as a sentence
// (medians and their ratios, what each process weighs).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace veltrin::bench {

class BenchSummary {
 public:
  static void add(const std::string& line) { lines().push_back(line); }

  // The program's whole work: runs the benchmarks, then prints the lines added.
  static int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string& line : lines()) std::printf("%s\n", line.c_str());
    return 0;
  }

 private:
  static std::vector<std::string>& lines() {
    static std::vector<std::string> added;
    return added;
  }
};

}  // namespace veltrin::bench

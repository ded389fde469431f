#pragma once
// What the benchmarks that run whole programs in rounds share: the one
// argument of their command line, and the quantiles of what the rounds took.

#include <optional>
#include <vector>

namespace quillmend::bench {

// ROUNDS (a number from 1 to `mostRounds`; `defaultRounds` when none is
// given) or --help / -h, which gives nullopt. Anything else throws
// std::invalid_argument with a text naming the argument.
std::optional<int> RoundsFromCommandLine(int argc, char** argv, int defaultRounds, int mostRounds);

// The value below which the given fraction of the sorted values lies.
double Quantile(std::vector<double> values, double fraction);
double Median(const std::vector<double>& values);

}  // namespace quillmend::bench

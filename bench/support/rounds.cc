#include "bench/support/rounds.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace quillmend::bench {

std::optional<int> RoundsFromCommandLine(int argc, char** argv, int defaultRounds, int mostRounds) {
  if (argc > 2) throw std::invalid_argument("one argument at most");
  if (argc < 2) return defaultRounds;
  const std::string argument = argv[1];
  if (argument == "--help" || argument == "-h") return std::nullopt;
  std::size_t used = 0;
  int rounds = 0;
  try {
    rounds = std::stoi(argument, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != argument.size() || rounds < 1 || rounds > mostRounds)
    throw std::invalid_argument("unknown argument: " + argument + " (ROUNDS is a number from 1 to " +
                                std::to_string(mostRounds) + ")");
  return rounds;
}

double Quantile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const double at = fraction * static_cast<double>(values.size() - 1);
  const std::size_t below = static_cast<std::size_t>(at);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
}

double Median(const std::vector<double>& values) { return Quantile(values, 0.5); }

}  // namespace quillmend::bench

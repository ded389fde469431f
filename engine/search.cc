#include "engine/search.h"

#include <algorithm>
#include <stdexcept>

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
#include <cpuid.h>
#endif

namespace quillmend {

namespace search {

int KeyEndingAt(const TPlan& plan, const char* base, std::size_t end) {
  for (std::size_t k = 0; k < plan.keyCount; ++k) {
    const std::string_view key = plan.keys[k];
    if (end + 1 >= key.size() && std::string_view(base + end + 1 - key.size(), key.size()) == key) {
      return static_cast<int>(k);
    }
  }
  return -1;
}

}  // namespace search

namespace {

using search::THit;
using search::TPassState;
using search::TPlan;
using search::TVectorPasses;

constexpr std::size_t npos = std::string_view::npos;

const TVectorPasses* PassesFor(TInstructionSet set) {
  switch (set) {
    case TInstructionSet::Sse2: return search::Sse2Passes();
    case TInstructionSet::Avx2: return search::Avx2Passes();
    case TInstructionSet::Avx512: return search::Avx512Passes();
    case TInstructionSet::Portable: break;
  }
  return nullptr;
}

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
// Whether the system keeps the opmask and the whole ZMM registers across task
// switches (XCR0 bits 1, 2 and 5 to 7). libgcc's answer for AVX-512 depends on
// this too; asked here as well, so that the pass never rests on that alone.
// Asked once: in a virtual machine each cpuid is a trip to the hypervisor,
// which costs more than searching some tens of KiB.
bool SystemKeepsZmmState() {
  static const bool keeps = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0) return false;
    unsigned low = 0, high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    constexpr unsigned kSseYmmOpmaskZmm = 0xE6;
    return (low & kSseYmmOpmaskZmm) == kSseYmmOpmaskZmm;
  }();
  return keeps;
}
#endif

bool ProcessorHas(TInstructionSet set) {
#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
  // Also false where the system does not keep the AVX registers across task switches.
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
  switch (set) {
    case TInstructionSet::Avx2: return avx2;
    case TInstructionSet::Avx512:
      return avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl") && SystemKeepsZmmState();
    case TInstructionSet::Portable:
    case TInstructionSet::Sse2: break;
  }
  return true;
#else
  return false;
#endif
}

// The end positions from state.next up to `to`: those the vector passes cannot
// reach back from one by one, then the vector pass, then (`whole`) the rest.
THit Advance(TPlan& plan, const TVectorPasses* passes, const char* base, std::size_t to, TPassState& state,
             bool whole) {
  const auto oneByOne = [&](std::size_t until) {
    for (; state.next < until; ++state.next) {
      const int key = search::KeyEndingAt(plan, base, state.next);
      if (key >= 0) return THit{state.next++, static_cast<std::size_t>(key)};
    }
    return THit{npos, 0};
  };
  THit hit = oneByOne(std::min(to, plan.lookBack));
  if (hit.end != npos) return hit;
  while (passes != nullptr && state.next < to) {
    hit = (plan.keyCount == 1 ? passes->oneKey : passes->twoKeys)(plan, base, to, state);
    if (hit.end != npos) return hit;
    if (hit.key != search::kNeedsDenseFilter) break;
    search::AddDenseFilter(plan);
  }
  return whole ? oneByOne(to) : THit{npos, 0};
}

}  // namespace

bool Supported(TInstructionSet set) {
  if (set == TInstructionSet::Portable) return true;
  if (PassesFor(set) == nullptr) return false;
  return set == TInstructionSet::Sse2 || ProcessorHas(set);
}

TInstructionSet BestInstructionSet() {
  static const TInstructionSet best = [] {
    for (const TInstructionSet set : {TInstructionSet::Avx512, TInstructionSet::Avx2, TInstructionSet::Sse2}) {
      if (Supported(set)) return set;
    }
    return TInstructionSet::Portable;
  }();
  return best;
}

std::size_t FindKey(std::string_view content, std::string_view key, std::size_t from) {
  return FindKey(content, key, from, BestInstructionSet());
}

std::size_t FindKey(std::string_view content, std::string_view key, std::size_t from, TInstructionSet set) {
  const std::size_t size = content.size();
  if (key.empty()) return from <= size ? from : npos;
  if (from > size || size - from < key.size()) return npos;
  TPlan plan = search::MakePlan(&key, 1);
  TPassState state;
  state.next = from + key.size() - 1;
  const THit hit = Advance(plan, Supported(set) ? PassesFor(set) : nullptr, content.data(), size, state, true);
  return hit.end == npos ? npos : hit.end + 1 - key.size();
}

namespace {

search::TPlan PlanForBoth(std::string_view first, std::string_view second) {
  if (first.size() < 2 || second.size() < 2 || first.substr(first.size() - 2) != second.substr(second.size() - 2)) {
    throw std::invalid_argument("the keys must end in the same two bytes");
  }
  const std::string_view keys[] = {first, second};
  return search::MakePlan(keys, 2);
}

}  // namespace

TFirstKeyScan::TFirstKeyScan(std::string_view first, std::string_view second)
    : TFirstKeyScan(first, second, BestInstructionSet()) {}

TFirstKeyScan::TFirstKeyScan(std::string_view first, std::string_view second, TInstructionSet set)
    : passes_(Supported(set) ? PassesFor(set) : nullptr),
      both_(PlanForBoth(first, second)),
      firstOnly_(search::MakePlan(&first, 1)) {}

// End positions come in order, so the first match of each key is its first occurrence.
void TFirstKeyScan::Advance(std::string_view arrived, bool whole) {
  while (firstAt_ == npos) {
    const bool seekingBoth = secondAt_ == npos;
    TPlan& plan = seekingBoth ? both_ : firstOnly_;
    const THit hit = quillmend::Advance(plan, passes_, arrived.data(), arrived.size(), state_, whole);
    if (hit.end == npos) return;
    const std::size_t start = hit.end + 1 - plan.keys[hit.key].size();
    if (hit.key == 0) {
      firstAt_ = start;
    } else {
      secondAt_ = start;
    }
  }
}

void TFirstKeyScan::Scan(std::string_view arrived) { Advance(arrived, false); }

TKeyMatch TFirstKeyScan::Finish(std::string_view content) {
  Advance(content, true);
  if (firstAt_ != npos) return {0, firstAt_};
  if (secondAt_ != npos) return {1, secondAt_};
  return {-1, npos};
}

}  // namespace quillmend

// Each of the search's paths against a naive reference, on every instruction
// set this processor has (the portable one runs the fallback alone): contents
// made to pass the filter (near-misses with each byte changed, packed filter
// bytes, the keys' endings), keys planted at the very start and end, at every
// position around a block boundary, and around the place where the filter
// gives way to the fallback; the two-key scan whole and fed in pieces.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/search.h"
#include "tests/engine/search_reference.h"
#include "tests/support/signature_content.h"

namespace quillmend {
namespace {

using testing::ExactBuffer;
using testing::NaiveFind;
using testing::SignatureForm;
using testing::SignatureKey;

constexpr std::size_t npos = std::string_view::npos;

// Not namespace-scope strings: those of signature_content.cc may not be made yet.
const std::string& Key1() {
  static const std::string key = SignatureKey(SignatureForm::kRegister);
  return key;
}
const std::string& Key2() {
  static const std::string key = SignatureKey(SignatureForm::kStackFrame);
  return key;
}

std::vector<InstructionSet> InstructionSets() {
  std::vector<InstructionSet> sets;
  for (const InstructionSet set : {InstructionSet::kPortable, InstructionSet::kSse2, InstructionSet::kAvx2}) {
    if (Supported(set)) sets.push_back(set);
  }
  return sets;
}

const char* Name(InstructionSet set) {
  switch (set) {
    case InstructionSet::kAvx2: return "AVX2";
    case InstructionSet::kSse2: return "SSE2";
    case InstructionSet::kPortable: break;
  }
  return "portable";
}

std::string Repeated(const std::string& unit, std::size_t size) {
  std::string bytes;
  while (bytes.size() < size) bytes += unit;
  bytes.resize(size);
  return bytes;
}

// FindKey from a few starts and the scan whole and in pieces, against the reference.
void ExpectExact(const std::string& content, InstructionSet set, std::mt19937& random) {
  const ExactBuffer whole(content);
  for (const std::string* key : {&Key1(), &Key2()}) {
    const std::size_t first = NaiveFind(content, *key, 0);
    std::vector<std::size_t> froms = {0, content.size()};
    if (first != npos) froms.insert(froms.end(), {first, first + 1});
    for (const std::size_t from : froms) {
      ASSERT_EQ(FindKey(whole.View(), *key, from, set), NaiveFind(content, *key, from))
          << Name(set) << ", key length " << key->size() << ", from " << from;
    }
  }
  const std::size_t at1 = NaiveFind(content, Key1(), 0);
  const std::size_t at2 = NaiveFind(content, Key2(), 0);
  const KeyMatch expected = at1 != npos ? KeyMatch{0, at1} : at2 != npos ? KeyMatch{1, at2} : KeyMatch{-1, npos};
  const KeyMatch once = FirstKeyScan(Key1(), Key2(), set).Finish(whole.View());
  ASSERT_EQ(once.key, expected.key) << Name(set) << ", whole";
  ASSERT_EQ(once.offset, expected.offset) << Name(set) << ", whole";
  FirstKeyScan scan(Key1(), Key2(), set);
  for (std::size_t arrived = 0; arrived < content.size();) {
    arrived = std::min(content.size(), arrived + 1 + random() % 20000);
    scan.Scan(ExactBuffer(std::string_view(content).substr(0, arrived)).View());
  }
  const KeyMatch pieces = scan.Finish(whole.View());
  ASSERT_EQ(pieces.key, expected.key) << Name(set) << ", in pieces";
  ASSERT_EQ(pieces.offset, expected.offset) << Name(set) << ", in pieces";
}

struct Filler {
  const char* name;
  std::function<std::string(std::size_t)> make;
};

// Contents that pass the filters often, or all of them but one byte.
std::vector<Filler> Fillers() {
  std::vector<Filler> fillers = {
      {"code-like filler", [](std::size_t n) { return testing::CodeLikeFiller(n, 5); }},
      {"0F 84 55 repeated", [](std::size_t n) { return Repeated("\x0F\x84\x55", n); }},
      {"16 x 53, 16 x 84",
       [](std::size_t n) { return Repeated(std::string(16, '\x53') + std::string(16, '\x84'), n); }},
      {"6 x B4, 6 x 84", [](std::size_t n) { return Repeated(std::string(6, '\xB4') + std::string(6, '\x84'), n); }},
      {"zeros", [](std::size_t n) { return std::string(n, '\0'); }},
      {"the keys' bytes at random",
       [](std::size_t n) {
         std::mt19937 random(7);
         const std::string alphabet = Key1() + Key2();
         std::string bytes(n, '\0');
         for (char& c : bytes) c = alphabet[random() % alphabet.size()];
         return bytes;
       }},
  };
  // Each key with each one of its bytes changed, over and over, alone and
  // alternating with the other's: whatever bytes a filter compares, some of
  // these pass it at every repetition.
  for (const std::string* key : {&Key1(), &Key2()}) {
    for (std::size_t i = 0; i < key->size(); ++i) {
      std::string nearMiss = *key;
      nearMiss[i] = static_cast<char>(nearMiss[i] ^ 0x21);
      const std::string& other = key == &Key1() ? Key2() : Key1();
      std::string otherMiss = other;
      otherMiss[other.size() - 1 - i % other.size()] ^= 0x10;
      fillers.push_back({"a near-miss repeated", [nearMiss](std::size_t n) { return Repeated(nearMiss, n); }});
      fillers.push_back({"near-misses alternating",
                         [nearMiss, otherMiss](std::size_t n) { return Repeated(nearMiss + otherMiss, n); }});
    }
  }
  return fillers;
}

TEST(SearchPathsTest, AdversarialContentsWithKeysAnywhere) {
  std::mt19937 random(20261218);
  for (const InstructionSet set : InstructionSets()) {
    for (const Filler& filler : Fillers()) {
      const std::string base = filler.make(9000);
      // Where a key is planted: nowhere, the very start, across a block
      // boundary, the very end; and both keys, the second one first.
      struct Plant {
        const char* where;
        std::vector<std::pair<const std::string*, std::size_t>> keys;
      };
      const std::size_t boundary = 64 * (40 + random() % 60) + random() % 3 - 1;
      const std::vector<Plant> plants = {
          {"no key", {}},
          {"key 1 at the start", {{&Key1(), 0}}},
          {"key 2 across a block boundary", {{&Key2(), boundary - Key2().size() / 2}}},
          {"key 1 at the very end", {{&Key1(), base.size() - Key1().size()}}},
          {"key 2 at the very end", {{&Key2(), base.size() - Key2().size()}}},
          {"key 2, then key 1 later", {{&Key2(), 3000 + random() % 64}, {&Key1(), 7000 + random() % 64}}},
      };
      for (const Plant& plant : plants) {
        std::string content = base;
        for (const auto& [key, at] : plant.keys) content.replace(at, key->size(), *key);
        SCOPED_TRACE(std::string(filler.name) + ", " + plant.where);
        ExpectExact(content, set, random);
      }
    }
  }
}

// The key ending at every position of two consecutive blocks of the filter
// (256 positions each), in content that the filter passes over and in content
// where the fallback has taken over long before.
TEST(SearchPathsTest, KeyEndingAtEveryPositionOfTwoBlocks) {
  std::mt19937 random(3);
  std::string nearMiss = Key2();
  nearMiss[9] ^= 0x01;
  for (const InstructionSet set : InstructionSets()) {
    for (const std::string* key : {&Key1(), &Key2()}) {
      for (const bool fallback : {false, true}) {
        const std::string base = fallback ? Repeated(nearMiss, 6000) : testing::CodeLikeFiller(6000, 9);
        for (std::size_t end = 4096; end < 4096 + 2 * 256; ++end) {
          std::string content = base;
          content.replace(end + 1 - key->size(), key->size(), *key);
          const ExactBuffer buffer(content);
          const std::size_t expected = NaiveFind(content, *key, 0);
          ASSERT_EQ(FindKey(buffer.View(), *key, 0, set), expected)
              << Name(set) << ", key length " << key->size() << (fallback ? ", fallback" : ", filter") << ", end "
              << end;
          const KeyMatch match = FirstKeyScan(Key1(), Key2(), set).Finish(buffer.View());
          ASSERT_EQ(match.offset, std::min(NaiveFind(content, Key1(), 0), NaiveFind(content, Key2(), 0)))
              << Name(set) << ", key length " << key->size() << (fallback ? ", fallback" : ", filter") << ", end "
              << end;
        }
      }
    }
  }
}

// The filter lets exactly kFilterTrial - 1, kFilterTrial or kFilterTrial + 1
// positions through, close together, and a key ends just before, at or after
// the place where it gives way to the fallback, or far after it.
TEST(SearchPathsTest, KeysAroundTheSwitchToTheFallback) {
  std::mt19937 random(11);
  const std::string_view both[] = {Key1(), Key2()};
  const search::Plan plan = search::MakePlan(both, 2);
  // A unit that passes the scan's filter once at its end, and no key.
  std::string passUnit(40, '\x90');
  static_assert(40 < search::kPositionsPerCandidate);
  for (const search::Probe& probe : plan.probes) {
    passUnit[passUnit.size() - 1 + probe.offset] = static_cast<char>(probe.byte);
  }
  for (const InstructionSet set : InstructionSets()) {
    for (const std::size_t passes : {search::kFilterTrial - 1, search::kFilterTrial, search::kFilterTrial + 1}) {
      std::string base = std::string(256, '\x90') + Repeated(passUnit, passes * passUnit.size());
      const std::size_t switchAt = base.size();  // one past the last position let through
      base += std::string(20000, '\x90');
      for (const std::size_t end : {switchAt - 2, switchAt - 1, switchAt, switchAt + 1, switchAt + 31, switchAt + 64,
                                    switchAt + 65, switchAt + 130, base.size() - 1}) {
        for (const std::string* key : {&Key1(), &Key2()}) {
          std::string content = base;
          content.replace(end + 1 - key->size(), key->size(), *key);
          SCOPED_TRACE(std::to_string(passes) + " let through, key of length " + std::to_string(key->size()) +
                       " ending at " + std::to_string(end) + " (switch at " + std::to_string(switchAt) + ")");
          ExpectExact(content, set, random);
        }
      }
    }
  }
}

// Short, periodic and long keys, where many positions pass the filter and
// the fallback's skips are short, still give exact answers.
TEST(SearchPathsTest, ShortPeriodicAndLongKeys) {
  const std::string keys[] = {std::string("\x55\x8B\x00\x55", 4),
                              std::string(33, '\x00') + "\x01",
                              "\x84",
                              "\x84\x0F",
                              std::string(40, '\x0F') + "\x0F\x84",
                              Repeated("\x8B\x45\xFC", 21),
                              Repeated("\x53\x0F\x84", 300)};
  std::mt19937 random(5);
  for (const InstructionSet set : InstructionSets()) {
    for (const std::string& key : keys) {
      const std::string alphabet = key.substr(0, 64) + '\x90';
      for (int round = 0; round < 6; ++round) {
        std::string content(5000 + random() % 3000, '\0');
        for (char& c : content) c = alphabet[random() % alphabet.size()];
        // Mostly the key but for its last byte, so that many positions pass.
        if (round % 2 == 0) content = Repeated(key.substr(0, key.size() - 1) + '\x90', content.size());
        if (round >= 2) content.replace(content.size() - key.size() - round, key.size(), key);
        const ExactBuffer buffer(content);
        for (const std::size_t from : {std::size_t{0}, content.size() / 2, content.size() - key.size()}) {
          ASSERT_EQ(FindKey(buffer.View(), key, from, set), NaiveFind(content, key, from))
              << Name(set) << ", key length " << key.size() << ", round " << round << ", from " << from;
        }
      }
    }
  }
}

// The filter keeps going over code, where it lets few positions through, and
// gives way to the fallback where it lets through many, so that the tests
// above reach both.
TEST(SearchPathsTest, FilterGivesWayOnlyWhereItStopsPaying) {
  const std::string_view both[] = {Key1(), Key2()};
  std::string nearMiss = Key2();
  nearMiss[9] ^= 0x01;
  const struct {
    const char* name;
    std::string content;
    bool staysOn;
    std::size_t fewestKeys;  // the scan's filter bytes pass where key 2's alone do not
  } cases[] = {
      {"code-like filler", testing::CodeLikeFiller(1 << 20, 3), true, 1},
      {"zeros", std::string(1 << 20, '\0'), true, 1},
      {"a near-miss of key 2 repeated", Repeated(nearMiss, 9000), false, 1},
      {"6 x B4, 6 x 84", Repeated(std::string(6, '\xB4') + std::string(6, '\x84'), 9000), false, 2},
  };
  for (const InstructionSet set : InstructionSets()) {
    const search::FilterPass filter = set == InstructionSet::kAvx2   ? search::Avx2Filter()
                                      : set == InstructionSet::kSse2 ? search::Sse2Filter()
                                                                     : nullptr;
    if (filter == nullptr) continue;
    for (const auto& c : cases) {
      for (std::size_t count = c.fewestKeys; count <= 2; ++count) {
        const search::Plan plan = search::MakePlan(count == 1 ? &both[1] : both, count);
        search::ScanState state;
        state.next = state.start = plan.lookBack;
        const search::Hit hit = filter(plan, c.content.data(), c.content.size(), state);
        EXPECT_EQ(hit.end, npos) << Name(set) << ", " << c.name << ", " << count << " key(s)";
        EXPECT_EQ(state.filterOn, c.staysOn) << Name(set) << ", " << c.name << ", " << count << " key(s)";
        if (!c.staysOn) {
          EXPECT_LT(state.next, 2 * search::kFilterTrial * nearMiss.size()) << Name(set) << ", " << c.name;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quillmend

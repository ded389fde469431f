// FindKey against a naive reference: on random content rich in near-matches,
// on adversarial content, with keys at every offset of short contents, and
// from every start offset. Buffers are heap blocks of exactly their size, so
// AddressSanitizer sees any read past them. The filter's own paths and block
// edges are search_paths_test.cc's.

#include "engine/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/engine/search_reference.h"
#include "tests/support/signature_content.h"

namespace quillmend {
namespace {

using testing::ExactBuffer;
using testing::NaiveFind;
using testing::SignatureForm;
using testing::SignatureKey;

constexpr std::size_t npos = std::string_view::npos;

// Every start offset up to one past the end agrees with the reference.
void ExpectAgreesEverywhere(const std::string& content, const std::string& key) {
  const ExactBuffer buffer(content);
  for (std::size_t from = 0; from <= content.size() + 1; ++from) {
    const std::size_t expected = NaiveFind(buffer.View(), key, from);
    const std::size_t got = FindKey(buffer.View(), key, from);
    if (got != expected) {
      ADD_FAILURE() << "size " << content.size() << ", key length " << key.size() << ", from " << from << ": found "
                    << got << ", expected " << expected;
      return;
    }
  }
}

std::vector<std::string> Keys() {
  return {SignatureKey(SignatureForm::kRegister), SignatureKey(SignatureForm::kStackFrame), "\x53",
          std::string("\x00\x84", 2),
          // First byte equals last byte: every position of uniform content is a candidate.
          std::string("\x55\x8B\x00\x55", 4), std::string(33, '\x00') + "\x01"};
}

TEST(FindKeyTest, RandomContentRichInNearMatches) {
  std::mt19937 random(20261218);
  for (const std::string& key : Keys()) {
    // Content drawn from the key's own bytes plus one other makes partial matches common.
    std::string alphabet = key + '\x90';
    for (std::size_t size : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 47u, 48u, 63u, 64u, 65u, 100u, 257u, 1000u}) {
      for (int round = 0; round < 8; ++round) {
        std::string content(size, '\0');
        for (char& c : content) c = alphabet[random() % alphabet.size()];
        // Plant whole keys now and then, also overlapping the end.
        if (size >= key.size() && round % 2 == 1) {
          const std::size_t at = random() % (size - key.size() + 1);
          content.replace(at, key.size(), key);
        }
        SCOPED_TRACE("key length " + std::to_string(key.size()) + ", size " + std::to_string(size) + ", round " +
                     std::to_string(round));
        ExpectAgreesEverywhere(content, key);
      }
    }
  }
}

// The key at each offset of every content up to 70 bytes longer than itself,
// the very first and last included. Contents this short are shorter than one
// of the filter's blocks: the fallback searches them alone.
TEST(FindKeyTest, KeyAtEveryOffsetOfShortContents) {
  for (SignatureForm form : {SignatureForm::kRegister, SignatureForm::kStackFrame}) {
    const std::string key = SignatureKey(form);
    for (std::size_t size = key.size(); size <= key.size() + 70; ++size) {
      for (std::size_t at = 0; at + key.size() <= size; ++at) {
        std::string content(size, '\x90');
        content.replace(at, key.size(), key);
        const ExactBuffer buffer(content);
        SCOPED_TRACE("key length " + std::to_string(key.size()) + ", size " + std::to_string(size) + ", at " +
                     std::to_string(at));
        ASSERT_EQ(FindKey(buffer.View(), key), at);
        ASSERT_EQ(FindKey(buffer.View(), key, at), at);
        ASSERT_EQ(FindKey(buffer.View(), key, at + 1), npos);
      }
    }
  }
}

TEST(FindKeyTest, AdversarialContent) {
  const std::string key = SignatureKey(SignatureForm::kRegister);
  const std::string head16 = key.substr(0, 16);
  std::string prefixes;
  while (prefixes.size() < 1500) prefixes += head16;
  // A key whose last byte is missing, over and over: candidates by first byte that all fail late.
  std::string almost;
  while (almost.size() < 1500) almost += key.substr(0, key.size() - 1) + '\x85';
  struct Case {
    const char* name;
    std::string content;
  } const cases[] = {
      {"the key's first 16 bytes repeated", prefixes},
      {"the key's first 16 bytes repeated, the key at the end", prefixes + key},
      {"the key's first byte throughout", std::string(1500, key.front())},
      {"the key's first byte throughout, the key at the end", std::string(1500, key.front()) + key},
      {"zeros throughout", std::string(1500, '\0')},
      {"zeros throughout, the key after", std::string(1500, '\0') + key + std::string(5, '\0')},
      {"the key but its last byte, repeated", almost},
      {"the key but its last byte, repeated, then the key", almost + key},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectAgreesEverywhere(c.content, key);
  }
}

// The first key in table order: the first one's first occurrence if it has
// one, else the second one's.
KeyMatch NaiveFirstKey(std::string_view content, std::string_view first, std::string_view second) {
  const std::size_t at = NaiveFind(content, first, 0);
  if (at != npos) return {0, at};
  const std::size_t second_at = NaiveFind(content, second, 0);
  return second_at != npos ? KeyMatch{1, second_at} : KeyMatch{-1, npos};
}

// Both keys planted at random, one of them, or neither, in content rich in
// their own bytes or in candidates; the scan fed in pieces of random sizes, each piece in a
// buffer of exactly the length arrived so far, must give what one call gives
// and what the reference gives.
TEST(FindKeyTest, FirstKeyInTableOrderWholeAndInPieces) {
  const std::string first = SignatureKey(SignatureForm::kRegister);
  const std::string second = SignatureKey(SignatureForm::kStackFrame);
  // The keys' own bytes, and their common ending (the anchor) over and over.
  const std::string alphabets[] = {first + second + '\x90', "\x0F\x84\x0F\x84\x53\x55"};
  std::mt19937 random(42);
  for (std::size_t size : {0u, 1u, 2u, 16u, 17u, 23u, 24u, 25u, 33u, 40u, 63u, 64u, 65u, 97u, 200u, 1000u, 5000u}) {
    for (int round = 0; round < 24; ++round) {
      const std::string& alphabet = alphabets[round / 4 % 2];
      std::string content(size, '\0');
      for (char& c : content) c = alphabet[random() % alphabet.size()];
      const auto plant = [&](const std::string& key) {
        if (size >= key.size()) content.replace(random() % (size - key.size() + 1), key.size(), key);
      };
      if (round % 4 == 1 || round % 4 == 3) plant(second);
      if (round % 4 == 1) plant(second);  // two of them: the first must be kept
      if (round % 4 == 2) plant(first);
      if (round % 4 == 2 || round % 4 == 3) plant(first);
      SCOPED_TRACE("size " + std::to_string(size) + ", round " + std::to_string(round));

      const KeyMatch expected = NaiveFirstKey(content, first, second);
      const ExactBuffer whole(content);
      const KeyMatch once = FirstKeyScan(first, second).Finish(whole.View());
      EXPECT_EQ(once.key, expected.key);
      EXPECT_EQ(once.offset, expected.offset);

      FirstKeyScan scan(first, second);
      for (std::size_t arrived = 0; arrived < size;) {
        arrived = std::min(size, arrived + 1 + random() % 80);
        const ExactBuffer prefix(content.substr(0, arrived));
        scan.Scan(prefix.View());
      }
      const KeyMatch pieces = scan.Finish(whole.View());
      EXPECT_EQ(pieces.key, expected.key);
      EXPECT_EQ(pieces.offset, expected.offset);
    }
  }
}

TEST(FindKeyTest, KeysForOneScanMustEndAlike) {
  EXPECT_THROW(FirstKeyScan("ab\x0F\x84", "cd\x0F\x85"), std::invalid_argument);
  EXPECT_THROW(FirstKeyScan("\x84", "cd\x84"), std::invalid_argument);
}

TEST(FindKeyTest, EmptyContentAndEmptyKey) {
  const ExactBuffer empty(std::string{});
  EXPECT_EQ(FindKey(empty.View(), "\x53"), npos);
  EXPECT_EQ(FindKey(empty.View(), ""), 0u);
  const ExactBuffer some(std::string("abc"));
  EXPECT_EQ(FindKey(some.View(), "", 3), 3u);
  EXPECT_EQ(FindKey(some.View(), "", 4), npos);
  EXPECT_EQ(FindKey(some.View(), "abcd"), npos);
}

}  // namespace
}  // namespace quillmend

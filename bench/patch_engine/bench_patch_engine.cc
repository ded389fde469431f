// The patch engine against its floors, in one run. It judges the two figures
// docs/performance.md promises and reports the rest as ratios:
//   (a) PatchFile against its I/O floor, the same job without the search:
//       the same calls of the tool's file system (the file read in the same
//       pieces, a temporary written whole and flushed, the file moved to its
//       backup name and the temporary into its place): promised at most 1.05
//       times it. The same I/O in plain system calls is shown beside it: it
//       leaves out the Windows-name lookups that the file system makes off
//       Windows (each name's folders listed to match letter case), which the
//       tool under Windows never makes;
//   (b) FindKey and the two-key scan against the one-core read ceiling (the
//       faster of a plain SSE2 and a plain AVX2 pass over the same buffer) and
//       against glibc's memmem, on real code and crafted contents: reported;
//       what the search costs a user is in (a);
//   (c) the peak memory of a fresh process that patches one file: promised at
//       most the file's size + 16 MiB.
// Sizes 5 MiB and 256 MiB. Real code is the code sections of the i386 DLLs on
// this machine (real_code.h). Each round runs every contender once, in an
// order that turns each round, and gives one ratio per contender; the
// figures are the medians of the rounds. Every file lives in a folder under
// /tmp that is removed at the end.

#include <fcntl.h>
#include <immintrin.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/patch_engine/real_code.h"
#include "engine/patch_engine.h"
#include "engine/search.h"
#include "tests/support/signature_content.h"

namespace {

using quillmend::testing::SignatureBytes;
using quillmend::testing::SignatureForm;
using quillmend::testing::SignatureKey;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1 << 20;
constexpr std::size_t kSizes[] = {5 * kMiB, 256 * kMiB};
constexpr double kPatchTarget = 1.05;

constexpr int kMissedTarget = 1;
constexpr int kUsageError = 2;
constexpr int kFailure = 3;

const char kUsage[] =
    "usage: bench_patch_engine [--sse2] [patch] [search] [memory]\n"
    "       bench_patch_engine --help\n"
    "\n"
    "Measures the patch engine on this machine and judges what docs/performance.md promises:\n"
    "  patch   PatchFile against its I/O floor (the same file system calls without the search),\n"
    "          at 5 MiB and 256 MiB; promised: at most 1.05 times the floor\n"
    "  search  FindKey and the two-key scan against the one-core read ceiling and against glibc's\n"
    "          memmem, on real i386 code and on crafted contents, at 5 MiB and 256 MiB; reported,\n"
    "          not judged (what the search costs a user is in the patch part)\n"
    "  memory  the peak memory of a fresh process that patches one file; promised: at most the\n"
    "          file's size + 16 MiB\n"
    "No part named: all three. How long they take depends on the machine's disk and memory\n"
    "(docs/performance.md has a run's times); each part prints its own time as it ends.\n"
    "--sse2: the search part with the SSE2 filter, as on a processor without AVX2.\n"
    "\n"
    "Exit status: 0 when every promise is kept, 1 when one is not, 2 for a wrong argument,\n"
    "3 when a measurement could not be made.\n";

int missed = 0;
// The search's instruction set: the best one unless --sse2.
quillmend::InstructionSet searchSet = quillmend::BestInstructionSet();

double Seconds(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void Check(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

// "meets" or "MISSES" for a promised figure, counting the misses.
const char* Judge(bool met) {
  if (!met) ++missed;
  return met ? "meets" : "MISSES";
}

void WriteWhole(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  Check(static_cast<bool>(out), "cannot write " + name);
}

// Real code without either key, so that a key planted in it is the only one.
std::string CodeWithoutKeys(std::size_t size) {
  std::string code = quillmend::bench::RealCode(size);
  for (const SignatureForm form : {SignatureForm::kRegister, SignatureForm::kStackFrame}) {
    const std::string key = SignatureKey(form);
    for (std::size_t at = code.find(key); at != std::string::npos; at = code.find(key, at + 1)) {
      code[at + key.size() - 1] = '\x85';
    }
  }
  return code;
}

// ---------------------------------------------------------------------------
// (a) PatchFile against its I/O floor

// PatchFile without the search: the same file system calls, the file read in
// the same pieces, one byte changed, a temporary written whole and flushed,
// and the file and the temporary moved by the tool's own ReplaceFile.
void Floor(const std::string& target) {
  quillmend::FileSystem& fs = quillmend::NativeFileSystem();
  Check(fs.Exists(target), "no " + target);
  quillmend::Content content = quillmend::ReadFileToString(target, fs);
  content[content.size() / 2] ^= 1;
  const std::string temporary = target + ".patch.tmp";
  quillmend::WriteStringToFile(temporary, content, fs);
  quillmend::ReplaceFile(temporary, target, target + ".org", fs);
}

// The same I/O in plain system calls, names taken as they are.
constexpr std::size_t kReadPiece = 1 << 18;

void SystemCallFloor(const std::string& target) {
  const int in = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  Check(in >= 0, "cannot open " + target);
  struct stat info;
  Check(::fstat(in, &info) == 0, "cannot stat " + target);
  const auto size = static_cast<std::size_t>(info.st_size);
  std::unique_ptr<char[]> buffer(new char[size]);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(in, buffer.get() + done, std::min(size - done, kReadPiece));
    Check(n > 0, "cannot read " + target);
    done += static_cast<std::size_t>(n);
  }
  ::close(in);
  const std::string temporary = target + ".patch.tmp";
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  Check(out >= 0, "cannot create " + temporary);
  done = 0;
  while (done < size) {
    const ssize_t n = ::write(out, buffer.get() + done, size - done);
    Check(n > 0, "cannot write " + temporary);
    done += static_cast<std::size_t>(n);
  }
  Check(::fsync(out) == 0 && ::close(out) == 0, "cannot flush " + temporary);
  Check(::rename(target.c_str(), (target + ".org").c_str()) == 0 && ::rename(temporary.c_str(), target.c_str()) == 0,
        "cannot rename " + target);
}

// Puts the unpatched file back after a patch.
void Unpatch(const std::string& target) {
  std::filesystem::remove(target);
  std::filesystem::rename(target + ".org", target);
}

// Real code with the stack-frame signature 4 KiB before its end: both keys are
// searched for over nearly the whole file.
std::string PatchableFile(std::size_t size) {
  std::string content = CodeWithoutKeys(size);
  const std::string signature = SignatureBytes(SignatureForm::kStackFrame);
  content.replace(size - 4096, signature.size(), signature);
  return content;
}

void PatchFileAgainstFloor(const std::string& folder) {
  std::printf(
      "(a) PatchFile against its I/O floor (the same file system calls: read, write a temporary, fsync, two "
      "renames; no search), real code\n"
      "    each line: the medians of PatchFile's and the floor's times, and of PatchFile's time over the floor's\n"
      "    in each round (with its quartiles); the second line the same against the floor in plain system calls\n");
  std::fflush(stdout);
  for (const std::size_t size : kSizes) {
    const std::string target = folder + "/Controls-" + std::to_string(size / kMiB) + ".dcu";
    WriteWhole(target, PatchableFile(size));
    const int rounds = size > 64 * kMiB ? 31 : 201;
    // PatchFile, the floor, the floor in plain system calls; each leaves the file patched.
    const std::function<void()> contenders[] = {
        [&] { Check(quillmend::PatchFile(target, quillmend::NativeFileSystem()), "nothing patched"); },
        [&] { Floor(target); },
        [&] { SystemCallFloor(target); },
    };
    constexpr std::size_t kCount = std::size(contenders);
    std::vector<double> times[kCount];
    std::vector<double> ratios[kCount];
    SystemCallFloor(target);  // warms the cache for all
    Unpatch(target);
    for (int round = 0; round < rounds; ++round) {
      for (std::size_t i = 0; i < kCount; ++i) {
        const std::size_t which = (i + static_cast<std::size_t>(round)) % kCount;
        times[which].push_back(Seconds(contenders[which]));
        Unpatch(target);
      }
      // PatchFile's time to each floor's in this round.
      for (std::size_t i = 1; i < kCount; ++i) ratios[i].push_back(times[0].back() / times[i].back());
    }
    for (std::size_t i = 1; i < kCount; ++i) std::sort(ratios[i].begin(), ratios[i].end());
    const double ratio = Median(ratios[1]);
    const auto quartiles = [](const std::vector<double>& r) {
      return std::make_pair(r[r.size() / 4], r[r.size() * 3 / 4]);
    };
    std::printf(
        "    %4zu MiB: PatchFile %7.2f ms, floor %7.2f ms; ratio %.3f (quartiles %.3f-%.3f, %d rounds), "
        "promised <= %.2f: %s\n",
        size / kMiB, Median(times[0]) * 1e3, Median(times[1]) * 1e3, ratio, quartiles(ratios[1]).first,
        quartiles(ratios[1]).second, rounds, kPatchTarget, Judge(ratio <= kPatchTarget));
    std::printf("              floor in plain system calls %7.2f ms; PatchFile to it %.3f (quartiles %.3f-%.3f)\n",
                Median(times[2]) * 1e3, Median(ratios[2]), quartiles(ratios[2]).first, quartiles(ratios[2]).second);
    std::fflush(stdout);
    std::filesystem::remove(target);
  }
}

// ---------------------------------------------------------------------------
// (b) the search against the read ceiling

volatile unsigned readSink;

// Plain passes that read every byte once and keep nothing but an OR of them.
__attribute__((noinline)) unsigned ReadSse2(const char* bytes, std::size_t size) {
  __m128i a = _mm_setzero_si128(), b = a, c = a, d = a;
  std::size_t at = 0;
  for (; size - at >= 64; at += 64) {
    a = _mm_or_si128(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at)));
    b = _mm_or_si128(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 16)));
    c = _mm_or_si128(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 32)));
    d = _mm_or_si128(d, _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + 48)));
  }
  unsigned rest = 0;
  for (; at < size; ++at) rest |= static_cast<unsigned char>(bytes[at]);
  return static_cast<unsigned>(_mm_cvtsi128_si32(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) | rest;
}

__attribute__((noinline, target("avx2"))) unsigned ReadAvx2(const char* bytes, std::size_t size) {
  __m256i a = _mm256_setzero_si256(), b = a, c = a, d = a;
  std::size_t at = 0;
  for (; size - at >= 128; at += 128) {
    a = _mm256_or_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at)));
    b = _mm256_or_si256(b, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 32)));
    c = _mm256_or_si256(c, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 64)));
    d = _mm256_or_si256(d, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + 96)));
  }
  unsigned rest = 0;
  for (; at < size; ++at) rest |= static_cast<unsigned char>(bytes[at]);
  const __m256i all = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
  return static_cast<unsigned>(_mm256_extract_epi32(all, 0)) | rest;
}

struct BenchContent {
  const char* name;
  bool adversarial;       // crafted, not real code
  SignatureForm planted;  // the key at the very end, which FindKey and memmem look for
  std::function<std::string(std::size_t)> make;
};

std::string Repeated(const std::string& unit, std::size_t size) {
  std::string bytes;
  bytes.reserve(size + unit.size());
  while (bytes.size() < size) bytes += unit;
  bytes.resize(size);
  return bytes;
}

std::string Key(SignatureForm form) { return SignatureKey(form); }

// The key with its middle byte changed.
std::string NearMiss(SignatureForm form) {
  std::string key = Key(form);
  key[key.size() / 2] ^= 0x40;
  return key;
}

const std::vector<BenchContent>& Contents() {
  const SignatureForm k1 = SignatureForm::kRegister;
  const SignatureForm k2 = SignatureForm::kStackFrame;
  static const std::vector<BenchContent> contents = {
      {"real code", false, k1, CodeWithoutKeys},
      {"real code", false, k2, CodeWithoutKeys},
      {"0F 84 55 repeated", true, k2, [](std::size_t n) { return Repeated("\x0F\x84\x55", n); }},
      {"0F 84 53 repeated", true, k1, [](std::size_t n) { return Repeated("\x0F\x84\x53", n); }},
      {"16 x 53, 16 x 84, repeated", true, k1,
       [](std::size_t n) { return Repeated(std::string(16, '\x53') + std::string(16, '\x84'), n); }},
      {"23 x 55, 23 x 84, repeated", true, k2,
       [](std::size_t n) { return Repeated(std::string(23, '\x55') + std::string(23, '\x84'), n); }},
      {"key 1, middle byte changed, repeated", true, k1, [=](std::size_t n) { return Repeated(NearMiss(k1), n); }},
      {"key 2, middle byte changed, repeated", true, k2, [=](std::size_t n) { return Repeated(NearMiss(k2), n); }},
      {"both near-misses alternating", true, k1,
       [=](std::size_t n) { return Repeated(NearMiss(k1) + NearMiss(k2), n); }},
      {"both near-misses alternating", true, k2,
       [=](std::size_t n) { return Repeated(NearMiss(k2) + NearMiss(k1), n); }},
      {"zeros", true, k1, [](std::size_t n) { return std::string(n, '\0'); }},
      {"01 00 00 00 repeated", true, k2, [](std::size_t n) { return Repeated(std::string("\x01\x00\x00\x00", 4), n); }},
      {"random bytes", true, k1,
       [](std::size_t n) {
         std::string bytes(n, '\0');
         std::mt19937 random(12);
         for (char& c : bytes) c = static_cast<char>(random());
         return bytes;
       }},
      {"key 1's first 16 bytes repeated", true, k1, [=](std::size_t n) { return Repeated(Key(k1).substr(0, 16), n); }},
      {"key 1's first byte throughout", true, k1, [](std::size_t n) { return std::string(n, '\x53'); }},
      // The two bytes the scan filters on first (B4 and 84, six apart), so
      // that it lets every other position through.
      {"6 x B4, 6 x 84, repeated", true, k2,
       [](std::size_t n) { return Repeated(std::string(6, '\xB4') + std::string(6, '\x84'), n); }},
      // Code where the first filter passes now and then and the second is
      // not yet taken: near-misses of both keys every 600 bytes.
      {"real code, near-misses every 600 bytes", true, k1,
       [=](std::size_t n) {
         std::string code = CodeWithoutKeys(n);
         for (std::size_t at = 0; at + 600 <= n; at += 600) {
           code.replace(at, 17, NearMiss(k1));
           code.replace(at + 300, 24, NearMiss(k2));
         }
         return code;
       }},
  };
  return contents;
}

struct SearchFigures {
  double ceiling;  // GB/s
  double findKey;  // ratios to the ceiling
  double scan;
  double memmem;           // for the planted key
  double findKeyToMemmem;  // memmem's time over FindKey's: above 1, FindKey is faster
  double scanToMemmems;    // memmem's times for both keys, together, over the scan's: likewise
};

SearchFigures MeasureSearch(const std::string& bytes, const std::string& key, int rounds) {
  const std::string_view view(bytes);
  const std::size_t expected = bytes.size() - key.size();
  const int expectedKey = key == Key(SignatureForm::kRegister) ? 0 : 1;
  const std::string key1 = Key(SignatureForm::kRegister);
  const std::string key2 = Key(SignatureForm::kStackFrame);
  const std::string& other = expectedKey == 0 ? key2 : key1;
  // Several passes per timing at the small size, where one takes a fraction of a millisecond.
  const int passes = bytes.size() < 64 * kMiB ? 8 : 1;
  const auto timed = [&](const std::function<void()>& pass) {
    return Seconds([&] {
      for (int i = 0; i < passes; ++i) pass();
    });
  };
  const std::vector<std::function<double()>> contenders = {
      [&] {
        return std::min(timed([&] { readSink = ReadSse2(bytes.data(), bytes.size()); }),
                        timed([&] { readSink = ReadAvx2(bytes.data(), bytes.size()); }));
      },
      [&] {
        return timed([&] { Check(quillmend::FindKey(view, key, 0, searchSet) == expected, "FindKey: wrong offset"); });
      },
      [&] {
        return timed([&] {
          const quillmend::KeyMatch match = quillmend::FirstKeyScan(key1, key2, searchSet).Finish(view);
          Check(match.key == expectedKey && match.offset == expected, "the scan: wrong answer");
        });
      },
      [&] {
        return timed([&] {
          const void* at = ::memmem(bytes.data(), bytes.size(), key.data(), key.size());
          Check(at == bytes.data() + expected, "memmem: wrong offset");
        });
      },
      // The other key occurs nowhere: memmem looks through the whole content for it.
      [&] {
        return timed([&] {
          Check(::memmem(bytes.data(), bytes.size(), other.data(), other.size()) == nullptr, "memmem: wrong offset");
        });
      },
  };
  std::vector<double> ceiling;
  std::vector<double> ratios[5];
  for (int round = 0; round < rounds; ++round) {
    double times[5];
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      const std::size_t which = (i + static_cast<std::size_t>(round)) % contenders.size();
      times[which] = contenders[which]();
    }
    ceiling.push_back(static_cast<double>(bytes.size()) * passes / times[0] / 1e9);
    for (int i = 0; i < 3; ++i) ratios[i].push_back(times[0] / times[i + 1]);
    ratios[3].push_back(times[3] / times[1]);
    ratios[4].push_back((times[3] + times[4]) / times[2]);
  }
  return {Median(ceiling),   Median(ratios[0]), Median(ratios[1]),
          Median(ratios[2]), Median(ratios[3]), Median(ratios[4])};
}

void SearchAgainstReadCeiling() {
  std::printf("(b) FindKey and the two-key scan against the one-core read ceiling and glibc's memmem\n");
  std::printf("    search: %s filter; the key at the very end of each content\n",
              searchSet == quillmend::InstructionSet::kAvx2 ? "AVX2" : "SSE2");
  std::printf(
      "    columns: ceiling = a plain read pass, GB/s; FindKey, scan, memmem = their speed as a fraction of it\n"
      "    (memmem for the key planted); vs memmem = memmem's time over FindKey's, and memmem's times for both\n"
      "    keys over the scan's (above 1: faster than memmem). Reported, not judged.\n");
  for (const std::size_t size : kSizes) {
    const int rounds = size > 64 * kMiB ? 5 : 21;
    std::printf("    %zu MiB, medians of %d rounds\n", size / kMiB, rounds);
    std::printf("      %-40s %3s %10s %7s %7s %7s  %s\n", "content", "key", "ceiling", "FindKey", "scan", "memmem",
                "vs memmem");
    double worst[2][2] = {{1e9, 1e9}, {1e9, 1e9}};  // [real code, all][FindKey, scan]
    for (const BenchContent& c : Contents()) {
      const std::string key = Key(c.planted);
      std::string bytes = c.make(size);
      bytes.replace(size - key.size(), key.size(), key);
      const SearchFigures f = MeasureSearch(bytes, key, rounds);
      std::printf("      %-40s %3d %5.1f GB/s %7.3f %7.3f %7.3f  %6.2f %6.2f\n", c.name,
                  c.planted == SignatureForm::kRegister ? 1 : 2, f.ceiling, f.findKey, f.scan, f.memmem,
                  f.findKeyToMemmem, f.scanToMemmems);
      std::fflush(stdout);
      if (!c.adversarial) {
        worst[0][0] = std::min(worst[0][0], f.findKey);
        worst[0][1] = std::min(worst[0][1], f.scan);
      }
      worst[1][0] = std::min(worst[1][0], f.findKeyToMemmem);
      worst[1][1] = std::min(worst[1][1], f.scanToMemmems);
    }
    std::printf("      lowest on real code: FindKey %.3f, scan %.3f; lowest against memmem: FindKey %.2f, scan %.2f\n",
                worst[0][0], worst[0][1], worst[1][0], worst[1][1]);
  }
}

// ---------------------------------------------------------------------------
// (c) peak memory

// The child's side: patch one file and report the peak resident size in bytes.
int PatchAndReportPeak(const char* file) {
  quillmend::PatchFile(file, quillmend::NativeFileSystem());
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      std::printf("%lld\n", std::stoll(line.substr(6)) * 1024);
      return 0;
    }
  }
  return 1;
}

long long PeakOfChild(const std::string& file) {
  int pipeEnds[2];
  Check(::pipe(pipeEnds) == 0, "pipe");
  const pid_t child = ::fork();
  Check(child >= 0, "fork");
  if (child == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    ::execl("/proc/self/exe", "bench_patch_engine", "--patch-and-report-peak", file.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  std::string out;
  char buffer[64];
  ssize_t n;
  while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.empty(), "the measuring process failed");
  return std::stoll(out);
}

void PeakMemory(const std::string& folder) {
  std::printf("(c) peak resident memory of a fresh process patching one file (VmHWM), against the file + 16 MiB\n");
  std::fflush(stdout);
  for (const std::size_t size : kSizes) {
    const std::string target = folder + "/vcl-" + std::to_string(size / kMiB) + ".lib";
    WriteWhole(target, PatchableFile(size));
    const long long peak = PeakOfChild(target);
    const double budget = static_cast<double>(size + 16 * kMiB);
    const double ratio = static_cast<double>(peak) / budget;
    std::printf("    %4zu MiB: peak %7.1f MiB, file + 16 MiB = %7.1f MiB, ratio %.3f, promised <= 1: %s\n", size / kMiB,
                static_cast<double>(peak) / kMiB, budget / kMiB, ratio, Judge(ratio <= 1));
    Unpatch(target);
    std::filesystem::remove(target);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--patch-and-report-peak") return PatchAndReportPeak(argv[2]);
  const std::string parts[] = {"patch", "search", "memory"};
  std::vector<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--sse2") {
      searchSet = quillmend::InstructionSet::kSse2;
      continue;
    }
    if (std::find(std::begin(parts), std::end(parts), arg) == std::end(parts)) {
      std::fprintf(stderr, "bench_patch_engine: unknown argument \"%s\"\n%s", argv[i], kUsage);
      return kUsageError;
    }
    wanted.push_back(arg);
  }
  const auto runs = [&](const std::string& part) {
    return wanted.empty() || std::find(wanted.begin(), wanted.end(), part) != wanted.end();
  };
  std::printf(
      "bench_patch_engine: the patch engine against its floors, judging what docs/performance.md promises\n"
      "(--help explains each part); each part prints its rows as they are measured and its time at its end:\n"
      "how long they take depends on this machine's disk and memory (docs/performance.md has a run's times)\n");
  std::fflush(stdout);

  char pattern[] = "/tmp/quillmend-bench-XXXXXX";
  const char* folder = ::mkdtemp(pattern);
  if (folder == nullptr) {
    std::perror("mkdtemp");
    return kFailure;
  }
  int result = 0;
  const auto started = Clock::now();
  const auto timedPart = [&](const std::string& part, const std::function<void()>& measure) {
    if (!runs(part)) return;
    const double seconds = Seconds(measure);
    std::printf("    (%s: %.0f s)\n", part.c_str(), seconds);
    std::fflush(stdout);
  };
  try {
    timedPart("patch", [&] { PatchFileAgainstFloor(folder); });
    timedPart("search", SearchAgainstReadCeiling);
    timedPart("memory", [&] { PeakMemory(folder); });
    std::printf("%s, in %.0f s\n",
                missed == 0 ? "every promise kept" : (std::to_string(missed) + " promise(s) not kept").c_str(),
                std::chrono::duration<double>(Clock::now() - started).count());
    result = missed == 0 ? 0 : kMissedTarget;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_patch_engine: %s\n", e.what());
    result = kFailure;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return result;
}

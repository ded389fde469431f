// The patch engine against its floors, in one run:
//   (a) PatchFile against reading the file whole, writing it whole and fsync;
//   (b) FindKey against glibc's memmem, on typical and adversarial content;
//   (c) the peak memory of a fresh process that patches one file, against the
//       file's size + 16 MiB.
// Prints each figure and ratio; every file lives in a folder under /tmp that
// is removed at the end.

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/patch_engine.h"
#include "engine/search.h"
#include "tests/support/signature_content.h"

namespace {

using quillmend::testing::CodeLikeFiller;
using quillmend::testing::SignatureBytes;
using quillmend::testing::SignatureForm;
using quillmend::testing::SignatureKey;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kMiB = 1 << 20;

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

void WriteWhole(const std::string& name, const std::string& content) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  Check(static_cast<bool>(out), "cannot write " + name);
}

// The least any whole-file patch must do: read it whole, write it whole, fsync.
void Floor(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY);
  Check(in >= 0, "cannot open " + from);
  const auto size = static_cast<std::size_t>(::lseek(in, 0, SEEK_END));
  ::lseek(in, 0, SEEK_SET);
  std::unique_ptr<char[]> buffer(new char[size]);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(in, buffer.get() + done, size - done);
    Check(n > 0, "cannot read " + from);
    done += static_cast<std::size_t>(n);
  }
  ::close(in);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  Check(out >= 0, "cannot create " + to);
  done = 0;
  while (done < size) {
    const ssize_t n = ::write(out, buffer.get() + done, size - done);
    Check(n > 0, "cannot write " + to);
    done += static_cast<std::size_t>(n);
  }
  Check(::fsync(out) == 0 && ::close(out) == 0, "cannot flush " + to);
}

// Puts the unpatched file back after a patch.
void Unpatch(const std::string& target) {
  std::filesystem::remove(target);
  std::filesystem::rename(target + ".org", target);
}

std::string Generated(std::size_t size) {
  std::string content = CodeLikeFiller(size, 7);
  const std::string signature = SignatureBytes(SignatureForm::StackFrame);
  content.replace(size - 4096, signature.size(), signature);
  return content;
}

void PatchFileAgainstFloor(const std::string& folder) {
  std::printf("(a) PatchFile against the floor (read whole, write whole, fsync)\n");
  for (const std::size_t size : {5 * kMiB, 256 * kMiB}) {
    const std::string target = folder + "/Controls-" + std::to_string(size / kMiB) + ".dcu";
    WriteWhole(target, Generated(size));
    const int rounds = size > 64 * kMiB ? 9 : 41;
    std::vector<double> patch;
    std::vector<double> floor;
    std::vector<double> ratios;
    Floor(target, target + ".copy");  // warms the cache for both
    std::filesystem::remove(target + ".copy");
    for (int round = 0; round < rounds; ++round) {
      // Each round runs both, in turns of order, and gives one ratio.
      const auto runFloor = [&] {
        floor.push_back(Seconds([&] { Floor(target, target + ".copy"); }));
        std::filesystem::remove(target + ".copy");
      };
      const auto runPatch = [&] {
        patch.push_back(Seconds([&] { Check(quillmend::PatchFile(target), "nothing patched"); }));
        Unpatch(target);
      };
      if (round % 2 == 0) {
        runFloor();
        runPatch();
      } else {
        runPatch();
        runFloor();
      }
      ratios.push_back(patch.back() / floor.back());
    }
    std::printf("    %4zu MiB: PatchFile %8.1f ms, floor %8.1f ms (medians of %d); median ratio %.3f (target <= 1.1)\n",
                size / kMiB, Median(patch) * 1e3, Median(floor) * 1e3, rounds, Median(ratios));
    std::filesystem::remove(target);
  }
}

// Best of several passes over the whole buffer, in GB/s.
double Throughput(std::string_view content, const std::function<std::size_t()>& find) {
  double best = 1e9;
  for (int pass = 0; pass < 7; ++pass) {
    std::size_t found = 0;
    best = std::min(best, Seconds([&] { found = find(); }));
    Check(found == content.size() - 17 || found == content.size() - 24, "the key was not found at the end");
  }
  return static_cast<double>(content.size()) / best / 1e9;
}

void SearchAgainstMemmem() {
  std::printf("(b) FindKey against glibc memmem, 64 MiB with the key at its end; best of 7\n");
  const std::size_t size = 64 * kMiB;
  const std::string key1 = SignatureKey(SignatureForm::Register);
  const std::string key2 = SignatureKey(SignatureForm::StackFrame);
  struct Content {
    const char* name;
    std::string key;
    std::string bytes;
  };
  const auto ending = [](std::string bytes, const std::string& key) {
    bytes.resize(bytes.size() - key.size());
    return bytes + key;
  };
  std::string prefixes;
  prefixes.reserve(size);
  while (prefixes.size() < size) prefixes += key1.substr(0, 16);
  prefixes.resize(size);
  std::string nearMisses;
  nearMisses.reserve(size);
  while (nearMisses.size() < size) nearMisses += key1.substr(0, 8) + '\x00' + key1.substr(9);
  std::string anchors;
  anchors.reserve(size);
  while (anchors.size() < size) anchors += "\x0F\x84";
  const std::vector<Content> contents = {
      {"typical, register-form key", key1, ending(CodeLikeFiller(size, 3), key1)},
      {"typical, stack-frame key", key2, ending(CodeLikeFiller(size, 3), key2)},
      {"adversarial: the key's first 16 bytes repeated", key1, ending(prefixes, key1)},
      {"adversarial: the key's first byte throughout", key1, ending(std::string(size, key1.front()), key1)},
      {"adversarial: zeros throughout", key1, ending(std::string(size, '\0'), key1)},
      // Beyond the target's set. Every other position holds the ending both
      // keys share, which anchors the one scan:
      {"harsher: the keys' common ending 0F 84 repeated", key1, ending(anchors, key1)},
      // passes every filter: the key with one middle byte changed, over and over.
      {"harsher: a near-miss of the key repeated", key1, ending(nearMisses, key1)},
  };
  double typical = 0;
  double worst = 1e9;
  double typicalScan = 0;
  double worstScan = 1e9;
  double harsher = 1e9;
  double harsherScan = 1e9;
  for (const Content& c : contents) {
    const std::string_view view(c.bytes);
    const double ours = Throughput(view, [&] { return quillmend::FindKey(view, c.key); });
    const double theirs = Throughput(view, [&] {
      const void* at = ::memmem(view.data(), view.size(), c.key.data(), c.key.size());
      return at ? static_cast<std::size_t>(static_cast<const char*>(at) - view.data()) : std::string_view::npos;
    });
    // The scan PatchFile runs: both keys at once.
    const double scan = Throughput(view, [&] { return quillmend::TFirstKeyScan(key1, key2).Finish(view).offset; });
    std::printf("    %-52s FindKey %6.2f GB/s, memmem %6.2f GB/s, ratio %5.2f; both keys in one scan %6.2f GB/s\n",
                c.name, ours, theirs, ours / theirs, scan);
    const std::string_view name(c.name);
    if (name.substr(0, 7) == "typical") {
      typical = typical == 0 ? ours : std::min(typical, ours);
      typicalScan = typicalScan == 0 ? scan : std::min(typicalScan, scan);
    } else if (name.substr(0, 11) == "adversarial") {
      worst = std::min(worst, ours);
      worstScan = std::min(worstScan, scan);
    } else {
      harsher = std::min(harsher, ours);
      harsherScan = std::min(harsherScan, scan);
    }
  }
  std::printf(
      "    worst adversarial to typical: FindKey %.2f, one scan %.2f (target >= 0.5); "
      "typical against memmem: target >= 1\n",
      worst / typical, worstScan / typicalScan);
  std::printf("    worst harsher to typical: FindKey %.2f, one scan %.2f\n", harsher / typical,
              harsherScan / typicalScan);
}

// The child's side: patch one file and report the peak resident size in bytes.
int PatchAndReportPeak(const char* file) {
  quillmend::PatchFile(file);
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
  std::printf("(c) peak resident memory of a fresh process patching one file (VmHWM)\n");
  for (const std::size_t size : {5 * kMiB, 256 * kMiB}) {
    const std::string target = folder + "/vcl-" + std::to_string(size / kMiB) + ".lib";
    WriteWhole(target, Generated(size));
    const long long peak = PeakOfChild(target);
    const double budget = static_cast<double>(size + 16 * kMiB);
    std::printf("    %4zu MiB: peak %7.1f MiB, file + 16 MiB = %7.1f MiB, ratio %.3f (target <= 1)\n", size / kMiB,
                static_cast<double>(peak) / kMiB, budget / kMiB, static_cast<double>(peak) / budget);
    Unpatch(target);
    std::filesystem::remove(target);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--patch-and-report-peak") return PatchAndReportPeak(argv[2]);

  char pattern[] = "/tmp/quillmend-bench-XXXXXX";
  const char* folder = ::mkdtemp(pattern);
  if (folder == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  int result = 0;
  try {
    PatchFileAgainstFloor(folder);
    SearchAgainstMemmem();
    PeakMemory(folder);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_patch_engine: %s\n", e.what());
    result = 1;
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return result;
}

#include "tests/support/temp_dir.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quillmend::testing {
namespace {

namespace fs = std::filesystem;

}  // namespace

fs::path LocalPath(std::string name) {
#ifndef _WIN32
  for (char& c : name)
    if (c == '\\') c = '/';
#endif
  return fs::path(name);
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate =
        fs::temp_directory_path() / ("quillmend-test-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    std::error_code ec;
    if (fs::create_directory(candidate, ec)) {
      path_ = candidate.string();
#ifdef _WIN32
      for (char& c : path_)
        if (c == '/') c = '\\';
#endif
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(LocalPath(path_), ec);
}

void WriteFileBytes(const std::string& name, const std::string& content) {
  const fs::path path = LocalPath(name);
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + name);
}

std::string ReadFileBytes(const std::string& name, bool* exists) {
  std::ifstream in(LocalPath(name), std::ios::binary);
  if (exists) *exists = static_cast<bool>(in);
  if (!in) return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool FileIsThere(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(LocalPath(name), ec);
}

void MakeFolder(const std::string& name) { fs::create_directories(LocalPath(name)); }

}  // namespace quillmend::testing

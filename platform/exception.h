#pragma once
// The tool's one error type: a message formatted from a pattern with "%s" placeholders.

#include <initializer_list>
#include <stdexcept>
#include <string>

namespace quillmend {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}

  // Each "%s" of the pattern takes the next argument's text; nothing else in the
  // pattern is special, so file names with '%' in them are harmless.
  static Exception CreateFmt(const std::string& pattern, std::initializer_list<std::string> args);
};

// The pattern with each "%s" replaced by the next argument (missing ones give "").
std::string Format(const std::string& pattern, std::initializer_list<std::string> args);

}  // namespace quillmend

#pragma once
// The tool's one error type: a message formatted from a pattern with "%s" placeholders.

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace quillmend {

// What the system said of a failing call: its error code (a Windows one) and
// its own text for it; {0, ""} where it said nothing.
struct SystemReason {
  std::uint32_t code = 0;
  std::string text;
};

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}

  // Each "%s" of the pattern takes the next argument's text; nothing else in the
  // pattern is special, so file names with '%' in them are harmless.
  static Exception CreateFmt(const std::string& pattern, std::initializer_list<std::string> args);

  // The same message with the system's reason for the failing call attached.
  // The reason is no part of what(): the window's error box shows the message
  // alone, a console can add the reason.
  Exception WithReason(SystemReason reason) const;
  const SystemReason& Reason() const { return reason_; }

  // The same failure, marked as one where a file or folder under a name the
  // tool needs stands in the way: more rights would not cure it.
  Exception InTheWay() const;
  bool StandsInTheWay() const { return inTheWay_; }

  // The same failure (reason and mark kept) with more text after the message.
  Exception Extended(const std::string& more) const;

 private:
  SystemReason reason_;
  bool inTheWay_ = false;
};

// The pattern with each "%s" replaced by the next argument (missing ones give "").
std::string Format(const std::string& pattern, std::initializer_list<std::string> args);

}  // namespace quillmend

#include "platform/exception.h"

#include <utility>

namespace quillmend {

std::string Format(const std::string& pattern, std::initializer_list<std::string> args) {
  std::string out;
  out.reserve(pattern.size() + 64);
  auto next = args.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      if (next != args.end()) out += *next++;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

Exception Exception::CreateFmt(const std::string& pattern, std::initializer_list<std::string> args) {
  return Exception(Format(pattern, args));
}

Exception Exception::WithReason(SystemReason reason) const {
  Exception withReason(*this);
  withReason.reason_ = std::move(reason);
  return withReason;
}

Exception Exception::InTheWay() const {
  Exception inTheWay(*this);
  inTheWay.inTheWay_ = true;
  return inTheWay;
}

Exception Exception::Extended(const std::string& more) const {
  Exception extended(what() + more);
  extended.reason_ = reason_;
  extended.inTheWay_ = inTheWay_;
  return extended;
}

}  // namespace quillmend

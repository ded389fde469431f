#pragma once
// A log file that lines are appended to, and the time they are stamped with.
// It is no file of an installation: it goes around the FileSystem interface,
// so that writing the log never shows up in it.

#include <memory>
#include <string>

#include "platform/exception.h"

namespace quillmend {

class LogFile {
 public:
  virtual ~LogFile() = default;  // closes the file
  // Appends the bytes at the end of the file, as one write, and returns once
  // they are on the disk; throws Exception naming the file.
  virtual void Append(const std::string& bytes) = 0;
};

// Opens the file for appending, creating it when it is missing; others may
// read and append to it meanwhile. Throws Exception naming the file, with the
// system's reason.
std::unique_ptr<LogFile> OpenLogFile(const std::string& name);

// The current time in UTC, ISO 8601 to the millisecond: "2027-01-05T00:00:30.123Z".
std::string UtcTimeNow();

}  // namespace quillmend

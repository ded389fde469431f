#pragma once
// What any call must leave behind when one file operation fails, whichever it
// is: the folder either as a successful call leaves it or as it was, never a
// mixture, and no file's content only in part.

#include <functional>
#include <map>
#include <set>
#include <string>

#include "tests/support/fault_injecting_file_system.h"
#include "tests/support/folder_content.h"

namespace quillmend::testing {

inline constexpr FaultMode kFaultModes[] = {FaultMode::kFail, FaultMode::kShortTransfer, FaultMode::kNoTransfer};

struct Scenario {
  std::string name;
  FolderContent before;   // what the folder holds before the call
  FolderContent success;  // what it holds after a call without a fault
  // Names a failed call may have removed: temporary and scratch files. Every
  // other file is after a failure as it was before.
  std::set<std::string> mayVanish;
  // Names a failed call may have moved, each to the name given (a leftover
  // that is no copy of the tool's, kept for good): the content there is the
  // content the name held before.
  std::map<std::string, std::string> mayMove = {};
};

struct RunResult {
  bool failed = false;  // the call raised Exception
  std::string message;
};

// Runs `call`, noting whether it raised Exception and with what message.
RunResult RunCatching(const std::function<void()>& call);

// Runs `attempt` for each fault mode and k = 1, 2, ... until a run no longer
// reaches its k-th operation; each run in a fresh folder laid out as the
// scenario's `before`, with `fs` failing its k-th operation. `attempt` makes
// the call and checks what it left.
void WalkEveryFault(const Scenario& scenario,
                    const std::function<void(const std::string& folder, FaultInjectingFileSystem& fs)>& attempt);

// Checks the folder after one run of the walk:
// - a fault that came made the call fail, unless it was a short transfer
//   (which the caller goes on from) or a deletion of a name that held nothing;
// - after success the folder is exactly `success`: nothing is left behind,
//   except after a failed deletion, which comes after the work and leaves the
//   file it could not delete, a whole copy of a file from before;
// - after failure each file of `before` is unchanged or, if in `mayVanish`,
//   gone, or, if in `mayMove`, under its new name, and nothing new is there (a call that did its work never fails);
//   after a failure while reading, nothing at all has changed.
void ExpectSoundOutcome(const Scenario& scenario, const FaultInjectingFileSystem& fs, const RunResult& run,
                        const FolderContent& after);

}  // namespace quillmend::testing

#pragma once
// What one fix reports through. The window binds it to the fix's check box and
// status label; another front end to its own output. The fixes know nothing
// else of either.

#include <string>

#include "fixes/patch_status.h"

namespace quillmend {

class FixReporter {
 public:
  virtual ~FixReporter() = default;

  // Whether the fix is asked for, read at the moment a command reaches it.
  virtual bool Selected() const = 0;
  // The outcome of a direction; psHidden clears it.
  virtual void ShowStatus(TPatchStatus status) = 0;
  // What the start-up probe found, shown as it is rather than as a status.
  virtual void ShowFinding(const std::string& text) = 0;
  // The fix is no longer offered in this run.
  virtual void Withdraw() = 0;
  // Whether Withdraw was called.
  virtual bool Withdrawn() const = 0;
  // Added to the message of a failure that no rerun mends and that stops
  // the command before the later fix: how to let that fix run on its own,
  // in the front end's own terms (the box to untick, the option to give).
  // Empty where following it would lead nowhere.
  virtual std::string RunTheLaterFixAloneAdvice() const { return {}; }
  // Whether the run is to end early: asked before each file a fix walks,
  // never inside a swap. The window never ends one.
  virtual bool StopRequested() const { return false; }
};

// The two fixes, in the order the commands run them.
struct FixReporters {
  FixReporter& defaultHandler;
  FixReporter& systemPas;
};

}  // namespace quillmend

#pragma once
// The console's side of a fix: whether it was asked for, and what the fixes
// reported through it, kept for the output once the command is done.

#include <functional>
#include <string>

#include "fixes/fix_reporter.h"

namespace quillmend::cli {

class ConsoleFix : public FixReporter {
 public:
  ConsoleFix(bool asked, std::function<bool()> stopRequested)
      : asked_(asked), stopRequested_(std::move(stopRequested)) {}

  // Asked for and still offered. A stop asked for before the fix is reached
  // leaves it out, as a file boundary.
  bool Selected() const override;
  void ShowStatus(TPatchStatus status) override { status_ = status; }
  void ShowFinding(const std::string& text) override { finding_ = text; }
  void Withdraw() override { withdrawn_ = true; }
  bool StopRequested() const override;
  std::string RunTheLaterFixAloneAdvice() const override { return advice_; }
  void SetLaterFixAloneAdvice(std::string advice) { advice_ = std::move(advice); }

  bool Asked() const { return asked_; }
  void SetAsked(bool asked) { asked_ = asked; }
  bool Withdrawn() const override { return withdrawn_; }
  // The last status shown, psHidden when the fix did not run.
  TPatchStatus Status() const { return status_; }
  const std::string& Finding() const { return finding_; }
  // Selected() turned the fix down because a stop was asked for.
  bool LeftOutByStop() const { return leftOutByStop_; }
  // A stop was asked for when the fix, or its walk over the files, asked:
  // the fix was left out, or not finished.
  bool StopSeen() const { return stopSeen_; }

 private:
  bool asked_;
  std::function<bool()> stopRequested_;
  bool withdrawn_ = false;
  TPatchStatus status_ = psHidden;
  std::string finding_;
  std::string advice_;
  mutable bool leftOutByStop_ = false;
  mutable bool stopSeen_ = false;
};

}  // namespace quillmend::cli

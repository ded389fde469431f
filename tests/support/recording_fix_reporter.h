#pragma once
// A FixReporter that keeps what a fix reports, for tests that watch the fixes
// without a window: whether it was asked, each status shown, the findings and
// whether it was withdrawn.

#include <string>
#include <vector>

#include "fixes/fix_reporter.h"
#include "fixes/patch_status.h"

namespace quillmend::testing {

class RecordingFixReporter : public FixReporter {
 public:
  explicit RecordingFixReporter(bool asked = true) : selected(asked) {}

  bool Selected() const override { return selected && !withdrawn; }
  void ShowStatus(TPatchStatus status) override { statuses.push_back(status); }
  void ShowFinding(const std::string& text) override { findings.push_back(text); }
  void Withdraw() override { withdrawn = true; }
  bool Withdrawn() const override { return withdrawn; }

  // The last status shown, psHidden when none was.
  TPatchStatus Status() const { return statuses.empty() ? psHidden : statuses.back(); }

  bool selected;
  bool withdrawn = false;
  std::vector<TPatchStatus> statuses;
  std::vector<std::string> findings;
};

}  // namespace quillmend::testing

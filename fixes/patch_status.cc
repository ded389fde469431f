#include "fixes/patch_status.h"

namespace quillmend {
namespace {

struct StatusRow {
  TPatchStatus first;  // the codes [first, last] share the row
  TPatchStatus last;
  const char* text;
  widgets::TColor color;
};

// psHidden has no row: it empties and hides the label and keeps its colour.
constexpr StatusRow kStatusTable[] = {
    {psNothingToDo, psNothingToDo, "Nothing to do", widgets::clBlue},
    {psFailed, psFailed, "Patch failed", widgets::clRed},
    {psApplied, psApplied, "Patch applied", widgets::clGreen},
    {psAlreadyApplied, psAlreadyApplied, "Already applied", widgets::clBlue},
    {psRemoved, psRemoved, "Patch removed", widgets::clGreen},
    {psUninstallFailed, psUninstallFailed, "Uninstall failed", widgets::clRed},
    {TPatchStatus{7}, TPatchStatus{255}, "Patch failed", widgets::clRed},
};

const StatusRow& RowFor(TPatchStatus status) {
  for (const StatusRow& row : kStatusTable)
    if (status >= row.first && status <= row.last) return row;
  return kStatusTable[1];  // unreachable: the rows cover 1 to 255
}

}  // namespace

void ShowStatus(widgets::TLabel& statusLabel, TPatchStatus status) {
  if (status == psHidden) {
    statusLabel.SetCaption("");
    statusLabel.SetVisible(false);
    return;
  }
  const StatusRow& row = RowFor(status);
  statusLabel.SetCaption(row.text);
  statusLabel.SetFontColor(row.color);
  statusLabel.SetVisible(true);
}

}  // namespace quillmend

#include "fixes/patch_status.h"

namespace quillmend {
namespace {

constexpr std::uint32_t kGreen = 0x008000, kBlue = 0xFF0000, kRed = 0x0000FF;

struct StatusRow {
  TPatchStatus first;  // the codes [first, last] share the row
  TPatchStatus last;
  StatusDisplay display;
};

constexpr StatusRow kStatusTable[] = {
    {psNothingToDo, psNothingToDo, {"Nothing to do", kBlue}},
    {psFailed, psFailed, {"Patch failed", kRed}},
    {psApplied, psApplied, {"Patch applied", kGreen}},
    {psAlreadyApplied, psAlreadyApplied, {"Already applied", kBlue}},
    {psRemoved, psRemoved, {"Patch removed", kGreen}},
    {psUninstallFailed, psUninstallFailed, {"Uninstall failed", kRed}},
    {TPatchStatus{7}, TPatchStatus{255}, {"Patch failed", kRed}},
};

}  // namespace

StatusDisplay DisplayOf(TPatchStatus status) {
  for (const StatusRow& row : kStatusTable)
    if (status >= row.first && status <= row.last) return row.display;
  return {"", 0};  // psHidden
}

}  // namespace quillmend

// The start-up: TFormMain's creation handler finds the installation, or ends the start-up.

#include <string>

#include "app/main_frm.h"
#include "fixes/discovery.h"
#include "fixes/system_pas_workaround.h"
#include "widgets/application.h"

namespace quillmend {
namespace {

// Shown, then the application ends before its window is ever shown.
void ReportFatalStartupError(const std::string& text) {
  using namespace widgets;
  MessageDlg(text, TMsgDlgType::mtError);
  Application().ShowMainForm = false;
  Application().Terminate();
}

}  // namespace

void TFormMain::FormCreate(widgets::TControl* /*sender*/) {
  const std::string fatalError = DiscoverInstallDirs(systemInfo_, fileSystem_, InstallDirs);
  if (!fatalError.empty()) {
    ReportFatalStartupError(fatalError);
    return;
  }
  ProbeSystemPasWorkaround(InstallDirs, systemPasFix_, fileSystem_);
}

}  // namespace quillmend

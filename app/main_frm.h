#pragma once
// TFormMain: the tool's one window, its controls and its event handlers.

#include "app/fix_controls.h"
#include "fixes/install_dirs.h"
#include "platform/command_lock.h"
#include "platform/file_system.h"
#include "platform/system_info.h"
#include "widgets/controls.h"

namespace quillmend {

class TFormMain : public widgets::TForm {
 public:
  // The form with all its controls as designed, working on the given file
  // system and asking the given system (main passes the platform's); Patch
  // and Uninstall run holding the given lock.
  TFormMain(FileSystem& fileSystem, SystemInfo& systemInfo, CommandLock& commandLock = NativeCommandLock());

  widgets::TPanel pnlHeader{this, "pnlHeader"};
  widgets::TBevel bvlHeader{&pnlHeader, "bvlHeader"};
  widgets::TLabel lblHeaderCaption{&pnlHeader, "lblHeaderCaption"};
  widgets::TLabel lblHeaderText{&pnlHeader, "lblHeaderText"};
  widgets::TPanel pnlBottom{this, "pnlBottom"};
  widgets::TButton btnPatch{&pnlBottom, "btnPatch"};
  widgets::TButton btnQuit{&pnlBottom, "btnQuit"};
  widgets::TPanel pnlClient{this, "pnlClient"};
  widgets::TBevel bvlBottom{&pnlBottom, "bvlBottom"};
  widgets::TCheckBox chkDefaultHandlerPatch{&pnlClient, "chkDefaultHandlerPatch"};
  widgets::TLabel lblDefaultHandlerPatchDescr{&pnlClient, "lblDefaultHandlerPatchDescr"};
  widgets::TCheckBox chkSystemPasPatch{&pnlClient, "chkSystemPasPatch"};
  widgets::TLabel lblSystemPasPatchDescr{&pnlClient, "lblSystemPasPatchDescr"};
  widgets::TLabel lblDefaultHandlerPatchStatus{&pnlClient, "lblDefaultHandlerPatchStatus"};
  widgets::TLabel lblSystemPasPatchStatus{&pnlClient, "lblSystemPasPatchStatus"};
  widgets::TLabel Label1{&pnlBottom, "Label1"};
  widgets::TButton btnUninstall{&pnlBottom, "btnUninstall"};

  void btnQuitClick(widgets::TControl* sender);
  void btnPatchClick(widgets::TControl* sender);
  void FormCreate(widgets::TControl* sender);
  void chkDefaultHandlerPatchClick(widgets::TControl* sender);
  void chkSystemPasPatchClick(widgets::TControl* sender);
  void btnUninstallClick(widgets::TControl* sender);

  void UpdateActions() override;

  // The installation, found by FormCreate and only read afterwards.
  TInstallDirs InstallDirs;

  // What each fix reports through: its check box and its status label.
  FixControls& DefaultHandlerFix() { return defaultHandlerFix_; }
  FixControls& SystemPasFix() { return systemPasFix_; }

 private:
  FileSystem& fileSystem_;
  SystemInfo& systemInfo_;
  CommandLock& commandLock_;
  FixControls defaultHandlerFix_{chkDefaultHandlerPatch, lblDefaultHandlerPatchStatus};
  FixControls systemPasFix_{chkSystemPasPatch, lblSystemPasPatchStatus};
};

}  // namespace quillmend

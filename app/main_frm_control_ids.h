#pragma once
// The child-window ID of each control of TFormMain: 100 + its row in the
// layout table (app/main_frm_layout.cc). UI automation finds controls by them.
//
//   ID   control                        class           parent  text
//   100  pnlHeader                      QuillmendPanel  form    ""
//   101  bvlHeader                      Static          100     ""
//   102  lblHeaderCaption               Static          100     "Quillmend"
//   103  lblHeaderText                  Static          100     "Fix RAD Studio 2007 bugs by pressing the Patch button."
//   104  pnlClient                      QuillmendPanel  form    ""
//   105  chkDefaultHandlerPatch         Button          104     "TWinControl.DefaultHandler patch"
//   106  lblDefaultHandlerPatchStatus   Static          104     the status text; hidden until a command ran
//   107  lblDefaultHandlerPatchDescr    Static          104     the fix's description (app/main_frm_layout.cc)
//   108  chkSystemPasPatch              Button          104     "Missing System.pas debug workaround"
//   109  lblSystemPasPatchStatus        Static          104     the status text; hidden until shown
//   110  lblSystemPasPatchDescr         Static          104     the fix's description (app/main_frm_layout.cc)
//   111  pnlBottom                      QuillmendPanel  form    ""
//   112  bvlBottom                      Static          111     ""
//   113  Label1                         Static          111     "Version 1.0"
//   114  btnPatch                       Button          111     "&Patch"
//   115  btnUninstall                   Button          111     "&Uninstall"
//   116  btnQuit                        Button          111     "&Quit"
//
// The window itself is of class "QuillmendForm" with the caption "Quillmend";
// message boxes are of class "#32770" and may carry the same caption.

#include <map>
#include <string>

namespace quillmend {

std::map<std::string, int> MainFormControlIds();

}  // namespace quillmend

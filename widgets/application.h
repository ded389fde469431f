#pragma once
// The application object: creates the main form, runs the message loop, and
// shows the standard error box for an exception that escapes an event handler.

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "widgets/controls.h"

namespace quillmend::widgets {

class TApplication {
 public:
  std::string Title;
  // Cleared before Run, the message loop never shows the main form.
  bool ShowMainForm = true;

  // Constructs the form from `args` with its designed controls, gives it its
  // windows (hidden), then runs its OnCreate. The first form made is the main
  // form.
  template <class TFormClass, class... Args>
  TFormClass& CreateForm(Args&&... args) {
    auto form = std::make_unique<TFormClass>(std::forward<Args>(args)...);
    TFormClass& created = *form;
    AddForm(std::move(form));
    return created;
  }

  // Shows the main form unless ShowMainForm was cleared, then dispatches
  // messages until the main form closes or Terminate was called. Each time the
  // queue runs empty, the main form's UpdateActions runs.
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }

  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

  // The standard handling of an exception that escaped an event handler: an
  // error message box with its message; the application goes on.
  void HandleException(const std::exception& error);

 private:
  void AddForm(std::unique_ptr<TForm> form);
  std::vector<std::unique_ptr<TForm>> forms_;
  bool terminated_ = false;
};

TApplication& Application();

// The kinds of message box the tool shows: an error, with the error icon and
// sound; a warning (a success that comes with a note), with the warning's.
enum class TMsgDlgType { mtError, mtWarning };

// A modal message box with one OK button; returns when the user has closed it.
void MessageDlg(const std::string& text, TMsgDlgType type);

}  // namespace quillmend::widgets

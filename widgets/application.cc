#include "widgets/application.h"

#include "widgets/backend.h"

namespace quillmend::widgets {

TApplication& Application() {
  static TApplication application;
  return application;
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
  TForm& added = *form;
  forms_.push_back(std::move(form));
  backend::CreateWindows(added);
  added.DoCreate();
}

void TApplication::Run() {
  if (TForm* main = MainForm()) backend::Run(*this, *main);
}

void TApplication::HandleException(const std::exception& error) { backend::ShowErrorBox(error.what()); }

void MessageDlg(const std::string& text, TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtError: backend::ShowErrorBox(text); break;
    case TMsgDlgType::mtWarning: backend::ShowWarningBox(text); break;
  }
}

}  // namespace quillmend::widgets

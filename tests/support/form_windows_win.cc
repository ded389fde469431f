#include "tests/support/form_windows.h"

#include <stdexcept>

#include "widgets/win32/gdi_object.h"
#include "widgets/win32/gdi_resources.h"

namespace quillmend::testing {

void Pump() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void PumpUntil(const std::function<bool()>& done) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!done() && std::chrono::steady_clock::now() < giveUp) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

namespace {

struct IdSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchId(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<IdSearch*>(param);
  if (GetDlgCtrlID(window) != search->id) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

HWND FindById(HWND root, int id) {
  IdSearch search{id, nullptr};
  EnumChildWindows(root, MatchId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

RECT RectInParent(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

LOGFONTA FontOf(HWND window) {
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font;
}

int TextWidth(HWND window) {
  const std::string text = WindowText(window);
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)));
  RECT extent{0, 0, 0, 0};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &extent, DT_CALCRECT | DT_SINGLELINE);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return extent.right;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM param) {
  reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  return TRUE;
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)); }

const layout::ComponentLayout& Row(const std::string& name) {
  if (const layout::ComponentLayout* row = layout::FindRow(name)) return *row;
  throw std::logic_error("no layout row " + name);
}

int Id(const std::string& name) { return Row(name).id; }

IconPicture PictureOf(HICON icon) {
  IconPicture picture;
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return picture;
  BITMAP bitmap{};
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  picture.width = bitmap.bmWidth;
  picture.height = info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2;

  BITMAPINFO format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), picture.width, -picture.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  {
    const widgets::win32::SelectedObject selected(dc, canvas);
    const RECT all{0, 0, picture.width, picture.height};
    HBRUSH backdrop = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(dc, &all, backdrop);
    DeleteObject(backdrop);
    DrawIconEx(dc, 0, 0, icon, picture.width, picture.height, 0, nullptr, DI_NORMAL);
    GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    picture.pixels.assign(first, first + picture.width * picture.height);
  }
  DeleteDC(dc);
  DeleteObject(canvas);
  return picture;
}

void Settle() {
  for (int i = 0; i < 10; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

namespace {

BOOL CALLBACK FindIconStatic(HWND window, LPARAM found) {
  if (!SameClass(window, "Static") || (StyleOf(window) & SS_TYPEMASK) != SS_ICON) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

BOOL CALLBACK CollectVisibleButton(HWND window, LPARAM ids) {
  if (SameClass(window, "Button") && IsWindowVisible(window))
    reinterpret_cast<std::vector<int>*>(ids)->push_back(GetDlgCtrlID(window));
  return TRUE;
}

}  // namespace

IconPicture IconShownBy(HWND box) {
  HWND icon = nullptr;
  EnumChildWindows(box, FindIconStatic, reinterpret_cast<LPARAM>(&icon));
  return icon ? PictureOf(reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0))) : IconPicture();
}

std::vector<int> ButtonsOf(HWND box) {
  std::vector<int> ids;
  EnumChildWindows(box, CollectVisibleButton, reinterpret_cast<LPARAM>(&ids));
  return ids;
}

IconPicture ErrorIcon() {
  const IconPicture error = PictureOf(LoadIconA(nullptr, IDI_ERROR));
  EXPECT_FALSE(error.pixels.empty());
  for (const LPCSTR other : {IDI_WARNING, IDI_INFORMATION, IDI_QUESTION}) {
    EXPECT_FALSE(PictureOf(LoadIconA(nullptr, other)).pixels == error.pixels) << "the system's icons look alike";
  }
  return error;
}

}  // namespace quillmend::testing

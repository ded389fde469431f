#include "widgets/win32/bevel_peer.h"

namespace quillmend::widgets::win32 {

BevelPeer::BevelPeer(TBevel& bevel, const ControlWindow& container)
    : bevel_(bevel), container_(container), drawnAt_(Area()) {
  bevel_.SetPeer(this);
}

BevelPeer::~BevelPeer() {
  if (bevel_.Peer() == this) bevel_.SetPeer(nullptr);
}

RECT BevelPeer::Area() const {
  const ControlBounds& b = bevel_.Bounds();
  return {b.Left, b.Top, b.Right(), b.Bottom()};
}

void BevelPeer::Changed(TControl&, Change what) {
  if (what != Change::kVisible && what != Change::kBounds) return;
  const HWND container = container_.Handle();
  if (!container) return;
  InvalidateRect(container, &drawnAt_, TRUE);
  drawnAt_ = Area();
  InvalidateRect(container, &drawnAt_, TRUE);
}

void BevelPeer::Paint(HDC dc) const {
  if (!bevel_.Visible()) return;
  const RECT area = Area();
  const LONG top = bevel_.Shape() == TBevelShape::bsTopLine ? area.top : area.bottom - 2;
  struct Line {
    LONG top;
    int colorIndex;
  } const lines[] = {{top, COLOR_BTNSHADOW}, {top + 1, COLOR_BTNHIGHLIGHT}};
  for (const Line& line : lines) {
    // Never outside the bevel's own area, however thin it is.
    RECT drawn{area.left, line.top, area.right, line.top + 1};
    if (IntersectRect(&drawn, &drawn, &area)) FillRect(dc, &drawn, GetSysColorBrush(line.colorIndex));
  }
}

}  // namespace quillmend::widgets::win32
